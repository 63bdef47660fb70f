/*
 * Describes a sensor with a flood input and a temperature channel, mostly through a two-row table
 * handed to TZRF8ChannelTableSensor. The base class finds the row by the object's type and takes
 * link texts, panel set-up and new-link defaults from it. Only naming, placing and the type query
 * are answered here, the latter by object index.
 */
#include "devices/sensors/TOjElement.h"

#include "base/LanguageTexts.h"
#include "base/ValueFormat.h"
#include "catalogue/Catalogue.h"
#include "devices/sensors/TransmitterCommon.h"
#include "model/SenderDescription.h"
#include "model/SensPanelModel.h"

#include <iterator>

using namespace TxCommon;

namespace {

// The flood row has no unit (-1) and clears byte 4 of a new link; the temperature row shows unit
// code 4 and leaves that byte as the defaults set it.
const TSensorChannel kChannels[] = {
    {65, 0x02020C02, 2, "TTOJ/Flood/Sens/", "TTOJ/Flood/Sens/", -1, true},
    {80, 0x02020006, 6, "TTOJ/Temp/Sens/", "TTOJ/Temp/Sens/", 4, false},
};

} // namespace

TZRF8ElementTOJ::TZRF8ElementTOJ(const pugi::xml_document *AlngSoubor)
    : TZRF8ChannelTableSensor(AlngSoubor, ectTOJ, kChannels, std::size(kChannels))
{
}

QString TZRF8ElementTOJ::Nazev(int32_t LabelID, bool Popis, bool PreEn, bool PreAuto)
{
    if (LabelID == 0 || LabelID == 1) {
        const QString text = LngText(lngSoubor, LabelID == 0 ? QStringLiteral("TTOJ/Info/Obj0Name")
                                                             : QStringLiteral("TTOJ/Info/Obj1Name"));
        return WithElementName(*this, text, PreEn, PreAuto);
    }
    return TZRF8Element::Nazev(LabelID, Popis, PreEn, PreAuto);
}

int32_t TZRF8ElementTOJ::NastavNazev(int32_t LabelID, const QString &InNazev)
{
    // Only the element itself (-1) can be renamed; any other label returns -1 and stores nothing.
    return LabelID == -1 ? SetElementName(*this, InNazev) : -1;
}

// The label is ignored, so both objects report the element's place.
TZRF8Place *TZRF8ElementTOJ::GetUmisteni(int32_t, bool DecodeData) { return ElementPlace(*this, DecodeData); }

int32_t TZRF8ElementTOJ::NastavUmisteni(int32_t LabelID, const TZRF8Place &InPlace)
{
    return LabelID == -1 ? SetElementPlace(*this, InPlace) : -1;
}

int32_t TZRF8ElementTOJ::DejTyp(TZRF8Object *Kanal, bool ObjMsgType)
{
    if (!Kanal)
        return -1;
    // The flood input is object 0, the temperature object 1, whatever their configuration.
    if (Kanal->Index == 0)
        return ObjMsgType ? 65 : 2;
    if (Kanal->Index == 1)
        return ObjMsgType ? 80 : 6;
    // Further objects have no type: 0 as object type, -1 as message type.
    return ObjMsgType ? 0 : -1;
}

int32_t TZRF8ElementTOJ::Nastaveni(bool Online, int32_t ObjIndex)
{
    return TxCommon::OpenSetup(*this, TTxSetupKind::Single, Online, ObjIndex);
}
