/*
 * Converts device IDs between their full, virtual, indexed and text forms, and edits, prints,
 * parses and merges routes of up to four repeaters. In a route a slot of 0 or less is empty, and
 * gaps between used slots are allowed, so most readers skip them instead of stopping.
 * TransceiverDeviceID is shared by the route functions, and an interface argument of -999 stands
 * for it. CompileFrom builds on the others: it joins a default and a source route, removes loops
 * and cuts off the part before the transceiver.
 */
#include "model/Route.h"

#include <algorithm>
#include <vector>

// While this is -1 it matches no hop, because GetRouteID skips entries of 0 or less before it
// compares.
int32_t TransceiverDeviceID = -1;

namespace {
QString hex6(int32_t v) { return QStringLiteral("%1").arg(uint32_t(v) & 0xFFFFFF, 6, 16, QChar('0')).toUpper(); }

int32_t resolveInterface(int32_t aRFInterface) { return aRFInterface == -999 ? TransceiverDeviceID : aRFInterface; }

bool isHexDigit(QChar c)
{
    return (c >= QChar('0') && c <= QChar('9')) || (c >= QChar('a') && c <= QChar('f')) ||
           (c >= QChar('A') && c <= QChar('F'));
}
} // namespace

// Only bits 23-20 are tested, so anything above the 24-bit ID is ignored.
bool IsVirtualID(int32_t id) { return ((uint32_t(id) >> 20) & 0xF) == 0xC; }

int32_t ConvertIDtoVirtual(int32_t fullID)
{
    if (IsVirtualID(fullID))
        return fullID;
    const uint32_t f = uint32_t(fullID);
    // Bits 23-12 and 7-0 are kept: 0x123F45 becomes 0xC12345. Bits 11-8 are lost, and the way back
    // puts 0xF there, so only IDs with that digit survive the round trip: 0x123045 would return as
    // 0x123F45.
    return int32_t(0xC00000u | (((f >> 12) & 0xFFF) << 8) | (f & 0xFF));
}

int32_t ConvertVirtualIDtoFull(int32_t virtID)
{
    if (!IsVirtualID(virtID))
        return virtID;
    const uint32_t v = uint32_t(virtID);
    return int32_t((((v >> 8) & 0xFFF) << 12) | 0xF00u | (v & 0xFF));
}

int32_t MakeObjectIndexID(int32_t deviceID, int32_t index)
{
    return int32_t((uint32_t((index & 0xF) | 0x40) << 24) | (uint32_t(deviceID) & 0xFFFFFF));
}

bool IsObjectIndexID(int32_t value) { return value >= 0x40000000 && value <= 0x4FFFFFFF; }

// The 64-bit parameter lets an unsigned 32-bit value arrive without turning negative, which would
// give an empty text instead of "?".
QString IDToHexStr(int64_t value)
{
    if (value < 1)
        return QString();
    if (value < 0x1000000)
        return hex6(int32_t(value));
    if (value >= 0x40000000 && value <= 0x4FFFFFFF)
        return hex6(int32_t(value & 0xFFFFFF)) + QLatin1Char('/') + QString::number((value >> 24) & 0xF);
    return QStringLiteral("?");
}

int32_t HexStrToID(const QString &text)
{
    const QString t = text.trimmed();
    if (t.size() < 6)
        return -1;
    for (int i = 0; i < 6; ++i)
        if (!isHexDigit(t[i]))
            return -1;
    const int32_t id = t.left(6).toInt(nullptr, 16);
    if (t.size() == 6)
        return id;
    // After the six digits only a slash and at most two index digits may follow: "123456/2" gives
    // 0x42123456. A slash with nothing behind it fails in the number conversion below.
    if (t[6] != QLatin1Char('/') || t.size() > 9)
        return -1;
    bool ok = false;
    const QString idx = t.mid(7);
    for (QChar c : idx)
        if (!c.isDigit() || c.unicode() > 127)
            return -1;
    const int n = idx.toInt(&ok, 10);
    if (!ok || n < 0 || n > 15)
        return -1;
    return MakeObjectIndexID(id, n);
}

void TZRF8ROUTEIDS::Clear() { std::fill(std::begin(RouteID), std::end(RouteID), 0); }

void TZRF8ROUTEIDS::SetRouteIDs(int32_t rID0, int32_t rID1, int32_t rID2, int32_t rID3)
{
    RouteID[0] = rID0;
    RouteID[1] = rID1;
    RouteID[2] = rID2;
    RouteID[3] = rID3;
}

void TZRF8ROUTEIDS::SetRouteID(int32_t nrID, int32_t index, bool clearAfter)
{
    if (index < 0 || index > 3)
        return;
    RouteID[index] = nrID;
    if (clearAfter)
        for (int32_t i = index + 1; i < 4; ++i)
            RouteID[i] = 0;
}

int32_t TZRF8ROUTEIDS::AddRouteID(int32_t nrID)
{
    // The first empty slot is taken, even if it is a gap before used ones; a full route is left
    // unchanged.
    for (int32_t i = 0; i < 4; ++i)
        if (RouteID[i] <= 0) {
            RouteID[i] = nrID;
            return i;
        }
    return -1;
}

void TZRF8ROUTEIDS::DeleteRouteID(int32_t index, int32_t count)
{
    // The slots are read from a copy while they are overwritten. Deleting 2 from index 1 of A, B,
    // C, D gives A, D, 0, 0.
    const TZRF8ROUTEIDS old = *this;
    for (int32_t p = std::max(index, 0); p < 4; ++p) {
        const int64_t from = int64_t(p) + count;
        RouteID[p] = (from >= 0 && from < 4) ? old.RouteID[from] : 0;
    }
}

int32_t TZRF8ROUTEIDS::SearchRouteID(int32_t aRID) const
{
    if (aRID <= 0)
        return -1;
    // Searches from the end, so a repeater listed twice is found at its last place; CompileFrom
    // relies on this when it cuts the route.
    for (int32_t i = 3; i >= 0; --i)
        if (RouteID[i] == aRID)
            return i;
    return -1;
}

int32_t TZRF8ROUTEIDS::GetRouteID(int32_t index, int32_t aRFInterface) const
{
    // The index counts hops, not slots. With slots T, A, 0, B and T as the interface, index 0
    // gives A, 1 gives B, and a negative index gives the count 2.
    const int32_t iface = resolveInterface(aRFInterface);
    int32_t count = 0;
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t r = RouteID[i];
        if (r <= 0)
            continue;
        if (count == 0 && r == iface)
            continue; // the transceiver itself is no hop
        if (count == index)
            return r;
        ++count;
    }
    return index < 0 ? count : 0;
}

int32_t TZRF8ROUTEIDS::CopyTo(TZRF8ROUTEIDS &destRID, bool aSkipZero) const
{
    // Clearing the destination below would wipe the source if both are the same record, so that
    // case only counts and leaves the slots, gaps included, as they are.
    if (&destRID == this)
        return aSkipZero ? GetRouteID(-1, 0) : destRID.GetJMPS(0);
    if (aSkipZero) {
        destRID.Clear();
        int32_t n = 0;
        for (int32_t r : RouteID)
            if (r != 0)
                destRID.RouteID[n++] = r;
        return n;
    }
    std::copy(std::begin(RouteID), std::end(RouteID), std::begin(destRID.RouteID));
    return destRID.GetJMPS(0);
}

QString TZRF8ROUTEIDS::GetRouteString(int32_t aMode) const
{
    // For 010203 and 040506, mode 0 gives "010203 040506", mode 1 "->010203->040506->" and mode 2
    // "010203 >040506 >"; other modes join the IDs without a separator.
    const int32_t mode = aMode & 0xF;
    QString s;
    bool first = true;
    for (int32_t r : RouteID) {
        if (r <= 0)
            continue;
        const QString id = hex6(r);
        switch (mode) {
        case 0:
            if (!first)
                s += QLatin1Char(' ');
            s += id;
            break;
        case 1:
            s += first ? QStringLiteral("->") + id + QStringLiteral("->") : id + QStringLiteral("->");
            break;
        case 2:
            s += id + QStringLiteral(" >");
            break;
        default:
            s += id;
            break;
        }
        first = false;
    }
    return s;
}

int32_t TZRF8ROUTEIDS::SetRouteByString(const QString &ARoute)
{
    static const QString kSeparators = QStringLiteral(" +,/;=");
    int32_t ids[4] = {0, 0, 0, 0};
    int32_t n = 0;
    int pos = 0;
    // Separators are optional, since each ID is exactly six digits. Reading stops at the first
    // piece that does not fit and keeps the IDs before it.
    while (n < 4) {
        while (pos < ARoute.size() && kSeparators.contains(ARoute[pos]))
            ++pos;
        if (pos + 6 > ARoute.size())
            break;
        bool hex = true;
        for (int i = 0; i < 6; ++i)
            hex = hex && isHexDigit(ARoute[pos + i]);
        if (!hex)
            break;
        ids[n++] = ARoute.mid(pos, 6).toInt(nullptr, 16);
        pos += 6;
    }
    // The old route is replaced in any case; a text without a readable ID clears it.
    SetRouteIDs(ids[0], ids[1], ids[2], ids[3]);
    return n;
}

void TZRF8ROUTEIDS::WriteToBytes(int32_t index, uint8_t *output, int32_t outputSize, int32_t wrIndex,
                                 bool aReplaceFC01) const
{
    if (!output)
        return;
    // An index outside the route writes three zero bytes, so the field in the output is still
    // filled.
    int32_t v = (index >= 0 && index < 4) ? RouteID[index] : 0;
    if (aReplaceFC01 && v == 0x010000)
        v = 0;
    for (int32_t i = 0; i < 3; ++i) {
        const int64_t at = int64_t(wrIndex) + i;
        // Writes the high byte first, 0x123456 as 12 34 56, and checks each byte alone, so a field
        // that crosses the end is written in part.
        if (at >= 0 && at < outputSize)
            output[at] = uint8_t(uint32_t(v) >> (16 - 8 * i));
    }
}

int32_t TZRF8ROUTEIDS::CompileFrom(const TZRF8ROUTEIDS &sourceRID, const TZRF8ROUTEIDS &defaultRID, int32_t defaultMode,
                                   int32_t aRFInterface)
{
    // Work on copies: the source or default may be this record.
    const TZRF8ROUTEIDS src = sourceRID;
    const TZRF8ROUTEIDS def = defaultRID;
    const int32_t iface = resolveInterface(aRFInterface);
    int32_t J = 0;
    for (int32_t r : src.RouteID)
        if (r > 0)
            ++J;
    // Cleared before the mode is chosen, so an unknown mode, or mode 0 with an empty source,
    // yields an empty route.
    Clear();
    switch (defaultMode) {
    case 0:
        if (J > 0)
            src.CopyTo(*this, true);
        break;
    case 1:
        def.CopyTo(*this, false);
        // A source with at least one hop replaces the default entirely; nothing is mixed in this
        // mode.
        if (J > 0)
            src.CopyTo(*this, false);
        break;
    case 2:
        if (J == 0) {
            def.CopyTo(*this, false);
        } else if (iface > 0 && src.SearchRouteID(iface) >= 0) {
            src.CopyTo(*this, false);
        } else {
            std::vector<int32_t> list;
            for (int32_t r : def.RouteID) {
                if (r <= 0)
                    continue;
                if (r == TransceiverDeviceID)
                    list.clear(); // the route starts again after the transceiver
                else
                    list.push_back(r);
            }
            for (int32_t r : src.RouteID)
                if (r > 0 && list.size() < 8)
                    list.push_back(r);
            // Cut out loops: a repeater met twice makes the hops between superfluous.
            for (size_t k = list.size(); k-- > 1;) {
                if (list[k] <= 0)
                    continue;
                for (size_t j = 0; j < k; ++j)
                    if (list[j] == list[k]) {
                        for (size_t x = j + 1; x <= k; ++x)
                            list[x] = 0;
                        break;
                    }
            }
            int32_t n = 0;
            for (int32_t r : list)
                if (r > 0 && n < 4)
                    RouteID[n++] = r;
        }
        break;
    case 3:
        def.CopyTo(*this, false);
        break;
    default:
        break;
    }
    // Everything up to and including the transceiver's last place is removed: A, T, B becomes B.
    // The argument is used as given, so -999 cuts nothing here.
    if (aRFInterface > 0x10000) {
        const int32_t last = SearchRouteID(aRFInterface);
        if (last >= 0)
            DeleteRouteID(0, last + 1);
    }
    return GetJMPS(aRFInterface);
}

bool TZRF8ROUTEIDS::operator==(const TZRF8ROUTEIDS &o) const
{
    // Compares slot by slot, so two routes with the same hops but different gaps are not equal.
    return std::equal(std::begin(RouteID), std::end(RouteID), std::begin(o.RouteID));
}
