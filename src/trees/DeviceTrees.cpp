/*
 * Decides which device trees a view mode shows and keeps their contents in step with the model,
 * without touching widgets. ViewModeSet gets a plan from PlanViewMode, stores it, activates the
 * setups and rebuilds the listed trees through TreeRefresh; ViewRefresh does the rebuilding again
 * for the mode in force and then clears the redraw flags. ViewMode, VazbyZpet and the SelectedItem
 * hook are shared state that TreeRefresh reads, so they must be up to date before a rebuild. The
 * quick search and the select by ID both work on positions in a setup's NodesInOrder, while the
 * copy source is held as an ID that can be looked up again in the project's list.
 */
#include "trees/DeviceTrees.h"

#include "base/IniFile.h"
#include "base/LanguageTexts.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/Object.h"

#include <algorithm>

namespace {

// Keeps the low 24 bits, so a channel ID loses its top byte: 0x4200012A gives "00012A".
QString Hex6(uint32_t v) { return QStringLiteral("%1").arg(v & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper(); }

constexpr uint32_t kIniDefaultLayout = 0x1010; // device type, then the device

} // namespace

// Works in two passes: the first switch picks the side panels and the trees to rebuild, the second
// adds the search tree and the grids. An unknown mode leaves after the first pass with its number
// kept and nothing to show or rebuild.
TViewPlan PlanViewMode(int mode, bool back, bool devCopyVisible)
{
    // Done before anything else, so ViewModeSet compares the normalised mode: asking for mode 0
    // while the info view is in force with the same direction changes nothing.
    if (mode == 0 || (mode == ViewModes::DevCopy && !devCopyVisible))
        mode = ViewModes::Info;
    TViewPlan p;
    p.mode = mode;
    switch (mode) {
    case ViewModes::Info:
    case ViewModes::CommLog:
    case ViewModes::Search:
    case ViewModes::RfRange:
    case ViewModes::DevCopy:
        p.projectTree = true;
        p.leftSide = true;
        // The numbers are TreeIndex values, which ViewModeSet turns into setups with TreeSetupOf.
        p.rebuilt = {0};
        break;
    case ViewModes::Links:
        p.leftTree = p.rightTree = true;
        p.leftSide = p.rightSide = true;
        // The left tree comes first, so its local functions are chosen by the selection the right
        // tree has before its own rebuild.
        p.rebuilt = {1, 2};
        p.links = true;
        break;
    default:
        p.mode = mode;
        return p;
    }
    (void)back;
    switch (mode) {
    case ViewModes::Info:
    case ViewModes::CommLog:
        p.searchTree = 1;
        p.infoGrid = true;
        break;
    case ViewModes::Search:
        // The rebuild itself comes from index 3 in the list below; the value 2 keeps ViewModeSet
        // from emptying the tree afterwards.
        p.searchTree = 2;
        p.rebuilt.push_back(3);
        p.searchGrid = true;
        break;
    case ViewModes::RfRange:
        p.searchTree = 1;
        break;
    // The links and device-copy views leave the search tree as it is on a switch.
    default:
        break;
    }
    return p;
}

// ---------------------------------------------------------------------------------------------
// Quick search

QStringList TTreeSearch::SplitWords(const QString &text)
{
    // Example: the text ab "c d" e gives the words ab, c d and e. A quote counts as an opening one
    // just at the start of a word, so ab"c is a plain word.
    QStringList words;
    int i = 0;
    const int n = int(text.size());
    while (i < n && words.size() < 4) {
        while (i < n && text[i] == QLatin1Char(' '))
            ++i;
        if (i >= n)
            break;
        QString w;
        if (text[i] == QLatin1Char('"')) {
            const int end = int(text.indexOf(QLatin1Char('"'), i + 1));
            // Without a closing quote the rest of the text is the word, which suits a text still
            // being typed.
            w = end < 0 ? text.mid(i + 1) : text.mid(i + 1, end - i - 1);
            i = end < 0 ? n : end + 1;
        } else {
            const int end = int(text.indexOf(QLatin1Char(' '), i));
            w = end < 0 ? text.mid(i) : text.mid(i, end - i);
            i = end < 0 ? n : end;
        }
        // An empty pair of quotes gives no word and does not use up one of the four places.
        if (!w.isEmpty())
            words << w;
    }
    return words;
}

void TTreeSearch::Open(const TZRF8TreeSetup &setup)
{
    // The old results must go before Filter runs below: with an empty key word and results still
    // there, Filter would return early and leave indexes into the previous list.
    all.clear();
    results.clear();
    keyWord.clear();
    const std::vector<TTreeNode *> nodes = setup.NodesInOrder();
    for (int i = 0; i < int(nodes.size()); ++i) {
        const TTreeNode *n = nodes[size_t(i)];
        // Skipped nodes still advance i, so nodeIndex is a position among all nodes of the tree
        // and not among the listed ones.
        if (n->Info || !n->Data)
            continue;
        TZRF8Element *e = nullptr;
        TZRF8Object *o = nullptr;
        TEIOClass::EIOtoZRF8(n->Data, e, o);
        QString t;
        if (o && e) {
            t = QLatin1Char('>') + n->Text + QStringLiteral("  [");
            // A channel without an ID of its own is shown by its device and index: channel 3 of
            // device 0x12A gives "00012A/3".
            t += o->ID > 0 ? Hex6(uint32_t(o->ID))
                           : Hex6(uint32_t(e->ID)) + QLatin1Char('/') + QString::number(o->Index);
            t += QLatin1Char(']');
        } else if (e) {
            t = n->Text;
            // Both IDs go into the searchable text, so a device can be found by either. With ID
            // 0x12A and real ID 0x3C, a node Lamp becomes "Lamp  [00012A](00003C)".
            if (e->ID > 0)
                t += QStringLiteral("  [") + Hex6(uint32_t(e->ID)) + QLatin1Char(']');
            if (e->RealID() > 0)
                t += QLatin1Char('(') + Hex6(uint32_t(e->RealID())) + QLatin1Char(')');
        } else {
            continue;
        }
        all.push_back({t, i});
    }
    // The sort is stable, so entries with the same text keep their order in the tree.
    std::stable_sort(all.begin(), all.end(), [](const TEntry &a, const TEntry &b) {
        return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
    });
    // An empty text yields no words, and a test over no words passes, so the search opens with the
    // whole list as its result.
    Filter(QString());
    keyWord.clear();
}

bool TTreeSearch::Filter(const QString &text)
{
    const QString lower = text.toLower();
    // The same text is run again when it found nothing last time; the shortcut needs results to
    // keep.
    if (lower == keyWord && !results.empty())
        return false;
    keyWord = lower;
    const QStringList words = SplitWords(lower);
    results.clear();
    for (int i = 0; i < int(all.size()); ++i) {
        const QString t = all[size_t(i)].text.toLower();
        // The words may stand in any order and match parts of words, because each is looked for on
        // its own in the lower-case entry text.
        if (std::all_of(words.begin(), words.end(), [&](const QString &w) { return t.contains(w); }))
            results.push_back(i);
    }
    return true;
}

QString TTreeSearch::StatusText() const
{
    // The pattern holds two numbers ("%d" or "%1"/"%2"); anything else in it stays text.
    QString t = LngText("TreePanel/TreeSearchFound");
    const QString counts[2] = {QString::number(results.size()), QString::number(all.size())};
    // Each round replaces the first "%d" still left, so "%d of %d" with 3 hits among 10 entries
    // becomes "3 of 10". A pattern without "%d" passes through unchanged to the numbered
    // placeholders.
    for (const QString &c : counts) {
        const int d = int(t.indexOf(QStringLiteral("%d")));
        if (d >= 0)
            t.replace(d, 2, c);
    }
    t.replace(QStringLiteral("%1"), counts[0]);
    t.replace(QStringLiteral("%2"), counts[1]);
    return t;
}

// ---------------------------------------------------------------------------------------------
// Trees of the window

TDeviceTrees::TDeviceTrees()
{
    SearchTreeSetup.HasPanel = false;
    // The lookup runs at every call, so a project list created or replaced later is picked up, and
    // no list gives null. The owner may put its own function here.
    FirstElement = [] { return ProjectElements() ? ProjectElements()->FirstElement() : nullptr; };
}

// Returns null for an index that no setup has, which callers with an outside index must check.
TZRF8TreeSetup *TDeviceTrees::TreeSetupOf(int index)
{
    for (TZRF8TreeSetup *s : Setups())
        if (s->TreeIndex == index)
            return s;
    return nullptr;
}

// Null before the first view switch, as ViewMode starts at 0, and for an unknown mode.
TZRF8TreeSetup *TDeviceTrees::InputTreeOfView()
{
    switch (ViewMode) {
    case ViewModes::Info:
    case ViewModes::CommLog:
    case ViewModes::Search:
    case ViewModes::RfRange:
    case ViewModes::DevCopy:
        return &ProjectTreeSetup;
    case ViewModes::Links:
        return &LeftTreeSetup;
    default:
        return nullptr;
    }
}

TZRF8TreeSetup *TDeviceTrees::OutputTreeOfView() { return ViewMode == ViewModes::Links ? &RightTreeSetup : nullptr; }

// Example: tag 1007 has the hundreds 10 and, while the project tree is active, returns the project
// setup and leaves 7 in tag. A tag below 1000 belongs to no tree and gives null.
TZRF8TreeSetup *TDeviceTrees::TreeSetupOfSenderTag(int32_t &tag)
{
    TZRF8TreeSetup *s = nullptr;
    if (tag >= 1000) {
        // The project tree and the left tree share one panel: the active one owns the tag.
        const int32_t hundreds = tag / 100;
        if (hundreds == ProjectTreeSetup.ttpTag(true) || (hundreds == 10 && ProjectTreeSetup.ttpIsActive()))
            s = &ProjectTreeSetup;
        else
            s = TreeSetupOf(TZRF8TreeSetup::ttpTagToTreeIndex(tag));
    }
    // The reduction also happens when no setup was found, so the caller's tag is changed in every
    // case.
    tag %= 100;
    return s;
}

// Bit 0 of direction alone chooses the backward view. While TreeUpdateLocked is above 0 the switch
// still takes effect and returns true, but TreeRefresh skips the rebuilds, so a ViewRefresh is
// needed once the lock is gone.
bool TDeviceTrees::ViewModeSet(int mode, int direction)
{
    const bool back = (direction & 1) != 0;
    const TViewPlan p = PlanViewMode(mode, back, DevCopyVisible);
    // ViewMode starts at 0 and a plan has no mode 0, so the first call after construction gets
    // past this test.
    if (p.mode == ViewMode && back == VazbyZpet)
        return false;
    // The new state is stored before the rebuilds because TreeRefresh reads ViewMode and VazbyZpet
    // to decide on the local functions, and the hooks it calls may ask for Plan().
    ViewMode = p.mode;
    VazbyZpet = back;
    plan_ = p;
    // The project and left trees share one panel, so activating one goes with deactivating the
    // other; TreeSetupOfSenderTag relies on this to tell whose button was pressed.
    if (p.projectTree) {
        ProjectTreeSetup.ttpSetActive(true, true);
        LeftTreeSetup.ttpSetActive(false, false);
    } else if (p.leftTree) {
        ProjectTreeSetup.ttpSetActive(false, false);
        LeftTreeSetup.ttpSetActive(true, true);
        RightTreeSetup.ttpSetActive(true, true);
    }
    for (int index : p.rebuilt) {
        // No null check is needed: the plan lists just the indexes 0 to 3, and the setups are
        // constructed with these.
        TZRF8TreeSetup *s = TreeSetupOf(index);
        TreeRefresh(*s, First());
        s->Online = Online;
        // The selection is asked for after the rebuild, so the tools are set by what is selected
        // in the new tree.
        s->ttpAllUpdate(SelectedItem ? SelectedItem(index) : nullptr);
    }
    if (p.searchTree == 1)
        TreeRefresh(SearchTreeSetup, nullptr);
    // The grids follow the trees, so their hooks run after the rebuilds.
    if (p.infoGrid && OnInfoGridRefresh)
        OnInfoGridRefresh();
    if (p.searchGrid && OnSearchGridRefresh)
        OnSearchGridRefresh();
    return true;
}

bool TDeviceTrees::TreeRefresh(TZRF8TreeSetup &setup, TZRF8Element *first)
{
    // The mask keeps the index inside the four guard flags.
    const size_t i = size_t(setup.TreeIndex & 3);
    // The guard is held per tree: a hook called during a rebuild can't start the same tree again,
    // but may refresh another one.
    if (rebuilding_[i] || TreeUpdateLocked > 0)
        return false;
    rebuilding_[i] = true;
    // The left tree in the forward direction also lists the local functions of the device
    // selected in the right tree.
    TZRF8Element *lfb = nullptr;
    if (&setup == &LeftTreeSetup && ViewMode == ViewModes::Links && !VazbyZpet && SelectedItem) {
        TZRF8Element *e = TEIOClass::asTZRF8Element(SelectedItem(2), true);
        if (e && e->GetLFBObject(0, true))
            lfb = e;
    }
    // Written on each rebuild, null included, so that the filter does not keep a device from an
    // earlier selection or view.
    if (setup.Filter)
        setup.Filter->LFBPrvek = lfb;
    if (OnTreeAboutToRebuild)
        OnTreeAboutToRebuild(setup.TreeIndex);
    setup.TreeRefresh(nullptr, first);
    // Released before OnTreeRebuilt, so that hook can ask for a further refresh of the same tree
    // without being refused.
    rebuilding_[i] = false;
    if (OnTreeRebuilt)
        OnTreeRebuilt(setup.TreeIndex);
    return true;
}

void TDeviceTrees::ViewRefresh()
{
    TZRF8Element *first = First();
    const int m = ViewMode;
    const bool known = m == ViewModes::Info || m == ViewModes::CommLog || m == ViewModes::RfRange ||
                       m == ViewModes::DevCopy || m == ViewModes::Links || m == ViewModes::Search;
    if (known) {
        TreeRefresh(ProjectTreeSetup, first);
        // The left and right trees show only in the links view: elsewhere they are kept empty
        // (the switch to the links view builds them), so no hidden node outlives its device and
        // a refresh does a third of the work.
        for (TZRF8TreeSetup *s : {&LeftTreeSetup, &RightTreeSetup}) {
            if (m == ViewModes::Links)
                TreeRefresh(*s, first);
            else
                s->TreeClear();
        }
        // Outside the search view the null first element empties the tree, as in ViewModeSet.
        TreeRefresh(SearchTreeSetup, m == ViewModes::Search ? first : nullptr);
        if (m == ViewModes::Links) {
            LeftTreeSetup.DeferredOnChangeSet();
            RightTreeSetup.DeferredOnChangeSet();
        } else if (m == ViewModes::Search) {
            SearchTreeSetup.DeferredOnChangeSet();
        } else {
            ProjectTreeSetup.DeferredOnChangeSet();
        }
    }
    // The redraw flags are cleared: those of the devices told of since the last refresh, or of
    // every device when the journal cannot name them.
    std::vector<const TEIOClass *> told;
    // Walking just the devices told of saves a pass over the whole list. Items that are not
    // devices, or stand outside the list being shown, are passed over.
    if (first && redrawRead_.Told(told)) {
        for (const TEIOClass *item : told)
            if (TZRF8Element *e = TEIOClass::asTZRF8Element(const_cast<TEIOClass *>(item), true);
                e && InListFrom(e, first))
                ClearRedraw(e);
    } else {
        for (TZRF8Element *e = first; e; e = e->Dalsi())
            ClearRedraw(e);
    }
    // Marked after the clearing, so the next refresh starts from the changes told of from here on.
    redrawRead_.Mark();
}

bool TDeviceTrees::InListFrom(const TZRF8Element *e, const TZRF8Element *first)
{
    // A first element without a list stands alone, so just that element itself counts as listed.
    if (!first->OwnerList)
        return e == first;
    // Comparing positions avoids walking the chain: with first at index 3, a device of the same
    // list at 5 is in and one at 2 is out.
    return e->OwnerList == first->OwnerList && e->ListIndex >= first->ListIndex;
}

void TDeviceTrees::ClearRedraw(TZRF8Element *e)
{
    e->ZmenaZobrazeni = false;
    for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
        o->ZmenaZobrazeni = false;
}

void TDeviceTrees::ToolsUpdate()
{
    // Takes over the online state and the selection without a rebuild, for all four setups;
    // ViewModeSet does this just for the trees it rebuilds.
    for (TZRF8TreeSetup *s : Setups()) {
        s->Online = Online;
        s->ttpAllUpdate(SelectedItem ? SelectedItem(s->TreeIndex) : nullptr);
    }
}

int TDeviceTrees::LeftTreeSearchAndSelectID(int32_t id, TZRF8TreeSetup *setup, TTreeNode **found)
{
    if (found)
        *found = nullptr;
    const TZRF8Elements *list = ProjectElements();
    if (id == 0 || !list)
        return -1;
    TZRF8Object *o = nullptr;
    TZRF8Element *e = nullptr;
    // A top nibble of 4 marks a channel addressed through its device: 0x4300012A is channel 3 of
    // device 0x00012A. Other IDs are first tried as a channel's own ID.
    if ((uint32_t(id) & 0xF0000000u) == 0x40000000u) {
        if (TZRF8Element *d = list->SearchElementID(id & 0xFFFFFF, ElementList::Project, false))
            o = d->ObjectOfIndex((id >> 24) & 0xF);
    } else {
        o = list->SearchID(id, ElementList::Project);
    }
    // When no channel matches, the ID is taken as a device's. For the 0x4 form this means that an
    // unknown channel index leads to the device node.
    if (o)
        e = o->Parent;
    else
        e = list->SearchElementID((uint32_t(id) & 0xF0000000u) == 0x40000000u ? (id & 0xFFFFFF) : id,
                                  ElementList::Project, false);
    // A device outside the project list counts as not found.
    if (!e || !e->IsInArray(ElementList::Project))
        return -1;
    if (!setup) {
        if (ViewMode == ViewModes::Links)
            setup = &LeftTreeSetup;
        else if (ViewMode == ViewModes::Info || (ViewMode >= ViewModes::CommLog && ViewMode <= ViewModes::DevCopy))
            setup = &ProjectTreeSetup;
        else
            return -1;
    }
    // The index counts info nodes too, although they can't match, so it has the same meaning as
    // nodeIndex in the quick search.
    const std::vector<TTreeNode *> nodes = setup->NodesInOrder();
    for (int i = 0; i < int(nodes.size()); ++i) {
        const TTreeNode *n = nodes[size_t(i)];
        if (n->Info)
            continue;
        // A found channel must have a node of its own; if the tree's filter leaves channels out,
        // the result is -1 and not the device's node.
        if ((o && n->Data == o) || (!o && n->Data == e)) {
            if (found)
                *found = nodes[size_t(i)];
            return i;
        }
    }
    return -1;
}

void TDeviceTrees::LoadFromIni(const TIniFile &ini)
{
    // The section names must stay the same as in SaveToIni, or stored layouts are not found again.
    // The search tree's layout is not kept.
    ProjectTreeSetup.LoadFromIniFile(ini, QStringLiteral("ProjectTreeSetup"), kIniDefaultLayout);
    LeftTreeSetup.LoadFromIniFile(ini, QStringLiteral("LeftTreeSetup"), kIniDefaultLayout);
    RightTreeSetup.LoadFromIniFile(ini, QStringLiteral("RightTreeSetup"), kIniDefaultLayout);
}

void TDeviceTrees::SaveToIni(TIniFile &ini) const
{
    ProjectTreeSetup.SaveToIniFile(ini, QStringLiteral("ProjectTreeSetup"));
    LeftTreeSetup.SaveToIniFile(ini, QStringLiteral("LeftTreeSetup"));
    RightTreeSetup.SaveToIniFile(ini, QStringLiteral("RightTreeSetup"));
}

// ---------------------------------------------------------------------------------------------
// Copy source

int32_t TDeviceTrees::TreeCopySourceSet(int32_t id, TEIOClass *item)
{
    TZRF8Element *e = nullptr;
    TZRF8Object *o = nullptr;
    const int32_t kind = TEIOClass::EIOtoZRF8(item, e, o);
    // A device or channel passed as item wins over id, and its pointers are taken directly without
    // a search.
    if (item && (kind == EIOKind::Element || kind == EIOKind::Object) && e) {
        iTreeCopySourceElement = e;
        iTreeCopySourceObject = o;
        iTreeCopySourceID = e->ID;
        return iTreeCopySourceID;
    }
    // The check looks the ID up in the project's list and sets it back to 0 if nothing is found,
    // so the return value tells whether the source exists.
    if (id > 0) {
        iTreeCopySourceID = id;
        TreeCopySourceCheck(true);
    } else {
        iTreeCopySourceID = 0;
        TreeCopySourceCheck(true);
    }
    return iTreeCopySourceID;
}

int32_t TDeviceTrees::TreeCopySourceCheck(bool refresh)
{
    if (!refresh)
        return iTreeCopySourceID;
    const TZRF8Elements *list = ProjectElements();
    // The pointers are dropped before the new lookup, so a device that has left the list can't
    // remain as the source. Call with refresh set after the list has changed.
    iTreeCopySourceElement = nullptr;
    iTreeCopySourceObject = nullptr;
    // Values above 24 bits mean a channel, either in the 0x4 form (0x4200012A is channel 2 of
    // device 0x00012A) or by its own ID; smaller positive ones mean a device.
    if (iTreeCopySourceID > 0xFFFFFF) {
        TZRF8Object *o = nullptr;
        if (list && (uint32_t(iTreeCopySourceID) & 0xF0000000u) == 0x40000000u) {
            if (TZRF8Element *d = list->SearchElementID(iTreeCopySourceID & 0xFFFFFF, 0x7FFF, false))
                o = d->ObjectOfIndex((iTreeCopySourceID >> 24) & 0xF);
        } else if (list) {
            o = list->SearchID(iTreeCopySourceID, 0x7FFF);
        }
        if (o) {
            iTreeCopySourceObject = o;
            iTreeCopySourceElement = o->Parent;
        }
    } else if (iTreeCopySourceID > 0 && list) {
        iTreeCopySourceElement = list->SearchElementID(iTreeCopySourceID, 0x7FFF, false);
    }
    // Keeps the ID and the pointers in step: no element means ID 0, which TreeCopySourceText reads
    // as no source.
    if (!iTreeCopySourceElement)
        iTreeCopySourceID = 0;
    return iTreeCopySourceID;
}

QString TDeviceTrees::TreeCopySourceText(bool withID, bool withName, bool refresh, bool dashWhenNone)
{
    if (refresh)
        TreeCopySourceCheck(true);
    // Tested after the refresh, which may have just cleared the ID.
    if (iTreeCopySourceID == 0)
        return dashWhenNone ? QStringLiteral("-") : QString();
    QString t;
    if (withID) {
        t = Hex6(uint32_t(iTreeCopySourceID));
        // The channel index sits in bits 24 to 27, above the part Hex6 prints: 0x4200012A becomes
        // "00012A/2".
        if (uint32_t(iTreeCopySourceID) & 0x40000000u)
            t += QLatin1Char('/') + QString::number((iTreeCopySourceID >> 24) & 0xF);
    }
    // Asking for the dash also brings the name, even with withName false. A channel's name is
    // taken before its device's.
    if ((withName || dashWhenNone) && iTreeCopySourceElement) {
        if (!t.isEmpty())
            t += QLatin1Char(' ');
        t += iTreeCopySourceObject ? iTreeCopySourceObject->Nazev(true) : iTreeCopySourceElement->Nazev(-1, true);
    }
    return t;
}
