/*
 * Delegates construction to TZRF8Element with ectTqM and the caller's document pointer.
 */
#include "devices/sensors/TqMKernel.h"

#include "core/Zrf8Devices_Catalogue.h"

TZRF8ElementTqM::TZRF8ElementTqM(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTqM)
{
}
