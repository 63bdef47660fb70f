#include "devices/sensors/TAnalogElement.h"

#include "catalogue/Catalogue.h"

TZRF8ElementTANALOG::TZRF8ElementTANALOG(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTAnalog) {}
