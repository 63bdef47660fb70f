// Element class of the pulse counter: a radio transmitter with two inputs (objects of type 0x55)
// that counts pulses, converts the count into a quantity with a unit and sends either; an input
// can also work as a plain contact. Unlike the other transmitters it is configurable: its object
// configurations and base-memory settings are written to the device, and its setup window
// (TTCntSetupForm, over TTCntSetupModel) can set the device's counters.
#pragma once

#include "model/Element.h"

class TZRF8ElementCounter : public TZRF8Element {
public:
    explicit TZRF8ElementCounter(const pugi::xml_document *AlngSoubor = nullptr);

    // The readiness check (object states not needed), then TTCntSetupForm's modal result.
    int32_t Nastaveni(bool Online, int32_t ObjIndex) override;
    // The message type a counter object sends by its mode (2 contact, 5 count, 6 quantity; -1
    // for another object type or a mode that sends nothing).
    int32_t DejTyp(TZRF8Object *Kanal, bool ObjMsgType) override;
};
