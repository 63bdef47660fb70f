/*
 * Constructs the element by handing its document pointer and ectRPulse to TZRF8Element.
 */
#include "devices/actuators/RPulseKernel.h"

#include "core/Zrf8Devices_Catalogue.h"

TZRF8ElementRPulse::TZRF8ElementRPulse(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectRPulse)
{
}
