// Element class of the eight-input contact module (family code 0x86). Each input (object type
// 0x41) watches a contact or a push button and sends its state as a radio sender in one of four
// channel modes, optionally paired with its neighbour (ContactConfig.h decodes the configuration).
// The module has no outputs: receivers link to its inputs, it makes no links itself. Its setup
// window TTRnVEKSetupForm is opened through the device window service.
#pragma once

#include "model/Element.h"

class TZRF8ContactConfig;

class TZRF8ElementTRnVEK : public TZRF8Element {
public:
    explicit TZRF8ElementTRnVEK(const pugi::xml_document *AlngSoubor = nullptr);

    int32_t ContactNum = 0;   // inputs: the object count
    int32_t RelayNum = 0;     // relay outputs: none in this kind
    int32_t RLCSFirstSOI = 0; // first object of the relay outputs' local functions

    uint32_t GetFWParams(bool UpdateData) override;
    TZRF8TxRec *NewSens(TZRF8Object *Vystup, TZRF8Object *Vstup) override;
    int32_t SensEdit(TZRF8TxRec *TxRec, TZRF8Object *SensObj) override;
    int32_t Nastaveni(bool Online, int32_t ObjIndex) override;
    int32_t DejSnimac(TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal, QString &PopisFunkce) override;
    int32_t DejTyp(TZRF8Object *Kanal, bool ObjMsgType) override;
    QString DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &LastMsgData, int32_t DataLength) override;
    int32_t KompatibilniTyp(TZRF8Object *Kanal, TZRF8Object *InKanal) override;
    int32_t SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup) override;
    int32_t ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec) override;
    QString DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec) override;

    // The sensor type word of an input from its configuration (0 for other object types), and
    // whether it takes the language prefix of the senders' texts.
    static uint32_t GetSensType(const TZRF8Object *Kanal, bool *withPrefix = nullptr);
    static const QString &SensPrefix();
};
