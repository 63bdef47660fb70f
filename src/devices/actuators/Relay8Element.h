// Element class of the relay modules with one to eight outputs (family codes 0x20-0x23, 0x26,
// 0x27, 0x2E, 0x2F, 0xA1, 0xA2, 0xBC): receivers whose outputs (objects of type 1) are driven by
// link records edited in the relay link window (TRelaySensForm) and set up in the relay setup
// window (TRelaySetupForm). The windows are opened through the device window service
// (devconfig/DeviceWindows.h), which the window layer fills at start-up.
#pragma once

#include "model/Element.h"

class TZRF8ElementRelay8 : public TZRF8Element {
public:
    explicit TZRF8ElementRelay8(const pugi::xml_document *AlngSoubor = nullptr);

    uint32_t GetFWParams(bool UpdateData) override;
    // A new link from the sender channel Vstup to the output Vystup: the sender's part, the
    // output's bit in byte 7 (both outputs on family 0xBC), function and parameters 0, state new.
    TZRF8TxRec *NewSens(TZRF8Object *Vystup, TZRF8Object *Vstup) override;
    // TRelaySensForm's modal result; -1 without record or sender channel (or without the window).
    int32_t SensEdit(TZRF8TxRec *TxRec, TZRF8Object *SensObj) override;
    // The readiness check, then TRelaySetupForm's modal result.
    int32_t Nastaveni(bool Online, int32_t ObjIndex) override;
    int32_t DejSnimac(TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal, QString &PopisFunkce) override;
    int32_t DejTyp(TZRF8Object *Kanal, bool ObjMsgType) override;
    // Senders of types 0-7 and 13 drive the outputs.
    int32_t KompatibilniTyp(TZRF8Object *Kanal, TZRF8Object *InKanal) override;

    // The outputs of family 0xA1 also send their state (an analog power value in W, message
    // type 6): the sender side of a link from such an output, the state it reported, the sender
    // panel's set-up and the sender part of a new link. Other relays answer "?" and -1.
    QString DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec) override;
    QString DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &LastMsgData, int32_t DataLength) override;
    int32_t SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup) override;
    int32_t ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec) override;

    static constexpr uint32_t kSenderType = 0x3000C06;

    int32_t FamilyCode() const;
};
