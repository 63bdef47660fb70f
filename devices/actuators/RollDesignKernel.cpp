/*
 * Supplies ectRollDesign and the document pointer to TZRF8Element; the body adds nothing.
 */
#include "devices/actuators/RollDesignKernel.h"

#include "core/Zrf8Devices_Catalogue.h"

TZRF8ElementRollDesign::TZRF8ElementRollDesign(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectRollDesign)
{
}
