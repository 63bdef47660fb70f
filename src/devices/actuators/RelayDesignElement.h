// Element class of the design relay: a wall switch with its own buttons and relay outputs. The catalogue's factory creates it for
// the class type ectRelayDesign; the kind's own element operations come with its subsystem, until
// then it behaves as the base element.
#pragma once

#include "model/Element.h"

class TZRF8ElementRelayDesign : public TZRF8Element {
public:
    explicit TZRF8ElementRelayDesign(const pugi::xml_document *AlngSoubor = nullptr);
};
