#include "devices/sensors/ButtonElement.h"

#include "catalogue/Catalogue.h"

TZRF8ElementButton4::TZRF8ElementButton4(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectButton4) {}
