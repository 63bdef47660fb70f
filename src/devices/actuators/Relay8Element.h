// Element class of the relay modules with one to eight outputs. The catalogue's factory creates it for
// the class type ectRelay8; the kind's own element operations come with its subsystem, until
// then it behaves as the base element.
#pragma once

#include "model/Element.h"

class TZRF8ElementRelay8 : public TZRF8Element {
public:
    explicit TZRF8ElementRelay8(const pugi::xml_document *AlngSoubor = nullptr);
};
