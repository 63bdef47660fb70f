#include "devices/sensors/Tk4x8Element.h"

#include "catalogue/Catalogue.h"

TZRF8ElementTk4x8::TZRF8ElementTk4x8(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTk4x8) {}
