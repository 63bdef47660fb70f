/*
 * Constructs the element by giving TZRF8Element the document pointer and ectDimm1.
 */
#include "devices/dimmers/DimmKernel.h"

#include "core/Zrf8Devices_Catalogue.h"

TZRF8ElementDimm1::TZRF8ElementDimm1(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectDimm1)
{
}
