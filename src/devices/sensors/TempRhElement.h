// Element class of the temperature and humidity sensors. The catalogue's factory creates it for
// the class type ectTempRH; the kind's own element operations come with its subsystem, until
// then it behaves as the base element.
#pragma once

#include "model/Element.h"

class TZRF8ElementTempRH : public TZRF8Element {
public:
    explicit TZRF8ElementTempRH(const pugi::xml_document *AlngSoubor = nullptr);
};
