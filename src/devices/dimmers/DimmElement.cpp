#include "devices/dimmers/DimmElement.h"

#include "catalogue/Catalogue.h"

TZRF8ElementDimm1::TZRF8ElementDimm1(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectDimm1) {}
