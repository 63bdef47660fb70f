#include "devices/sensors/TqMElement.h"

#include "catalogue/Catalogue.h"

TZRF8ElementTqM::TZRF8ElementTqM(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTqM) {}
