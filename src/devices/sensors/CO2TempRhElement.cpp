#include "devices/sensors/CO2TempRhElement.h"

#include "catalogue/Catalogue.h"

TZRF8ElementCO2TempRH::TZRF8ElementCO2TempRH(const pugi::xml_document *AlngSoubor)
    : TZRF8Element(AlngSoubor, ectCO2TempRh)
{
}
