// Element class of the valve drive. The catalogue's factory creates it for
// the class type ectValve; the kind's own element operations come with its subsystem, until
// then it behaves as the base element.
#pragma once

#include "model/Element.h"

class TZRF8ElementValve : public TZRF8Element {
public:
    explicit TZRF8ElementValve(const pugi::xml_document *AlngSoubor = nullptr);
};
