// Element class of the Raspberry-Pi gateway. The catalogue's factory creates it for
// the class type ectRPIGate; the kind's own element operations come with its subsystem, until
// then it behaves as the base element.
#pragma once

#include "model/Element.h"

class TZRF8ElementRPIGate : public TZRF8Element {
public:
    explicit TZRF8ElementRPIGate(const pugi::xml_document *AlngSoubor = nullptr);
};
