// Element class of the IP gateway (IDs 0xE0xxxx): a wired box that hands the radio devices to
// building-management systems as Modbus TCP registers. Its four channels are senders (the
// gateway as sender of commands, keyboard emulator, percent emulator, transmitted data); its
// configuration lives in the project (object 0's sub-channels and the extra store), written by its
// setup window over Modbus TCP, never over the radio.
#pragma once

#include "model/Element.h"

class TZRF8ElementPCB : public TZRF8Element {
public:
    explicit TZRF8ElementPCB(const pugi::xml_document *AlngSoubor = nullptr);

    QString Nazev(int32_t LabelID, bool Popis, bool PreEn = false, bool PreAuto = false) override;
    int32_t NastavNazev(int32_t LabelID, const QString &InNazev) override;
    TZRF8Place *GetUmisteni(int32_t LabelID, bool DecodeData) override;
    int32_t NastavUmisteni(int32_t LabelID, const TZRF8Place &InPlace) override;
    int32_t CheckAdvanceFnc(int32_t events, int32_t EvIndex) override;
    int32_t Nastaveni(bool Online, int32_t ObjIndex) override;
    int32_t DejTyp(TZRF8Object *Kanal, bool ObjMsgType) override;
    // The sender side of a link from one of the gateway's channels, and the state told by a
    // message of one: the emulators name the sub-channel (button code, percent channel, data
    // object) before the sensor text.
    QString DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec) override;
    QString DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &LastMsgData, int32_t DataLength) override;
    // The sender panel of a channel in a link window: its kind and texts, the device picture of
    // the hardware the window stored, and the channel's sub-channels as group codes.
    int32_t SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup) override;
    // The open panel's edits, else a new link's defaults of the channel.
    int32_t ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec) override;

    // Facts the window stored, read without opening it: group valIndex / 10 (10 status word,
    // 11 and 12 fields of the map text, 20 radio ID), bits by valIndex % 10, ANDed with valMask.
    // 106 is the hardware type (0x14 "TR IP", 0x28 "HUV DIN").
    uint32_t GetAppValue(int32_t valIndex, uint32_t valMask) const;
    int32_t GenerujCfgProGrafiku(const TZRF8Object *Kanal) const;
};
