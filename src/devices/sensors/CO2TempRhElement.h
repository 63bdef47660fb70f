// Element class of the CO2, temperature and humidity sensor. The catalogue's factory creates it for
// the class type ectCO2TempRh; the kind's own element operations come with its subsystem, until
// then it behaves as the base element.
#pragma once

#include "model/Element.h"

class TZRF8ElementCO2TempRH : public TZRF8Element {
public:
    explicit TZRF8ElementCO2TempRH(const pugi::xml_document *AlngSoubor = nullptr);
};
