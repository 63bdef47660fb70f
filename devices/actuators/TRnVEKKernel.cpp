/*
 * Hands ectTRnVEK to the TZRF8Element constructor together with the document pointer.
 */
#include "devices/actuators/TRnVEKKernel.h"

#include "core/Zrf8Devices_Catalogue.h"

TZRF8ElementTRnVEK::TZRF8ElementTRnVEK(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTRnVEK)
{
}
