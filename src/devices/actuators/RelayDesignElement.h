// Element class of the design relay (family codes 0x30 and 0x31): a wall-switch relay with its
// own two buttons and one or two relay outputs (objects of type 1). Transmitters are linked to
// the outputs with the relay functions in the relay link window (TRelaySensForm); what the
// device's own buttons do is set in its setup window (TRelayDesignSetupForm) as two local
// button records in the configuration memory (devconfig/LocalButtonRecords.h). Both windows
// are opened through the device window service.
#pragma once

#include "model/Element.h"

class TZRF8ElementRelayDesign : public TZRF8Element {
public:
    explicit TZRF8ElementRelayDesign(const pugi::xml_document *AlngSoubor = nullptr);

    // A new link from the sender channel Vstup to the output Vystup: the sender's part, the
    // output's bit in byte 7, bytes 8-15 zero, state new; null when the link table is full.
    TZRF8TxRec *NewSens(TZRF8Object *Vystup, TZRF8Object *Vstup) override;
    // The relay link window's modal result; -1 without record or sender channel.
    int32_t SensEdit(TZRF8TxRec *TxRec, TZRF8Object *SensObj) override;
    // The readiness check, then TRelayDesignSetupForm's modal result.
    int32_t Nastaveni(bool Online, int32_t ObjIndex) override;
    // The sender's input description, " -> " and the relay function's name.
    int32_t DejSnimac(TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal, QString &PopisFunkce) override;
    // Senders of types 0-3 always; 4-7 and 13 only from firmware generation 4 on (base byte 14).
    int32_t KompatibilniTyp(TZRF8Object *Kanal, TZRF8Object *InKanal) override;
};
