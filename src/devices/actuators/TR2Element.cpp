/*
 * Serves a device with two inputs (channels 0 and 1) and two relay outputs (2 and 3), whose links
 * can pair an input with a relay. NewSens checks the records of this device and, for an input,
 * those of the partner, then writes this device's half of the pair. Message type 0xF marks such a
 * record, and DejSnimac and ZapisSnimacData branch on it. DejTyp derives a channel's role from its
 * index, and the input descriptions build on that. Other records and labels go to the base class.
 */
#include "devices/actuators/TR2Element.h"

#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "devconfig/DeviceWindows.h"
#include "devices/actuators/TR2PairModel.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "model/SenderDescription.h"
#include "model/SensPanelModel.h"

namespace {

const QString kSensPrefix = QStringLiteral("Base/Sens/");

// The channel's object type without bit 7: as configured, else as the catalogue made it.
int32_t ObjKind(const TZRF8Object *o) { return (o->MemConfig.empty() ? o->ObjType : o->MemConfig[0]) & 0x7F; }

// A live record of the pair type (not free, not deleted).
bool LivePair(const TZRF8TxRec *r) { return !r->HoldsNoLink() && r->Delka >= TXREC_SLOT && r->GetMsgType() == 0xF; }

// Masks to 24 bits and pads with zeros, so 0x1A2B gives 001A2B. The unsigned cast keeps a minus
// sign out of the text.
QString Hex6(int32_t v) { return QStringLiteral("%1").arg(uint32_t(v) & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper(); }

} // namespace

TZRF8ElementTR2::TZRF8ElementTR2(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTR2) {}

bool TZRF8ElementTR2::IsPairRecord(const TZRF8TxRec *rec)
{
    return rec && rec->Prvek && rec->Prvek->ElementClassType == ectTR2 && rec->GetMsgType() == 0xF;
}

int32_t TZRF8ElementTR2::PriorityAble(int32_t ObjIndex)
{
    if (IsTxOnly())
        return -1;
    // A negative index skips this check and asks about the device without naming a channel.
    if (ObjIndex >= 0 && !ObjectOfIndex(ObjIndex))
        return -1;
    if (MemTx.Mem.size() < 16 || CMDIMode != CMDIModes::Normal)
        return 0;
    if (CMDIState == stCMDIOff || CMDIState == stCMDILost || CMDIState == stCMDIActiveMenu)
        return 3;
    return 2;
}

QString TZRF8ElementTR2::Nazev(int32_t LabelID, bool Popis, bool PreEn, bool PreAuto)
{
    // A default caption is filled in only when a description is asked for; with Popis false an
    // empty name stays as the base class returns it.
    if (!Popis || LabelID < 0 || LabelID > 3)
        return TZRF8Element::Nazev(LabelID, Popis, PreEn, PreAuto);
    const QString stored = TZRF8Element::Nazev(LabelID, false);
    if (!stored.isEmpty())
        return stored;
    static const char *const kDefault[4] = {"TR2/Config/Input1", "TR2/Config/Input2", "TR2/Config/Output1",
                                            "TR2/Config/Output2"};
    return LngText(lngSoubor, QLatin1String(kDefault[LabelID]));
}

TZRF8TxRec *TZRF8ElementTR2::NewSens(TZRF8Object *Vystup, TZRF8Object *Vstup)
{
    if (!Vystup || !Vstup || !Vstup->Parent || Vystup->Parent != this)
        return nullptr;
    // One side must be an input and the other a relay. source is true when this device's own
    // channel is the input.
    const int32_t own = ObjKind(Vystup), other = ObjKind(Vstup);
    const bool source = own == kInputType && other == kRelayType;
    if (!source && !(own == kRelayType && other == kInputType))
        return nullptr;
    TZRF8Element *partner = Vstup->Parent;
    const int32_t partnerId = partner->ID & 0xFFFFFF;
    for (TZRF8TxRec *r = PrvniTx; r; r = r->Dalsi) {
        if (!LivePair(r))
            continue;
        // This channel is paired already, or the partner's channel is paired with this device.
        if ((r->GetRecData(5, 0x3F)) == Vystup->Index)
            return nullptr;
        if ((r->GetID() & 0xFFFFFF) == partnerId && r->GetRecData(4, 0x3F) == Vstup->Index)
            return nullptr;
    }
    if (source) {
        // The output is already the destination of another input's pair.
        for (TZRF8TxRec *r = partner->PrvniTx; r; r = r->Dalsi) {
            // The mask 0xFF takes in bit 7, so only records in which the partner's channel is the
            // destination match. One that names this very device and channel is the other half of
            // the same pair and does not block it.
            if (!LivePair(r) || r->GetRecData(5, 0xFF) != Vstup->Index)
                continue;
            if ((r->GetID() & 0xFFFFFF) != (ID & 0xFFFFFF) || r->GetRecData(4, 0x3F) != Vystup->Index)
                return nullptr;
        }
    }
    // The record is requested only after the checks, so a refused pair adds nothing to the link
    // memory.
    TZRF8TxRec *rec = NewTxRec(TXREC_SLOT, partnerId);
    if (!rec)
        return nullptr;
    rec->SetRecData(0, (partnerId >> 16) & 0xFF);
    rec->SetRecData(1, (partnerId >> 8) & 0xFF);
    rec->SetRecData(2, partnerId & 0xFF);
    rec->SetRecData(3, TR2Pair::NewFlags);
    rec->SetRecData(4, Vstup->Index);
    // Bit 7 marks the source: input 1 gives 0x81, relay 3 gives 0x03. DejSnimac reads the
    // direction and the channel back from this byte.
    rec->SetRecData(5, (source ? 0x80 : 0) | Vystup->Index);
    // The partner channel's object type (1 for a relay, 0x41 for an input), as the record's
    // layout has it.
    rec->SetRecData(6, other);
    rec->SetRecData(7, TR2Pair::NewPairFlags);
    rec->SetRecData(8, TR2Pair::NewTimeIndex);
    // This also clears the bytes from 10 on that DejSnimac reads as the route, so a new pair shows
    // none.
    for (int32_t i = 9; i < TXREC_SLOT; ++i)
        rec->SetRecData(i, 0);
    rec->State = TXREC_NEWx;
    return rec;
}

int32_t TZRF8ElementTR2::SensEdit(TZRF8TxRec *TxRec, TZRF8Object *SensObj)
{
    if (!TxRec || !SensObj)
        return -1;
    // A record with no element set is edited as belonging to this device.
    TZRF8Element *holder = TxRec->Prvek ? TxRec->Prvek : this;
    return ShowLinkWindow(QStringLiteral("TTR2SensPairForm"), *holder, *TxRec, *SensObj);
}

int32_t TZRF8ElementTR2::Nastaveni(bool Online, int32_t ObjIndex)
{
    const int32_t ready = NastaveniEx(Online, false);
    if (ready != 0)
        return ready;
    const int32_t r = ShowSetupWindow(QStringLiteral("TTR2SetupForm"), *this, Online, ObjIndex);
    // A negative window result is returned as 0, whereas a non-zero result of NastaveniEx is
    // passed on unchanged and no window opens.
    return r < 0 ? 0 : r;
}

int32_t TZRF8ElementTR2::DejSnimac(TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal, QString &PopisFunkce)
{
    if (!Snimac)
        return -1;
    if (Snimac->GetMsgType() != 0xF)
        return TZRF8Element::DejSnimac(Snimac, SnimacOBJ, Kanal, PopisFunkce);
    const bool source = Snimac->GetRecData(5, 0x80) != 0;
    QString text =
        LngText(lngSoubor, QStringLiteral("Base/Control/Object")) + QStringLiteral(" (") +
        LngText(lngSoubor, source ? QStringLiteral("Base/Control/Source") : QStringLiteral("Base/Control/Dest")) +
        QLatin1Char(')');
    // The shift leaves 24 bits, the width Hex6 prints; a value of zero is not shown.
    const int32_t r1 = int32_t(Snimac->GetRecDataLongWord(10, false, 0xFFFFFFFF) >> 8);
    const int32_t r2 = int32_t(Snimac->GetRecDataLongWord(13, false, 0xFFFFFFFF) >> 8);
    if (r1 != 0)
        text += QStringLiteral("   Route: ") + Hex6(r1);
    if (r2 != 0)
        text += QLatin1Char(',') + Hex6(r2);
    PopisFunkce = text;
    if (!Kanal)
        return 0;
    // One is added so that channel 0 gives 1 and stays distinct from the 0 returned when no
    // channel is passed; -1 means the record belongs to another channel.
    return Snimac->GetRecData(5, 0x3F) == Kanal->Index ? Kanal->Index + 1 : -1;
}

int32_t TZRF8ElementTR2::DejTyp(TZRF8Object *Kanal, bool ObjMsgType)
{
    if (!Kanal || Kanal->Index < 0 || Kanal->Index > 3)
        return -1;
    const bool input = Kanal->Index < 2;
    if (ObjMsgType)
        return input ? kInputType : kRelayType;
    // KompatibilniTyp looks for this 2 on the sender's side to accept its channel as an input.
    return input ? 2 : 15;
}

int32_t TZRF8ElementTR2::KompatibilniTyp(TZRF8Object *, TZRF8Object *InKanal)
{
    if (!InKanal || !InKanal->Parent)
        return 0;
    TZRF8Element *sender = InKanal->Parent;
    // The contact module's inputs report as inputs too, but it makes no pair record, so a pair
    // with one could never be written.
    if (sender->ElementClassType == ectTRnVEK)
        return 0;
    // Only the third byte of the ID counts: 0x84, 0x85 and 0x86 pass, so 0x851234 is compared as
    // 0x850000 and accepted.
    const int32_t family = sender->ID & 0xFF0000;
    if (family < 0x840000 || family > 0x860000)
        return 0;
    return sender->DejTyp(InKanal, false) == 2 ? 1 : 0;
}

QString TZRF8ElementTR2::DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec)
{
    // Outputs have no sender description of their own and take the base class text.
    if (Kanal && DejTyp(Kanal, true) == kInputType)
        return TUniSensDesc::DejVstupPopis(Kanal, ATxRec, kDescSensType, kSensPrefix);
    return TZRF8Element::DejVstupPopis(Kanal, ATxRec);
}

int32_t TZRF8ElementTR2::SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup)
{
    if (!ASensObj)
        return -1;
    Setup.SensType = kPanelSensType;
    Setup.LngPath = kSensPrefix;
    Setup.ImageFile = TSensPanelModel::GetDefImgFile(ID);
    Setup.Aspect100 = 100;
    return 1;
}

int32_t TZRF8ElementTR2::ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec)
{
    if (!ATxRec)
        return 1;
    // A pair record carries the partner's ID and channels: the sender part is not its own.
    if (IsPairRecord(ATxRec))
        return 1;
    // A panel that holds a record supplies the sender bytes itself; the fixed bytes below are
    // written only without one.
    if (TSensPanelModel *panel = TSensPanelModel::Of(this); panel && panel->TxRec()) {
        panel->TxRecUpdate(ASensObj, ATxRec);
        return 1;
    }
    // The channel's own ID is preferred; the device's ID is used only when no channel is given. It
    // is stored high byte first.
    const int32_t id = ASensObj ? ASensObj->ID & 0xFFFFFF : ID & 0xFFFFFF;
    ATxRec->SetRecData(0, (id >> 16) & 0xFF);
    ATxRec->SetRecData(1, (id >> 8) & 0xFF);
    ATxRec->SetRecData(2, id & 0xFF);
    ATxRec->SetRecData(3, 0xA2);
    ATxRec->SetRecData(4, 0x0F);
    ATxRec->SetRecData(5, 0);
    ATxRec->SetRecData(6, 0);
    return 1;
}
