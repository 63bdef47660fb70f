// Element class of the design roller drive with two local buttons. The catalogue's factory creates it for
// the class type ectRollDesign; the kind's own element operations come with its subsystem, until
// then it behaves as the base element.
#pragma once

#include "model/Element.h"

class TZRF8ElementRollDesign : public TZRF8Element {
public:
    explicit TZRF8ElementRollDesign(const pugi::xml_document *AlngSoubor = nullptr);
};
