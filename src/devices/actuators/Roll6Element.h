// Element class of the roller-shutter and blind drive with one or four channels. The catalogue's factory creates it for
// the class type ectRoll6; the kind's own element operations come with its subsystem, until
// then it behaves as the base element.
#pragma once

#include "model/Element.h"

class TZRF8ElementRoll6 : public TZRF8Element {
public:
    explicit TZRF8ElementRoll6(const pugi::xml_document *AlngSoubor = nullptr);
};
