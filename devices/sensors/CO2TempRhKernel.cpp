/*
 * Passes the document pointer and ectCO2TempRh on to the TZRF8Element constructor.
 */
#include "devices/sensors/CO2TempRhKernel.h"

#include "core/Zrf8Devices_Catalogue.h"

TZRF8ElementCO2TempRH::TZRF8ElementCO2TempRH(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectCO2TempRh)
{
}
