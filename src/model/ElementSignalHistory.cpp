// The history of received signal strengths of an element (six entries: direct, through the
// first repeater, the device's own report direct and through the route, and the two kinds of
// transmitter-only telegrams), the last status report, and the text form the project file
// keeps them in.
#include "model/ElementSignalHistory.h"

#include "model/Message.h"
#include "base/Codings.h"
#include "base/Services.h"
#include "model/Element.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

// Keeps the latest signal strengths of an element and converts them to and from the text saved
// with the project. RssiAdd sorts a received message into an entry by its type and route, and
// clears the entry that the new reading makes outdated. RssiExport writes ages instead of times,
// and RssiImport turns them back into times counted from the moment of reading. The data lives in
// the owning element E; times are counted in days, so a minute is 1/1440.
constexpr double kMinute = 1.0 / 1440.0;

QString hexN(uint32_t v, int digits) { return QStringLiteral("%1").arg(v, digits, 16, QChar('0')).toUpper(); }

// Age of a time in whole minutes, rounded, 0 to 15 (one hex digit).
uint32_t ageDigit(double time, double now)
{
    // A time in the future gives 0 and anything older than 15 minutes gives 15, so the result fits
    // one digit.
    const double minutes = std::nearbyint((now - time) / kMinute);
    return uint32_t(std::clamp(minutes, 0.0, 15.0));
}

bool hexValue(const QString &s, int from, int count, uint32_t &value)
{
    // A field cut short fails before it is parsed; RssiImport's byte loop relies on this to end.
    if (from + count > s.size())
        return false;
    bool ok = false;
    value = s.mid(from, count).toUInt(&ok, 16);
    return ok;
}

} // namespace

void TElementSignalHistory::RssiSet(int32_t index, uint8_t nRssi, double nTime, int32_t nTID)
{
    if (index < 0 || index >= int32_t(E.RssiArray.size()))
        return;
    E.RssiArray[size_t(index)] = TZRF8RssiRec{nRssi, nTime, nTID};
}

void TElementSignalHistory::RssiClear(int32_t aMask)
{
    for (int32_t i = 0; i < int32_t(E.RssiArray.size()); ++i)
        if (aMask & (1 << i))
            E.RssiArray[size_t(i)] = TZRF8RssiRec{};
    // Bits 0 to 5 match the entries, while bit 7 stands for the status report.
    if (aMask & 0x80) {
        E.LastSDRTime = 0;
        E.LastSDRData.clear();
    }
}

uint8_t TElementSignalHistory::LastRSSi() const
{
    if (E.IsTxOnly())
        return E.RssiArray[4].Rssi != 0 ? E.RssiArray[4].Rssi : E.RssiArray[5].Rssi;
    return E.RID.HasRoute(-999) ? E.RssiArray[1].Rssi : E.RssiArray[0].Rssi;
}

int32_t TElementSignalHistory::RssiToImgIndex(int32_t aRssi, int32_t aZeroIndex)
{
    // Values below 136, zero included, fall through to aZeroIndex.
    if (aRssi >= 136 && aRssi <= 165)
        return 0;
    if (aRssi >= 166 && aRssi <= 175)
        return 1;
    if (aRssi >= 176 && aRssi <= 190)
        return 2;
    if (aRssi >= 191 && aRssi <= 255)
        return 3;
    return aZeroIndex;
}

void TElementSignalHistory::RssiAdd(const TZRF8Message *AMsg)
{
    if (!AMsg)
        return;
    const double now = Clock().now();
    const uint8_t rssi = uint8_t(AMsg->RSSI);
    const uint8_t type = AMsg->MsgType;
    const uint8_t *d = AMsg->MsgData;
    if (type & 0x80) {
        const int32_t h = AMsg->GetRouteJMPS();
        const bool routed = h > 0;
        const int32_t rs = AMsg->RouteState;
        int32_t p;
        // Position p is compared with the hop count h. With h = 1, a RouteState of 9 gives p = 2
        // and fills the direct entry 0, while 8 gives p = 1 and fills the first repeater's entry
        // 1.
        if (!routed)
            p = (type & 1) ? 1 : 0;
        else
            p = (rs & 8) ? (rs & 7) + 1 : (rs & 7) - 1;
        if (p > h) {
            E.RssiSet(0, rssi, now, E.ID);
            if (!routed)
                E.RssiClear(0x2);
        } else if (p == 1 && (rs & 7) == 0 && h > 0) {
            E.RssiSet(1, rssi, now, AMsg->GetRouteID(0));
            // A direct reading from the last two seconds is kept, an older one is dropped as the
            // route has replaced it.
            if (now - E.RssiArray[0].Time > 2.0 / 86400.0)
                E.RssiClear(0x1);
        }
        if ((type & 0xF1) == 0x91)
            return;
        if (type == 0x85) {
            // Bytes 0 to 2 are kept for the sender of the report, the rest is copied from message
            // byte 6 on. The report's own strength thus lands in byte 3.
            const size_t n = d[0] > 14 ? 16 : 12;
            E.LastSDRData.assign(n, 0);
            for (size_t i = 3; i < n; ++i) {
                const size_t src = 6 + (i - 3);
                E.LastSDRData[i] = src < sizeof(AMsg->MsgData) ? d[src] : 0;
            }
            if (!routed) {
                E.LastSDRData[2] = d[2];
                E.RssiSet(2, E.LastSDRData[3], now, d[2]);
                E.RssiClear(0x8);
            } else {
                const int32_t last = AMsg->GetLastIDinRoute();
                E.LastSDRData[0] = uint8_t(last >> 16);
                E.LastSDRData[1] = uint8_t(last >> 8);
                E.LastSDRData[2] = uint8_t(last);
                E.RssiSet(3, E.LastSDRData[3], now, last);
                E.RssiClear(0x4);
            }
            E.LastSDRTime = now;
        }
        return;
    }
    if (type <= 15)
        E.RssiSet((d[2] & 0x08) ? 5 : 4, rssi, now, 0);
}

QString TElementSignalHistory::RssiExport(int32_t &expValue, int32_t aMode) const
{
    // The low byte is rebuilt to tell which items were written; the higher bits stay as passed in.
    expValue &= ~0xFF;
    const double now = Clock().now();
    QString s;
    for (int32_t i = 0; i < int32_t(E.RssiArray.size()); ++i) {
        const TZRF8RssiRec &r = E.RssiArray[size_t(i)];
        if (!(aMode & (1 << i)) || r.Rssi == 0)
            continue;
        // Entry 1, three minutes old, with strength 0xB4 and ID 0x00A1B2 becomes "13B400A1B2;".
        // The ID is left out when it is 0 or the element's own.
        s += hexN(uint32_t(i), 1) + hexN(ageDigit(r.Time, now), 1) + hexN(r.Rssi, 2);
        if (r.ID != 0 && r.ID != E.ID)
            s += hexN(uint32_t(r.ID) & 0xFFFFFF, 6);
        s += QLatin1Char(';');
        expValue |= 1 << i;
    }
    // The report is requested with bit 3 but announced in expValue with bit 7, the bit RssiClear
    // uses for it.
    if ((aMode & 0x08) && !E.LastSDRData.empty()) {
        s += QLatin1Char('7') + hexN(ageDigit(E.LastSDRTime, now), 1);
        for (uint8_t b : E.LastSDRData)
            s += hexN(b, 2);
        s += QLatin1Char(';');
        expValue |= 0x80;
    }
    return s;
}

void TElementSignalHistory::RssiImport(const QString &sRssi, int32_t, bool bClear)
{
    if (bClear)
        E.RssiClear(0xFF);
    // Ages count back from the moment of reading, so the history keeps the ages it was
    // saved with instead of looking years old.
    const double now = Clock().now();
    const QStringList items = sRssi.split(QLatin1Char(';'));
    // The text after the last ";" is not a finished item.
    for (int32_t k = 0; k + 1 < items.size(); ++k) {
        const QString &item = items[k];
        uint32_t head = 0;
        if (!hexValue(item, 0, 2, head))
            continue;
        const int32_t entry = int32_t(head >> 4);
        const double time = now - double(head & 0xF) * kMinute;
        if (entry <= 5) {
            uint32_t rssi = 0, id = 0;
            if (item.size() >= 4 && hexValue(item, 2, 2, rssi)) {
                // An item without an ID is stored with ID 0, also where the export left out the
                // element's own.
                if (item.size() >= 10)
                    hexValue(item, 4, 6, id);
                E.RssiSet(entry, uint8_t(rssi), time, int32_t(id));
            }
        } else if (entry == 7) {
            E.LastSDRTime = time;
            E.LastSDRData.clear();
            uint32_t b = 0;
            for (int32_t pos = 2; hexValue(item, pos, 2, b); pos += 2)
                E.LastSDRData.push_back(uint8_t(b));
        }
    }
}
