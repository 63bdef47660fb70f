// Element class of the analog input with two measuring inputs. The catalogue's factory creates it for
// the class type ectTAnalog; the kind's own element operations come with its subsystem, until
// then it behaves as the base element.
#pragma once

#include "model/Element.h"

class TZRF8ElementTANALOG : public TZRF8Element {
public:
    explicit TZRF8ElementTANALOG(const pugi::xml_document *AlngSoubor = nullptr);
};
