/*
 * Keeps a fixed set of slots for the transmitters heard, one per device, and prepares their texts,
 * signal columns and order for display. AddMessage is the way in: it filters the telegram, finds
 * or claims a slot, starts the record afresh when a new telegram begins, and lets TakeMessage
 * enter path, signal strength and state. A record stays in its slot while its Row number gives the
 * place on screen, so moving and clearing only renumber rows. Changed records are marked through
 * Change. The settings loaded from the ini file decide which devices are admitted and what an
 * identification telegram triggers.
 */
#include "search/IdentTable.h"

#include "base/IniFile.h"
#include "base/Services.h"
#include "messages/MessageLayer.h"
#include "model/Element.h"
#include "model/Message.h"
#include "model/Object.h"

namespace {

// Only the low 24 bits are used, padded to six digits: 0x1A2B becomes "001A2B".
QString Hex6(uint32_t v) { return QStringLiteral("%1").arg(v & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper(); }

constexpr int32_t kInProjectOrHeard = ElementList::Project | ElementList::Search2;

QString TypeText(TZRF8Element *e)
{
    QString t = e->Nazev(63, true);
    const QString info = e->Nazev(255, true);
    if (!info.isEmpty() && info != t)
        t += QStringLiteral("  (") + info + QLatin1Char(')');
    return t;
}

} // namespace

// With several bits set, the last match in the order of Sizes wins; without a match the result is
// 0.
uint32_t IdentRows::Chosen(uint32_t bits)
{
    uint32_t chosen = 0;
    for (uint32_t size : Sizes)
        if (bits & size)
            chosen = size;
    return chosen;
}

// Columns 0-2 show an icon only; their texts are hints. The ID column holds the selected row's
// icon beside the six digits.
const std::array<int, TIdentSettings::kColumns> TIdentSettings::DefaultColWidths = {21, 21, 21, 86, 168, 94, 179, 61};
// In the same order as DefaultColWidths, since Load and Save pair the two by column index. The
// strings are the keys in the ini file, so renaming one loses the stored width.
const char *const TIdentSettings::ColWidthKeys[kColumns] = {"ColBattW", "ColRssiW", "ColRetrW",  "ColIDW",
                                                            "ColNameW", "ColTypeW", "ColStateW", "ColTimeW"};

namespace {
const QString kSection = QStringLiteral("Identification");
const QString kFormWidthKey = QStringLiteral("Listening/FormWidth");
const QString kConfigKey = QStringLiteral("Config");
const QString kModeKey = QStringLiteral("Mode");
const QString kRowCountKey = QStringLiteral("RowCount");
} // namespace

// A width below 1 is treated like a missing one and replaced by its default, so a damaged entry
// cannot make a column vanish.
void TIdentSettings::Load(const TIniFile &ini)
{
    const int width = ini.ReadInteger(kSection, kFormWidthKey, kDefaultFormWidth);
    FormWidth = width >= 1 ? width : kDefaultFormWidth;
    for (int c = 0; c < kColumns; ++c) {
        const int w = ini.ReadInteger(kSection, QLatin1String(ColWidthKeys[c]), DefaultColWidths[size_t(c)]);
        ColWidths[size_t(c)] = w >= 1 ? w : DefaultColWidths[size_t(c)];
    }
    // A missing key gives every item of its bit set its own default.
    Config = uint32_t(ini.ReadInteger(kSection, kConfigKey, int(IdentConfig::Default)));
    Mode = uint32_t(ini.ReadInteger(kSection, kModeKey, int(IdentMode::Default)));
    RowCount = uint32_t(ini.ReadInteger(kSection, kRowCountKey, int(IdentRows::Default)));
}

void TIdentSettings::Save(TIniFile &ini) const
{
    ini.WriteInteger(kSection, kFormWidthKey, FormWidth);
    for (int c = 0; c < kColumns; ++c)
        ini.WriteInteger(kSection, QLatin1String(ColWidthKeys[c]), ColWidths[size_t(c)]);
    // The bit sets pass through a signed integer; Load casts them back.
    ini.WriteInteger(kSection, kConfigKey, int(Config));
    ini.WriteInteger(kSection, kModeKey, int(Mode));
    ini.WriteInteger(kSection, kRowCountKey, int(RowCount));
}

TIdentTable::TIdentTable()
{
    // Rows count from 1 and slots from 0. Later renumbering keeps the row numbers of the slots
    // distinct.
    for (int i = 0; i < kSlots; ++i)
        Slots[size_t(i)].Row = i + 1;
}

double TIdentTable::now() const { return Now ? Now() : Clock().now(); }

// Maps a telegram to one of eight path slots: 0-3 with bit 0x08 of byte 2 clear, 4-7 with it set,
// where 3 and 7 mean direct. The low two bits of byte 2 tell which retransmission byte names the
// repeater. With byte 2 = 0x0A and RetrData[1] = 0x10 the result is 4 + 2 = 6.
int TIdentTable::PathIndex(const TZRF8Message &msg)
{
    int p = (msg.MsgData[2] & 0x08) ? 4 : 0;
    switch (msg.MsgData[2] & 0x03) {
    case 1:
        p += (msg.RetrData[0] >> 3) & 3;
        break;
    case 2:
        p += (msg.RetrData[1] >> 3) & 3;
        break;
    default:
        p += 3;
        break;
    }
    return p;
}

// The retransmission data as a number of at most 16 bits, so it fits the low half of a B12RT word.
// Bytes 0x01 and 0x10 give 0x0110; a telegram without such data gives 0.
uint32_t TIdentTable::PathWord(const TZRF8Message &msg)
{
    switch (msg.MsgData[2] & 0x03) {
    case 1:
        return msg.RetrData[0];
    case 2:
        return uint32_t(msg.RetrData[0]) * 256 + msg.RetrData[1];
    default:
        return 0;
    }
}

// Needs an object with a parent; both callers check this first. Change is set only when a text
// differs, so repeated renewals do not cause needless redrawing.
void TIdentTable::RenewSlot(TIdentRec &r, TZRF8Object *object, bool withObjectType)
{
    TZRF8Element *e = object->Parent;
    // A device outside the project is shown by its ID in brackets, such as [00A1B2].
    const QString name = e->IsInArray(ElementList::Project)
                             ? object->Nazev(true, false, true)
                             : QLatin1Char('[') + Hex6(uint32_t(r.DevID)) + QLatin1Char(']');
    QString type = TypeText(e);
    if (withObjectType) {
        const QString objType = e->Nazev(object->Index + 256, true);
        if (!objType.isEmpty())
            type += QStringLiteral(" - ") + objType;
    }
    if (name != r.TxName || type != r.TxType) {
        r.TxName = name;
        r.TxType = type;
        r.Change = true;
    }
}

// Returns the slot index, or -1 when the telegram is not taken. The message may be null, in which
// case the ID comes from the object and the state is shown as "?". The add flag skips only the
// admission rules for new devices; the checks before the slot search still apply.
int32_t TIdentTable::AddMessage(const TZRF8Message *msg, TZRF8Object *object, bool add)
{
    if (!Ready || !object || !object->Parent)
        return -1;
    TZRF8Element *e = object->Parent;
    if (!e->IsInArray(kInProjectOrHeard) || object->DejTyp(false) < 0)
        return -1;
    if (msg && msg->MsgType == 13 && msg->DevID == msg->DevID2)
        return -1;
    const int32_t id = msg ? int32_t(msg->DevID) : object->ID;
    if (id < 1)
        return -1;
    const bool initial = msg && (msg->MsgData[2] & 0x80) != 0;
    if (msg && msg->MsgType <= 1 && (msg->MsgData[6] & 0x30) == 0)
        return -1;

    int slot = -1;
    for (int i = 0; i < kSlots; ++i)
        if (Slots[size_t(i)].DevID == id)
            slot = i;
    bool isNew = false;
    if (slot < 0) {
        // Admission is tested only for devices without a slot; a listed one keeps being updated
        // after the filter tab changes.
        if (!add && !AdmitsNewDevice(e, initial))
            return -1;
        slot = SlotForNewDevice();
        // The claimed slot keeps its row number, so the new device appears where the displaced one
        // stood. The ID must be set afterwards because a full clear wipes it.
        ClearSlot(slot, true, false);
        Slots[size_t(slot)].DevID = id;
        Slots[size_t(slot)].Change = true;
        isNew = true;
    }
    TIdentRec &r = Slots[size_t(slot)];
    const double t = now();
    // A different byte 1 or identification bit marks a new telegram, while copies with the same
    // values collect their paths in one record. This has to be decided before TakeMessage
    // overwrites StateData.
    const bool renew =
        isNew || (msg && (msg->MsgData[1] != r.StateData[1] || (msg->MsgData[2] & 0x80) != (r.StateData[2] & 0x80)));
    if (renew) {
        // Without this, paths and signal values of the previous telegram would mix with the new
        // one's. The cleared state bytes also make TakeMessage see a change and rebuild the text.
        r.StateData.fill(0);
        r.B12RT.fill(0);
        r.Rssi.fill(0);
        r.State.clear();
        r.DevID = id;
        RenewSlot(r, object, false);
        r.Change = true;
        r.LastNewMsgTime = t;
    }
    r.DevID = id;
    r.TxArrayIdent = e->ArrayIdent;
    if (msg)
        TakeMessage(r, *msg, object, initial, t);
    else
        r.State = QStringLiteral("?");
    // Further copies of the same telegram stop here, so the row is moved and the tree selection
    // made once per telegram rather than once per path.
    if (!renew)
        return slot;
    if (initial && (Config & IdentConfig::IniTop))
        MoveToTop(r);
    if (initial && e->IsInArray(ElementList::Project))
        SelectInitialInTree(r, id);
    return slot;
}

// Whether a device not in the table may take a slot: by its identification telegram (or any
// telegram, when so configured), the filter tab, and only for a transmitter.
bool TIdentTable::AdmitsNewDevice(TZRF8Element *e, bool initial) const
{
    if (!initial && !(Config & IdentConfig::AddNonIni))
        return false;
    // A tab outside the three cases admits nothing. Passing the filter is not enough either: the
    // last line also demands a transmit-only device.
    bool passes = false;
    switch (FilterTab) {
    case IdentFilter::Project:
        passes = e->IsInArray(ElementList::Project);
        break;
    case IdentFilter::New:
        passes = e->IsInArray(ElementList::Search2);
        break;
    case IdentFilter::All:
        passes = e->IsInArray(kInProjectOrHeard);
        break;
    default:
        break;
    }
    return passes && e->CMDIMode == CMDIModes::TxOnly;
}

// A free slot, else the least recently heard one without an identification, else the least
// recently heard one.
int TIdentTable::SlotForNewDevice() const
{
    int slot = -1;
    for (int i = 0; i < kSlots && slot < 0; ++i)
        if (Slots[size_t(i)].DevID == 0)
            slot = i;
    // The first pass leaves out rows locked by an identification; the second considers them all
    // and runs only if each was locked. On equal times the lower slot index wins.
    for (int pass = 0; pass < 2 && slot < 0; ++pass) {
        for (int i = 0; i < kSlots; ++i) {
            const TIdentRec &c = Slots[size_t(i)];
            if (pass == 0 && c.InitLock)
                continue;
            if (slot < 0 || c.LastMsgTime < Slots[size_t(slot)].LastMsgTime)
                slot = i;
        }
    }
    return slot;
}

// A heard telegram into its row: the time, the path it took with its signal strength, and the
// state text when the state bytes changed.
void TIdentTable::TakeMessage(TIdentRec &r, const TZRF8Message &msg, TZRF8Object *object, bool initial, double t)
{
    r.Change = true;
    r.LastMsgTime = t;
    // With this bit clear the telegram belongs to paths 0-3, which only the eight-column layout of
    // RssiColumns shows. A renewal does not reset the flag; a full clear does.
    if (!(msg.MsgData[2] & 0x08))
        r.ACKUsed = true;
    const int p = PathIndex(msg);
    // Byte 1 goes to bits 24-31, byte 2 to bits 16-23 and the path word to bits 0-15: 0x12, 0x0A
    // and 0x0110 make 0x120A0110. The direction bit 0x08 thus becomes bit 19, on which RssiColumns
    // relies.
    r.B12RT[size_t(p)] = (uint32_t(msg.MsgData[1]) << 24) | (uint32_t(msg.MsgData[2]) << 16) | PathWord(msg);
    r.Rssi[size_t(p)] = msg.RSSI;
    if (initial) {
        r.LastIniMsgTime = t;
        r.InitLock = true;
    }
    const int len = msg.MsgData[0];
    std::array<uint8_t, 51> next{};
    // Byte 0 holds the length without itself, so index len is still valid. A length of 7 copies
    // bytes 0-7 and leaves the rest zero, which keeps leftovers beyond the telegram out of the
    // comparison.
    for (int i = 0; i < 50; ++i)
        next[size_t(i)] = i <= len ? msg.MsgData[i] : 0;
    bool changed = false;
    // Byte 2 is left out because its direction and path bits differ between copies of one
    // telegram.
    for (int i = 0; i < 51; ++i)
        if (i != 2 && next[size_t(i)] != r.StateData[size_t(i)])
            changed = true;
    r.StateData = next;
    if (changed) {
        TBytes bytes(next.begin(), next.begin() + 50);
        QString s = object->DejPopisStavuKanalu(bytes, 50);
        // When the object has no description, the bytes from index 6 on are shown in hex; a length
        // of 8 gives three bytes, or six digits.
        if (s.isEmpty() || s == QStringLiteral("?")) {
            s.clear();
            for (int i = 6; i <= len && i < 50; ++i)
                s += QStringLiteral("%1").arg(next[size_t(i)], 2, 16, QLatin1Char('0')).toUpper();
        }
        r.State = s;
    }
}

// An identification telegram of a project device selects it in the device tree, when armed
// for one selection (then the window may close) or set to follow the identifications.
void TIdentTable::SelectInitialInTree(TIdentRec &r, int32_t id)
{
    // A selection that fails leaves the request armed, so a later identification can still fulfil
    // it. An armed request takes precedence over the setting that follows every identification.
    if (TreeSelectArmed) {
        const bool found = SelectInTree && SelectInTree(id);
        r.TreeNotFound = !found;
        if (found) {
            TreeSelectArmed = false;
            if (CloseAfterTreeSelect) {
                CloseAfterTreeSelect = false;
                if (OnCloseRequest)
                    OnCloseRequest();
            }
        }
    } else if (Config & IdentConfig::AutoSetLeftTree) {
        const bool found = SelectInTree && SelectInTree(id);
        r.TreeNotFound = !found;
    }
}

void TIdentTable::MoveToTop(TIdentRec &r)
{
    const int32_t from = r.Row;
    if (from > 1) {
        // Only the rows above the moved one shift down: moving row 3 turns 1, 2, 3 into 2, 3, 1,
        // and rows from 4 on stay.
        for (TIdentRec &o : Slots) {
            if (&o != &r && o.Row >= 1 && o.Row < from) {
                ++o.Row;
                o.Change = true;
            }
        }
        r.Row = 1;
        r.Change = true;
    }
    SelectRow = 1;
}

// A full clear frees the slot but keeps its row number; otherwise only the telegram data goes and
// the device stays. Renumbering belongs with a full clear, since only an empty slot gives up its
// row.
void TIdentTable::ClearSlot(int index, bool fully, bool renumber)
{
    if (index < 0 || index >= kSlots)
        return;
    TIdentRec &r = Slots[size_t(index)];
    if (fully) {
        const int32_t row = r.Row;
        r = TIdentRec();
        r.Row = row;
    }
    r.State = QStringLiteral("?");
    r.B12RT.fill(0);
    r.Rssi.fill(0);
    r.StateData.fill(0);
    r.Change = true;
    if (!renumber)
        return;
    const int32_t cleared = r.Row;
    // Closes the gap left by the cleared row. With devices in rows 1-4 and row 2 cleared, 3 and 4
    // become 2 and 3, and the freed slot gets 4. Empty slots are set to 0 first so that they do
    // not count towards the highest row.
    for (TIdentRec &o : Slots)
        if (o.DevID <= 0)
            o.Row = 0;
    for (TIdentRec &o : Slots)
        if (o.DevID > 0 && o.Row > cleared) {
            --o.Row;
            o.Change = true;
        }
    int32_t highest = 0;
    for (const TIdentRec &o : Slots)
        highest = std::max(highest, o.Row);
    for (TIdentRec &o : Slots)
        if (o.DevID <= 0)
            o.Row = ++highest;
}

void TIdentTable::ClearAll()
{
    for (int i = 0; i < kSlots; ++i) {
        ClearSlot(i, true, false);
        Slots[size_t(i)].Row = i + 1;
    }
}

// Brings names, types and project membership up to date with the device lists. A row whose object
// can no longer be found is cleared, which happens to every used row when FindObject is not set.
void TIdentTable::RenewNames()
{
    for (int i = 0; i < kSlots; ++i) {
        TIdentRec &r = Slots[size_t(i)];
        if (r.DevID <= 0)
            continue;
        TZRF8Object *o = FindObject ? FindObject(r.DevID) : nullptr;
        if (!o || !o->Parent) {
            // Cleared without renumbering, so the other devices keep their places and an empty row
            // remains between them.
            ClearSlot(i, true, false);
            continue;
        }
        RenewSlot(r, o, true);
        const int32_t ident = o->Parent->ArrayIdent;
        if (ident == r.TxArrayIdent)
            continue;
        // A device that was only heard before and now belongs to the project leaves the table when
        // this option is set, and the rows below it move up.
        if ((r.TxArrayIdent & ElementList::Search2) && (ident & ElementList::Project) &&
            (Config & IdentConfig::AutoErase)) {
            ClearSlot(i, true, true);
            continue;
        }
        r.TxArrayIdent = ident;
        r.Change = true;
    }
}

TIdentRec *TIdentTable::SlotOfRow(int32_t row)
{
    const int32_t i = SlotIndexOfRow(row);
    return i < 0 ? nullptr : &Slots[size_t(i)];
}

const TIdentRec *TIdentTable::SlotOfRow(int32_t row) const
{
    const int32_t i = SlotIndexOfRow(row);
    return i < 0 ? nullptr : &Slots[size_t(i)];
}

// Finds a used slot only: a row number that belongs to an empty slot gives -1, like one out of
// range.
int32_t TIdentTable::SlotIndexOfRow(int32_t row) const
{
    if (row < 1)
        return -1;
    for (int i = 0; i < kSlots; ++i)
        if (Slots[size_t(i)].Row == row && Slots[size_t(i)].DevID > 0)
            return i;
    return -1;
}

// Can exceed UsedCount when cleared rows left gaps: devices in rows 1, 2 and 4 give 4 here, but a
// count of 3.
int32_t TIdentTable::LastUsedRow() const
{
    int32_t last = 0;
    for (const TIdentRec &r : Slots)
        if (r.DevID > 0)
            last = std::max(last, r.Row);
    return last;
}

int32_t TIdentTable::UsedCount() const
{
    int32_t n = 0;
    for (const TIdentRec &r : Slots)
        if (r.DevID > 0)
            ++n;
    return n;
}

// Sets both flags in each case, so nothing remains from the previous tab. Search listening is for
// the tabs that admit devices outside the project; the project tab only passes on whether
// telegrams other than identifications count.
void TIdentTable::ApplyListenMode(TRF868SnifferKernel &sniffer, bool connected) const
{
    const bool all = (Config & IdentConfig::AddNonIni) != 0;
    if (!connected || FilterTab == IdentFilter::None) {
        sniffer.SearchListenMode = false;
        sniffer.SearchListenAll = false;
    } else if (FilterTab == IdentFilter::Project) {
        sniffer.SearchListenMode = false;
        sniffer.SearchListenAll = all;
    } else {
        sniffer.SearchListenMode = true;
        sniffer.SearchListenAll = all;
    }
}

// 0 stands for no connection, 1-4 for an empty table by filter tab, 5 for one device and 6 for
// several. The clamp keeps an unexpected tab within 1-4.
int32_t TIdentTable::HeaderStatus(bool connected) const
{
    if (!connected)
        return 0;
    const int32_t used = UsedCount();
    if (used == 0)
        return std::clamp(FilterTab, 0, 3) + 1;
    return used == 1 ? 5 : 6;
}

// Merges the repeaters of all paths into one text, with the number taken from the first path that
// has data. Bits 5-15 hold that number, bits 3-4 the sending repeater and bits 0-2 one mark per
// repeater. A path word of 0x0049 gives number 2, repeater index 1 and mark 0, hence "2 [1][2]".
QString TIdentTable::RetrText(const TIdentRec &r) const
{
    QString text;
    bool group = false;
    bool marks[4] = {false, false, false, false};
    for (uint32_t w : r.B12RT) {
        if ((w & 0x3FFFF) == 0)
            continue;
        if (!group) {
            text += QString::number((w >> 5) & 0x7FF) + QLatin1Char(' ');
            group = true;
        }
        marks[(w >> 3) & 3] = true;
        for (int b = 0; b < 3; ++b)
            if (w & (1u << b))
                marks[b] = true;
    }
    const char *const names[4] = {"[1]", "[2]", "[3]", "[-]"};
    for (int i = 0; i < 4; ++i)
        if (marks[i])
            text += QLatin1String(names[i]);
    return text;
}

// The stronger the signal, the smaller the offset: -85 gives IconLevel1 + 2 and -40 gives
// IconLevel1. Values outside -127 to -1, including the 0 of a path without reception, get no icon.
int TIdentTable::RssiLevelIcon(int32_t dbm)
{
    if (dbm >= -127 && dbm <= -91)
        return IconLevel1 + 3;
    if (dbm >= -90 && dbm <= -81)
        return IconLevel1 + 2;
    if (dbm >= -80 && dbm <= -41)
        return IconLevel1 + 1;
    if (dbm >= -40 && dbm <= -1)
        return IconLevel1;
    return IconNone;
}

std::vector<TIdentRssiColumn> TIdentTable::RssiColumns(const TIdentRec &r)
{
    struct TColumn {
        int path;
        const char *title;
    };
    // The path numbers are those of PathIndex. Once a telegram with a clear direction bit was
    // seen, paths 0-3 are the transmission and 4-7 the acknowledgement; until then 4-7 carry the
    // transmission itself.
    static constexpr TColumn kWithAck[] = {{3, "Tx"},  {0, "[1]"}, {1, "[2]"}, {2, "[3]"},
                                           {7, "ACK"}, {4, "[1]"}, {5, "[2]"}, {6, "[3]"}};
    static constexpr TColumn kNoAck[] = {{7, "Tx"}, {4, "[1]"}, {5, "[2]"}, {6, "[3]"}};
    // What a path's word must hold (with the direction bit 19) to stand in for a path that
    // brought nothing itself: the direct paths all of the word, a repeater's path its one-hot bit.
    static constexpr uint32_t kMatch[8] = {1, 2, 4, 0xFFFF, 0x80001, 0x80002, 0x80004, 0x8FFFF};
    std::vector<TIdentRssiColumn> columns;
    const auto add = [&](const TColumn &c) {
        TIdentRssiColumn col;
        col.Path = c.path;
        col.Rssi = r.Rssi[size_t(c.path)];
        uint32_t word = r.B12RT[size_t(c.path)];
        if (word == 0) {
            const uint32_t m = kMatch[c.path];
            // A column without its own telegram can still get a title from another path's word.
            // For path 0 the word must have bit 0 set and bit 19 clear, so 0x00020049 fits and
            // yields "2 [1]". The signal value is not borrowed and stays that of the column's own
            // path.
            for (uint32_t w : r.B12RT)
                if (w != 0 && (w & (m | 0x80000)) == m) {
                    word = w;
                    break;
                }
        }
        if (word != 0) {
            col.Title = QLatin1String(c.title);
            if (word & 0xFF)
                col.Title = QString::number((word >> 5) & 0x7FF) + QLatin1Char(' ') + col.Title;
            // The title may now begin with a number, so the icon is chosen by its ending.
            col.TitleIcon = col.Title.endsWith(QLatin1String("Tx"))    ? IconTransmitter
                            : col.Title.endsWith(QLatin1String("ACK")) ? IconAck
                                                                       : IconRetransmitted;
        }
        // Added even without a title, so the layout keeps its full eight or four columns.
        columns.push_back(col);
    };
    if (r.ACKUsed)
        for (const TColumn &c : kWithAck)
            add(c);
    else
        for (const TColumn &c : kNoAck)
            add(c);
    return columns;
}
