// Element class of the valve drive (family 0x3D): a receiver with one PWM-driven valve output
// (channel kind 7, a 7-byte configuration); its windows hold up to four such channels. The
// catalogue's factory creates it for the class type ectValve. Names come from the base element.
#pragma once

#include "model/Element.h"

class TZRF8ElementValve : public TZRF8Element {
public:
    // Form names the element opens.
    static inline const QString SetupFormName = QStringLiteral("TValveSetupForm");
    static inline const QString LinkFormName = QStringLiteral("TValveSensForm");

    explicit TZRF8ElementValve(const pugi::xml_document *AlngSoubor = nullptr);

    // A new link: sender part, the output's bit, level 100 %; the action by the sender's message
    // type (4: direct 0x5E; 5 and 6: analog senders with their value bytes, 0x51; else none yet).
    // Null when the link table is full.
    TZRF8TxRec *NewSens(TZRF8Object *Vystup, TZRF8Object *Vstup) override;
    // The valve link window; -1 without record or sender.
    int32_t SensEdit(TZRF8TxRec *TxRec, TZRF8Object *SensObj) override;
    // The readiness check, then the valve setup window, always on its first channel.
    int32_t Nastaveni(bool Online, int32_t ObjIndex) override;
    // Describes the valve actions 0x50-0x5E the base does not know.
    int32_t DejSnimac(TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal, QString &PopisFunkce) override;
    // Senders of message types 0-7 and 13.
    int32_t KompatibilniTyp(TZRF8Object *Kanal, TZRF8Object *InKanal) override;
};
