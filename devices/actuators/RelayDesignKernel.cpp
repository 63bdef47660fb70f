/*
 * Passes ectRelayDesign to the TZRF8Element base, along with the caller's document pointer.
 */
#include "devices/actuators/RelayDesignKernel.h"

#include "core/Zrf8Devices_Catalogue.h"

TZRF8ElementRelayDesign::TZRF8ElementRelayDesign(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectRelayDesign)
{
}
