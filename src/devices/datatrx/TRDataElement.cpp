#include "devices/datatrx/TRDataElement.h"

#include "catalogue/Catalogue.h"

TZRF8ElementTRDATA::TZRF8ElementTRDATA(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTRData) {}
