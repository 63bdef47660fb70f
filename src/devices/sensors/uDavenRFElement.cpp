#include "devices/sensors/uDavenRFElement.h"

#include "catalogue/Catalogue.h"

TZRF8ElementUDavenRF::TZRF8ElementUDavenRF(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectUDavenRF)
{
}
