/*
 * Decides from fixed ranges of the 24-bit ID whether a device is accepted, with one developer bit
 * that widens the rule.
 */
#include "catalogue/Compatibility.h"

#include "model/AppSetup.h"
#include "model/Route.h"

bool IdIsRFSysCompatible(int32_t fullID, uint32_t dbgFcnEn)
{
    const int32_t id = fullID & 0xFFFFFF;
    const int32_t top = id >> 16;
    // Each step that applies overrides the ones before it.
    bool ok = (id & 0x8000) == 0 || (dbgFcnEn & DBGFCN_ID_8000) != 0;
    if (top == 0xF0 || top == 0xF1)
        ok = false;
    if (top >= 0xB0 && top <= 0xB3)
        ok = false;
    // This mask leaves four bits free, so it matches top bytes A0-A3, A8-AB, B0-B3 and B8-BB.
    if ((id & 0xE40000) == 0xA00000)
        ok = false;
    if (((id & 0xFF8000) == 0x908000 && id < 0x908900) || ((id & 0xFF8000) == 0x918000 && id < 0x918900))
        ok = true;
    return ok;
}

bool IdIsRFSysCompatible(int32_t testID)
{
    return IdIsRFSysCompatible(ConvertVirtualIDtoFull(testID), AppSetup.DbgFcnEn);
}
