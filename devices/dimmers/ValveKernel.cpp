/*
 * The constructor does no work beyond passing ectValve and the document to TZRF8Element.
 */
#include "devices/dimmers/ValveKernel.h"

#include "core/Zrf8Devices_Catalogue.h"

TZRF8ElementValve::TZRF8ElementValve(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectValve)
{
}
