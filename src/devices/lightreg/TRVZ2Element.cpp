/*
 * Passes the language document and class type ectTRVZ2 to the base element.
 */
#include "devices/lightreg/TRVZ2Element.h"

#include "catalogue/Catalogue.h"

TZRF8ElementTRVZ2::TZRF8ElementTRVZ2(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTRVZ2) {}
