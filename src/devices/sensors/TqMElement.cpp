/*
 * Describes a transmitter with one common object and separate channel objects. The common object
 * sends type 98 with its own sensor word, the others type 65 with a second word; the link text and
 * the panel take the word from the same helper and so agree. Names and places are handled by the
 * base element, after which the name memory is marked as read.
 */
#include "devices/sensors/TqMElement.h"

#include "catalogue/Catalogue.h"
#include "devices/sensors/TransmitterCommon.h"
#include "model/SenderDescription.h"
#include "model/SensPanelModel.h"

using namespace TxCommon;

namespace {
const QString kPrefix = QStringLiteral("Base/Sens/");
// Object 0 (both channels) sends button events, the channel objects switch states.
uint32_t sensType(const TZRF8Object *o) { return (o->ID & 3) == 0 ? 0x02000C00 : 0x02000C02; }
} // namespace

TZRF8ElementTqM::TZRF8ElementTqM(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTqM) {}

QString TZRF8ElementTqM::Nazev(int32_t LabelID, bool Popis, bool PreEn, bool PreAuto)
{
    return TZRF8Element::Nazev(LabelID, Popis, PreEn, PreAuto);
}

int32_t TZRF8ElementTqM::NastavNazev(int32_t LabelID, const QString &InNazev)
{
    const int32_t r = TZRF8Element::NastavNazev(LabelID, InNazev);
    // The base call comes first; marking the memory afterwards makes read its final state.
    KeepNamesRead(*this);
    return r;
}

TZRF8Place *TZRF8ElementTqM::GetUmisteni(int32_t LabelID, bool DecodeData)
{
    return TZRF8Element::GetUmisteni(LabelID, DecodeData);
}

int32_t TZRF8ElementTqM::NastavUmisteni(int32_t LabelID, const TZRF8Place &InPlace)
{
    const int32_t r = TZRF8Element::NastavUmisteni(LabelID, InPlace);
    KeepNamesRead(*this);
    return r;
}

int32_t TZRF8ElementTqM::DejTyp(TZRF8Object *Kanal, bool ObjMsgType)
{
    if (!Kanal)
        return -1;
    // The common object is recognised here by index 0, whereas sensType looks for zero in the low
    // two bits of the ID.
    if (Kanal->Index == 0)
        return ObjMsgType ? 98 : 0;
    return ObjMsgType ? 65 : 2;
}

QString TZRF8ElementTqM::DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec)
{
    // Needed before sensType, which dereferences the object without a check.
    if (!Kanal)
        return QStringLiteral("?");
    return TUniSensDesc::DejVstupPopis(Kanal, ATxRec, sensType(Kanal), kPrefix);
}

int32_t TZRF8ElementTqM::SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup)
{
    if (!ASensObj)
        return -1;
    Setup.SensType = sensType(ASensObj);
    Setup.LngPath = kPrefix;
    // The picture follows the element's ID, so all objects show the same one.
    Setup.ImageFile = TSensPanelModel::GetDefImgFile(ID);
    return 1;
}

int32_t TZRF8ElementTqM::ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec)
{
    // The defaults are the same for both kinds of object: byte 4 zero and no acknowledge flag.
    return WriteSender(*this, ASensObj, ATxRec, [](TZRF8TxRec &rec) {
        rec.SetRecData(4, 0);
        ClearAck(rec);
    });
}

int32_t TZRF8ElementTqM::Nastaveni(bool Online, int32_t ObjIndex)
{
    return TxCommon::OpenSetup(*this, TTxSetupKind::TqM, Online, ObjIndex);
}
