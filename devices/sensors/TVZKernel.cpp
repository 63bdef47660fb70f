/*
 * Sends ectTVZ and the document pointer to TZRF8Element, with an empty body.
 */
#include "devices/sensors/TVZKernel.h"

#include "core/Zrf8Devices_Catalogue.h"

TZRF8ElementTVZ::TZRF8ElementTVZ(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTVZ)
{
}
