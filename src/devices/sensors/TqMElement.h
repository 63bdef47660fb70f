// Element class of the two-channel transmitter. The catalogue's factory creates it for
// the class type ectTqM; the kind's own element operations come with its subsystem, until
// then it behaves as the base element.
#pragma once

#include "model/Element.h"

class TZRF8ElementTqM : public TZRF8Element {
public:
    explicit TZRF8ElementTqM(const pugi::xml_document *AlngSoubor = nullptr);
};
