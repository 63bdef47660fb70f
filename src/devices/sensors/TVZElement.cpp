#include "devices/sensors/TVZElement.h"

#include "catalogue/Catalogue.h"

TZRF8ElementTVZ::TZRF8ElementTVZ(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTVZ) {}
