/*
 * Describes a heating regulator to the rest of the program: the names of its objects, the senders
 * its relay accepts, and how its temperature and humidity values are linked, shown and decoded. A
 * new link starts in NewSens, where the sender fills the record and the relay's bit is added.
 * SensEdit opens that record for editing and DejSnimac turns it back into text. JVRegSensTypeWord
 * supplies the type word that the link text, the state text and the panel setup share.
 */
#include "devices/heating/JvRegElement.h"

#include "base/LanguageTexts.h"
#include "base/ValueFormat.h"
#include "devconfig/DeviceWindows.h"
#include "model/ElementClass.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "model/SenderDescription.h"
#include "model/SensPanelModel.h"
#include "model/StateMessage.h"

#include <algorithm>

namespace {

constexpr int32_t kRegRHType = 68;
// The message type the temperature and humidity objects send (a decimal value).
constexpr int32_t kValueMsgType = 6;

// The object names by index, as language paths; the light variant has only the first two, with
// the floor temperature at index 1.
const char *const kFullNames[8] = {
    "JVREG/Info/Relay",
    "JVREG/Info/AmbientTemp",
    "JVREG/Info/AmbientRH",
    "JVREG/Info/FloorTemp",
    "JVREG/Info/FloorProtectLimit",
    "JVREG/Info/OfflineWantedTemp",
    "JVREG/Info/OfflineTime",
    "JVREG/Info/Load",
};
const char *const kLightNames[2] = {"JVREG/Info/Relay", "JVREG/Info/FloorTemp"};

bool IsSenderType(int32_t t) { return t == JvReg::TempType || t == JvReg::RHType || t == kRegRHType; }

} // namespace

namespace JvReg {

// The codes 0x20 to 0x2B map to the table by subtracting 0x20, so 0x26 gives entry 6, "TIMER".
// Other codes give an empty string.
QString RelayActionName(int32_t fnc)
{
    static const char *const kNames[12] = {"ON/OFF",    "ON+OFF",   "OFF+ON",         "ON",
                                           "OFF",       "PUSH",     "TIMER",          "TIMER/OFF",
                                           "TIMER+OFF", "ADDTIMER", "ADDTIMER/LTOFF", "ADDTIMER/OFF"};
    return fnc >= 0x20 && fnc <= 0x2B ? QLatin1String(kNames[fnc - 0x20]) : QString();
}

} // namespace JvReg

uint32_t JVRegSensTypeWord(int32_t objType)
{
    switch (objType) {
    case JvReg::TempType:
        return 0x02020F06;
    case JvReg::RHType:
        return 0x02030F06;
    default:
        return 0;
    }
}

TZRF8ElementJVReg::TZRF8ElementJVReg(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectJVReg) {}

QString TZRF8ElementJVReg::ObjectName(int32_t index)
{
    const char *path = nullptr;
    if (IsLight())
        path = index >= 0 && index < 2 ? kLightNames[index] : nullptr;
    else
        path = index >= 0 && index < 8 ? kFullNames[index] : nullptr;
    return path ? LngText(lngSoubor, QLatin1String(path)) : QStringLiteral("???");
}

// Labels 0 to 7 are objects and get the element's own name in front if either prefix flag is set.
// 257 and 258 name the two value types, and other labels, -1 among them, go to the base class.
QString TZRF8ElementJVReg::Nazev(int32_t LabelID, bool Popis, bool PreEn, bool PreAuto)
{
    if (LabelID >= 0 && LabelID <= 7) {
        QString text = ObjectName(LabelID);
        if (PreAuto || PreEn)
            text = TZRF8Element::Nazev(-1, Popis, false, false) + QStringLiteral(" - ") + text;
        return text;
    }
    if (LabelID == 257)
        return LngText(lngSoubor, QStringLiteral("TTempRH/Info/ObjTypeTemp"));
    if (LabelID == 258)
        return LngText(lngSoubor, QStringLiteral("TTempRH/Info/ObjTypeRH"));
    return TZRF8Element::Nazev(LabelID, Popis, PreEn, PreAuto);
}

// Object names come from the language file, so only the element's own name, label -1, can be
// changed; other labels return 0 and store nothing.
int32_t TZRF8ElementJVReg::NastavNazev(int32_t LabelID, const QString &InNazev)
{
    return LabelID == -1 ? TZRF8Element::NastavNazev(-1, InNazev) : 0;
}

// The object index is ignored and -1 passed on, so the objects share the element's place.
// NastavUmisteni does the same when storing.
TZRF8Place *TZRF8ElementJVReg::GetUmisteni(int32_t, bool DecodeData)
{
    return TZRF8Element::GetUmisteni(-1, DecodeData);
}

int32_t TZRF8ElementJVReg::NastavUmisteni(int32_t, const TZRF8Place &InPlace)
{
    return TZRF8Element::NastavUmisteni(-1, InPlace);
}

TZRF8TxRec *TZRF8ElementJVReg::NewSens(TZRF8Object *Vystup, TZRF8Object *Vstup)
{
    if (!Vystup || !Vstup || !Vstup->Parent || Vystup->ObjType != JvReg::RelayType)
        return nullptr;
    TZRF8TxRec *rec = NewTxRec(TXREC_SLOT, Vstup->ID & 0xFFFFFF);
    if (!rec)
        return nullptr;
    // The sender's element fills the record first. The relay's bit and the zeros are written after
    // it, so whatever it left in those bytes does not remain.
    Vstup->Parent->ZapisSnimacData(Vstup, rec);
    // Byte 7 is a mask with one bit per channel: index 0 gives 1, index 3 gives 8. DejSnimac tests
    // the same bit.
    rec->SetRecData(7, 1 << (Vystup->Index & 31));
    for (int32_t i = 8; i < TXREC_SLOT; ++i)
        rec->SetRecData(i, 0);
    rec->State = TXREC_NEWx;
    return rec;
}

int32_t TZRF8ElementJVReg::SensEdit(TZRF8TxRec *TxRec, TZRF8Object *SensObj)
{
    if (!TxRec || !SensObj)
        return -1;
    TZRF8Element *owner = TxRec->Prvek ? TxRec->Prvek : this;
    return ShowLinkWindow(LinkFormName, *owner, *TxRec, *SensObj);
}

// A nonzero result of the preparation is returned at once and no window opens. A negative window
// result is turned into 0.
int32_t TZRF8ElementJVReg::Nastaveni(bool Online, int32_t /*ObjIndex*/)
{
    const int32_t ready = NastaveniEx(Online, false);
    if (ready != 0)
        return ready;
    const int32_t r = ShowSetupWindow(SetupFormName, *this, Online, 0);
    return r < 0 ? 0 : r;
}

int32_t TZRF8ElementJVReg::DejSnimac(TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal,
                                     QString &PopisFunkce)
{
    // A result of 0 or more from the base class stands; the record is decoded here only when the
    // base class did not settle it.
    const int32_t base = TZRF8Element::DejSnimac(Snimac, SnimacOBJ, Kanal, PopisFunkce);
    if (base >= 0 || !Snimac)
        return base;
    QString text = SnimacOBJ && SnimacOBJ->Parent ? SnimacOBJ->Parent->DejVstupPopis(SnimacOBJ, Snimac)
                                                  : DejVstupPopis(nullptr, Snimac);
    text += QStringLiteral(" -> ") + JvReg::RelayActionName(Snimac->GetRecData(8, 0xFF));
    PopisFunkce = text;
    if (!Kanal)
        return 0;
    // The result is the index plus one. With 0x05 in byte 7, channel 2 returns 3, while channel 1
    // falls through to the base result.
    if (Kanal->Index >= 0 && Kanal->Index < 8 && ((Snimac->GetRecData(7, 0xFF) >> Kanal->Index) & 1))
        return Kanal->Index + 1;
    return base;
}

// The sender is judged by the message type its own element reports. The relay takes types 0 to 7
// and 13, objects 48 and 63 take 13 alone. This element's own temperature object reports 6, so it
// can drive a relay.
int32_t TZRF8ElementJVReg::KompatibilniTyp(TZRF8Object *Kanal, TZRF8Object *InKanal)
{
    if (!Kanal || !InKanal || !InKanal->Parent)
        return 0;
    const int32_t t = InKanal->Parent->DejTyp(InKanal, false);
    switch (Kanal->ObjType) {
    case JvReg::RelayType:
        return (t >= 0 && t <= 7) || t == 13 ? 1 : 0;
    case 48:
    case 63:
        return t == 13 ? 1 : 0;
    default:
        return 0;
    }
}

QString TZRF8ElementJVReg::DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec)
{
    if (!Kanal || !ATxRec || !IsSenderType(Kanal->ObjType))
        return QStringLiteral("?");
    return TUniSensDesc::DejVstupPopis(Kanal, ATxRec, JVRegSensTypeWord(Kanal->ObjType), SensLngPath);
}

// Answers two questions: without ObjMsgType the message type an object sends, or -1 if it sends
// none; with it the object type, where 0 is reported as the relay type and unknown types as 0.
int32_t TZRF8ElementJVReg::DejTyp(TZRF8Object *Kanal, bool ObjMsgType)
{
    if (!Kanal)
        return -1;
    const int32_t t = Kanal->ObjType;
    if (!ObjMsgType)
        return t == JvReg::TempType || t == JvReg::RHType ? kValueMsgType : -1;
    switch (t) {
    case 0:
        return JvReg::RelayType;
    case 48:
    case 53:
    case 63:
    case JvReg::TempType:
    case JvReg::RHType:
        return t;
    default:
        return 0;
    }
}

QString TZRF8ElementJVReg::DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &LastMsgData, int32_t DataLength)
{
    const QString unknown = QStringLiteral("?");
    if (!Kanal || (Kanal->ObjType != JvReg::TempType && Kanal->ObjType != JvReg::RHType))
        return unknown;
    // Clears bits 8 to 11 of the type word, so 0x02020F06 becomes 0x02020006 for the temperature.
    const uint32_t word = JVRegSensTypeWord(Kanal->ObjType) & ~0xF00u;
    QString text = TUniSensDesc::DejPopisStavuKanalu(Kanal, LastMsgData, DataLength, word, SensLngPath);
    if (Kanal->ObjType == JvReg::RHType)
        return text;
    // The telegram ends where its length says or where the data at hand ends, whichever is first:
    // a byte beyond it belongs to no telegram.
    const int32_t len = std::min(StateMsgLength(LastMsgData, DataLength), int32_t(LastMsgData.size()));
    // The flags are in byte 6, so at least seven bytes are needed.
    if (len <= 6)
        return unknown;
    // Flags of 0x09 read "ON,-,-,REG-ON,".
    const uint8_t flags = LastMsgData[6];
    text += QStringLiteral(" {");
    text += (flags & 0x08) ? QStringLiteral("ON,") : QStringLiteral("OFF,");
    text += (flags & 0x04) ? QStringLiteral("OFFLINE,") : QStringLiteral("-,");
    text += (flags & 0x02) ? QStringLiteral("F-OVER,") : QStringLiteral("-,");
    text += (flags & 0x01) ? QStringLiteral("REG-ON,") : QStringLiteral("REG-OFF,");
    // Object 1 also shows its load from byte 10 in steps of 100 W: 15 gives 1500W. A telegram too
    // short for that byte shows "?" instead.
    if (Kanal->Index == 1)
        text += QLatin1Char(' ') + (len > 10 ? QString::number(LastMsgData[10] * 100) : unknown) + QStringLiteral("W}");
    else
        text += QLatin1Char('}');
    return text;
}

int32_t TZRF8ElementJVReg::SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup)
{
    if (!ASensObj || !IsSenderType(ASensObj->ObjType))
        return -1;
    Setup.SensType = JVRegSensTypeWord(ASensObj->ObjType);
    Setup.LngPath = SensLngPath;
    Setup.ImageFile = TSensPanelModel::GetDefImgFile(ID, false, 0);
    Setup.Aspect100 = 100;
    if (ASensObj->ObjType == JvReg::TempType)
        Setup.UnitCaption = UnitCodeToStr(4, 1);
    else if (ASensObj->ObjType == JvReg::RHType)
        Setup.UnitCaption = UnitCodeToStr(2, 1);
    return 1;
}

int32_t TZRF8ElementJVReg::ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec)
{
    // If this element's panel is open on the same link, the record is updated from the panel. A
    // null argument counts as a match, so a call with two nulls means whatever the panel holds.
    if (TSensPanelModel *panel = TSensPanelModel::Of(this);
        panel && panel->TxRec() && (!ASensObj || ASensObj == panel->SensObj()) && (!ATxRec || ATxRec == panel->TxRec()))
        return panel->TxRecUpdate() == 1 ? 1 : -1;
    if (!ASensObj || !ATxRec)
        return -1;
    TUniSensDesc::TxRecNew(ASensObj, ATxRec);
    // Clears the 0x10 bit in byte 3 after the defaults are written and keeps the other bits: 0x35
    // becomes 0x25.
    ATxRec->SetRecData(3, ATxRec->GetRecData(3, 0) & ~0x10);
    return 1;
}
