#include "devices/gateways/RPIGateElement.h"

#include "catalogue/Catalogue.h"

TZRF8ElementRPIGate::TZRF8ElementRPIGate(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectRPIGate) {}
