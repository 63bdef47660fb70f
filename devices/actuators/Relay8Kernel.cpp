/*
 * The constructor only forwards the document pointer and ectRelay8 to TZRF8Element.
 */
#include "devices/actuators/Relay8Kernel.h"

#include "core/Zrf8Devices_Catalogue.h"

TZRF8ElementRelay8::TZRF8ElementRelay8(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectRelay8)
{
}
