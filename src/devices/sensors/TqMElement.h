// Element class of the two-channel transmitter: a transmit-only device kind that the catalogue's factory creates
// for the class type ectTqM. It names the device and its channels and describes its channels as
// link sources: object and message types, the texts of a link's sender side and of a received
// state, the sender panel's set-up and the sender part of a new link.
#pragma once

#include "model/Element.h"

class TZRF8ElementTqM : public TZRF8Element {
public:
    explicit TZRF8ElementTqM(const pugi::xml_document *AlngSoubor = nullptr);
    // The setup window's modal result.
    int32_t Nastaveni(bool Online, int32_t ObjIndex) override;

    QString Nazev(int32_t LabelID, bool Popis, bool PreEn = false, bool PreAuto = false) override;
    int32_t NastavNazev(int32_t LabelID, const QString &InNazev) override;
    TZRF8Place *GetUmisteni(int32_t LabelID, bool DecodeData) override;
    int32_t NastavUmisteni(int32_t LabelID, const TZRF8Place &InPlace) override;
    QString DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec) override;
    int32_t DejTyp(TZRF8Object *Kanal, bool ObjMsgType) override;
    int32_t SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup) override;
    int32_t ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec) override;
};
