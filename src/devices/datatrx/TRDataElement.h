// Element class of the data transceiver between the radio network and a serial line. The catalogue's factory creates it for
// the class type ectTRData; the kind's own element operations come with its subsystem, until
// then it behaves as the base element.
#pragma once

#include "model/Element.h"

class TZRF8ElementTRDATA : public TZRF8Element {
public:
    explicit TZRF8ElementTRDATA(const pugi::xml_document *AlngSoubor = nullptr);
};
