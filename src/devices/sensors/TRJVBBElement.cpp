#include "devices/sensors/TRJVBBElement.h"

#include "catalogue/Catalogue.h"

TZRF8ElementTRJVBB::TZRF8ElementTRJVBB(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTRJVBB) {}
