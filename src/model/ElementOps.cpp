// Base bodies of the element operations that device kinds override: what a kind inherits when
// it does not describe links, states or panels itself, and the element's tree images. Names and
// places are in ElementNames.cpp, capabilities in ElementFirmware.cpp, repeater, LFB objects and
// object commands in ElementExtras.cpp; the sender panels belong to the window layer.
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/AppSetup.h"
#include "model/DeviceRefusals.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/LinkRecord.h"
#include "model/SenderDescription.h"
#include "model/InitRecord.h"
#include "model/StateMessage.h"

#include <algorithm>
#include <set>

namespace {

// Supplies the answers an element gives when its device kind has none of its own, and builds the
// images, texts and filter data that the trees show. TreeCacheUpdate drives the tree part: it
// works out one state image for the device, then hands it to the helpers that refine it channel by
// channel. DejSnimac, DejVstupPopis and DejTyp turn a link record and its sender into text, and
// lean on each other through the sender channel's Parent. ReplaceIDinLink walks the link table
// from PrvniTx and is the routine here that edits it. Negative results mostly mean "not possible"
// or "not known".
QString hexN(uint32_t v, int digits) { return QStringLiteral("%1").arg(v, digits, 16, QChar('0')).toUpper(); }

// Index + 1 of the channel when its bit is in the record's channel mask (byte 7), else 0.
int32_t channelInMask(const TZRF8TxRec *rec, const TZRF8Object *Kanal)
{
    // The mask is one byte, so an index outside 0 to 7 has no bit and counts as not addressed.
    // Index 2 with mask 0x04 gives 3; the added 1 keeps channel 0 apart from the answer 0.
    if (!Kanal || Kanal->Index < 0 || Kanal->Index > 7)
        return 0;
    return (rec->GetRecData(7, 0xFF) & (1 << Kanal->Index)) ? Kanal->Index + 1 : 0;
}

// Mode bits of OutputLinkAble.
constexpr int32_t kOlaRetrMask = 0x06; // bits 1-2: repeater links are asked for
// With bit 1 set, OutputLinkAble ends with -3 when no channel or repeater link was found, instead
// of going on to the general codes -8 and -9.
constexpr int32_t kOlaRetrOnly = 0x02; // bit 1
constexpr int32_t kOlaSearch = 0x10;   // bit 4: any channel will do

} // namespace

void TZRF8Element::TreeCacheGenText(int32_t &nImageIndex, QString &text)
{
    // The default image is the same 19 that TreeCacheUpdate gives a transmitter-only search
    // result. Callers preset the index to -1, so an override that leaves it alone yields no image
    // of its own.
    nImageIndex = 19;
    text = Nazev(-1, true);
}

int32_t TZRF8Element::PriorityAble(int32_t ObjIndex)
{
    // The result is graded: -1 when priorities cannot be used, 0 when the device could but its
    // link table or mode does not allow it now, then 3 or 2 by the connection state.
    if (IsTxOnly())
        return -1;
    bool able = false;
    // A negative ObjIndex accepts the first channel that qualifies, otherwise just the channel
    // with that index is tested.
    for (TZRF8Object *o = Objects; o && !able; o = o->Dalsi) {
        if (ObjIndex >= 0 && o->Index != ObjIndex)
            continue;
        // The top two bits of the second configuration byte must be exactly 10, so 0x80 to 0xBF
        // pass while 0xC0 and 0x40 fail. A configuration that is not loaded fails the size test
        // first.
        able = o->MemConfig.size() >= 2 && (o->MemConfig[1] & 0xC0) == 0x80;
    }
    if (!able)
        return -1;
    if (MemTx.Mem.size() < 16 || CMDIMode != CMDIModes::Normal)
        return 0;
    // Off, lost and open menu are the states that give 3; any other state, an active connection
    // included, gives 2.
    if (CMDIState == stCMDIOff || CMDIState == stCMDILost || CMDIState == stCMDIActiveMenu)
        return 3;
    return 2;
}

// ---------------------------------------------------------------------------------------
// Tree images by state (tree slot 1)

namespace {

// The state image of a device (-1 for none): its session's state while it is configurable
// over the air, else what its mode or list tells. A refusal is not in it (see RefusedImage).
int32_t DeviceStateImage(TZRF8Element *e)
{
    // Stays -1, no state image, for an element that is neither real nor virtual nor in the further
    // list, and for a real one in a mode not named below.
    int32_t s = -1;
    if (e->IsRealDevice()) {
        if (e->CMDIMode == CMDIModes::Normal) {
            // The order of the tests decides: exactly 8 is caught before the masks, and the high
            // bits win over the low ones. So 0x08 gives 2, 0x13 gives 5, 0x03 gives 3, and 0x100,
            // which has no bit in the low byte, gives 6.
            const int32_t v = e->LastElementState;
            if (v <= 0)
                s = 0;
            else if (v == 8)
                s = 2;
            else if (v & 0xF0)
                s = 5;
            else if (v & 7)
                s = 3;
            else
                s = 6;
            // The connection state comes second on purpose of precedence: it overwrites the image
            // from the memories, so a lost device shows 6 even when its last state was good.
            switch (e->CMDIState) {
            case stCMDILost:
            case stCMDINoBaseID:
                s = 6;
                break;
            case stCMDIDeviceLock:
                s = 11;
                break;
            case stCMDIActiveMenu:
                s = 10;
                break;
            case stCMDIBadPass:
                s = 9;
                break;
            default:
                break;
            }
        } else if (e->CMDIMode == CMDIModes::Battery || e->CMDIMode == CMDIModes::TxOnly) {
            s = 2;
        } else if (e->CMDIMode == CMDIModes::Control) {
            s = 0;
        }
    } else if (e->IsVirtualDevice()) {
        s = 1;
    } else if (e->IsInArray(ElementList::Further)) {
        s = 4;
    }
    return s;
}

// The state image s of the device (channel < 0) or of its channel, with a refusal shown: the
// memories' states cannot show it (a refused read leaves its memory unread, which the OR of the
// states hides under the others; a refused write is read back as read). A connection state
// (lost, locked, the menu open, a wrong password) stays, as does any image of a device that is
// not configurable over the air.
int32_t RefusedImage(const TZRF8Element *e, int32_t s, int32_t channel)
{
    if (!e->IsRealDevice() || e->CMDIMode != CMDIModes::Normal || s == 6 || s == 9 || s == 10 || s == 11)
        return s;
    // A negative channel asks about the device as a whole, an index about that channel, which lets
    // one refused channel be marked while its neighbours keep their state.
    return DeviceRefusalStands(*e, channel) ? kRefusedStateImage : s;
}

// The image of a device found by a search, from what its base bytes 26-29 tell.
void SetSearchResultImage(TZRF8Element *e)
{
    const TBytes &base = e->MemBase.Mem;
    // The four bytes are read lowest first. With fewer than 30 bytes v stays 0, which still sets
    // flag 2 because bit 4 is clear, so such a device gets image 34.
    uint32_t v = 0;
    if (base.size() >= 30)
        v = uint32_t(base[26]) | (uint32_t(base[27]) << 8) | (uint32_t(base[28]) << 16) | (uint32_t(base[29]) << 24);
    uint32_t flags = 0;
    if ((v & 0xC0000000u) == 0x40000000u)
        flags |= 8;
    if (v & 0x20)
        flags |= 4;
    if (!(v & 0x10))
        flags |= 2;
    if (v & 0xFF0000)
        flags |= 1;
    // The low three flags pick the image: 0 to 3 index the table, and flag 4 leads to 36 whatever
    // the other two say. For v = 0x40010010 the flags are 8 and 1, which gives 6 as the first
    // image and 33 as the second.
    static const int32_t kImages[4] = {32, 33, 34, 35};
    const uint32_t low = flags & 7;
    e->TreeCacheSetImage((flags & 8) ? 6 : -1, low < 4 ? kImages[low] : 36, e->TreeCacheOverlayIndex);
}

// The channels' filter data, images and texts; a channel's own state refines the device's
// state image s.
void UpdateChannelCaches(TZRF8Element *e, int32_t s, uint32_t treeType, bool search)
{
    for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
        // A channel without a place of its own may get null here; its PlaceData then stands in, so
        // the place and groups below are taken from one and the same source.
        const TZRF8Place *place = e->GetUmisteni(o->Index, false);
        if (!place)
            place = &o->PlaceData;
        // The low 12 bits of the device type make room for the channel's ObjType: type 0x1C0000
        // with ObjType 97 becomes 0x1C0061. A tree grouped by type can thus tell the channels of
        // one device apart.
        o->TreeCacheSetFilterData(TEIOClass::TreeCacheGenPlaceID(e->DeviceGroup(), place),
                                  (treeType & 0xFFFFF000u) | (uint32_t(o->ObjType) & 0xFFF),
                                  place->DefGroup | (uint32_t(place->UserGroup) << 8));
        int32_t os = s;
        // Only these device images are refined; connection and mode images pass to the channels
        // unchanged. A channel with no state bits turns 3 into 14 and 5 into 15, which separates
        // it from the channel that caused the device's state, while 2 stays 2.
        if ((s == 2 && e->CMDIMode == CMDIModes::Normal) || s == 3 || s == 5) {
            const int32_t w = o->LastObjectState;
            if (w & 0xF0)
                os = 5;
            else if (w & 7)
                os = 3;
            else if (s == 3)
                os = 14;
            else if (s == 5)
                os = 15;
        }
        int32_t oi = -1;
        QString ot;
        o->TreeCacheGenText(oi, ot);
        // A search result has no channel state to show, so its channels get the fixed image 3 and
        // the generated image oi is dropped. The text is still set.
        if (search)
            o->TreeCacheSetImage(-1, 3, o->TreeCacheOverlayIndex);
        else
            o->TreeCacheSetImage(RefusedImage(e, os, o->Index), oi, o->TreeCacheOverlayIndex);
        o->TreeCacheSetText(ot);
    }
}

// The LFB and virtual channels stand under the device's own place and groups.
void UpdateExtraChannelCaches(TZRF8Element *e, uint32_t treeType, uint32_t devGroups)
{
    // These channels pass -1 as the state image: neither the device's state nor a refusal is shown
    // on them.
    for (TZRF8Object *o = e->LFBObjects; o; o = o->Dalsi) {
        o->TreeCacheSetFilterData(TEIOClass::TreeCacheGenPlaceID(e->DeviceGroup(), &e->Umisteni),
                                  (treeType & 0xFFFFF000u) | (uint32_t(o->ObjType) & 0xFFF), devGroups);
        int32_t oi = -1;
        QString ot;
        o->TreeCacheGenText(oi, ot);
        o->TreeCacheSetImage(-1, oi, o->TreeCacheOverlayIndex);
        o->TreeCacheSetText(ot);
    }
    for (TZRF8Object *o = e->VirtObjects; o; o = o->Dalsi) {
        // Virtual channels stand in the trees under their device's place and type like the
        // device's other channels (without these values a tree grouped by type or place shows
        // them under an empty branch).
        o->TreeCacheSetFilterData(TEIOClass::TreeCacheGenPlaceID(e->DeviceGroup(), &e->Umisteni),
                                  (treeType & 0xFFFFF000u) | (uint32_t(o->ObjType) & 0xFFF), devGroups);
        // Other virtual types leave with just their filter data set; their image and text are not
        // touched here.
        if (o->ObjType != 15)
            continue;
        // Bit 7 of the second configuration byte selects image 42. A configuration shorter than
        // two bytes counts as not active and shows 41.
        const bool active = o->MemConfig.size() >= 2 && (o->MemConfig[1] & 0x80);
        o->TreeCacheSetImage(-1, active ? 42 : 41, o->TreeCacheOverlayIndex);
        o->TreeCacheSetText(LngText(e->lngSoubor, QStringLiteral("RetrSens/TxFnc01")) + QLatin1Char(' ') +
                            e->RetrConfigGetString());
    }
}

} // namespace

bool TZRF8Element::TreeCacheUpdate(int32_t nMode)
{
    // Mode -2 is passed down to the base class and to the channels in Objects, and nothing is
    // recomputed. Other values below -1 are refused with false; -1 and above run the full rebuild.
    if (nMode == -2) {
        TEIOClass::TreeCacheUpdate(-2);
        for (TZRF8Object *o = Objects; o; o = o->Dalsi)
            o->TreeCacheUpdate(-2);
        return true;
    }
    if (nMode < -1)
        return false;

    // The virtual GetTreeDeviceType is asked once, and the same value serves the device and the
    // channel helpers, which keeps the channels under the type branch of their device.
    const uint32_t treeType = uint32_t(GetTreeDeviceType());
    const uint32_t devGroups = Umisteni.DefGroup | (uint32_t(Umisteni.UserGroup) << 8);
    TreeCacheSetFilterData(TreeCacheGenPlaceID(DeviceGroup(), &Umisteni), treeType, devGroups);

    const int32_t s = DeviceStateImage(this);

    const bool search = IsInArray(ElementList::SearchResults);
    int32_t image = -1;
    QString text;
    TreeCacheGenText(image, text);
    TreeCacheSetText(text);
    // This test has to stand before the general search case, because SetSearchResultImage would
    // judge a transmitter by base bytes.
    if (search && IsTxOnly()) {
        TreeCacheSetImage(-1, 19, TreeCacheOverlayIndex);
    } else if (search) {
        SetSearchResultImage(this);
    } else {
        TreeCacheSetImage(RefusedImage(this, s, -1), image, TreeCacheOverlayIndex);
    }

    // The plain state s is handed on, not the image with the refusal in it. UpdateChannelCaches
    // asks RefusedImage for each channel index itself, so a refusal on one channel does not colour
    // the others through s.
    UpdateChannelCaches(this, s, treeType, search);
    UpdateExtraChannelCaches(this, treeType, devGroups);
    return true;
}

QString TZRF8Element::GetDebugCFGMEMString() { return QString(); }

int32_t TZRF8Element::GetTreeDeviceType() { return GetFC(0xFF8000); }

// The base kind cannot create a link record; null tells the caller that none was made.
TZRF8TxRec *TZRF8Element::NewSens(TZRF8Object *, TZRF8Object *) { return nullptr; }

int32_t TZRF8Element::SensEdit(TZRF8TxRec *, TZRF8Object *) { return -1; }

int32_t TZRF8Element::ReplaceIDinLink(TZRF8ReplaceIDSetup *aReplaceSetup)
{
    // The walk takes the first unhandled record whose ID is in the origin list, acts on it or
    // merely describes the result when the setup is not Active, and reports one result text for
    // it. The return value is 0 in either case.
    if (!aReplaceSetup)
        return 0;
    // Records handled and clones made in this walk are never taken again: a clone or a new ID
    // may land anywhere in the table and could otherwise be handled over and over.
    std::set<const TZRF8TxRec *> done;
    // Each pass starts again at PrvniTx, since cloning or deleting can change the chain that a
    // kept Dalsi pointer would follow. It ends because a pass adds a record to done and finds no
    // further match at last.
    for (;;) {
        TZRF8TxRec *rec = PrvniTx;
        int32_t idx = -1;
        for (; rec; rec = rec->Dalsi) {
            if (rec->HoldsNoLink() || done.count(rec))
                continue;
            idx = aReplaceSetup->IndexOfOriginID(rec->GetID());
            if (idx >= 0)
                break;
        }
        if (!rec)
            break;
        // Marked before the ID changes. With A to B and B to C both in the list, a record moved
        // from A to B would otherwise match again in the next pass and end as C.
        done.insert(rec);
        const int32_t newID = aReplaceSetup->GetNewID(idx);
        TZRF8InitRec ir;
        // The description is taken while the record is still unchanged. The delete branch depends
        // on this, as it reports the record after DeleteSens has run on it.
        ir.SetRecFromTxRec(rec, true, false, true, -1);
        const bool active = aReplaceSetup->Active;
        switch (aReplaceSetup->Mode) {
        case eridsREPLACE:
            // When active, the record is changed first and described again, so the result shows
            // the new ID. When not active, only ir is altered and rec is left as it is.
            if (active) {
                rec->SetID(newID);
                rec->State = TXREC_EDIT;
                ir.SetRecFromTxRec(rec, true, false, true, 1);
            } else {
                ir.recState = TXREC_EDIT;
                ir.SetRecDataTxRecID(newID);
                ir.EncodeRec(1);
            }
            break;
        case eridsCLONE:
            if (active) {
                TZRF8TxRec *clone = NewCloneSens(rec, newID, TXREC_EDIT);
                // If no clone could be made, ir keeps the description of the source record, and
                // that is what the result reports.
                if (clone) {
                    done.insert(clone);
                    ir.SetRecFromTxRec(clone, true, false, true, 1);
                }
            } else {
                ir.recState = TXREC_NEWx;
                ir.recIndex = -1;
                ir.SetRecDataTxRecID(newID);
                ir.EncodeRec(1);
            }
            break;
        case eridsDELETE:
            if (active) {
                const int32_t r = DeleteSens(rec, false, true, true);
                // Codes 1 and 2 are marked OK and 254 and 255 ERR; any other code leaves the text
                // without a mark.
                if (r == 1 || r == 2)
                    ir.InitDataStr += QStringLiteral("OK.");
                else if (r == 254 || r == 255)
                    ir.InitDataStr += QStringLiteral("ERR!");
            } else {
                ir.recState = TXREC_DELE;
                ir.EncodeRec(1);
            }
            break;
        }
        aReplaceSetup->AddResult(ir.InitDataStr, idx);
    }
    return 0;
}

int32_t TZRF8Element::CheckAdvanceFnc(int32_t, int32_t) { return 0; }

// Online is a copy here, so the caller does not learn that NastaveniEx turned it off. A caller
// that needs to know must use NastaveniEx.
int32_t TZRF8Element::Nastaveni(bool Online, int32_t) { return NastaveniEx(Online, true); }

int32_t TZRF8Element::NastaveniEx(bool &Online, bool RqStateObj)
{
    // Forces the capability flags to be worked out again from the memories as they are now,
    // instead of taking the stored ones. The method returns 0 when the settings may open and 2
    // after the warning.
    GetFWParams(true);
    if (IsVirtualDevice() || !IsRCAvailable())
        Online = false;
    const QString cr(QChar('\r'));
    // Reasons are collected rather than returned one at a time, so a single warning names
    // everything that still has to be loaded.
    QString problems;
    if (MemBase.Length < 24)
        problems += cr + QStringLiteral("Není načtena základní pamět přístroje! Not loaded base memory device!");
    int32_t n = 0;
    for (TZRF8Object *o = Objects; o; o = o->Dalsi) {
        // The number in the message is the position in the list counted from 1, not the channel's
        // Index.
        ++n;
        if (o->MemConfig.size() < 2)
            problems += cr + QStringLiteral("Není načteno nastavení kanálu ") + QString::number(n) +
                        QStringLiteral("!") + QStringLiteral("Not Loaded setting channel ") + QString::number(n) +
                        QStringLiteral("!");
    }
    if (RqStateObj) {
        n = 0;
        for (TZRF8Object *o = Objects; o; o = o->Dalsi) {
            ++n;
            if (o->MemState.empty())
                problems += cr + QStringLiteral("Není načten stav kanálu ") + QString::number(n) + QStringLiteral("!") +
                            QStringLiteral("Not loaded state of channel ") + QString::number(n) + QStringLiteral("!");
        }
    }
    if (CMDIState == stCMDILogin || CMDIState == stCMDILogout || CMDIState == stCMDIConnect)
        problems += cr + QStringLiteral("Probíhá komunikace s přístrojem! Now there is communication with the device!");
    // This reset runs before the problems are judged, so the state goes to off even when the call
    // then ends with 2.
    if (Online && (CMDIState == stCMDILost || CMDIState == stCMDIActiveMenu))
        CMDIState = stCMDIOff;
    if (problems.isEmpty())
        return 0;
    Prompt().Ask(TPromptKind::Warning, QString(),
                 QStringLiteral("Nelze otevřít nastavení protože (Unable to open settings because): ") + problems,
                 TPromptAnswer::Ok);
    return 2;
}

int32_t TZRF8Element::DejSnimac(TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal, QString &PopisFunkce)
{
    // The text is cleared first, so a record that is not recognised leaves it empty along with -1.
    // Otherwise the result is 0 for no particular channel or the channel number counted from 1.
    PopisFunkce.clear();
    if (!Snimac || Snimac->GetMsgType() == 0x0F)
        return -1;
    const int32_t fnc = Snimac->GetFnc();
    auto b = [Snimac](int32_t i) { return Snimac->GetRecData(i, 0xFF); };
    if (fnc == 1) {
        PopisFunkce = LngText(QStringLiteral("TxFnc01"));
        // The clear low bits of byte 15 give the size of the ID group: 0xF8 has three, so 8 IDs,
        // 0xFC has two, so 4, and 0xFE has one, so 2. Other values add no note.
        switch (b(15)) {
        case 0xF8:
            PopisFunkce += QStringLiteral(" {8xID}");
            break;
        case 0xFC:
            PopisFunkce += QStringLiteral(" {4xID}");
            break;
        case 0xFE:
            PopisFunkce += QStringLiteral(" {2xID}");
            break;
        default:
            break;
        }
        const TZRF8Element *owner = Snimac->Prvek;
        const int32_t kind = b(9) & 0xC3;
        if (owner && owner->IsFWParam(0x200, 0x200) && (kind == 0x42 || kind == 0x41)) {
            // Bytes 9 to 11 form one 24-bit value. When its low 16 bits are zero the record names
            // no setting of its own, and the device's value from GetRetrID is shown instead.
            int32_t r = (b(9) << 16) | (b(10) << 8) | b(11);
            if ((r & 0xFFFF) == 0 && owner->MemBase.Length >= 32 && owner->MemBase.Mem.size() >= 32) {
                r = GetRetrID(false, -1);
                // Bits 22 and 23 must read 01, as in 0x420000 or 0x410000. Otherwise the
                // "disabled" note is added and r is zeroed, which keeps the second bracket below
                // from being added as well.
                if (((uint32_t(r) >> 22) & 3) != 1) {
                    PopisFunkce +=
                        QStringLiteral(" (") + LngText(QStringLiteral("RetrSens/RetrIsDisabled")) + QLatin1Char(')');
                    r = 0;
                }
            }
            if (r & 0xFFFF)
                PopisFunkce += QStringLiteral(" (") + RetrConfigToStr(r, true) + QLatin1Char(')');
        }
        return 0;
    }
    QString text;
    if (SnimacOBJ && SnimacOBJ->Parent)
        text = SnimacOBJ->Parent->DejVstupPopis(SnimacOBJ, Snimac);
    text += QStringLiteral(" -> ");
    // The bracket stays open on purpose of the cases below, which close it with or without a colon
    // and more text.
    const QString priority =
        LngText(QStringLiteral("SensPriority/Priority")) + QStringLiteral(" (T:") + QString::number(b(9));
    switch (fnc) {
    case 0:
        if (Snimac->GetMsgType() == 0x0D) {
            PopisFunkce = LngText(QStringLiteral("DestSens/TxFnc01"));
            if (!Snimac->GetAck())
                PopisFunkce +=
                    QStringLiteral(" (") + LngText(QStringLiteral("DestSens/DestAckDisabled")) + QLatin1Char(')');
            if (!Kanal)
                return 0;
            // With a channel given the result is at least 1: the channel's own number if its mask
            // bit is set, else 1.
            const int32_t hit = channelInMask(Snimac, Kanal);
            return hit ? hit : 1;
        }
        PopisFunkce = QStringLiteral("-");
        return 0;
    case 5:
    case 6:
        // Function 6 has one fixed text, while function 5 is read as set or clear from byte 10
        // being nonzero or zero.
        PopisFunkce = text + priority + QStringLiteral("): ") +
                      (fnc == 6 ? LngText(QStringLiteral("SensPriority/SetClear"))
                                : LngText(b(10) != 0 ? QStringLiteral("SensPriority/Set")
                                                     : QStringLiteral("SensPriority/Clear"))) +
                      QStringLiteral(" (R:") + QString::number(b(10)) + QLatin1Char(')');
        return channelInMask(Snimac, Kanal);
    case 7:
        PopisFunkce = text + priority + QLatin1Char(')');
        return 0;
    case 12:
    case 13:
    case 14:
    case 15: {
        QStringList fields;
        // Byte 11 holds two bits per field, one in each nibble. Low bit alone shows the value from
        // byte 10, high bit alone shows 0, both or neither show a dash. Bytes 0x25 and 0x48 give
        // "[2] (R:5/0/-/-)".
        for (int32_t i = 0; i < 4; ++i) {
            const bool high = b(11) & (0x80 >> i);
            const bool low = b(11) & (0x08 >> i);
            fields << (low && !high ? QString::number(b(10) & 0x0F)
                                    : (high && !low ? QStringLiteral("0") : QStringLiteral("-")));
        }
        PopisFunkce = text + priority + QStringLiteral("): ") + QStringLiteral(" Variable set") + QLatin1Char('[') +
                      QString::number(b(10) >> 4) + QLatin1Char(']') + QStringLiteral(" (R:") +
                      fields.join(QLatin1Char('/')) + QLatin1Char(')');
        return channelInMask(Snimac, Kanal);
    }
    default:
        return -1;
    }
}

QString TZRF8Element::DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec)
{
    if (!ATxRec)
        return QStringLiteral("(!1)");
    const int32_t recID = ATxRec->GetID();
    if (Kanal) {
        // Only 24 bits are compared, so higher bits kept in the channel's ID do not cause a
        // mismatch.
        if (recID != (Kanal->ID & 0xFFFFFF))
            return QStringLiteral("(mismatched ID!)");
        // A channel without a parent yields -1 and so falls into the mismatch answer. Type 15 is
        // tested on both sides before the comparison, because two equal 15s would pass it.
        const int32_t t = Kanal->Parent ? Kanal->Parent->DejTyp(Kanal, false) : -1;
        if (t == 15 || ATxRec->GetMsgType() == 15)
            return QStringLiteral("(objlink type!)");
        if (t != ATxRec->GetMsgType())
            return QStringLiteral("(mismatched type!)");
    }
    if (((uint32_t(recID) >> 16) & 0xFF) == 4) {
        if (recID == 0x040000)
            return TUniSensDesc::DejVstupPopis(Kanal, ATxRec, 2048, QStringLiteral("Base/SensLFB/LFB0000/"));
        return QStringLiteral("?");
    }
    // In service mode the raw values are shown: type 0xD with bytes 4 to 6 of 01, 0A and FF reads
    // "D/010AFF".
    if (AppSetup.Service)
        return hexN(uint32_t(ATxRec->GetMsgType()) & 0xF, 1) + QLatin1Char('/') +
               hexN(uint32_t(ATxRec->GetRecData(4, 0xFF)), 2) + hexN(uint32_t(ATxRec->GetRecData(5, 0xFF)), 2) +
               hexN(uint32_t(ATxRec->GetRecData(6, 0xFF)), 2);
    return QStringLiteral("?");
}

int32_t TZRF8Element::DejTyp(TZRF8Object *Kanal, bool ObjMsgType)
{
    if (!Kanal)
        return -1;
    if (ObjMsgType)
        return Kanal->MemConfig.empty() ? 0 : Kanal->MemConfig[0];
    // Without ObjMsgType, only channels with an index of -1000 or lower have a type here, in their
    // third configuration byte. Ordinary channels get -1, which KompatibilniTyp then finds
    // incompatible.
    if (Kanal->Index <= -1000)
        return Kanal->MemConfig.size() > 2 ? Kanal->MemConfig[2] : 0;
    return -1;
}

QString TZRF8Element::DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &LastMsgData, int32_t DataLength)
{
    if (!Kanal || DataLength == 0 || LastMsgData.empty())
        return QStringLiteral("?");
    const int32_t len = StateMsgLength(LastMsgData, DataLength);
    // An empty result means there is nothing to describe, "?" that there is no data. The mask 0x8F
    // keeps bit 7, so for type 5 the byte 0x15 matches but 0x95 does not.
    if (len > 5 && LastMsgData.size() > 1 && IsDbgFcnEnabled()) {
        const int32_t t = Kanal->DejTyp(false);
        if (t >= 0 && t <= 14 && t == (LastMsgData[1] & 0x8F))
            return StateMsgDataHex(LastMsgData, len);
    }
    return QString();
}

int32_t TZRF8Element::KompatibilniTyp(TZRF8Object *Kanal, TZRF8Object *InKanal)
{
    if (!InKanal || !InKanal->Parent)
        return 0;
    // The receiver is the element that owns Kanal; without one this element is asked.
    const TZRF8Element *receiver = (Kanal && Kanal->Parent) ? Kanal->Parent : this;
    return receiver->IsUSMCompatibleMsgType(InKanal->Parent->DejTyp(InKanal, false)) ? 1 : 0;
}

int32_t TZRF8Element::ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec)
{
    if (!ASensObj || !ATxRec)
        return -1;
    const uint32_t id = uint32_t(ASensObj->ID);
    // The ID goes into bytes 0 to 2 with the high byte first, so 0x123456 is split into 12, 34 and
    // 56.
    ATxRec->SetRecData(0, int32_t(id >> 16));
    ATxRec->SetRecData(1, int32_t(id >> 8));
    ATxRec->SetRecData(2, int32_t(id));
    ATxRec->SetRecData(3, 0x80);
    ATxRec->SetRecData(4, ASensObj->ObjType == 97 ? 8 : (ASensObj->ObjType == 98 ? 12 : 15));
    ATxRec->SetRecData(5, 0);
    ATxRec->SetRecData(6, 0);
    return 1;
}

int32_t TZRF8Element::SnimacPanelSetup(TZRF8Object *, TSensPanelSetup &) { return -1; }

int32_t TZRF8Element::OutputLinkAble(TZRF8Object *AObj, int32_t aMode)
{
    // A result of 0 or more is the index of a usable channel. Negative codes say why there is
    // none, except -2, which says that a repeater link is possible instead.
    if (!TxMemAble())
        return -10;
    const int32_t devType = GetFC(0xFF8000);
    auto qualifies = [&](TZRF8Object *o) {
        // Types 1 to 63 qualify apart from 8 and 25. Type 67 on device type 0x1C0000 also needs an
        // existing link or the debug functions. Anything else passes only as channel 0 of 0x8C0000
        // when repeater links are asked for.
        const int32_t t = DejTyp(o, true);
        if (t >= 1 && t <= 63)
            return t != 8 && t != 25;
        if (t == 67)
            return devType != 0x1C0000 || PrvniTx != nullptr || IsDbgFcnEnabled();
        return devType == 0x8C0000 && o->Index == 0 && (aMode & kOlaRetrMask) != 0 && IsFWParam(0x200);
    };
    // The channel asked for is preferred; the search over the rest happens only if it fails and
    // the mode allows it.
    if (AObj && qualifies(AObj))
        return AObj->Index;
    if (aMode & kOlaSearch)
        for (TZRF8Object *o = Objects; o; o = o->Dalsi)
            if (qualifies(o))
                return o->Index;
    const int32_t r = GetRetrID(false, -1);
    if ((aMode & kOlaRetrMask) && r > 0) {
        // The mask drops bits 18 to 21 before comparing, so 0x5E1234 still counts as 0x420000.
        const int32_t top = r & 0xC30000;
        if (top == 0x420000 || top == 0x410000)
            return -2;
    }
    if (aMode & kOlaRetrOnly)
        return -3;
    return PrvniTx ? -8 : -9;
}
