// Element class of the first-generation motion-and-light sensor with a constant-light regulator. The catalogue's factory creates it for
// the class type ectTRVZ; the kind's own element operations come with its subsystem, until
// then it behaves as the base element.
#pragma once

#include "model/Element.h"

class TZRF8ElementTRVZ : public TZRF8Element {
public:
    explicit TZRF8ElementTRVZ(const pugi::xml_document *AlngSoubor = nullptr);
};
