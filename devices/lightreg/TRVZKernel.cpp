/*
 * Selects ectTRVZ, not ectTRVZ2, for the TZRF8Element base and forwards the document.
 */
#include "devices/lightreg/TRVZKernel.h"

#include "core/Zrf8Devices_Catalogue.h"

TZRF8ElementTRVZ::TZRF8ElementTRVZ(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTRVZ)
{
}
