/*
 * Adds only the constant ectTR2Acc to the document pointer sent to TZRF8Element.
 */
#include "devices/sensors/TR2AccessKernel.h"

#include "core/Zrf8Devices_Catalogue.h"

TZRF8ElementTR2Acc::TZRF8ElementTR2Acc(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTR2Acc)
{
}
