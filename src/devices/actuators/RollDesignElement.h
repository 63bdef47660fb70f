// Element class of the design roller drive (family codes 0x34 and 0x35): a one-channel roller
// drive built into a wall switch, whose own two buttons act on the channel through two local
// button records in its configuration memory (devconfig/LocalButtonRecords.h, roller coding in
// bytes 8-15). Links are edited in the roller link window (TRollSensForm), the drive and its
// buttons in TRollDesignSetupForm.
#pragma once

#include "model/Element.h"

class TZRF8ElementRollDesign : public TZRF8Element {
public:
    explicit TZRF8ElementRollDesign(const pugi::xml_document *AlngSoubor = nullptr);

    int32_t GetPopupCmdForObj(TZRF8PopupObjCmd *poc, TZRF8Object *selObject) override;
    TZRF8TxRec *NewSens(TZRF8Object *Vystup, TZRF8Object *Vstup) override;
    int32_t SensEdit(TZRF8TxRec *TxRec, TZRF8Object *SensObj) override;
    // The readiness check, then the setup window (the channel index is not passed on).
    int32_t Nastaveni(bool Online, int32_t ObjIndex) override;
    // As the roller drive's, without the invalid-settings mark.
    int32_t DejSnimac(TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal, QString &PopisFunkce) override;
};
