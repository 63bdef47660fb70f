#include "devices/actuators/Roll6Element.h"

#include "catalogue/Catalogue.h"

TZRF8ElementRoll6::TZRF8ElementRoll6(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectRoll6) {}
