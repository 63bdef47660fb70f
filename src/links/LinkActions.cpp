// The link actions.
#include "links/LinkActions.h"

#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "catalogue/Compatibility.h"
#include "links/LinkEditors.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/ElementContent.h"
#include "model/ElementList.h"
#include "model/LinkRecord.h"
#include "model/LinkTableAnswers.h"
#include "model/Object.h"
#include "model/Route.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

// The id is shifted as unsigned, so one with the sign bit set brings no copies of it down.
// 0x04A1B2 gives 0x04.
int32_t TopByte(int32_t id) { return int32_t((uint32_t(id) >> 16) & 0xFF); }
// Both group clones compare ids by this value, so the conversion comes first and both sides of the
// comparison have gone through it.
int32_t FullTop(int32_t idWithFC) { return TopByte(ConvertVirtualIDtoFull(idWithFC)); }

// The id takes bytes 0 to 2, high byte first: 0x12AB34 is written as 0x12, 0xAB, 0x34. Bits above
// the low 24 are dropped. RestoreDeleted puts an id together from saved bytes in the same order.
void WriteID(TZRF8TxRec *rec, int32_t id)
{
    rec->SetRecData(0, (id >> 16) & 0xFF);
    rec->SetRecData(1, (id >> 8) & 0xFF);
    rec->SetRecData(2, id & 0xFF);
}

bool RecordsMatch(const TZRF8TxRec *a, const TZRF8TxRec *b)
{
    // The sign is tested first because a negative result such as -1 has both mask bits set and
    // would pass as a match. Both bits are needed: 0x108 matches, 0x100 alone does not.
    const int32_t c = a->CompareRec(b, 0xFFFF);
    return c >= 0 && (c & 0x100) && (c & 0x8);
}

QString NoCouplText() { return LngTextDef(QStringLiteral("Messages/NoCoupl"), QStringLiteral("Not possible!")); }

QString DeviceName(TZRF8Element *e) { return e ? e->Nazev(-1, false) : QString(); }

// The second question of a group clone when more than one record is cloned: Yes all of them,
// No only the selected one, Cancel none.
int32_t AskCloneAll(int32_t n, const QString &caption)
{
    const QString text = LngText(QStringLiteral("ControlTab/GroupCloneAllPrefix")) + QLatin1Char('\r') +
                         QStringLiteral(" ( ") + QString::number(n) + QStringLiteral(" )") + QLatin1Char('\r') +
                         LngText(QStringLiteral("ControlTab/GroupCloneAllQuery"));
    // The answer comes back as a count the group clones go on with: n takes all the sources, 1 is
    // read as the selected record alone, and 0 ends the clone with nothing changed.
    switch (Prompt().Ask(TPromptKind::QuestionCancel, caption, text, TPromptAnswer::Yes)) {
    case TPromptAnswer::Yes:
        return n;
    case TPromptAnswer::No:
        return 1;
    default:
        return 0;
    }
}

void ReportCloneFailures(int32_t failures, const QString &caption)
{
    if (failures > 0)
        Prompt().Ask(TPromptKind::Warning, caption,
                     LngText(QStringLiteral("ControlTab/GroupCloneError")) + QStringLiteral(" ( ") +
                         QString::number(failures) + QStringLiteral("x )"),
                     TPromptAnswer::Ok);
}

// A record's bytes as its length holds them.
std::vector<int32_t> RecordBytes(const TZRF8TxRec &rec)
{
    // EditRecord takes this list before and after the editor and compares the two, so a changed
    // length shows up as a change as well.
    std::vector<int32_t> bytes;
    for (int32_t i = 0; i < rec.Delka && i < TXREC_MAXLEN; ++i)
        bytes.push_back(rec.GetRecData(i, 0xFF));
    return bytes;
}

} // namespace

void VazbyCopyRecordBytes(const TZRF8TxRec *from, TZRF8TxRec *to)
{
    if (!from || !to)
        return;
    // The shortest of both lengths and one slot is the limit, so nothing is written past the
    // target's end. The id in bytes 0 to 2 is copied along, and a caller that wants another
    // transmitter must write its id afterwards. The target's State is left to the caller.
    const int32_t n = std::min({from->Delka, to->Delka, TXREC_SLOT});
    for (int32_t i = 0; i < n; ++i)
        to->SetRecData(i, from->GetRecData(i, 0xFF));
}

TZRF8Object *TLinksActions::HledejID(int32_t id)
{
    TZRF8Elements *list = ProjectElements();
    return list ? list->SearchID(id, ElementList::Project) : nullptr;
}

TZRF8Object *TLinksActions::TransmitterOf(TZRF8TxRec *record)
{
    if (!record || !record->Prvek)
        return nullptr;
    // An id of 0 or 0xFFFFFF names no transmitter, so no lookup is made for it.
    const int32_t id = record->GetID();
    if (id == 0 || id == 0xFFFFFF)
        return nullptr;
    // For message type 15 the id only leads to a device. The channel is then the one whose index
    // stands in byte 4 of the record, not the object the id found.
    if (record->GetMsgType() == 15) {
        TZRF8Object *o = HledejID(id);
        TZRF8Element *d = o ? o->Parent : nullptr;
        return d ? d->ObjectOfIndex(record->GetRecData(4, 0x0F)) : nullptr;
    }
    // Ids with top byte 4 are looked up through the device that holds the record instead of the
    // project's list.
    if (TopByte(id) == 4)
        return record->Prvek->GetLFBObject(id, false);
    return HledejID(id);
}

void TLinksActions::RecordsChanged(TZRF8Element *owner)
{
    // Without an owner the project change is still reported, with id 0, but the second callback is
    // left out because it needs the element.
    if (OnProjectChanged)
        OnProjectChanged(owner ? owner->ID : 0);
    if (OnRFKernelChange && owner)
        OnRFKernelChange(owner);
}

int32_t TLinksActions::RunEditor(TZRF8TxRec *record, uint32_t allowed, TZRF8Object *channel)
{
    // The owner is used unchecked, so the caller must pass a record with a Prvek; EditRecord has
    // tested that. When several bits are allowed the first test that fits decides: the pair bit,
    // then RecRetr, RecDEST and RecPr.
    TZRF8Element *owner = record->Prvek;
    if (allowed & Vazby::RecOBJPair) {
        // A result of -1 means the device opened no editor of its own, and the generic one is
        // used. Other results, a cancel included, go straight back to the caller.
        const int32_t r = owner->SensEdit(record, channel);
        return r != -1 ? r : LinkEditors().Edit(TLinkEditorKind::Record, owner, record, channel);
    }
    if (allowed & Vazby::RecRetr)
        return LinkEditors().Edit(TLinkEditorKind::Retr, owner, record, channel);
    if (allowed & Vazby::RecDEST)
        return LinkEditors().Edit(TLinkEditorKind::Dest, owner, record, channel);
    if (allowed & Vazby::RecPr)
        return LinkEditors().Edit(TLinkEditorKind::Priority, owner, record, channel);
    // The receiver kind's own editor; a kind without one edits in the generic record editor.
    const int32_t r = owner->SensEdit(record, channel);
    return r != -1 ? r : LinkEditors().Edit(TLinkEditorKind::Record, owner, record, channel);
}

// The working state of one VazbyAkce call, handed from step to step. A step may replace the
// record, widen the request or renew the allowed bits, and the steps after it see the result.
struct TLinksActions::TActionRun {
    uint32_t requested = 0;
    uint32_t allowed = 0;
    TEIOClass *input = nullptr;
    TEIOClass *output = nullptr;
    TZRF8TxRec *record = nullptr;
    TZRF8Element *inDev = nullptr;
    TZRF8Object *inCh = nullptr;
    int32_t msgType = -1; // the input channel's message type, -1 without one
    TZRF8Element *outDev = nullptr;
    TZRF8Object *outCh = nullptr;
    // Starts as true, so a request that passes the first check but runs no step ends as failed.
    // Each step that runs sets it anew, so the last one decides.
    bool failed = true;

    // One bit must be present in the request, in the allowed set and in the argument at once. With
    // a combined argument such as Copy | Move either of the two is enough.
    bool Wanted(uint32_t bit) const { return (requested & allowed & bit) != 0; }
};

TLinksResult TLinksActions::VazbyAkce(uint32_t requested, TEIOClass *input, TZRF8TxRec *record, TEIOClass *output)
{
    using namespace Vazby;
    // Set before the permission check, so that after a refusal LastRecord is the record of this
    // call and no failure count of an earlier clone remains.
    LastRecord = record;
    LastCloneFailures = 0;
    TActionRun a;
    a.requested = requested;
    a.input = input;
    a.output = output;
    a.record = record;
    a.allowed = VazbyCrossAnalyse(input, output, record, VazbyZpet);
    if (AppSetup.VazbyDebug && OnDebugCaption)
        OnDebugCaption(LngText(QStringLiteral("LinksDebug/Action"))
                           .replace(QStringLiteral("%r"), VazbyFlagsToStr(requested))
                           .replace(QStringLiteral("%s"), VazbyFlagsToStr(a.allowed)));
    // A refusal returns before anything is touched and does not pass through Finish, so it shows
    // no message and refreshes no grid.
    if ((requested & a.allowed) == 0)
        return TLinksResult::NotAllowed;
    // The ends are found before the first step because FindEnds can still take output bits out of
    // the allowed set.
    FindEnds(a);
    // A new record, retransmission, priority or clone is then edited.
    if (a.Wanted(NewTx))
        NewLink(a);
    if (a.Wanted(Retr))
        NewRetransmission(a);
    if (a.Wanted(PR))
        NewPriority(a);
    if (a.Wanted(Clone))
        CloneRecord(a);
    if (a.Wanted(Copy | Move))
        CopyOrMove(a);
    if (a.Wanted(Replace))
        ReplaceTransmitter(a);
    if (a.Wanted(AddCh))
        AddOutputChannel(a);
    // The editor step has to follow the steps that make or replace a record, since those add the
    // Edit bit to the request while the call runs. When EditRecord returns false the call ends
    // here, without the message and refresh of Finish.
    if (a.Wanted(Vazby::Edit) && !EditRecord(a))
        return TLinksResult::Ended;
    if (a.Wanted(Del))
        DeleteRecord(a);
    if (a.Wanted(DelAll))
        DeleteAllRecords(a);
    if (a.Wanted(MoveUp | MoveDown))
        MoveUpOrDown(a);
    return Finish(a);
}

// The input's device and channel (a channel only where the analysis allows one) and the
// output's; without an output channel no action on it is allowed.
void TLinksActions::FindEnds(TActionRun &a)
{
    using namespace Vazby;
    VazbyInputOf(a.input, a.inDev, a.inCh);
    // The message type below is taken from this channel, so dropping the channel also leaves
    // msgType at -1.
    if (!(a.allowed & InObj))
        a.inCh = nullptr;
    a.msgType = a.inCh && a.inDev ? a.inDev->DejTyp(a.inCh, false) : -1;
    VazbyOutputOf(a.output, a.outDev, a.outCh);
    if (!a.outCh)
        a.allowed &= ~(OutObj | OutObjAuto);
}

// A record made by an action becomes the record, the analysis runs again for it and its
// editor is asked for.
void TLinksActions::Made(TActionRun &a, TZRF8TxRec *rec)
{
    // On failure the previous record stays in the run and no editor is asked for.
    if (!rec) {
        a.failed = true;
        return;
    }
    a.record = rec;
    // The allowed bits found before belong to the old record or to none. RunEditor picks the
    // editor by them, so they must describe the new record, and the added Edit bit takes effect
    // only if this analysis allows it.
    a.allowed = VazbyCrossAnalyse(a.input, a.output, a.record, VazbyZpet);
    a.requested |= Vazby::Edit;
    a.failed = false;
}

void TLinksActions::NewLink(TActionRun &a)
{
    TZRF8TxRec *rec = nullptr;
    // Message type 13 needs only an output device, no output channel: the link is made with the
    // device's Objects, and bytes 3, 7 and 8 get fixed values. Other types need a channel that
    // accepts the input.
    if (a.msgType == 13) {
        if (a.inCh && a.outDev) {
            rec = VazbyNewSens(a.outDev, a.outDev->Objects, a.inCh);
            if (rec) {
                rec->SetRecData(3, 0x9D);
                rec->SetRecData(7, 0xFF);
                rec->SetRecData(8, 0);
            }
        }
    } else if (VazbyReceiverTakes(a.outCh, a.inCh)) {
        rec = VazbyNewSens(a.outCh->Parent, a.outCh, a.inCh);
    }
    Made(a, rec);
}

void TLinksActions::NewRetransmission(TActionRun &a)
{
    TZRF8TxRec *rec = nullptr;
    // The device must report firmware parameter 0x200. Otherwise rec stays null and Made turns
    // that into a failure.
    if (a.inCh && a.outDev && a.outDev->IsFWParam(0x200)) {
        rec = a.outDev->NewRetr(a.inCh);
        if (rec && a.msgType == 13) {
            rec->SetRecData(3, 0x8D);
            for (int32_t i = 4; i <= 6; ++i)
                rec->SetRecData(i, 0);
        }
    }
    Made(a, rec);
}

void TLinksActions::NewPriority(TActionRun &a)
{
    TZRF8TxRec *rec = nullptr;
    // Works like NewRetransmission, but with firmware parameter 0x400, and for message type 13
    // byte 7 is set to 0xFF as well.
    if (a.inCh && a.outDev && a.outDev->IsFWParam(0x400)) {
        rec = a.outDev->NewPri(a.inCh);
        if (rec && a.msgType == 13) {
            rec->SetRecData(3, 0x8D);
            for (int32_t i = 4; i <= 6; ++i)
                rec->SetRecData(i, 0);
            rec->SetRecData(7, 0xFF);
        }
    }
    Made(a, rec);
}

// A group clone over the whole group; else a copy of the record for the input's channel.
void TLinksActions::CloneRecord(TActionRun &a)
{
    // The group stands on the input side, or on the output side when VazbyZpet is set. Both group
    // functions ask the user and report changes themselves, and a user's no counts as success, so
    // failed is set only when something they need is absent.
    if (a.allowed & Vazby::InOutMulti) {
        TLinksGroupNode *group = VazbyGroupOf(VazbyZpet ? a.output : a.input);
        a.failed = !(VazbyZpet ? GroupCloneBack(group, a.record) : GroupCloneForward(group, a.record, a.outDev));
        return;
    }
    TZRF8TxRec *rec = nullptr;
    if (a.record && a.outDev && a.inCh) {
        rec = a.outDev->NewTxRec(a.record->Delka, a.inCh->ID & 0xFFFFFF);
        if (rec) {
            // The copy brings the source's id with it, so WriteID has to come after it; the other
            // way round the clone would still name the old transmitter. The new state lets
            // EditRecord take the clone back if its editor is cancelled.
            VazbyCopyRecordBytes(a.record, rec);
            WriteID(rec, a.inCh->ID & 0xFFFFFF);
            rec->State = TXREC_NEWx;
        }
    }
    Made(a, rec);
}

// The record's copy on the output channel; a move deletes the old record.
void TLinksActions::CopyOrMove(TActionRun &a)
{
    TZRF8TxRec *rec = nullptr;
    // The index must be 0 to 7 because the channel becomes one bit of byte 7.
    if (a.record && a.outDev && a.outCh && a.outCh->Index >= 0 && a.outCh->Index < 8)
        rec = a.outDev->NewTxRec(a.record->Delka, a.record->GetID());
    if (!rec) {
        a.failed = true;
        return;
    }
    VazbyCopyRecordBytes(a.record, rec);
    // The copied channel bits are replaced, not extended: for index 3 the byte becomes 0x08
    // whatever the source had. Message type 13 gets 0xFF instead.
    rec->SetRecData(7, rec->GetMsgType() == 13 ? 0xFF : (1 << a.outCh->Index));
    rec->State = TXREC_NEWx;
    TZRF8Element *oldOwner = a.record->Prvek;
    // The old record goes only after the copy exists and has its bytes, so a device without room
    // for the copy loses nothing.
    if (a.Wanted(Vazby::Move) && oldOwner) {
        // The old record is deleted as a deletion does it: a record the device has is marked
        // for erasing, one it never had goes.
        oldOwner->DeleteSens(a.record, true, false, false);
        // A move within one device is reported once, by the call further down; a move between two
        // devices is reported for both.
        if (oldOwner != a.outDev)
            RecordsChanged(oldOwner);
    }
    // From here the run works on the copy. After a move the old pointer may no longer be valid, so
    // later steps and Finish must not see it.
    a.record = rec;
    a.allowed = VazbyCrossAnalyse(a.input, a.output, a.record, VazbyZpet);
    rec->State = TXREC_EDIT;
    RecordsChanged(a.outDev);
    a.failed = false;
}

void TLinksActions::ReplaceTransmitter(TActionRun &a)
{
    // Only the transmitter's id is exchanged; the record's other bytes stay. The analysis is not
    // repeated, so the editor asked for here opens only if Edit was allowed from the start.
    if (!a.record || !a.inCh) {
        a.failed = true;
        return;
    }
    a.record->SetID(a.inCh->ID & 0xFFFFFF);
    a.record->State = TXREC_EDIT;
    a.requested |= Vazby::Edit;
    a.failed = false;
}

void TLinksActions::AddOutputChannel(TActionRun &a)
{
    if (!a.record || !a.outCh || a.outCh->Index < 0 || a.outCh->Index >= 8) {
        a.failed = true;
        return;
    }
    // The channel's bit is added to those already set: 0x05 with index 1 becomes 0x07. A channel
    // that is already there leaves the byte as it is, but the record is still marked as edited.
    a.record->SetRecData(7, a.record->GetRecData(7, 0xFF) | (1 << a.outCh->Index));
    a.record->State = TXREC_EDIT;
    RecordsChanged(a.record->Prvek);
    a.failed = false;
}

// The record's editor; a record whose transmitter is not in the project offers to take the
// transmitter in instead, and the action ends there.
bool TLinksActions::EditRecord(TActionRun &a)
{
    // Returns true although it failed, so that the call goes on to Finish and the user gets the
    // message. False is kept for the case where the edit turned into an offer.
    if (!a.record || !a.record->Prvek) {
        a.failed = true;
        return true;
    }
    TZRF8Element *owner = a.record->Prvek;
    TZRF8Object *ch = TransmitterOf(a.record);
    const bool pair = (a.allowed & Vazby::RecOBJPair) != 0;
    // Pair records skip this test and are edited even when their transmitter is not found in the
    // project.
    if (!pair && !(ch && ch->Parent && ch->Parent->IsInArray(ElementList::Project))) {
        const int32_t id = a.record->GetID();
        // An id that is not compatible ends the action without any question.
        if (IdIsRFSysCompatible(id)) {
            const TPromptAnswer answer =
                Prompt().Ask(TPromptKind::QuestionCancel, MainCaption,
                             LngText(QStringLiteral("ControlTab/AddToProjectButton")), TPromptAnswer::Yes);
            // No and Cancel both leave everything as it was.
            if (answer == TPromptAnswer::Yes) {
                // Without a handler e stays null, and the last branch below tells the user that it
                // is not possible.
                TZRF8Element *e = OnNewIDProcess ? OnNewIDProcess(id, a.record->GetMsgType()) : nullptr;
                if (e && !e->IsInArray(ElementList::Project) && OnElementAddToProject) {
                    OnElementAddToProject(e);
                } else if (e && e->IsInArray(ElementList::Project) && !e->ObjectOfTxID(id, false) &&
                           e->RestoreTypeChannels() && e->ObjectOfTxID(id, false)) {
                    // In the project, but without the channel the link names: its type's channels
                    // come back.
                    RecordsChanged(e);
                } else if (!e || !e->IsInArray(ElementList::Project) || !e->ObjectOfTxID(id, false)) {
                    Prompt().Ask(TPromptKind::Information, MainCaption, NoCouplText(), TPromptAnswer::Ok);
                }
            }
        }
        // Finish is skipped on this path, so the record is published here.
        LastRecord = a.record;
        return false;
    }
    // What the editor found, so that an editor that changed nothing leaves the project as it was.
    const TElementContentWatch content(*owner);
    // State and bytes are taken before the editor runs, because the editor works directly on the
    // record and the comparison afterwards needs the old values.
    const int32_t stateBefore = a.record->State;
    const std::vector<int32_t> bytesBefore = RecordBytes(*a.record);
    const int32_t result = RunEditor(a.record, a.allowed, ch);
    if (result == LINK_EDITOR_OK) {
        // Accepting a new record turns it into an edited one even if its bytes were not touched,
        // so it is not taken for an abandoned one.
        if (a.record->State == TXREC_NEWx)
            a.record->State = TXREC_EDIT;
        else if (stateBefore != TXREC_NEWx && RecordBytes(*a.record) == bytesBefore)
            // OK over a link as it was: nothing to write.
            a.record->State = stateBefore;
    } else if ((a.requested & 0x6300000u) || a.record->State == TXREC_NEWx) {
        // A cancelled editor takes back the record it was opened for.
        owner->DeleteSens(a.record, true, false, true);
        // The record was just deleted, so the pointer is cleared; Finish then publishes null and a
        // later delete step finds nothing to work on. A cancel gets here for a record still marked
        // new, or when the request holds a bit of 0x6300000.
        a.record = nullptr;
    }
    a.failed = false;
    // A record taken back is reported in any case, otherwise only a real difference in the
    // device's content.
    if (!a.record || content.Changed())
        RecordsChanged(owner);
    return true;
}

void TLinksActions::DeleteRecord(TActionRun &a)
{
    if (!a.record || !a.record->Prvek) {
        a.failed = true;
        return;
    }
    TZRF8Element *owner = a.record->Prvek;
    // Lapsed entries are dropped first, so the list does not fill up with deletions that can no
    // longer be taken back.
    ForgetLapsed();
    // Everything needed for a restore is saved before DeleteSens, which may remove the record. The
    // mark is also taken now, so that later answers of the device can be told from earlier ones.
    TDeletedLink before{owner,           LinkTableMark(owner), owner->ID, a.record->Adresa,
                        a.record->State, a.record->InDevice,   {}};
    for (int32_t i = 0; i < a.record->Delka && i < TXREC_MAXLEN; ++i)
        before.bytes.push_back(uint8_t(a.record->GetRecData(i, 0xFF)));
    // Only results up to 1 are remembered; after a higher one there is nothing for RestoreDeleted
    // to bring back.
    if (owner->DeleteSens(a.record, false, true, true) <= 1)
        deleted_.push_back(std::move(before));
    // The record is gone or marked for erasing; a locked one the user kept stays.
    bool still = false;
    // The old pointer is only compared with records still in the list and not followed itself,
    // since the record may no longer exist.
    for (TZRF8TxRec *t = owner->PrvniTx; t; t = t->Dalsi)
        still = still || (t == a.record && !t->HoldsNoLink());
    if (!still)
        a.record = nullptr;
    RecordsChanged(owner);
    a.failed = false;
}

bool TLinksActions::Lapsed(const TDeletedLink &d) const
{
    TZRF8Elements *list = ProjectElements();
    const TZRF8Element *owner = list ? list->SearchElementID(d.owner, ElementList::All, false) : nullptr;
    // Even a short record covers at least one whole slot here, so an answer about any part of that
    // slot counts.
    const int32_t end = d.address + std::max(int32_t(d.bytes.size()), TXREC_SLOT);
    // The owner is found anew by its id and then compared with the saved pointer. A different
    // element that now has the same id therefore makes the deletion lapse, as does a device answer
    // for this address range since the mark.
    return !owner || owner != d.element || LinkTableAnsweredSince(owner, d.mark, d.address, end);
}

void TLinksActions::ForgetLapsed()
{
    std::erase_if(deleted_, [this](const TDeletedLink &d) { return Lapsed(d); });
}

TZRF8TxRec *TLinksActions::DeletedSlot(const TDeletedLink &d, TZRF8Element *&owner, bool &free) const
{
    // There are three outcomes. A returned record is the deleted one, still waiting to be erased.
    // Null with free set means the address range is unoccupied. Null without free means the
    // deletion lapsed or another record lies there.
    free = false;
    owner = nullptr;
    if (Lapsed(d))
        return nullptr;
    TZRF8Elements *list = ProjectElements();
    owner = list ? list->SearchElementID(d.owner, ElementList::All, false) : nullptr;
    if (!owner)
        return nullptr;
    const int32_t end = d.address + int32_t(d.bytes.size());
    free = true;
    for (TZRF8TxRec *t = owner->PrvniTx; t; t = t->Dalsi) {
        // Still to be erased: also once a write that has not reached the device yet took it
        // up (a write the link cut off before the device's turn).
        if (t->Adresa == d.address && (t->State == TXREC_DELE || t->State == TXREC_TOER))
            return t;
        // Ranges that merely touch do not collide. A deletion at 16 to 24 is blocked by a record
        // at 20 with length 8, but not by one starting at 24. A record of length 0 still counts as
        // one byte, so it blocks its own address.
        if (t->State != TXREC_FREE && t->Adresa < end && t->Adresa + std::max(t->Delka, 1) > d.address)
            free = false;
    }
    return nullptr;
}

bool TLinksActions::CanRestoreDeleted() const
{
    // The last deletion that may still come back.
    auto last = std::find_if(deleted_.rbegin(), deleted_.rend(), [this](const TDeletedLink &d) { return !Lapsed(d); });
    // The search runs from the newest entry backwards, and only that one is judged; an older
    // deletion has to wait until the newer one is restored or lapses.
    if (last == deleted_.rend())
        return false;
    TZRF8Element *owner = nullptr;
    bool free = false;
    const TDeletedLink &d = *last;
    // RestoreDeleted builds the transmitter's id from the first three bytes.
    if (d.bytes.size() < 3)
        return false;
    // One that was never in the device comes back into a free slot as a new record (not into a
    // device that answered that it has no link table: no record is made there).
    return DeletedSlot(d, owner, free) ||
           (free && d.state == TXREC_NEWx && d.inDevice < 0 && owner && !owner->MemTx.Missing);
}

TZRF8TxRec *TLinksActions::RestoreDeleted()
{
    // With the lapsed entries gone, the last entry of the list is the same one CanRestoreDeleted
    // judges, so back() below takes the right deletion.
    ForgetLapsed();
    if (!CanRestoreDeleted())
        return nullptr;
    // Taken as a copy because pop_back destroys the entry. The entry is gone from then on, even if
    // no record can be placed further down.
    const TDeletedLink d = deleted_.back();
    deleted_.pop_back();
    TZRF8Element *owner = nullptr;
    bool free = false;
    TZRF8TxRec *rec = DeletedSlot(d, owner, free);
    if (!rec) {
        // A link never in the device comes back into its own slot, which is free (the first
        // slot holding no link may be another deletion that is still to come back). Placed as a
        // new record is, that slot must be one a new record may take.
        const int32_t id = (int32_t(d.bytes[0]) << 16) | (int32_t(d.bytes[1]) << 8) | d.bytes[2];
        const int32_t len = std::max(int32_t(d.bytes.size()), TXREC_SLOT);
        // The whole slot must end within both limits; if it does not, nothing is placed and the
        // restore returns null.
        if (d.address + len <= std::min(owner->MemTx.KnownLength(), owner->MemTx.Usable())) {
            owner->FillTxRecMem(d.address, len, id, -1);
            rec = owner->AddTxRec(d.address, len, TXREC_NEWx, nullptr);
        }
        if (!rec)
            return nullptr;
    }
    for (size_t i = 0; i < d.bytes.size(); ++i)
        rec->SetRecData(int32_t(i), d.bytes[i]);
    // The record returns to the state it had before the deletion, so a link with an unwritten edit
    // is still marked for writing.
    rec->State = d.state;
    rec->InDevice = d.inDevice;
    RecordsChanged(owner);
    // A restore does not run through VazbyAkce, so it publishes the record and refreshes the grid
    // itself.
    LastRecord = rec;
    if (OnRefresh)
        OnRefresh(rec);
    return rec;
}

// Every record of the output device that is not locked, after the user's yes.
void TLinksActions::DeleteAllRecords(TActionRun &a)
{
    if (!a.outDev || !a.outDev->PrvniTx) {
        a.failed = true;
        return;
    }
    // No is the preset answer. A refusal deletes nothing, yet the action still ends as done and
    // the device is reported as changed.
    const TPromptAnswer answer = Prompt().Ask(TPromptKind::Question, DeviceName(a.outDev),
                                              LngText(QStringLiteral("ControlTab/DeleteAllQuery")), TPromptAnswer::No);
    if (answer == TPromptAnswer::Yes) {
        // The records are collected first because DeleteSens may take a record out of the list
        // that is being walked. Deletions made here are not put on the list RestoreDeleted uses.
        std::vector<TZRF8TxRec *> doomed;
        for (TZRF8TxRec *t = a.outDev->PrvniTx; t; t = t->Dalsi)
            if (!t->HoldsNoLink() && !t->GetLocked())
                doomed.push_back(t);
        for (TZRF8TxRec *t : doomed) {
            if (t == a.record)
                a.record = nullptr;
            a.outDev->DeleteSens(t, false, false, false);
        }
    }
    RecordsChanged(a.outDev);
    a.failed = false;
}

// Swaps the record's bytes with the next (or previous) record of the same transmitter.
void TLinksActions::MoveUpOrDown(TActionRun &a)
{
    if (!a.record || !a.record->Prvek) {
        a.failed = true;
        return;
    }
    // If both directions are wanted, up wins.
    const bool up = a.Wanted(Vazby::MoveUp);
    TZRF8TxRec *other = up ? a.record->Predchozi : a.record->Dalsi;
    // Empty slots and links of other transmitters in between are skipped, so the two records that
    // swap need not be neighbours.
    while (other && (other->HoldsNoLink() || other->GetID() != a.record->GetID()))
        other = up ? other->Predchozi : other->Dalsi;
    // Without a partner, as for the first record moved up, nothing changes and the action still
    // succeeds.
    if (other) {
        // Only the bytes change places; both records keep their address and their position in the
        // list, and both must be written again.
        for (int32_t i = 0; i < TXREC_SLOT; ++i) {
            const int32_t b = a.record->GetRecData(i, 0xFF);
            a.record->SetRecData(i, other->GetRecData(i, 0xFF));
            other->SetRecData(i, b);
        }
        // The moved link now lies in the other record, so the selection and the run follow it
        // there. Moving again then carries the same link on.
        VazbyIndexSelected = other->GetRecIndex();
        a.record->State = TXREC_EDIT;
        other->State = TXREC_EDIT;
        RecordsChanged(a.record->Prvek);
        a.record = other;
    }
    a.failed = false;
}

// The record after the actions, the refusal's message when the last action failed, and the
// grid's refresh.
TLinksResult TLinksActions::Finish(TActionRun &a)
{
    LastRecord = a.record;
    // No record is rolled back here; what earlier steps of the same call changed stays.
    if (a.failed)
        Prompt().Ask(TPromptKind::Information, MainCaption, NoCouplText(), TPromptAnswer::Ok);
    if (OnRefresh)
        OnRefresh(a.record);
    return a.failed ? TLinksResult::Failed : TLinksResult::Done;
}

bool TLinksActions::GroupCloneForward(TLinksGroupNode *group, TZRF8TxRec *record, TZRF8Element *outDev)
{
    // False means only that something needed is absent and leads to the refusal message. A user
    // who declines gets true.
    if (!group || !record || !record->Prvek)
        return false;
    TZRF8Element *owner = record->Prvek;
    const int32_t id = record->GetID();
    int32_t n = 0;
    for (TZRF8TxRec *t = owner->PrvniTx; t; t = t->Dalsi)
        if (!t->HoldsNoLink() && t->GetID() == id)
            ++n;
    const QString caption = DeviceName(outDev ? outDev : owner);
    const QString question = LngText(QStringLiteral("ControlTab/GroupClonePrefix")) + QLatin1Char(' ') +
                             LngText(QStringLiteral("ControlTab/GroupCloneWarning")) + QLatin1Char('\r') +
                             LngText(QStringLiteral("ControlTab/GroupCloneQuery"));
    if (Prompt().Ask(TPromptKind::Question, caption, question, TPromptAnswer::Yes) != TPromptAnswer::Yes)
        n = 0;
    // The second question is asked only if the transmitter has several records. With a single one
    // the selected record is the only source.
    if (n > 1)
        n = AskCloneAll(n, caption);
    if (n < 1)
        return true;
    // The sources before anything changes: the selected record alone, or every record of its
    // transmitter in address order.
    std::vector<TZRF8TxRec *> sources;
    if (n == 1)
        sources.push_back(record);
    else
        for (TZRF8TxRec *t = owner->PrvniTx; t; t = t->Dalsi)
            if (!t->HoldsNoLink() && t->GetID() == id)
                sources.push_back(t);
    // Their bytes, since a source may share its slot with nothing else once records go.
    std::vector<std::vector<int32_t>> bytes;
    // The loop over the group deletes records of this same device, so the sources are read in full
    // before it starts.
    for (TZRF8TxRec *s : sources) {
        std::vector<int32_t> b;
        for (int32_t i = 0; i < std::min(s->Delka, TXREC_SLOT); ++i)
            b.push_back(s->GetRecData(i, 0xFF));
        bytes.push_back(std::move(b));
    }
    const int32_t recTop = FullTop(record->GetIDwithFC());
    const int32_t recMsg = record->GetMsgType();
    int32_t failures = 0;
    for (TZRF8Object *o : group->Objects) {
        // Left out are the source's own transmitter, since its records would otherwise be deleted
        // and rewritten, and members whose converted top byte or message type differs from the
        // record's.
        if (!o || !o->Parent || (o->ID & 0xFFFFFF) == id || FullTop(o->IDwithFC()) != recTop ||
            o->Parent->DejTyp(o, false) != recMsg)
            continue;
        const int32_t oid = o->ID & 0xFFFFFF;
        std::vector<TZRF8TxRec *> old;
        // What the member already has in this device is replaced, except for locked records, which
        // stay beside the new ones.
        for (TZRF8TxRec *t = owner->PrvniTx; t; t = t->Dalsi)
            if (!t->HoldsNoLink() && !t->GetLocked() && t->GetID() == oid)
                old.push_back(t);
        for (TZRF8TxRec *t : old)
            owner->DeleteSens(t, false, false, false);
        for (size_t i = 0; i < sources.size(); ++i) {
            // Each member gets one record per source, so 3 sources and 4 matching members ask for
            // 12. A record that finds no room is counted, and the loop goes on with the next.
            TZRF8TxRec *rec = owner->NewTxRec(std::max<int32_t>(int32_t(bytes[i].size()), TXREC_SLOT), oid);
            if (!rec) {
                ++failures;
                continue;
            }
            for (size_t k = 0; k < bytes[i].size(); ++k)
                rec->SetRecData(int32_t(k), bytes[i][k]);
            // The copied bytes may carry the source's lock and do carry its id, so both are
            // corrected after the copy.
            rec->SetLocked(false);
            WriteID(rec, oid);
            rec->State = TXREC_EDIT;
        }
    }
    LastCloneFailures = failures;
    RecordsChanged(owner);
    ReportCloneFailures(failures, caption);
    return true;
}

bool TLinksActions::GroupCloneBack(TLinksGroupNode *group, TZRF8TxRec *record)
{
    if (!group || !record || !record->Prvek)
        return false;
    TZRF8Element *owner = record->Prvek;
    std::vector<TZRF8TxRec *> sources;
    // Sources are chosen by likeness to the selected record, not by transmitter alone as in
    // GroupCloneForward.
    for (TZRF8TxRec *t = owner->PrvniTx; t; t = t->Dalsi)
        if (!t->HoldsNoLink() && RecordsMatch(t, record))
            sources.push_back(t);
    int32_t n = int32_t(sources.size());
    const QString caption = BackRowCaption ? BackRowCaption() : QStringLiteral("?");
    if (n > 0) {
        const QString question = LngText(QStringLiteral("ControlTab/GroupClonePrefix2")) + QLatin1Char(' ') +
                                 LngText(QStringLiteral("ControlTab/GroupCloneWarning2")) + QLatin1Char('\r') +
                                 LngText(QStringLiteral("ControlTab/GroupCloneQuery"));
        if (Prompt().Ask(TPromptKind::Question, caption, question, TPromptAnswer::Yes) != TPromptAnswer::Yes)
            n = 0;
    }
    if (n > 1)
        n = AskCloneAll(n, caption);
    if (n < 1)
        return true;
    // One source means the selected record itself, which matters when the user answered No with
    // several matches in the list.
    if (n == 1)
        sources.assign(1, record);
    const int32_t objType = record->GetObjectType(1);
    const int32_t ownerTop = FullTop(owner->IDwithFC());
    int32_t failures = 0;
    QStringList noTable;
    for (TZRF8Object *o : group->Objects) {
        TZRF8Element *d = o ? o->Parent : nullptr;
        // A member must be a channel of another device with the same converted top byte, be of the
        // object type the record asks for, and have an index that fits a bit of byte 7. The
        // device's table must hold at least one slot.
        if (!d || d == owner || FullTop(d->IDwithFC()) != ownerTop || o->ObjType != objType ||
            d->MemTx.Length < TXREC_SLOT || o->Index < 0 || o->Index > 7)
            continue;
        // A device that answered that it has no link table takes no link: left out, and said.
        if (d->MemTx.Missing) {
            const QString text =
                LngText(QStringLiteral("ControlTab/NoLinkTable")).replace(QLatin1String("%o"), d->Nazev(-1, true));
            // Several channels of one device can be in the group, so the same text is kept only
            // once.
            if (!noTable.contains(text))
                noTable << text;
            continue;
        }
        TZRF8TxRec *lastUsed = nullptr;
        bool changed = false;
        for (TZRF8TxRec *src : sources) {
            // The search goes on behind the last record used. Two alike sources therefore land in
            // two different records instead of the second overwriting the first.
            TZRF8TxRec *target = lastUsed ? lastUsed->Dalsi : d->PrvniTx;
            while (target && (target->HoldsNoLink() || !RecordsMatch(target, src)))
                target = target->Dalsi;
            if (target) {
                const int32_t c = target->CompareRec(src, 0xFFFF);
                // If any bit of 0x33A8 is absent, the target is overwritten and its channel byte
                // cleared, so with index 2 it ends as 0x04. If all are present, the channel joins
                // those already there: 0x01 becomes 0x05.
                if ((c & 0x33A8) != 0x33A8) {
                    VazbyCopyRecordBytes(src, target);
                    target->SetLocked(false);
                    target->SetRecData(7, 0);
                }
                target->SetRecData(7, target->GetRecData(7, 0xFF) | (1 << o->Index));
                target->State = TXREC_EDIT;
                lastUsed = target;
                changed = true;
            } else if (TZRF8TxRec *rec = d->NewTxRec(src->Delka, src->GetID())) {
                // No matching record was left, so a new one is made for this channel. The lock is
                // taken off after the copy, which may have brought it along.
                VazbyCopyRecordBytes(src, rec);
                rec->SetLocked(false);
                rec->SetObjIndex(o->Index);
                rec->State = TXREC_EDIT;
                changed = true;
            } else {
                ++failures;
            }
        }
        // Reported once for this group member after all sources, not once per record.
        if (changed)
            RecordsChanged(d);
    }
    LastCloneFailures = failures;
    ReportCloneFailures(failures, caption);
    if (!noTable.isEmpty())
        Prompt().Ask(TPromptKind::Warning, caption, noTable.join(QLatin1Char('\n')), TPromptAnswer::Ok);
    return true;
}
