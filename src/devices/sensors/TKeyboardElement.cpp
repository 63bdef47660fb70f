#include "devices/sensors/TKeyboardElement.h"

#include "catalogue/Catalogue.h"

TZRF8ElementTKBD::TZRF8ElementTKBD(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTKBD) {}
