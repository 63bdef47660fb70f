#include "devices/actuators/RPulseElement.h"

#include "catalogue/Catalogue.h"

TZRF8ElementRPulse::TZRF8ElementRPulse(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectRPulse) {}
