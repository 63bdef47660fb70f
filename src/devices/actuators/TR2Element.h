// Element class of the module with two contact inputs and two relay outputs. The catalogue's factory creates it for
// the class type ectTR2; the kind's own element operations come with its subsystem, until
// then it behaves as the base element.
#pragma once

#include "model/Element.h"

class TZRF8ElementTR2 : public TZRF8Element {
public:
    explicit TZRF8ElementTR2(const pugi::xml_document *AlngSoubor = nullptr);
};
