/*
 * Presents the bus slots of the search machine as the tree and parameter grid of the bus tab, and
 * turns the tab's actions into requests to that machine. SelectedAddr ties the parts together:
 * SlotOfAddr maps it to a slot, GridRows reads that slot's Values words, and the actions do
 * nothing without a suitable selection. ValueEdit and ReadAll put read and write marks into the
 * slot first and start the machine afterwards, since the marks are the work it is to find. Older
 * selects other texts, rows and commands throughout.
 */
#include "devices/dali/DaliBusTree.h"

#include "base/LanguageTexts.h"
#include "devices/dali/DaliOldMachine.h"
#include "devices/dali/DaliSearch.h"
#include "devices/dali/DaliTexts.h"

namespace {

// The set command and the query of a parameter that can be stored: (set, query).
std::optional<std::pair<int32_t, int32_t>> valuePair(int32_t opcode)
{
    // Either half of a pair finds it, so a grid row, which carries the query, works as well as a
    // set command: 161 and 42 both give (42, 161). The last digits do not run in parallel: 44
    // belongs to 164 and 45 to 163.
    static const int32_t pairs[][2] = {{42, 161}, {43, 162}, {44, 164}, {45, 163}, {227, 238}};
    for (const auto &p : pairs)
        if (opcode == p[0] || opcode == p[1])
            return std::make_pair(p[0], p[1]);
    return std::nullopt;
}

// The highest value a set command stores. POWER ON LEVEL and SYSTEM FAILURE LEVEL take 255
// (MASK: keep the level), which their presets offer; the other levels end at 254.
int32_t maxValue(int32_t setOpcode) { return setOpcode == 44 || setOpcode == 45 ? 255 : 254; }

// Covers ToRead, ToWrite and the two bits above them. Clearing it withdraws requests but keeps the
// value byte and its Valid, NoAnswer or Error bit.
constexpr uint32_t RequestBits = 0xF00000;

// The device type a gear answered (the DEVICE TYPE word when answered), else -1.
int32_t answeredType(const TDaliLamp &l)
{
    // Valid tells an answered type 0 from a word never filled: 0x10000 gives 0, a plain 0 gives
    // -1.
    const uint32_t w = l.Values[153];
    return w & DaliValue::Valid ? int32_t(w & 0xFF) : -1;
}

int32_t cmdToStr(bool older, QString &text, int32_t DT, uint32_t F, int32_t flags)
{
    return older ? DaliCmdToStrOld(text, DT, F, flags) : DaliCmdToStr(text, DT, F, flags);
}

int32_t replyToStr(bool older, QString &text, int32_t DT, int32_t opcode, int32_t value, int32_t &set, int32_t &query)
{
    return older ? DaliReplyToStrOld(text, DT, opcode, value, set, query)
                 : DaliReplyToStr(text, DT, opcode, value, set, query);
}

} // namespace

TDaliBusTreeModel::TDaliBusTreeModel(TDALISEARCH &search) : Search(search) {}

TDALIAC &TDaliBusTreeModel::ac() { return Search.DaliACMB2; }

std::vector<TDaliBusTreeModel::TNode> TDaliBusTreeModel::BuildTree()
{
    std::vector<TNode> t;
    t.push_back({0xFF, -1, LngText(QStringLiteral("DALIBusTree/Interface")), 0, {}});
    // The parent must already be in the tree, hence interface, groups, gear in that order. The
    // index is taken before the push, so it is the new node's own.
    auto add = [&](TNode n) {
        const int32_t i = int32_t(t.size());
        t[size_t(n.parent)].children.push_back(i);
        t.push_back(std::move(n));
        return i;
    };
    std::array<int32_t, 16> groupNode{};
    for (int32_t g = 0; g < 16; ++g) {
        TNode n{0x81 + 2 * g, 0, QString(), 3, {}};
        if (Older) {
            // Driven when a present gear answered the group; named by the last channel on it.
            for (int32_t a = 0; a < DaliSlot::Group0 && n.picture == 3; ++a) {
                // Group bits start at bit 8 of GroupsRead, so group g is bit 8 + g. The loop ends
                // at the first gear found because picture is then no longer 3.
                const TDaliLamp &l = Search.Lamps[size_t(a)];
                if (l.State() > 0 && (l.GroupsRead >> (8 + g) & 1))
                    n.picture = 2;
            }
            n.text = QStringLiteral("G%1 Group").arg(g);
            for (int32_t ch = 0; ch < 4; ++ch)
                if (OlderChannelDA[size_t(ch)] > 0 && (OlderChannelDA[size_t(ch)] >> (8 + g) & 1))
                    n.text = QStringLiteral("G%1 ").arg(g) + OlderChannelName[size_t(ch)];
        } else if (const int32_t local = ac().GetLocalIDbyAddr(0x80 + 2 * g, true, true); local >= 1) {
            n.text = QStringLiteral("G%1").arg(g) + ac().GetAssignedDDString(local, 5);
            n.picture = 2;
        } else {
            n.text = QStringLiteral("(G%1 Group)").arg(g);
        }
        groupNode[size_t(g)] = add(std::move(n));
    }
    for (int32_t a = 0; a < DaliSlot::Group0; ++a) {
        const TDaliLamp &l = Search.Lamps[size_t(a)];
        // An absent gear still gets a node, directly under the interface, so every short address
        // stays selectable.
        if (l.State() <= 0) {
            add({2 * a + 1, 0, Older ? QStringLiteral("(A%1 Ballast)").arg(a) : QStringLiteral("(A%1)").arg(a), 5, {}});
            continue;
        }
        QString text;
        if (Older) {
            const QString name = l.Name.isEmpty()
                                     ? LngTextDef(QStringLiteral("DALIConfig/LampNo"), QStringLiteral("Lamp ")) +
                                           QStringLiteral(" %1").arg(a)
                                     : l.Name;
            text = QStringLiteral("A%1 ").arg(a) + name + QStringLiteral(" ( )");
        } else {
            text = l.GetName(true, true);
        }
        // The star marks groups edited here that differ from those the gear answered; the gear's
        // place in the tree still follows the answered ones.
        if (l.Groups != l.GroupsRead)
            text.prepend(QLatin1Char('*'));
        const uint32_t read = l.GroupsRead >> 8 & 0xFFFF;
        if (read == 0) {
            add({2 * a + 1, 0, text, 4, {}});
            continue;
        }
        // A gear gets one node in each group it answered: mask 0x0005 puts it under G0 and G2. Its
        // address byte is therefore not unique in the tree, which is why FindNode also takes a
        // group.
        for (int32_t g = 0; g < 16; ++g)
            if (read >> g & 1)
                add({2 * a + 1, groupNode[size_t(g)], text, 4, {}});
    }
    return t;
}

int32_t TDaliBusTreeModel::FindNode(const std::vector<TNode> &tree, int32_t addr, int32_t group)
{
    if (addr == 0xFF)
        return tree.empty() ? -1 : 0;
    // Group 3 means a parent with address 0x87. The search starts at node 1 because the interface
    // has no parent to look up. A gear that sits only under groups is not found with a negative
    // group.
    const int32_t parentAddr = group >= 0 ? 0x81 + 2 * group : 0xFF;
    for (size_t i = 1; i < tree.size(); ++i)
        if (tree[i].addr == addr && tree[size_t(tree[i].parent)].addr == parentAddr)
            return int32_t(i);
    return -1;
}

bool TDaliBusTreeModel::Selectable(int32_t addr)
{
    // Accepts 0xFF, the odd bytes 0x81 to 0x9F and the odd bytes 0x01 to 0x7F. The 0x60 test keeps
    // out bytes such as 0xA1, which have the group pattern but no group. SlotOfAddr uses the same
    // tests, so both must change together.
    return addr == 0xFF || ((addr & 0x81) == 0x81 && (addr & 0x60) == 0) || (addr >= 0 && addr < 0x80 && (addr & 1));
}

void TDaliBusTreeModel::LampSelect(int32_t addr)
{
    if (Selectable(addr))
        SelectedAddr = addr;
}

int32_t TDaliBusTreeModel::SlotOfAddr(int32_t addr)
{
    if (addr == 0xFF)
        return DaliSlot::Broadcast;
    // Gear byte 0x07 gives slot 3, group byte 0x85 gives 64 + 2 = 66.
    if (addr >= 0 && addr < 0x80 && (addr & 1))
        return addr >> 1;
    if ((addr & 0x81) == 0x81 && (addr & 0x60) == 0)
        return DaliSlot::Group0 + (addr >> 1 & 15);
    return -1;
}

int32_t TDaliBusTreeModel::SelectedLampIndex(bool group) const
{
    const int32_t s = SlotOfAddr(SelectedAddr);
    if (!group)
        return s >= 0 && s < DaliSlot::Group0 ? s : -1;
    return s >= DaliSlot::Group0 ? s - DaliSlot::Group0 : -1;
}

int32_t TDaliBusTreeModel::SelectedSlotIndex() const { return SlotOfAddr(SelectedAddr); }

TDaliColor TDaliBusTreeModel::PanelColor()
{
    if (SelectedAddr < 0 || Older)
        return {-1, -1, -1};
    const int32_t dd = ac().GetLocalIDbyAddr(SelectedAddr & 0xFE, false, false);
    return dd >= 0 ? GrGetDimmChColor(dd) : TDaliColor{-1, -1, -1};
}

std::vector<TDaliBusTreeModel::TGridRow> TDaliBusTreeModel::GridRows() const
{
    std::vector<TGridRow> rows;
    const int32_t slot = SelectedSlotIndex();
    if (slot < 0)
        return rows;
    const TDaliLamp &l = Search.Lamps[size_t(slot)];
    std::vector<int32_t> ops;
    int32_t dt = -1;
    if (slot >= DaliSlot::Group0) {
        ops = {161, 162, 163, 164};
    } else if (Older) {
        dt = answeredType(l);
        ops = {144, 153, 160, 154, 162, 161, 163, 164};
        if (dt == 6)
            ops.insert(ops.end(), {238, 241});
    } else {
        dt = l.GetDeviceType() & 0xFF;
        ops = {151, 153, 144, 154, 162, 161, 163, 164, 160, 165};
        // The raw answer is tested beside the device type, so 252 and 254 bring the extra rows
        // too, whatever GetDeviceType returns for them.
        const int32_t raw = int32_t(l.Values[153] & 0xFF);
        if (dt == 6 || raw == 252 || raw == 254)
            ops.insert(ops.end(), {237, 238, 240, 241});
    }
    for (int32_t op : ops) {
        TGridRow r;
        r.opcode = op;
        cmdToStr(Older, r.name, dt, 0x100u | uint32_t(op), DaliStr::Name);
        const uint32_t v = l.Values[size_t(op)];
        bool hasValue = false;
        // ToRead is tested first because a new query leaves the old Valid value in the word; the
        // row shows "?" until the request is served. A pending write does not show here: it is
        // marked in the set command's word, and the rows list only queries.
        if (v & DaliValue::ToRead) {
            r.value = QStringLiteral("?");
        } else if (v & DaliValue::Valid) {
            r.value = QString::number(v & 0xFF);
            hasValue = true;
        } else if (v & DaliValue::NoAnswer) {
            r.value = QStringLiteral("No");
        } else if (v & DaliValue::Error) {
            r.value = QStringLiteral("!");
        }
        if (hasValue) {
            int32_t set = -1, query = -1;
            replyToStr(Older, r.desc, dt, op, int32_t(v & 0xFF), set, query);
        }
        rows.push_back(r);
    }
    return rows;
}

TDaliBusTreeModel::TValueButtons TDaliBusTreeModel::ButtonsFor(int32_t opcode) const
{
    TValueButtons b;
    const int32_t slot = SelectedLampIndex(false);
    int32_t dt = -1;
    if (slot >= 0)
        dt = answeredType(Search.Lamps[size_t(slot)]);
    QString text;
    int32_t set = -1, query = -1;
    // Called with value 0 only for the set and query opcodes it returns; what stays -1 leaves its
    // button hidden.
    replyToStr(Older, text, dt, opcode, 0, set, query);
    // Groups and the interface answer no query.
    if (query >= 0 && SelectedSlotIndex() < DaliSlot::Group0)
        b.query = query << 8;
    if (set >= 0)
        b.store = set << 8;
    // Values from 256 on ask for preset i instead of describing a value. A preset without value or
    // set command keeps its -1, so later ones do not move up. Value 255 for set command 44 becomes
    // 0x2CFF, which ValueEdit splits again.
    for (int32_t i = 0; i < 4; ++i) {
        int32_t s = -1, q = -1;
        const int32_t v = replyToStr(Older, text, dt, opcode, 256 + i, s, q);
        if (v < 0 || s < 0)
            continue;
        b.preset[size_t(i)] = v | s << 8;
        b.presetText[size_t(i)] = text.isEmpty() ? QString::number(v) : text;
    }
    return b;
}

// Expects the slot's Values words to be marked already. The slot goes into bits 8 and up of the
// state, so slot 5 starts 0x20500; a request left in NewRqDaliCmd is dropped first.
void TDaliBusTreeModel::startValueJob(int32_t slot)
{
    Search.SearchSHORT = 1;
    Search.SearchINDEX = 0;
    Search.SearchCFG = 0;
    Search.NewRqDaliCmd = 0;
    Search.SetSearchState(slot << 8 | 0x20000);
}

bool TDaliBusTreeModel::ValueEdit(TSender sender, int32_t tag, int32_t opcode, const TAskValue &ask)
{
    // The curve actions need no grid row: the opcode is replaced before the check that rejects a
    // negative one.
    const bool curve = sender == TSender::CurveLog || sender == TSender::CurveLin;
    if (curve)
        opcode = 227;
    if (opcode < 0)
        return false;
    const int32_t c = SelectedSlotIndex();
    if (c < 0)
        return false;
    int32_t S = -1, Q = -1, X = -1;
    switch (sender) {
    case TSender::CurveLog:
    case TSender::CurveLin:
        S = 227;
        Q = 238;
        X = sender == TSender::CurveLin ? 1 : 0;
        break;
    case TSender::Query:
        Q = tag >> 8;
        break;
    case TSender::Preset:
        // The preset's word holds only set opcode and value, so the query for reading the result
        // back comes from ButtonsFor.
        S = tag >> 8;
        X = tag & 0xFF;
        Q = ButtonsFor(opcode).query >> 8;
        break;
    case TSender::Store:
    case TSender::Grid: {
        // Rows whose parameter cannot be stored, such as 144, end here without starting a job.
        const auto p = valuePair(opcode);
        if (!p)
            return false;
        S = p->first;
        Q = p->second;
        break;
    }
    }
    TDaliLamp &l = Search.Lamps[size_t(c)];
    // Groups and the interface answer no query. The older machine sends the LED gear's commands
    // to them as to gear of device type 6.
    if (c >= DaliSlot::Group0) {
        Q = -1;
        if (Older)
            l.Values[153] = DaliValue::Valid | 6;
    }
    if (X < 0 && S >= 0 && ask) {
        QString caption;
        if (Older)
            DaliCmdToStrOld(caption, answeredType(l), 0x100u | uint32_t(opcode), DaliStr::Name);
        else
            DaliCmdToStr(caption, -1, 0x100u | uint32_t(opcode), DaliStr::Name);
        // Cancelled, blank or non-numeric input leaves X at -1: nothing is stored, but a gear's
        // value is still queried below.
        const std::optional<QString> typed = ask(caption);
        if (typed && !typed->trimmed().isEmpty()) {
            bool ok = false;
            X = typed->trimmed().toInt(&ok);
            if (!ok)
                X = -1;
        }
    }
    // A value out of range is dropped, not clamped: 255 is written for 44 and 45 but ignored for
    // 42. The whole word is replaced, so it holds just the value and its write mark.
    if (S >= 0 && X >= 0 && X <= maxValue(S))
        l.Values[size_t(S)] = uint32_t(X) | DaliValue::ToWrite;
    if (Q >= 0) {
        l.Values[size_t(Q)] &= ~RequestBits;
        l.Values[size_t(Q)] |= DaliValue::ToRead;
    }
    startValueJob(c);
    return true;
}

bool TDaliBusTreeModel::ReadAll()
{
    const int32_t a = SelectedLampIndex(false);
    if (a < 0)
        return false;
    TDaliLamp &l = Search.Lamps[size_t(a)];
    // Withdraws every open request of the gear, including writes not yet carried out, so that the
    // job only reads.
    for (uint32_t &v : l.Values)
        v &= ~RequestBits;
    // For the older window the bare ToRead also removes Valid from word 153, so answeredType gives
    // -1 until the type is answered again.
    for (int32_t op : {144, 151, 153, 154, 160, 161, 162, 163, 164, 237, 238, 240, 241}) {
        // The older window forgets the old answer until the new one comes.
        if (Older)
            l.Values[size_t(op)] = DaliValue::ToRead;
        else
            l.Values[size_t(op)] |= DaliValue::ToRead;
    }
    startValueJob(a);
    return true;
}

void TDaliBusTreeModel::ArcPower(int32_t tag)
{
    if (SelectedAddr < 0)
        return;
    int32_t word = tag;
    // Tags from 512 on carry their own address. With gear 3 (0x07) selected, tag 128 gives 0x0680,
    // a level sent to address byte 0x06; tag 261 gives 0x0705, where the tag's bit 0x100 restores
    // the low address bit and makes it a command.
    if (word < 512)
        word |= (SelectedAddr & 0xFE) << 8;
    if (Older) {
        // One request of the older machine: it knows no flashing.
        if (word != 0)
            Search.SetSearchStateWithCmd(256, word);
        return;
    }
    // Levels and commands up to 256 + 14 get the flag; 290, saving the persistent variables, goes
    // without it.
    Search.RCFLASHCmd(word, (word & 0x1FF) <= 270 ? 0x40000000 : 0);
}

void TDaliBusTreeModel::Reset()
{
    const int32_t s = SelectedSlotIndex();
    if (s < 0)
        return;
    auto reset = [this](int32_t slot) {
        TDaliLamp &l = Search.Lamps[size_t(slot)];
        if (!Older) {
            l.LampReset();
            return;
        }
        // The older records keep a known gear, its state and its name, at its own address.
        const uint8_t state = l.ConfigState;
        // A copy, since the clearing below works on the same record.
        const QString name = l.Name;
        TDaliOldMachine::LampRecordClearOld(l, slot);
        if (state > 0 && slot < DaliSlot::Group0) {
            l.ConfigState = state;
            l.Name = name;
            l.ShortAddr = uint8_t(2 * slot + 1);
        }
    };
    if (s < DaliSlot::Group0) {
        reset(s);
    } else if (s == DaliSlot::Broadcast) {
        for (int32_t i = 0; i < DaliSlot::Count; ++i)
            reset(i);
    } else {
        // The answered groups decide, not the edited ones: the command reaches the gear by the
        // membership it has on the bus. For G2 the bit is 1 << 10.
        const uint32_t bit = 1u << (8 + s - DaliSlot::Group0);
        for (int32_t a = 0; a < DaliSlot::Group0; ++a) {
            const TDaliLamp &l = Search.Lamps[size_t(a)];
            if (l.State() > 0 && (l.GroupsRead & bit))
                reset(a);
        }
    }
    Search.LampsChanged = true;
    Search.SearchSHORT = Search.SearchINDEX = Search.SearchINITSA = Search.SearchCFG = 0;
    // The selected byte keeps its low bit, which marks a command: gear 3 gives 0x0720, DALI's
    // RESET. The request must stand before the state is set.
    Search.NewRqDaliCmd = SelectedAddr << 8 | 0x20;
    Search.SetSearchState(256);
}

bool TDaliBusTreeModel::ColourAvailable() const { return !Older && Search.RCAvailable(3); }

void TDaliBusTreeModel::Colour(int32_t mirek)
{
    const int32_t s = SelectedSlotIndex();
    if (s < 0 || !ColourAvailable())
        return;
    // The colour temperature takes the upper 16 bits of the last word. The macro has to exist
    // before RCFWDProcess and the state change that follow.
    Search.RCFWDCreateMakro(-1, uint32_t(SelectedAddr & 0xFE) << 8 | 0x80008u, uint32_t(mirek) << 16 | 5u);
    Search.RCFWDProcess(true);
    Search.SetProgress(0, 0, 100, QStringLiteral("DALIConfig/Writing"));
    Search.SearchCFG = 0;
    Search.SetSearchState(s << 8 | 0x70001);
}

const std::array<int32_t, 12> &TDaliBusTreeModel::MirekValues()
{
    static const std::array<int32_t, 12> v{1, 100, 154, 167, 200, 238, 294, 333, 370, 435, 526, 65534};
    return v;
}
