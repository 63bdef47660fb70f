#include "devices/actuators/RelayDesignElement.h"

#include "catalogue/Catalogue.h"

TZRF8ElementRelayDesign::TZRF8ElementRelayDesign(const pugi::xml_document *AlngSoubor)
    : TZRF8Element(AlngSoubor, ectRelayDesign)
{
}
