// Element class of the data transceiver between the radio network and a serial line (class type
// ectTRData; families 0xAE "K5R2DINDATA" and 0xBD "K5TRDATA"). Its objects are relay outputs
// (type 1), one DATA object (type 24, object 0) and DATA-Tx objects (type 25). The DATA object and
// each DATA-Tx object are transmitters too: each sends the variable or transmit message its
// transmit configuration chooses as an AV0, AV1, DATA or VARIANT message, and other receivers
// link to them. The setup window (TTRDataSetupForm) and the link windows are opened through the
// device window service.
#pragma once

#include "model/Element.h"

class TZRF8ElementTRDATA : public TZRF8Element {
public:
    explicit TZRF8ElementTRDATA(const pugi::xml_document *AlngSoubor = nullptr);

    // Language prefix of the sender descriptions of the transmit channels.
    static const QString kSenderPrefix;

    // The sender-type word of a DATA or DATA-Tx channel from its transmit source and mode (and the
    // type of a source variable in the configuration memory); -1 when the channel sends nothing.
    int32_t GenerujCfgProGrafiku(TZRF8Object *Kanal);

    uint32_t GetFWParams(bool UpdateData) override;
    QString Nazev(int32_t LabelID, bool Popis, bool PreEn = false, bool PreAuto = false) override;
    // A new 16-byte link from sender Vstup to output Vystup; a DATA output starts with action
    // 0x80 and no variable, message or value.
    TZRF8TxRec *NewSens(TZRF8Object *Vystup, TZRF8Object *Vstup) override;
    // The link window of the record's outputs: TRelaySensForm for relays, TTrDataSensForm for the
    // DATA object; -1 for mixed outputs, a deleted record or without a window.
    int32_t SensEdit(TZRF8TxRec *TxRec, TZRF8Object *SensObj) override;
    int32_t CheckAdvanceFnc(int32_t events, int32_t EvIndex) override;
    int32_t Nastaveni(bool Online, int32_t ObjIndex) override;
    int32_t DejSnimac(TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal, QString &PopisFunkce) override;
    QString DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec) override;
    int32_t DejTyp(TZRF8Object *Kanal, bool ObjMsgType) override;
    QString DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &LastMsgData, int32_t DataLength) override;
    // Relays take senders of kinds 0-7, the DATA object also DATA (9) and VARIANT (14); every
    // object takes kind 13.
    int32_t KompatibilniTyp(TZRF8Object *Kanal, TZRF8Object *InKanal) override;
    int32_t SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup) override;
    int32_t ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec) override;
};
