/*
 * Links the counter element class to ectTCnt through its TZRF8Element base call.
 */
#include "devices/sensors/TCntKernel.h"

#include "core/Zrf8Devices_Catalogue.h"

TZRF8ElementCounter::TZRF8ElementCounter(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTCnt)
{
}
