// Element class of the IP gateway. The catalogue's factory creates it for
// the class type ectPCB; the kind's own element operations come with its subsystem, until
// then it behaves as the base element.
#pragma once

#include "model/Element.h"

class TZRF8ElementPCB : public TZRF8Element {
public:
    explicit TZRF8ElementPCB(const pugi::xml_document *AlngSoubor = nullptr);
};
