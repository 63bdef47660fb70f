#include "devices/sensors/TempRhElement.h"

#include "catalogue/Catalogue.h"

TZRF8ElementTempRH::TZRF8ElementTempRH(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTempRH) {}
