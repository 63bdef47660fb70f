/*
 * Construction is one base call: TZRF8Element takes the document pointer and ectButton4.
 */
#include "devices/sensors/ButtonKernel.h"

#include "core/Zrf8Devices_Catalogue.h"

TZRF8ElementButton4::TZRF8ElementButton4(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectButton4)
{
}
