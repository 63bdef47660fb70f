/*
 * Translates element class numbers to names and back through one table indexed by the enum value.
 * Number to name is a bounds-checked lookup, name to number a linear search over the same entries.
 */
#include "model/ElementClass.h"

namespace {

// Entry i must name enumerator i, so a new class goes at the same position here and in the enum. A
// list left too short still compiles and ends in null pointers.
const char *const kClassTypeNames[ElementClassTypeCount] = {
    "ectUnknown",   "ectElement", "ectUniSens",     "ectButton4", "ectTk4x8",  "ectUDavenRF",   "ectTKBD",
    "ectTqM",       "ectTR2",     "ectTVZ",         "ectTempRH",  "ectTOJ",    "ectTAnalog",    "ectTCnt",
    "ectCO2TempRh", "ectRelay8",  "ectRelayDesign", "ectRPulse",  "ectRoll6",  "ectRollDesign", "ectDimm1",
    "ectValve",     "ectTRVZ",    "ectTRVZ2",       "ectPCB",     "ectTR2Acc", "ectRPIGate",    "ectTRJVBB",
    "ectTRData",    "ectJVReg",   "ectVZHX",        "ectTRnVEK",
};

} // namespace

QString ElementClassTypeToStr(int32_t nECT, bool withPrefix)
{
    if (nECT < 0 || nECT >= ElementClassTypeCount)
        return QString::number(nECT);
    const QString name = QLatin1String(kClassTypeNames[nECT]);
    return withPrefix ? QString::number(nECT) + QLatin1Char('=') + name : name;
}

TElementClassType StrToElementClassType(const QString &aStr)
{
    for (int i = 0; i < ElementClassTypeCount; ++i)
        if (aStr.compare(QLatin1String(kClassTypeNames[i]), Qt::CaseInsensitive) == 0)
            return TElementClassType(i);
    // Text carrying the "15=" prefix ends here too, because whole strings are compared.
    return ectUnknown;
}
