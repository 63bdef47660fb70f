// Element class of the wall and remote buttons. The catalogue's factory creates it for
// the class type ectButton4; the kind's own element operations come with its subsystem, until
// then it behaves as the base element.
#pragma once

#include "model/Element.h"

class TZRF8ElementButton4 : public TZRF8Element {
public:
    explicit TZRF8ElementButton4(const pugi::xml_document *AlngSoubor = nullptr);
};
