// Element class of the pulse counter: a radio transmitter with two inputs (objects of type 0x55)
// that counts pulses, converts the count into a quantity with a unit and sends either; an input
// can also work as a plain contact. Unlike the other transmitters it is configurable: its object
// configurations and base-memory settings are written to the device, and its setup window
// (TTCntSetupForm, over TTCntSetupModel) can set the device's counters.
//
// As a link source each input describes itself by the sensor type word its mode gives (contact,
// count or quantity, with the unit byte's low nibble): the sender side of a link under the
// input's own language prefix, a received state under the common one with the input flags the
// message carries, the sender panel with the unit of the input's configuration, and the sender
// part of a new link.
#pragma once

#include "model/Element.h"

class TZRF8ElementCounter : public TZRF8Element {
public:
    explicit TZRF8ElementCounter(const pugi::xml_document *AlngSoubor = nullptr);

    // Object type texts (labels 256 + i) by the input's mode: a contact input or a counter input.
    // Channel names shown with Popis fall back to "Base/Config/Channel1" and "Channel2".
    QString Nazev(int32_t LabelID, bool Popis, bool PreEn = false, bool PreAuto = false) override;
    // The readiness check (object states not needed), then TTCntSetupForm's modal result.
    int32_t Nastaveni(bool Online, int32_t ObjIndex) override;
    // The message type a counter object sends by its mode (2 contact, 5 count, 6 quantity; -1
    // for another object type or a mode that sends nothing).
    int32_t DejTyp(TZRF8Object *Kanal, bool ObjMsgType) override;
    // The sender side of a link: under "T2CNT/SensIn1/" (input 1) or "T2CNT/SensIn2/" (input 2).
    QString DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec) override;
    // A received state: the common state text with the word's bits 8-11 cleared, then the input
    // flags of message data byte 6 in braces ("IN1=short," …).
    QString DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &LastMsgData, int32_t DataLength) override;
    int32_t SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup) override;
    // The panel's bytes, else a new link's defaults with the acknowledge flag cleared.
    int32_t ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec) override;
};
