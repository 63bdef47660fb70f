/*
 * Initialises the TZRF8Element base with the document pointer and ectVZHX, nothing more.
 */
#include "devices/lightreg/VZHXKernel.h"

#include "core/Zrf8Devices_Catalogue.h"

TZRF8ElementVZHX::TZRF8ElementVZHX(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectVZHX)
{
}
