/*
 * Ties the element class to ectTRData through the TZRF8Element base constructor.
 */
#include "devices/datatrx/TRDataKernel.h"

#include "core/Zrf8Devices_Catalogue.h"

TZRF8ElementTRDATA::TZRF8ElementTRDATA(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTRData)
{
}
