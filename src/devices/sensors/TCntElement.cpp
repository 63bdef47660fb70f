#include "devices/sensors/TCntElement.h"

#include "catalogue/Catalogue.h"

TZRF8ElementCounter::TZRF8ElementCounter(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTCnt) {}
