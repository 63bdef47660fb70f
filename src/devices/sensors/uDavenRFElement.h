// Element class of the glass touch panels. The catalogue's factory creates it for
// the class type ectUDavenRF; the kind's own element operations come with its subsystem, until
// then it behaves as the base element.
#pragma once

#include "model/Element.h"

class TZRF8ElementUDavenRF : public TZRF8Element {
public:
    explicit TZRF8ElementUDavenRF(const pugi::xml_document *AlngSoubor = nullptr);
};
