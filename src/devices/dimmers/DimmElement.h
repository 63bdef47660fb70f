// Element class of every dimmer: single-channel mains dimmers, 0-10 V and PWM modules and the
// multi-channel DALI dimmers with their DALI application controller object (configuration byte
// 0 = 8). The catalogue's factory creates it for the class type ectDimm1.
//
// Two definitions: a dimmer of the third definition (V3: families 0x05, 0x32, 0x33, 0x39, 0x3A,
// 0x3B from firmware 5.00) keeps its configuration memory as a chain of configuration records,
// has 11-byte channel configurations and links in the V3 parameter layout (byte 12 bits 7-6 =
// 11); all other dimmers use the V2 layouts. The element chooses the newer or older setup and link
// window by that, through the device window service.
#pragma once

#include "model/Element.h"

class TZRF8ElementDimm1 : public TZRF8Element {
public:
    // Form names the element opens.
    static inline const QString SetupFormNew = QStringLiteral("TDimmSetup2Form");
    static inline const QString SetupFormOld = QStringLiteral("TDimmSetupForm");
    static inline const QString LinkFormNew = QStringLiteral("TDimmSens2Form");
    static inline const QString LinkFormOld = QStringLiteral("TDimmSensForm");

    explicit TZRF8ElementDimm1(const pugi::xml_document *AlngSoubor = nullptr);

    // The base feature word refined by family (DALI driver version, multi-object commands).
    uint32_t GetFWParams(bool UpdateData) override;
    // The DALI driver's description replaces the base text when the configuration holds one.
    QString GetDebugCFGMEMString() override;
    // Channel names of the DALI dimmers (the controller object, numbered channels) and the DALI
    // address texts of label IDs 256-263; label IDs from 264 on are empty.
    QString Nazev(int32_t LabelID, bool Popis, bool PreEn = false, bool PreAuto = false) override;
    // A new link: sender part, the output's bit, level 100 % (and the V3 marker on V3 devices);
    // no action chosen yet. Null when the link table is full.
    TZRF8TxRec *NewSens(TZRF8Object *Vystup, TZRF8Object *Vstup) override;
    // The newer link window on V3 devices, the older one otherwise; -1 without record or sender.
    int32_t SensEdit(TZRF8TxRec *TxRec, TZRF8Object *SensObj) override;
    // V3 devices read and write their configuration memory as a record chain from then on.
    int32_t CheckAdvanceFnc(int32_t events, int32_t EvIndex) override;
    // The readiness check, then the newer setup window (developer functions, V3, family 0x3F) or
    // the older one.
    int32_t Nastaveni(bool Online, int32_t ObjIndex) override;
    // The setup window Nastaveni opens for this device.
    QString SetupForm();
    int32_t DejSnimac(TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal, QString &PopisFunkce) override;
    // Senders of message types 0-4, 7 and 13; analog values (5, 6) with feature 0x40000.
    int32_t KompatibilniTyp(TZRF8Object *Kanal, TZRF8Object *InKanal) override;

    // A dimmer of the third definition.
    bool isDimmDefineV3();
    // A dimmer of the older definition: not of the third, and no channel 0-3 with a channel
    // configuration longer than the older 7 bytes. Its DALI bus is set up in the older DALI window.
    bool isDimmDefineOlder();
    // Bits 23-16 of the ID (bit 15 does not matter).
    int32_t FamilyCode() const;
    // The dimmers whose channels may carry a DALI controller object.
    static bool IsDaliFamily(int32_t family);
};
