// Element class of the first-generation motion-and-light sensor with a constant-light regulator
// (families 0x94-0x97): a motion (PIR) object, a light object and one regulator, each with a radio
// ID of its own. The catalogue's factory creates it for the class type ectTRVZ. The PIR and the
// regulator take links; all three objects send. Configuration byte 30 is the version of the
// sensor module (FW2Ver).
#pragma once

#include "model/Element.h"

class TZRF8ElementTRVZ : public TZRF8Element {
public:
    static inline const QString SetupForm = QStringLiteral("TTRVZSetupForm");
    static inline const QString RegliLinkForm = QStringLiteral("TTrVzRegliSensForm");
    static inline const QString PirLinkForm = QStringLiteral("TTrVzSensForm");

    explicit TZRF8ElementTRVZ(const pugi::xml_document *AlngSoubor = nullptr);

    // The sensor-module version from configuration byte 30; never the repeater bit.
    uint32_t GetFWParams(bool UpdateData) override;
    // Labels 0-2 and 256-258 are the object type names.
    QString Nazev(int32_t LabelID, bool Popis, bool PreEn = false, bool PreAuto = false) override;
    // Links only to the PIR and the regulator: every record this kind makes opens in its window.
    TZRF8TxRec *NewSens(TZRF8Object *Vystup, TZRF8Object *Vstup) override;
    // Byte 7 must address exactly one object: the regulator or PIR link window; -1 otherwise.
    int32_t SensEdit(TZRF8TxRec *TxRec, TZRF8Object *SensObj) override;
    int32_t Nastaveni(bool Online, int32_t ObjIndex) override;
    int32_t DejSnimac(TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal, QString &PopisFunkce) override;
    // PIR and regulator take message types 0-7 and 13; the light object type 13 only.
    int32_t KompatibilniTyp(TZRF8Object *Kanal, TZRF8Object *InKanal) override;
    QString DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec) override;
    int32_t DejTyp(TZRF8Object *Kanal, bool ObjMsgType) override;
    QString DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &LastMsgData, int32_t DataLength) override;
    int32_t SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup) override;
    int32_t ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec) override;
};
