/*
 * Converts configuration memory into a linked list of typed records and back. A record starts with
 * its total length and a header byte (bit 7 disabled, bits 6-4 type, bits 3-0 header length
 * including that byte), followed by header data and data. DeCodeMem walks the chain, callers edit
 * records or add them through AddRecIndex and TryAddRec, and EnCodeMem writes them sorted by type
 * with its own framing records. The list owns its records through next_, so raw pointers into it
 * die with Clear or DeleteRec. Index counts from 1 within a type, and iRecLen has to match the
 * vectors after every edit.
 */
#include "devconfig/CfgRecord.h"

#include "base/Codings.h"
#include "model/Element.h"
#include "model/Memory.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cstring>

namespace {

// A record's length is one byte, and 0xFF in it reads as free memory (the end of the chain): the
// longest record a chain can carry back is 254 bytes, so header byte, header data and data never
// exceed 253 together.
constexpr int32_t kMaxRecLen = 254;
// The address and end records the encoder writes around the records, and the last byte of the
// memory it leaves free.
constexpr int32_t kFramingBytes = 6 + 4;
// DeCodeMem rejects a record that reaches the last byte of the memory, so the encoder must leave
// that byte unused.
constexpr int32_t kSpareBytes = 1;
// A record AddRec appends: length byte and header byte.
constexpr int32_t kEmptyRecLen = 2;

// Whether the encoder writes the record.
bool written(const TZRF8CfgRecord *r) { return r->iRecLen > 1 && r->GetRecType() != CfgRecType::MemConsist; }

// A function-local static is created on first use, so SetCfgRecRandom works even when it is called
// during the start-up of other globals.
TCfgRecRandom &randomSource()
{
    static TCfgRecRandom r;
    return r;
}

// An installed source replaces the system generator, which makes the encoder's output repeatable.
uint16_t nextRandom()
{
    if (randomSource())
        return randomSource()();
    return uint16_t(QRandomGenerator::global()->bounded(65535)); // 0 .. 65534
}

// The header length is stored in four bits; a larger value would spill into the type bits.
int32_t clampHeaderLen(int32_t h) { return std::clamp(h, 0, 15); }

// Room for data in a record of header length h.
int32_t maxDataLen(int32_t h) { return std::max(0, kMaxRecLen - 1 - std::max(h, 1)); }

// The caller must have checked the range with fourInside. Bytes 01 02 03 04 read as 0x01020304
// with msbFirst and as 0x04030201 without.
uint32_t readInt(const std::vector<uint8_t> &v, int32_t at, bool msbFirst)
{
    uint32_t r = 0;
    for (int32_t i = 0; i < 4; ++i) {
        const uint32_t b = v[size_t(at + i)];
        r |= msbFirst ? b << (8 * (3 - i)) : b << (8 * i);
    }
    return r;
}

void writeInt(std::vector<uint8_t> &v, int32_t at, bool msbFirst, uint32_t value)
{
    for (int32_t i = 0; i < 4; ++i)
        v[size_t(at + i)] = uint8_t(msbFirst ? value >> (8 * (3 - i)) : value >> (8 * i));
}

// The sum is formed in 64 bits, so an index near the top of the int32_t range cannot overflow and
// pass the test.
bool fourInside(const std::vector<uint8_t> &v, int32_t at) { return at >= 0 && int64_t(at) + 4 <= int64_t(v.size()); }

QString charOf(uint8_t b) { return AnsiToStr(QByteArray(1, char(b))); }

QString hex2(uint8_t b) { return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper(); }

// The usable bytes of an image: inside both its length and its array.
int32_t usable(const TZRF8Mem &mem) { return mem.Usable(); }

} // namespace

void SetCfgRecRandom(TCfgRecRandom random) { randomSource() = std::move(random); }

// ---------------------------------------------------------------------------------------
// One record

void TZRF8CfgRecord::syncLen()
{
    // The header nibble leads and the vectors follow. A header length of 0 leaves nothing but the
    // length byte. Otherwise the data is cut to what fits: header length 4 leaves room for 254 - 1
    // - 4 = 249 bytes.
    const int32_t h = GetHeaderLen();
    if (h == 0) {
        iHeaderData.clear();
        iData.clear();
        iRecLen = 1;
        return;
    }
    iHeaderData.resize(size_t(h - 1), 0);
    if (int32_t(iData.size()) > maxDataLen(h))
        iData.resize(size_t(maxDataLen(h)));
    iRecLen = uint8_t(h + 1 + int32_t(iData.size()));
}

// Exactly 1 disables the record; every other value enables it.
void TZRF8CfgRecord::SetRecDisable(int32_t nDisable)
{
    if (nDisable == 1)
        iHeader |= 0x80;
    else
        iHeader &= 0x7F;
}

// Reshapes the record and zeroes its contents, so earlier data is lost. Type 3 with header length
// 4 and 10 data bytes gives header 0x34, three header data bytes and a record length of 15.
void TZRF8CfgRecord::SetRecType(int32_t nRecType, bool nRecDisable, int32_t nHeaderLen, int32_t nDataLen)
{
    const int32_t h = clampHeaderLen(nHeaderLen);
    iHeader = uint8_t(h | ((nRecType & 7) << 4) | (nRecDisable ? 0x80 : 0));
    iHeaderData.assign(size_t(std::max(0, h - 1)), 0);
    iData.assign(size_t(std::clamp(nDataLen, 0, maxDataLen(h))), 0);
    iRecLen = uint8_t(std::min(kMaxRecLen, h + 1 + int32_t(iData.size())));
}

// Keeps the type, the disabled bit and the data, apart from data that no longer fits behind a
// longer header.
void TZRF8CfgRecord::SetHeaderLen(int32_t nHeaderLen)
{
    const int32_t h = clampHeaderLen(nHeaderLen);
    iHeader = uint8_t((iHeader & 0xF0) | h);
    syncLen();
}

// Derived from the length byte, not from the size of iData; the setters keep the two in agreement.
int32_t TZRF8CfgRecord::GetDataLen() const { return std::max(0, int32_t(iRecLen) - GetHeaderLen() - 1); }

// Growing appends zero bytes, shrinking drops the end, and a request beyond the room is cut to it.
void TZRF8CfgRecord::SetDataLen(int32_t nDataLen)
{
    iData.resize(size_t(std::clamp(nDataLen, 0, maxDataLen(GetHeaderLen()))), 0);
    iRecLen = uint8_t(std::min(kMaxRecLen, GetHeaderLen() + 1 + int32_t(iData.size())));
}

// Index 0 is the byte after the header byte. An index outside the stored bytes returns the
// caller's default, so optional fields can be read without a length check.
int32_t TZRF8CfgRecord::GetHeaderData(int32_t hindex, int32_t DefaultResult) const
{
    if (hindex < 0 || hindex >= int32_t(iHeaderData.size()))
        return DefaultResult;
    return iHeaderData[size_t(hindex)];
}

// Writing outside the existing bytes does nothing: the record never grows here, so its length must
// be set beforehand. The low eight bits of the value are stored.
void TZRF8CfgRecord::SetHeaderData(int32_t hindex, int32_t nHValue)
{
    if (hindex >= 0 && hindex < int32_t(iHeaderData.size()))
        iHeaderData[size_t(hindex)] = uint8_t(nHValue);
}

int32_t TZRF8CfgRecord::GetData(int32_t nDataIndex, int32_t DefaultResult) const
{
    if (nDataIndex < 0 || nDataIndex >= int32_t(iData.size()))
        return DefaultResult;
    return iData[size_t(nDataIndex)];
}

void TZRF8CfgRecord::SetData(int32_t nDataIndex, int32_t nValue)
{
    if (nDataIndex >= 0 && nDataIndex < int32_t(iData.size()))
        iData[size_t(nDataIndex)] = uint8_t(nValue);
}

// The default is returned unless all four bytes lie inside the data; a partly present number is
// not assembled.
int32_t TZRF8CfgRecord::GetDataInt(int32_t nDataIndex, bool FirstMSB, int32_t DefaultResult) const
{
    return fourInside(iData, nDataIndex) ? int32_t(readInt(iData, nDataIndex, FirstMSB)) : DefaultResult;
}

void TZRF8CfgRecord::SetDataInt(int32_t nDataIndex, bool FirstMSB, int32_t nValue)
{
    if (fourInside(iData, nDataIndex))
        writeInt(iData, nDataIndex, FirstMSB, uint32_t(nValue));
}

int32_t TZRF8CfgRecord::GetHeaderDataInt(int32_t hindex, bool FirstMSB, int32_t DefaultResult) const
{
    return fourInside(iHeaderData, hindex) ? int32_t(readInt(iHeaderData, hindex, FirstMSB)) : DefaultResult;
}

void TZRF8CfgRecord::SetHeaderDataInt(int32_t hindex, bool FirstMSB, int32_t nValue)
{
    if (fourInside(iHeaderData, hindex))
        writeInt(iHeaderData, hindex, FirstMSB, uint32_t(nValue));
}

float TZRF8CfgRecord::GetHeaderDataFloat32(int32_t hindex, bool FirstMSB, float DefaultResult) const
{
    if (!fourInside(iHeaderData, hindex))
        return DefaultResult;
    const uint32_t bits = readInt(iHeaderData, hindex, FirstMSB);
    float f;
    // Copies the bit pattern, since a numeric conversion would change the value and a pointer cast
    // would break the aliasing rules.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

void TZRF8CfgRecord::SetHeaderDataFloat32(int32_t hindex, bool FirstMSB, float nValue)
{
    if (!fourInside(iHeaderData, hindex))
        return;
    uint32_t bits;
    std::memcpy(&bits, &nValue, sizeof bits);
    writeInt(iHeaderData, hindex, FirstMSB, bits);
}

// Replaces the whole data part. A null pointer counts as length 0 and empties it, and data beyond
// the room is dropped without notice.
void TZRF8CfgRecord::WriteData(const uint8_t *nDataArray, int32_t nDataLen)
{
    const int32_t n = nDataArray ? std::clamp(nDataLen, 0, maxDataLen(GetHeaderLen())) : 0;
    iData.assign(nDataArray, nDataArray + n);
    iRecLen = uint8_t(std::min(kMaxRecLen, GetHeaderLen() + 1 + n));
}

// Bytes before the offset are kept, a gap is filled with zeros, and whatever followed the string
// is removed. With 10 data bytes, offset 2 and three characters, the result is 5 bytes: two old
// ones and the string. An offset past the room writes no character.
void TZRF8CfgRecord::WriteString(const QByteArray &nString, int32_t offset)
{
    const int32_t from = std::max(0, offset);
    const int32_t room = maxDataLen(GetHeaderLen());
    const int32_t n = std::min<int32_t>(room, from + int32_t(nString.size()));
    iData.resize(size_t(n), 0);
    for (int32_t i = from; i < n; ++i)
        iData[size_t(i)] = uint8_t(nString[i - from]);
    iRecLen = uint8_t(std::min(kMaxRecLen, GetHeaderLen() + 1 + n));
}

QString TZRF8CfgRecord::ReadString(int32_t offset) const
{
    int64_t from = offset;
    if (offset < 0) {
        // Field n of a table whose field size stands in the first data byte.
        const int32_t size = GetData(0, 0);
        // With field size 8, offset -2 starts at 1 + 2 * 8 = 17. A size outside 1 to 31 is not
        // taken as a table, and reading starts at 0. The text runs to the end of the data, not to
        // the end of the field.
        from = (size >= 1 && size <= 31) ? 1 - int64_t(offset) * size : 0;
    }
    QString s;
    for (int64_t i = from; i < int64_t(iData.size()); ++i) {
        const uint8_t b = iData[size_t(i)];
        s += b == 0 ? QStringLiteral("\\0") : charOf(b);
    }
    return s;
}

QString TZRF8CfgRecord::ReadStringEx(TZRF8CFGRECSTYPE OutFormat, bool withMakro) const
{
    TZRF8CFGRECSTYPE form = OutFormat;
    if (form == ZRF8crsAUTO) {
        form = ZRF8crsASCII;
        bool escaped = false;
        // One byte outside printable ASCII and the codes 8 to 13 makes the whole text hex, so the
        // search stops there. Codes 8 to 13 alone choose the escaped form.
        for (uint8_t b : iData) {
            if (b <= 7 || (b >= 14 && b <= 31) || b >= 128) {
                form = ZRF8crsHEX;
                break;
            }
            if (b >= 8 && b <= 13)
                escaped = true;
        }
        if (form != ZRF8crsHEX && escaped)
            form = ZRF8crsASCIIwithESCAPE;
    }
    QString s;
    switch (form) {
    case ZRF8crsASCII:
        for (uint8_t b : iData)
            s += b == 0 ? QStringLiteral("\\0") : charOf(b);
        break;
    case ZRF8crsASCIIwithESCAPE:
        for (uint8_t b : iData) {
            // The table is indexed by b - 8, so its order must follow the codes 8 to 13. The
            // backslash is doubled to keep it distinct from the escapes.
            static const char *const kEsc[6] = {"\\b", "\\t", "\\n", "\\v", "\\f", "\\r"};
            if (b >= 8 && b <= 13)
                s += QLatin1String(kEsc[b - 8]);
            else if (b == '\\')
                s += QStringLiteral("\\\\");
            else if (b < 32 || b == 0xFF)
                s += QStringLiteral("\\x") + hex2(b);
            else
                s += charOf(b);
        }
        break;
    default: {
        // Hex pairs separated by blanks; with macros, a "%" opens a run of digits and
        // punctuation written as characters, which a second "%" or any other byte closes.
        bool inMacro = false;
        // With macros, bytes 25 31 32 25 41 give "%12% 41". The byte that ends a run is still
        // written as a character: 25 31 41 gives "%1A".
        for (size_t i = 0; i < iData.size(); ++i) {
            const uint8_t b = iData[i];
            if (inMacro) {
                s += charOf(b);
                const bool runChar = (b >= '0' && b <= '9') || b == ':' || b == ';' || b == ',' || b == '-' || b == '.';
                if (!runChar)
                    inMacro = false; // the closing "%" or the byte that ended the run
                continue;
            }
            if (withMakro && b == '%') {
                if (i > 0)
                    s += QLatin1Char(' ');
                s += QLatin1Char('%');
                inMacro = true;
                continue;
            }
            if (i > 0)
                s += QLatin1Char(' ');
            s += hex2(b);
        }
        break;
    }
    }
    return s;
}

// Copies the contents alone and returns the length, or -1 for a null source. Index, MemAddr,
// Parent and the link to the next record stay as they were, so callers that need them set them
// afterwards.
int32_t TZRF8CfgRecord::CloneFrom(const TZRF8CfgRecord *sRec)
{
    if (!sRec)
        return -1;
    iRecLen = sRec->iRecLen;
    iHeader = sRec->iHeader;
    iHeaderData = sRec->iHeaderData;
    iData = sRec->iData;
    return iRecLen;
}

TZRF8CfgRecord *TZRF8CfgRecord::GetNextSameTypeRec() const
{
    for (TZRF8CfgRecord *r = Dalsi(); r; r = r->Dalsi())
        if (r->GetRecType() == GetRecType())
            return r;
    return nullptr;
}

// A length of 0 gives no bytes, and a length of 1 is cut back to the length byte by the final
// resize.
std::vector<uint8_t> TZRF8CfgRecord::Bytes() const
{
    std::vector<uint8_t> b;
    if (iRecLen == 0)
        return b;
    b.reserve(iRecLen);
    b.push_back(iRecLen);
    b.push_back(iHeader);
    b.insert(b.end(), iHeaderData.begin(), iHeaderData.end());
    b.insert(b.end(), iData.begin(), iData.end());
    b.resize(iRecLen, 0); // the length byte is what the device follows
    return b;
}

// ---------------------------------------------------------------------------------------
// The list

TZRF8CfgRecList &TZRF8CfgRecList::operator=(TZRF8CfgRecList &&other) noexcept
{
    // Without this test a self-assignment would clear the list before moving from it. Clear runs
    // first so that the old chain is freed record by record.
    if (this != &other) {
        Clear();
        first_ = std::move(other.first_);
    }
    return *this;
}

int32_t TZRF8CfgRecList::Count() const
{
    int32_t n = 0;
    for (const TZRF8CfgRecord *r = First(); r; r = r->Dalsi())
        ++n;
    return n;
}

void TZRF8CfgRecList::Clear()
{
    // One by one: a long chain freed through nested destructors could exhaust the stack.
    while (first_)
        first_ = std::move(first_->next_);
}

TZRF8CfgRecord *TZRF8CfgRecList::Append(std::unique_ptr<TZRF8CfgRecord> rec)
{
    // Walking the owning pointers, not the records, makes the empty list an ordinary case: the new
    // record goes into whichever slot is null.
    std::unique_ptr<TZRF8CfgRecord> *slot = &first_;
    while (*slot)
        slot = &(*slot)->next_;
    *slot = std::move(rec);
    return slot->get();
}

void TZRF8CfgRecList::CopyFrom(const TZRF8CfgRecList &src)
{
    Clear();
    std::unique_ptr<TZRF8CfgRecord> *slot = &first_;
    for (const TZRF8CfgRecord *r = src.First(); r; r = r->Dalsi()) {
        auto c = std::make_unique<TZRF8CfgRecord>();
        // CloneFrom leaves out the bookkeeping fields, so they are copied one by one here; a new
        // field of that kind must be added to this list. Parent still points to the source's
        // element.
        c->CloneFrom(r);
        c->Index = r->Index;
        c->Change = r->Change;
        c->MemAddr = r->MemAddr;
        c->Note = r->Note;
        c->Parent = r->Parent;
        *slot = std::move(c);
        slot = &(*slot)->next_;
    }
}

int32_t TZRF8CfgRecList::DeCodeCfgMem(TZRF8CfgRecList &nFirstRec, TZRF8Element *nPrvek, int32_t nBaseAddr)
{
    nFirstRec.Clear();
    if (!nPrvek)
        return 0;
    const int32_t n = DeCodeMem(nFirstRec, nPrvek->MemConfig, nBaseAddr);
    // Parent is a plain pointer, so the element must outlive any use of it through these records.
    for (TZRF8CfgRecord *r = nFirstRec.First(); r; r = r->Dalsi())
        r->Parent = nPrvek;
    return n;
}

// Follows the length bytes until a 0, a 0xFF, a record that does not fit or a corrupt header. The
// records read up to there are kept and counted. A length of 1 has no header byte: it is stepped
// over without creating a record.
int32_t TZRF8CfgRecList::DeCodeMem(TZRF8CfgRecList &nFirstRec, const TZRF8Mem &mem, int32_t nBaseAddr)
{
    nFirstRec.Clear();
    const int32_t len = usable(mem);
    int32_t count = 0;
    int32_t perType[8] = {};
    std::unique_ptr<TZRF8CfgRecord> *slot = &nFirstRec.first_;
    for (int32_t pos = std::max(0, nBaseAddr); pos < len;) {
        const int32_t L = mem.Mem[size_t(pos)];
        if (L == 0 || L == 0xFF)
            break;
        // With 16 usable bytes, a record at 10 may have length 5, ending at 14, but not 6.
        if (pos + L > len - 1) // a record must end before the memory's last byte
            break;
        if (L > 1) {
            const uint8_t H = mem.Mem[size_t(pos + 1)];
            const int32_t h = H & 0x0F;
            // A header that does not fit its record is corrupt: what follows cannot be trusted.
            if (h == 0 || h > L - 1)
                break;
            auto r = std::make_unique<TZRF8CfgRecord>();
            r->iRecLen = uint8_t(L);
            r->iHeader = H;
            const auto *p = mem.Mem.data() + pos;
            // The header length counts the header byte itself. With length 8 and header length 3,
            // header data is the two bytes at offsets 2 and 3, and data is the four at offsets 4
            // to 7.
            r->iHeaderData.assign(p + 2, p + 1 + h);
            r->iData.assign(p + h + 1, p + L);
            r->MemAddr = pos;
            r->Index = ++perType[r->GetRecType()];
            *slot = std::move(r);
            slot = &(*slot)->next_;
            ++count;
        }
        pos += L;
    }
    return count;
}

int32_t TZRF8CfgRecList::EnCodeCfgMem(TZRF8CfgRecList &nFirstRec, TZRF8Element *nPrvek, int32_t nBaseAddr)
{
    if (!nPrvek)
        return -1;
    return EnCodeMem(nFirstRec, nPrvek->MemConfig, nBaseAddr);
}

// Returns the offset just past the end record, or -1 when the chain does not fit. The size is
// checked before the memory is touched, so a refusal leaves it unchanged, although the records
// have been renumbered by then. Bytes below the base are not written.
int32_t TZRF8CfgRecList::EnCodeMem(TZRF8CfgRecList &nFirstRec, TZRF8Mem &mem, int32_t nBaseAddr)
{
    const uint16_t R = nextRandom();
    const int32_t len = usable(mem);
    const int32_t base = std::max(0, nBaseAddr);
    // Number the records per type and add up what will be written.
    int32_t perType[8] = {};
    int64_t S = 0;
    for (TZRF8CfgRecord *r = nFirstRec.First(); r; r = r->Dalsi()) {
        // These must be the same records that the writing loop leaves out; otherwise E would not
        // match what is written.
        if (r->iRecLen <= 1 || r->GetRecType() == CfgRecType::MemConsist)
            continue;
        r->Index = ++perType[r->GetRecType()];
        S += r->iRecLen;
    }
    const int64_t E = base + S + 6 + 4;
    // With base 0 and 20 bytes of records E is 30, so the memory needs at least 31 usable bytes,
    // the last one staying free.
    if (E > len - 1)
        return -1;

    std::vector<uint8_t> out;
    out.reserve(size_t(E - base));
    auto put = [&](const std::vector<uint8_t> &b) { out.insert(out.end(), b.begin(), b.end()); };
    for (int32_t type = 0; type <= 6; ++type) {
        // Each type's records in the order of their numbers, which is their list order.
        for (const TZRF8CfgRecord *r = nFirstRec.First(); r; r = r->Dalsi())
            if (r->GetRecType() == type && r->iRecLen > 1)
                put(r->Bytes());
        // Follows the type 0 records at once. It carries the end offset, low byte first, and the
        // random number R, which the closing record repeats.
        if (type == 0)
            put({6, 0x73, uint8_t(E), uint8_t(E >> 8), uint8_t(R), uint8_t(R >> 8)});
    }
    put({4, 0x71, uint8_t(R), uint8_t(R >> 8)});
    std::copy(out.begin(), out.end(), mem.Mem.begin() + base);
    // The zeros remove the remains of a longer earlier chain, and the first of them is where
    // DeCodeMem stops.
    std::fill(mem.Mem.begin() + base + int32_t(out.size()), mem.Mem.begin() + len, uint8_t(0));
    mem.State = MemState::Changed;
    return int32_t(E);
}

// nResultType selects the answer: 0 free bytes, 1 used bytes, 2 memory from the base on, 3 total
// length, 10 to 16 the record count and 20 to 26 the byte sum of types 0 to 6. Codes 17 and 27 are
// constants for the two framing records with their 10 bytes. Any other code gives -1. The codes
// that need the list also renumber its records.
int32_t TZRF8CfgRecList::Analyse(TZRF8CfgRecList &nFirstRec, const TZRF8Element *nPrvek, int32_t nBaseAddr,
                                 int32_t nResultType)
{
    if (!nPrvek)
        return -1;
    const int32_t memLen = nPrvek->MemConfig.Length;
    if (nResultType == 2)
        return memLen - nBaseAddr;
    if (nResultType == 3)
        return memLen;
    if (nResultType == 17)
        return 2;
    if (nResultType == 27)
        return 10;
    int32_t counts[7] = {};
    int32_t bytes[7] = {};
    for (TZRF8CfgRecord *r = nFirstRec.First(); r; r = r->Dalsi()) {
        const int32_t t = r->GetRecType();
        if (r->iRecLen < 2 || t == CfgRecType::Reserved4 || t == CfgRecType::MemConsist)
            continue;
        r->Index = ++counts[t];
        bytes[t] += r->iRecLen;
    }
    // Starts with the framing bytes, so even an empty list reports 10 used bytes.
    int32_t used = 10;
    for (int32_t t = 0; t < 7; ++t)
        used += bytes[t];
    if (nResultType == 0)
        return (memLen - nBaseAddr) - used;
    if (nResultType == 1)
        return used;
    if (nResultType >= 10 && nResultType <= 16)
        return counts[nResultType - 10];
    if (nResultType >= 20 && nResultType <= 26)
        return bytes[nResultType - 20];
    return -1;
}

// Decodes the element's memory afresh on every call, so unsaved edits in another list are not
// seen. The result holds one record or none, and it is a copy because the decoded list is
// destroyed on return.
TZRF8CfgRecList TZRF8CfgRecList::SearchCfgRec(TZRF8Element *nPrvek, int32_t nBaseAddr, int32_t nRecType,
                                              int32_t nRecIndex)
{
    TZRF8CfgRecList result;
    if (!nPrvek)
        return result;
    TZRF8CfgRecList all;
    DeCodeCfgMem(all, nPrvek, nBaseAddr);
    for (TZRF8CfgRecord *r = all.First(); r; r = r->Dalsi())
        if (r->GetRecType() == nRecType && r->Index == nRecIndex) {
            auto c = std::make_unique<TZRF8CfgRecord>();
            c->CloneFrom(r);
            c->Index = r->Index;
            c->MemAddr = r->MemAddr;
            c->Parent = nPrvek;
            result.Append(std::move(c));
            break;
        }
    return result;
}

int32_t TZRF8CfgRecList::SearchCfgRecAndReadHeaderByte(TZRF8Element *nPrvek, int32_t nBaseAddr, int32_t nRecType,
                                                       int32_t nRecIndex, int32_t nByteIndex, int32_t nDefault)
{
    const TZRF8CfgRecList one = SearchCfgRec(nPrvek, nBaseAddr, nRecType, nRecIndex);
    // A missing record and a missing byte both give nDefault; the caller cannot tell them apart.
    return one.First() ? one.First()->GetHeaderData(nByteIndex, nDefault) : nDefault;
}

int32_t TZRF8CfgRecList::SearchCfgRecAndReadByte(TZRF8Element *nPrvek, int32_t nBaseAddr, int32_t nRecType,
                                                 int32_t nRecIndex, int32_t nByteIndex, int32_t nDefault)
{
    const TZRF8CfgRecList one = SearchCfgRec(nPrvek, nBaseAddr, nRecType, nRecIndex);
    return one.First() ? one.First()->GetData(nByteIndex, nDefault) : nDefault;
}

// Counts positions within the type and ignores the stored Index, so it also works on a list whose
// numbers are out of date. An index below 1 is taken as 1.
TZRF8CfgRecord *TZRF8CfgRecList::GetRecOfIndex(const TZRF8CfgRecList &nFirstRec, int32_t nRecType, int32_t nRecIndex)
{
    int32_t n = 0;
    const int32_t want = std::max(1, nRecIndex);
    for (TZRF8CfgRecord *r = nFirstRec.First(); r; r = r->Dalsi())
        if (r->GetRecType() == nRecType && ++n == want)
            return r;
    return nullptr;
}

// Appends an enabled two-byte record at the end of the list, or returns null when the type already
// has maxIndex records. The list keeps ownership.
TZRF8CfgRecord *TZRF8CfgRecList::AddRec(TZRF8CfgRecList &nFirstRec, int32_t nRecType, int32_t maxIndex)
{
    int32_t n = 0;
    for (const TZRF8CfgRecord *r = nFirstRec.First(); r; r = r->Dalsi())
        n += r->GetRecType() == (nRecType & 7);
    if (n + 1 > maxIndex)
        return nullptr;
    auto rec = std::make_unique<TZRF8CfgRecord>();
    rec->SetRecType(nRecType, false, 1, 0);
    rec->Index = n + 1;
    return nFirstRec.Append(std::move(rec));
}

// An existing record is returned as it is, even a disabled one. Otherwise the indexes below are
// filled up: with two records present, index 5 adds 3 and 4 as disabled fillers and 5 enabled.
TZRF8CfgRecord *TZRF8CfgRecList::AddRecIndex(TZRF8CfgRecList &nFirstRec, int32_t nRecType, int32_t nRecIndex,
                                             int32_t maxIndex)
{
    if (TZRF8CfgRecord *r = GetRecOfIndex(nFirstRec, nRecType, nRecIndex))
        return r;
    // Tested before the loop, so a request beyond the limit does not leave fillers behind.
    if (nRecIndex > maxIndex)
        return nullptr;
    TZRF8CfgRecord *last = nullptr;
    while (!(last && last->Index >= nRecIndex)) {
        last = AddRec(nFirstRec, nRecType, maxIndex);
        if (!last)
            return nullptr;
        last->SetRecDisable(1);
    }
    last->SetRecDisable(0);
    return last;
}

// The packed argument holds, from the low byte up, type, index, size and header length. 0x040A0203
// asks for type 3, index 2, 10 data bytes behind a header of 4, in total 15. With header length 0
// the size means the whole record: 0x000A0203 gives length 10 with 8 data bytes.
TZRF8CfgRecord *TZRF8CfgRecList::TryAddRec(TZRF8CfgRecList &nFirstRec, uint32_t nRecTypeIndexSize, int32_t aCfgMemSize)
{
    const int32_t type = int32_t(nRecTypeIndexSize & 0xFF);
    const int32_t index = int32_t((nRecTypeIndexSize >> 8) & 0xFF);
    const int32_t size = int32_t((nRecTypeIndexSize >> 16) & 0xFF);
    const int32_t headerLen = int32_t((nRecTypeIndexSize >> 24) & 0xFF);
    int32_t recLen, h, dataLen;
    if (headerLen == 0) {
        recLen = std::max(2, size);
        h = 1;
        dataLen = recLen - 2;
    } else {
        h = clampHeaderLen(headerLen);
        dataLen = size;
        recLen = h + size + 1;
    }
    if (recLen > kMaxRecLen)
        return nullptr;
    // Only what the encoder will take: a record already there is rewritten in its new shape, a
    // new one brings the fillers of the indexes below it.
    const TZRF8CfgRecord *existing = GetRecOfIndex(nFirstRec, type, index);
    // An existing record needs no space when the request is for two bytes, because it is then left
    // in its present shape.
    int32_t needed = 0;
    if (existing)
        needed = recLen > kEmptyRecLen ? recLen : 0;
    else
        needed = std::max(recLen, kEmptyRecLen) + FillerBytesBefore(nFirstRec, type, index);
    // The record to be reshaped is left out of the sum, since its old bytes are replaced. Checking
    // here keeps the list unchanged on refusal.
    if (needed > 0 && needed > GetWritableBytes(nFirstRec, aCfgMemSize, existing))
        return nullptr;
    TZRF8CfgRecord *r = AddRecIndex(nFirstRec, type, index, 100);
    // Reshaping zeroes the contents and enables the record.
    if (r && recLen > 2)
        r->SetRecType(type, false, h, dataLen);
    return r;
}

// Plain difference without the framing and the spare byte; GetWritableBytes is the figure that
// tells whether more will fit.
int32_t TZRF8CfgRecList::GetUnusedBytes(const TZRF8CfgRecList &nFirstRec, int32_t aCfgMemSize)
{
    int32_t used = 0;
    for (const TZRF8CfgRecord *r = nFirstRec.First(); r; r = r->Dalsi())
        used += r->iRecLen;
    return aCfgMemSize - used;
}

// Matches the limit in EnCodeMem for base 0: 256 bytes of memory with 100 bytes of records leave
// 256 - 10 - 1 - 100 = 145. The result can be negative.
int32_t TZRF8CfgRecList::GetWritableBytes(const TZRF8CfgRecList &nFirstRec, int32_t aCfgMemSize,
                                          const TZRF8CfgRecord *except)
{
    int32_t used = 0;
    for (const TZRF8CfgRecord *r = nFirstRec.First(); r; r = r->Dalsi())
        if (r != except && written(r))
            used += r->iRecLen;
    return aCfgMemSize - kFramingBytes - kSpareBytes - used;
}

// Predicts what AddRecIndex will add below the wanted index: with two records present, index 5
// needs two fillers, 4 bytes.
int32_t TZRF8CfgRecList::FillerBytesBefore(const TZRF8CfgRecList &nFirstRec, int32_t nRecType, int32_t nRecIndex)
{
    if (GetRecOfIndex(nFirstRec, nRecType, nRecIndex))
        return 0;
    int32_t n = 0;
    for (const TZRF8CfgRecord *r = nFirstRec.First(); r; r = r->Dalsi())
        n += r->GetRecType() == (nRecType & 7);
    return std::max(0, nRecIndex - n - 1) * kEmptyRecLen;
}

void TZRF8CfgRecList::DeleteRec(TZRF8CfgRecList &nFirstRec, TZRF8CfgRecord *&nDelRec)
{
    if (!nDelRec)
        return;
    // Read now, because the record is destroyed before the renumbering below needs them.
    const int32_t type = nDelRec->GetRecType();
    const int32_t index = nDelRec->Index;
    for (std::unique_ptr<TZRF8CfgRecord> *slot = &nFirstRec.first_; *slot; slot = &(*slot)->next_) {
        if (slot->get() != nDelRec)
            continue;
        // Holding the record in a local keeps its next_ valid while the rest of the chain is moved
        // into the slot; it is freed at the end of this block.
        std::unique_ptr<TZRF8CfgRecord> gone = std::move(*slot);
        *slot = std::move(gone->next_);
        break;
    }
    // The caller's pointer would dangle after the removal, so it is cleared through the reference.
    // The later records of the type then move down by one, which keeps their numbers without a
    // gap.
    nDelRec = nullptr;
    for (TZRF8CfgRecord *r = nFirstRec.First(); r; r = r->Dalsi())
        if (r->GetRecType() == type && r->Index > index)
            --r->Index;
}
