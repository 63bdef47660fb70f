#include "devices/sensors/TR2AccessElement.h"

#include "catalogue/Catalogue.h"

TZRF8ElementTR2Acc::TZRF8ElementTR2Acc(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTR2Acc) {}
