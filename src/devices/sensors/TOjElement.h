// Element class of the flood sensor. The catalogue's factory creates it for
// the class type ectTOJ; the kind's own element operations come with its subsystem, until
// then it behaves as the base element.
#pragma once

#include "model/Element.h"

class TZRF8ElementTOJ : public TZRF8Element {
public:
    explicit TZRF8ElementTOJ(const pugi::xml_document *AlngSoubor = nullptr);
};
