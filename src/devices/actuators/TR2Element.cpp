#include "devices/actuators/TR2Element.h"

#include "catalogue/Catalogue.h"

TZRF8ElementTR2::TZRF8ElementTR2(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTR2) {}
