/*
 * Binds the element class to ectPCB when it calls the TZRF8Element constructor.
 */
#include "devices/gateways/PCBKernel.h"

#include "core/Zrf8Devices_Catalogue.h"

TZRF8ElementPCB::TZRF8ElementPCB(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectPCB)
{
}
