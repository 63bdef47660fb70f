/*
 * Selects ectTRVZ2 for the TZRF8Element base and passes the document pointer through.
 */
#include "devices/lightreg/TRVZ2Kernel.h"

#include "core/Zrf8Devices_Catalogue.h"

TZRF8ElementTRVZ2::TZRF8ElementTRVZ2(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTRVZ2)
{
}
