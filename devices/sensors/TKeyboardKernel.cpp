/*
 * Relies on TZRF8Element for construction, supplying ectTKBD and the document pointer.
 */
#include "devices/sensors/TKeyboardKernel.h"

#include "core/Zrf8Devices_Catalogue.h"

TZRF8ElementTKBD::TZRF8ElementTKBD(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTKBD)
{
}
