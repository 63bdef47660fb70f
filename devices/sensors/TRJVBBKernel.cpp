/*
 * Creates the element through TZRF8Element, identified there by ectTRJVBB.
 */
#include "devices/sensors/TRJVBBKernel.h"

#include "core/Zrf8Devices_Catalogue.h"

TZRF8ElementTRJVBB::TZRF8ElementTRJVBB(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTRJVBB)
{
}
