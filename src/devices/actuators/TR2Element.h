// Element class of the module with two contact inputs and two relay outputs (family codes 0x84
// and 0x85). It is a sender (its inputs report their state to other receivers) and a receiver
// (its relays obey its link records). Its own link is the pair link: one input of one device
// drives one relay output of another through two mirrored records, one held by each device
// (TR2PairModel.h has their layout); the pair window TTR2SensPairForm edits both at once. The
// setup window is TTR2SetupForm. Both are opened through the device window service.
//
// Channels: 0 and 1 inputs (object type 0x41, message type 2), 2 and 3 relays (object type 1,
// message type 15, the pair type).
#pragma once

#include "model/Element.h"

class TZRF8ElementTR2 : public TZRF8Element {
public:
    explicit TZRF8ElementTR2(const pugi::xml_document *AlngSoubor = nullptr);

    // Every channel takes link priorities; the device's state refines it as for any device.
    int32_t PriorityAble(int32_t ObjIndex) override;
    // Channels 0-3 asked with their description: the stored name, else "Input 1" ... "Output 2".
    QString Nazev(int32_t LabelID, bool Popis, bool PreEn = false, bool PreAuto = false) override;
    // A pair record in this device from its channel Vystup to the other device's channel Vstup;
    // null when refused (not an input and an output, a channel already paired, the table full).
    TZRF8TxRec *NewSens(TZRF8Object *Vystup, TZRF8Object *Vstup) override;
    // TTR2SensPairForm's modal result; -1 without record or sender channel (or without window).
    int32_t SensEdit(TZRF8TxRec *TxRec, TZRF8Object *SensObj) override;
    int32_t Nastaveni(bool Online, int32_t ObjIndex) override;
    int32_t DejSnimac(TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal, QString &PopisFunkce) override;
    int32_t DejTyp(TZRF8Object *Kanal, bool ObjMsgType) override;
    // Pair sources: inputs (message type 2) of families 0x84-0x86, but not the contact module's,
    // which makes no pair records.
    int32_t KompatibilniTyp(TZRF8Object *Kanal, TZRF8Object *InKanal) override;
    QString DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec) override;
    int32_t SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup) override;
    int32_t ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec) override;

    static constexpr uint32_t kPanelSensType = 0x3000C02;
    static constexpr uint32_t kDescSensType = 0x2000C02;
    static constexpr int32_t kInputType = 0x41;
    static constexpr int32_t kRelayType = 1;

    // True for a record of the pair type (message type 0xF) held by a device of this kind.
    static bool IsPairRecord(const TZRF8TxRec *rec);
};
