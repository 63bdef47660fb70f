// Element class of the eight-input contact module. The catalogue's factory creates it for
// the class type ectTRnVEK; the kind's own element operations come with its subsystem, until
// then it behaves as the base element.
#pragma once

#include "model/Element.h"

class TZRF8ElementTRnVEK : public TZRF8Element {
public:
    explicit TZRF8ElementTRnVEK(const pugi::xml_document *AlngSoubor = nullptr);
};
