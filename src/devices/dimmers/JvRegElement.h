// Element class of the floor-heating thermostat. The catalogue's factory creates it for
// the class type ectJVReg; the kind's own element operations come with its subsystem, until
// then it behaves as the base element.
#pragma once

#include "model/Element.h"

class TZRF8ElementJVReg : public TZRF8Element {
public:
    explicit TZRF8ElementJVReg(const pugi::xml_document *AlngSoubor = nullptr);
};
