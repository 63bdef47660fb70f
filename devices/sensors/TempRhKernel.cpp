/*
 * Chooses ectTempRH for the TZRF8Element base; the document pointer goes along unchanged.
 */
#include "devices/sensors/TempRhKernel.h"

#include "core/Zrf8Devices_Catalogue.h"

TZRF8ElementTempRH::TZRF8ElementTempRH(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTempRH)
{
}
