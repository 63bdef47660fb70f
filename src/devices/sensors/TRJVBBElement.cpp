/*
 * Describes a sender whose object 0 is a destination and object 1 a keyboard, told apart by index
 * in DejTyp. Only the keyboard object gets a sender panel; its key codes and their names come from
 * the object's sub-channel list, which both the link text and the panel read.
 */
#include "devices/sensors/TRJVBBElement.h"

#include "catalogue/Catalogue.h"
#include "devices/sensors/TransmitterCommon.h"
#include "model/SenderDescription.h"
#include "model/SensPanelModel.h"
#include "model/SubChannel.h"

using namespace TxCommon;

namespace {
const QString kPrefix = QStringLiteral("TRIP/KBEmulator/Sens/");
constexpr int32_t kDestination = 77, kKeyboard = 104;
} // namespace

TZRF8ElementTRJVBB::TZRF8ElementTRJVBB(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTRJVBB) {}

QString TZRF8ElementTRJVBB::Nazev(int32_t LabelID, bool Popis, bool PreEn, bool PreAuto)
{
    // The text comes from the matching type label, for example 257 for object 1, and is fetched
    // without a prefix so that the element name is added only once.
    if (LabelID >= 0 && LabelID <= 3)
        return WithElementName(*this, TZRF8Element::Nazev(LabelID + 256, Popis, false, false), PreEn, PreAuto);
    return TZRF8Element::Nazev(LabelID, Popis, PreEn, PreAuto);
}

// The label is ignored: naming any object renames the whole element.
int32_t TZRF8ElementTRJVBB::NastavNazev(int32_t, const QString &InNazev) { return SetElementName(*this, InNazev); }

int32_t TZRF8ElementTRJVBB::DejTyp(TZRF8Object *Kanal, bool ObjMsgType)
{
    if (!Kanal)
        return -1;
    const int32_t type = Kanal->Index == 0 ? kDestination : Kanal->Index == 1 ? kKeyboard : 96;
    if (ObjMsgType)
        return type;
    return type == kDestination ? 13 : type == kKeyboard ? 1 : -1;
}

QString TZRF8ElementTRJVBB::DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec)
{
    const int32_t type = DejTyp(Kanal, true);
    // Answered before the record is looked at, so a destination needs no record.
    if (type == kDestination)
        return QStringLiteral("DEST");
    if (type != kKeyboard || !ATxRec)
        return QStringLiteral("?");
    const int32_t code = (ATxRec->GetRecData(5, 0xFF) << 8) | ATxRec->GetRecData(6, 0xFF);
    // A code found among the sub-channels is shown by name, with a word lacking bit 0x00400000; an
    // unlisted code uses the word that has it.
    if (TZRF8SubChannel *s = TZRF8SubChannel::Find(Kanal->SubChannel, code))
        return QLatin1Char('[') + s->Popis + QStringLiteral("] ") +
               TUniSensDesc::DejVstupPopis(Kanal, ATxRec, 0x03024F01, kPrefix);
    return TUniSensDesc::DejVstupPopis(Kanal, ATxRec, 0x03424F01, kPrefix);
}

int32_t TZRF8ElementTRJVBB::SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup)
{
    if (DejTyp(ASensObj, true) != kKeyboard)
        return -1;
    Setup.SensType = 0x03420F01;
    Setup.LngPath = kPrefix;
    Setup.ImageFile = TSensPanelModel::GetDefImgFile(ID);
    Setup.Aspect100 = FamilyCode(*this) == 0xE0 ? 151 : 100;
    // Type and code share one item value, the type above the low 16 bits: type 104 with code 5
    // gives 6815749.
    for (TZRF8SubChannel *s = ASensObj->SubChannel; s; s = s->Dalsi)
        Setup.CodeItems.emplace_back(s->Popis, s->ObjType * 65536 + s->Code);
    return 1;
}

int32_t TZRF8ElementTRJVBB::ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec)
{
    return WriteSender(*this, ASensObj, ATxRec, nullptr);
}
