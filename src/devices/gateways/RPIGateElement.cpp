/*
 * Gives the single-board gateway and the sender families sharing its class their channel names,
 * message types and link descriptions, and opens the setup window where there is one. DejTyp
 * relates a channel's object type to its position and message type, and the describing methods and
 * the panel setup choose sensor type and text path by that object type. For the two emulators, a
 * code from the link record or the message finds a sub-channel, whose description is put first.
 */
#include "devices/gateways/RPIGateElement.h"

#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "devconfig/DeviceWindows.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "model/SenderDescription.h"
#include "model/SensPanelModel.h"

namespace {

constexpr int32_t kDest = 77, kKeyboard = 104, kPercent = 92;
// Indexed by label in Nazev; the order matches the object types DejTyp gives to positions 0 to 2.
const char *const kChannelTexts[3] = {"TRIP/Info/ObjTypeDest", "TRIP/Info/ObjTypeKB", "TRIP/Info/ObjTypeEPercent"};
const QString kKBPath = QStringLiteral("TRIP/KBEmulator/Sens/");
const QString kPercPath = QStringLiteral("TRIP/PercEmulator/Sens/");

// The percent emulator sends only when its configuration switches it on.
bool PercentOn(const TZRF8Object *o) { return o->MemConfig.size() >= 2 && (o->MemConfig[1] & 0x90) == 0x90; }

// "[" + the description of the sub-channel with the code + "] ", empty when none has that code.
QString CodePrefix(const TZRF8Object *o, int32_t code)
{
    const TZRF8SubChannel *s = TZRF8SubChannel::Find(o->SubChannel, code);
    return s ? QLatin1Char('[') + s->Popis + QStringLiteral("] ") : QString();
}

// High byte first, so 0x00 and 0x05 give 5; a buffer that ends before the second byte gives -1
// instead of a code.
int32_t Word(const TBytes &data, size_t hi) { return data.size() > hi + 1 ? (data[hi] << 8) | data[hi + 1] : -1; }

} // namespace

TZRF8ElementRPIGate::TZRF8ElementRPIGate(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectRPIGate) {}

bool TZRF8ElementRPIGate::HasSetupWindow() const
{
    const uint32_t family = uint32_t(ConvertVirtualIDtoFull(ID)) & 0xFF0000;
    return family != 0x100000 && family != 0xED0000;
}

// Only labels 0 to 2 can carry the device's own name in front; 256 to 258 give the bare channel
// text. Negative labels, 3 to 63 and 255 are left to the base class, and the rest, such as 64 or
// 259, give a question mark.
QString TZRF8ElementRPIGate::Nazev(int32_t LabelID, bool Popis, bool PreEn, bool PreAuto)
{
    if (LabelID >= 0 && LabelID <= 2) {
        const QString t = LngText(lngSoubor, QString::fromLatin1(kChannelTexts[LabelID]));
        return (PreAuto || PreEn) ? TZRF8Element::Nazev(-1, false) + QStringLiteral(" - ") + t : t;
    }
    if (LabelID >= 256 && LabelID <= 258)
        return LngText(lngSoubor, QString::fromLatin1(kChannelTexts[LabelID - 256]));
    if (LabelID < 0 || (LabelID >= 3 && LabelID <= 63) || LabelID == 255)
        return TZRF8Element::Nazev(LabelID, Popis, PreEn, PreAuto);
    return QStringLiteral("?");
}

// The gateway's names and places stay in the project: nothing of it is written over the radio,
// so the name memory counts as read.
int32_t TZRF8ElementRPIGate::NastavNazev(int32_t LabelID, const QString &InNazev)
{
    if (LabelID != -1)
        return -1;
    const int32_t r = TZRF8Element::NastavNazev(LabelID, InNazev);
    MemOBJName.State = MemState::Read;
    return r;
}

TZRF8Place *TZRF8ElementRPIGate::GetUmisteni(int32_t, bool DecodeData)
{
    return TZRF8Element::GetUmisteni(-1, DecodeData);
}

int32_t TZRF8ElementRPIGate::NastavUmisteni(int32_t, const TZRF8Place &InPlace)
{
    const int32_t r = TZRF8Element::NastavUmisteni(-1, InPlace);
    MemOBJName.State = MemState::Read;
    return r;
}

int32_t TZRF8ElementRPIGate::Nastaveni(bool Online, int32_t ObjIndex)
{
    if (!HasSetupWindow())
        return 2;
    const int32_t r = ShowSetupWindow(QStringLiteral("TRPiGateSetupForm"), *this, Online, ObjIndex);
    return r < 0 ? 0 : r;
}

// With ObjMsgType the position selects the object type, without it the object type selects the
// message type: position 2 gives 92, and 92 gives 7. A percent emulator that is switched off
// answers 0 to the first question and -1 to the second.
int32_t TZRF8ElementRPIGate::DejTyp(TZRF8Object *Kanal, bool ObjMsgType)
{
    if (!Kanal)
        return -1;
    if (ObjMsgType) {
        switch (Kanal->Index) {
        case 0:
            return kDest;
        case 1:
            return kKeyboard;
        case 2:
            return PercentOn(Kanal) ? kPercent : 0;
        default:
            return 0;
        }
    }
    switch (Kanal->ObjType) {
    case kDest:
        return 13;
    case kPercent:
        return PercentOn(Kanal) ? 7 : -1;
    case kKeyboard:
        return 1;
    default:
        return -1;
    }
}

QString TZRF8ElementRPIGate::DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec)
{
    if (!Kanal || !ATxRec)
        return QStringLiteral("?");
    const int32_t code = (ATxRec->GetRecData(5, 0xFF) << 8) | ATxRec->GetRecData(6, 0xFF);
    switch (Kanal->ObjType) {
    case kDest:
        return LngText(lngSoubor, QStringLiteral("Info/MsgType0D"));
    case kKeyboard: {
        const QString prefix = CodePrefix(Kanal, code);
        // The prefix is empty only when no sub-channel has the code, as the brackets are added
        // even around an empty description. It can therefore decide whether the sensor type
        // carries bit 0x00400000, here and in the percent case.
        return prefix + TUniSensDesc::DejVstupPopis(Kanal, ATxRec, prefix.isEmpty() ? 0x03424F01 : 0x03024F01, kKBPath);
    }
    case kPercent: {
        const QString prefix = CodePrefix(Kanal, code);
        return prefix +
               TUniSensDesc::DejVstupPopis(Kanal, ATxRec, prefix.isEmpty() ? 0x03408F07 : 0x03008F07, kPercPath);
    }
    default:
        return QStringLiteral("?");
    }
}

QString TZRF8ElementRPIGate::DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &LastMsgData, int32_t DataLength)
{
    if (!Kanal)
        return QStringLiteral("?");
    switch (Kanal->ObjType) {
    case kDest:
        return TUniSensDesc::DejPopisStavuKanalu(Kanal, LastMsgData, DataLength, 13, QStringLiteral("ddd"));
    case kKeyboard:
        return CodePrefix(Kanal, Word(LastMsgData, 7)) +
               TUniSensDesc::DejPopisStavuKanalu(Kanal, LastMsgData, DataLength, 0x03024F01, kKBPath);
    case kPercent:
        return CodePrefix(Kanal, Word(LastMsgData, 10)) +
               TUniSensDesc::DejPopisStavuKanalu(Kanal, LastMsgData, DataLength, 0x03408F07, kPercPath);
    default:
        return QStringLiteral("?");
    }
}

int32_t TZRF8ElementRPIGate::SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup)
{
    if (!ASensObj)
        return -1;
    auto codes = [&] {
        // The type goes above bit 15 and the code below it, so type 1 with code 3 becomes 65539.
        // Negative codes are skipped, since their sign bits would overwrite the type.
        for (const TZRF8SubChannel *s = ASensObj->SubChannel; s; s = s->Dalsi)
            if (s->Code >= 0)
                Setup.CodeItems.emplace_back(s->Popis, (s->ObjType << 16) | s->Code);
    };
    switch (ASensObj->ObjType) {
    case kDest:
        Setup.SensType = 13;
        Setup.LngPath = QStringLiteral("xx") + kKBPath;
        break;
    case kKeyboard:
        Setup.SensType = 0x03420F01;
        Setup.LngPath = kKBPath;
        codes();
        break;
    case kPercent:
        Setup.SensType = 0x03408F07;
        Setup.LngPath = kPercPath;
        codes();
        break;
    default:
        return -1;
    }
    // The picture belongs to the device, so the parent's ID is preferred and the object's own
    // serves only when it has no parent.
    const int32_t device = ASensObj->Parent ? ASensObj->Parent->ID : ASensObj->ID;
    Setup.ImageFile = TSensPanelModel::GetDefImgFile(device);
    Setup.Aspect100 = (uint32_t(device) & 0xFF0000) == 0xE00000 ? 151 : 100;
    return 1;
}

int32_t TZRF8ElementRPIGate::ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec)
{
    // An open panel is used only if it edits this very channel and record, where null counts as a
    // match; its edits are then stored instead of the defaults.
    if (TSensPanelModel *panel = TSensPanelModel::Of(this);
        panel && (!ASensObj || ASensObj == panel->SensObj()) && (!ATxRec || ATxRec == panel->TxRec()) && panel->TxRec())
        return panel->TxRecUpdate() == 1 ? 1 : -1;
    // Only -2 is reported as not written; other results count as success.
    if (TUniSensDesc::TxRecNew(ASensObj, ATxRec) == -2)
        return -1;
    return 1;
}
