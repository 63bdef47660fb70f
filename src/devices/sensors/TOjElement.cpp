#include "devices/sensors/TOjElement.h"

#include "catalogue/Catalogue.h"

TZRF8ElementTOJ::TZRF8ElementTOJ(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTOJ) {}
