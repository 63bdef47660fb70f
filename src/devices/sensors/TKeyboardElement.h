// Element class of the keypad. The catalogue's factory creates it for
// the class type ectTKBD; the kind's own element operations come with its subsystem, until
// then it behaves as the base element.
#pragma once

#include "model/Element.h"

class TZRF8ElementTKBD : public TZRF8Element {
public:
    explicit TZRF8ElementTKBD(const pugi::xml_document *AlngSoubor = nullptr);
};
