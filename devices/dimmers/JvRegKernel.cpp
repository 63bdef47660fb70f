/*
 * Forwards the document pointer to TZRF8Element, with ectJVReg as the class constant.
 */
#include "devices/dimmers/JvRegKernel.h"

#include "core/Zrf8Devices_Catalogue.h"

TZRF8ElementJVReg::TZRF8ElementJVReg(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectJVReg)
{
}
