// What a device can do, read from its base memory (firmware version and variant, protocol
// generation, capability bits), and the texts of it: capabilities, connection state,
// diagnostic bytes, service memory and the debug dump. The element owns it and keeps the
// fields it fills (FWVer, FWVar, FW2Ver, FWAbleFnc, FWAbleSetup, FWAblePNEdit). The base
// version of the element's capability operation lives here; calls from here go back through
// the element, so a device kind's own versions are the ones used.
#pragma once

#include <QString>
#include <cstdint>

class TZRF8Element;
enum TCMDIState : uint8_t;

class TElementFirmware {
public:
    explicit TElementFirmware(TZRF8Element &owner) : E(owner) {}
    TElementFirmware(const TElementFirmware &) = delete;
    TElementFirmware &operator=(const TElementFirmware &) = delete;

    uint32_t GetFWParams(bool UpdateData);
    bool IsFWParam(uint32_t nParamMask, uint32_t nParamBits) const;
    bool IsUSMCompatibleMsgType(int32_t testMsgType) const;
    QString GetFWParamsString(bool UpdateData, bool showVerFW, bool showFlags);
    QString BMGetDiagDataString(int32_t aMode);
    QString GetCMDIStateString(int32_t mode) const;
    void CMDIErrDataSet(TCMDIState aCMDIState, const QString &nErrData);
    QString CMDIErrDataGet(int32_t filterCMDIState) const;
    int32_t CMDIErrDataGetID(int32_t filterCMDIState) const;
    int32_t ServisMemAble() const;
    QString ServisMemGetString(int32_t aMode);
    QString GetDebugStatusString(int32_t maxDataLen, int32_t maxTxRecCount, int32_t maxSubChCount);

private:
    TZRF8Element &E;
};
