#include "devices/actuators/RollDesignElement.h"

#include "catalogue/Catalogue.h"

TZRF8ElementRollDesign::TZRF8ElementRollDesign(const pugi::xml_document *AlngSoubor)
    : TZRF8Element(AlngSoubor, ectRollDesign)
{
}
