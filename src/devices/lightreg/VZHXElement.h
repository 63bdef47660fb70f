// Element class of the motion-and-light sensors with DALI functions (IDs 0x1C0xxx, 0x1C4xxx,
// 0x1C8xxx, 0x1CCxxx): the second-generation sensor's objects (PIR, light, regulators or a DALI
// application controller), of which only the PIR object takes links and is offered as a sender.
// Its setup window may hand the device over to the second-generation sensor's window: it closes
// with HandOverResult and the second window opens for the same device.
#pragma once

#include "model/Element.h"

class TZRF8ElementVZHX : public TZRF8Element {
public:
    static inline const QString SetupForm = QStringLiteral("TVZHXSetupForm");
    static inline const QString PirLinkForm = QStringLiteral("TTrVz2SensForm");
    // The setup window's result that asks for the second-generation window.
    static constexpr int32_t HandOverResult = 87654;

    explicit TZRF8ElementVZHX(const pugi::xml_document *AlngSoubor = nullptr);

    // The base word with the multi-command bits; the repeater function only with developer
    // functions on.
    uint32_t GetFWParams(bool UpdateData) override;
    QString Nazev(int32_t LabelID, bool Popis, bool PreEn = false, bool PreAuto = false) override;
    // Links only to the PIR object, which alone has a link window here.
    TZRF8TxRec *NewSens(TZRF8Object *Vystup, TZRF8Object *Vstup) override;
    int32_t SensEdit(TZRF8TxRec *TxRec, TZRF8Object *SensObj) override;
    // The DALI light sensor's window, then the second-generation window when it hands over.
    int32_t Nastaveni(bool Online, int32_t ObjIndex) override;
    int32_t DejSnimac(TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal, QString &PopisFunkce) override;
    QString DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec) override;
    int32_t DejTyp(TZRF8Object *Kanal, bool ObjMsgType) override;
    QString DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &LastMsgData, int32_t DataLength) override;
    int32_t KompatibilniTyp(TZRF8Object *Kanal, TZRF8Object *InKanal) override;
    int32_t SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup) override;
    int32_t ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec) override;

private:
    bool OwnID() const;
};
