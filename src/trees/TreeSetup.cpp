#include "trees/TreeSetup.h"

#include "base/IniFile.h"
#include "engine/CommandEngine.h"
#include "model/Element.h"
#include "model/ElementContent.h"
#include "model/ElementList.h"
#include "model/Object.h"
#include "model/AppSetup.h"
#include "model/ViewChange.h"
#include "trees/TreeFilter.h"
#include "trees/TreeMultiSelect.h"

#include <Qt>
#include <algorithm>

namespace {

// Kinds of the hex mask's digits, from the top digit down, in the order SetByHexMask applies.
struct TKindDigit {
    const char *key;
    int shift;
    int32_t mask;
};
constexpr TKindDigit kKinds[] = {
    {"DeviceGroup", 28, 0x80}, {"Section", 24, 0x40},   {"Floor", 20, 0x20}, {"Room", 16, 0x10},
    {"FC", 12, 0x08},          {"ObjectType", 8, 0x04}, {"Device", 4, 0x02},
};

// Comparison masks of an accumulated level mask. A place level compares the levels above it
// too: a room is one room of one floor of one section, so two rooms that share only their
// number never fall into one branch (the dynamic place modes show a room without its floor).
uint32_t PlaceCompareMask(uint8_t acc)
{
    uint32_t m = 0;
    if (acc & 0x80)
        m |= 0xFF000000u;
    if (acc & 0x40)
        m |= 0x00FF0000u;
    if (acc & 0x20)
        m |= 0x00FFFF00u;
    if (acc & 0x10)
        m |= 0x00FFFFFFu;
    return m;
}

uint32_t TypeCompareMask(uint8_t acc)
{
    switch (acc & 0x0C) {
    case 0x04:
        return 0xFFFu;
    case 0x08:
        return 0xFFFFF000u;
    case 0x0C:
        return 0xFFFFFFFFu;
    default:
        return 0;
    }
}

bool TextLess(const QString &a, const QString &b) { return TreeTextLess(a, b); }

template <typename F>
void ForEachChannel(TZRF8Element *e, const TZRF8TreeFilter *filter, F f)
{
    for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
        f(o, true);
    const bool lfb = filter && filter->LFBPrvek == e;
    for (TZRF8Object *o = e->LFBObjects; o; o = o->Dalsi)
        f(o, lfb);
    for (TZRF8Object *o = e->VirtObjects; o; o = o->Dalsi)
        f(o, true);
}

// A walk's marking of one device (tree ti): its tree cache made anew when it was told to, every
// channel that passes the filter marked 1 (wasShown is told of one that stood in the tree), a
// shown channel that no longer passes counted as vanished and marked 0; the device marked by
// whether any channel passes. Returns the device's mark before.
template <typename F>
int32_t MarkDevice(TZRF8Element *e, const TZRF8TreeFilter *filter, size_t ti, int &vanished, F wasShown)
{
    if (e->Platny && (e->ZmenaZobrazeni || e->TreeHash[ti] < 0)) {
        if (e->ZmenaZobrazeni)
            e->GetRetrObject(false, true);
        e->TreeCacheUpdate(-1);
        if (e->TreeHash[ti] < 0)
            e->TreeHash[ti] = 0;
    }
    bool any = false;
    ForEachChannel(e, filter, [&](TZRF8Object *o, bool allowed) {
        const int32_t before = o->TreeSync[ti];
        if (allowed && e->Platny && filter->ViewFilterPass(o)) {
            o->TreeSync[ti] = 1;
            any = true;
            if (before == 2)
                wasShown(o);
        } else {
            if (before > 0 && allowed)
                ++vanished;
            o->TreeSync[ti] = 0;
        }
    });
    const int32_t before = e->TreeSync[ti];
    e->TreeSync[ti] = any ? 1 : 0;
    return before;
}

} // namespace

bool TreeTextLess(const QString &a, const QString &b)
{
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
}

void SortTreeNodes(std::vector<std::unique_ptr<TTreeNode>> &nodes)
{
    const auto textLess = [](const std::unique_ptr<TTreeNode> &a, const std::unique_ptr<TTreeNode> &b) {
        return TreeTextLess(a->Text, b->Text);
    };
    constexpr size_t kFewNodes = 32;
    if (nodes.size() < kFewNodes) {
        std::stable_sort(nodes.begin(), nodes.end(), textLess);
        return;
    }
    // The sort of a parent of thousands of children would read two texts, spread over the
    // heap, at each comparison: each text is copied once into one buffer, case-folded and as
    // it stands, and the comparisons read that. A text with a surrogate pair (whose case
    // folding spans both units) is compared as TreeTextLess compares it.
    struct TKey {
        uint32_t at = 0;
        uint32_t len = 0;
        uint32_t index = 0;
        bool plain = true;
    };
    std::vector<TKey> keys;
    keys.reserve(nodes.size());
    std::vector<char16_t> folded, exact;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const QString &t = nodes[i]->Text;
        TKey k{uint32_t(folded.size()), uint32_t(t.size()), uint32_t(i), true};
        for (const QChar c : t) {
            k.plain = k.plain && !c.isSurrogate();
            folded.push_back(c.toCaseFolded().unicode());
            exact.push_back(c.unicode());
        }
        keys.push_back(k);
    }
    const auto keyLess = [&](const TKey &a, const TKey &b) {
        if (!a.plain || !b.plain)
            return TreeTextLess(nodes[a.index]->Text, nodes[b.index]->Text);
        const uint32_t n = std::min(a.len, b.len);
        const char16_t *fa = folded.data() + a.at;
        const char16_t *fb = folded.data() + b.at;
        for (uint32_t i = 0; i < n; ++i)
            if (fa[i] != fb[i])
                return fa[i] < fb[i];
        if (a.len != b.len)
            return a.len < b.len;
        const char16_t *ea = exact.data() + a.at;
        const char16_t *eb = exact.data() + b.at;
        for (uint32_t i = 0; i < n; ++i)
            if (ea[i] != eb[i])
                return ea[i] < eb[i];
        return false;
    };
    std::stable_sort(keys.begin(), keys.end(), keyLess);
    std::vector<std::unique_ptr<TTreeNode>> sorted;
    sorted.reserve(nodes.size());
    for (const TKey &k : keys)
        sorted.push_back(std::move(nodes[k.index]));
    nodes.swap(sorted);
}

bool TZRF8ObjectInfo::TreeCacheUpdate(int32_t nMode)
{
    if (nMode == -2)
        return TEIOClass::TreeCacheUpdate(-2);
    if (nMode < -2)
        return false;
    int32_t image = -1;
    QString text;
    TreeCacheGenText(image, text);
    TreeCacheSetImage(-1, image, -1);
    TreeCacheSetText(text);
    return true;
}

TZRF8TreeSetup::TZRF8TreeSetup(int32_t nTreeIndex, uint32_t initHexmask, TZRF8TreeFilter *nFilter)
    : TreeIndex(nTreeIndex), Filter(nFilter)
{
    SetByHexMask(initHexmask);
}

TZRF8TreeSetup::~TZRF8TreeSetup() = default;

TZRF8TreeMultiSelect *TZRF8TreeSetup::tmsAnalyse(const TTreeNode *branch)
{
    TreeMultiSelect.reset();
    if (!branch || !branch->Data || !branch->Data->IsTypeObjectInfo())
        return nullptr;
    TreeMultiSelect = std::make_unique<TZRF8TreeMultiSelect>();
    TreeMultiSelect->TreeBranchAnalyse(branch, 0);
    return TreeMultiSelect.get();
}

// ---------------------------------------------------------------------------------------------
// Layout

void TZRF8TreeSetup::Clear()
{
    DeviceBranch = false;
    LevelMask.fill(0);
    LevelPlaceDynamic = 0;
    ClearTreeBeforeRefresh = true;
}

void TZRF8TreeSetup::SetByHexMask(uint32_t hexMask)
{
    Clear();
    LevelPlaceDynamic = uint8_t(hexMask & 0x3);
    for (const TKindDigit &k : kKinds) {
        const int digit = int((hexMask >> k.shift) & 0xF);
        if (digit)
            SetLevelMask(k.mask, digit - 1, false);
    }
    DeviceBranch = ((hexMask >> 4) & 0xF) != 0;
}

void TZRF8TreeSetup::SetLevelMask(int32_t mask, int32_t aLevel, bool clearBefore)
{
    ClearTreeBeforeRefresh = true;
    mask &= 0xFF;
    if (aLevel < 0) {
        for (uint8_t &l : LevelMask)
            l = uint8_t(l & ~mask);
        return;
    }
    if (aLevel > 8 || mask == 0)
        return;
    uint8_t &level = LevelMask[size_t(aLevel)];
    if (clearBefore)
        level = 0;
    if (level == 0) {
        level = uint8_t(mask);
        return;
    }
    const int32_t both = level | mask;
    if (!((both & 0x0F) && (both & 0xF3)) || (level & mask) == level) {
        level = uint8_t(both);
        return;
    }
    // A type kind never shares a level with a place kind, and the device shares with nothing:
    // the smaller of the two moves one level down.
    const int32_t smaller = std::min<int32_t>(level, mask);
    level = uint8_t(std::max<int32_t>(level, mask));
    SetLevelMask(smaller, aLevel + 1, false);
}

int32_t TZRF8TreeSetup::GetLevelByMask(int32_t aMask, int32_t aOffset) const
{
    for (size_t l = 0; l < LevelMask.size() && LevelMask[l]; ++l)
        if (LevelMask[l] & aMask)
            return aOffset + int32_t(l);
    return aOffset - 1;
}

uint32_t TZRF8TreeSetup::HexMask() const
{
    uint32_t hex = LevelPlaceDynamic & 0x3u;
    for (const TKindDigit &k : kKinds) {
        const int32_t level = GetLevelByMask(k.mask, 1);
        if (level > 0)
            hex |= uint32_t(std::min(level, 15)) << k.shift;
    }
    return hex;
}

void TZRF8TreeSetup::LoadFromCheckBoxes(bool DGBox, bool SectionBox, bool DeviceBox, bool ObjTypeBox, bool FCBox,
                                        bool RoomBox, bool FloorBox, int32_t placeMode)
{
    uint32_t hex = uint32_t(placeMode) & 0x3u;
    if (DGBox)
        hex |= 1u << 28;
    if (SectionBox) {
        hex |= 1u << 24;
        if (FloorBox) {
            hex |= 1u << 20;
            if (RoomBox)
                hex |= 1u << 16;
        }
    }
    if (FCBox)
        hex |= 1u << 12;
    if (ObjTypeBox)
        hex |= 1u << 8;
    if (DeviceBox)
        hex |= 1u << 4;
    SetByHexMask(hex);
}

bool TZRF8TreeSetup::LoadFromIniFile(const TIniFile &Ini, const QString &IniSection, uint32_t defaultHexMask)
{
    uint32_t hex = defaultHexMask;
    auto digit = [&](const char *key, int shift, uint32_t limit) {
        const int v = Ini.ReadInteger(IniSection, QLatin1String(key), -1);
        if (v >= 0 && uint32_t(v) <= limit)
            hex = (hex & ~(0xFu << shift)) | (uint32_t(v) << shift);
    };
    for (const TKindDigit &k : kKinds)
        digit(k.key, k.shift, 15);
    digit("PlaceDynamic", 0, 3);
    SetByHexMask(hex);
    return true;
}

void TZRF8TreeSetup::SaveToIniFile(TIniFile &Ini, const QString &IniSection) const
{
    for (const TKindDigit &k : kKinds)
        Ini.WriteInteger(IniSection, QLatin1String(k.key), std::max(GetLevelByMask(k.mask, 1), 0));
    Ini.WriteInteger(IniSection, QStringLiteral("PlaceDynamic"), LevelPlaceDynamic & 3);
}

// ---------------------------------------------------------------------------------------------
// Nodes

int TZRF8TreeSetup::ChannelPath(const TZRF8Object *c, TLevelKey *out) const
{
    int n = 0;
    uint8_t acc = 0;
    const int32_t mode = LevelPlaceDynamic & 3;
    for (size_t l = 0; l < LevelMask.size() && LevelMask[l]; ++l) {
        const int32_t m = c->TreeCacheCheckMask(LevelMask[l], mode) & 0xFE;
        if (m == 0)
            continue; // an unknown place level this channel skips (place modes 1 and 3)
        acc = uint8_t(acc | m);
        TLevelKey &k = out[n++];
        k.kind = TEIOClass::TreeCacheMaskToEIO(m);
        k.acc = acc;
        k.place = c->TreeCachePlaceID & PlaceCompareMask(acc);
        k.type = c->TreeCacheType & TypeCompareMask(acc);
        k.item = k.kind == EIOKind::Element ? static_cast<const TEIOClass *>(c->Parent) : nullptr;
    }
    TLevelKey &k = out[n++];
    k = TLevelKey{};
    k.kind = EIOKind::Object;
    k.item = c;
    return n;
}

bool TZRF8TreeSetup::NodeMatches(const TTreeNode *node, const TLevelKey &key) const
{
    if (!node || !node->Data)
        return false;
    if (key.kind == EIOKind::Object || key.kind == EIOKind::Element)
        return node->Data == key.item;
    const TZRF8ObjectInfo *info = node->Info.get();
    return info && info->EIOCode == key.kind && (info->TreeCacheMask & 0xFC) == (key.acc & 0xFC) &&
           info->TreeCachePlaceID == key.place && info->TreeCacheType == key.type;
}

bool TZRF8TreeSetup::PathMatches(const TTreeNode *channelNode, const TZRF8Object *c) const
{
    TLevelKey path[10];
    const int n = ChannelPath(c, path);
    const TTreeNode *node = channelNode;
    for (int d = n - 1; d >= 0; --d) {
        if (!node || node == &root_ || !NodeMatches(node, path[d]))
            return false;
        node = node->Parent;
    }
    return node == &root_;
}

void TZRF8TreeSetup::Renumber(TTreeNode *parent, int from)
{
    for (size_t i = size_t(std::max(from, 0)); i < parent->Children.size(); ++i)
        parent->Children[i]->Row = int(i);
}

int TZRF8TreeSetup::SortedRow(const TTreeNode *parent, const QString &text) const
{
    const auto &ch = parent->Children;
    const auto it =
        std::upper_bound(ch.begin(), ch.end(), text,
                         [](const QString &t, const std::unique_ptr<TTreeNode> &n) { return TextLess(t, n->Text); });
    return int(it - ch.begin());
}

TTreeNode *TZRF8TreeSetup::InsertChild(TTreeNode *parent, std::unique_ptr<TTreeNode> node)
{
    node->Parent = parent;
    TTreeNode *raw = node.get();
    if (quiet_) {
        // Inside a rebuild no view numbers the rows: the children are sorted once the tree
        // stands (SortRebuilt), not moved and renumbered at every insert under a parent
        // of thousands.
        if (parent->Children.empty() || !TextLess(node->Text, parent->Children.back()->Text)) {
            node->Row = int(parent->Children.size());
        } else if (!parent->Unsorted) {
            parent->Unsorted = true;
            unsorted_.push_back(parent);
        }
        parent->Children.push_back(std::move(node));
    } else {
        const int row = SortedRow(parent, node->Text);
        if (Listener)
            Listener->NodesAboutToBeInserted(parent, row, row);
        parent->Children.insert(parent->Children.begin() + row, std::move(node));
        Renumber(parent, row);
    }
    if (raw->Data && (raw->Kind() == EIOKind::Object || raw->Kind() == EIOKind::Element))
        byItem_[raw->Data] = raw;
    if (raw->Data && raw->Kind() == EIOKind::Element)
        elementNodes_.emplace(raw->Data, raw);
    ++LastStats.inserted;
    if (Listener && !quiet_)
        Listener->NodesInserted();
    return raw;
}

void TZRF8TreeSetup::SortRebuilt()
{
    // Stable: siblings of the same text keep the order they came in, as the sorted insert
    // puts a node after the equal ones already there.
    for (TTreeNode *parent : unsorted_) {
        SortTreeNodes(parent->Children);
        Renumber(parent, 0);
        parent->Unsorted = false;
    }
    unsorted_.clear();
}

void TZRF8TreeSetup::ForgetNode(TTreeNode *node)
{
    for (auto &ch : node->Children)
        ForgetNode(ch.get());
    if (node->Data && !node->Info) {
        // A device may stand under several branches (its channels of different types or
        // places): the look-up then falls back to another of its nodes.
        const auto [from, to] = elementNodes_.equal_range(node->Data);
        for (auto e = from; e != to; ++e)
            if (e->second == node) {
                elementNodes_.erase(e);
                break;
            }
        auto it = byItem_.find(node->Data);
        if (it != byItem_.end() && it->second == node) {
            const auto other = elementNodes_.find(node->Data);
            if (other != elementNodes_.end())
                it->second = other->second;
            else
                byItem_.erase(it);
        }
    }
    for (TTreeNode *&h : history_)
        if (h == node)
            h = nullptr;
    if (!pendingMoves_.empty())
        std::erase(pendingMoves_, node);
}

void TZRF8TreeSetup::RemoveChild(TTreeNode *parent, int row)
{
    if (Listener && !quiet_)
        Listener->NodesAboutToBeRemoved(parent, row, row);
    ForgetNode(parent->Children[size_t(row)].get());
    parent->Children.erase(parent->Children.begin() + row);
    Renumber(parent, row);
    ++LastStats.removed;
    if (Listener && !quiet_)
        Listener->NodesRemoved();
}

void TZRF8TreeSetup::Reposition(TTreeNode *node)
{
    TTreeNode *parent = node->Parent;
    auto &ch = parent->Children;
    const int from = node->Row;
    const bool afterPrev = from == 0 || !TextLess(node->Text, ch[size_t(from - 1)]->Text);
    const bool beforeNext = from + 1 >= int(ch.size()) || !TextLess(ch[size_t(from + 1)]->Text, node->Text);
    if (afterPrev && beforeNext)
        return;
    std::unique_ptr<TTreeNode> own = std::move(ch[size_t(from)]);
    ch.erase(ch.begin() + from);
    const int to = SortedRow(parent, own->Text); // numbering without the node
    const int qtTo = to >= from ? to + 1 : to;
    ch.insert(ch.begin() + from, std::move(own)); // back for the notice
    if (Listener && !quiet_)
        Listener->NodeAboutToBeMoved(parent, from, qtTo);
    own = std::move(ch[size_t(from)]);
    ch.erase(ch.begin() + from);
    ch.insert(ch.begin() + to, std::move(own));
    Renumber(parent, std::min(from, to));
    ++LastStats.moved;
    if (Listener && !quiet_)
        Listener->NodeMoved();
}

bool TZRF8TreeSetup::SyncNode(TTreeNode *node)
{
    TEIOClass *item = node->Data;
    const size_t ti = size_t(TreeIndex & 3);
    if (!item)
        return false;
    if (!node->Info && item->TreeHash[ti] >= 1 && item->TreeSync[ti] == 2)
        return false; // nothing changed since the node was last synchronised
    bool changed = false;
    bool textChanged = false;
    if (node->Text != item->TreeCacheText) {
        node->Text = item->TreeCacheText;
        changed = textChanged = true;
    }
    if (node->Image != item->TreeCacheImageIndex || node->State != item->TreeCacheStateIndex ||
        node->Overlay != item->TreeCacheOverlayIndex) {
        node->Image = item->TreeCacheImageIndex;
        node->State = item->TreeCacheStateIndex;
        node->Overlay = item->TreeCacheOverlayIndex;
        changed = true;
    }
    item->TreeSync[ti] = 2;
    if (!node->Info)
        item->TreeHash[ti] = 1;
    if (changed) {
        ++LastStats.changed;
        if (Listener && !quiet_)
            Listener->NodeChanged(node);
        if (textChanged && quiet_ && node->Parent) {
            // A rebuild sorts its parents at its end.
            if (!node->Parent->Unsorted) {
                node->Parent->Unsorted = true;
                unsorted_.push_back(node->Parent);
            }
        } else if (textChanged && walking_) {
            pendingMoves_.push_back(node);
        } else if (textChanged) {
            Reposition(node);
        }
    }
    return changed;
}

void TZRF8TreeSetup::WalkAndPrune(TTreeNode *node)
{
    const size_t ti = size_t(TreeIndex & 3);
    for (int row = int(node->Children.size()) - 1; row >= 0; --row) {
        TTreeNode *child = node->Children[size_t(row)].get();
        const int32_t kind = child->Info ? EIOKind::InfoMask : child->Kind();
        if (kind == EIOKind::Object) {
            // The node's channel is read only when the marking found it alive in the list.
            bool keep = child->Alive == round_;
            if (keep) {
                auto *c = static_cast<TZRF8Object *>(child->Data);
                keep = c->TreeSync[ti] == 1 && (c->TreeHash[ti] >= 0 || PathMatches(child, c));
                if (keep)
                    SyncNode(child);
            }
            if (!keep)
                RemoveChild(node, row);
            continue;
        }
        if (kind == EIOKind::Element && child->Alive != round_) {
            RemoveChild(node, row);
            continue;
        }
        WalkAndPrune(child);
        if (child->Children.empty() || kind < 0) {
            RemoveChild(node, row);
        } else if (kind == EIOKind::Element) {
            SyncNode(child);
        }
    }
}

void TZRF8TreeSetup::Insert(TZRF8Object *c)
{
    TLevelKey path[10];
    const int n = ChannelPath(c, path);
    const size_t ti = size_t(TreeIndex & 3);
    TTreeNode *parent = &root_;
    for (int d = 0; d < n; ++d) {
        const TLevelKey &key = path[d];
        TTreeNode *node = nullptr;
        TTreeNode *h = history_[size_t(d)];
        if (h && h->Parent == parent && NodeMatches(h, key)) {
            node = h;
        } else {
            std::fill(history_.begin() + d, history_.end(), nullptr);
            if (key.kind == EIOKind::Element) {
                // The device's node under this parent, among its nodes under other branches.
                const auto [from, to] = elementNodes_.equal_range(key.item);
                for (auto it = from; it != to && !node; ++it)
                    if (it->second->Parent == parent)
                        node = it->second;
            } else if (key.kind != EIOKind::Object) {
                for (auto &ch : parent->Children)
                    if (NodeMatches(ch.get(), key)) {
                        node = ch.get();
                        break;
                    }
            }
        }
        if (!node) {
            auto fresh = std::make_unique<TTreeNode>();
            if (key.kind == EIOKind::Object || key.kind == EIOKind::Element) {
                fresh->Data = const_cast<TEIOClass *>(key.item);
            } else {
                fresh->Info = std::make_unique<TZRF8ObjectInfo>();
                TZRF8ObjectInfo *info = fresh->Info.get();
                info->EIOCode = key.kind;
                info->TreeCacheSetFilterData(key.place, key.type, 0);
                info->TreeCacheMask = uint8_t((key.acc & 0xFC) + (LevelPlaceDynamic & 3));
                info->TreeNode = fresh.get();
                info->TreeCacheUpdate(-1);
                fresh->Data = info;
            }
            TEIOClass *item = fresh->Data;
            fresh->DataKind = TEIOClass::GetEIOType(item);
            fresh->Text = item->TreeCacheText;
            fresh->Image = item->TreeCacheImageIndex;
            fresh->State = item->TreeCacheStateIndex;
            fresh->Overlay = item->TreeCacheOverlayIndex;
            fresh->Alive = round_;
            item->TreeSync[ti] = 2;
            if (!fresh->Info)
                item->TreeHash[ti] = 1;
            node = InsertChild(parent, std::move(fresh));
        } else if (key.kind == EIOKind::Element && node->Data->TreeSync[ti] != 2) {
            SyncNode(node);
        }
        history_[size_t(d)] = node;
        parent = node;
    }
}

void TZRF8TreeSetup::TreeClear()
{
    walked_.reset();
    told_.Unmark();
    seen_.clear();
    TreeMultiSelect.reset(); // it holds the items of the nodes
    if (root_.Children.empty())
        return;
    const bool notify = Listener && !quiet_;
    if (notify)
        Listener->AboutToBeReset();
    root_.Children.clear();
    byItem_.clear();
    elementNodes_.clear();
    history_.fill(nullptr);
    if (notify)
        Listener->ResetDone();
}

bool TZRF8TreeSetup::DeviceTold(TZRF8Element *e) const
{
    const size_t ti = size_t(TreeIndex & 3);
    if (e->ZmenaZobrazeni || e->TreeHash[ti] < 0 || e->TreeSync[ti] == 1 ||
        (e->TreeSync[ti] == 2 && e->TreeHash[ti] < 1))
        return true;
    bool told = false;
    ForEachChannel(e, Filter, [&](TZRF8Object *o, bool) {
        told = told || o->ZmenaZobrazeni || o->TreeHash[ti] < 0 || o->TreeSync[ti] == 1 ||
               (o->TreeSync[ti] == 2 && o->TreeHash[ti] < 1);
    });
    return told;
}

void TZRF8TreeSetup::RemoveWithEmptied(TTreeNode *node)
{
    // The node, and each branch above it that it leaves without children.
    while (node && node != &root_) {
        TTreeNode *parent = node->Parent;
        RemoveChild(parent, node->Row);
        if (!parent->Children.empty())
            break;
        node = parent;
    }
}

bool TZRF8TreeSetup::RefreshToldDevices(TZRF8Element *first)
{
    // Only over the list, filter and layout of the last walk: then the nodes of a device that
    // nothing was told of (no redraw flag, no tree cache changed, nothing waiting to be shown)
    // are as that walk left them, and only the told devices need the walk's work. The journal
    // of told changes names them; a change it cannot name (the element list changed: a device
    // added, removed or moved) walks all, and so does a told device whose ID, validity or list
    // membership is no longer what the walk saw.
    if (!walked_ || ClearTreeBeforeRefresh || first_ || root_.Children.empty() || walked_->first != first ||
        walked_->filterAt != Filter || !walked_->filter || !(*walked_->filter == *Filter) ||
        walked_->layout != HexMask() || walked_->developer != IsDbgFcnEnabled())
        return false;
    std::vector<const TEIOClass *> items;
    if (!told_.Told(items))
        return false;
    std::vector<TZRF8Element *> told;
    for (const TEIOClass *item : items) {
        TZRF8Element *e = TEIOClass::asTZRF8Element(const_cast<TEIOClass *>(item), true);
        // Only devices of the walked list: the list gives each its index there.
        if (!e || e->OwnerList != first->OwnerList || (!e->OwnerList && e != first))
            continue;
        const int64_t i = e->OwnerList ? int64_t(e->ListIndex) - first->ListIndex : 0;
        if (i < 0 || i >= int64_t(seen_.size()) || seen_[size_t(i)].element != e)
            continue;
        const TSeen &was = seen_[size_t(i)];
        if (was.id != e->ID || was.valid != bool(e->Platny) || was.lists != e->ArrayIdent)
            return false;
        told.push_back(e);
    }
    // In list order, as the full walk takes them (siblings of one text stand in that order).
    std::sort(told.begin(), told.end(),
              [](const TZRF8Element *a, const TZRF8Element *b) { return a->ListIndex < b->ListIndex; });
    told.erase(std::unique(told.begin(), told.end()), told.end());
    std::erase_if(told, [this](TZRF8Element *e) { return !DeviceTold(e); });
    const size_t ti = size_t(TreeIndex & 3);

    // 1. Marking, for the told devices only (as the full walk marks every device).
    int vanished = 0;
    for (TZRF8Element *e : told)
        MarkDevice(e, Filter, ti, vanished, [](TZRF8Object *) {});
    LastStats.vanished = vanished;
    LastStats.devices = int(told.size());
    if (vanished > 100) {
        // Many channels went: the full walk rebuilds the tree. Their marks are cleared now, so
        // the rebuild adds what else vanished to this count.
        ClearTreeBeforeRefresh = true;
        return false;
    }

    // 2. The told devices' nodes: checked, refreshed in place, or deleted with the branches
    //    they empty; renamed nodes then move to their sorted place.
    walking_ = true;
    std::vector<TTreeNode *> deviceNodes;
    for (TZRF8Element *e : told) {
        ForEachChannel(e, Filter, [&](TZRF8Object *o, bool) {
            const auto it = byItem_.find(o);
            if (it == byItem_.end() || it->second->Data != o)
                return;
            TTreeNode *n = it->second;
            if (o->TreeSync[ti] == 1 && (o->TreeHash[ti] >= 0 || PathMatches(n, o)))
                SyncNode(n);
            else
                RemoveWithEmptied(n);
        });
        deviceNodes.clear();
        const auto [from, to] = elementNodes_.equal_range(e);
        for (auto it = from; it != to; ++it)
            deviceNodes.push_back(it->second);
        for (TTreeNode *n : deviceNodes) {
            if (n->Children.empty())
                RemoveWithEmptied(n);
            else
                SyncNode(n);
        }
    }
    walking_ = false;
    std::vector<TTreeNode *> moves;
    moves.swap(pendingMoves_);
    for (TTreeNode *n : moves)
        Reposition(n);

    // 3. Their missing channels inserted at their sorted place. A channel that is not shown
    //    forgets a changed cache: it is made anew when it comes to be shown.
    for (TZRF8Element *e : told) {
        ForEachChannel(e, Filter, [&](TZRF8Object *o, bool) {
            if (o->TreeSync[ti] == 0 && o->TreeHash[ti] < 0)
                o->TreeHash[ti] = 0;
        });
        InsertPassing(e, ti);
    }
    return true;
}

void TZRF8TreeSetup::InsertPassing(TZRF8Element *e, size_t ti)
{
    if (!e->Platny || e->TreeSync[ti] == 0)
        return;
    ForEachChannel(e, Filter, [&](TZRF8Object *o, bool) {
        if (o->TreeSync[ti] == 1)
            Insert(o);
    });
    e->TreeSync[ti] = 2;
}

bool TZRF8TreeSetup::UnchangedSinceWalk(const TZRF8Element *first) const
{
    return walked_ && !ClearTreeBeforeRefresh && !first_ && walked_->viewChanges == ViewChange::Count() &&
           walked_->first == first && walked_->filterAt == Filter && walked_->filter && *walked_->filter == *Filter &&
           walked_->layout == HexMask() && walked_->developer == IsDbgFcnEnabled();
}

void TZRF8TreeSetup::TreeRefresh(TZRF8TreeFilter *AFilter, TZRF8Element *APrvniPrvek)
{
    if (AFilter)
        Filter = AFilter;
    LastStats = TTreeRefreshStats{};
    history_.fill(nullptr);
    if (!APrvniPrvek || !Filter) {
        TreeClear();
        return;
    }
    // Every change a tree shows is counted as a view change (a redraw flag set, a tree cache
    // changed, the list or a device's membership or validity changed): when none was counted
    // since the last walk, and the filter, the layout and the list are the ones it walked, the
    // walk would find everything as it left it.
    if (UnchangedSinceWalk(APrvniPrvek))
        return;
    if (RefreshToldDevices(APrvniPrvek)) {
        walked_ = TWalked{ViewChange::Count(), APrvniPrvek, Filter, *Filter, HexMask(), IsDbgFcnEnabled()};
        told_.Mark();
        return;
    }
    ++round_;
    const size_t ti = size_t(TreeIndex & 3);
    int vanished = 0;
    seen_.clear();
    if (ClearTreeBeforeRefresh || first_ || root_.Children.empty()) {
        // A tree rebuilt whatever the marking finds: each device is marked and its channels
        // inserted in one pass over the list (a large project's devices are read once, not
        // once per pass), the tree emptied first.
        BeginRebuild();
        for (TZRF8Element *e = APrvniPrvek; e; e = e->Dalsi()) {
            seen_.push_back(TSeen{e, e->ID, e->Platny, e->ArrayIdent});
            MarkDevice(e, Filter, ti, vanished, [](TZRF8Object *) {});
            InsertPassing(e, ti);
        }
        LastStats.devices = int(seen_.size());
        // Added to what a refresh of told devices counted before it handed over: it cleared
        // those channels' marks, so this marking does not find them gone again.
        LastStats.vanished += vanished;
        EndRebuild(APrvniPrvek);
        return;
    }

    // 1. Marking: every channel that passes the filter gets mark 1; a shown channel that no
    //    longer passes counts as vanished. Nodes of live items are stamped with this round.
    for (TZRF8Element *e = APrvniPrvek; e; e = e->Dalsi()) {
        seen_.push_back(TSeen{e, e->ID, e->Platny, e->ArrayIdent});
        LastStats.devices = int(seen_.size());
        const int32_t before = MarkDevice(e, Filter, ti, vanished, [&](TZRF8Object *o) {
            auto it = byItem_.find(o);
            if (it != byItem_.end())
                it->second->Alive = round_;
        });
        if (before == 2) {
            // Every node of the device: it stands under as many branches as its channels need.
            const auto [from, to] = elementNodes_.equal_range(e);
            for (auto it = from; it != to; ++it)
                it->second->Alive = round_;
        }
    }
    LastStats.vanished = vanished;

    // 2. A full rebuild when many channels went.
    if (vanished > 100) {
        BeginRebuild();
        for (TZRF8Element *e = APrvniPrvek; e; e = e->Dalsi())
            InsertPassing(e, ti);
        EndRebuild(APrvniPrvek);
        return;
    }

    // 3. Existing nodes: checked, refreshed in place, or deleted; renamed nodes then move to
    //    their sorted place.
    walking_ = true;
    WalkAndPrune(&root_);
    walking_ = false;
    std::vector<TTreeNode *> moves;
    moves.swap(pendingMoves_);
    for (TTreeNode *n : moves)
        Reposition(n);

    // 4. Missing channels inserted at their sorted place.
    for (TZRF8Element *e = APrvniPrvek; e; e = e->Dalsi())
        InsertPassing(e, ti);
    // Counted after the walk: what the walk itself changed (the caches it renewed) it has seen.
    walked_ = TWalked{ViewChange::Count(), APrvniPrvek, Filter, *Filter, HexMask(), IsDbgFcnEnabled()};
    told_.Mark();
}

void TZRF8TreeSetup::BeginRebuild()
{
    ClearTreeBeforeRefresh = false;
    first_ = false;
    LastStats.rebuilt = true;
    if (Listener)
        Listener->AboutToBeReset();
    quiet_ = true;
    root_.Children.clear();
    byItem_.clear();
    elementNodes_.clear();
}

void TZRF8TreeSetup::EndRebuild(TZRF8Element *first)
{
    SortRebuilt();
    quiet_ = false;
    if (Listener)
        Listener->ResetDone();
    walked_ = TWalked{ViewChange::Count(), first, Filter, *Filter, HexMask(), IsDbgFcnEnabled()};
    told_.Mark();
}

TTreeNode *TZRF8TreeSetup::SearchNodeByEIO(const TEIOClass *item, bool altElementToo) const
{
    if (!item)
        return nullptr;
    TZRF8Element *e = TEIOClass::asTZRF8Element(const_cast<TEIOClass *>(item), true);
    if (!e || e->ArrayIdent == 0)
        return nullptr;
    auto it = byItem_.find(item);
    if (it != byItem_.end())
        return it->second;
    if (altElementToo && item->EIOCode == EIOKind::Object) {
        it = byItem_.find(e);
        if (it != byItem_.end())
            return it->second;
    }
    return nullptr;
}

TTreeNode *TZRF8TreeSetup::SearchNodeByID(int32_t nID, bool altElementToo) const
{
    const TZRF8Elements *list = ProjectElements();
    if (!list || nID == 0)
        return nullptr;
    // A channel by its RF ID or its tree ID (0x40000000 + channel index in bits 24-27 + the
    // device ID; also channels without an RF ID of their own).
    TZRF8Object *o = nullptr;
    if ((uint32_t(nID) & 0xF0000000u) == 0x40000000u) {
        if (TZRF8Element *e = list->SearchElementID(nID & 0xFFFFFF, ElementList::All, false))
            o = e->ObjectOfIndex((nID >> 24) & 0xF);
    } else {
        o = list->SearchID(nID, ElementList::All);
    }
    if (o)
        if (TTreeNode *n = SearchNodeByEIO(o, altElementToo))
            return n;
    const int32_t id = (nID >= 0x40000000 && nID <= 0x4FFFFFFF) ? (nID & 0xFFFFFF) : nID;
    return SearchNodeByEIO(list->SearchElementID(id, ElementList::All, false), false);
}

std::vector<TTreeNode *> TZRF8TreeSetup::NodesInOrder() const
{
    std::vector<TTreeNode *> out;
    std::vector<const TTreeNode *> stack{&root_};
    while (!stack.empty()) {
        const TTreeNode *n = stack.back();
        stack.pop_back();
        if (n != &root_)
            out.push_back(const_cast<TTreeNode *>(n));
        for (auto it = n->Children.rbegin(); it != n->Children.rend(); ++it)
            stack.push_back(it->get());
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Tool panel and shortcuts

bool TZRF8TreeSetup::ttpSetActive(bool nActive, bool nBlock)
{
    if (!HasPanel)
        return false;
    const int32_t want = nActive ? ttpTag(false) : 100;
    if (PanelTag == want)
        return false;
    PanelTag = want;
    if (nBlock)
        for (int32_t tag : {21, 22, 23, 24, 25, 31, 32, 33, 34})
            if (ToolState.count(tag))
                ToolState[tag] &= ~TreeTool::Enabled;
    return true;
}

int32_t TZRF8TreeSetup::ttpGetToolButton(int32_t tag) const
{
    if (!ttpIsActive())
        return -1;
    auto it = ToolState.find(tag % 100);
    return it == ToolState.end() ? -1 : it->second;
}

void TZRF8TreeSetup::ttpSetToolButton(int32_t tag, int32_t nState, int32_t nMask)
{
    int32_t &s = ToolState[tag % 100];
    s = (s & ~nMask) | (nState & nMask);
}

TEIOClass *TZRF8TreeSetup::ttpEIOToolUpdate(TEIOClass *SelEIO)
{
    TZRF8Element *e = TEIOClass::asTZRF8Element(SelEIO, true);
    const int32_t all = TreeTool::Visible | TreeTool::Enabled;
    ttpSetToolButton(TreeTool::State, (e && e->IsRCAvailable()) ? all : TreeTool::Visible, all);
    const int32_t inList = (e && e->IsInArray(ElementList::Project)) ? all : TreeTool::Visible;
    ttpSetToolButton(TreeTool::Settings, inList, all);
    ttpSetToolButton(TreeTool::Place, inList, all);
    return SelEIO;
}

void TZRF8TreeSetup::ttpTreeToolUpdate()
{
    using namespace TreeTool;
    const int32_t all = Visible | Enabled | Down;
    ttpSetToolButton(TreeTool::Filter, !Filter ? Visible : (Filter->Enabled ? all : Visible | Enabled), all);
    ttpSetToolButton(Layout, Visible | Enabled, all);
    ttpSetToolButton(Search, HasNodes() ? Visible | Enabled : Visible, all);
    ttpSetToolButton(Listen, Visible | Enabled, all);
}

TEIOClass *TZRF8TreeSetup::ttpAllUpdate(TEIOClass *SelEIO)
{
    if (!ttpIsActive())
        return SelEIO;
    ttpEIOToolUpdate(SelEIO);
    ttpTreeToolUpdate();
    return SelEIO;
}

bool TZRF8TreeSetup::ttpClickOnToolButton(int32_t tag, bool rqVisible, bool rqEnabled, TEIOClass *item)
{
    if (tag == TreeTool::Read || tag == TreeTool::Write) {
        ttpEIOCmd(tag, item);
        return false;
    }
    auto it = ToolState.find(tag);
    if (it == ToolState.end())
        return false;
    if ((rqVisible && !(it->second & TreeTool::Visible)) || (rqEnabled && !(it->second & TreeTool::Enabled)))
        return false;
    if (tag >= TreeTool::State && tag <= TreeTool::Place)
        ttpEIOCmd(tag, item);
    else if (OnToolClick)
        OnToolClick(tag);
    return true;
}

void TZRF8TreeSetup::ttpEIOCmd(int32_t tag, TEIOClass *item)
{
    TZRF8Element *e = nullptr;
    TZRF8Object *o = nullptr;
    TEIOClass::EIOtoZRF8(item, e, o);
    if (!e)
        return;
    auto changed = [this](int32_t r) {
        if (r == 1 && OnProjectChanged)
            OnProjectChanged();
    };
    switch (tag) {
    case TreeTool::State:
    case TreeTool::Settings: {
        int32_t page = tag == TreeTool::State ? (o ? o->Index + 100 : 199) : (o ? o->Index : -1);
        // OK over settings as they were changes nothing the project keeps.
        const TElementContentWatch content(*e);
        const int32_t r = OnSettings ? OnSettings(e, page) : e->Nastaveni(Online, page);
        changed(content.Changed() ? r : 2);
        break;
    }
    case TreeTool::Place:
        if (OnEditPlace)
            changed(OnEditPlace(item));
        break;
    case TreeTool::Read:
    case TreeTool::Write:
        if (!Online || !e->IsRCAvailable())
            break;
        if (tag == TreeTool::Read && o) {
            if (o->MemConfigState > MemState::ReadRequested)
                o->MemConfigState = MemState::ReadRequested;
            if (o->MemStateState > MemState::ReadRequested)
                o->MemStateState = MemState::ReadRequested;
        }
        if (OnSetElementState)
            OnSetElementState(e, tag == TreeTool::Read ? ElementRq::Read : ElementRq::Write);
        break;
    default:
        break;
    }
}

int32_t TZRF8TreeSetup::ShortcutTag(int key, bool shift, bool ctrl)
{
    switch (key) {
    case Qt::Key_Space:
        return shift ? TreeTool::Place : (ctrl ? TreeTool::Settings : TreeTool::State);
    case Qt::Key_F5:
        return TreeTool::State;
    case Qt::Key_F6:
        return TreeTool::Settings;
    case Qt::Key_F7:
        return TreeTool::Place;
    case Qt::Key_F8:
        return TreeTool::Filter;
    case Qt::Key_F:
        return ctrl ? TreeTool::Search : 0;
    case Qt::Key_R:
        return ctrl ? TreeTool::Read : 0;
    case Qt::Key_W:
        return ctrl ? TreeTool::Write : 0;
    default:
        return 0;
    }
}

bool TZRF8TreeSetup::ttpShortcut(int key, bool shift, bool ctrl, TEIOClass *item)
{
    const int32_t tag = ShortcutTag(key, shift, ctrl);
    if (!tag)
        return false;
    ttpEIOToolUpdate(item);
    ttpClickOnToolButton(tag, true, true, item);
    return true;
}

bool TZRF8TreeSetup::ttpShortcutCheck(int key, QChar keyChar)
{
    if (key == 0)
        return keyChar == QLatin1Char(' ');
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_F5:
    case Qt::Key_F6:
    case Qt::Key_F7:
    case Qt::Key_F8:
    case Qt::Key_F:
    case Qt::Key_R:
    case Qt::Key_W:
        return true;
    default:
        return false;
    }
}
