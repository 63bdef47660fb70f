#include "devices/sensors/UniSensElement.h"

#include "catalogue/Catalogue.h"

TZRF8ElementUniSens::TZRF8ElementUniSens(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectUniSens) {}
