/*
 * Converts between a text of records and the fields of one current record, and merges that
 * record's bytes into memory. Neighbouring records share a separator: Separators finds them,
 * SearchRec cuts out a record and DecodeRec spreads it over the fields. In the other direction
 * SetRec or SetRecFromMem fills the fields, EncodeRec writes them as text and AddRec appends it.
 * Loading a record clears the one before, so use it first. recData and recDataMask run in parallel
 * and must keep the same length; a mask bit of 0 leaves the memory bit as it was.
 */
#include "model/InitRecord.h"

#include <algorithm>

namespace {

// Gives -1 for anything that is not a hex digit. Numbers in a record's head take upper case only,
// so a lower-case letter ends them; data bytes accept both cases.
int HexVal(QChar c, bool upperOnly)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (!upperOnly && u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

const char kHex[] = "0123456789ABCDEF";

void AddHex2(QString &s, uint8_t b)
{
    s += QLatin1Char(kHex[b >> 4]);
    s += QLatin1Char(kHex[b & 15]);
}

// A number of a record after "x", "s", "^", "$" or ":": up to 8 upper-case hex digits; 5, 6 or
// 7 digits with the top bit set are negative. Returns the digit count (0: none, value unchanged).
int ReadRecNumber(const QString &s, int pos, int end, int32_t &value)
{
    uint32_t v = 0;
    int n = 0;
    while (n < 8 && pos + n < end) {
        const int d = HexVal(s[pos + n], true);
        if (d < 0)
            break;
        v = (v << 4) | uint32_t(d);
        ++n;
    }
    if (n == 0)
        return 0;
    // "80000" has its top bit set and reads as -0x80000, while "080000" is the positive 0x80000.
    // Eight digits need no extension, since the cast below already gives the sign; up to four
    // digits are never negative.
    if (n >= 5 && n <= 7) {
        const int bits = 4 * n;
        if (v & (1u << (bits - 1)))
            v |= ~((1u << bits) - 1);
    }
    value = int32_t(v);
    return n;
}

// Old value plus new bits: mask 0xFF replaces the byte.
uint8_t Merge(uint8_t old, uint8_t data, uint8_t mask) { return uint8_t((data & mask) | (old & ~mask)); }

// Merges the record's bytes into room bytes at to; bytes past the room are dropped. Every
// element made from the catalogue goes through here for each memory template.
void MergeBytes(uint8_t *to, size_t room, const std::vector<uint8_t> &data, const std::vector<uint8_t> &mask)
{
    // The shortest of the three sets the count, so neither the target nor either vector is passed.
    const size_t n = std::min({room, data.size(), mask.size()});
    const uint8_t *d = data.data(), *m = mask.data();
    for (size_t i = 0; i < n; ++i)
        to[i] = Merge(to[i], d[i], m[i]);
}

} // namespace

TZRF8InitRec::TZRF8InitRec(const QString &) { ClearRec(); }

// The value -1 means "not given" for index, state and size, and 0 does so for extra data and
// offset. EncodeRec leaves out fields that hold these values.
void TZRF8InitRec::ClearRec()
{
    recType = 0;
    recIndex = -1;
    recState = -1;
    recExtData = 0;
    recMemSize = -1;
    recOffset = 0;
    recDataMask.clear();
    recData.clear();
    recError = 0;
}

// An nAdd of 0 leaves the text alone, -1 replaces it and other values append. Exactly one
// separator ends up at the joint: with / as separator, "/A/" plus "/B/" gives "/A/B/".
void TZRF8InitRec::AddRec(const QString &sRec, int32_t nAdd)
{
    if (nAdd == 0)
        return;
    if (nAdd == -1)
        InitDataStr.clear();
    const bool textEnds = InitDataStr.endsWith(SepChar());
    const bool recStarts = sRec.startsWith(SepChar());
    if (textEnds && recStarts)
        InitDataStr += QStringView(sRec).mid(1);
    else if (!textEnds && !recStarts)
        InitDataStr += SepChar() + sRec;
    else
        InitDataStr += sRec;
    // The last record needs its closing separator, or RecCount and SearchRec would not see it.
    if (!InitDataStr.endsWith(SepChar()))
        InitDataStr += SepChar();
}

// Gives the ascending positions of the separators, searched anew only when the text has changed.
// Though const, it refills sepText_ and seps_, so two threads must not call it on one instance,
// and the reference holds the old text's positions only until the next refill.
const std::vector<int32_t> &TZRF8InitRec::Separators() const
{
    // A copy of the text shares its data until either is written to, so sharing proves the
    // text unchanged (an edit in place detaches it first).
    if (!sepText_.isSharedWith(InitDataStr) || sepText_.size() != InitDataStr.size() || InitDataStr.isEmpty()) {
        sepText_ = InitDataStr;
        seps_.clear();
        const QChar *d = InitDataStr.constData();
        for (int i = 0; i < InitDataStr.size(); ++i)
            if (d[i] == SepChar())
                seps_.push_back(i);
    }
    return seps_;
}

// The last separator only closes a record, so three separators bound two records, and a single one
// bounds none.
int32_t TZRF8InitRec::RecCount() const
{
    const auto &seps = Separators();
    return seps.empty() ? 0 : int32_t(seps.size()) - 1;
}

// Returns the position of the record's opening separator, or -1. With separators at 0, 5 and 9,
// index 1 gives 5 and index 2 gives -1, because nothing closes it.
int32_t TZRF8InitRec::RecPos(int32_t nIndex) const
{
    const auto &seps = Separators();
    if (nIndex < 0 || size_t(nIndex) + 1 >= seps.size())
        return -1;
    return seps[size_t(nIndex)];
}

// For an index out of range the text is emptied, and with aDecode the current record as well, so
// no old values remain.
bool TZRF8InitRec::SearchRec(int32_t nIndex, bool aDecode, QString &text)
{
    const auto &seps = Separators();
    if (nIndex < 0 || size_t(nIndex) + 1 >= seps.size()) {
        text.clear();
        if (aDecode)
            ClearRec();
        return false;
    }
    const int32_t a = seps[size_t(nIndex)];
    const int32_t b = seps[size_t(nIndex) + 1];
    // Both separators are included, because DecodeRec demands them: positions 5 and 9 take five
    // characters.
    text = InitDataStr.mid(a, b - a + 1);
    if (aDecode)
        DecodeRec(text);
    return true;
}

// Reads the type, an optional index directly after it, then marked fields in any order. When a
// marker comes twice, the later value wins, and unknown characters are skipped. Returns 0 if there
// is no readable type between two separators, which leaves the record cleared.
uint16_t TZRF8InitRec::DecodeRec(const QString &sRec)
{
    ClearRec();
    if (sRec.size() < 3 || sRec[0] != SepChar())
        return 0;
    const int end = int(sRec.indexOf(SepChar(), 1));
    if (end < 0 || end - 1 < 2)
        return 0;
    recType = StrToRecType(sRec, 1);
    if (recType == 0)
        return 0;
    int pos = 3;
    if (pos < end) {
        const QChar c = sRec[pos];
        const int d = HexVal(c, true);
        // Indexes up to 15 are a single digit, larger ones follow an "x": "A" is 10 and "x1F" is
        // 31.
        if (d >= 0) {
            recIndex = d;
            ++pos;
        } else if (c == QLatin1Char('x')) {
            ++pos;
            pos += ReadRecNumber(sRec, pos, end, recIndex);
        }
    }
    while (pos < end) {
        const QChar c = sRec[pos];
        if (c == QLatin1Char('S')) {
            if (pos + 1 < end) {
                // After "S" comes a bit number, or "-" for state 0: "0" gives 1, "3" gives 1 << 3
                // = 8. Other characters give -1, state not given.
                static const QString digits = QStringLiteral("-01234567");
                const int k = int(digits.indexOf(sRec[pos + 1]));
                recState = k < 0 ? -1 : (k == 0 ? 0 : 1 << (k - 1));
                pos += 2;
            } else {
                ++pos;
            }
        } else if (c == QLatin1Char('s')) {
            // The 1 steps over the marker itself; without digits the field keeps its value and the
            // loop still moves on.
            pos += 1 + ReadRecNumber(sRec, pos + 1, end, recState);
        } else if (c == QLatin1Char('^')) {
            pos += 1 + ReadRecNumber(sRec, pos + 1, end, recExtData);
        } else if (c == QLatin1Char('$')) {
            pos += 1 + ReadRecNumber(sRec, pos + 1, end, recMemSize);
        } else if (c == QLatin1Char(':')) {
            int32_t off = recOffset;
            pos += 1 + ReadRecNumber(sRec, pos + 1, end, off);
            recOffset = uint16_t(off);
        } else if (c == QLatin1Char('=') || c == QLatin1Char('~')) {
            // Data takes everything up to the closing separator, so fields written after it would
            // be read as data. This is why EncodeRec puts it last.
            SetRecDataByStr(sRec.mid(pos, end - pos), true);
            break;
        } else {
            ++pos;
        }
    }
    recError = CheckRec();
    return recType;
}

int32_t TZRF8InitRec::CheckRec() const
{
    // SetRecDataByStr and SetRecDataByte do not store the bytes beyond their limit, so the length
    // no longer shows the overrun; the error set at that moment has to be kept.
    if (recError == InitRecError::DataTooLong)
        return recError;
    if (recMemSize > 0) {
        // A memory's size code carries the segment code in its low three bits.
        const int64_t size = recType == IRT::DM ? (int64_t(recMemSize) & ~int64_t(7)) : recMemSize;
        if (size > InitRecMaxMemSize)
            return InitRecError::SizeTooBig;
    }
    // Only bytes with some mask bit set count, so bytes that change nothing may lie past the
    // limit. With no such byte, last is -1 and passes.
    const int32_t last = GetRecDataLastWrOffset(-1);
    if (last >= InitRecMaxMemSize)
        return InitRecError::DataTooLong;
    return InitRecError::None;
}

// Chooses the digit count so that ReadRecNumber gets the same value back, sign included.
QString TZRF8InitRec::IntToHEX8Str(int32_t aValue, int32_t minCharCount)
{
    int digits;
    uint32_t v = uint32_t(aValue);
    if (aValue >= 0) {
        // These values would have the top bit set in 5, 6 or 7 digits and be read as negative. One
        // more digit, a leading zero, prevents it: 0x80000 becomes "080000".
        if (aValue >= 0x80000 && aValue <= 0xFFFFF)
            digits = 6;
        else if (aValue >= 0x800000 && aValue <= 0xFFFFFF)
            digits = 7;
        else if (aValue >= 0x8000000 && aValue <= 0xFFFFFFF)
            digits = 8;
        else {
            digits = 1;
            for (uint32_t t = v >> 4; t; t >>= 4)
                ++digits;
            digits = std::max(digits, std::min(minCharCount, 8));
        }
    } else {
        // A negative number takes the shortest form of at least 5 digits that keeps its sign: -1
        // is "FFFFF" and -0x80001 is "F7FFFF". minCharCount plays no part here.
        if (aValue >= -0x80000)
            digits = 5;
        else if (aValue >= -0x800000)
            digits = 6;
        else if (aValue >= -0x8000000)
            digits = 7;
        else
            digits = 8;
    }
    QString s;
    for (int i = digits - 1; i >= 0; --i)
        s += QLatin1Char(kHex[i < 8 ? (v >> (4 * i)) & 15 : 0]);
    return s;
}

QString TZRF8InitRec::EncodeRec(int32_t nAdd)
{
    QString s = SepChar() + RecTypeToStr(recType);
    // RecTypeToStr gives nothing for a type with a zero high byte or from 0x8000 up; its two bytes
    // are then written as they stand.
    if (s.size() < 3)
        s = QString(SepChar()) + QChar(char16_t(recType >> 8)) + QChar(char16_t(recType & 0xFF));
    if (recIndex != -1) {
        if (recIndex >= 0 && recIndex <= 15)
            s += QLatin1Char(kHex[recIndex]);
        else if (recIndex > 15)
            s += QLatin1Char('x') + IntToHEX8Str(recIndex, 1);
        else
            s += QLatin1Char('x') + IntToHEX8Str(recIndex, 5);
    }
    if (recState != -1) {
        // A state with a single bit set from 1 to 128 gets the short form, so 8 is "S3". For SC
        // and CP records recState holds a code, not a state bit, so there 8 is written "s08".
        static const QString digits = QStringLiteral("-01234567");
        int k = -1;
        if (recType != IRT::SC && recType != IRT::CP) {
            if (recState == 0)
                k = 0;
            for (int b = 0; b < 8; ++b)
                if (recState == (1 << b))
                    k = b + 1;
        }
        if (k >= 0)
            s += QLatin1Char('S') + digits[k];
        else
            s += QLatin1Char('s') + IntToHEX8Str(recState, 2);
    }
    if (recExtData != 0)
        s += QLatin1Char('^') + IntToHEX8Str(recExtData, 1);
    if (recMemSize != -1)
        s += QLatin1Char('$') + IntToHEX8Str(recMemSize, 1);
    if (recOffset != 0)
        s += QLatin1Char(':') + IntToHEX8Str(recOffset, 1);
    // Mode 5 is the prefix plus shortened runs. The prefix is written even without data, and a
    // lone "=" reads back as no bytes.
    s += GetRecDataStr(5);
    s += SepChar();
    AddRec(s, nAdd);
    return s;
}

// Fills the current record and, unless nAdd is 0, adds it to the text as AddRec describes and
// returns it. With nAdd 0 only the fields are set and the result is empty.
QString TZRF8InitRec::SetRec(uint16_t nType, int32_t nIndex, int32_t nState, int32_t nExtData, int32_t nMemSize,
                             uint16_t nOffset, const QString &nDataStr, int32_t nAdd)
{
    ClearRec();
    recType = nType;
    recIndex = nIndex;
    recState = nState;
    recExtData = nExtData;
    recMemSize = nMemSize;
    recOffset = nOffset;
    SetRecDataByStr(nDataStr, true);
    // The check comes after the data, since it looks at the last byte written and at an error the
    // data may have raised.
    recError = CheckRec();
    return nAdd != 0 ? EncodeRec(nAdd) : QString();
}

QString TZRF8InitRec::SetRecFromMem(uint16_t nType, int32_t nIndex, int32_t nState, int32_t nExtData, int32_t nMemSize,
                                    uint16_t nOffset, int32_t nDataLen, const uint8_t *pData, int32_t nAdd)
{
    // pData must not point into this record's own recData, which is emptied here before the bytes
    // are copied.
    ClearRec();
    recType = nType;
    recIndex = nIndex;
    recState = nState;
    recExtData = nExtData;
    recMemSize = nMemSize;
    recOffset = nOffset;
    SetRecDataFromMem(nDataLen, pData, true);
    recError = CheckRec();
    return nAdd != 0 ? EncodeRec(nAdd) : QString();
}

// Stores the low 24 bits with the high byte first, 0x123456 as 12 34 56, fully masked. Any bytes
// from index 3 on stay as they were.
int32_t TZRF8InitRec::SetRecDataTxRecID(int32_t nID)
{
    SetRecDataByte(0, uint8_t(nID >> 16), 0xFF);
    SetRecDataByte(1, uint8_t(nID >> 8), 0xFF);
    SetRecDataByte(2, uint8_t(nID), 0xFF);
    return nID;
}

// Index -1 appends a byte; a lower one is handed back with nothing done. An index past the limit
// sets DataTooLong and returns -1.
int32_t TZRF8InitRec::SetRecDataByte(int32_t nDataIndex, uint8_t nDataValue, uint8_t nDataMask)
{
    if (nDataIndex < -1)
        return nDataIndex;
    if (nDataIndex == -1)
        nDataIndex = int32_t(recData.size());
    if (nDataIndex >= InitRecMaxMemSize + 8) {
        recError = InitRecError::DataTooLong;
        return -1;
    }
    // Bytes skipped over get mask 0 and so leave memory as it is: setting index 5 in a record of
    // two bytes adds such bytes at 2, 3 and 4.
    if (size_t(nDataIndex) >= recData.size()) {
        recData.resize(size_t(nDataIndex) + 1, 0);
        recDataMask.resize(size_t(nDataIndex) + 1, 0);
    }
    recData[size_t(nDataIndex)] = nDataValue;
    recDataMask[size_t(nDataIndex)] = nDataMask;
    return nDataIndex;
}

// Reads "=" data as two characters a byte and "~" data as four, the mask before the value; text
// without a prefix counts as the first kind. Returns the number of bytes held afterwards.
int32_t TZRF8InitRec::SetRecDataByStr(const QString &nDataStr, bool nClearBefore)
{
    if (nClearBefore) {
        recData.clear();
        recDataMask.clear();
        // The error belonged to the bytes just cleared. Without clearing it stays, because the
        // kept data is still cut short.
        if (recError == InitRecError::DataTooLong)
            recError = 0;
    }
    int pos = 0;
    const int len = int(nDataStr.size());
    bool pairs = false;
    if (len > 0 && (nDataStr[0] == QLatin1Char('=') || nDataStr[0] == QLatin1Char('~'))) {
        pairs = nDataStr[0] == QLatin1Char('~');
        pos = 1;
    }
    const int unitLen = pairs ? 4 : 2;
    // A unit that cannot be read repeats the byte and mask before it. At the start that is mask 0,
    // which writes nothing.
    uint8_t prevData = 0;
    uint8_t prevMask = 0;
    // Data beyond the largest memory is never needed: stop there instead of growing without end.
    const size_t limit = size_t(InitRecMaxMemSize) + 8;
    while (pos < len) {
        int32_t count = 1;
        // A run is a dot and three hex digits, the first of which may be a second dot for 0, then
        // the unit to repeat: "..10FF" is 16 bytes FF, and ".1000A" is 256 bytes 0A.
        if (nDataStr[pos] == QLatin1Char('.')) {
            if (pos + 4 > len)
                break;
            const QChar h = nDataStr[pos + 1];
            const int hi = h == QLatin1Char('.') ? 0 : HexVal(h, false);
            const int l1 = HexVal(nDataStr[pos + 2], false);
            const int l2 = HexVal(nDataStr[pos + 3], false);
            count = (hi < 0 || l1 < 0 || l2 < 0) ? 1 : (hi << 8) | (l1 << 4) | l2;
            pos += 4;
        }
        if (pos + unitLen > len)
            break; // a lone character at the end is ignored
        uint8_t data = prevData;
        uint8_t mask = prevMask;
        if (pairs) {
            const int m1 = HexVal(nDataStr[pos], false), m2 = HexVal(nDataStr[pos + 1], false);
            const int d1 = HexVal(nDataStr[pos + 2], false), d2 = HexVal(nDataStr[pos + 3], false);
            if (m1 >= 0 && m2 >= 0 && d1 >= 0 && d2 >= 0) {
                mask = uint8_t((m1 << 4) | m2);
                data = uint8_t((d1 << 4) | d2);
            }
        } else {
            const QChar a = nDataStr[pos], b = nDataStr[pos + 1];
            const int ha = HexVal(a, false), hb = HexVal(b, false);
            // An "x" leaves its half of the byte unchanged in memory: "x5" gives data 05 with mask
            // 0F, and "5x" gives 50 with mask F0.
            const bool xa = a == QLatin1Char('x'), xb = b == QLatin1Char('x');
            if (ha >= 0 && hb >= 0) {
                data = uint8_t((ha << 4) | hb);
                mask = 0xFF;
            } else if (xa && xb) {
                data = 0;
                mask = 0x00;
            } else if (xa && hb >= 0) {
                data = uint8_t(hb);
                mask = 0x0F;
            } else if (ha >= 0 && xb) {
                data = uint8_t(ha << 4);
                mask = 0xF0;
            }
        }
        pos += unitLen;
        // Tested before inserting, so a run that would cross the limit is dropped as a whole and a
        // huge count never takes memory.
        if (recData.size() + size_t(count) > limit) {
            recError = InitRecError::DataTooLong;
            break;
        }
        recData.insert(recData.end(), size_t(count), data);
        recDataMask.insert(recDataMask.end(), size_t(count), mask);
        prevData = data;
        prevMask = mask;
    }
    return int32_t(recData.size());
}

// Every byte gets the full mask, so a later merge overwrites the target. No length limit applies
// here; the callers run CheckRec afterwards.
int32_t TZRF8InitRec::SetRecDataFromMem(int32_t nDataLen, const uint8_t *pData, bool nClearBefore)
{
    if (nClearBefore) {
        recData.clear();
        recDataMask.clear();
    }
    if (pData && nDataLen > 0) {
        recData.insert(recData.end(), pData, pData + nDataLen);
        recDataMask.insert(recDataMask.end(), size_t(nDataLen), 0xFF);
    }
    return int32_t(recData.size());
}

// Replaces the masks of bytes already present, so the data has to be set first. It stops at the
// end of the text or at the first character that is not hex, and later bytes keep their masks.
void TZRF8InitRec::SetRecDataMaskByStr(const QString &nDataMaskStr, bool nClearBits)
{
    for (size_t i = 0; i < recData.size() && int(2 * i + 1) < nDataMaskStr.size(); ++i) {
        const int a = HexVal(nDataMaskStr[int(2 * i)], false);
        const int b = HexVal(nDataMaskStr[int(2 * i + 1)], false);
        if (a < 0 || b < 0)
            break;
        recDataMask[i] = uint8_t((a << 4) | b);
        // Clears the value bits the mask leaves out: 5A with mask 0F becomes 0A.
        if (nClearBits && recDataMask[i] != 0xFF)
            recData[i] &= recDataMask[i];
    }
}

// Gives the memory offset of the first byte that writes anything, or -1. A negative aOffset means
// counting from recOffset: with offset 4 and masks 00 FF FF 00 the first is 5, and
// GetRecDataLastWrOffset gives 6.
int32_t TZRF8InitRec::GetRecDataFirstWrOffset(int32_t aOffset) const
{
    const int32_t base = aOffset < 0 ? recOffset : aOffset;
    for (size_t i = 0; i < recDataMask.size(); ++i)
        if (recDataMask[i] != 0)
            return base + int32_t(i);
    return -1;
}

int32_t TZRF8InitRec::GetRecDataLastWrOffset(int32_t aOffset) const
{
    const int32_t base = aOffset < 0 ? recOffset : aOffset;
    // The counter runs one above the index, as an unsigned index could not go below 0 to end the
    // loop.
    for (size_t i = recDataMask.size(); i > 0; --i)
        if (recDataMask[i - 1] != 0)
            return base + int32_t(i - 1);
    return -1;
}

// Tells which text form the masks need: 0 when all bytes are full, 1 when whole hex digits are
// left out, 2 when a mask splits a digit and only mask and value pairs can express it.
int32_t TZRF8InitRec::GetRecDataMaskMode() const
{
    int32_t mode = 0;
    for (uint8_t m : recDataMask) {
        if (m == 0xFF)
            continue;
        if (m == 0x00 || m == 0x0F || m == 0xF0)
            mode = 1;
        else
            return 2;
    }
    return mode;
}

// Bit 1 of aMode adds the prefix, bit 2 forces pairs and bit 4 shortens runs. Pairs also come
// unasked when a mask needs them, and only the prefix tells a reader which form it has.
QString TZRF8InitRec::GetRecDataStr(int32_t aMode) const
{
    const bool pairs = (aMode & 2) || GetRecDataMaskMode() == 2;
    QString s;
    if (aMode & 1)
        s += pairs ? QLatin1Char('~') : QLatin1Char('=');
    auto unit = [pairs](uint8_t data, uint8_t mask) {
        QString u;
        if (pairs) {
            AddHex2(u, mask);
            AddHex2(u, data);
        } else if (mask == 0xFF) {
            AddHex2(u, data);
        } else if (mask == 0x00) {
            u = QStringLiteral("xx");
        } else if ((mask & 0xF0) == 0) {
            u = QString(QLatin1Char('x')) + QLatin1Char(kHex[data & mask & 15]);
        } else if ((mask & 0x0F) == 0) {
            u = QString(QLatin1Char(kHex[((data & mask) >> 4) & 15])) + QLatin1Char('x');
        } else {
            AddHex2(u, uint8_t(data & mask));
        }
        return u;
    };
    const size_t n = recData.size();
    const bool compress = aMode & 4;
    // A run mark costs four characters, so it must save more than that. Four plain bytes take 8
    // characters against 6 with the mark, while three would be 6 either way; with pairs, three
    // bytes take 12 against 8.
    const size_t minRun = pairs ? 3 : 4;
    size_t i = 0;
    while (i < n) {
        size_t run = 1;
        if (compress)
            while (i + run < n && recData[i + run] == recData[i] && recDataMask[i + run] == recDataMask[i])
                ++run;
        const QString u = unit(recData[i], recDataMask[i]);
        size_t left = run;
        while (left > 0) {
            // Three hex digits count to 4095 at most, so a run of 5000 becomes 3840 and 1160. The
            // rest after a cut is at least 256 and so still worth a mark.
            size_t piece = left > 4095 ? 3840 : left;
            if (piece >= minRun) {
                // Short counts use the second dot: 18 is written "..12" and 1160 is ".488".
                if (piece < 256) {
                    s += QStringLiteral("..");
                    AddHex2(s, uint8_t(piece));
                } else {
                    s += QLatin1Char('.');
                    s += QLatin1Char(kHex[(piece >> 8) & 15]);
                    AddHex2(s, uint8_t(piece & 0xFF));
                }
                s += u;
            } else {
                for (size_t k = 0; k < piece; ++k)
                    s += u;
            }
            left -= piece;
        }
        i += run;
    }
    return s;
}

// Applies the record to a vector and returns the number of bytes in the record, even if some found
// no room. Without ResizeEnabled the size of pMem stays as it is.
int32_t TZRF8InitRec::RecDataToDynamicMem(std::vector<uint8_t> &pMem, bool ResizeEnabled) const
{
    if (ResizeEnabled) {
        // A given size is final: it cuts the memory or extends it with zeros before the merge.
        if (recMemSize >= 0) {
            int64_t size = recType == IRT::DM ? (int64_t(recMemSize) & ~int64_t(7)) : recMemSize;
            size = std::min<int64_t>(size, InitRecMaxMemSize);
            pMem.resize(size_t(size), 0);
        } else if (!recData.empty()) {
            // Without a size the memory only grows, just enough for the last byte that writes:
            // offset 3 with two full bytes makes 4 bytes into 5.
            const int32_t last = GetRecDataLastWrOffset(-1);
            if (last >= 0 && last < InitRecMaxMemSize && size_t(last) + 1 > pMem.size())
                pMem.resize(size_t(last) + 1, 0);
        }
    }
    // An offset at or past the end writes nothing; the test also keeps the subtraction below from
    // wrapping round.
    if (size_t(recOffset) < pMem.size())
        MergeBytes(pMem.data() + recOffset, pMem.size() - size_t(recOffset), recData, recDataMask);
    return int32_t(recData.size());
}

// The same merge into a buffer of fixed size. Bytes past aMemSize are dropped but still counted in
// the result.
int32_t TZRF8InitRec::RecDataToStaticMem(uint8_t *pMem, int32_t aMemSize) const
{
    if (!pMem)
        return 0;
    for (size_t i = 0; i < recData.size(); ++i) {
        const int64_t at = int64_t(recOffset) + int64_t(i);
        if (at < aMemSize)
            pMem[at] = Merge(pMem[at], recData[i], recDataMask[i]);
    }
    return int32_t(recData.size());
}

// Splits the text into records, overwriting the strings already in aItems and then adding or
// removing some to fit. Each item keeps both separators, so DecodeRec can read it alone.
void TZRF8InitRec::ExpandDataStrToStrings(const QString &aInitDataStr, QStringList &aItems)
{
    TZRF8InitRec r;
    r.InitDataStr = aInitDataStr;
    const auto &seps = r.Separators();
    int n = 0;
    for (size_t k = 0; k + 1 < seps.size(); ++k, ++n) {
        const QString item = aInitDataStr.mid(seps[k], seps[k + 1] - seps[k] + 1);
        if (n < aItems.size())
            aItems[n] = item;
        else
            aItems << item;
    }
    while (aItems.size() > n)
        aItems.removeLast();
}

// The high byte is the first character: 0x444D gives "DM".
QString TZRF8InitRec::RecTypeToStr(uint16_t aRecType)
{
    if ((aRecType >> 8) == 0 || aRecType >= 0x8000)
        return {};
    return QString(QChar(char16_t(aRecType >> 8))) + QChar(char16_t(aRecType & 0xFF));
}

uint16_t TZRF8InitRec::StrToRecType(const QString &text, int32_t offset)
{
    if (offset < 0 || offset + 1 >= text.size())
        return 0;
    // A type is two printable ASCII characters other than the separator: anything else (a
    // character whose low byte happens to be printable, a control character) would be written
    // back as another type or as a separator.
    const auto typeChar = [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7F && c != SepChar(); };
    if (!typeChar(text[offset]) || !typeChar(text[offset + 1]))
        return 0;
    // Both characters are below 0x7F, so the result stays under 0x8000 and RecTypeToStr can always
    // write it back.
    return uint16_t((text[offset].unicode() << 8) | text[offset + 1].unicode());
}

// The offset and the limit of 1000 count characters before encoding; one character may give
// several bytes, as "é" becomes C3A9.
QString TZRF8InitRec::StringToUTF8HEX(const QString &aText, int32_t offset)
{
    if (offset < 0)
        offset = 0;
    const QByteArray u = aText.mid(offset, 1000).toUtf8();
    QString s;
    for (char c : u)
        AddHex2(s, uint8_t(c));
    return s;
}

// Here the offset counts bytes, two digits each, unlike in StringToUTF8HEX. A single digit left at
// the end is ignored.
QString TZRF8InitRec::UTF8HEXToString(const QString &aUTF8HEX, int32_t offset)
{
    if (offset < 0)
        offset = 0;
    QByteArray bytes;
    for (int i = 2 * offset; i + 1 < aUTF8HEX.size(); i += 2) {
        const int a = HexVal(aUTF8HEX[i], false), b = HexVal(aUTF8HEX[i + 1], false);
        const int v = (a < 0 || b < 0) ? 0 : (a << 4) | b;
        // A zero byte or an unreadable pair turns into "?", so the string never contains a null
        // character.
        bytes += v == 0 ? '?' : char(v);
    }
    return QString::fromUtf8(bytes);
}
