// The received-signal history of an element: the six strength entries, the last status report
// and their text form in the project file. The element owns it and keeps the data it works on
// (RssiArray, LastSDRTime, LastSDRData), which the rest of the program reads there.
#pragma once

#include <QString>
#include <cstdint>

class TZRF8Element;
struct TZRF8Message;

class TElementSignalHistory {
public:
    explicit TElementSignalHistory(TZRF8Element &owner) : E(owner) {}
    TElementSignalHistory(const TElementSignalHistory &) = delete;
    TElementSignalHistory &operator=(const TElementSignalHistory &) = delete;

    void RssiSet(int32_t index, uint8_t nRssi, double nTime, int32_t nTID);
    void RssiClear(int32_t aMask);
    void RssiAdd(const TZRF8Message *AMsg);
    QString RssiExport(int32_t &expValue, int32_t aMode) const;
    void RssiImport(const QString &sRssi, int32_t impValue, bool bClear);
    uint8_t LastRSSi() const;
    static int32_t RssiToImgIndex(int32_t aRssi, int32_t aZeroIndex);

private:
    TZRF8Element &E;
};
