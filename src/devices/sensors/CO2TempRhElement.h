// Element class of the CO2, temperature and humidity sensor: a transmit-only device kind that the catalogue's factory creates
// for the class type ectCO2TempRh. It names the device and its channels and describes its channels as
// link sources: object and message types, the texts of a link's sender side and of a received
// state, the sender panel's set-up and the sender part of a new link.
#pragma once

#include "devices/sensors/TransmitterCommon.h"

class TZRF8ElementCO2TempRH : public TZRF8ChannelTableSensor {
public:
    explicit TZRF8ElementCO2TempRH(const pugi::xml_document *AlngSoubor = nullptr);
    // The setup window's modal result.
    int32_t Nastaveni(bool Online, int32_t ObjIndex) override;

    QString Nazev(int32_t LabelID, bool Popis, bool PreEn = false, bool PreAuto = false) override;
    int32_t NastavNazev(int32_t LabelID, const QString &InNazev) override;
    TZRF8Place *GetUmisteni(int32_t LabelID, bool DecodeData) override;
    int32_t NastavUmisteni(int32_t LabelID, const TZRF8Place &InPlace) override;
};
