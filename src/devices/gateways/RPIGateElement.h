// Element class of the single-board gateway (IDs 0x14xxxx), which publishes the project's radio
// channels to a home-automation server. Its three channels are senders: the gateway as sender of
// commands (object type 77), a keyboard emulator (104) and a percent emulator (92); the two
// emulators carry sub-channels whose codes travel in their telegrams. Its name and place stay in
// the project (nothing of the gateway is written over the radio), and its setup window prepares
// the gateway's configuration files.
//
// The catalogue also gives this class to two sender families (0x10 and 0xED) with the same three
// channels: for those the class names and describes the channels but opens no window.
#pragma once

#include "model/Element.h"

class TZRF8ElementRPIGate : public TZRF8Element {
public:
    explicit TZRF8ElementRPIGate(const pugi::xml_document *AlngSoubor = nullptr);

    // True for the gateway itself, false for the two sender families that only borrow the class.
    bool HasSetupWindow() const;

    QString Nazev(int32_t LabelID, bool Popis, bool PreEn = false, bool PreAuto = false) override;
    int32_t NastavNazev(int32_t LabelID, const QString &InNazev) override;
    TZRF8Place *GetUmisteni(int32_t LabelID, bool DecodeData) override;
    int32_t NastavUmisteni(int32_t LabelID, const TZRF8Place &InPlace) override;
    // 2 without a window for the sender families; else the window's modal result.
    int32_t Nastaveni(bool Online, int32_t ObjIndex) override;
    QString DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec) override;
    int32_t DejTyp(TZRF8Object *Kanal, bool ObjMsgType) override;
    QString DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &LastMsgData, int32_t DataLength) override;
    int32_t SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup) override;
    int32_t ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec) override;
};
