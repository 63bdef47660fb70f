#include "devices/gateways/PCBElement.h"

#include "catalogue/Catalogue.h"

TZRF8ElementPCB::TZRF8ElementPCB(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectPCB) {}
