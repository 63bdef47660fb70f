/*
 * Works out what a drag between the device trees would do and carries the drop out. The target
 * tree picks LeftPlan or RightPlan, which turn the query into a plan; hovering asks only whether
 * that plan is refused, while TreeDropExecute plans afresh, asks the user before a configuration
 * or a link table is overwritten, changes the data and then calls the hooks. A replacement of
 * links is first tried on a scratch device, so a table that is too small stays untouched.
 * TZRF8DevSimilar keeps its own source and destination pair and takes no part in the planning.
 */
#include "trees/TreeDrop.h"

#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/LinkRecord.h"
#include "model/Memory.h"
#include "model/Object.h"
#include "model/TreeItem.h"

#include <algorithm>
#include <vector>

namespace {

// A set element with a null object is how the planners tell a device from one of its channels.
struct TSplit {
    TZRF8Element *element = nullptr;
    TZRF8Object *object = nullptr;
};

// A device or channel item split into device and channel (nothing for a branch node).
TSplit Split(TEIOClass *item)
{
    // Both pointers start null, so for a null item or a branch node the callers need only their
    // usual test of the element.
    TSplit s;
    if (!item || !(item->IsTypeElement() || item->IsTypeObject()))
        return s;
    TEIOClass::EIOtoZRF8(item, s.element, s.object);
    return s;
}

// "Compatible" of the drops: the source device's family takes the target's (the same ID allowed);
// "distinct": two devices.
bool CompatibleAndDistinct(const TZRF8Element *source, const TZRF8Element *target)
{
    // The null tests come first, so results of Split can be passed unchecked. Two channels of one
    // device split to the same element and therefore fail here too.
    return source && target && source != target && source->IsFCCompatibleE(target, true);
}

bool IsLeftTarget(int tree) { return tree == 0 || tree == 1; }

TTreeDropPlan LeftPlan(const TTreeDropQuery &q)
{
    // The plan starts as Refused, so each early return of p below is a refusal.
    TTreeDropPlan p;
    // The target item is not looked at for this source: a device from the search tree may be
    // dropped anywhere in the tree.
    if (q.sourceTree == 3) {
        const TSplit s = Split(q.sourceItem);
        if (!s.element)
            return p;
        p.kind = TTreeDropKind::AddToProject;
        p.sourceElement = s.element;
        p.sourceObject = s.object;
        // Null for a device already in the project. As selectID stays 0 on this path, executing
        // such a plan calls no hook, yet it still reports AddToProject.
        p.addElement = s.element->IsInArray(ElementList::Project) ? nullptr : s.element;
        return p;
    }
    if (q.sourceTree == TreeDrop::FromIdentGrid) {
        TZRF8Object *ch = q.identChannel;
        // The device is reached only through the channel's Parent, so a channel without one has
        // nothing to add.
        if (!ch || !ch->Parent)
            return p;
        p.kind = TTreeDropKind::AddToProject;
        p.sourceElement = ch->Parent;
        p.sourceObject = ch;
        p.addElement = ch->Parent->IsInArray(ElementList::Project) ? nullptr : ch->Parent;
        p.selectID = ch->GetObjID();
        return p;
    }
    // From here on only drags inside one tree count; project to left tree (0 to 1) is refused.
    if (q.sourceTree != q.targetTree)
        return p;
    const TSplit s = Split(q.sourceItem);
    const TSplit t = Split(q.targetItem);
    // The move goes one way: a real device dragged onto a virtual one is refused even when their
    // families match.
    if (!s.element || !t.element || !s.element->IsInArray(ElementList::Virtual) ||
        !t.element->IsInArray(ElementList::Real) || !CompatibleAndDistinct(s.element, t.element))
        return p;
    p.kind = TTreeDropKind::VirtualToReal;
    p.sourceElement = s.element;
    p.sourceObject = s.object;
    p.targetElement = t.element;
    p.targetObject = t.object;
    return p;
}

TTreeDropPlan RightPlan(const TTreeDropQuery &q, bool forDrop)
{
    TTreeDropPlan p;
    // Lets the four trees 0 to 3 through and keeps out FromNowhere (-1) and FromIdentGrid (10).
    if (q.sourceTree < 0 || q.sourceTree > 3)
        return p;
    const TSplit s = Split(q.sourceItem);
    const TSplit t = Split(q.targetItem);
    // Tested before the modifier keys, so neither Ctrl nor Shift gets an incompatible pair
    // accepted.
    if (!CompatibleAndDistinct(s.element, t.element))
        return p;
    p.sourceElement = s.element;
    p.sourceObject = s.object;
    p.targetElement = t.element;
    p.targetObject = t.object;
    // Both objects must be set before their types are compared; the short circuit in the next line
    // relies on it.
    const bool channels = s.object && t.object;
    const bool sameType = channels && s.object->ObjType == t.object->ObjType;
    // Ctrl is tested first and so wins when Shift is held as well.
    if (q.ctrl) {
        // Only a device onto a device; such a drop has no action.
        p.kind = (!s.object && !t.object) ? TTreeDropKind::NoAction : TTreeDropKind::Refused;
    } else if (q.shift) {
        // Hovering passes forDrop as false, so a source that was never read still looks acceptable
        // during the drag and turns into NoAction only at the drop.
        if (!sameType)
            p.kind = TTreeDropKind::Refused;
        else if (forDrop && s.object->MemConfigState < MemState::Read)
            p.kind = TTreeDropKind::NoAction; // a configuration never read is not copied
        else
            p.kind = TTreeDropKind::CopyChannelConfig;
    } else {
        // The channels do not matter without a modifier key: a channel dropped on a channel still
        // replaces the links of the whole target device.
        p.kind = TTreeDropKind::ReplaceLinks;
    }
    return p;
}

bool CopiedState(int32_t state)
{
    // Deleted and free records are not among these states, so they are neither copied nor counted
    // as needed.
    return state == TXREC_NEWx || state == TXREC_READ || state == TXREC_EDIT || state == TXREC_TOWR;
}

// How many of the source's records the target's table would take after its own were marked
// deleted: the same allocation run on a scratch copy of the table.
int32_t TryPlacing(const TZRF8Element *target, const std::vector<const TZRF8TxRec *> &records)
{
    // The trial allocates in this local device; the target itself is only read.
    TZRF8Element scratch;
    scratch.Platny = true;
    scratch.CMDIMode = target->CMDIMode;
    scratch.MemTx = target->MemTx;
    TZRF8TxRec *prev = nullptr;
    for (const TZRF8TxRec *r = target->PrvniTx; r; r = r->Dalsi) {
        // Each record keeps its address and length but enters as deleted, whatever its state in
        // the target, because the replacement gives up all the old links. prev advances only after
        // a successful add, so the next call gets a predecessor that exists.
        TZRF8TxRec *copy = scratch.AddTxRec(r->Adresa, r->Delka, TXREC_DELE, prev);
        if (copy) {
            copy->InDevice = r->InDevice;
            prev = copy;
        }
    }
    // The loop goes on after a failure, since a later record of another length may still fit. If
    // the second of three finds no place and the others do, the result is 2.
    int32_t placed = 0;
    for (const TZRF8TxRec *r : records)
        if (scratch.NewTxRec(r->Delka, 0))
            ++placed;
    return placed;
}

} // namespace

// NoAction counts as accepted here, so a tree can take a drag whose drop then changes nothing.
bool TreeDragAccepted(const TTreeDropQuery &q)
{
    if (IsLeftTarget(q.targetTree))
        return LeftPlan(q).kind != TTreeDropKind::Refused;
    if (q.targetTree == 2)
        return RightPlan(q, false).kind != TTreeDropKind::Refused;
    return false;
}

TTreeDropPlan TreeDropPlan(const TTreeDropQuery &q)
{
    if (IsLeftTarget(q.targetTree))
        return LeftPlan(q);
    if (q.targetTree == 2)
        return RightPlan(q, true);
    return {};
}

bool CopyChannelConfig(TZRF8Object *target, const TZRF8Object *source)
{
    if (!target || !source || target == source || target->ObjType != source->ObjType ||
        source->MemConfigState < MemState::Read)
        return false;
    // The shorter configuration sets the limit: from 20 bytes onto 16 the last 4 are dropped, and
    // from 16 onto 20 the target keeps its own last 4.
    const size_t n = std::min(target->MemConfig.size(), source->MemConfig.size());
    std::copy_n(source->MemConfig.begin(), n, target->MemConfig.begin());
    target->MemConfigState = MemState::Changed;
    target->ZmenaZobrazeni = true;
    if (target->Parent)
        target->Parent->ZmenaZobrazeni = true;
    return true;
}

TLinksReplaceResult ReplaceLinks(TZRF8Element *target, const TZRF8Element *source)
{
    TLinksReplaceResult res;
    if (!target || !source || target == source)
        return res;
    // Pointers into the source's own list. They stay usable while the target is rewritten because
    // the two devices were checked to be different.
    std::vector<const TZRF8TxRec *> records;
    for (const TZRF8TxRec *r = source->PrvniTx; r; r = r->Dalsi)
        if (CopiedState(r->State))
            records.push_back(r);
    res.needed = int32_t(records.size());
    res.placed = TryPlacing(target, records);
    // A source with nothing to copy passes with 0 of 0, so the target's links are then all deleted
    // and the result is still done.
    if (res.placed < res.needed)
        return res;

    // Deleted in the image too (02 00 00, the device's bytes 3 and 8 kept), as a deletion in the
    // links tab leaves it: a rebuild of the list from the image, or a copy of this device, must
    // not bring the replaced links back.
    for (TZRF8TxRec *r = target->PrvniTx; r; r = r->Dalsi) {
        if (r->State == TXREC_FREE)
            continue; // deleted in the device already
        // Must come before the next two steps: the test needs the state from before the deletion,
        // and the fill is given InDevice as it stands afterwards.
        if (r->InDevice < 0 && r->State == TXREC_READ)
            r->SetInDevice(-2);
        target->FillTxRecMem(r->Adresa, r->Delka, TXREC_DELETED_ID, r->InDevice);
        r->State = TXREC_DELE;
    }
    // Counted anew, because the value so far came from the trial.
    res.placed = 0;
    for (const TZRF8TxRec *r : records) {
        TZRF8TxRec *n = target->NewTxRec(r->Delka, 0);
        if (!n)
            continue; // cannot happen: the scratch run placed every record
        // The new record was requested with the source's Delka, so each index lies within both
        // records. It ends up as edited whatever state the source record had.
        for (int32_t i = 0; i < r->Delka; ++i)
            n->SetRecData(i, r->GetRecData(i, 0xFF));
        target->MemTx.State = MemState::Changed;
        n->State = TXREC_EDIT;
        ++res.placed;
    }
    target->ZmenaZobrazeni = true;
    res.done = true;
    return res;
}

QString ReplaceLinksNoRoomText(const TZRF8Element *target, const TZRF8Element *source,
                               const TLinksReplaceResult &result)
{
    QString text = LngText(QStringLiteral("TreeDrop/ReplaceLinksNoRoom"));
    // Nazev is called through a const_cast because the devices arrive as const; a null device
    // gives an empty name.
    const auto name = [](const TZRF8Element *e) {
        return e ? const_cast<TZRF8Element *>(e)->Nazev(-1, true) : QString();
    };
    // A language text is outside input: its placeholders are replaced as text.
    text.replace(QStringLiteral("%t"), name(target));
    text.replace(QStringLiteral("%s"), name(source));
    text.replace(QStringLiteral("%n"), QString::number(result.needed));
    text.replace(QStringLiteral("%p"), QString::number(result.placed));
    return text;
}

TTreeDropKind TreeDropExecute(const TTreeDropQuery &q, const TTreeDropHooks &hooks)
{
    // Planned again from the query instead of reusing the hover's answer, so the stricter drop
    // rules apply.
    const TTreeDropPlan p = TreeDropPlan(q);
    switch (p.kind) {
    case TTreeDropKind::Refused:
    case TTreeDropKind::NoAction:
        return p.kind;
    case TTreeDropKind::AddToProject:
        if (p.addElement && hooks.addToProject)
            hooks.addToProject(p.addElement);
        // The list is checked after the hook has run, so a device that did not get into the
        // project is not selected.
        if (p.selectID && p.sourceElement->IsInArray(ElementList::Project) && hooks.selectID)
            hooks.selectID(q.targetTree, p.selectID);
        return p.kind;
    case TTreeDropKind::VirtualToReal: {
        // A device without an owner list is looked for in the project's elements.
        TZRF8Elements *list = p.sourceElement->OwnerList ? p.sourceElement->OwnerList : ProjectElements();
        // A result other than 0 counts as failure, and no change is then announced. This kind of
        // drop asks no question first.
        if (!list || list->ReplaceElement(p.sourceElement, p.targetElement, true) != 0)
            return TTreeDropKind::NoAction;
        if (hooks.projectChanged)
            hooks.projectChanged(p.targetElement->ID);
        return p.kind;
    }
    case TTreeDropKind::CopyChannelConfig: {
        const QString text =
            LngText(QStringLiteral("CopyObjConfig")) + QLatin1Char('\n') + p.targetObject->Nazev(true, true) +
            QLatin1Char('\n') + LngText(QStringLiteral("CopyObjConfigBy")) + QLatin1Char('\n') +
            p.sourceObject->Nazev(true, true) + QStringLiteral("?\n") + LngText(QStringLiteral("CopyObjConfigPostFix"));
        // Cancel is the preset answer, and anything other than Yes leaves the configuration alone.
        if (Prompt().Ask(TPromptKind::QuestionCancel, hooks.caption, text, TPromptAnswer::Cancel) != TPromptAnswer::Yes)
            return TTreeDropKind::NoAction;
        if (!CopyChannelConfig(p.targetObject, p.sourceObject))
            return TTreeDropKind::NoAction;
        if (hooks.projectChanged)
            hooks.projectChanged(p.targetElement->ID);
        if (hooks.rebuildTree)
            hooks.rebuildTree(q.targetTree);
        return p.kind;
    }
    case TTreeDropKind::ReplaceLinks: {
        // Checked before the question, so the user is not asked to confirm a replacement that
        // cannot take effect.
        if (p.targetElement->MemTx.Missing && p.targetElement->MemTx.Length >= TXREC_SLOT) {
            // The device answered that it has no link table: links copied there could never be
            // written. Nothing changes, and the user is told why.
            const QString notice = LngText(QStringLiteral("ControlTab/NoLinkTable"))
                                       .replace(QLatin1String("%o"), p.targetElement->Nazev(-1, true));
            if (hooks.noRoom)
                hooks.noRoom(hooks.caption, notice);
            else
                Prompt().Ask(TPromptKind::Warning, hooks.caption, notice, TPromptAnswer::Ok);
            return TTreeDropKind::NoAction;
        }
        const QString text = LngText(QStringLiteral("ReplaceLinks")) + QLatin1Char(' ') +
                             p.targetElement->Nazev(-1, true) + QLatin1Char('\n') +
                             LngText(QStringLiteral("ReplaceLinksWith")) + QLatin1Char(' ') +
                             p.sourceElement->Nazev(-1, true);
        if (Prompt().Ask(TPromptKind::QuestionCancel, hooks.caption, text, TPromptAnswer::Cancel) != TPromptAnswer::Yes)
            return TTreeDropKind::NoAction;
        // The plan guarantees two different devices, so a result that is not done can only mean
        // too little room.
        const TLinksReplaceResult r = ReplaceLinks(p.targetElement, p.sourceElement);
        if (!r.done) {
            const QString notice = ReplaceLinksNoRoomText(p.targetElement, p.sourceElement, r);
            if (hooks.noRoom)
                hooks.noRoom(hooks.caption, notice);
            else
                Prompt().Ask(TPromptKind::Warning, hooks.caption, notice, TPromptAnswer::Ok);
            return TTreeDropKind::NoAction;
        }
        // The hooks run only after the table has changed. The drop node is selected before the
        // tree is rebuilt, which comes last.
        if (hooks.projectChanged)
            hooks.projectChanged(p.targetElement->ID);
        if (hooks.kernelChange)
            hooks.kernelChange(p.targetElement);
        if (hooks.selectDropNode)
            hooks.selectDropNode();
        if (hooks.rebuildTree)
            hooks.rebuildTree(q.targetTree);
        return p.kind;
    }
    }
    // Every listed kind returns inside the switch; this covers only a value outside the
    // enumeration.
    return TTreeDropKind::Refused;
}

// ---------------------------------------------------------------------------------------------
// TZRF8DevSimilar

void TZRF8DevSimilar::Init()
{
    lastResult = 0;
    ddDest = ddSource = nullptr;
    ddDestNode = nullptr;
    SourceEIO = DestEIO = nullptr;
    SourceElement = DestElement = nullptr;
    SourceObj = DestObj = nullptr;
}

void TZRF8DevSimilar::SetSource(TEIOClass *item)
{
    // The same pointer again keeps the earlier split and lastResult. To have an item split anew,
    // call Init or set another item first.
    if (item == SourceEIO)
        return;
    lastResult = 0;
    SourceEIO = item;
    // Cleared before the split, so a device or channel of the previous item cannot survive beside
    // the new one.
    SourceElement = nullptr;
    SourceObj = nullptr;
    TEIOClass::EIOtoZRF8(item, SourceElement, SourceObj);
    if (SourceElement)
        SourceElement->GetFWParams(true);
}

void TZRF8DevSimilar::SetDest(TEIOClass *item)
{
    if (item == DestEIO)
        return;
    lastResult = 0;
    DestEIO = item;
    DestElement = nullptr;
    DestObj = nullptr;
    TEIOClass::EIOtoZRF8(item, DestElement, DestObj);
    if (DestElement)
        DestElement->GetFWParams(true);
}

bool TZRF8DevSimilar::SetByDragAndDrop(const QObject *sender, const QObject *source, TEIOClass *sourceItem,
                                       TEIOClass *destItem, TTreeNode *destNode)
{
    ddSource = source;
    SetSource(sourceItem);
    ddDest = sender;
    // The node is kept only together with an item; over a branch node it becomes null.
    ddDestNode = destItem ? destNode : nullptr;
    SetDest(destItem);
    return sourceItem && destItem;
}

// A null argument leaves that side as it was set before instead of clearing it.
int32_t TZRF8DevSimilar::Analyse(TEIOClass *source, TEIOClass *dest)
{
    if (source)
        SetSource(source);
    if (dest)
        SetDest(dest);
    lastResult = 0;
    return 0;
}

bool TZRF8DevSimilar::IsFCCompatible() const
{
    // Families must match exactly in bits 15 to 23: 0x8C1234 and 0x8C7FFF both reduce to 0x8C0000
    // and match, while 0x8C8000 does not. The drop plans use IsFCCompatibleE instead.
    return SourceElement && DestElement && SourceElement->GetFC(0xFF8000) == DestElement->GetFC(0xFF8000);
}
