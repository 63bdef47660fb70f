// Element class of the two-channel access transmitter. The catalogue's factory creates it for
// the class type ectTR2Acc; the kind's own element operations come with its subsystem, until
// then it behaves as the base element.
#pragma once

#include "model/Element.h"

class TZRF8ElementTR2Acc : public TZRF8Element {
public:
    explicit TZRF8ElementTR2Acc(const pugi::xml_document *AlngSoubor = nullptr);
};
