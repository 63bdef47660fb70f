/*
 * Leaves construction to TZRF8Element, which receives the document pointer and ectTR2.
 */
#include "devices/actuators/TR2Kernel.h"

#include "core/Zrf8Devices_Catalogue.h"

TZRF8ElementTR2::TZRF8ElementTR2(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTR2)
{
}
