// Element class of the universal sensor. The catalogue's factory creates it for
// the class type ectUniSens; the kind's own element operations come with its subsystem, until
// then it behaves as the base element.
#pragma once

#include "model/Element.h"

class TZRF8ElementUniSens : public TZRF8Element {
public:
    explicit TZRF8ElementUniSens(const pugi::xml_document *AlngSoubor = nullptr);
};
