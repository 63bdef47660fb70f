// Element class of the analog input (family code 0x8C): two measuring inputs (voltage, current,
// resistance or a resistance thermometer), each giving a measured value (object 0 or 1, type
// 0x54) and its percentage (object 2 or 3, type 0x58). It is a sender of all four objects and a
// receiver that takes links only from destination senders (object type 77); it has no link
// editor. The percentage objects are named after their input and share its place.
#pragma once

#include "model/Element.h"

class TZRF8ElementTANALOG : public TZRF8Element {
public:
    explicit TZRF8ElementTANALOG(const pugi::xml_document *AlngSoubor = nullptr);

    static constexpr int32_t ValueType = 0x54;
    static constexpr int32_t PercentType = 0x58;
    static constexpr int32_t DestSenderType = 77;

    uint32_t GetFWParams(bool UpdateData) override;
    QString Nazev(int32_t LabelID, bool Popis, bool PreEn = false, bool PreAuto = false) override;
    int32_t NastavNazev(int32_t LabelID, const QString &InNazev) override;
    TZRF8Place *GetUmisteni(int32_t LabelID, bool DecodeData) override;
    int32_t NastavUmisteni(int32_t LabelID, const TZRF8Place &InPlace) override;
    TZRF8TxRec *NewSens(TZRF8Object *Vystup, TZRF8Object *Vstup) override;
    int32_t SensEdit(TZRF8TxRec *TxRec, TZRF8Object *SensObj) override;
    int32_t Nastaveni(bool Online, int32_t ObjIndex) override;
    int32_t DejSnimac(TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal, QString &PopisFunkce) override;
    QString DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec) override;
    int32_t DejTyp(TZRF8Object *Kanal, bool ObjMsgType) override;
    QString DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &LastMsgData, int32_t DataLength) override;
    int32_t KompatibilniTyp(TZRF8Object *Kanal, TZRF8Object *InKanal) override;
    int32_t SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup) override;
    int32_t ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec) override;
};
