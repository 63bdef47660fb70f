/*
 * Fixes ectTAnalog as the constant that TZRF8Element receives with the document pointer.
 */
#include "devices/sensors/TAnalogKernel.h"

#include "core/Zrf8Devices_Catalogue.h"

TZRF8ElementTANALOG::TZRF8ElementTANALOG(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTAnalog)
{
}
