/*
 * Gives TZRF8Element the constant ectRPIGate and the unchanged document pointer.
 */
#include "devices/gateways/RPIGateKernel.h"

#include "core/Zrf8Devices_Catalogue.h"

TZRF8ElementRPIGate::TZRF8ElementRPIGate(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectRPIGate)
{
}
