/*
 * Measures how much of a device memory image is in use, fills its free part and gives
 * bound-checked access to its bytes. DataAllocType drives this: it selects the fill byte, how the
 * end of the used data is found and whether cleaning touches the image at all. The free functions
 * do the measuring and cleaning on a TZRF8Mem, while ZRF8MEM wraps a borrowed pointer to one and
 * adds the state change. Init must set the type and size the array before it fills, because the
 * fill relies on both.
 */
#include "model/Memory.h"

#include "model/DiagnosticLog.h"

#include <algorithm>

namespace {

int32_t roundUp16(int32_t n) { return (n + 15) & ~15; }

bool isChainType(int32_t t) { return t >= MemAlloc::ChainFirst && t <= MemAlloc::ChainLast; }

// End of the used chain: position of the first record length 0 or 0xFF, or L.
int32_t chainEnd(const TZRF8Mem &m, int32_t L)
{
    // A length byte counts itself, so 03 x x 02 x 00 ends at 5. A last record that overruns the
    // image gives a result above L, so callers must test against L before using it as an index.
    int32_t p = 0;
    while (p < L) {
        const uint8_t b = m.Mem[size_t(p)];
        if (b == 0 || b == 0xFF)
            break;
        p += b;
    }
    return p;
}
} // namespace

int32_t MemDefaultAllocType(int32_t memID)
{
    switch (memID) {
    case MemID::Tx:
        return MemAlloc::FreeFF;
    case MemID::Type6:
        return MemAlloc::Header;
    case MemID::DiagLog:
        return MemAlloc::DiagLog;
    default:
        return MemAlloc::Plain;
    }
}

uint8_t MemFillByte(int32_t dataAllocType)
{
    if (dataAllocType == MemAlloc::FreeFF)
        return 0xFF;
    // The low byte of the type is the fill: 256 gives 0x00, 511 gives 0xFF.
    if (isChainType(dataAllocType))
        return uint8_t(dataAllocType & 0xFF);
    return 0;
}

int32_t MemHeaderSize(const TZRF8Mem *mem)
{
    if (!mem)
        return 0;
    // Bytes 8 to 15 are read below, so a shorter image counts as all header.
    const int32_t L = mem->Usable();
    if (L <= 15)
        return L;
    int32_t end = 16;
    for (int32_t d = 8; d <= 14; d += 2) {
        const int32_t s = mem->Mem[size_t(d)];
        const int32_t c = mem->Mem[size_t(d + 1)];
        // Each pair is a start and a count whose low six bits number two-byte entries: start 16
        // and count 0x45 give 16 + 2 * 5 + 2 = 28. Starts inside the first 16 bytes are ignored.
        if (s > 15)
            end = std::max(end, s + 2 * (c & 0x3F) + 2);
    }
    return std::min(end, L);
}

int32_t MemUsageSize(const TZRF8Mem *mem)
{
    if (!mem)
        return 0;
    const int32_t L = mem->Usable();
    const int32_t t = mem->DataAllocType;
    if (isChainType(t)) {
        const int32_t p = chainEnd(*mem, L);
        // Covers the end mark, the byte after it and one fill byte: p = 13 gives 16, p = 14 gives
        // 32.
        const int32_t size = roundUp16(p + 3);
        return (p < L && size < L) ? size : L;
    }
    if (t == MemAlloc::Header) {
        const int32_t h = roundUp16(MemHeaderSize(mem));
        return h < L ? h : L;
    }
    if (t == MemAlloc::DiagLog) {
        const int32_t u = roundUp16(DiagLogUsedSize(*mem));
        // An unusable log size falls back to the whole image.
        return (u >= 0 && u < L) ? u : L;
    }
    return L;
}

int32_t MemCleanUnusedData(TZRF8Mem *mem)
{
    if (!mem)
        return 0;
    const int32_t L = mem->Usable();
    const int32_t t = mem->DataAllocType;
    if (isChainType(t)) {
        const int32_t p = chainEnd(*mem, L);
        if (p >= L)
            return 0;
        const uint8_t fill = MemFillByte(t);
        // The end mark at p and the byte after it stay, so the chain still ends at the same place
        // after cleaning.
        for (int32_t i = p + 2; i < L; ++i)
            mem->Mem[size_t(i)] = fill;
        return std::max(0, L - p - 3);
    }
    if (t == MemAlloc::Header) {
        const int32_t h = MemHeaderSize(mem);
        for (int32_t i = h; i < L; ++i)
            mem->Mem[size_t(i)] = 0;
        return std::max(0, L - h - 1);
    }
    return 0;
}

QString MemStateString(int32_t state)
{
    if (state <= 0)
        return QStringLiteral("[NONE]");
    // Bits without a text are dropped: 0x120 gives only "[ToWrite]".
    static const struct {
        int32_t bit;
        const char *text;
    } kTexts[] = {
        {0x01, "[Present]"}, {0x02, "[Known]"},   {0x04, "[Reading]"}, {0x08, "[Read]"},
        {0x10, "[Change]"},  {0x20, "[ToWrite]"}, {0x40, "[Write]"},   {0x80, "[Writing]"},
    };
    QString s;
    for (const auto &t : kTexts)
        if (state & t.bit)
            s += QLatin1String(t.text);
    return s;
}

void ZRF8MEM::Init(int32_t nMemType, int32_t nMemSize, int32_t nDataAllocType, int32_t nState)
{
    if (!pMem)
        return;
    pMem->MemType = nMemType;
    // A size code of 0x0403 gives 1024 bytes and segment code 3.
    pMem->Length = nMemSize & 0xFFF8;
    pMem->DataSize = nMemSize & 7;
    pMem->MemChange = 0xFFFF;
    pMem->FreeSize = pMem->Length;
    pMem->DataAllocType = nDataAllocType < 0 ? MemDefaultAllocType(nMemType) : nDataAllocType;
    pMem->AAddr = 0;
    pMem->AEndAddr = 0;
    pMem->Mem.assign(size_t(pMem->Length), 0);
    FillData(0, -1, nState);
}

void ZRF8MEM::FillData(int32_t nIndex, int32_t nByte, int32_t nState)
{
    if (!pMem)
        return;
    // nByte is ignored on this path.
    if (nIndex < 0) {
        CleanUnusedData(nState);
        return;
    }
    const uint8_t fill = nByte < 0 ? MemFillByte(pMem->DataAllocType) : uint8_t(nByte);
    for (size_t i = size_t(nIndex); i < pMem->Mem.size(); ++i)
        pMem->Mem[i] = fill;
    SetState(nState);
}

int32_t ZRF8MEM::SetState(int32_t nState)
{
    if (!pMem)
        return 0;
    // A negative value keeps the current flags, so callers can change bytes without touching the
    // state.
    if (nState >= 0)
        pMem->State = nState;
    return pMem->State;
}

uint8_t ZRF8MEM::GetByte(int32_t nIndex) const
{
    if (!pMem || nIndex < 0 || size_t(nIndex) >= pMem->Mem.size())
        return 0;
    return pMem->Mem[size_t(nIndex)];
}

uint16_t ZRF8MEM::GetWord(int32_t nIndex) const
{
    if (!pMem || nIndex < 0 || size_t(nIndex) + 2 > pMem->Mem.size())
        return 0;
    return uint16_t((pMem->Mem[size_t(nIndex)] << 8) | pMem->Mem[size_t(nIndex) + 1]);
}

uint32_t ZRF8MEM::GetLongWord(int32_t nIndex) const
{
    if (!pMem || nIndex < 0 || size_t(nIndex) + 4 > pMem->Mem.size())
        return 0;
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v = (v << 8) | pMem->Mem[size_t(nIndex) + i];
    return v;
}

bool ZRF8MEM::SetByte(int32_t nIndex, uint8_t nValue, int32_t nState)
{
    if (!pMem || nIndex < 0 || size_t(nIndex) >= pMem->Mem.size())
        return false;
    pMem->Mem[size_t(nIndex)] = nValue;
    SetState(nState);
    return true;
}

void ZRF8MEM::SetDataByStr(const QString &, int32_t nState) { SetState(nState); }

void ZRF8MEM::CopyFrom(const TZRF8Mem *nMem, bool copyAll, bool copyLength)
{
    if (!pMem || !nMem || nMem == pMem)
        return;
    if (copyAll) {
        pMem->MemType = nMem->MemType;
        pMem->DataSize = nMem->DataSize;
        pMem->MemChange = nMem->MemChange;
        pMem->FreeSize = nMem->FreeSize;
        pMem->DataAllocType = nMem->DataAllocType;
        pMem->State = nMem->State;
        pMem->AAddr = nMem->AAddr;
        pMem->AEndAddr = nMem->AEndAddr;
        pMem->ReadDate = nMem->ReadDate;
    }
    // Without either flag the target keeps its size: a longer source is cut, and a shorter one
    // leaves the target's tail as it was.
    if (copyAll || copyLength)
        pMem->Mem.resize(nMem->Mem.size(), 0);
    // Length follows the array, even when copyAll is false.
    pMem->Length = int32_t(pMem->Mem.size());
    const size_t n = std::min(pMem->Mem.size(), nMem->Mem.size());
    std::copy_n(nMem->Mem.begin(), n, pMem->Mem.begin());
}

int32_t ZRF8MEM::CleanUnusedData(int32_t nState)
{
    if (!pMem)
        return 0;
    const int32_t r = MemCleanUnusedData(pMem);
    SetState(nState);
    return r;
}
