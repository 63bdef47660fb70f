#include "devices/actuators/Relay8Element.h"

#include "catalogue/Catalogue.h"

TZRF8ElementRelay8::TZRF8ElementRelay8(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectRelay8) {}
