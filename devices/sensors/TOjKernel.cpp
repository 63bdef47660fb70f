/*
 * Calls the TZRF8Element constructor with ectTOJ and the document pointer it was given.
 */
#include "devices/sensors/TOjKernel.h"

#include "core/Zrf8Devices_Catalogue.h"

TZRF8ElementTOJ::TZRF8ElementTOJ(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTOJ)
{
}
