/*
 * Describes a motion sensor that has one type of object, so type, sensor word and language prefix
 * are constants and do not depend on the object. Name and place belong to the element as a whole:
 * the setters ignore the label they are given and go through the shared helpers, which also mark
 * the name memory as read.
 */
#include "devices/sensors/TVZElement.h"

#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "devices/sensors/TransmitterCommon.h"
#include "model/SenderDescription.h"
#include "model/SensPanelModel.h"

using namespace TxCommon;

namespace {
constexpr uint32_t kWord = 0x02000C02;
const QString kPrefix = QStringLiteral("RxPir/Sens/");
} // namespace

TZRF8ElementTVZ::TZRF8ElementTVZ(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTVZ) {}

QString TZRF8ElementTVZ::Nazev(int32_t LabelID, bool Popis, bool PreEn, bool PreAuto)
{
    // A prefixed request gives just the element name; the fixed object text appears only without a
    // prefix. The inner call uses label -1, which falls through to the base and ends the
    // recursion.
    if (LabelID >= 0 && LabelID <= 3)
        return (PreEn || PreAuto) ? Nazev(-1, true) : LngText(lngSoubor, QStringLiteral("TRVZ/Info/ObjTypePir"));
    return TZRF8Element::Nazev(LabelID, Popis, PreEn, PreAuto);
}

int32_t TZRF8ElementTVZ::NastavNazev(int32_t, const QString &InNazev) { return SetElementName(*this, InNazev); }

TZRF8Place *TZRF8ElementTVZ::GetUmisteni(int32_t, bool DecodeData) { return ElementPlace(*this, DecodeData); }

int32_t TZRF8ElementTVZ::NastavUmisteni(int32_t, const TZRF8Place &InPlace) { return SetElementPlace(*this, InPlace); }

// Ignores the object, so even a null one gets 66 or 2; callers that need a real object must check
// it themselves.
int32_t TZRF8ElementTVZ::DejTyp(TZRF8Object *, bool ObjMsgType) { return ObjMsgType ? 66 : 2; }

QString TZRF8ElementTVZ::DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec)
{
    if (!Kanal)
        return QStringLiteral("?");
    return TUniSensDesc::DejVstupPopis(Kanal, ATxRec, kWord, kPrefix);
}

int32_t TZRF8ElementTVZ::SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup)
{
    if (!ASensObj)
        return -1;
    Setup.SensType = kWord;
    Setup.LngPath = kPrefix;
    Setup.ImageFile = TSensPanelModel::GetDefImgFile(ID);
    return 1;
}

int32_t TZRF8ElementTVZ::ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec)
{
    // As the buttons: the word has no acknowledge capability, the state mask starts empty.
    return WriteSender(*this, ASensObj, ATxRec, [](TZRF8TxRec &rec) {
        ClearAck(rec);
        // Keeps the high nibble of byte 4 as the defaults set it and empties the low one.
        MaskByte4(rec, 0xF0);
    });
}

int32_t TZRF8ElementTVZ::Nastaveni(bool Online, int32_t ObjIndex)
{
    return TxCommon::OpenSetup(*this, TTxSetupKind::Single, Online, ObjIndex);
}
