/*
 * Sets up a sensor whose channel behaviour comes from a table handed to the base class
 * TZRF8ChannelTableSensor. The methods here add channel names and route naming, placement and the
 * setup window to the common transmitter helpers.
 */
#include "devices/sensors/CO2TempRhElement.h"

#include "base/LanguageTexts.h"
#include "base/ValueFormat.h"
#include "catalogue/Catalogue.h"
#include "devices/sensors/TransmitterCommon.h"
#include "model/SenderDescription.h"
#include "model/SensPanelModel.h"

#include <iterator>

using namespace TxCommon;

namespace {

// In each row the third value repeats the low byte of the type word before it: 0x02024C02 goes
// with 2 and 0x02020F06 with 6. Keep the two in step when changing a row.
const TSensorChannel kChannels[] = {
    {68, 0x02024C02, 2, "RegRH/Sens/", "RegRH/Sens/", -1, true},
    {69, 0x02024C02, 2, "RegCO2/Sens/", "RegCO2/Sens/", -1, true},
    {80, 0x02020F06, 6, "Temp/Sens/", "Temp/Sens/", 4, false},
    {81, 0x02030F06, 6, "TxRH/Sens/", "TxRH/Sens/", 2, false},
    {82, 0x02040F06, 6, "CO2/Sens/", "Temp/Sens/", 19, false},
};

} // namespace

TZRF8ElementCO2TempRH::TZRF8ElementCO2TempRH(const pugi::xml_document *AlngSoubor)
    : TZRF8ChannelTableSensor(AlngSoubor, ectCO2TempRh, kChannels, std::size(kChannels))
{
}

QString TZRF8ElementCO2TempRH::Nazev(int32_t LabelID, bool Popis, bool PreEn, bool PreAuto)
{
    // The range check guards the four-entry key array; other labels, such as -1 for the element's
    // own name, go to the base class.
    if (LabelID >= 0 && LabelID <= 3) {
        static const char *const keys[4] = {"OBJTypes/OBJType52info", "OBJTypes/OBJType45info",
                                            "TTempRH/Info/ObjTypeTemp", "TTempRH/Info/ObjTypeRH"};
        return WithElementName(*this, LngText(lngSoubor, QLatin1String(keys[LabelID])), PreEn, PreAuto);
    }
    return TZRF8Element::Nazev(LabelID, Popis, PreEn, PreAuto);
}

int32_t TZRF8ElementCO2TempRH::NastavNazev(int32_t LabelID, const QString &InNazev)
{
    (void)LabelID;
    // One name serves the whole element, so the label index plays no part.
    return SetElementName(*this, InNazev);
}

TZRF8Place *TZRF8ElementCO2TempRH::GetUmisteni(int32_t, bool DecodeData) { return ElementPlace(*this, DecodeData); }

int32_t TZRF8ElementCO2TempRH::NastavUmisteni(int32_t LabelID, const TZRF8Place &InPlace)
{
    (void)LabelID;
    return SetElementPlace(*this, InPlace);
}

int32_t TZRF8ElementCO2TempRH::Nastaveni(bool Online, int32_t ObjIndex)
{
    return TxCommon::OpenSetup(*this, TTxSetupKind::Single, Online, ObjIndex);
}
