/*
 * Builds two exports for an IP gateway: a register list, as a grid and as delimited text, and an
 * XML description of the gateway and its devices. For the list, GenerateMBExport walks kGroups and
 * lets the group writers fill the thirteen current values of one TListWriter, which copies the
 * selected columns into each row it adds. Those values stay until overwritten, so the order of
 * assignments decides what a row shows. The settings travel as a key text that can be compared
 * with the presets. The XML is put together line by line, and the last two functions turn either
 * text into file bytes.
 */
#include "devices/gateways/ip/GwExport.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/LinkRecord.h"
#include "model/Object.h"

#include <pugixml.hpp>

#include <sstream>

namespace {

// The width is a minimum: 0xE with two digits gives 0E, while 0xC03FE with two digits keeps all
// five.
QString Hex(uint32_t v, int digits) { return QString::number(v, 16).toUpper().rightJustified(digits, u'0'); }

// ---------------------------------------------------------------------------------------
// Settings

const std::array<QString, 3> kPresetTexts = {
    QStringLiteral("FF=\"CSV\" DL=\";\" SC=\"#0E\" OT=\"#C03FE\" CT=\"010204050607080B0C090D\""),
    QStringLiteral("FF=\"CSV\" DL=\";\" SC=\"#04\" OT=\"#C03FE\" CT=\"01050607080B0C090D\""),
    QStringLiteral("FF=\"CSV\" DL=\";\" SC=\"#08\" OT=\"#C03FE\" CT=\"01040506070B0C090D\""),
};
// Same order as kPresetTexts. SC 0E is App, ObjConfig and ObjState together (02 + 04 + 08), 04 and
// 08 are one section each. OT C03FE sets bits 1 to 9, 18 and 19, exactly the types in kGroups.
const std::array<QString, 3> kPresetCaptions = {
    QStringLiteral("All data (CSV)"),
    QStringLiteral("Registers with configuration (CSV)"),
    QStringLiteral("Registers with state (CSV)"),
};

// ---------------------------------------------------------------------------------------
// The register list

// The thirteen current values; a row copies them in the order of the listed columns.
enum Kind {
    // Counting starts at 1 because a kind of 0 ends the column list. The numbers are stored in the
    // CT text of saved settings, so renumbering would change which columns those settings select.
    KRow = 1,
    KGroup,
    KObject,
    KRegister,
    KAddress,
    KType,
    KAccess,
    KValue,
    KDesc,
    KNone,
    KRFID,
    KChannel,
    KDevType
};

// Type is both the bit number tested in OBJTypes and the key for the map's MBObj. A slot number is
// appended to Prefix to form the object name.
struct TObjGroup {
    int32_t Type;
    const char *Group;
    const char *Prefix;
};
// In the order the list writes them (data receivers before the virtual keyboard).
constexpr TObjGroup kGroups[] = {
    {1, "K5R8_Relay", "K5R8_"},     {2, "K5R_Roll", "K5Roll_"},    {3, "K5R_Dimm", "K5Dimm_"},
    {4, "K5T_Btn", "K5T_Btn_"},     {5, "K5T_C", "K5T_C_"},        {6, "K5T_P", "K5T_P_"},
    {7, "K5T_AV", "K5T_AV_"},       {18, "K5R_Data", "K5R_Data_"}, {8, "K5E_KBD", "K5EKBD_"},
    {9, "K5E_Percent", "K5EPerc_"}, {19, "K5T_Data", "K5T_Data"},
};

// Holds one set of current values and the rows made so far. Callers set values, call Row for the
// register itself, adjust what Row leaves alone, and then add the row or let it go.
class TListWriter {
public:
    explicit TListWriter(const TMBExportConfig &cfg) : cfg_(cfg)
    {
        // The columns are fixed here once, so the header and every later row have the same width.
        cols_ = MBExportColumns(cfg);
        QStringList head;
        for (int32_t k : cols_)
            head << MBExportColumnCaption(k);
        grid_.push_back(head);
    }
    void Clear() { v_.fill(QString()); }
    // Takes a Kind from 1 to 13 without checking it; kind 1 sits in element 0.
    QString &operator[](int k) { return v_[size_t(k - 1)]; }
    // Fills the five register values but adds nothing to the grid. The register name is built from
    // KObject, which must be set before. Group, description, channel, ID and device type carry
    // over from the previous row, while an omitted value empties the value cell.
    void Row(int32_t address, const QString &suffix, const char *type, const char *access, const QString &value = {})
    {
        (*this)[KAddress] = QString::number(address);
        (*this)[KRegister] = (*this)[KObject] + suffix;
        (*this)[KType] = QLatin1String(type);
        (*this)[KAccess] = QLatin1String(access);
        (*this)[KValue] = value;
    }
    // The header occupies row 0, so the grid's size is the number of the next row and the first
    // one gets 1. Rows that are filled but not added leave no gap.
    void Add()
    {
        (*this)[KRow] = QString::number(int32_t(grid_.size()));
        QStringList row;
        // A kind outside 1 to 13 still yields an empty cell, which keeps the row aligned with its
        // header.
        for (int32_t k : cols_)
            row << (k >= 1 && k <= MBExportColumnKinds ? v_[size_t(k - 1)] : QString());
        grid_.push_back(row);
    }
    void AddIfConfig()
    {
        if (cfg_.Sections & MBExportSection::ObjConfig)
            Add();
    }
    void AddIfState()
    {
        if (cfg_.Sections & MBExportSection::ObjState)
            Add();
    }
    // Moves the grid out, so this has to be the last call on a writer.
    TMBExportResult Finish()
    {
        TMBExportResult r;
        r.Grid = std::move(grid_);
        // With only the header present, an empty row of the same width is added, so that callers
        // find at least two rows.
        if (r.Grid.size() < 2)
            r.Grid.push_back(QStringList(QList<QString>(r.Grid[0].size())));
        const QString delim = MBExportDelimiter(cfg_.Delimiter);
        for (const QStringList &row : r.Grid) {
            for (const QString &cell : row)
                r.Text += MBExportCsvCell(cell, delim) + delim;
            r.Text += QLatin1Char('\n');
        }
        return r;
    }

private:
    // A reference: the configuration must outlive the writer.
    const TMBExportConfig &cfg_;
    std::vector<int32_t> cols_;
    std::array<QString, MBExportColumnKinds> v_;
    std::vector<QStringList> grid_;
};

QString DeviceType(TZRF8Element *e) { return e ? e->Nazev(63, false) : QStringLiteral("?"); }

void WriteApp(TListWriter &w, const TMBExportSource &src)
{
    const TGwRegImage &img = *src.Image;
    TZRF8Element *gw = src.Gateway;
    // Clears all values first, so each application row starts empty. It uses Add without a section
    // test, since GenerateMBExport has already checked the App section.
    const auto app = [&](int32_t addr, const char *name, const char *access, const QString &value,
                         const QString &desc) {
        w.Clear();
        w[KGroup] = QStringLiteral("App");
        w[KObject] = QLatin1String(name);
        w.Row(addr, QString(), "Word", access, value);
        w[KDesc] = desc;
        w[KRFID] = QStringLiteral("#") + Hex(uint32_t(gw ? gw->ID : 0) & 0xFFFFFF, 6);
        w[KDevType] = DeviceType(gw);
        w.Add();
    };
    // The register image wins; the version passed in counts only when register 92 is zero. An
    // image value of 0 with AppVersion 12 lists 12.
    const int32_t version = img[92] != 0 ? img[92] : src.AppVersion;
    app(92, "Version", "R", QString::number(version), gw ? gw->Nazev(-1, false) : QString());
    app(94, "Visible", "R/W", QString::number(img[94]), QString());
    app(96, "ModBus_adres", "R/W", QString::number(img[96]), QStringLiteral("IP: ") + src.IPText);
    app(98, "Zamek_1", "R", QString(), QString());
}

// One slot of a device block as its state rows need it.
struct TDeviceSlot {
    const TK5TRIPMBECfg &Block;
    int32_t Index;        // the slot's number in its block, from 0
    int32_t Data;         // its first data register
    int32_t Channels;     // the channel count its configuration word names
    bool All;             // rows for every slot and channel, used or not
    TZRF8Element *Device; // the project device it carries, none when unknown
    QString DeviceDesc;   // the description its configuration row got

    // Channels count from 0 here. Without a device the name is empty, which also wipes the
    // description of the row before.
    QString ChannelName(int32_t j) const { return Device ? Device->Nazev(j, false) : QString(); }
};

// The project device a slot carries, from the grid that maps devices to slots: receivers by
// their radio ID, sources by their channel's ID and the sub-code of the extended word. Its name
// and type go into the row.
TZRF8Element *FindSlotDevice(TListWriter &w, const TGwObjectGrid &grid, bool dest, uint32_t rfid, uint32_t ext,
                             int32_t channels)
{
    TZRF8Element *found = nullptr;
    if (dest) {
        // Set before the search, so a receiver that is not in the grid still shows the channel
        // count of its configuration word.
        w[KChannel] = QString::number(channels);
        // Grid rows count from 1, and the loop ends at the first match.
        for (int32_t r = 1; r <= grid.RowCount() && !found; ++r) {
            TZRF8Element *e = grid.Row(r).Element;
            if (e && uint32_t(e->ID & 0xFFFFFF) == rfid) {
                found = e;
                w[KDesc] = e->Nazev(-1, false);
                w[KDevType] = DeviceType(e);
            }
        }
        return found;
    }
    // Cleared first so that a source without a match does not show the previous slot's channel.
    // Description and type are not reset here; the caller replaces them when nothing is found.
    w[KChannel].clear();
    for (int32_t r = 1; r <= grid.RowCount() && !found; ++r) {
        const TGwGridRow &row = grid.Row(r);
        TZRF8Object *ch = row.Channel;
        // The ID alone is not enough, since several grid rows can differ only in their sub-code.
        // For blocks without an extended word ext is 0, so only rows with sub-code 0 match.
        if (ch && uint32_t(ch->ID & 0xFFFFFF) == rfid && row.SubCode == ext) {
            found = ch->Parent;
            w[KDesc] = ch->Nazev(false);
            w[KDevType] = DeviceType(ch->Parent);
            w[KChannel] = QStringLiteral("1");
        }
    }
    return found;
}

// The four output rows of a roller's or dimmer's channels.
void WriteChannelRows(TListWriter &w, const TDeviceSlot &s)
{
    for (int32_t j = 0; j < 4; ++j) {
        w.Row(s.Data + 1 + j, QStringLiteral("_") + QString::number(j + 1) + QStringLiteral("_out_state"), "Word",
              "R/W");
        w[KDesc] = s.ChannelName(j);
        w[KChannel] = QString::number(j + 1);
        // Register 0 of a slot is the error word, so output j needs register j + 1 to lie inside
        // DataStep: a step of 5 has room for all four outputs, a step of 4 for three. The row's
        // values are set even when it is not added, so callers must reset description and channel
        // afterwards.
        if (j + 1 < s.Block.DataStep && (j < s.Channels || s.All))
            w.AddIfState();
    }
}

// The state rows after a slot's error word, by object type.
void WriteSlotState(TListWriter &w, int32_t type, const TDeviceSlot &s)
{
    const TK5TRIPMBECfg &b = s.Block;
    const int32_t d = s.Data;
    // The block's steps decide which registers exist, so the same type can give more or fewer rows
    // depending on the map.
    switch (type) {
    case 1:
        w.Row(d + 1, QStringLiteral("_output_state"), "Word", "R/W");
        w[KChannel].clear();
        w.AddIfState();
        // Coils are numbered through the whole block: with CoilOffset 100, CoilStep 8 and slot
        // index 2, channel j = 3 is coil 100 + 16 + 3 = 119.
        for (int32_t j = 0; j < b.CoilStep; ++j) {
            w.Row(b.CoilOffset + b.CoilStep * s.Index + j, QStringLiteral("_") + QString::number(j + 1), "Coil", "R/W");
            w[KDesc] = s.ChannelName(j);
            w[KChannel] = QString::number(j + 1);
            if (j < s.Channels || s.All)
                w.AddIfState();
        }
        break;
    case 2:
        // A step of 2 leaves one word after the error word, a shared state. More than 4 leaves
        // room for one word per output. Steps of 3 and 4 add no rows here.
        if (b.DataStep == 2) {
            w.Row(d + 1, QStringLiteral("_out_state"), "Word", "R/W");
            w[KChannel] = QStringLiteral("1");
            w.AddIfState();
        } else if (b.DataStep > 4) {
            WriteChannelRows(w, s);
        }
        break;
    case 3:
        WriteChannelRows(w, s);
        w.Row(d + 5, QStringLiteral("_C_state"), "Word", "R");
        // WriteChannelRows has left the fourth channel's name and number behind, so the device
        // description is put back and the channel cleared.
        w[KDesc] = s.DeviceDesc;
        w[KChannel].clear();
        // The register at d + 5 belongs to this slot only if the step is at least 6; otherwise it
        // would be the next slot's.
        if (b.DataStep > 5)
            w.AddIfState();
        break;
    case 4:
        w.Row(d + 1, QStringLiteral("_btn_mask"), "Word", "R");
        w.AddIfState();
        break;
    case 5:
    case 6:
        // Both types share one layout: the reading at d + 1 and, if the step allows it, a second
        // word at d + 2. They differ only in the name of the first.
        w.Row(d + 1, type == 5 ? QStringLiteral("_contact_state") : QStringLiteral("_value"), "Word", "R");
        w.AddIfState();
        if (b.DataStep > 2) {
            w.Row(d + 2, QStringLiteral("_C_state"), "Word", "R");
            w.AddIfState();
        }
        break;
    case 7:
        // The value starts at d + 2; no row is written for d + 1.
        w.Row(d + 2, QStringLiteral("_value"), "Float", "R");
        w.AddIfState();
        break;
    case 18:
        // Lists every word after the error word: a step of 10 gives _Value_1 to _Value_9.
        for (int32_t k = 1; k < b.DataStep; ++k) {
            w.Row(d + k, QStringLiteral("_Value_") + QString::number(k), "Word", "R");
            w.AddIfState();
        }
        break;
    default:
        break;
    }
}

// A device block of the relay, roller, dimmer and source types.
void WriteDeviceObjects(TListWriter &w, const TMBExportConfig &cfg, const TMBExportSource &src, const TObjGroup &g)
{
    const TK5TRIPMBECfg &b = src.Map->MBObj(g.Type);
    const TGwRegImage &img = *src.Image;
    const bool all = (cfg.Sections & MBExportSection::AllObjects) != 0;
    // Types 1 to 3 are receivers, the rest sources. This decides how the device is looked up,
    // whether an extended word is read and what the channel column holds.
    const bool dest = g.Type <= 3;
    const bool hasExt = !dest;
    for (int32_t i = 0; i < b.Count; ++i) {
        const int32_t c = b.ConfigOffset + b.ConfigStep * i;
        const int32_t d = b.DataOffset + b.DataStep * i;
        const uint32_t word = img.GetImageLong(c);
        // The extended word is the second long of the configuration, two registers after the
        // first, so it is read only when the step covers four registers.
        const uint32_t ext = hasExt && b.ConfigStep >= 4 ? img.GetImageLong(c + 2) : 0;
        // Zero means an unused slot, and a word with its top bit set is negative as a signed
        // number and skipped too. AllObjects lists both.
        if (int32_t(word) <= 0 && !all)
            continue;
        // The low 24 bits are the radio ID, bits 24 to 30 the channel count: 0x04012345 gives ID
        // 012345 and 4 channels.
        const uint32_t rfid = word & 0xFFFFFF;
        const int32_t channels = int32_t((word >> 24) & 0x7F);
        w[KObject] = QLatin1String(g.Prefix) + QString::number(i + 1);
        w.Row(c, QStringLiteral("_config"), "Long", "R", QStringLiteral("#") + Hex(word, 8));
        w[KRFID] = QStringLiteral("#") + Hex(rfid, 6);

        TZRF8Element *found = FindSlotDevice(w, src.Grids->Grid(g.Type), dest, rfid, ext, channels);
        // Replaces whatever the previous slot left in these two cells. An unknown ID 012345 in the
        // first relay slot reads "#012345 as K5R8_1".
        if (!found) {
            w[KDesc] = w[KRFID] + QStringLiteral(" as ") + w[KObject];
            w[KDevType] = QStringLiteral("?");
        }
        // Built before any state row, because those rows overwrite the description and DeviceDesc
        // has to keep the one chosen here.
        const TDeviceSlot slot{b, i, d, channels, all, found, w[KDesc]};
        w.AddIfConfig();
        if (hasExt && b.ConfigStep > 3) {
            w.Row(c + 2, QStringLiteral("_ext_config"), "Long", "R", QStringLiteral("#") + Hex(ext, 8));
            w.AddIfConfig();
        }
        // The channel count belongs to the receiver's configuration row only; a source keeps its
        // "1" for the rows that follow.
        if (dest)
            w[KChannel].clear();
        w.Row(d, QStringLiteral("_error"), "Word", "R");
        w.AddIfState();
        WriteSlotState(w, g.Type, slot);
    }
}

// The gateway's own senders: keyboard, percent and data channels under its objects 1, 2 and 3.
void WriteGatewayObjects(TListWriter &w, const TMBExportSource &src, const TObjGroup &g)
{
    const TK5TRIPMBECfg &b = src.Map->MBObj(g.Type);
    const int32_t objIndex = g.Type == 8 ? 1 : g.Type == 9 ? 2 : 3;
    TZRF8Object *obj = src.Gateway ? src.Gateway->ObjectOfIndex(objIndex) : nullptr;
    // Type and ID are the same for the whole block, so they are set once and carried into each row
    // of the loop below. Without the gateway object the type is "?" and the ID empty.
    w[KDevType] = obj ? DeviceType(src.Gateway) : QStringLiteral("?");
    w[KRFID] = obj ? QStringLiteral("#") + Hex(uint32_t(obj->ID) & 0xFFFFFF, 6) : QString();
    for (int32_t i = 0; i < b.Count; ++i) {
        const int32_t d = b.DataOffset + b.DataStep * i;
        // The first data channel has no number: K5T_Data, then K5T_Data2, K5T_Data3 and so on.
        w[KObject] =
            g.Type == 19 && i == 0 ? QLatin1String(g.Prefix) : QLatin1String(g.Prefix) + QString::number(i + 1);
        w[KChannel] = QString::number(i + 1);
        if (g.Type == 8) {
            w.Row(d, QStringLiteral("_Button_mask"), "Word", "W");
            w[KDesc] = w[KObject];
            // The keyboard grid holds the address as text, so the register number is compared in
            // decimal form. Without a matching row the object name stays as the description.
            const QString addr = QString::number(d);
            for (const auto &row : src.KbdRows)
                if (row[4] == addr) {
                    w[KDesc] = row[3];
                    break;
                }
            w.AddIfState();
            continue;
        }
        // Rows are looked up by type and a channel number from 1. The cast only satisfies the
        // parameter type; the row found is just read for its description.
        const TTRIPElement *row = TTRIPElement::FindRow(const_cast<TTRIPElement *>(src.Rows), g.Type, i + 1);
        const QString desc = row ? row->Popis : w[KObject];
        if (g.Type == 9) {
            w.Row(d, QStringLiteral("_value"), "Word", "W");
            // Set once for both registers of the channel, as Row does not touch the description.
            w[KDesc] = desc;
            w.AddIfState();
            w.Row(d + 1, QStringLiteral("_transmit"), "Word", "W");
            w.AddIfState();
            continue;
        }
        w.Row(d, QStringLiteral("_Index"), "Word", "W", QStringLiteral("#0000"));
        w[KDesc] = desc;
        w.AddIfState();
        // A data channel is written as eleven registers: the index at d, nine values at d + 1 to d
        // + 9 and the transmit register at d + 10. Only the first and last show a value.
        for (int32_t k = 1; k <= 9; ++k) {
            w.Row(d + k, QStringLiteral("_Value_") + QString::number(k), "Word", "W");
            w.AddIfState();
        }
        w.Row(d + 10, QStringLiteral("_Transmit"), "Word", "W", QStringLiteral("#0001"));
        w.AddIfState();
    }
}

// ---------------------------------------------------------------------------------------
// The PLC description

// One element on one line, escaped by pugixml.
QString XmlLine(const pugi::xml_node &node)
{
    // The raw format adds no indentation or line breaks; callers supply both. The printed bytes
    // are UTF-8, which is what fromStdString expects.
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    return QString::fromStdString(out.str());
}

// A field left at -1 gives no attribute. The fields are 64 bits wide so that a 32-bit ID with its
// top bit set stays positive and cannot be mistaken for an absent one.
struct TChannelAttrs {
    int64_t ID = -1, Index = -1, ObjType = -1, MsgType = -1, Code = -1, Cfg = -1;
};

QString ChannelLine(const TChannelAttrs &a, const QString &text)
{
    pugi::xml_document doc;
    pugi::xml_node ch = doc.append_child("Channel");
    const auto hex = [](int64_t v, int digits) {
        return (QStringLiteral("#") + QString::number(v, 16).toUpper().rightJustified(digits, u'0')).toStdString();
    };
    // ID and Cfg are also left out when 0, unlike the other attributes, where 0 is a real value
    // and gets written.
    if (a.ID > 0)
        ch.append_attribute("ID").set_value(hex(a.ID, 6).c_str());
    if (a.Index >= 0)
        ch.append_attribute("Index").set_value(QString::number(a.Index).toStdString().c_str());
    if (a.ObjType >= 0)
        ch.append_attribute("ObjType").set_value(hex(a.ObjType, 2).c_str());
    if (a.MsgType >= 0)
        ch.append_attribute("MsgType").set_value(hex(a.MsgType, 2).c_str());
    if (a.Code >= 0)
        ch.append_attribute("Code").set_value(hex(a.Code, 4).c_str());
    if (a.Cfg > 0)
        ch.append_attribute("Cfg").set_value(hex(a.Cfg, 2).c_str());
    ch.text().set(text.toStdString().c_str());
    return QStringLiteral("    ") + XmlLine(ch);
}

// Returns only the start tag, as the channels follow on lines of their own. The caller has to
// write the closing tag.
QString DeviceStart(int64_t id, int32_t channels)
{
    pugi::xml_document doc;
    pugi::xml_node d = doc.append_child("Device");
    d.append_attribute("ID").set_value(
        (QStringLiteral("#") + QString::number(id, 16).toUpper().rightJustified(6, u'0')).toStdString().c_str());
    d.append_attribute("ChannelCount").set_value(channels);
    d.append_child(pugi::node_pcdata).set_value("x"); // keeps the start tag open
    QString line = XmlLine(d);
    // Cuts the placeholder text together with the end tag. Without that child pugixml would write
    // an empty element closed in itself, and there would be no open tag to keep.
    line.chop(int(QStringLiteral("x</Device>").size()));
    return QStringLiteral("  ") + line;
}

QString DeviceName(const QString &name)
{
    pugi::xml_document doc;
    pugi::xml_node n = doc.append_child("DeviceName");
    n.text().set(name.toStdString().c_str());
    return QStringLiteral("    ") + XmlLine(n);
}

// Writes one line per sub-channel, all with the ID and index of the object they hang on; the code
// and type tell them apart.
void SubChannelLines(QStringList &out, const TZRF8Object &o, int32_t msgType)
{
    for (const TZRF8SubChannel *s = o.SubChannel; s; s = s->Dalsi) {
        TChannelAttrs a;
        a.ID = uint32_t(o.ID);
        a.Index = o.Index;
        // The stored type holds two things: the low byte is the object type, the bits above it the
        // configuration. 0x0312 gives ObjType #12 and Cfg #03, while 0x0012 gives no Cfg at all.
        a.ObjType = s->ObjType & 0xFF;
        a.MsgType = msgType;
        a.Code = s->Code;
        a.Cfg = (uint32_t(s->ObjType) >> 8);
        out << ChannelLine(a, s->Popis);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------

QString ExportConfigToText(const TMBExportConfig &cfg)
{
    // Key order and number format must stay fixed, because MBExportPresetOfStoredText compares
    // whole texts.
    QString text;
    AttrListAdd(text, QStringLiteral("FF"), cfg.FileFormat);
    AttrListAdd(text, QStringLiteral("DL"), cfg.Delimiter);
    AttrListAdd(text, QStringLiteral("SC"), QStringLiteral("#") + Hex(cfg.Sections, 2));
    AttrListAdd(text, QStringLiteral("OT"), QStringLiteral("#") + Hex(cfg.OBJTypes, 2));
    QString ct;
    // Each kind takes exactly two hex digits, so 13 becomes 0D; the reader relies on that width.
    for (int32_t k : MBExportColumns(cfg))
        ct += Hex(uint32_t(k) & 0xFF, 2);
    AttrListAdd(text, QStringLiteral("CT"), ct);
    return text;
}

TMBExportConfig ExportConfigFromText(const QString &text)
{
    TMBExportConfig cfg;
    const QString ff = AttrListValue(text, QStringLiteral("FF"));
    if (!ff.isEmpty())
        cfg.FileFormat = ff;
    const QString dl = AttrListValue(text, QStringLiteral("DL"));
    if (!dl.isEmpty())
        cfg.Delimiter = dl;
    cfg.Sections = uint32_t(HexOrIntStrToIntDef(AttrListValue(text, QStringLiteral("SC")), 0));
    cfg.OBJTypes = uint32_t(HexOrIntStrToIntDef(AttrListValue(text, QStringLiteral("OT")), 0));
    const QString ct = AttrListValue(text, QStringLiteral("CT"));
    // Reads two digits at a time for at most 20 columns and ignores a single digit left at the
    // end. A pair that is not hex becomes 0, which ends the column list there.
    for (int i = 0; i < MBExportColumnsMax && ct.size() >= 2 * i + 2; ++i) {
        bool ok = false;
        const int v = ct.mid(2 * i, 2).toInt(&ok, 16);
        cfg.ColType[size_t(i)] = ok ? v : 0;
    }
    return cfg;
}

const std::array<QString, 3> &MBExportPresetTexts() { return kPresetTexts; }
const std::array<QString, 3> &MBExportPresetCaptions() { return kPresetCaptions; }

int32_t MBExportPresetOfStoredText(const QString &stored)
{
    if (stored.isEmpty())
        return 1;
    int32_t preset = 0;
    // Each preset goes through the reader and the writer first, so both sides of the comparison
    // have the writer's format. The loop runs on after a match, so a later equal preset wins.
    for (int32_t p = 1; p <= 3; ++p)
        if (ExportConfigToText(ExportConfigFromText(kPresetTexts[size_t(p - 1)])) == stored)
            preset = p;
    return preset;
}

std::vector<int32_t> MBExportColumns(const TMBExportConfig &cfg)
{
    std::vector<int32_t> out;
    // Kinds after the first zero are dropped even if set: 1, 2, 0, 5 gives the columns 1 and 2.
    for (int32_t k : cfg.ColType) {
        if (k <= 0)
            break;
        out.push_back(k);
    }
    return out;
}

QString MBExportColumnCaption(int32_t kind)
{
    return LngText(QStringLiteral("TRIP/Config/ExpSheet/MBColType") + QString::number(kind));
}

QString MBExportDelimiter(const QString &typed)
{
    QString out;
    QString rest = typed;
    for (;;) {
        // Searches for the two typed characters, a backslash and a t, not for a real TAB.
        const qsizetype at = rest.indexOf(QStringLiteral("\\t"));
        if (at < 0)
            break;
        out += rest.left(at) + QLatin1Char('\t');
        // Continues behind the two characters and keeps at most 200 of those that follow.
        rest = rest.mid(at + 2, 200);
    }
    return out + rest;
}

QString MBExportCsvCell(const QString &cell, const QString &delimiter)
{
    QString c = cell;
    // Done before the quoting test, so the apostrophe ends up inside the quotes: with the
    // delimiter ; the cell =1;2 becomes "'=1;2". Negative numbers get it too, -5 is written as
    // '-5.
    if (!c.isEmpty() && (c[0] == u'=' || c[0] == u'+' || c[0] == u'-' || c[0] == u'@'))
        c.prepend(QLatin1Char('\''));
    // A cell that holds any character of the delimiter, a quote or a line break is quoted.
    bool quote = c.contains(QLatin1Char('"')) || c.contains(QLatin1Char('\n')) || c.contains(QLatin1Char('\r'));
    for (QChar d : delimiter)
        quote = quote || c.contains(d);
    if (!quote)
        return c;
    // Inner quotes are doubled before the outer pair is added; the other way round the enclosing
    // quotes would be doubled as well.
    c.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + c + QLatin1Char('"');
}

TMBExportResult GenerateMBExport(const TMBExportConfig &cfg, const TMBExportSource &src)
{
    TListWriter w(cfg);
    // Without map, image or grids the result is the header and one empty row, with both flags
    // false.
    if (!src.Map || !src.Image || !src.Grids)
        return w.Finish();
    if (cfg.Sections & MBExportSection::App)
        WriteApp(w, src);
    bool eperc = false, tdata = false;
    for (const TObjGroup &g : kGroups) {
        // A group needs its type's bit in OBJTypes and at least one slot in the map.
        if ((cfg.OBJTypes & (1u << g.Type)) == 0 || src.Map->MBObj(g.Type).Count <= 0)
            continue;
        // Within a group values carry over from row to row on purpose; between groups they must
        // not, or one group's device data would show up in the next.
        w.Clear();
        w[KGroup] = QLatin1String(g.Group);
        if (g.Type == 8 || g.Type == 9 || g.Type == 19)
            WriteGatewayObjects(w, src, g);
        else
            WriteDeviceObjects(w, cfg, src, g);
        eperc = eperc || g.Type == 9;
        tdata = tdata || g.Type == 19;
    }
    // Finish creates the result, so the two flags can only be entered after it.
    TMBExportResult r = w.Finish();
    r.WroteEPerc = eperc;
    r.WroteTData = tdata;
    return r;
}

QString BuildPlcExportXml(TZRF8Element &gw, const TZRF8Elements &elements)
{
    QStringList out;
    out << QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1250\"?>")
        << QStringLiteral("<Corvane type=\"K5TRIP-1.0\">") << QStringLiteral("<Local>");
    // The cast to unsigned keeps an ID with its top bit set from turning negative when it is
    // widened to 64 bits.
    out << DeviceStart(uint32_t(gw.ID), gw.ObjNum) << DeviceName(gw.Nazev(-1, false));
    for (TZRF8Object *o = gw.Objects; o; o = o->Dalsi) {
        const int32_t msg = gw.DejTyp(o, false);
        TChannelAttrs a;
        a.ID = uint32_t(o->ID);
        a.Index = o->Index;
        a.ObjType = o->ObjType;
        a.MsgType = msg;
        out << ChannelLine(a, gw.Nazev(o->Index, false));
        // Only the gateway's object 1 has its sub-channels listed after its own line.
        if (o->Index == 1)
            SubChannelLines(out, *o, msg);
    }
    out << QStringLiteral("  </Device>") << QStringLiteral("</Local>") << QStringLiteral("<Dest>");
    const int32_t gwID = gw.ID & 0xFFFFFF;
    for (TZRF8Element *e : elements) {
        for (TZRF8TxRec *t = e->PrvniTx; t; t = t->Dalsi) {
            // A device counts as driven by the gateway when a transmit record carries the
            // gateway's ID in its low 24 bits and a message type whose low four bits are 0x0D.
            if ((t->GetID() & 0xFFFFFF) != gwID || (t->GetMsgType() & 0x0F) != 0x0D)
                continue;
            out << DeviceStart(uint32_t(e->ID), e->ObjNum) << DeviceName(e->Nazev(-1, false));
            for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
                // Driven devices are described by index and type only; ID and message type stay at
                // -1 and are left out.
                TChannelAttrs a;
                a.Index = o->Index;
                a.ObjType = o->ObjType;
                out << ChannelLine(a, e->Nazev(o->Index, false));
            }
            out << QStringLiteral("  </Device>");
        }
    }
    out << QStringLiteral("</Dest>") << QStringLiteral("<Listen>");
    for (TZRF8Element *e : elements) {
        // All three conditions must hold: the device is in array 15, it only transmits, and it is
        // not the gateway itself, which the Local part already describes.
        if (!e->IsInArray(15) || e->CMDIMode != CMDIModes::TxOnly || e->ID == gw.ID)
            continue;
        // The channel count comes from IDNum here, while the Local and Dest parts use ObjNum.
        out << DeviceStart(uint32_t(e->ID), e->IDNum) << DeviceName(e->Nazev(-1, false));
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
            const int32_t msg = e->DejTyp(o, false);
            TChannelAttrs a;
            a.ID = uint32_t(o->ID);
            a.Index = o->Index;
            a.MsgType = msg;
            out << ChannelLine(a, e->Nazev(o->Index, false));
            // Sub-channels are listed for message types 1 and 3 only, here for any object index.
            if (msg == 1 || msg == 3)
                SubChannelLines(out, *o, msg);
        }
        out << QStringLiteral("  </Device>");
    }
    out << QStringLiteral("</Listen>") << QStringLiteral("</Corvane>");
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QByteArray PlcExportFileBytes(const QString &xmlText)
{
    QString t = xmlText;
    // Expects bare LF line ends, as BuildPlcExportXml makes them; a CR already present would be
    // doubled.
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // The code page has to match the encoding named in the XML declaration, or accented names
    // would be read wrongly.
    return StrToAnsi(t, 1250);
}

QByteArray MBExportFileBytes(const QString &text)
{
    QString t = text;
    // Line breaks inside quoted cells are converted along with the row ends.
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return StrToAnsi(t, 0);
}
