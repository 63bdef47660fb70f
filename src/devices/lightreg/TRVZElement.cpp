/*
 * Passes the language document and class type ectTRVZ to the base element.
 */
#include "devices/lightreg/TRVZElement.h"

#include "catalogue/Catalogue.h"

TZRF8ElementTRVZ::TZRF8ElementTRVZ(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTRVZ) {}
