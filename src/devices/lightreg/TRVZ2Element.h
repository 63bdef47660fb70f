// Element class of the second-generation motion-and-light sensors with constant-light regulation. The catalogue's factory creates it for
// the class type ectTRVZ2; the kind's own element operations come with its subsystem, until
// then it behaves as the base element.
#pragma once

#include "model/Element.h"

class TZRF8ElementTRVZ2 : public TZRF8Element {
public:
    explicit TZRF8ElementTRVZ2(const pugi::xml_document *AlngSoubor = nullptr);
};
