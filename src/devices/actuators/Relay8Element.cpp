/*
 * Handles the relays as receivers, whose links are created, edited and described here, and, for
 * family code 0xA1, also as senders of their outputs' states. FamilyCode is derived from the ID
 * and selects these differences, so the ID must be set before the other methods give meaningful
 * answers. On the receiving side the sender's element supplies its own record bytes and
 * description, and this class adds the channel mask and the function text. On the sending side the
 * work goes to TUniSensDesc with one shared sender type and text prefix.
 */
#include "devices/actuators/Relay8Element.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "devconfig/DeviceWindows.h"
#include "devconfig/LinkWindow.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "model/Route.h"
#include "model/SenderDescription.h"
#include "model/SensPanelModel.h"
#include "base/ValueFormat.h"

TZRF8ElementRelay8::TZRF8ElementRelay8(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectRelay8) {}

// Bits 16-23 of the full ID are the family code: 0x12A10034 gives 0xA1.
int32_t TZRF8ElementRelay8::FamilyCode() const { return (ConvertVirtualIDtoFull(ID) >> 16) & 0xFF; }

uint32_t TZRF8ElementRelay8::GetFWParams(bool UpdateData)
{
    const uint32_t fnc = TZRF8Element::GetFWParams(UpdateData);
    const int32_t fc = FamilyCode();
    // The bit is added to FWAbleSetup after the base call and does not appear in the returned
    // value.
    if (fc == 0x26 || fc == 0x2E || ObjNum > 2)
        FWAbleSetup |= 0x08;
    return fnc;
}

TZRF8TxRec *TZRF8ElementRelay8::NewSens(TZRF8Object *Vystup, TZRF8Object *Vstup)
{
    // The channel mask is one byte, so an index above 7 has no bit in it.
    if (!Vystup || !Vstup || !Vstup->Parent || Vystup->Index < 0 || Vystup->Index > 7)
        return nullptr;
    TZRF8TxRec *rec = NewTxRec(TXREC_SLOT, Vstup->ID & 0xFFFFFF);
    if (!rec)
        return nullptr;
    // The sender writes its part first; whatever it puts in bytes 7 and up is replaced by the
    // lines below.
    Vstup->Parent->ZapisSnimacData(Vstup, rec);
    // Index 2 gives mask 0x04. Family 0xBC gets mask 3, the first two bits together, whichever
    // channel was asked for.
    rec->SetRecData(7, FamilyCode() == 0xBC ? 3 : (1 << Vystup->Index));
    // Function, time and delay all start at zero, so the new link has no action chosen yet.
    for (int32_t i = 8; i < TXREC_SLOT; ++i)
        rec->SetRecData(i, 0);
    rec->State = TXREC_NEWx;
    return rec;
}

int32_t TZRF8ElementRelay8::SensEdit(TZRF8TxRec *TxRec, TZRF8Object *SensObj)
{
    if (!TxRec || !SensObj)
        return -1;
    return ShowLinkWindow(QStringLiteral("TRelaySensForm"), *this, *TxRec, *SensObj);
}

int32_t TZRF8ElementRelay8::Nastaveni(bool Online, int32_t ObjIndex)
{
    const int32_t ready = NastaveniEx(Online, false);
    if (ready != 0)
        return ready;
    const int32_t r = ShowSetupWindow(QStringLiteral("TRelaySetupForm"), *this, Online, ObjIndex);
    // A negative window result is turned into 0, so a negative value can reach the caller only
    // from the readiness check.
    return r < 0 ? 0 : r;
}

int32_t TZRF8ElementRelay8::DejSnimac(TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal,
                                      QString &PopisFunkce)
{
    const int32_t base = TZRF8Element::DejSnimac(Snimac, SnimacOBJ, Kanal, PopisFunkce);
    // A result of 0 or more from the base class is final. The negative one is kept, as it is also
    // the answer for a channel this link does not drive.
    if (base >= 0 || !Snimac)
        return base;
    const int32_t fnc = Snimac->GetRecData(8, 0xFF);
    // Without a sender element the call goes to this class with a null channel, which yields "?".
    QString text = SnimacOBJ && SnimacOBJ->Parent ? SnimacOBJ->Parent->DejVstupPopis(SnimacOBJ, Snimac)
                                                  : DejVstupPopis(nullptr, Snimac);
    // The text key ends in two upper-case hex digits: function 0x2C looks up TxFnc2C.
    text +=
        QStringLiteral(" -> ") +
        LngText(lngSoubor, QStringLiteral("TxFnc") + QStringLiteral("%1").arg(fnc, 2, 16, QLatin1Char('0')).toUpper());
    const uint32_t time = RecBigEndian(*Snimac, 9, 3);
    const uint32_t delay = RecBigEndian(*Snimac, 12, 2);
    QStringList params;
    // Delay and time are listed only for functions that use them, and a zero is left out. Function
    // 0x26 with delay 10 and time 25 shows 1.0 s and 2.5 s.
    if (((fnc >= 0x20 && fnc <= 0x28) || fnc == 0x2C) && delay > 0)
        params << LngText(lngSoubor, QStringLiteral("TimeSettings/Delay")) + QLatin1Char(' ') +
                      SecondsToTimeStr(1, true, double(delay) / 10.0);
    if (((fnc >= 0x26 && fnc <= 0x28) || (fnc >= 0x2C && fnc <= 0x2F)) && time > 0)
        params << LngText(lngSoubor, QStringLiteral("TimeSettings/Timer")) + QLatin1Char(' ') +
                      SecondsToTimeStr(1, true, double(time) / 10.0);
    if (!params.isEmpty())
        text += QStringLiteral(" (") + params.join(QLatin1Char(' ')) + QLatin1Char(')');
    if (((Snimac->GetRecData(15, 0xFF) >> 4) & 0x0F) == 1)
        text += QStringLiteral(" - ") + LngText(lngSoubor, QStringLiteral("Relay/Control/OnlyHoldStates"));
    PopisFunkce = text;
    if (!Kanal)
        return 0;
    // Mask 0x05 returns 3 for index 2, while index 1 falls through to the base result.
    if (Kanal->Index >= 0 && Kanal->Index < 8 && ((Snimac->GetRecData(7, 0xFF) >> Kanal->Index) & 1))
        return Kanal->Index + 1;
    return base;
}

int32_t TZRF8ElementRelay8::DejTyp(TZRF8Object *Kanal, bool ObjMsgType)
{
    if (!Kanal)
        return -1;
    // The stored configuration takes precedence; ObjType is used only when there is none.
    const int32_t type = Kanal->MemConfig.empty() ? Kanal->ObjType : Kanal->MemConfig[0];
    if (ObjMsgType)
        return type == 1 ? 1 : 0;
    // Both bits 7 and 4 of byte 1 must be set: 0x90 passes, 0x80 does not.
    if (type == 1 && FamilyCode() == 0xA1 && Kanal->MemConfig.size() >= 2 && (Kanal->MemConfig[1] & 0x90) == 0x90)
        return 6;
    if (Kanal->Index < -999 && Kanal->MemConfig.size() >= 3)
        return Kanal->MemConfig[2];
    return -1;
}

int32_t TZRF8ElementRelay8::KompatibilniTyp(TZRF8Object *, TZRF8Object *InKanal)
{
    if (!InKanal || !InKanal->Parent)
        return 0;
    const int32_t t = InKanal->Parent->DejTyp(InKanal, false);
    // The decision rests on the sender's type alone; the receiving channel plays no part.
    return ((t >= 0 && t <= 7) || t == 13) ? 1 : 0;
}

namespace {

const QString kSenderPrefix = QStringLiteral("Relay/Sens/");
constexpr uint8_t kUnitWatt = 16;

// A relay output (object type 1) of a module that sends its outputs' states.
bool IsSendingOutput(const TZRF8ElementRelay8 &relay, const TZRF8Object *o)
{
    if (!o || relay.FamilyCode() != 0xA1)
        return false;
    const int32_t type = o->MemConfig.empty() ? o->ObjType : o->MemConfig[0];
    return type == 1;
}

} // namespace

QString TZRF8ElementRelay8::DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec)
{
    if (!Kanal || !ATxRec || FamilyCode() != 0xA1)
        return QStringLiteral("?");
    const QString text = TUniSensDesc::DejVstupPopis(Kanal, ATxRec, kSenderType, kSenderPrefix);
    // An empty text from the helper is replaced, so callers get "?" and never a blank.
    return text.isEmpty() ? QStringLiteral("?") : text;
}

QString TZRF8ElementRelay8::DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &LastMsgData, int32_t DataLength)
{
    if (!IsSendingOutput(*this, Kanal))
        return QStringLiteral("?");
    const QString text = TUniSensDesc::DejPopisStavuKanalu(Kanal, LastMsgData, DataLength, kSenderType, kSenderPrefix);
    return text.isEmpty() ? QStringLiteral("?") : text;
}

int32_t TZRF8ElementRelay8::SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup)
{
    // On -1 Setup has not been touched, so its fields must not be relied on.
    if (!IsSendingOutput(*this, ASensObj))
        return -1;
    Setup.SensType = kSenderType;
    Setup.LngPath = kSenderPrefix;
    Setup.ImageFile = TSensPanelModel::GetDefImgFile(ID);
    Setup.Aspect100 = 100;
    Setup.UnitCaption = UnitCodeToStr(kUnitWatt, 3);
    return 1;
}

// A null object or record matches whatever the open panel holds, so a call with both null saves
// the panel's own record. A panel without a record is passed over.
int32_t TZRF8ElementRelay8::ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec)
{
    // The open panel writes the record it edits; any other record gets a new link's defaults.
    if (TSensPanelModel *panel = TSensPanelModel::Of(this);
        panel && (!ASensObj || ASensObj == panel->SensObj()) && (!ATxRec || ATxRec == panel->TxRec()) && panel->TxRec())
        return panel->TxRecUpdate() == 1 ? 1 : -1;
    // Only -2 is treated as failure here; other results are reported as 1.
    return TUniSensDesc::TxRecNew(ASensObj, ATxRec) == -2 ? -1 : 1;
}
