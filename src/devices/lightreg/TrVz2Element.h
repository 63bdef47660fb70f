// Element class of the second-generation motion-and-light sensors with constant-light
// regulation: a motion (PIR) object, a light object, one to four regulators or a DALI
// application controller in place of some. The catalogue's factory creates it for the class type
// ectTRVZ2. The device is a receiver (PIR and regulators take links, which open in their own
// link windows) and a sender (its objects drive other receivers).
#pragma once

#include "model/Element.h"

class TZRF8ElementTRVZ2 : public TZRF8Element {
public:
    static inline const QString SetupForm = QStringLiteral("TTRVZ2SetupForm");
    static inline const QString RegliLinkForm = QStringLiteral("TTrVz2RegliSensForm");
    static inline const QString PirLinkForm = QStringLiteral("TTrVz2SensForm");

    explicit TZRF8ElementTRVZ2(const pugi::xml_document *AlngSoubor = nullptr);

    // The base word with the repeater and multi-command bits of the families that have them, and
    // the sensor-module version of the families 0x94-0x97.
    uint32_t GetFWParams(bool UpdateData) override;
    // The base text, the device-information record (module version, reference, sensitivity,
    // feature names) and the DALI driver's description.
    QString GetDebugCFGMEMString() override;
    // Variants of one device line share a tree group.
    int32_t GetTreeDeviceType() override;
    // Object labels 0-7 and 256-262 are type names; label 63 the model caption.
    QString Nazev(int32_t LabelID, bool Popis, bool PreEn = false, bool PreAuto = false) override;
    // Identification and PIR LED tests while the transceiver link is open.
    int32_t GetPopupCmdForObj(TZRF8PopupObjCmd *poc, TZRF8Object *selObject) override;
    // Links only to the PIR and the regulators: every record this kind makes opens in its window.
    TZRF8TxRec *NewSens(TZRF8Object *Vystup, TZRF8Object *Vstup) override;
    // The window of the first object addressed: regulator or PIR link window; -1 otherwise.
    int32_t SensEdit(TZRF8TxRec *TxRec, TZRF8Object *SensObj) override;
    // Devices with configuration records keep their configuration memory as a record chain.
    int32_t CheckAdvanceFnc(int32_t events, int32_t EvIndex) override;
    int32_t Nastaveni(bool Online, int32_t ObjIndex) override;
    int32_t DejSnimac(TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal, QString &PopisFunkce) override;
    QString DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec) override;
    int32_t DejTyp(TZRF8Object *Kanal, bool ObjMsgType) override;
    QString DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &LastMsgData, int32_t DataLength) override;
    // PIR and regulators take message types 0-7; every object type 13.
    int32_t KompatibilniTyp(TZRF8Object *Kanal, TZRF8Object *InKanal) override;
    int32_t SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup) override;
    int32_t ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec) override;

    // Bits 23-16 of the ID with bit 15 cleared.
    int32_t FamilyCode() const { return (GetFC(0xFF8000) >> 16) & 0xFF; }
};
