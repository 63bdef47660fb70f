/*
 * Keeps the eight object grids in step with the configuration registers of the gateway image.
 * InitObjectGrids lists the project's devices and channels as rows without an address;
 * MapImageToGrids then walks an image, gives its slot addresses to the matching rows and adds rows
 * for devices it can't match. BuildRegImageFromGrids goes the other way and turns the row
 * addresses back into slots. Both directions rest on the row code: a 24-bit ID with a count, kind
 * or index in the top byte. InitObjectGrids empties the grids, addresses included, so the mapping
 * has to follow it. TGwGridModel shows one grid and resets itself when the grid reports a change.
 */
#include "devices/gateways/ip/GwGrids.h"

#include "base/LanguageTexts.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/LinkRecord.h"
#include "model/Object.h"

namespace {

// Pads with zeros up to the given number of digits; a longer number is not cut.
QString Hex(uint32_t v, int digits) { return QString::number(v, 16).toUpper().rightJustified(digits, u'0'); }

bool IsGridType(int32_t t)
{
    for (int32_t g : kGwGridTypes)
        if (g == t)
            return true;
    return false;
}

// In these types the second pair of a slot's configuration registers holds a sub-code, provided
// the slot is at least four registers long.
bool IsSubCodeType(int32_t t) { return (t >= 4 && t <= 7) || t == int32_t(GwObjType::RData); }

// The mask frees the top byte, where the row code puts its count, kind or index. A null channel
// gives 0.
uint32_t ChannelID(const TZRF8Object *ch) { return ch ? uint32_t(ch->ID) & 0xFFFFFF : 0; }

// Which source grid a channel of a project device belongs to (0: none), by its radio type and
// the element's kind of it.
int32_t SourceGridType(TZRF8Object *ch)
{
    const int32_t t = ch->ObjType;
    if (t >= 96 && t <= 99)
        return 4;
    if (t >= 65 && t <= 69)
        return 5;
    if (t == 19 || t == 20 || t == 88)
        return 6;
    if (t >= 80 && t <= 84)
        return 7;
    // These two types don't settle the grid by themselves: kind 6 goes to the analog values, kind
    // 14 to the received data, and another kind gets no grid.
    if (t == 24 || t == 25) {
        const int32_t kind = ch->DejTyp(false);
        if (kind == 6)
            return 7;
        if (kind == 14)
            return 18;
    }
    return 0;
}

QString ElementName(TZRF8Element *e) { return e ? e->Nazev(-1, false) : QString(); }

} // namespace

// Text that is no number, such as the "-" of an empty choice, gives 0, and so does a negative
// number. Callers can therefore take 0 as "not assigned".
int32_t TGwGridRow::Address() const
{
    bool ok = false;
    const int32_t a = Cells[2].trimmed().toInt(&ok);
    return ok && a > 0 ? a : 0;
}

// The row number in cell 0 is set here from the new size, whatever the caller put there. The
// result is that same number, counted from 1, and fits Row().
int32_t TGwObjectGrid::AppendRow(const TGwGridRow &row)
{
    rows_.push_back(row);
    rows_.back().Cells[0] = QString::number(rows_.size());
    Changed();
    return RowCount();
}

void TGwObjectGrid::SetAddress(int32_t r, int32_t address)
{
    if (r < 1 || r > RowCount())
        return;
    Row(r).Cells[2] = address > 0 ? QString::number(address) : QString();
    Changed();
}

// Column 3 is accepted in a grid without a time column too, since Cells has four entries in every
// row; such a grid just doesn't show it.
void TGwObjectGrid::SetCell(int32_t r, int32_t col, const QString &text)
{
    if (r < 1 || r > RowCount() || col < 0 || col > 3)
        return;
    Row(r).Cells[size_t(col)] = text;
    Changed();
}

// A type without a grid gets the question-mark prefix, so a row name is never left without one.
QString GwGridPrefix(int32_t gwType)
{
    switch (gwType) {
    case 1:
        return QStringLiteral("K5R8_");
    case 2:
        return QStringLiteral("K5Roll_");
    case 3:
        return QStringLiteral("K5Dimm_");
    case 4:
        return QStringLiteral("K5T_Btn_");
    case 5:
        return QStringLiteral("K5T_C_");
    case 6:
        return QStringLiteral("K5T_P_");
    case 7:
        return QStringLiteral("K5T_AV_");
    case 18:
        return QStringLiteral("K5R_Data_");
    default:
        return QStringLiteral("K5????_");
    }
}

// Puts the number of channels above the device ID. For kind 1, a device with ID 0x012345 and 10
// channels is capped at 8 and gives 0x08012345. A kind outside 1 to 3 gives the bare ID, a null
// device 0.
int32_t DestRowCode(const TZRF8Element *element, int32_t kind)
{
    if (!element)
        return 0;
    const uint32_t id = uint32_t(element->ID) & 0xFFFFFF;
    uint32_t n = 0;
    switch (kind) {
    case 1:
        n = std::min<uint32_t>(element->ObjNum, 8);
        break;
    case 2:
        n = std::min<uint32_t>(element->ObjNum, 4);
        break;
    case 3:
        // Counts the dimmer channels at the head of the list, at most four. The first channel of
        // another type ends the count, so dimmer channels behind it are not included.
        for (const TZRF8Object *o = element->Objects; o && n < 4; o = o->Dalsi) {
            const int32_t t = o->ObjType;
            if (t != 3 && t != 4 && t != 5 && t != 7)
                break;
            ++n;
        }
        break;
    default:
        return int32_t(id);
    }
    return int32_t(id | (n << 24));
}

// Looks at the first channel and ignores the rest. The dimmer types here are the same four that
// DestRowCode counts, so the two lists must change together.
int32_t DestGridType(const TZRF8Element *element)
{
    if (!element || !element->Objects)
        return 0;
    const int32_t t = element->Objects->ObjType;
    if (t == 1 || t == 24)
        return 1;
    if (t == 2)
        return 2;
    if (t == 3 || t == 4 || t == 5 || t == 7)
        return 3;
    return 0;
}

int32_t AnalogKindOfCode(int32_t kindCode)
{
    switch (kindCode) {
    case 80:
        return 4;
    case 81:
        return 2;
    case 82:
        return 19;
    case 83:
        return 6;
    default:
        return 0;
    }
}

// The meaning of the top byte depends on the type. Analog values ignore the value passed in and
// take the kind from the channel: kind code 81 becomes 2. Received data caps the value at 15, so
// 20 is stored as 0x0F. Other types store the low byte of the value, and a negative value counts
// as 0.
int32_t SourceRowCode(const TZRF8Object *channel, int32_t gwType, int32_t value)
{
    if (!channel)
        return 0;
    uint32_t b = value < 0 ? 0 : uint32_t(value);
    if (gwType == int32_t(GwObjType::AnalogValue))
        b = uint32_t(AnalogKindOfCode(const_cast<TZRF8Object *>(channel)->DejTyp(true)));
    else if (gwType == int32_t(GwObjType::RData))
        b = std::min<uint32_t>(b, 15);
    return int32_t(ChannelID(channel) | ((b & 0xFF) << 24));
}

// A negative index asks for the name of a project channel, "name (device)". Otherwise the name is
// made from the code and the slot: received data with code 0x0300ABCD at index 1 reads "#00ABCD[3]
// as K5R_Data_2".
QString MBRowName(int32_t gwType, uint32_t rowCode, uint32_t, int32_t index, const QString &deviceName,
                  const QString &name)
{
    const bool rdata = gwType == int32_t(GwObjType::RData);
    const QString sub = rdata ? QStringLiteral("[") + QString::number(rowCode >> 24) + QStringLiteral("]") : QString();
    if (index < 0)
        return name + sub + QStringLiteral(" (") + deviceName + QStringLiteral(")");
    return QStringLiteral("#") + Hex(rowCode & 0xFFFFFF, 6) + sub + QStringLiteral(" as ") +
           (rdata ? QStringLiteral("K5R_Data_") : QStringLiteral("K5????_")) + QString::number(index + 1);
}

std::vector<TGwDestItem> FillDestList(const TZRF8Elements &elements, const TZRF8Element &gateway)
{
    std::vector<TGwDestItem> out;
    const int32_t gwID = gateway.ID & 0xFFFFFF;
    for (TZRF8Element *e : elements) {
        for (TZRF8TxRec *t = e->PrvniTx; t; t = t->Dalsi) {
            // A link in another state doesn't count as a connection to the gateway, so its device
            // gets no row from it.
            const bool live =
                t->State == TXREC_NEWx || t->State == TXREC_READ || t->State == TXREC_EDIT || t->State == TXREC_TOWR;
            if (live && (t->GetID() & 0xFFFFFF) == gwID && t->GetMsgType() == 0x0D && t->GetFnc() == 0)
                out.push_back(
                    {e->Nazev(-1, false) + QStringLiteral(" (") + e->Nazev(63, false) + QStringLiteral(")"), e});
        }
    }
    return out;
}

// Grid i gets type i of kGwGridTypes. Grid() searches by that order, so the array must not be
// reordered later.
TGwObjectGrids::TGwObjectGrids()
{
    for (size_t i = 0; i < grids_.size(); ++i)
        grids_[i] = TGwObjectGrid(kGwGridTypes[i]);
}

// An unknown type falls back to the first grid, the relays, and raises no error. Callers should
// pass a type from kGwGridTypes.
TGwObjectGrid &TGwObjectGrids::Grid(int32_t gwType)
{
    for (size_t i = 0; i < grids_.size(); ++i)
        if (kGwGridTypes[i] == gwType)
            return grids_[i];
    return grids_[0];
}

// The cast is sound because the non-const overload changes nothing and the caller gets a const
// reference back.
const TGwObjectGrid &TGwObjectGrids::Grid(int32_t gwType) const
{
    return const_cast<TGwObjectGrids *>(this)->Grid(gwType);
}

// Clearing also drops the rows that MapImageToGrids added for unknown devices. The configuration
// of the types without a grid, kept in other_, is not touched.
void TGwObjectGrids::InitObjectGrids(const std::vector<TGwDestItem> &dest, const TZRF8Elements &elements,
                                     const TZRF8Element &gateway)
{
    for (auto &g : grids_)
        g.Clear();
    for (const TGwDestItem &d : dest) {
        // A device whose first channel is neither relay, roller blind nor dimmer has no
        // destination grid and is left out, although it is linked to the gateway.
        const int32_t t = DestGridType(d.Element);
        if (t == 0)
            continue;
        TGwGridRow row;
        row.Cells[1] = d.Text;
        row.Element = d.Element;
        row.RowCode = uint32_t(DestRowCode(d.Element, t));
        Grid(t).AppendRow(row);
    }
    FillSourceGrids(elements, gateway);
}

void TGwObjectGrids::FillSourceGrids(const TZRF8Elements &elements, const TZRF8Element &gateway)
{
    for (TZRF8Element *e : elements) {
        if (e == &gateway || !e->IsInArray(15))
            continue;
        const QString device = ElementName(e);
        for (TZRF8Object *ch = e->Objects; ch; ch = ch->Dalsi) {
            const QString chName = e->Nazev(ch->Index, false);
            // Such a channel gives one button row per sub-channel. These rows share the channel
            // ID, so the sub-code is what tells them apart when an image is mapped.
            if (ch->ObjType >= 104 && ch->ObjType <= 107) {
                for (TZRF8SubChannel *s = ch->SubChannel; s; s = s->Dalsi) {
                    TGwGridRow row;
                    row.Cells[1] =
                        chName + QStringLiteral(" - ") + s->Popis + QStringLiteral(" (") + device + QStringLiteral(")");
                    row.Channel = ch;
                    row.RowCode = ChannelID(ch);
                    row.SubCode = uint32_t(s->Code);
                    Grid(4).AppendRow(row);
                }
                continue;
            }
            const int32_t t = SourceGridType(ch);
            if (t == 0)
                continue;
            // Received data gives one row per sub-channel with a code of 0 or more, the code going
            // into the top byte. Row 0 makes SetMBGridRow append, -1 picks the default time and
            // address 0 leaves the row unassigned.
            if (t == int32_t(GwObjType::RData)) {
                bool any = false;
                for (TZRF8SubChannel *s = ch->SubChannel; s; s = s->Dalsi) {
                    if (s->Code < 0)
                        continue;
                    any = true;
                    const int32_t code = SourceRowCode(ch, t, s->Code);
                    SetMBGridRow(Grid(t), 0, ch, MBRowName(t, uint32_t(code), 0, -1, device, chName), code, -1, 0);
                }
                // A channel without a usable sub-channel still gets a row, with index 0, so that
                // it can be assigned at all.
                if (!any) {
                    const int32_t code = SourceRowCode(ch, t, 0);
                    SetMBGridRow(Grid(t), 0, ch, MBRowName(t, uint32_t(code), 0, -1, device, chName), code, -1, 0);
                }
                continue;
            }
            TGwGridRow row;
            row.Cells[1] = chName + QStringLiteral(" (") + device + QStringLiteral(")");
            row.Channel = ch;
            // Analog values carry their kind in the top byte; the other types that get here use
            // the plain channel ID.
            row.RowCode =
                uint32_t(t == int32_t(GwObjType::AnalogValue) ? SourceRowCode(ch, t, 0) : int32_t(ChannelID(ch)));
            Grid(t).AppendRow(row);
        }
    }
}

// Fills a row, or appends one when the row number is outside the grid. The codes are 64-bit so
// that -1 can mean "use the default" while the full 32-bit range stays usable. Address 0 empties
// the cell, a positive one is written and a negative one leaves the cell alone. The row code is
// taken over just for an appended row.
int32_t TGwObjectGrids::SetMBGridRow(TGwObjectGrid &grid, int32_t row, TZRF8Object *channel, const QString &text,
                                     int64_t rowCode, int64_t subCode, int32_t address)
{
    const bool rdata = grid.HasTimeColumn();
    if (row < 1 || row > grid.RowCount()) {
        TGwGridRow r;
        r.Channel = channel;
        r.RowCode = uint32_t(rowCode < 0 ? SourceRowCode(channel, rdata ? 18 : 0, 0) : rowCode);
        // The default for received data is 700 seconds: 0x02BC in the high word.
        r.SubCode = uint32_t(subCode < 0 ? (rdata ? 0x02BC0000 : 0) : subCode);
        row = grid.AppendRow(r);
    }
    // Taken after the append, because a growing vector may move its rows and leave an earlier
    // reference dangling.
    TGwGridRow &r = grid.Row(row);
    if (!text.isEmpty())
        r.Cells[1] = text;
    r.Cells[0] = QString::number(row);
    if (address == 0)
        r.Cells[2].clear();
    else if (address > 0)
        r.Cells[2] = QString::number(address);
    if (rdata) {
        const uint32_t s = subCode < 0 ? r.SubCode : uint32_t(subCode);
        // The high word holds the seconds, so 0x02BC0000 shows as "700 s"; a sub-code of 0 leaves
        // the cell empty.
        r.Cells[3] = s > 0 ? QString::number(s >> 16) + QStringLiteral(" s") : QString();
    }
    grid.SetCell(row, 0, r.Cells[0]); // tells the view
    return row;
}

// The text of a choice is the slot's data register, its number the configuration register. With
// DataOffset 1000 and DataStep 4, slot 2 is offered as "1008".
std::vector<std::pair<QString, int32_t>> TGwObjectGrids::SlotChoices(const TK5TRIPCfgRegMap &map, int32_t gwType,
                                                                     int32_t row) const
{
    std::vector<std::pair<QString, int32_t>> out{{QStringLiteral("-"), 0}};
    const TGwObjectGrid &g = Grid(gwType);
    const TK5TRIPMBECfg &b = map.MBObj(gwType);
    for (int32_t i = 0; i < b.Count; ++i) {
        const QString a = QString::number(b.DataOffset + i * b.DataStep);
        bool taken = false;
        for (int32_t r = 1; r <= g.RowCount() && !taken; ++r)
            taken = r != row && g.Row(r).Cells[2].trimmed() == a;
        if (!taken)
            out.emplace_back(a, b.ConfigOffset + i * b.ConfigStep);
    }
    return out;
}

// The project's device or channel goes before the stored code, so an ID changed in the project
// shows at once. A row number outside the grid gives 0.
uint32_t TGwObjectGrids::RowID(int32_t gwType, int32_t row) const
{
    const TGwObjectGrid &g = Grid(gwType);
    if (row < 1 || row > g.RowCount())
        return 0;
    const TGwGridRow &r = g.Row(row);
    if (r.Element)
        return uint32_t(r.Element->ID) & 0xFFFFFF;
    if (r.Channel)
        return ChannelID(r.Channel);
    return r.RowCode & 0xFFFFFF;
}

// The configuration range is cleared first, so a slot that no row points to ends up as zeros. Rows
// are written in order; if two hold the same slot, the later one wins. The row codes are refreshed
// on the way, so the grids change too. The result is 1 in every case.
int32_t TGwObjectGrids::BuildRegImageFromGrids(const TK5TRIPCfgRegMap &map, TGwRegImage &image, int32_t variant,
                                               int32_t version, int32_t visibilityIndex, int32_t unitID)
{
    image.ClearRange(99, GwCfgRegLast);
    image[90] = uint16_t(variant);
    image[92] = uint16_t(version);
    image[94] = uint16_t(visibilityIndex + 1);
    image[96] = uint16_t(unitID);
    for (int32_t t : kGwGridTypes) {
        const TK5TRIPMBECfg &b = map.MBObj(t);
        // A type without slots is skipped, and the check on DataStep also guards the division
        // below.
        if (b.Count <= 0 || b.DataStep <= 0 || b.ConfigStep <= 0)
            continue;
        TGwObjectGrid &g = Grid(t);
        for (int32_t rIdx = 1; rIdx <= g.RowCount(); ++rIdx) {
            TGwGridRow &row = g.Row(rIdx);
            const int32_t a = row.Address();
            // An address below the block must go out here: the division rounds towards zero and
            // could otherwise turn it into slot 0.
            if (a <= 0 || a < b.DataOffset)
                continue;
            // An address inside a slot counts for that slot. With DataOffset 1000 and DataStep 4,
            // address 1006 gives slot 1; with ConfigOffset 200 and ConfigStep 4 its code goes to
            // register 204.
            const int32_t i = (a - b.DataOffset) / b.DataStep;
            if (i >= b.Count)
                continue;
            const int32_t r = b.ConfigOffset + i * b.ConfigStep;
            // The code is made anew from the project device, so a changed ID or channel count
            // reaches the image. A row without a device keeps the code it was read with, which is
            // how slots of unknown devices survive a write.
            if (t <= 3) {
                if (row.Element)
                    row.RowCode = uint32_t(DestRowCode(row.Element, t));
            } else if (t <= 6) {
                if (row.Channel)
                    row.RowCode = ChannelID(row.Channel);
            } else if (t == int32_t(GwObjType::AnalogValue)) {
                // The top byte of received data is the sub-channel index, which the channel alone
                // can't give back. A code is therefore made just when the row has none.
                if (row.Channel)
                    row.RowCode = uint32_t(SourceRowCode(row.Channel, t, 0));
            } else if (row.Channel && row.RowCode == 0) {
                row.RowCode = uint32_t(SourceRowCode(row.Channel, 18, 0));
            }
            // A code of 0, or one with the top bit set, is not written and the slot stays cleared.
            if (int32_t(row.RowCode) > 0) {
                image.SetImageLong(r, row.RowCode);
                // In a shorter slot the sub-code would run into the next slot.
                if (IsSubCodeType(t) && b.ConfigStep >= 4)
                    image.SetImageLong(r + 2, row.SubCode);
            }
        }
    }
    // The object types without a grid keep the configuration they were read with.
    for (TTRIPElement *r = other_.First; r; r = r->Next)
        r->WriteMBConfig(map, image);
    return 1;
}

// Reads the range in steps of two registers, takes each pair as a possible row code and asks the
// map which type has a slot there. It also changes the image, where an analog value lacks its
// kind.
void TGwObjectGrids::MapImageToGrids(const TK5TRIPCfgRegMap &map, TGwRegImage &image)
{
    // Without this flag the old addresses stay, so rows that the image doesn't mention keep their
    // assignment.
    if (map.MBObjRdCfgFull)
        for (int32_t t : kGwGridTypes)
            for (int32_t r = 1; r <= Grid(t).RowCount(); ++r)
                Grid(t).SetAddress(r, 0);

    for (int32_t b = GwCfgRegFirst; b <= GwCfgRegLast - 2;) {
        int32_t step = 2;
        if (image[b] != 0) {
            const uint32_t v = image.GetImageLong(b);
            const uint32_t id = v & 0xFFFFFF;
            // Shared by all types at this register: once one of them has found or added a row, no
            // other type adds a second one.
            bool matched = false;
            for (int32_t t : kGwGridTypes) {
                const int32_t i = GwRegMapObjIndexAtCfgReg(map, t, b);
                if (i < 0 || id == 0)
                    continue;
                const TK5TRIPMBECfg &blk = map.MBObj(t);
                const int32_t a = blk.DataOffset + i * blk.DataStep;
                TGwObjectGrid &g = Grid(t);
                const uint32_t s = (IsSubCodeType(t) && blk.ConfigStep >= 4) ? image.GetImageLong(b + 2) : 0;
                for (int32_t r = 1; r <= g.RowCount(); ++r) {
                    TGwGridRow &row = g.Row(r);
                    if (t <= 3) {
                        // The ID alone is enough for a project device, so the row is found even if
                        // the channel count in the top byte has changed. The whole code serves the
                        // rows without a device.
                        const bool same =
                            (row.Element && (uint32_t(row.Element->ID) & 0xFFFFFF) == id) || row.RowCode == v;
                        if (!same)
                            continue;
                        g.SetAddress(r, a);
                        matched = true;
                        if (t == 3) {
                            // DestRowCode caps a dimmer at four channels, so a code from
                            // 0x05000000 up can't come from it. The row number is marked with "!",
                            // and a later read with a lower code removes the mark.
                            g.SetCell(r, 0, QString::number(r) + (v >= 0x05000000 ? QStringLiteral("!") : QString()));
                            break;
                        }
                    } else if (t <= 7) {
                        const bool same = (row.Channel && ChannelID(row.Channel) == id) || row.RowCode == v;
                        // The search goes on after a match, so all rows with the same channel and
                        // sub-code get the address.
                        if (!same || row.SubCode != s)
                            continue;
                        g.SetAddress(r, a);
                        matched = true;
                        // A kind of 0 or 1 in the image is replaced by the one the channel has in
                        // the project. Code 0x00012345 for a channel of kind code 81 becomes
                        // 0x02012345.
                        if (t == 7 && row.Channel && v < 0x02000000) {
                            const uint32_t kind = uint32_t(AnalogKindOfCode(row.Channel->DejTyp(true)));
                            if (kind) {
                                image.SetImageLong(b, (v & 0xFFFFFF) | (kind << 24));
                            }
                        }
                    } else {
                        // The whole code has to match here: rows of one channel share the ID and
                        // differ in the index in the top byte.
                        if (row.RowCode != v)
                            continue;
                        SetMBGridRow(g, r, row.Channel, row.Cells[1], -1, s, a);
                        matched = true;
                    }
                }
                // A slot of an unknown device gets a row of its own, which keeps its code and
                // sub-code for the next BuildRegImageFromGrids. A button slot with index 2, ID
                // 0x012345 and sub-code 0xA1 is named "#012345[00A1] as K5T_Btn_3".
                if (!matched) {
                    TGwGridRow row;
                    row.RowCode = v;
                    row.SubCode = s;
                    if (t == int32_t(GwObjType::RData))
                        row.Cells[1] = MBRowName(t, v, s, i, QString(), QString());
                    else if (t >= 4 && s >= 1)
                        row.Cells[1] = QStringLiteral("#") + Hex(id, 6) + QStringLiteral("[") + Hex(s, 4) +
                                       QStringLiteral("] as ") + GwGridPrefix(t) + QString::number(i + 1);
                    else
                        row.Cells[1] = QStringLiteral("#") + Hex(id, 6) + QStringLiteral(" as ") + GwGridPrefix(t) +
                                       QString::number(i + 1);
                    row.Cells[2] = QString::number(a);
                    const int32_t nr = g.AppendRow(row);
                    // Called for the time cell, which AppendRow doesn't fill; the empty text
                    // leaves the name as it is.
                    if (t == int32_t(GwObjType::RData))
                        SetMBGridRow(g, nr, nullptr, QString(), -1, s, a);
                    matched = true;
                }
                // Jumps over the whole slot, so its sub-code registers are not read as another row
                // code.
                if (t == int32_t(GwObjType::RData) && blk.ConfigStep >= 4)
                    step = blk.ConfigStep;
            }
        }
        b += step;
    }

    // The other object types: one row per object, holding its configuration words.
    TTRIPElement::ClearAll(other_.First, 0);
    // These rows hold the words of the types without a grid. BuildRegImageFromGrids clears the
    // whole range and needs them to write those words back.
    for (int32_t t = 1; t <= GwObjTypeMax; ++t) {
        if (IsGridType(t) || !map.HasCfgBlock(t))
            continue;
        for (int32_t i = 0; i < map.MBObj(t).Count; ++i) {
            auto *row = new TTRIPElement;
            row->MBType = t;
            row->MBIndex = i;
            row->Insert(other_.First, 0);
            row->ReadMBConfig(map, image, false);
        }
    }
}

// The grid has a single callback, so it serves one model at a time, and it must outlive the model,
// which holds a reference to it. A change of one cell resets the whole model.
TGwGridModel::TGwGridModel(TGwObjectGrid &grid, QObject *parent) : QAbstractTableModel(parent), grid_(grid)
{
    grid_.OnChange = [this] {
        beginResetModel();
        endResetModel();
    };
}

// The callback holds a pointer to this model; left in place, the next change of the grid would
// call a destroyed object.
TGwGridModel::~TGwGridModel() { grid_.OnChange = nullptr; }

int TGwGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : grid_.RowCount(); }

int TGwGridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : grid_.ColumnCount(); }

// Model rows count from 0 and grid rows from 1, hence the added one. Columns match the cells
// directly.
QVariant TGwGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= grid_.RowCount())
        return {};
    return grid_.Row(index.row() + 1).Cells[size_t(index.column())];
}

// Column 3 exists just in the received data grid, where "s" stands for seconds. The row number
// column has an empty caption.
QVariant TGwGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    switch (section) {
    case 1:
        return LngText(QStringLiteral("TRIP/Config/ModbusSheet/GridDevice"));
    case 2:
        return LngText(QStringLiteral("TRIP/Config/ModbusSheet/GridAddr"));
    case 3:
        return QStringLiteral("s");
    default:
        return QString();
    }
}
