// Element class of the motion-and-light sensors with DALI functions. The catalogue's factory creates it for
// the class type ectVZHX; the kind's own element operations come with its subsystem, until
// then it behaves as the base element.
#pragma once

#include "model/Element.h"

class TZRF8ElementVZHX : public TZRF8Element {
public:
    explicit TZRF8ElementVZHX(const pugi::xml_document *AlngSoubor = nullptr);
};
