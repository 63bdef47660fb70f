// Element class of the dimmers of both definitions, DALI dimmers included. The catalogue's factory creates it for
// the class type ectDimm1; the kind's own element operations come with its subsystem, until
// then it behaves as the base element.
#pragma once

#include "model/Element.h"

class TZRF8ElementDimm1 : public TZRF8Element {
public:
    explicit TZRF8ElementDimm1(const pugi::xml_document *AlngSoubor = nullptr);
};
