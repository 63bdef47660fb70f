/*
 * Sets up the element entirely through TZRF8Element, given ectRoll6 and the document.
 */
#include "devices/actuators/Roll6Kernel.h"

#include "core/Zrf8Devices_Catalogue.h"

TZRF8ElementRoll6::TZRF8ElementRoll6(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectRoll6)
{
}
