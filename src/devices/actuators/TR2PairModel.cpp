/*
 * Takes one opened pair record, looks up its mirror in the partner device, and turns the two into
 * one set of editable fields that can be written back to both. The constructor works in a fixed
 * order: the analysis finds the IDs, channels and records of both sides, the field loading reads
 * from them, and the route lists need the IDs and the loaded route. Everything is held as seen
 * from the source side, whichever record was opened. Edits stay in the model until Apply, which
 * asks ApplyBlock first, has a missing record made, fills the source record and derives the
 * destination record from it.
 */
#include "devices/actuators/TR2PairModel.h"

#include "base/LanguageTexts.h"
#include "base/TypedNote.h"
#include "devconfig/LinkWindow.h"
#include "devconfig/TimeQuantize.h"
#include "devices/actuators/TR2Element.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "model/WindowTitle.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace TR2Pair {

QString TimeText(int32_t timeIndex)
{
    // In hundredths of a second, so 5.12 s steps add up exactly.
    const int64_t total = int64_t(std::max(timeIndex, 0)) * 512;
    // Zero is a bare "0"; index 60 gives 30720 hundredths, so 5 minutes and 720 left over, shown
    // as "5:07.20". The largest stored index, 255, gives "21:45.60", so hours appear only for
    // larger arguments.
    if (total == 0)
        return QStringLiteral("0");
    const int64_t hours = total / 360000;
    const int64_t minutes = (total / 6000) % 60;
    const int64_t hundredths = total % 6000;
    QString text;
    if (hours > 0)
        text += QString::number(hours) + QLatin1Char(':');
    if (minutes > 0)
        text +=
            (hours > 0 && minutes < 10 ? QStringLiteral("0") : QString()) + QString::number(minutes) + QLatin1Char(':');
    else if (hours > 0)
        text += QStringLiteral("00:");
    const bool before = !text.isEmpty();
    if (hundredths == 0)
        return text + QStringLiteral("00");
    // Seconds are padded to two digits only behind a minutes or hours part; alone, 512 hundredths
    // stay "5.12".
    if (before && hundredths < 1000)
        text += QLatin1Char('0');
    return text + QString::number(hundredths / 100) + QLocale().decimalPoint() +
           QStringLiteral("%1").arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

int32_t TimeIndexOfSeconds(double seconds)
{
    // A huge typed time is the longest; nothing shorter than one unit is stored.
    if (std::isinf(seconds) && seconds > 0)
        return TimeIndexMax;
    // The second taken off decides the unit: 6 s counts as 5 s and gives 1, while 6.2 s counts as
    // 5.2 s, just over one unit, and gives 2.
    const uint64_t n = QuantizeSeconds(seconds, TTimeQuant::CeilingLessSecond, 1.0 / 5.12);
    return int32_t(std::clamp<uint64_t>(n, 1, TimeIndexMax));
}

int32_t Rec24(const TZRF8TxRec &rec, int32_t first)
{
    return (rec.GetRecData(first, 0xFF) << 16) | (rec.GetRecData(first + 1, 0xFF) << 8) |
           rec.GetRecData(first + 2, 0xFF);
}

} // namespace TR2Pair

namespace {

using namespace TR2Pair;

// A mirror candidate must hold a link, be long enough for the bytes read here, and have the pair
// type.
bool LivePair(const TZRF8TxRec *r) { return !r->HoldsNoLink() && r->Delka >= TXREC_SLOT && r->GetMsgType() == 0xF; }

// Cut to 24 bits so that it compares with the three ID bytes of a record; -1 for no device matches
// none of them, as Rec24 is never negative.
int32_t DeviceId(const TZRF8Element *e) { return e ? e->ID & 0xFFFFFF : -1; }

// The type in the loaded configuration byte 0 goes before ObjType, which serves only while no
// configuration is there. Bit 7 is dropped either way.
int32_t ObjKind(const TZRF8Object *o) { return (o->MemConfig.empty() ? o->ObjType : o->MemConfig[0]) & 0x7F; }

QString Hex6(int32_t v) { return QStringLiteral("%1").arg(uint32_t(v) & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper(); }

// The route's repeaters in order (the non-zero ones of bytes 10-12 and 13-15).
std::vector<int32_t> RouteOf(const TZRF8TxRec &r)
{
    std::vector<int32_t> route;
    // Empty places are skipped, so a lone repeater gives the same route whether it stands in the
    // first or the second place.
    for (int32_t first : {10, 13})
        if (const int32_t id = Rec24(r, first))
            route.push_back(id);
    return route;
}

void Put24(TZRF8TxRec &r, int32_t first, int32_t v)
{
    r.SetRecData(first, (v >> 16) & 0xFF);
    r.SetRecData(first + 1, (v >> 8) & 0xFF);
    r.SetRecData(first + 2, v & 0xFF);
}

} // namespace

// The record's own holder goes before the passed device, because the record's own-channel byte is
// only meaningful in the device that holds it.
TTR2PairModel::TTR2PairModel(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj)
    : prvek_(TxRec && TxRec->Prvek ? TxRec->Prvek : Prvek), txRec_(TxRec), sensObj_(SensObj)
{
    Analyse();
    LoadFields();
    BuildRoutes();
}

void TTR2PairModel::Analyse()
{
    // Leaving here keeps analysis_ at -1, which stops LoadFields from reading the record and makes
    // ApplyBlock answer NoRecord.
    if (!txRec_ || !prvek_ || txRec_->Delka < TXREC_SLOT || txRec_->GetMsgType() != 0xF)
        return;
    TZRF8TxRec &rec = *txRec_;
    // Bit 7 of byte 5 tells the side. The opened record and its channel fill that side, and the
    // partner ID and channel in the record name the other, so both IDs are known even if the
    // partner is not found.
    const bool source = rec.GetRecData(5, 0x80) != 0;
    const int32_t own = rec.GetRecData(5, 0x0F), partnerIndex = rec.GetRecData(4, 0x0F);
    const int32_t partnerId = Rec24(rec, 0);
    TZRF8Object *ownObj = prvek_->ObjectOfIndex(own);
    analysis_ = 0;
    if (source) {
        sourceTxRec_ = txRec_;
        sourceObj_ = ownObj;
        analysis_ |= SourceRecFound | (ownObj ? SourceObjFound : 0);
        sourceId_ = DeviceId(prvek_);
        sourceIndex_ = own;
        destId_ = partnerId;
        destIndex_ = partnerIndex;
    } else {
        destTxRec_ = txRec_;
        destObj_ = ownObj;
        analysis_ |= DestRecFound | (ownObj ? DestObjFound : 0);
        destId_ = DeviceId(prvek_);
        destIndex_ = own;
        sourceId_ = partnerId;
        sourceIndex_ = partnerIndex;
    }
    const TZRF8Elements *list = ProjectElements();
    TZRF8Element *partner = list ? list->SearchElementID(partnerId, ElementList::Project, false) : nullptr;
    // Without a partner in the project, the bits of the opened side stay as the whole result.
    if (!partner || !partner->IsInArray(ElementList::Project))
        return;
    if (TZRF8Object *o = partner->ObjectOfIndex(partnerIndex)) {
        (source ? destObj_ : sourceObj_) = o;
        analysis_ |= source ? DestObjFound : SourceObjFound;
    }
    const int32_t holderId = DeviceId(prvek_);
    for (TZRF8TxRec *r = partner->PrvniTx; r; r = r->Dalsi) {
        // The mirror has the two channels swapped: for a record with own channel 1 and partner
        // channel 2 it must hold 1 in byte 4 and 2 in the low nibble of byte 5. The first match is
        // taken.
        if (!LivePair(r) || Rec24(*r, 0) != holderId || r->GetRecData(4, 0x0F) != own ||
            r->GetRecData(5, 0x0F) != partnerIndex)
            continue;
        (source ? destTxRec_ : sourceTxRec_) = r;
        analysis_ |= source ? DestRecFound : SourceRecFound;
        break;
    }
    if (sourceTxRec_ && destTxRec_) {
        const TZRF8TxRec &s = *sourceTxRec_, &d = *destTxRec_;
        // The locked bit (0x40) is left out of the comparison, so records differing only there
        // still agree. Bit 7 of byte 5 must differ, as two source records or two destination
        // records are no pair.
        bool agree = (s.GetRecData(3, 0xBF) == d.GetRecData(3, 0xBF)) && s.GetRecData(5, 0x80) != d.GetRecData(5, 0x80);
        for (int32_t i = 7; i <= 9; ++i)
            agree = agree && s.GetRecData(i, 0xFF) == d.GetRecData(i, 0xFF);
        // Each record holds the route from its own device, so one is the other reversed.
        std::vector<int32_t> back = RouteOf(d);
        std::reverse(back.begin(), back.end());
        if (agree && RouteOf(s) == back)
            analysis_ |= RecordsAgree;
    }
}

void TTR2PairModel::LoadFields()
{
    // "ON" needs firmware 3.00 in every device that is known.
    onOffered_ = true;
    for (TZRF8Object *o : {sourceObj_, destObj_}) {
        if (!o || !o->Parent)
            continue;
        // FWVer is read only after this call; one known side below the limit is enough to withdraw
        // "ON".
        o->Parent->GetFWParams(true);
        if (o->Parent->FWVer < FirmwareForOn)
            onOffered_ = false;
    }
    // The fields keep their defaults. Past this point txRec_ is set and is also the source or the
    // destination record, so at least one of those two exists.
    if (analysis_ < 0)
        return;
    const TZRF8TxRec &r = *txRec_;
    const int32_t flags = r.GetRecData(3, 0xFF);
    Enabled = flags & 0x80;
    Locked = flags & 0x40;
    Security = flags & 0x20;
    Ack = flags & 0x10;
    const int32_t pair = r.GetRecData(7, 0xFF);
    DTXQAR = pair & 0x04;
    DTXQ = pair & 0x08;
    STXRepeat = pair & 0x20;
    STXChange = pair & 0x40;
    TimeIndex = r.GetRecData(8, 0xFF);
    // Only the value 2 in bits 1-0 means an action, and any non-zero byte 9 then counts as ON.
    // Where ON is not offered the choice becomes None, which Apply writes without an action, as it
    // does Dash.
    if ((pair & 0x03) != 2)
        Action = TAction::Dash;
    else if (r.GetRecData(9, 0xFF) != 0)
        Action = onOffered_ ? TAction::On : TAction::None;
    else
        Action = TAction::Off;
    // Route runs from source to destination. The destination record holds it the other way round,
    // so its second place is read first: B, A there becomes A, B here.
    if (sourceTxRec_) {
        Route[0] = Rec24(*sourceTxRec_, 10);
        Route[1] = Rec24(*sourceTxRec_, 13);
    } else {
        Route[0] = Rec24(*destTxRec_, 13);
        Route[1] = Rec24(*destTxRec_, 10);
    }
}

void TTR2PairModel::BuildRoutes()
{
    std::vector<TRouteChoice> devices;
    if (const TZRF8Elements *list = ProjectElements()) {
        for (TZRF8Element *e : *list) {
            const int32_t id = DeviceId(e);
            // Neither end of the link can be a repeater on its own route.
            if (!e->IsRCAvailable() || id == sourceId_ || id == destId_)
                continue;
            devices.push_back({DeviceNameOrKind(*e) + QStringLiteral(" [") + Hex6(id) + QLatin1Char(']'), id});
        }
    }
    std::sort(devices.begin(), devices.end(),
              [](const TRouteChoice &a, const TRouteChoice &b) { return a.Text < b.Text; });
    const pugi::xml_document *doc = prvek_ ? prvek_->lngSoubor : nullptr;
    const TRouteChoice direct{
        QStringLiteral("---- ") + LngText(doc, QStringLiteral("TR2/Control/Directly")) + QStringLiteral(" ----"), 0};
    for (int32_t k = 0; k < 2; ++k) {
        std::vector<TRouteChoice> &list = routes_[k];
        list.push_back(direct);
        list.insert(list.end(), devices.begin(), devices.end());
        const int32_t id = Route[k];
        // A stored repeater that is not on offer gets an entry right after the direct one, so that
        // the loaded route can still be shown and kept.
        if (id != 0 && std::none_of(list.begin(), list.end(), [id](const TRouteChoice &c) { return c.ID == id; }))
            list.insert(list.begin() + 1, TRouteChoice{QStringLiteral("? [") + Hex6(id) + QLatin1Char(']'), id});
    }
}

bool TTR2PairModel::SetTimeText(const QString &text, const QString &field, QString *note)
{
    const std::optional<double> s = EditTimeToSeconds(text);
    if (!s)
        return false;
    // Set before the note is made, because the note quotes the resulting time through TimeText().
    TimeIndex = TimeIndexOfSeconds(*s);
    if (note) {
        // The note needs the typed size before clamping: -1 stands for a negative time and the cap
        // for an infinite one, so both fall outside 1 to 255.
        const double typed = *s < 0           ? -1.0
                             : std::isinf(*s) ? double(QuantizeUnitsCap)
                                              : double(QuantizeSeconds(*s, TTimeQuant::CeilingLessSecond, 1.0 / 5.12));
        *note = TypedRangeNote(field, text, typed, 1, TR2Pair::TimeIndexMax, TimeText());
    }
    return true;
}

void TTR2PairModel::StepTime(int32_t delta) { TimeIndex = std::clamp(TimeIndex + delta, 1, TimeIndexMax); }

TTR2PairModel::TApplyBlock TTR2PairModel::ApplyBlock() const
{
    if (analysis_ < 0)
        return TApplyBlock::NoRecord;
    if (!sourceObj_)
        return TApplyBlock::NoSource;
    if (!destObj_)
        return TApplyBlock::NoDest;
    if (NoLinkTableDevice())
        return TApplyBlock::NoLinkTable;
    // A refusal is remembered from an earlier Apply, so later calls stop here without asking the
    // device again.
    return refused_;
}

TZRF8Element *TTR2PairModel::NoLinkTableDevice() const
{
    // The record still to be made goes into the source's device, else into the destination's.
    TZRF8Element *into = !sourceTxRec_ ? (sourceObj_ ? sourceObj_->Parent : nullptr)
                         : !destTxRec_ ? (destObj_ ? destObj_->Parent : nullptr)
                                       : nullptr;
    return into && into->MemTx.Missing ? into : nullptr;
}

bool TTR2PairModel::Apply()
{
    if (ApplyBlock() != TApplyBlock::None)
        return false;
    // The missing record is made by its own device; a refusal writes nothing.
    if (!sourceTxRec_)
        sourceTxRec_ = sourceObj_->Parent ? sourceObj_->Parent->NewSens(sourceObj_, destObj_) : nullptr;
    else if (!destTxRec_)
        destTxRec_ = destObj_->Parent ? destObj_->Parent->NewSens(destObj_, sourceObj_) : nullptr;
    if (!sourceTxRec_ || !destTxRec_) {
        refused_ = TApplyBlock::Refused;
        return false;
    }
    const int32_t r1 = Route[0], r2 = Route[1];
    TZRF8TxRec &s = *sourceTxRec_;
    Put24(s, 0, DeviceId(destObj_->Parent));
    // The low nibble 0xF keeps the pair type. Enabled, security and acknowledge give 0x80 + 0x20 +
    // 0x10 + 0x0F = 0xBF.
    s.SetRecData(3, 0x0F | (Enabled ? 0x80 : 0) | (Locked ? 0x40 : 0) | (Security ? 0x20 : 0) | (Ack ? 0x10 : 0));
    s.SetRecData(4, destObj_->Index);
    s.SetRecData(5, 0x80 | sourceObj_->Index);
    s.SetRecData(6, ObjKind(destObj_));
    const bool action = Action == TAction::Off || Action == TAction::On;
    // OFF with DTXQAR, DTXQ and STXChange gives 2 + 0x04 + 0x08 + 0x40 = 0x4E.
    s.SetRecData(7, (action ? 2 : 0) | (DTXQAR ? 0x04 : 0) | (DTXQ ? 0x08 : 0) | (STXRepeat ? 0x20 : 0) |
                        (STXChange ? 0x40 : 0));
    s.SetRecData(8, TimeIndex);
    s.SetRecData(9, Action == TAction::On ? ActionOnCode : 0);
    // A lone repeater moves to the first place, so the choices 0, B are stored as B, 0.
    Put24(s, 10, r1 ? r1 : r2);
    Put24(s, 13, r1 ? r2 : 0);

    TZRF8TxRec &d = *destTxRec_;
    Put24(d, 0, DeviceId(sourceObj_->Parent));
    // Copying from byte 3 on keeps the flags, time and action equal in both records; the channel,
    // type and route bytes are then replaced by the destination's view.
    for (int32_t i = 3; i < TXREC_SLOT; ++i)
        d.SetRecData(i, s.GetRecData(i, 0xFF));
    d.SetRecData(4, sourceObj_->Index);
    // Bit 7 stays clear, which is what marks this as the destination record when it is analysed
    // again.
    d.SetRecData(5, destObj_->Index);
    d.SetRecData(6, ObjKind(sourceObj_));
    // The same route from the far end: A, B becomes B, A, and a lone repeater again takes the
    // first place.
    Put24(d, 10, r2 ? r2 : r1);
    Put24(d, 13, r2 ? r1 : 0);

    s.State = TXREC_EDIT;
    d.State = TXREC_EDIT;
    if (s.Prvek)
        s.Prvek->ZmenaZobrazeni = true;
    if (d.Prvek)
        d.Prvek->ZmenaZobrazeni = true;
    return true;
}
