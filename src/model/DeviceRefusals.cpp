// The refusals the devices answered to the program's writes and reads.
#include "model/DeviceRefusals.h"

#include "base/LanguageTexts.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/LinkRecord.h"
#include "model/Memory.h"
#include "model/Object.h"
#include "model/Route.h"
#include "model/WindowTitle.h"

#include <QStringList>

#include <algorithm>
#include <iterator>
#include <mutex>
#include <unordered_map>

namespace {

// What the trees show: of each memory, channel or record, whether its last read or write was
// refused.
struct TStanding {
    TDeviceRefusal refusal;   // the last refusal of it, told where the picture is
    bool readBackDue = false; // a refused write whose read-back has not been answered yet
};

// A write the device took, of one memory, channel or record, with the mark it was noted at.
struct TTaken {
    int32_t of = 0;
    int32_t index = 0;
    uint64_t mark = 0;
};

// Elements are made and freed on the project readers' threads too. The store outlives every
// element: one freed at the program's end still finds it (it is never destroyed).
struct TStore {
    std::mutex lock;
    uint64_t counter = 0;
    std::unordered_map<const TZRF8Element *, std::vector<TDeviceRefusal>> notes;
    // The writes the devices took, the last of each memory, channel or record.
    std::unordered_map<const TZRF8Element *, std::vector<TTaken>> taken;
    std::unordered_map<const TZRF8Element *, std::vector<TStanding>> standing;
};
TStore &Store()
{
    static auto *s = new TStore;
    return *s;
}

// The trees draw the element again: its picture follows the refusals. (The notes are made and
// cleared by the command engine, on the program's thread, with the element alive.)
void Redraw(const TZRF8Element *element) { const_cast<TZRF8Element *>(element)->ZmenaZobrazeni = true; }

// The sender a link names: its device's name or kind and the ID, or the ID alone.
QString SenderText(const TZRF8Element &e, int32_t id)
{
    const QString hex = IDToHexStr(id & 0xFFFFFF);
    const TZRF8Object *o = e.OwnerList ? e.OwnerList->SearchID(id & 0xFFFFFF, 0x7FFF) : nullptr;
    const QString name = o && o->Parent ? DeviceNameOrKind(*o->Parent) : QString();
    return name.isEmpty() ? hex : name + QStringLiteral(" (") + hex + QLatin1Char(')');
}

const TZRF8Object *ChannelOf(const TZRF8Element &e, int32_t index)
{
    for (const TZRF8Object *o = e.Objects; o; o = o->Dalsi)
        if (o->Index == index)
            return o;
    return nullptr;
}

// Whether the refusal is one of the channel's. A scene's note names its channel and the scene in
// one index; the rest of the channels' notes name the channel (a joint command's -1 is the
// device's alone, as are memories and link records).
bool OfChannel(const TDeviceRefusal &r, int32_t channel)
{
    if (r.of == RefusalOf::Memory || r.of == RefusalOf::Link)
        return false;
    return (r.of == RefusalOf::Scene ? r.index / 16 : r.index) == channel;
}

// What the project shows after a refused write: the device's content (read back over the
// edit), the edit itself (a link record the table was not read again over), or nothing to say.
enum class TAfter { Nothing, DeviceContent, EditKept };

TAfter AfterWrite(const TZRF8Element &e, const TDeviceRefusal &r)
{
    switch (r.of) {
    case RefusalOf::Memory: {
        const TZRF8Mem *m = e.GetMemP(r.index);
        return m && m->State == MemState::Read ? TAfter::DeviceContent : TAfter::Nothing;
    }
    case RefusalOf::ChannelConfig: {
        const TZRF8Object *o = ChannelOf(e, r.index);
        return o && o->MemConfigState == MemState::Read ? TAfter::DeviceContent : TAfter::Nothing;
    }
    case RefusalOf::ChannelState: {
        const TZRF8Object *o = ChannelOf(e, r.index);
        return o && o->MemStateState == MemState::Read ? TAfter::DeviceContent : TAfter::Nothing;
    }
    case RefusalOf::Link:
        for (const TZRF8TxRec *t = e.PrvniTx; t; t = t->Dalsi)
            if (r.index >= t->Adresa && r.index < t->Adresa + std::max(t->Delka, TXREC_SLOT))
                return t->State == TXREC_READ || t->State == TXREC_FREE ? TAfter::DeviceContent : TAfter::EditKept;
        // No record there any more: the table read again holds nothing in that slot.
        return TAfter::DeviceContent;
    default:
        return TAfter::Nothing;
    }
}

} // namespace

uint64_t DeviceRefusalMark()
{
    std::lock_guard<std::mutex> g(Store().lock);
    return Store().counter;
}

void NoteDeviceRefusal(const TZRF8Element *element, TDeviceRefusal refusal)
{
    if (!element)
        return;
    {
        std::lock_guard<std::mutex> g(Store().lock);
        std::vector<TDeviceRefusal> &notes = Store().notes[element];
        std::erase_if(notes, [&](const TDeviceRefusal &r) {
            return r.of == refusal.of && r.index == refusal.index && r.write == refusal.write;
        });
        refusal.mark = ++Store().counter;
        notes.push_back(refusal);
        // The engine reads back what the device holds after a refused write of a memory, a
        // channel or a link record (the whole link table, once every record was answered): that
        // answer is part of the refused write, not a read that ends it.
        std::vector<TStanding> &standing = Store().standing[element];
        std::erase_if(standing, [&](const TStanding &t) {
            return t.refusal.of == refusal.of && t.refusal.index == refusal.index;
        });
        const bool readBack =
            refusal.write && (refusal.of == RefusalOf::Memory || refusal.of == RefusalOf::ChannelConfig ||
                              refusal.of == RefusalOf::ChannelState || refusal.of == RefusalOf::Link);
        standing.push_back({refusal, readBack});
        // The last write of it was refused: what the device took before is no longer what it holds.
        if (refusal.write) {
            const auto taken = Store().taken.find(element);
            if (taken != Store().taken.end())
                std::erase_if(taken->second,
                              [&](const TTaken &t) { return t.of == refusal.of && t.index == refusal.index; });
        }
    }
    Redraw(element);
}

void ClearDeviceRefusal(const TZRF8Element *element, int32_t of, int32_t index, bool write)
{
    bool changed = false;
    {
        std::lock_guard<std::mutex> g(Store().lock);
        if (write && element) {
            std::vector<TTaken> &taken = Store().taken[element];
            std::erase_if(taken, [&](const TTaken &t) { return t.of == of && t.index == index; });
            taken.push_back({of, index, ++Store().counter});
        }
        const auto it = Store().notes.find(element);
        if (it != Store().notes.end()) {
            std::erase_if(it->second,
                          [&](const TDeviceRefusal &r) { return r.of == of && r.index == index && r.write == write; });
            if (it->second.empty())
                Store().notes.erase(it);
        }
        const auto st = Store().standing.find(element);
        if (st != Store().standing.end()) {
            const size_t before = st->second.size();
            std::erase_if(st->second, [&](TStanding &t) {
                // The link table read anew: the project shows what the device holds in every slot
                // (but the read-back of a refused record's own write).
                const bool tableRead =
                    t.refusal.of == RefusalOf::Link && !write && of == RefusalOf::Memory && index == MemID::Tx;
                if (!tableRead && (t.refusal.of != of || t.refusal.index != index))
                    return false;
                if (!write && t.readBackDue) {
                    t.readBackDue = false;
                    return false;
                }
                return true;
            });
            changed = st->second.size() != before;
            if (st->second.empty())
                Store().standing.erase(st);
        }
    }
    if (changed && element)
        Redraw(element);
}

uint64_t DeviceWriteTakenMark(const TZRF8Element &element, int32_t of, int32_t index)
{
    std::lock_guard<std::mutex> g(Store().lock);
    const auto it = Store().taken.find(&element);
    if (it != Store().taken.end())
        for (const TTaken &t : it->second)
            if (t.of == of && t.index == index)
                return t.mark;
    return 0;
}

std::vector<TDeviceRefusal> DeviceRefusalsSince(const TZRF8Element &element, uint64_t mark, bool write)
{
    std::vector<TDeviceRefusal> out;
    std::lock_guard<std::mutex> g(Store().lock);
    const auto it = Store().notes.find(&element);
    if (it != Store().notes.end())
        for (const TDeviceRefusal &r : it->second)
            if (r.mark > mark && r.write == write)
                out.push_back(r);
    return out;
}

void DeviceRefusalsGone(const TZRF8Element *element)
{
    std::lock_guard<std::mutex> g(Store().lock);
    Store().notes.erase(element);
    Store().taken.erase(element);
    Store().standing.erase(element);
}

bool DeviceRefusalStands(const TZRF8Element &element, int32_t channel)
{
    std::lock_guard<std::mutex> g(Store().lock);
    const auto it = Store().standing.find(&element);
    if (it == Store().standing.end())
        return false;
    if (channel < 0)
        return !it->second.empty();
    return std::any_of(it->second.begin(), it->second.end(),
                       [&](const TStanding &t) { return OfChannel(t.refusal, channel); });
}

std::vector<TDeviceRefusal> DeviceRefusalsStanding(const TZRF8Element &element, int32_t channel)
{
    std::vector<TDeviceRefusal> out;
    std::lock_guard<std::mutex> g(Store().lock);
    const auto it = Store().standing.find(&element);
    if (it != Store().standing.end())
        for (const TStanding &t : it->second)
            if (channel < 0 || OfChannel(t.refusal, channel))
                out.push_back(t.refusal);
    std::sort(out.begin(), out.end(), [](const TDeviceRefusal &a, const TDeviceRefusal &b) { return a.mark < b.mark; });
    return out;
}

namespace {

// Scene numbers as the installer counts them (from 1), runs joined: "1-16", "2, 5-7".
QString SceneNumbers(std::vector<int32_t> scenes)
{
    std::sort(scenes.begin(), scenes.end());
    scenes.erase(std::unique(scenes.begin(), scenes.end()), scenes.end());
    QStringList runs;
    for (size_t i = 0; i < scenes.size();) {
        size_t j = i;
        while (j + 1 < scenes.size() && scenes[j + 1] == scenes[j] + 1)
            ++j;
        runs << (j == i ? QString::number(scenes[i] + 1)
                        : QString::number(scenes[i] + 1) + QLatin1Char('-') + QString::number(scenes[j] + 1));
        i = j + 1;
    }
    return runs.join(QStringLiteral(", "));
}

// The channel's scenes given (0-15) hold no value: cleared by their refusal, not read since.
bool ScenesCleared(const TZRF8Element &element, int32_t channel, const std::vector<int32_t> &scenes)
{
    const TZRF8Object *o = ChannelOf(element, channel);
    return o && !scenes.empty() && std::all_of(scenes.begin(), scenes.end(), [o](int32_t i) {
               return i >= 0 && size_t(i) < o->Scene.size() && o->Scene[size_t(i)] == 0;
           });
}

// The refusal r in words; for scenes, those of r's channel given (with r's status and kind).
QString RefusalText(const TZRF8Element &element, const TDeviceRefusal &r, const std::vector<int32_t> &scenes)
{
    QString what;
    const bool many = r.of == RefusalOf::Scene && scenes.size() > 1;
    switch (r.of) {
    case RefusalOf::ChannelConfig:
        what = LngText("Messages/RefusedChannelConfig").replace(QLatin1String("%c"), QString::number(r.index + 1));
        break;
    case RefusalOf::ChannelState:
        what = LngText("Messages/RefusedChannelState").replace(QLatin1String("%c"), QString::number(r.index + 1));
        break;
    case RefusalOf::Link:
        what = LngText("Messages/RefusedLinkTable");
        break;
    case RefusalOf::Scene:
        what = LngText(many ? "Messages/RefusedScenes" : "Messages/RefusedScene")
                   .replace(QLatin1String("%n"), SceneNumbers(scenes))
                   .replace(QLatin1String("%c"), QString::number(r.index / 16 + 1));
        break;
    case RefusalOf::Priority:
        what = LngText("Messages/RefusedPriority").replace(QLatin1String("%c"), QString::number(r.index + 1));
        break;
    case RefusalOf::JointCommand:
        what = r.index < 0
                   ? LngText("Messages/RefusedJointCommand")
                   : LngText("Messages/RefusedJointChannel").replace(QLatin1String("%c"), QString::number(r.index + 1));
        break;
    default:
        what = LngText("Messages/RefusedMemory").replace(QLatin1String("%m"), QString::number(r.index));
        break;
    }
    const char *key = r.status == MemReply::ReadOnly
                          ? (many ? "Messages/RefusedReadOnlyMany" : "Messages/RefusedReadOnly")
                      : r.status == MemReply::Locked         ? "Messages/RefusedLocked"
                      : r.status == MemReply::NotFound       ? "Messages/RefusedNotFound"
                      : r.status == MemReply::InvalidAddress ? "Messages/RefusedAddress"
                      : r.status == MemReply::NotSupported   ? "Messages/RefusedNotSupported"
                      : r.status == MemReply::NotImplemented ? "Messages/RefusedNotImplemented"
                      : r.status == kRefusalShortAnswer      ? "Messages/RefusedShort"
                                                             : "Messages/RefusedOther";
    QString text = LngText(QLatin1String(key));
    text.replace(QLatin1String("%c"), QStringLiteral("0x") + QString::number(r.status, 16).toUpper());
    text.replace(QLatin1String("%s"), what);
    // A link: which one, and that the table refused it. The sender's name last: it may hold
    // anything.
    if (r.of == RefusalOf::Link && r.erase) {
        // The deleted link's sender is the one the device still holds there, once the table was
        // read back; else the slot alone names it.
        const TZRF8TxRec *held = nullptr;
        for (const TZRF8TxRec *t = element.PrvniTx; t && !held; t = t->Dalsi)
            if (r.index >= t->Adresa && r.index < t->Adresa + std::max(t->Delka, TXREC_SLOT) && !t->HoldsNoLink())
                held = t;
        text = held ? LngText("Messages/RefusedLinkErase")
                          .replace(QLatin1String("%r"), text)
                          .replace(QLatin1String("%d"), SenderText(element, held->GetID()))
                    : LngText("Messages/RefusedLinkEraseSlot")
                          .replace(QLatin1String("%r"), text)
                          .replace(QLatin1String("%n"), QString::number(r.index / TXREC_SLOT + 1));
    } else if (r.of == RefusalOf::Link) {
        text = LngText("Messages/RefusedLink")
                   .replace(QLatin1String("%r"), text)
                   .replace(QLatin1String("%d"), SenderText(element, r.sender));
    }
    if (r.of == RefusalOf::Priority) {
        // The channel's priority is cleared with the refusal, read or set: the project, and the
        // project saved, then names none for it, and the report says so.
        const TZRF8Object *o = ChannelOf(element, r.index);
        if (o && o->Priority == 0xFFFF)
            text += QStringLiteral(" (") + LngText("Messages/RefusedNoPriority") + QLatin1Char(')');
    } else if (r.of == RefusalOf::Scene && ScenesCleared(element, r.index / 16, scenes)) {
        // A refused scene is cleared likewise, read or written: the project holds no value of it
        // any more, and the next write writes none.
        text += QStringLiteral(" (") + LngText(many ? "Messages/RefusedNoScenes" : "Messages/RefusedNoScene") +
                QLatin1Char(')');
    } else if (r.write) {
        const TAfter after = AfterWrite(element, r);
        if (after == TAfter::DeviceContent)
            text += QStringLiteral(" (") + LngText("Messages/RefusedDeviceContent") + QLatin1Char(')');
        else if (after == TAfter::EditKept)
            text += QStringLiteral(" (") + LngText("Messages/RefusedLinkKept") + QLatin1Char(')');
    }
    return text;
}

} // namespace

QString DeviceRefusalText(const TZRF8Element &element, const TDeviceRefusal &r)
{
    return RefusalText(element, r, {r.index % 16});
}

QString DeviceRefusalsText(const TZRF8Element &element, const std::vector<TDeviceRefusal> &refusals)
{
    // The scenes of one channel refused alike are told together, where the first of them was
    // noted (a write of all scenes refused is one line, not sixteen).
    QStringList parts;
    std::vector<bool> told(refusals.size(), false);
    for (size_t i = 0; i < refusals.size(); ++i) {
        if (told[i])
            continue;
        const TDeviceRefusal &r = refusals[i];
        std::vector<int32_t> scenes;
        for (size_t j = i; r.of == RefusalOf::Scene && j < refusals.size(); ++j) {
            const TDeviceRefusal &s = refusals[j];
            if (!told[j] && s.of == RefusalOf::Scene && s.index / 16 == r.index / 16 && s.status == r.status &&
                s.write == r.write) {
                scenes.push_back(s.index % 16);
                told[j] = true;
            }
        }
        parts << RefusalText(element, r, scenes);
    }
    return parts.join(QStringLiteral("; "));
}

QString DeviceRefusalsStandingText(const TZRF8Element &element, int32_t channel)
{
    const std::vector<TDeviceRefusal> standing = DeviceRefusalsStanding(element, channel);
    QStringList lines;
    for (const bool write : {true, false}) {
        std::vector<TDeviceRefusal> of;
        std::copy_if(standing.begin(), standing.end(), std::back_inserter(of),
                     [write](const TDeviceRefusal &r) { return r.write == write; });
        if (!of.empty())
            lines << LngText(write ? "Messages/RefusalStandsWrite" : "Messages/RefusalStandsRead")
                         .replace(QLatin1String("%r"), DeviceRefusalsText(element, of));
    }
    return lines.join(QLatin1Char('\n'));
}
