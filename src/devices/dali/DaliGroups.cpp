/*
 * Sorts the lamps of the DALI search into channel columns by group and turns buttons and menus
 * into command words. Layout reads the channels' assignment words first; ListRows then picks a
 * column's lamps by their wanted groups, and MergeRows fits the result into a list already on
 * show. The tags built here carry slot, address byte and DALI command, and GroupButton takes the
 * group tags apart again. Lamp changes go to the search object, as commands or, for group buttons
 * in Older mode, as edits of its lamp data, while channel assignments go to the controller model.
 */
#include "devices/dali/DaliGroups.h"

#include "base/LanguageTexts.h"
#include "devices/dali/DaliSearch.h"
#include "devices/dali/DaliTexts.h"

#include <algorithm>
#include <bit>

namespace {

// The wanted groups of a slot as a 16-bit mask.
uint32_t groupsOf(const TDaliLamp &l) { return l.Groups >> 8 & 0xFFFF; }

// At least two upper-case hex digits.
QString hex2(uint32_t v) { return QString::number(v, 16).toUpper().rightJustified(2, QLatin1Char('0')); }

} // namespace

TDaliGroupsModel::TDaliGroupsModel(TDALISEARCH &search) : Search(search) {}

TDALIAC &TDaliGroupsModel::AC() { return Search.DaliACMB2; }

// Fills ChannelDA and ChannelText, which the column and list functions read, so it has to run
// before them and again after an assignment changes. A word counts as assigned from 0xC0000000 up;
// bits 8-23 are its group mask and the low byte its address byte. Older mode has four channels and
// adds the two top bits here.
void TDaliGroupsModel::Layout()
{
    if (Older) {
        for (int32_t ch = 0; ch < 8; ++ch) {
            const int32_t w = ch < 4 ? OlderChannelDA[size_t(ch)] : 0;
            ChannelDA[size_t(ch)] = w > 0 ? 0xC0000000u | uint32_t(w) : 0;
            ChannelText[size_t(ch)] = ch < 4 ? OlderChannelText[size_t(ch)] : QString();
        }
        return;
    }
    for (int32_t ch = 0; ch < 8; ++ch) {
        const uint32_t w = AC().GetDimmConfig(ch, 5);
        if (w >= 0xC0000000u) {
            ChannelDA[size_t(ch)] = w;
            ChannelText[size_t(ch)] = AC().GetAssignedDDString(0xA0 + ch, 2);
        } else {
            ChannelDA[size_t(ch)] = 0;
            ChannelText[size_t(ch)].clear();
        }
    }
}

bool TDaliGroupsModel::ColumnShown(int32_t channel) const
{
    if (!Older)
        return ColumnValid(channel);
    if (channel < 0 || channel >= Columns)
        return false;
    return channel < 2 || !OlderHidesUnaddressed || OlderChannelDA[size_t(channel)] >= 1;
}

// A DALI group address byte is 100GGGGx: 0x86 gives group 3. A broadcast, a short address or an
// invalid column gives -1, and AddTag and DelTag then return 0.
int32_t TDaliGroupsModel::ColumnGroup(int32_t channel) const
{
    if (!ColumnValid(channel))
        return -1;
    const uint32_t b = ChannelDA[size_t(channel)] & 0xFF;
    return (b & 0xE0) == 0x80 ? int32_t(b >> 1 & 0x0F) : -1;
}

// The leading sign is ! for a lamp wanted in two or more groups, and the next one tells
// ConfigState, blank for 3. Older mode has just ? for states other than 3 and puts a * before it
// all when wanted and read groups differ.
QString TDaliGroupsModel::RowText(int32_t slot) const
{
    const TDaliLamp &l = Search.Lamps[size_t(slot)];
    const uint32_t g = groupsOf(l);
    if (Older) {
        QString t = std::popcount(g) >= 2 ? QStringLiteral("!") : QStringLiteral(" ");
        t += l.ConfigState != 3 ? QStringLiteral("? ") : QStringLiteral("  ");
        t += l.Name.isEmpty() ? LngText(QStringLiteral("DALIConfig/LampNo")) + QStringLiteral(" %1").arg(slot) : l.Name;
        t += QStringLiteral(" (");
        if ((l.Groups ^ l.GroupsRead) & 0xFFFF00)
            t.prepend(QLatin1Char('*'));
        for (int32_t i = 0; i < 16; ++i)
            if (g >> i & 1)
                t += QStringLiteral(" G%1").arg(i);
        return t + QStringLiteral(" )");
    }
    QString t = std::popcount(g) >= 2 ? QStringLiteral("!") : QStringLiteral(" ");
    switch (l.ConfigState) {
    case 0:
        t += QLatin1Char('-');
        break;
    case 3:
        t += QLatin1Char(' ');
        break;
    case 4:
        t += QLatin1Char('*');
        break;
    case 5:
        t += QLatin1Char('@');
        break;
    default:
        t += QLatin1Char('?');
        break;
    }
    t += QLatin1Char(' ') + l.GetName(true, true) + QStringLiteral(" (");
    for (int32_t i = 0; i < 16; ++i)
        if (g >> i & 1)
            t += QStringLiteral(" G%1").arg(i);
    return t + QStringLiteral(" )");
}

// A lamp is in a channel's list when it has all the channel's groups, and in Unassigned when it
// has none of the valid channels' groups. With channel mask 0x0006 a lamp in G1 alone is in
// neither. A channel without groups gives an empty list early, since the test against mask 0 would
// hold for any lamp.
std::vector<TDaliGroupsModel::TRow> TDaliGroupsModel::ListRows(int32_t list) const
{
    std::vector<TRow> rows;
    if (list != Unassigned && !ColumnValid(list))
        return rows;
    const uint32_t own = list == Unassigned ? 0 : ChannelDA[size_t(list)] >> 8 & 0xFFFF;
    if (list != Unassigned && own == 0)
        return rows;
    uint32_t all = 0;
    for (int32_t ch = 0; ch < Columns; ++ch)
        all |= ColumnValid(ch) ? ChannelDA[size_t(ch)] >> 8 & 0xFFFF : 0;
    for (int32_t j = 0; j < DaliSlot::Group0; ++j) {
        const TDaliLamp &l = Search.Lamps[size_t(j)];
        if (!TDaliLamp::IsShortAddrByte(l.ShortAddr))
            continue;
        const uint32_t g = groupsOf(l);
        const bool belongs = list == Unassigned ? (g & all) == 0 : (g & own) == own;
        if (belongs)
            rows.push_back({j, RowText(j)});
    }
    return rows;
}

// Both lists must be in ascending slot order, as ListRows builds them, because the insertion point
// is the first slot not below the wanted one. A non-empty list ends with a selection, an empty one
// with -1.
void TDaliGroupsModel::MergeRows(std::vector<TRow> &rows, int32_t &selected, const std::vector<TRow> &wanted)
{
    // Rows that no longer belong go first.
    for (size_t i = rows.size(); i-- > 0;) {
        const bool keep =
            std::any_of(wanted.begin(), wanted.end(), [&](const TRow &w) { return w.slot == rows[i].slot; });
        if (keep)
            continue;
        rows.erase(rows.begin() + ptrdiff_t(i));
        if (selected >= int32_t(i))
            selected = std::min<int32_t>(selected, int32_t(rows.size()) - 1);
    }
    // Then each wanted row replaces its own or is inserted before the first higher slot.
    for (const TRow &w : wanted) {
        auto at = std::find_if(rows.begin(), rows.end(), [&](const TRow &r) { return r.slot >= w.slot; });
        if (at != rows.end() && at->slot == w.slot) {
            at->text = w.text;
            continue;
        }
        // Taken before the insert, which makes the iterator invalid.
        const int32_t pos = int32_t(at - rows.begin());
        rows.insert(at, w);
        if (selected >= pos)
            ++selected;
    }
    if (selected < 0 && !rows.empty())
        selected = 0;
    if (rows.empty())
        selected = -1;
}

// A tag has the action in its top byte, the slot from bit 16, the address byte in bits 8-15 and
// the command below. For slot 3 with address byte 0x07, blink is 0x41030705, on 0x40030705 and off
// 0x40030700; Older mode clears bit 8 for off, 0x40030600.
TDaliGroupsModel::TShortTags TDaliGroupsModel::ShortTags(int32_t slot) const
{
    TShortTags t;
    if (slot < 0 || slot >= DaliSlot::Group0)
        return t;
    const uint32_t a = Search.Lamps[size_t(slot)].ShortAddr;
    const uint32_t s = uint32_t(slot) << 16;
    if (Older) {
        // RECALL MAX LEVEL, and direct arc power 0.
        t.on = s | 0x40000000u | a << 8 | 5;
        t.off = s | 0x40000000u | (a & 0xFE) << 8;
        return t;
    }
    t.blink = s | 0x41000000u | a << 8 | 0x105;
    t.on = s | 0x40000000u | a << 8 | 0x105;
    t.off = s | 0x40000000u | (a & 0xFE) << 8 | 0x100;
    t.popup = slot;
    return t;
}

// DALI command 0x60 + g adds to a group, and bit 24 tells GroupButton that it is an addition. Slot
// 3, address byte 0x07 and group 2 give 0x01030762.
uint32_t TDaliGroupsModel::AddTag(int32_t channel, int32_t slot) const
{
    const int32_t g = ColumnGroup(channel);
    if (g < 0 || slot < 0 || slot >= DaliSlot::Group0)
        return 0;
    const uint32_t a = Search.Lamps[size_t(slot)].ShortAddr;
    return uint32_t(slot) << 16 | 0x01000000u | a << 8 | 0x60 | uint32_t(g);
}

// Command 0x70 + g removes from a group and bit 24 stays clear: 0x00030772 for the same lamp.
uint32_t TDaliGroupsModel::DelTag(int32_t channel, int32_t slot) const
{
    const int32_t g = ColumnGroup(channel);
    if (g < 0 || slot < 0 || slot >= DaliSlot::Group0)
        return 0;
    const uint32_t a = Search.Lamps[size_t(slot)].ShortAddr;
    return uint32_t(slot) << 16 | a << 8 | 0x70 | uint32_t(g);
}

// The slot is taken from the address in bits 9-14, not from the slot number at bit 16, and the low
// four bits are the group: 0x01030762 gives slot 3 and, for G2, mask bit 0x400.
bool TDaliGroupsModel::GroupButton(uint32_t tag)
{
    // The word's address byte must be a short address (bit 8 set, bit 15 clear).
    if (!(tag & 0x100) || (tag & 0x8000))
        return false;
    const int32_t slot = int32_t(tag >> 9 & 63);
    const uint32_t b = 1u << (8 + (tag & 0x0F));
    TDaliLamp &l = Search.Lamps[size_t(slot)];
    if (Older) {
        if (tag & 0x01000000u)
            l.Groups |= b;
        else
            l.Groups &= ~b;
        Search.LampsChanged = true;
        return true;
    }
    uint32_t cmd;
    // The mask is the complete new membership. Where HasDaliACObj holds it has the new group
    // alone, so the lamp changes over instead of joining: for a lamp in G1 and the button of G2
    // the word is 0x02000400, otherwise 0x02000600.
    if (tag & 0x01000000u)
        cmd = TDALIAC::HasDaliACObj(&AC()) ? 0x02000000u + b : 0x02000000u | ((l.Groups | b) & 0xFFFF00u);
    else
        cmd = 0x02000000u | (l.Groups & ~b & 0xFFFF00u);
    Search.LampConfigCmd(slot, cmd);
    return true;
}

// Builds a flat list in which parent names the submenu an entry belongs to. usable mostly decides
// what is visible, editable what may be changed; the tags are words for LampCommand.
std::vector<TDaliMenuItem> TDaliGroupsModel::LampMenu(int32_t s, bool developer) const
{
    std::vector<TDaliMenuItem> items;
    if (s < 0 || s >= DaliSlot::Group0 || Older)
        return items;
    const TDaliLamp &l = Search.Lamps[size_t(s)];
    const int32_t S = Search.GetLampSAState(s);
    const bool usable = S >= 0 && S != 4;
    const bool editable = S == 0 || S == 1;
    const bool rc = Search.isDaliDrvWithRCache();
    const bool coll = l.ConfigState == 5;
    // Returns an index, not a reference, as a later push_back may move the items.
    auto add = [&](const char *name, const char *parent, const QString &path, uint32_t tag, bool visible,
                   bool enabled) {
        TDaliMenuItem it;
        it.name = QLatin1String(name);
        it.parent = QLatin1String(parent);
        // A text with a blank is the caption itself, anything else a language path.
        it.caption = path.contains(QLatin1Char(' ')) ? path : LngText(path);
        if (developer)
            it.caption +=
                QStringLiteral(" [") + hex2(tag >> 24) + QLatin1Char(':') + hex2(tag & 0xFFFFFF) + QLatin1Char(']');
        it.tag = tag;
        // An entry with tag 0 is visible with developer set and hidden otherwise.
        it.visible = visible && (tag != 0 || developer);
        it.enabled = enabled;
        items.push_back(it);
        return items.size() - 1;
    };
    const size_t title = add("LampPopupTitle", "", QString(), 0x100u + uint32_t(s), true, false);
    items[title].caption = l.GetName(true, true);
    add("LampPopupOn", "", QStringLiteral("DALIConfig/LampOn"), 0x24000005, usable, usable);
    add("LampPopupOff", "", QStringLiteral("DALIConfig/LampOff"), 0x24000000, usable, usable);
    add("LampPopupFlash", "", QStringLiteral("DALIConfig/LampFlash"), 0x41000105, usable, usable);
    add("LampPopupEraseLost", "", QStringLiteral("DALIConfig/RemoveLampBtn"), 0x01000000, l.ConfigState == 1,
        l.ConfigState == 1);
    add("LampPopupGroupCollision", "", QStringLiteral("DALIConfig/RepareGroups"), 0, coll, coll);
    add("LampPopupGroupFromRead", "LampPopupGroupCollision", QStringLiteral("DALIConfig/RepareGroupsAsCG"), 0x03000082,
        coll, coll);
    add("LampPopupGroupFromChange", "LampPopupGroupCollision", QStringLiteral("DALIConfig/RepareGroupsAsPA"),
        0x03000081, coll, coll);
    add("LampPopupGroupFromMB2", "LampPopupGroupCollision", QStringLiteral("DALIConfig/RepareGroupsAsAC"), 0x03000083,
        coll, coll);
    add("LampPopupGroupClear", "", QStringLiteral(" Remove from all groups"), 0x02000000, usable, usable && editable);
    // Tags 1 and 2 are not 0, which keeps the two submenu headings visible, and LampCommand
    // ignores words up to 2.
    add("LampPopupGroupSet", "",
        QStringLiteral(" Groups (") + DaliGroupsToStr(groupsOf(l), false, true).trimmed() + QStringLiteral(")"), 1,
        usable, usable && editable);
    for (int32_t n = 0; n < 16; ++n) {
        const QByteArray name = n < 8 ? QByteArray("LampPopupGroupSetG") + QByteArray::number(n)
                                      : QByteArray("LampPopupGroupSetG") + QByteArray::number(n) + "1";
        const char *parent = n < 8 ? "LampPopupGroupSet" : "LampPopupGroupSetG0815";
        const size_t k = add(name.constData(), parent, QStringLiteral(" Change to G%1").arg(n),
                             0x03000000u + uint32_t(n), usable, usable && editable);
        items[k].checkable = true;
        items[k].checked = usable && editable && (groupsOf(l) >> n & 1);
        if (n == 7)
            add("LampPopupGroupSetG0815", "LampPopupGroupSet", QStringLiteral(" ..."), 2, usable, true);
    }
    add("LampPopupGroupRead", "", QStringLiteral(" Nacist skupiny z CG"), 0, usable, editable);
    add("LampPopupReadConfig", "", QStringLiteral(" Nacist nastaveni CG"), 0, usable, editable);
    add("LampPopupNameChange", "", QStringLiteral("DALIConfig/LampMenuName"), 0x06000000, usable, editable);
    add("LampPopupSetup", "", QStringLiteral("DALIConfig/LampMenuConfig"), 0x07000000, usable, true);
    add("LampPopupShortClear", "", QStringLiteral("DALIConfig/LampMenuClearAddress"), 0, usable && rc, editable);
    add("LampPopupShortSet", "", QStringLiteral("DALIConfig/LampMenuChangeAddress"), 0x04000000, usable && rc,
        editable);
    return items;
}

// Either names the window the caller has to open or passes the word to the search. None is
// returned both after passing it on and for ignored input.
TDaliLampCmdWindow TDaliGroupsModel::LampCommand(int32_t slot, uint32_t cmd, bool ctrl)
{
    if (slot < 0 || slot >= DaliSlot::Group0 || cmd <= 2)
        return TDaliLampCmdWindow::None;
    const uint32_t kind = cmd >> 24 & 0x7F;
    // An address change without a target, the name and the setup are edited in the lamp window.
    if (kind == 6 || kind == 7 || ((kind == 4 || kind == 5) && !TDaliLamp::IsShortAddrByte(int32_t(cmd & 0xFF))))
        return TDaliLampCmdWindow::LampEdit;
    if (kind == 0x41 && ctrl)
        return TDaliLampCmdWindow::Flashing;
    Search.LampConfigCmd(slot, cmd);
    return TDaliLampCmdWindow::None;
}

// The list has six entries in every case, so entry d belongs to channel d. Without the needed
// controller support n is 0 and no entry gets a caption.
std::vector<TDaliMenuItem> TDaliGroupsModel::GroupMenu(int32_t g)
{
    std::vector<TDaliMenuItem> items;
    const int32_t n = AC().HasMem6() && AC().ChangeAssignedGroupAvailable() ? AC().GetNumOfDDimm() : 0;
    const QString tmpl = LngText(QStringLiteral("Dimm/Config/DALIConfig/GroupMenuAssignCh"))
                             .replace(QStringLiteral("%G"), QStringLiteral("G%1").arg(g));
    for (int32_t d = 0; d < 6; ++d) {
        TDaliMenuItem it;
        it.name = QStringLiteral("GroupPopupDD%1Assign").arg(d);
        it.tag = uint32_t(d);
        it.checkable = true;
        if (d < n && AC().IsDDActive(d)) {
            it.visible = it.enabled = true;
            it.caption = QString(tmpl).replace(QStringLiteral("%D"), AC().GetAssignedDDString(0xA0 + d, 4));
        }
        items.push_back(it);
    }
    return items;
}

// The following channels start at channel 1 in GroupAssign, so the question is put just for
// channel 0 with further channels behind it.
bool TDaliGroupsModel::GroupAssignAsks(int32_t d) { return d == 0 && AC().GetNumOfDDimm() > 1; }

QString TDaliGroupsModel::GroupAssignQuestion(int32_t g)
{
    return LngText(QStringLiteral("Dimm/Config/DALIConfig/GroupMenuAssignAsk"))
        .replace(QStringLiteral("%G"), QStringLiteral("G%1").arg(g))
        .replace(QStringLiteral("%D"), AC().GetAssignedDDString(0xA0, 4));
}

// With following, the next channels get the next groups: d = 0 and g = 14 with four channels give
// G14 and G15 and leave channels 2 and 3 alone.
void TDaliGroupsModel::GroupAssign(int32_t g, int32_t d, bool following)
{
    if (!AC().HasMem6() || g < 0 || g > 15)
        return;
    AC().ChangeAssignedGroup(0xA0 + d, uint32_t(g), false);
    if (!following)
        return;
    // A number past G15 would be taken as an address list by the controller model: such
    // channels keep what they drive.
    const int32_t n = AC().GetNumOfDDimm();
    for (int32_t i = 1; i < n && g + i < 16; ++i)
        AC().ChangeAssignedGroup(0xA0 + i, uint32_t(g + i), false);
}

// Writes 0xA0 to 0xA3 into one block of four out of sixteen entries: k = 3 fills entries 8 to 11.
// Entries that read 0x20 to 0x23 are set to 0 first. A k outside 1 to 4 changes nothing.
void TDaliGroupsModel::ServiceAssign(int32_t k)
{
    if (k < 1 || k > 4)
        return;
    for (int32_t i = 0; i < 16; ++i) {
        const uint16_t v = AC().GetCGConfigData(DaliMem6::GC, i, 63);
        if (v >= 0x20 && v <= 0x23)
            AC().AddCGConfigData(DaliMem6::GC, i, 0);
    }
    for (int32_t j = 0; j < 4; ++j)
        AC().AddCGConfigData(DaliMem6::GC, 4 * (k - 1) + j, uint16_t(0xA0 + j));
}
