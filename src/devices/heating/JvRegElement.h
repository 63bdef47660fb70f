// Element class of the floor-heating thermostat: a receiver whose relay (object 0, type 17) heats
// a floor under the device's own regulator, and a sender whose temperature (type 80) and humidity
// (type 81) objects other receivers link to. The catalogue's factory creates it for the class type
// ectJVReg; the built-in table has no row of it, devices come from catalogue-file rows.
//
// A firmware version (FWVer) of 0x0020 or more is the light variant: the relay and the floor
// temperature (index 1). Older firmware is the full variant: relay, ambient temperature, ambient
// humidity, floor temperature (index 3) and four further objects 4-7. The objects have no names of
// their own in the name memory: their names are language texts. The relay's links are edited in
// the relay module's link window and use the relay actions 0x20-0x2B.
#pragma once

#include "model/Element.h"

#include <cstdint>

namespace JvReg {
constexpr int32_t RelayType = 17;
constexpr int32_t TempType = 80;
constexpr int32_t RHType = 81;
constexpr int32_t LightFromVersion = 0x0020;
// The fixed name of relay action codes 0x20-0x2B ("ON/OFF" ...); empty for other codes.
QString RelayActionName(int32_t fnc);
} // namespace JvReg

// The sensor type word of an object type: 80 temperature, 81 humidity, every other type 0.
uint32_t JVRegSensTypeWord(int32_t objType);

class TZRF8ElementJVReg : public TZRF8Element {
public:
    static inline const QString SetupFormName = QStringLiteral("TJvRegSetupForm");
    static inline const QString LinkFormName = QStringLiteral("TRelaySensForm");
    static inline const QString SensLngPath = QStringLiteral("JVREG/Sens/");

    explicit TZRF8ElementJVReg(const pugi::xml_document *AlngSoubor = nullptr);

    // The light variant, by the firmware version of the base memory.
    bool IsLight()
    {
        GetFWParams(false);
        return FWVer >= JvReg::LightFromVersion;
    }

    // Labels 0-7: the object names (the light variant knows 0 and 1, "???" for the others), after
    // the device name with a prefix flag; 257 and 258 the temperature and humidity type names.
    QString Nazev(int32_t LabelID, bool Popis, bool PreEn = false, bool PreAuto = false) override;
    // Only the device name is stored; 0 for an object.
    int32_t NastavNazev(int32_t LabelID, const QString &InNazev) override;
    // The objects have no places of their own: always the device's.
    TZRF8Place *GetUmisteni(int32_t LabelID, bool DecodeData) override;
    int32_t NastavUmisteni(int32_t LabelID, const TZRF8Place &InPlace) override;

    // Only the relay takes links: sender part, its bit, parameter bytes all 0.
    TZRF8TxRec *NewSens(TZRF8Object *Vystup, TZRF8Object *Vstup) override;
    // The relay link window; -1 without record or sender.
    int32_t SensEdit(TZRF8TxRec *TxRec, TZRF8Object *SensObj) override;
    // The readiness check, then the thermostat's setup window.
    int32_t Nastaveni(bool Online, int32_t ObjIndex) override;
    // A link's text with the relay action's fixed name.
    int32_t DejSnimac(TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal, QString &PopisFunkce) override;
    // The relay takes message types 0-7 and 13; objects of types 48 and 63 type 13 only.
    int32_t KompatibilniTyp(TZRF8Object *Kanal, TZRF8Object *InKanal) override;

    // Sender side: the temperature and humidity objects send decimal values (message type 6).
    QString DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec) override;
    int32_t DejTyp(TZRF8Object *Kanal, bool ObjMsgType) override;
    // The value a temperature or humidity telegram carries; a temperature adds the regulator's
    // flags (data byte 6), and the temperature object with index 1 the heating load (byte 10).
    // A telegram too short for a byte it needs says "?" there instead of reading past its end.
    QString DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &LastMsgData, int32_t DataLength) override;
    int32_t SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup) override;
    // With an open panel its edited bytes; else the sensor's defaults without acknowledge.
    int32_t ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec) override;

private:
    QString ObjectName(int32_t index);
};
