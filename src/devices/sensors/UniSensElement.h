// Element class of the universal sensor: a transmit-only device kind that the catalogue's factory creates
// for the class type ectUniSens. It names the device and its channels and describes its channels as
// link sources: object and message types, the texts of a link's sender side and of a received
// state, the sender panel's set-up and the sender part of a new link.
#pragma once

#include "model/Element.h"

// The sensor type word of a universal sensor's channel of the given message type (0 for none).
uint32_t GenerujCfgProGrafiku(int32_t msgType);

class TZRF8ElementUniSens : public TZRF8Element {
public:
    explicit TZRF8ElementUniSens(const pugi::xml_document *AlngSoubor = nullptr);
    // The setup window's modal result.
    int32_t Nastaveni(bool Online, int32_t ObjIndex) override;

    QString Nazev(int32_t LabelID, bool Popis, bool PreEn = false, bool PreAuto = false) override;
    QString DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec) override;
    int32_t DejTyp(TZRF8Object *Kanal, bool ObjMsgType) override;
    QString DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &LastMsgData, int32_t DataLength) override;
    int32_t SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup) override;
    int32_t ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec) override;
};
