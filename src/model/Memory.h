// Device memory images: the byte image of one configuration memory of a radio device, with
// its size, segment code, free-space type and transfer state, and the short-lived accessor
// ZRF8MEM that reads and writes it without ever stepping outside the image.
#pragma once

#include <QString>
#include <algorithm>
#include <cstdint>
#include <vector>

using TBytes = std::vector<uint8_t>;

// State flags of a memory image (also of an object's state and configuration records).
namespace MemState {
constexpr int32_t None = 0;
constexpr int32_t ReadRequested = 0x01; // text "[Present]"
constexpr int32_t Known = 0x02;         // size known
constexpr int32_t Reading = 0x04;
constexpr int32_t Read = 0x08;    // image valid, equal to the device
constexpr int32_t Changed = 0x10; // edited, not yet written
constexpr int32_t ToWrite = 0x20; // a write is requested
constexpr int32_t Write = 0x40;   // write in progress
constexpr int32_t Writing = 0x80;
constexpr int32_t EraseRequested = 0x120; // the engine's value for a memory waiting to be erased
} // namespace MemState

// Free-space types (DataAllocType).
namespace MemAlloc {
constexpr int32_t Plain = 0;        // fill byte 0, the whole length is used
constexpr int32_t FreeFF = 1;       // free bytes are 0xFF (transmitter table)
constexpr int32_t Header = 6;       // header-described
constexpr int32_t DiagLog = 9;      // diagnostic log
constexpr int32_t ChainFirst = 256; // 256-511: chain of length-prefixed records, fill = low byte
constexpr int32_t ChainLast = 511;
} // namespace MemAlloc

// Memory IDs of an element's nine images, and the diagnostic log's (not part of the element).
namespace MemID {
constexpr int32_t Base = 0, Config = 1, OBJ = 2, OBJName = 3, Scene = 4, LowBat = 5, Type6 = 6, Tx = 7, Servis = 8,
                  DiagLog = 9;
}

// One memory image. Embedded in its owner; owns its byte array.
struct TZRF8Mem {
    int32_t MemType = 0;  // = the memory ID
    TBytes Mem;           // the image
    int32_t Length = 0;   // the memory's size in bytes
    int32_t DataSize = 0; // segment code 0-7: blocks of (DataSize + 1) * 8 bytes
    int32_t MemChange = 0;
    int32_t FreeSize = 0;
    int32_t DataAllocType = 0; // free-space type, see MemAlloc
    int32_t State = 0;         // flags, see MemState
    int32_t AAddr = 0;         // address range of the pending transfer
    int32_t AEndAddr = 0;
    double ReadDate = 0; // date-time of the last complete read
    // The device answered "not found" to the state read of this memory: it has no such memory.
    // The image stays as it was (unread); a later state read that the device answers clears it.
    bool Missing = false;
    // The device refused a segment read of this memory at this address (an error status other
    // than "not found", or an answer too short to go on with): the image from here on is not
    // known to be the device's, whatever it shows (the link table takes no new link there and is
    // not written whole). -1: the memory was read to its end since, or never refused.
    int32_t UnreadFrom = -1;

    // The bytes from the start that are known to be the device's as far as a refused read tells:
    // up to where the device refused, else the whole length.
    int32_t KnownLength() const { return UnreadFrom >= 0 ? std::clamp(UnreadFrom, 0, std::max(Length, 0)) : Length; }

    // Number of bytes that are both inside Length and inside the array.
    int32_t Usable() const
    {
        const int64_t n = std::min<int64_t>(Length, int64_t(Mem.size()));
        return n > 0 ? int32_t(n) : 0;
    }
};

// The default free-space type of a memory ID (7 -> 1, 6 -> 6, 9 -> 9, others 0).
int32_t MemDefaultAllocType(int32_t memID);
// The fill byte of a free-space type.
uint8_t MemFillByte(int32_t dataAllocType);

// Used size of the image: how much of it needs writing (see the free-space types).
int32_t MemUsageSize(const TZRF8Mem *mem);
// Fills the free space of chain (256-511) and header (6) images; the number of bytes cleaned
// minus one, 0 when nothing was cleaned.
int32_t MemCleanUnusedData(TZRF8Mem *mem);
// "[NONE]" for a state <= 0, else the texts of the set flags in flag order.
QString MemStateString(int32_t state);
// Size of the header of a header-described (type 6) image.
int32_t MemHeaderSize(const TZRF8Mem *mem);

// Accessor over one image; does not own it. Every call tolerates a null image.
class ZRF8MEM {
public:
    TZRF8Mem *pMem = nullptr;

    explicit ZRF8MEM(TZRF8Mem *nMem = nullptr) : pMem(nMem) {}
    void SetSource(TZRF8Mem *nMem) { pMem = nMem; }

    // Size code: Length = code and 0xFFF8, DataSize = code and 7. A negative alloc type
    // takes the memory ID's default.
    void Init(int32_t nMemType, int32_t nMemSize, int32_t nDataAllocType, int32_t nState);
    // From nIndex to the end: nByte, or the type's fill byte when nByte < 0. A negative
    // index cleans the free space instead. Then SetState(nState).
    void FillData(int32_t nIndex, int32_t nByte, int32_t nState);
    // Sets the state when nState >= 0; returns the state after the call (0 without image).
    int32_t SetState(int32_t nState);

    uint8_t GetByte(int32_t nIndex) const;      // 0 outside the image
    uint16_t GetWord(int32_t nIndex) const;     // big-endian; 0 unless both bytes inside
    uint32_t GetLongWord(int32_t nIndex) const; // big-endian; 0 unless all four inside
    // Writes inside the image only; then SetState(nState). False when outside.
    bool SetByte(int32_t nIndex, uint8_t nValue, int32_t nState);
    // Only sets the state; the text is not used.
    void SetDataByStr(const QString &nDataStr, int32_t nState);
    // Copies another image (see the model's rules for copyAll and copyLength).
    void CopyFrom(const TZRF8Mem *nMem, bool copyAll, bool copyLength);

    int32_t GetUsageSize() const { return MemUsageSize(pMem); }
    int32_t CleanUnusedData(int32_t nState);

    static int32_t Zrf8MemUsageSize(const TZRF8Mem *aMemX) { return MemUsageSize(aMemX); }
    static int32_t Zrf8MemCleanUnusedData(TZRF8Mem *aMemX) { return MemCleanUnusedData(aMemX); }
    static QString Zrf8MemStateToStr(int32_t AState) { return MemStateString(AState); }
};
