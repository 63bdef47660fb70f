// Element class of the two-channel pulse relay. The catalogue's factory creates it for
// the class type ectRPulse; the kind's own element operations come with its subsystem, until
// then it behaves as the base element.
#pragma once

#include "model/Element.h"

class TZRF8ElementRPulse : public TZRF8Element {
public:
    explicit TZRF8ElementRPulse(const pugi::xml_document *AlngSoubor = nullptr);
};
