/*
 * Provides TZRF8Element with ectUniSens and the document pointer, and does nothing else.
 */
#include "devices/sensors/UniSensKernel.h"

#include "core/Zrf8Devices_Catalogue.h"

TZRF8ElementUniSens::TZRF8ElementUniSens(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectUniSens)
{
}
