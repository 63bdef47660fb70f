// The element classes of the device kinds: which class of the model an element is, and the
// command-interface modes a new element is given. The catalogue maps device IDs to these classes;
// the model only needs to know which one an element is.
#pragma once

#include <QString>
#include <cstdint>

// Element class of a device kind; the names are also the class-type field of entry texts.
enum TElementClassType : uint8_t {
    ectUnknown,
    ectElement,
    ectUniSens,
    ectButton4,
    ectTk4x8,
    ectUDavenRF,
    ectTKBD,
    ectTqM,
    ectTR2,
    ectTVZ,
    ectTempRH,
    ectTOJ,
    ectTAnalog,
    ectTCnt,
    ectCO2TempRh,
    ectRelay8,
    ectRelayDesign,
    ectRPulse,
    ectRoll6,
    ectRollDesign,
    ectDimm1,
    ectValve,
    ectTRVZ,
    ectTRVZ2,
    ectPCB,
    ectTR2Acc,
    ectRPIGate,
    ectTRJVBB,
    ectTRData,
    ectJVReg,
    ectVZHX,
    ectTRnVEK,
};
inline constexpr int ElementClassTypeCount = 32;

// Command-interface modes given to new elements.
enum : int32_t { cmdiNormal = 0, cmdiControl = 1, cmdiBattery = 2, cmdiTxOnly = 3 };

// The class type's name ("ectRelay8"); with the prefix "15=ectRelay8"; a number out of range as
// the number itself.
QString ElementClassTypeToStr(int32_t nECT, bool withPrefix);

// The class type of a name (case-insensitive), ectUnknown for an unknown name.
TElementClassType StrToElementClassType(const QString &aStr);
