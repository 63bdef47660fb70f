// Element class of the keyboard-emulator sender. The catalogue's factory creates it for
// the class type ectTRJVBB; the kind's own element operations come with its subsystem, until
// then it behaves as the base element.
#pragma once

#include "model/Element.h"

class TZRF8ElementTRJVBB : public TZRF8Element {
public:
    explicit TZRF8ElementTRJVBB(const pugi::xml_document *AlngSoubor = nullptr);
};
