// Element class of the roller-shutter and blind drive with one channel (family 0x24) or four
// (family 0x3C): a receiver whose channels move a shutter or a blind (position and slat tilt) as
// its link records tell it (roller coding: devices/actuators/RollCoding.h). Links are edited in
// the roller link window (TRollSensForm), the drive in its setup window (TRollSetupForm), both
// opened through the device window service.
#pragma once

#include "model/Element.h"

class TZRF8ElementRoll6 : public TZRF8Element {
public:
    explicit TZRF8ElementRoll6(const pugi::xml_document *AlngSoubor = nullptr);

    // Device type (63) of family 0x24 from its variant byte (base byte 13) and its bit 15.
    QString Nazev(int32_t LabelID, bool Popis, bool PreEn = false, bool PreAuto = false) override;
    // A new link: the sender's part, the channel's bit in byte 7, blind with two buttons in time
    // mode, 180 s travel; null when the link table is full.
    int32_t GetPopupCmdForObj(TZRF8PopupObjCmd *poc, TZRF8Object *selObject) override;
    TZRF8TxRec *NewSens(TZRF8Object *Vystup, TZRF8Object *Vstup) override;
    int32_t SensEdit(TZRF8TxRec *TxRec, TZRF8Object *SensObj) override;
    int32_t Nastaveni(bool Online, int32_t ObjIndex) override;
    // The sender's input, " -> ", the action and its delay and travel time; the direct-position
    // action without position mode is marked invalid.
    int32_t DejSnimac(TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal, QString &PopisFunkce) override;

    int32_t FamilyCode() const;
};

namespace RollCoding {
// The link description shared by both roller kinds (see DejSnimac).
int32_t DescribeLink(TZRF8Element &e, TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal,
                     QString &PopisFunkce, bool markInvalid);
// The new-link record shared by both kinds.
TZRF8TxRec *NewLink(TZRF8Element &e, TZRF8Object *Vystup, TZRF8Object *Vstup);
} // namespace RollCoding
