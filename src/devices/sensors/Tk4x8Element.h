// Element class of the four-group transmitter. The catalogue's factory creates it for
// the class type ectTk4x8; the kind's own element operations come with its subsystem, until
// then it behaves as the base element.
#pragma once

#include "model/Element.h"

class TZRF8ElementTk4x8 : public TZRF8Element {
public:
    explicit TZRF8ElementTk4x8(const pugi::xml_document *AlngSoubor = nullptr);
};
