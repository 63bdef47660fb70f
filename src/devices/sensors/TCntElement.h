// Element class of the pulse counter. The catalogue's factory creates it for
// the class type ectTCnt; the kind's own element operations come with its subsystem, until
// then it behaves as the base element.
#pragma once

#include "model/Element.h"

class TZRF8ElementCounter : public TZRF8Element {
public:
    explicit TZRF8ElementCounter(const pugi::xml_document *AlngSoubor = nullptr);
};
