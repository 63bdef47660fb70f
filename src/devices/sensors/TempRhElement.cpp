/*
 * Describes sensors whose objects are told apart in two ways. Link texts, types and panels come
 * from the base class, which looks up the object's type in the table below. Object names instead
 * depend on the family code in the element's ID, because the same object index has a different
 * meaning from one family to another.
 */
#include "devices/sensors/TempRhElement.h"

#include "base/LanguageTexts.h"
#include "base/ValueFormat.h"
#include "catalogue/Catalogue.h"
#include "devices/sensors/TransmitterCommon.h"
#include "model/SenderDescription.h"
#include "model/SensPanelModel.h"

#include <iterator>

using namespace TxCommon;

namespace {

// Types 80 and 81 both send message type 6 and differ in word, prefix and unit; type 68 sends 2,
// has no unit and clears byte 4 of a new link.
const TSensorChannel kChannels[] = {
    {68, 0x02024C02, 2, "RegRH/Sens/", "RegRH/Sens/", -1, true},
    {80, 0x02020F06, 6, "Temp/Sens/", "Temp/Sens/", 4, false},
    {81, 0x02030F06, 6, "TxRH/Sens/", "TxRH/Sens/", 2, false},
};

} // namespace

TZRF8ElementTempRH::TZRF8ElementTempRH(const pugi::xml_document *AlngSoubor)
    : TZRF8ChannelTableSensor(AlngSoubor, ectTempRH, kChannels, std::size(kChannels))
{
}

QString TZRF8ElementTempRH::Nazev(int32_t LabelID, bool Popis, bool PreEn, bool PreAuto)
{
    const bool object = LabelID >= 0 && LabelID <= 3;
    if (!object && !(LabelID >= 256 && LabelID <= 259))
        return TZRF8Element::Nazev(LabelID, Popis, PreEn, PreAuto);
    const int32_t fc = FamilyCode(*this);
    // Object labels and type labels are reduced to the same index 0-3, so the family can be added
    // above it without overlap: family 0xA3 with label 258 gives 0xA60002, the humidity text.
    int32_t key = object ? LabelID : LabelID - 256;
    if (fc == 0x83)
        key |= 0x830000;
    else if (fc == 0xA6 || fc == 0xA3)
        key |= 0xA60000;
    // Stays for combinations without a text, such as index 2 in family 0x83.
    QString text = QStringLiteral("?");
    if (key == 0 || key == 0x830000 || key == 0xA60000)
        text = LngText(lngSoubor, QStringLiteral("TTempRH/Info/ObjTypeTemp"));
    else if (key == 1 || key == 0xA60002)
        text = LngText(lngSoubor, QStringLiteral("TTempRH/Info/ObjTypeRH"));
    else if (key == 2)
        text = LngText(lngSoubor, QStringLiteral("TTempRH/Info/ObjTypeRegRH"));
    else if (key == 0x830001 || key == 0xA60001)
        text = LngText(lngSoubor, QStringLiteral("TTempRH/Info/ObjTypeTempCR"));
    // Type labels are returned bare; only object labels can take the element name in front.
    return object ? WithElementName(*this, text, PreEn, PreAuto) : text;
}

int32_t TZRF8ElementTempRH::NastavNazev(int32_t LabelID, const QString &InNazev)
{
    (void)LabelID;
    return SetElementName(*this, InNazev);
}

TZRF8Place *TZRF8ElementTempRH::GetUmisteni(int32_t, bool DecodeData) { return ElementPlace(*this, DecodeData); }

int32_t TZRF8ElementTempRH::NastavUmisteni(int32_t LabelID, const TZRF8Place &InPlace)
{
    (void)LabelID;
    return SetElementPlace(*this, InPlace);
}

int32_t TZRF8ElementTempRH::Nastaveni(bool Online, int32_t ObjIndex)
{
    return TxCommon::OpenSetup(*this, TTxSetupKind::Single, Online, ObjIndex);
}
