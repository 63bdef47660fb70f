#include "devices/lightreg/VZHXElement.h"

#include "catalogue/Catalogue.h"

TZRF8ElementVZHX::TZRF8ElementVZHX(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectVZHX) {}
