#include "devcopy/DeviceCopy.h"

#include "base/LanguageTexts.h"
#include "base/LngCount.h"
#include "catalogue/Catalogue.h"
#include "links/TxRecGridSetup.h"
#include "model/DeviceRefusals.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/InitRecord.h"
#include "model/LinkRecord.h"
#include "model/Memory.h"
#include "model/ModelShape.h"
#include "model/ViewChange.h"
#include "model/Object.h"
#include "model/Route.h"
#include "model/WindowTitle.h"
#include "project/ProjectFile.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <utility>

namespace {

constexpr int32_t kMaxSteps = 10000; // bound of every walk over the tree

QString Hex6(int32_t id) { return QStringLiteral("%1").arg(uint32_t(id) & 0xFFFFFF, 6, 16, QChar('0')).toUpper(); }

QString Hex4(uint32_t v) { return QStringLiteral("%1").arg(v & 0xFFFF, 4, 16, QChar('0')).toUpper(); }

// The base-memory bytes that a device keeps as its own (identity, firmware word, counts): a copy
// takes only the setup bytes from 27 on.
constexpr size_t kBaseOwnBytes = 27;

// A device in the items' and the result's words: its name and ID, or its ID alone.
QString DeviceText(TZRF8Element &e)
{
    const QString name = e.Nazev(-1, false).trimmed();
    return name.isEmpty() ? Hex6(e.ID & 0xFFFFFF)
                          : name + QStringLiteral(" (") + Hex6(e.ID & 0xFFFFFF) + QLatin1Char(')');
}

// The text with its placeholders (%n, %d, ...) filled in one pass: a value (a name may hold
// anything) is never taken for a placeholder.
QString Fill(const QString &text, std::initializer_list<std::pair<QChar, QString>> values)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 1 < text.size()) {
            const auto v =
                std::find_if(values.begin(), values.end(), [&](const auto &p) { return p.first == text[i + 1]; });
            if (v != values.end()) {
                out += v->second;
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Where a part of the last copy stands: still to be written, taken by the device, refused by it,
// or neither written nor waiting any more (a read replaced it with what the device holds).
enum class TPartState { Waiting, Taken, Refused, Replaced };

bool LinkWaits(const TZRF8TxRec &r)
{
    return r.State == TXREC_NEWx || r.State == TXREC_EDIT || r.State == TXREC_TOWR || r.State == TXREC_DELE ||
           r.State == TXREC_TOER;
}

const TZRF8Object *ChannelOf(const TZRF8Element &e, int32_t index)
{
    for (const TZRF8Object *o = e.Objects; o; o = o->Dalsi)
        if (o->Index == index)
            return o;
    return nullptr;
}

bool PartWaits(const TZRF8DeviceCopy::TCopyPart &p)
{
    const TZRF8Element &e = *p.Device;
    switch (p.Of) {
    case RefusalOf::Memory: {
        const TZRF8Mem *m = e.GetMemP(p.Index);
        if (m && m->State >= MemState::Changed)
            return true;
        // The link table goes record by record as well.
        if (p.Index == MemID::Tx)
            for (const TZRF8TxRec *r = e.PrvniTx; r; r = r->Dalsi)
                if (LinkWaits(*r))
                    return true;
        return false;
    }
    case RefusalOf::ChannelConfig: {
        const TZRF8Object *o = ChannelOf(e, p.Index);
        return o && o->MemConfigState >= MemState::Changed;
    }
    case RefusalOf::Link:
        for (const TZRF8TxRec *r = e.PrvniTx; r; r = r->Dalsi)
            if (r->Adresa == p.Index)
                return r->GetID() == p.Sender &&
                       (r->State == TXREC_NEWx || r->State == TXREC_EDIT || r->State == TXREC_TOWR);
        return false;
    default:
        return false;
    }
}

// The last write of the part the device took: a link also with its whole table, the table also
// record by record.
uint64_t PartTakenMark(const TZRF8DeviceCopy::TCopyPart &p)
{
    const TZRF8Element &e = *p.Device;
    uint64_t taken = DeviceWriteTakenMark(e, p.Of, p.Index);
    if (p.Of == RefusalOf::Link)
        taken = std::max(taken, DeviceWriteTakenMark(e, RefusalOf::Memory, MemID::Tx));
    if (p.Of == RefusalOf::Memory && p.Index == MemID::Tx)
        for (const TZRF8TxRec *r = e.PrvniTx; r; r = r->Dalsi)
            taken = std::max(taken, DeviceWriteTakenMark(e, RefusalOf::Link, r->Adresa));
    return taken;
}

TPartState PartState(const TZRF8DeviceCopy::TCopyPart &p, uint64_t mark, const std::vector<TDeviceRefusal> &refused,
                     const TDeviceRefusal *&why)
{
    why = nullptr;
    for (const TDeviceRefusal &r : refused)
        if (r.of == p.Of && r.index == p.Index)
            why = &r;
    const uint64_t taken = PartTakenMark(p);
    if (why && why->mark > taken)
        return TPartState::Refused;
    if (taken > mark)
        return TPartState::Taken;
    return PartWaits(p) ? TPartState::Waiting : TPartState::Replaced;
}

// What a part is, in words: "memory 3", "the configuration of channel 1", "the link from ...".
QString PartText(const TZRF8DeviceCopy::TCopyPart &p)
{
    switch (p.Of) {
    case RefusalOf::ChannelConfig:
        return LngText("Messages/RefusedChannelConfig").replace(QLatin1String("%c"), QString::number(p.Index + 1));
    case RefusalOf::Link: {
        const TZRF8Element &e = *p.Device;
        const QString hex = Hex6(p.Sender);
        const TZRF8Object *o = e.OwnerList ? e.OwnerList->SearchID(p.Sender & 0xFFFFFF, 0x7FFF) : nullptr;
        const QString name = o && o->Parent ? DeviceNameOrKind(*o->Parent) : QString();
        return Fill(LngText("DeviceCopyTab/DCLinkFrom"),
                    {{QLatin1Char('d'), name.isEmpty() ? hex : name + QStringLiteral(" (") + hex + QLatin1Char(')')}});
    }
    default:
        return LngText("Messages/RefusedMemory").replace(QLatin1String("%m"), QString::number(p.Index));
    }
}

// Where the parts of one device stand, and what of them was not written, in words.
struct TDeviceParts {
    int32_t parts = 0, waiting = 0, taken = 0, refused = 0, replaced = 0;
    QStringList lost;
};

void CountPart(TDeviceParts &d, const TZRF8DeviceCopy::TCopyPart &p, uint64_t mark,
               const std::vector<TDeviceRefusal> &refused)
{
    const TDeviceRefusal *why = nullptr;
    ++d.parts;
    switch (PartState(p, mark, refused, why)) {
    case TPartState::Waiting:
        ++d.waiting;
        break;
    case TPartState::Taken:
        ++d.taken;
        break;
    case TPartState::Refused:
        ++d.refused;
        d.lost << DeviceRefusalText(*p.Device, *why);
        break;
    case TPartState::Replaced:
        ++d.replaced;
        d.lost << Fill(LngText("DeviceCopyTab/DCPartReplaced"),
                       {{QLatin1Char('s'), PartText(p)}, {QLatin1Char('c'), LngText("Messages/RefusedDeviceContent")}});
        break;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TZRF8CopyItem

TZRF8CopyItem::TZRF8CopyItem(TZRF8CopyItem *aParent, uint16_t aState, uint16_t aAvailable, const QString &aNote,
                             const QString &aCaption, const QString &aRecStr)
    : parent(aParent), recStr(aRecStr), caption(aCaption), note(aNote), stateAvailable(aAvailable),
      state(aState & aAvailable)
{
}

TZRF8CopyItem::~TZRF8CopyItem() { DeleteSubItems(false); }

TZRF8CopyItem *TZRF8CopyItem::GetLastSubItem() const
{
    TZRF8CopyItem *i = subItems;
    for (int s = 0; i && i->nextSibling && s < kMaxSteps; ++s)
        i = i->nextSibling;
    return i;
}

TZRF8CopyItem *TZRF8CopyItem::AddItem(const QString &aRecStr, const QString &aCaption, uint16_t aState,
                                      uint16_t aAvailable, const QString &aNote)
{
    auto *item = new TZRF8CopyItem(this, aState, aAvailable, aNote, aCaption, aRecStr);
    item->updated = true;
    if (TZRF8CopyItem *last = GetLastSubItem())
        last->nextSibling = item;
    else
        subItems = item;
    GetRootItem()->Renumber();
    return item;
}

TZRF8CopyItem *TZRF8CopyItem::AddTxRecItem(TZRF8TxRec *record, bool withReceiverID, uint16_t aState,
                                           uint16_t aAvailable)
{
    if (!record)
        return nullptr;
    TZRF8InitRec coder;
    const QString rec = coder.SetRecFromTxRec(record, true, true, withReceiverID, 1);
    const int32_t slot = record->GetRecIndex();
    const int32_t receiver = record->Prvek ? record->Prvek->ID : 0;
    const QString text = withReceiverID ? "Link to device " + Hex6(receiver) + " (" + QString::number(slot) + ")"
                                        : "Link[" + QString::number(slot) + "] from device " + Hex6(record->GetID());
    TZRF8CopyItem *item = AddItem(rec, text, aState, aAvailable, QString());
    item->txRec = record;
    item->txRecData = std::make_unique<TZRF8TxRecDisplay>(record, nullptr);
    item->note = item->txRecData->FcnFullText;
    return item;
}

TZRF8CopyItem *TZRF8CopyItem::DeleteItem(TZRF8CopyItem *item)
{
    if (!item || item->parent != this)
        return nullptr;
    TZRF8CopyItem *next = item->nextSibling;
    if (subItems == item) {
        subItems = next;
    } else if (TZRF8CopyItem *prev = item->GetPrevSibling()) {
        prev->nextSibling = next;
    }
    item->nextSibling = nullptr;
    delete item;
    GetRootItem()->Renumber();
    return next;
}

int32_t TZRF8CopyItem::DeleteSubItems(bool onlyNotUpdated)
{
    int32_t count = 0;
    TZRF8CopyItem **link = &subItems;
    for (int s = 0; *link && s < kMaxSteps; ++s) {
        TZRF8CopyItem *i = *link;
        if (onlyNotUpdated && i->updated) {
            link = &i->nextSibling;
            continue;
        }
        *link = i->nextSibling;
        i->nextSibling = nullptr;
        count += 1 + i->DeleteSubItems(false);
        delete i;
    }
    if (count && !parent)
        Renumber();
    return count;
}

TZRF8CopyItem *TZRF8CopyItem::GetNextItem(bool onlySibling) const
{
    if (onlySibling)
        return nextSibling;
    if (subItems)
        return subItems;
    const TZRF8CopyItem *i = this;
    for (int s = 0; i && s < kMaxSteps; ++s) {
        if (i->nextSibling)
            return i->nextSibling;
        i = i->parent;
    }
    return nullptr;
}

TZRF8CopyItem *TZRF8CopyItem::GetPrevSibling() const
{
    if (!parent)
        return nullptr;
    TZRF8CopyItem *i = parent->subItems;
    for (int s = 0; i && i->nextSibling != this && s < kMaxSteps; ++s)
        i = i->nextSibling;
    return i && i->nextSibling == this ? i : nullptr;
}

TZRF8CopyItem *TZRF8CopyItem::GetRootItem()
{
    TZRF8CopyItem *i = this;
    for (int s = 0; i->parent && s < kMaxSteps; ++s)
        i = i->parent;
    return i;
}

int32_t TZRF8CopyItem::Level() const
{
    int32_t n = 0;
    for (const TZRF8CopyItem *i = parent; i && n < kMaxSteps; i = i->parent)
        ++n;
    return n;
}

void TZRF8CopyItem::Renumber()
{
    int32_t abs = 0;
    subIndex = 0;
    int s = 0;
    for (TZRF8CopyItem *i = this; i && s < kMaxSteps; i = i->GetNextItem(false), ++s) {
        i->absIndex = abs++;
        if (i != this && i->parent) {
            int32_t n = 0;
            for (TZRF8CopyItem *c = i->parent->subItems; c && c != i; c = c->nextSibling)
                ++n;
            i->subIndex = n;
        }
    }
}

uint16_t TZRF8CopyItem::GetState(uint16_t mask, bool inherit) const
{
    uint16_t s = state & stateAvailable & mask;
    if (!inherit)
        return s;
    // The highest ancestor with a high nibble decides that nibble for its whole branch.
    int n = 0;
    for (const TZRF8CopyItem *a = parent; a && n < kMaxSteps; a = a->parent, ++n) {
        const uint16_t high = a->state & a->stateAvailable & mask & CopyState::HighNibble;
        if (high)
            s = uint16_t((s & ~CopyState::HighNibble) | high);
    }
    return s;
}

bool TZRF8CopyItem::IsChecked(bool withSupport) const
{
    if (withSupport && !(destSupport & 2))
        return false;
    const uint16_t s = GetState(0xF0F0, true);
    if (s & CopyState::Include)
        return true;
    if (s & CopyState::Exclude)
        return false;
    return s != 0;
}

int32_t TZRF8CopyItem::SetItemDestSupported(uint8_t value, bool alsoBelow, const QString &noLinkTableOf)
{
    destSupport = value;
    noLinkTable = noLinkTableOf;
    int32_t n = 1;
    if (alsoBelow)
        for (TZRF8CopyItem *c = subItems; c; c = c->nextSibling)
            n += c->SetItemDestSupported(value, true, noLinkTableOf);
    return n;
}

int32_t TZRF8CopyItem::SetUpdated(bool value, bool alsoBelow)
{
    updated = value;
    int32_t n = 1;
    if (alsoBelow)
        for (TZRF8CopyItem *c = subItems; c; c = c->nextSibling)
            n += c->SetUpdated(value, true);
    return n;
}

int32_t TZRF8CopyItem::GetItemType(int32_t sourceID) const
{
    if (recStr.isEmpty())
        return CopyItemKind::NoRecord;
    if (!txRecData)
        return CopyItemKind::Record;
    const int32_t receiver = txRec && txRec->Prvek ? txRec->Prvek->ID : 0;
    return receiver == sourceID ? CopyItemKind::ReceivedLink : CopyItemKind::SentLink;
}

// ---------------------------------------------------------------------------------------------
// TZRF8DeviceCopy

TZRF8DeviceCopy::TZRF8DeviceCopy()
    : iCopyItems(std::make_unique<TZRF8CopyItem>(
          nullptr, 0, 0x3000, LngText(QStringLiteral("DeviceCopyTab/DCRootNote")), QStringLiteral("root"), QString()))
{
    iDestList << QStringLiteral("(new virtual): ");
}

TZRF8DeviceCopy::~TZRF8DeviceCopy() { Clear(true, true, true); }

TZRF8Elements *TZRF8DeviceCopy::elements() const
{
    if (Elements)
        return Elements();
    TZRF8ProjectFile *p = TZRF8ProjectFile::GetMainProject();
    return p ? p->Elements.get() : nullptr;
}

int32_t TZRF8DeviceCopy::SetSourceElement(TZRF8Element *device)
{
    if (device != iSource) {
        Clear(false, true, true);
        iSource = device;
        AnalyseSource(true, true, true);
        AnalyseDest(0);
    }
    NoteHeld();
    gChange = true;
    return 1;
}

int32_t TZRF8DeviceCopy::AddDestElement(TZRF8Element *device)
{
    if (!device)
        return -1;
    Clear(true, false, false);
    iDestNewVirtual = false;
    iDest = device;
    iDestList << Hex6(device->ID) + ": " + device->TreeCacheText;
    AnalyseDest(0);
    NoteHeld();
    return 1;
}

int32_t TZRF8DeviceCopy::SetDestElementVirtual()
{
    Clear(true, false, false);
    iDestNewVirtual = true;
    iDestList << QStringLiteral("(new virtual): ");
    AnalyseDest(0);
    return 0;
}

void TZRF8DeviceCopy::SetCopyMode(int32_t mode)
{
    if (mode == iCopyMode)
        return;
    iCopyMode = mode;
    LastCopyCount = -1;
    AnalyseSource(true, true, true);
    AnalyseDest(0);
}

void TZRF8DeviceCopy::Clear(bool destination, bool items, bool source)
{
    if (destination || source)
        LastCopyCount = -1;
    if (destination) {
        iDestList.clear();
        iDest = nullptr;
    }
    if (source) {
        iSource = nullptr;
        AnalyseSource(true, true, true);
    }
    if (source || items) {
        compiledText.clear();
        iCopyItems->Clear();
    }
    gChange = true;
}

void TZRF8DeviceCopy::ElementRemoved(const TZRF8Element *device)
{
    if (!device)
        return;
    if (device == iDest)
        SetDestElementVirtual();
    if (device == iSource)
        Clear(false, true, true);
    if (device == LastCopyDest)
        LastCopyDest = nullptr;
    std::erase_if(LastCopyParts, [device](const TCopyPart &p) { return p.Device == device; });
    std::erase_if(LastCopyDropped, [device](const TCopyDropped &d) { return d.Receiver == device; });
}

void TZRF8DeviceCopy::CheckElements()
{
    // The devices the copy holds: source, destination and the last copy's receivers (few), looked
    // for in one walk over the project's list.
    std::vector<TZRF8Element *> held;
    for (TZRF8Element *e : {iSource, iDest, LastCopyDest})
        if (e)
            held.push_back(e);
    for (const TCopyPart &p : LastCopyParts)
        held.push_back(p.Device);
    for (const TCopyDropped &d : LastCopyDropped)
        held.push_back(d.Receiver);
    if (held.empty()) {
        heldIDs_.clear();
        return;
    }
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end()), held.end());
    std::vector<bool> present(held.size(), false);
    if (TZRF8Elements *list = elements())
        for (int32_t i = 0; i < list->Size(); ++i) {
            const auto it = std::lower_bound(held.begin(), held.end(), list->At(i));
            if (it != held.end() && *it == list->At(i))
                present[size_t(it - held.begin())] = true;
        }
    // A device of the list at the place of one held, with another ID, is another device made
    // where the held one was freed (another project opened): the held one is gone.
    for (const auto &[device, id] : heldIDs_) {
        const auto it = std::lower_bound(held.begin(), held.end(), device);
        if (it != held.end() && *it == device && present[size_t(it - held.begin())] && device->ID != id)
            present[size_t(it - held.begin())] = false;
    }
    // The source first: the destination's analysis reads it.
    const auto source = std::lower_bound(held.begin(), held.end(), iSource);
    if (iSource && source != held.end() && *source == iSource && !present[size_t(source - held.begin())])
        ElementRemoved(iSource);
    for (size_t i = 0; i < held.size(); ++i)
        if (!present[i])
            ElementRemoved(held[i]);
    NoteHeld();
}

void TZRF8DeviceCopy::NoteHeld()
{
    // The IDs of the devices held that the project's list holds: a device held that has left it
    // may be freed, and is only compared, never read.
    std::vector<const TZRF8Element *> held{iSource, iDest, LastCopyDest};
    for (const TCopyPart &p : LastCopyParts)
        held.push_back(p.Device);
    for (const TCopyDropped &d : LastCopyDropped)
        held.push_back(d.Receiver);
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end()), held.end());
    heldIDs_.clear();
    TZRF8Elements *list = elements();
    for (int32_t i = 0; list && i < list->Size(); ++i) {
        const TZRF8Element *e = list->At(i);
        if (std::binary_search(held.begin(), held.end(), e))
            heldIDs_.emplace_back(e, e->ID);
    }
}

void TZRF8DeviceCopy::AnalyseSource(bool, bool receivedLinks, bool sentLinks)
{
    TZRF8CopyItem *root = iCopyItems.get();
    root->SetUpdated(false, true);
    if (iSource) {
        TZRF8InitData data(QString(), iSource);
        // Memories 0, 1, 3, 6 and 7, objects, sub-channel texts and extra values.
        data.ReadFromElement(-0x3500);
        for (uint16_t t = data.DecodeNextRec(true); t != 0; t = data.DecodeNextRec(false)) {
            const QString rec = data.EncodeRec(0);
            QString caption;
            switch (t) {
            case IRT::DM:
                caption = "MEM" + QString::number(data.recIndex);
                break;
            case IRT::OC:
                caption = "OBJ" + QString::number(data.recIndex);
                break;
            case IRT::SC:
                caption = "OBJ" + QString::number(data.recIndex) + "subch";
                break;
            case IRT::CP:
                caption = QStringLiteral("EXTCONFIG");
                break;
            default:
                caption = QStringLiteral("SpecialData");
                break;
            }
            root->AddItem(rec, caption, CopyState::Default, 0x3011, QString());
        }
        if (receivedLinks) {
            TZRF8CopyItem *group = nullptr;
            for (TZRF8TxRec *r : ReceivedLinks()) {
                if (!group)
                    group =
                        root->AddItem(QString(), QStringLiteral("Input links"), CopyState::Include, 0x7000, QString());
                group->AddTxRecItem(r, false, CopyState::Default, 0x3011);
            }
        }
        if (sentLinks) {
            TZRF8CopyItem *group = nullptr;
            for (TZRF8TxRec *r : SentLinks()) {
                if (!group)
                    group =
                        root->AddItem(QString(), QStringLiteral("Output links"), CopyState::Include, 0x7000, QString());
                group->AddTxRecItem(r, true, CopyState::Default, 0x3011);
            }
        }
    }
    root->DeleteSubItems(true);
    SearchFirstLink(true, false);
    // The items point at what the project holds now.
    seenShape_ = ModelShape::Count();
    linkPrints_ = LinkPrints();
    gChange = true;
}

std::vector<TZRF8TxRec *> TZRF8DeviceCopy::ReceivedLinks() const
{
    std::vector<TZRF8TxRec *> records;
    int s = 0;
    for (TZRF8TxRec *r = iSource ? iSource->PrvniTx : nullptr; r && s < kMaxSteps; r = r->Dalsi, ++s)
        if (r->CheckParam(0, -1, 0x7038) >= 0)
            records.push_back(r);
    return records;
}

std::vector<TZRF8TxRec *> TZRF8DeviceCopy::SentLinks() const
{
    std::vector<TZRF8TxRec *> records;
    TZRF8Elements *list = iSource ? elements() : nullptr;
    if (!list)
        return records;
    for (TZRF8Object *o = iSource->Objects; o; o = o->Dalsi) {
        if (o->ID <= 0)
            continue;
        TZRF8TxRec *r = nullptr;
        for (int s = 0; s < kMaxSteps; ++s) {
            r = list->SearchTxRecWithID(o->ID, r, 0x7FFF);
            if (!r)
                break;
            if (r->Prvek != iSource)
                records.push_back(r);
        }
    }
    return records;
}

std::vector<TZRF8DeviceCopy::TLinkPrint> TZRF8DeviceCopy::LinkPrints() const
{
    std::vector<TLinkPrint> prints;
    for (const std::vector<TZRF8TxRec *> &records : {ReceivedLinks(), SentLinks()})
        for (const TZRF8TxRec *r : records) {
            TLinkPrint p{r, r->Adresa, r->State, {}};
            for (size_t i = 0; i < p.Data.size(); ++i)
                p.Data[i] = uint8_t(r->GetRecData(int32_t(i), 0xFF));
            prints.push_back(p);
        }
    return prints;
}

namespace {

// An item is known by its place and caption (a link's caption names its slot and the device at
// its other end); only the item's own fields are read, never the record it points at.
QString ItemKey(const TZRF8CopyItem &i)
{
    return (i.parent ? i.parent->caption : QString()) + QLatin1Char('/') + i.caption;
}

} // namespace

std::map<QString, uint16_t> TZRF8DeviceCopy::ItemStates() const
{
    std::map<QString, uint16_t> states;
    int s = 0;
    for (const TZRF8CopyItem *i = iCopyItems.get(); i && s < kMaxSteps; i = i->GetNextItem(false), ++s)
        states[ItemKey(*i)] = i->state;
    return states;
}

void TZRF8DeviceCopy::Reanalyse(const std::map<QString, uint16_t> &states)
{
    AnalyseSource(true, true, true);
    AnalyseDest(0);
    // The new item of an old one's key takes its choice.
    int s = 0;
    for (TZRF8CopyItem *i = iCopyItems.get(); i && s < kMaxSteps; i = i->GetNextItem(false), ++s)
        if (const auto it = states.find(ItemKey(*i)); it != states.end())
            i->SetState(it->second);
}

bool TZRF8DeviceCopy::FollowProject()
{
    // A link record, channel or device made or freed: the items may point at what is gone. They
    // go before anything reads them (the look for devices that left the project included), their
    // choices kept.
    const bool moved = ModelShape::Count() != seenShape_;
    std::map<QString, uint16_t> states;
    if (moved) {
        states = ItemStates();
        iCopyItems->Clear();
        linkPrints_.clear();
    }
    CheckElements();
    bool anew = moved;
    // Something shown changed: the links analysed anew when they are no longer as the analysis
    // found them (a record's state or bytes, a new link from a channel of the source in a slot
    // that stood free).
    if (ViewChange::Count() != seenView_) {
        seenView_ = ViewChange::Count();
        if (!anew && LinkPrints() != linkPrints_) {
            anew = true;
            states = ItemStates();
        }
    }
    if (anew)
        Reanalyse(states);
    return anew;
}

bool TZRF8DeviceCopy::SameFamily(const TZRF8Element *a, const TZRF8Element *b) const
{
    return a && b && (a->GetFC(0xFF8000)) == (b->GetFC(0xFF8000));
}

void TZRF8DeviceCopy::AnalyseDest(int32_t)
{
    bool supported = false;
    if (iSource) {
        if (iDestNewVirtual)
            supported = IsDestVirtualAvailable();
        else
            supported = iDest && iDest != iSource && SameFamily(iDest, iSource);
    }
    iCopyItems->SetItemDestSupported(supported ? 2 : 1, true);
    if (supported)
        LeaveOutLinksWithoutTable();
    gChange = true;
}

// A device that answered that it has no link table takes no link: the source's link table and
// the links it receives (they go with it) when the destination is such a device, and in a clone
// the copy of a link the source sends, in a receiver that is one. Each such item is left out and
// says why; the records it would make are never made.
void TZRF8DeviceCopy::LeaveOutLinksWithoutTable()
{
    const TZRF8Element *dest = iDestNewVirtual ? nullptr : iDest;
    const int32_t sourceID = iSource ? iSource->ID : 0;
    int s = 0;
    for (TZRF8CopyItem *i = iCopyItems.get(); i && s < kMaxSteps; i = i->GetNextItem(false), ++s) {
        const int32_t kind = i->GetItemType(sourceID);
        TZRF8Element *into = nullptr;
        if (i->caption == QLatin1String("MEM7") || i->caption == QLatin1String("Input links") ||
            kind == CopyItemKind::ReceivedLink)
            into = const_cast<TZRF8Element *>(dest);
        else if (kind == CopyItemKind::SentLink && iCopyMode == CopyMode::Clone && i->txRec)
            into = i->txRec->Prvek;
        if (!into || !into->MemTx.Missing)
            continue;
        i->SetItemDestSupported(1, true, DeviceText(*into));
    }
}

bool TZRF8DeviceCopy::IsDestVirtualAvailable() const
{
    if (!iSource)
        return false;
    const ZRF8MEM base(&iSource->MemBase);
    const uint32_t vvb = (uint32_t(base.GetByte(13)) << 16) | (uint32_t(base.GetByte(14)) << 8) | base.GetByte(15);
    TZRF8InitParam param;
    return TZRF8InitElement::SetInitParam(param, ConvertVirtualIDtoFull(iSource->ID), vvb, true, false) != nullptr;
}

bool TZRF8DeviceCopy::IsStartAvailable() const
{
    if (iCopyMode != CopyMode::Copy && iCopyMode != CopyMode::Clone && iCopyMode != CopyMode::Replace)
        return false;
    if (!iSource)
        return false;
    if (iDestNewVirtual) {
        if (!IsDestVirtualAvailable())
            return false;
    } else if (!iDest || iDest == iSource || !SameFamily(iDest, iSource)) {
        return false;
    }
    int s = 0;
    for (const TZRF8CopyItem *i = iCopyItems.get(); i && s < kMaxSteps; i = i->GetNextItem(false), ++s)
        if (i->IsChecked(true))
            return true;
    return false;
}

int32_t TZRF8DeviceCopy::CompileDataStr()
{
    TZRF8InitRec coder;
    int s = 0;
    for (const TZRF8CopyItem *i = iCopyItems.get(); i && s < kMaxSteps; i = i->GetNextItem(false), ++s)
        if (!i->recStr.isEmpty() && i->IsChecked(true))
            coder.AddRec(i->recStr, 1);
    compiledText = coder.InitDataStr;
    return 0;
}

TZRF8TxRecDisplay *TZRF8DeviceCopy::SearchFirstLink(bool full, bool sent)
{
    const int32_t sourceID = iSource ? iSource->ID : 0;
    TZRF8TxRecDisplay *first[2] = {nullptr, nullptr};
    TZRF8TxRecDisplay *last[2] = {nullptr, nullptr};
    int s = 0;
    for (TZRF8CopyItem *i = iCopyItems.get(); i && s < kMaxSteps; i = i->GetNextItem(false), ++s) {
        const int32_t kind = i->GetItemType(sourceID);
        if (kind != CopyItemKind::ReceivedLink && kind != CopyItemKind::SentLink)
            continue;
        const int k = kind == CopyItemKind::SentLink ? 1 : 0;
        TZRF8TxRecDisplay *row = i->txRecData.get();
        if (!first[k])
            first[k] = row;
        if (!full) {
            if (k == (sent ? 1 : 0))
                return row;
            continue;
        }
        if (last[k])
            last[k]->Next = row;
        row->Next = nullptr;
        last[k] = row;
        const uint16_t st = i->GetState(0xFFFF, true);
        row->ExtObject = st;
        row->ExtString = Hex4(st);
    }
    return first[sent ? 1 : 0];
}

std::vector<TZRF8DeviceCopy::TItemRow> TZRF8DeviceCopy::ItemRows() const
{
    std::vector<TItemRow> rows;
    int s = 0;
    int n = 1;
    for (TZRF8CopyItem *i = iCopyItems.get(); i && s < kMaxSteps; i = i->GetNextItem(false), ++s, ++n) {
        TItemRow r;
        r.Item = i;
        r.Cells[0] = QString::number(n) + "(" + QString::number(i->absIndex) + "/" + QString::number(i->subIndex) +
                     ">L" + QString::number(i->Level()) + ")";
        r.Cells[1] = Hex4(i->GetState(0xFFFF, true));
        r.Cells[2] = i->caption;
        r.Cells[3] = i->note;
        r.Cells[4] = i->recStr;
        rows.push_back(std::move(r));
    }
    return rows;
}

namespace {

// A panel's device: as the trees show it, or before the trees have shown it, its ID and its name,
// for a device the installer has not named its kind (the name's stand-in is the ID itself, which
// would stand there twice).
QString PanelName(TZRF8Element *e)
{
    if (!e)
        return QStringLiteral("---");
    if (!e->TreeCacheText.isEmpty())
        return e->TreeCacheText;
    const QString name = DeviceNameOrKind(*e);
    return name.isEmpty() ? Hex6(e->ID) : Hex6(e->ID) + QLatin1Char(' ') + name;
}

} // namespace

QString TZRF8DeviceCopy::SourceName() const { return PanelName(iSource); }

QString TZRF8DeviceCopy::DestName() const { return PanelName(iDest); }

// The copy. Every mode applies the chosen settings records (memory images, object
// configurations, sub-channel texts, extra values) to the destination; the destination keeps
// its own identity bytes of the base memory (0-26). What was applied is marked changed, so the
// next "write changes" carries it into the device. The links the source receives come with its
// link memory (MEM7) when that item is chosen. The links other devices hold for the source:
// copy leaves them; clone adds the same link for the destination's matching channel in each
// receiver (where the receiver has room); replace points them at the destination instead.
int32_t TZRF8DeviceCopy::StartCopy()
{
    // The items chosen are the links as they stand.
    FollowProject();
    LastCopyDest = nullptr;
    LastCopyCount = -2; // until it is done
    LastCopyRefusalMark = DeviceRefusalMark();
    LastCopyParts.clear();
    LastCopyDropped.clear();
    LastCopyProjectOnly = false;
    LastCopySettings = 0;
    if (!IsStartAvailable())
        return -1;
    TZRF8Element *dest = iDest;
    if (iDestNewVirtual) {
        const ZRF8MEM base(&iSource->MemBase);
        const uint32_t vvb = (uint32_t(base.GetByte(13)) << 16) | (uint32_t(base.GetByte(14)) << 8) | base.GetByte(15);
        std::unique_ptr<TZRF8Element> made =
            TZRF8InitElement::NewElementVirtual(ConvertVirtualIDtoFull(iSource->ID), vvb, -1);
        if (!made || !OnElementAddToProject)
            return -2;
        dest = made.get();
        OnElementAddToProject(std::move(made));
    }
    // Only the settings records: the link items are carried by the memory or by ApplyLinks.
    TZRF8InitRec settings;
    int s = 0;
    for (const TZRF8CopyItem *i = iCopyItems.get(); i && s < kMaxSteps; i = i->GetNextItem(false), ++s)
        if (!i->recStr.isEmpty() && !i->txRecData && i->IsChecked(true))
            settings.AddRec(i->recStr, 1);

    std::vector<uint8_t> ownBase(dest->MemBase.Mem.begin(),
                                 dest->MemBase.Mem.begin() + std::min(dest->MemBase.Mem.size(), kBaseOwnBytes));
    // The device's name is its identity in the project, as its ID is: a copy or a clone gives the
    // destination the source's settings, not its name (three devices of one name could not be
    // told apart). A replace puts the destination in the source's place, name included.
    const QString ownName = iDestNewVirtual ? NewCopyName() : dest->Nazev(-1, false);
    TZRF8InitData data(settings.InitDataStr, dest);
    const int32_t applied = settings.InitDataStr.isEmpty() ? 0 : data.WriteToElement(0xFFFF);
    if (applied < 0)
        return -3;
    LastCopySettings = applied;
    if (dest->MemBase.Mem.size() >= ownBase.size())
        std::copy(ownBase.begin(), ownBase.end(), dest->MemBase.Mem.begin());
    if (iCopyMode != CopyMode::Replace && dest->Nazev(-1, false) != ownName)
        dest->NastavNazev(-1, ownName);
    // What was applied is to be written, and the result follows it into the device. Sub-channel
    // texts and extra values are the project's alone.
    const bool written = !dest->IsTxOnly();
    const int32_t changed = written ? MemState::Changed : MemState::Read;
    for (uint16_t t = data.DecodeNextRec(true); t != 0; t = data.DecodeNextRec(false)) {
        if (t == IRT::DM) {
            if (TZRF8Mem *m = data.SearchMem(dest)) {
                m->State = changed;
                if (written)
                    LastCopyParts.push_back({dest, RefusalOf::Memory, m->MemType});
            }
        } else if (t == IRT::OC) {
            if (TZRF8Object *o = data.SearchObject(dest)) {
                o->MemConfigState = changed;
                o->ZmenaZobrazeni = true;
                if (written)
                    LastCopyParts.push_back({dest, RefusalOf::ChannelConfig, o->Index});
            }
        } else {
            LastCopyProjectOnly = true;
        }
    }
    dest->ZmenaZobrazeni = true;
    int32_t count = std::max(applied, 0);
    if (iCopyMode == CopyMode::Clone || iCopyMode == CopyMode::Replace)
        ApplyLinks(dest, count);
    LastCopyDest = dest;
    LastCopyCount = count;
    if (OnProjectChanged)
        OnProjectChanged(dest);
    // The source's links changed with a replace or clone: analyse again.
    AnalyseSource(true, true, true);
    AnalyseDest(0);
    NoteHeld();
    return count;
}

QString TZRF8DeviceCopy::NewCopyName() const
{
    const QString base = iSource->Nazev(-1, false).trimmed();
    if (base.isEmpty())
        return QString();
    TZRF8Elements *list = elements();
    const auto used = [list](const QString &name) {
        for (int32_t i = 0; list && i < list->Size(); ++i)
            if (list->At(i)->Nazev(-1, false).trimmed() == name)
                return true;
        return false;
    };
    for (int n = 2; n < 1000; ++n) {
        const QString name = base + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
        if (!used(name))
            return name;
    }
    return base;
}

QString TZRF8DeviceCopy::ItemText(const TZRF8CopyItem &item) const
{
    const auto deviceText = [this](int32_t id) {
        TZRF8Elements *list = elements();
        TZRF8Element *e = list ? list->SearchElementID(id & 0xFFFFFF, 0x7FFF, false) : nullptr;
        return e ? DeviceText(*e) : Hex6(id & 0xFFFFFF);
    };
    const auto channelText = [this](int32_t index) {
        const QString name = iSource ? iSource->Nazev(index, false).trimmed() : QString();
        QString t = LngText("DeviceCopyTab/ItemChannel").replace(QLatin1String("%c"), QString::number(index + 1));
        return name.isEmpty() ? t : t + QStringLiteral(" \u201E") + name + QStringLiteral("\u201C");
    };
    if (!item.parent)
        return LngText("DeviceCopyTab/ItemAll");
    if (item.txRec) {
        if (item.GetItemType(iSource ? iSource->ID : 0) == CopyItemKind::ReceivedLink)
            return LngText("DeviceCopyTab/ItemLinkFrom").replace(QLatin1String("%d"), deviceText(item.txRec->GetID()));
        return LngText("DeviceCopyTab/ItemLinkTo")
            .replace(QLatin1String("%d"), item.txRec->Prvek ? deviceText(item.txRec->Prvek->ID) : QStringLiteral("?"));
    }
    const QString c = item.caption;
    if (c == QLatin1String("Input links"))
        return LngText("DeviceCopyTab/DCLinkIn");
    if (c == QLatin1String("Output links"))
        return LngText("DeviceCopyTab/DCLinkOut");
    if (c == QLatin1String("EXTCONFIG"))
        return LngText("DeviceCopyTab/ItemExtra");
    if (c.startsWith(QLatin1String("MEM"))) {
        const QString key = QStringLiteral("DeviceCopyTab/ItemMem") + c.mid(3);
        const QString t = LngText(key);
        return t.contains(QLatin1String("???"))
                   ? LngText("DeviceCopyTab/ItemMemory").replace(QLatin1String("%m"), c.mid(3))
                   : t;
    }
    if (c.startsWith(QLatin1String("OBJ"))) {
        const bool sub = c.endsWith(QLatin1String("subch"));
        const int32_t index = c.mid(3, c.size() - 3 - (sub ? 5 : 0)).toInt();
        return LngText(sub ? "DeviceCopyTab/ItemSubChannels" : "DeviceCopyTab/ItemChannelConfig")
            .replace(QLatin1String("%c"), channelText(index));
    }
    return LngText("DeviceCopyTab/ItemOther");
}

QString TZRF8DeviceCopy::ItemTaken(const TZRF8CopyItem &item) const
{
    if (!item.noLinkTable.isEmpty())
        return LngText("DeviceCopyTab/ItemNoLinkTable").replace(QLatin1String("%d"), item.noLinkTable);
    if (item.destSupport == 1)
        return LngText("DeviceCopyTab/ItemNotSupported");
    // The groups take what their items take; only the items say.
    if (iCopyMode == CopyMode::Info || item.recStr.isEmpty())
        return QString();
    return LngText(item.IsChecked(true) ? "DeviceCopyTab/ItemTaken" : "DeviceCopyTab/ItemLeftOut");
}

QString TZRF8DeviceCopy::ResultText() const
{
    if (LastCopyCount == -2)
        return LngText("DeviceCopyTab/DCFailed");
    if (!LastCopyDest || LastCopyCount < 0)
        return QString();
    const QString dest = DeviceText(*LastCopyDest);
    // "1 record or link", "4 records and links": the count in the form its number takes.
    const QString count = LngCountText(QStringLiteral("DeviceCopyTab/DCCount"), LastCopyCount);
    // "Written" only of what the device took after the copy: what it refused is named with its
    // reason, and what neither went in nor waits any more was replaced by a read before the write.
    // A device that only transmits is never written over the air: what it took over stays in the
    // project (marked read, nothing waits); a new virtual device is no device on the air.
    TDeviceParts own;
    const std::vector<TDeviceRefusal> refused = DeviceRefusalsSince(*LastCopyDest, LastCopyRefusalMark, true);
    for (const TCopyPart &p : LastCopyParts)
        if (p.Device == LastCopyDest && p.Of != RefusalOf::Link)
            CountPart(own, p, LastCopyRefusalMark, refused);
    const QString lost = own.lost.join(QStringLiteral("; "));
    const char *key =
        LastCopyDest->IsVirtualDevice() ? "DeviceCopyTab/DCDoneVirtual"
        : LastCopyDest->IsTxOnly() ? (LastCopySettings > 0 ? "DeviceCopyTab/DCDoneTxOnly" : "DeviceCopyTab/DCTaken")
        : own.parts == 0 && LastCopyProjectOnly ? "DeviceCopyTab/DCDoneProjectOnly"
        : own.parts == 0                        ? "DeviceCopyTab/DCTaken"
        : own.waiting > 0           ? (own.lost.isEmpty() ? "DeviceCopyTab/DCDone" : "DeviceCopyTab/DCDonePartly")
        : own.taken == own.parts    ? "DeviceCopyTab/DCDoneWritten"
        : own.taken > 0             ? (own.replaced == 0 ? "DeviceCopyTab/DCDoneRefused" : "DeviceCopyTab/DCDoneNotAll")
        : own.replaced == own.parts ? "DeviceCopyTab/DCDoneReplaced"
                                    : "DeviceCopyTab/DCDoneNotWritten";
    // The sentences that go on about what was taken over ("carry it", "carry them") take the
    // form of its count.
    const QString keyText = QLatin1String(key);
    const bool counted = keyText == QLatin1String("DeviceCopyTab/DCDone") ||
                         keyText == QLatin1String("DeviceCopyTab/DCDoneWritten") ||
                         keyText == QLatin1String("DeviceCopyTab/DCDoneProjectOnly");
    const QString text = counted ? LngCountFormText(keyText, LastCopyCount) : LngText(keyText);
    QStringList sentences{Fill(text, {{QLatin1Char('n'), count}, {QLatin1Char('d'), dest}, {QLatin1Char('r'), lost}})};
    sentences << LinkResults(dest, own.waiting > 0);
    return sentences.join(QLatin1Char(' '));
}

QStringList TZRF8DeviceCopy::LinkResults(const QString &dest, bool destWaits) const
{
    // The receivers in the order the copy met them, each with where its links stand.
    struct TReceiver {
        TZRF8Element *device;
        std::vector<TDeviceRefusal> refused;
        TDeviceParts parts;
    };
    std::vector<TReceiver> receivers;
    for (const TCopyPart &p : LastCopyParts) {
        if (p.Of != RefusalOf::Link)
            continue;
        auto it =
            std::find_if(receivers.begin(), receivers.end(), [&](const TReceiver &r) { return r.device == p.Device; });
        if (it == receivers.end()) {
            receivers.push_back({p.Device, DeviceRefusalsSince(*p.Device, LastCopyRefusalMark, true), {}});
            it = receivers.end() - 1;
        }
        CountPart(it->parts, p, LastCopyRefusalMark, it->refused);
    }
    QStringList waiting, written, sentences;
    for (const TReceiver &r : receivers) {
        if (r.parts.waiting > 0)
            waiting << DeviceText(*r.device);
        else if (r.parts.taken == r.parts.parts)
            written << DeviceText(*r.device);
    }
    const auto list = [](const QStringList &names) { return names.join(QStringLiteral(", ")); };
    if (!waiting.isEmpty()) {
        sentences << Fill(LngText("DeviceCopyTab/DCLinksWaiting"),
                          {{QLatin1Char('s'), dest}, {QLatin1Char('l'), list(waiting)}});
        if (!destWaits)
            sentences << LngText("DeviceCopyTab/DCWriteHint");
    }
    if (!written.isEmpty())
        sentences << Fill(LngText("DeviceCopyTab/DCLinksWritten"),
                          {{QLatin1Char('s'), dest}, {QLatin1Char('l'), list(written)}});
    for (const TReceiver &r : receivers)
        if (!r.parts.lost.isEmpty())
            sentences << Fill(LngText("DeviceCopyTab/DCLinksNotWritten"),
                              {{QLatin1Char('d'), DeviceText(*r.device)},
                               {QLatin1Char('r'), r.parts.lost.join(QStringLiteral("; "))}});
    for (const TCopyDropped &d : LastCopyDropped)
        sentences << Fill(LngText(d.TableUnknown ? "DeviceCopyTab/DCLinkNoTable" : "DeviceCopyTab/DCLinkNoRoom"),
                          {{QLatin1Char('s'), dest}, {QLatin1Char('d'), DeviceText(*d.Receiver)}});
    return sentences;
}

void TZRF8DeviceCopy::ApplyLinks(TZRF8Element *dest, int32_t &count)
{
    const int32_t sourceID = iSource->ID;
    // The records first: cloning into a receiver may move its records.
    std::vector<TZRF8TxRec *> records;
    int s = 0;
    for (const TZRF8CopyItem *i = iCopyItems.get(); i && s < kMaxSteps; i = i->GetNextItem(false), ++s)
        if (i->txRec && i->GetItemType(sourceID) == CopyItemKind::SentLink && i->IsChecked(true))
            records.push_back(i->txRec);
    for (TZRF8TxRec *r : records) {
        TZRF8Element *receiver = r->Prvek;
        if (!receiver)
            continue;
        // The source's channel becomes the destination's channel of the same index.
        const int32_t newID = dest->ID + (r->GetID() - sourceID);
        if (iCopyMode == CopyMode::Replace) {
            r->SetID(newID);
            if (r->State != TXREC_NEWx)
                r->State = TXREC_EDIT;
            LastCopyParts.push_back({receiver, RefusalOf::Link, r->Adresa, newID});
            ++count;
        } else if (TZRF8TxRec *clone = receiver->NewCloneSens(r, newID, TXREC_NEWx)) {
            LastCopyParts.push_back({receiver, RefusalOf::Link, clone->Adresa, newID});
            ++count;
        } else if (std::none_of(LastCopyDropped.begin(), LastCopyDropped.end(),
                                [receiver](const TCopyDropped &d) { return d.Receiver == receiver; })) {
            // No room in its table, or no table known to make it in: named by the result.
            LastCopyDropped.push_back({receiver, !receiver->TxMemAble() || receiver->MemTx.Missing});
        }
        receiver->ZmenaZobrazeni = true;
        if (OnProjectChanged)
            OnProjectChanged(receiver);
    }
}
