// Element class of the motion sensor. The catalogue's factory creates it for
// the class type ectTVZ; the kind's own element operations come with its subsystem, until
// then it behaves as the base element.
#pragma once

#include "model/Element.h"

class TZRF8ElementTVZ : public TZRF8Element {
public:
    explicit TZRF8ElementTVZ(const pugi::xml_document *AlngSoubor = nullptr);
};
