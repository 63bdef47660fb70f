#include "devices/actuators/TRnVEKElement.h"

#include "catalogue/Catalogue.h"

TZRF8ElementTRnVEK::TZRF8ElementTRnVEK(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTRnVEK) {}
