/*
 * Describes a transmitter whose objects 0 and 1 are link sources of the same kind, sharing one
 * sensor word and one language prefix. DejTyp decides which objects count, and the link text and
 * the panel set-up use its negative result as their guard. Names and places go through the base
 * element, after which the name memory is marked as read.
 */
#include "devices/sensors/TR2AccessElement.h"

#include "catalogue/Catalogue.h"
#include "devices/sensors/TransmitterCommon.h"
#include "model/SenderDescription.h"
#include "model/SensPanelModel.h"

using namespace TxCommon;

namespace {
constexpr uint32_t kWord = 0x02000800;
const QString kPrefix = QStringLiteral("Base/Sens/");
} // namespace

TZRF8ElementTR2Acc::TZRF8ElementTR2Acc(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTR2Acc) {}

QString TZRF8ElementTR2Acc::Nazev(int32_t LabelID, bool Popis, bool PreEn, bool PreAuto)
{
    return TZRF8Element::Nazev(LabelID, Popis, PreEn, PreAuto);
}

int32_t TZRF8ElementTR2Acc::NastavNazev(int32_t LabelID, const QString &InNazev)
{
    // Labels up to 1, including -1 for the element, reach the base; higher ones are refused before
    // anything changes.
    if (LabelID > 1)
        return -1;
    const int32_t r = TZRF8Element::NastavNazev(LabelID, InNazev);
    KeepNamesRead(*this);
    return r;
}

TZRF8Place *TZRF8ElementTR2Acc::GetUmisteni(int32_t LabelID, bool DecodeData)
{
    return TZRF8Element::GetUmisteni(LabelID, DecodeData);
}

int32_t TZRF8ElementTR2Acc::NastavUmisteni(int32_t LabelID, const TZRF8Place &InPlace)
{
    if (LabelID > 1)
        return -1;
    const int32_t r = TZRF8Element::NastavUmisteni(LabelID, InPlace);
    KeepNamesRead(*this);
    return r;
}

int32_t TZRF8ElementTR2Acc::DejTyp(TZRF8Object *Kanal, bool ObjMsgType)
{
    if (!Kanal)
        return -1;
    // Message type 0 is a valid answer here, so callers must test for a negative value and not for
    // zero.
    if (Kanal->Index == 0 || Kanal->Index == 1)
        return ObjMsgType ? 97 : 0;
    return ObjMsgType ? 0 : -1;
}

QString TZRF8ElementTR2Acc::DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec)
{
    // One test covers both a null object and an index above 1, since DejTyp gives -1 for each.
    if (DejTyp(Kanal, false) < 0)
        return QStringLiteral("?");
    return TUniSensDesc::DejVstupPopis(Kanal, ATxRec, kWord, kPrefix);
}

int32_t TZRF8ElementTR2Acc::SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup)
{
    if (DejTyp(ASensObj, false) < 0)
        return -1;
    Setup.SensType = kWord;
    Setup.LngPath = kPrefix;
    Setup.ImageFile = TSensPanelModel::GetDefImgFile(ID);
    return 1;
}

int32_t TZRF8ElementTR2Acc::ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec)
{
    // Applied only to a record filled with defaults: byte 4 starts at zero and the acknowledge
    // flag is off.
    return WriteSender(*this, ASensObj, ATxRec, [](TZRF8TxRec &rec) {
        rec.SetRecData(4, 0);
        ClearAck(rec);
    });
}

int32_t TZRF8ElementTR2Acc::Nastaveni(bool Online, int32_t ObjIndex)
{
    return TxCommon::OpenSetup(*this, TTxSetupKind::TR2Acc, Online, ObjIndex);
}
