/*
 * Identifies the element to its TZRF8Element base by ectUDavenRF and forwards the document.
 */
#include "devices/sensors/uDavenRFKernel.h"

#include "core/Zrf8Devices_Catalogue.h"

TZRF8ElementUDavenRF::TZRF8ElementUDavenRF(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectUDavenRF)
{
}
