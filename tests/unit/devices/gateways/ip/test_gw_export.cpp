// The gateway's exports: the register list's settings text and presets, the lines it writes for a
// relay block (configured and unconfigured objects, coils, the "as" fallback), cells that would
// break a CSV file or run as formulas, and the PLC description built so that any name stays
// well-formed XML in windows-1250.
#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "devices/gateways/ip/GwExport.h"
#include "gw_test_util.h"
#include "model/LinkRecord.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

namespace {

// The cells of a CSV text read back as a spreadsheet reads them (RFC 4180, one delimiter text
// after every cell).
std::vector<QStringList> ParseCsv(const QString &text, const QString &delim)
{
    std::vector<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                cell += c, ++i;
            else if (c == u'"')
                quoted = false;
            else
                cell += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (text.mid(i, delim.size()) == delim) {
            row << cell;
            cell.clear();
            i += delim.size() - 1;
        } else if (c == u'\n') {
            rows.push_back(row);
            row.clear();
        } else {
            cell += c;
        }
    }
    return rows;
}

// A project device that keeps names.
TZRF8Element *AddNamed(TZRF8Elements &list, int32_t id, std::initializer_list<int32_t> types, const QString &name)
{
    TZRF8Element *e = AddDevice(list, id, types);
    e->MemOBJName.Mem.assign(size_t(32 * (1 + e->ObjNum)), 0);
    e->MemOBJName.Length = int32_t(e->MemOBJName.Mem.size());
    e->NastavNazev(-1, name);
    return e;
}

// A map of one relay block: two objects with two configuration registers each and eight coils.
TK5TRIPCfgRegMap RelayMap()
{
    TK5TRIPCfgRegMap m;
    TK5TRIPMBECfg &b = m.MBObj(1);
    b.Typ = 1;
    b.Count = 2;
    b.ConfigOffset = 100;
    b.ConfigStep = 2;
    b.DataOffset = 1000;
    b.DataStep = 2;
    b.CoilOffset = 0;
    b.CoilStep = 8;
    return m;
}

class GwExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto texts = std::make_unique<pugi::xml_document>();
        texts->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng");
        LngSetDocument(std::move(texts));
        gateway_ = AddNamed(list_, 0xE00040, {1, 104, 92, 25}, QStringLiteral("Gateway"));
        relay_ = AddNamed(list_, 0x210100, {1, 1, 1}, QStringLiteral("Hall relays"));
        for (int j = 0; j < 3; ++j)
            relay_->NastavNazev(j, QStringLiteral("Lamp %1").arg(j + 1));
        image_[92] = 24;
        image_[96] = 1;
        image_.SetImageLong(100, (3u << 24) | 0x210100);
        TGwGridRow row;
        row.Element = relay_;
        grids_.Grid(1).AppendRow(row);
        src_.Map = &map_;
        src_.Image = &image_;
        src_.Grids = &grids_;
        src_.Gateway = gateway_;
        src_.IPText = QStringLiteral("192.168.1.10");
    }
    void TearDown() override { LngSetDocument(nullptr); }
    TMBExportResult Run(const TMBExportConfig &cfg) { return GenerateMBExport(cfg, src_); }
    static QStringList Names(const TMBExportResult &r, int col)
    {
        QStringList out;
        for (size_t i = 1; i < r.Grid.size(); ++i)
            out << r.Grid[i].value(col);
        return out;
    }

    TZRF8Elements list_;
    TZRF8Element *gateway_ = nullptr;
    TZRF8Element *relay_ = nullptr;
    TK5TRIPCfgRegMap map_ = RelayMap();
    TGwRegImage image_;
    TGwObjectGrids grids_;
    TMBExportSource src_;
};

} // namespace

TEST(GwExportSettings, PresetsTextsAndRestoring)
{
    // Preset 1 is application, configuration and state registers of all eleven types.
    const TMBExportConfig all = ExportConfigFromText(MBExportPresetTexts()[0]);
    EXPECT_EQ(all.FileFormat, QStringLiteral("CSV"));
    EXPECT_EQ(all.Delimiter, QStringLiteral(";"));
    EXPECT_EQ(all.Sections, 0x0Eu);
    EXPECT_EQ(all.OBJTypes, 0xC03FEu);
    EXPECT_EQ(MBExportColumns(all), (std::vector<int32_t>{1, 2, 4, 5, 6, 7, 8, 11, 12, 9, 13}));
    for (const QString &p : MBExportPresetTexts())
        EXPECT_EQ(ExportConfigToText(ExportConfigFromText(p)), p);

    // Keys read in any order are written FF, DL, SC, OT, CT; SC and OT may be decimal.
    const TMBExportConfig mixed = ExportConfigFromText(QStringLiteral("CT=0105 OT=\"6\" SC=12 DL=\"\\t;\" FF=CSV"));
    EXPECT_EQ(ExportConfigToText(mixed), QStringLiteral("FF=\"CSV\" DL=\"\\t;\" SC=\"#0C\" OT=\"#06\" CT=\"0105\""));
    // Without CT no columns; an odd tail and a bad pair give nothing and 0.
    EXPECT_TRUE(MBExportColumns(ExportConfigFromText(QStringLiteral("FF=\"CSV\" SC=\"#0E\""))).empty());
    const TMBExportConfig bad = ExportConfigFromText(QStringLiteral("CT=\"01ZZ0\""));
    EXPECT_EQ(bad.ColType[0], 1);
    EXPECT_EQ(bad.ColType[1], 0);

    // Restoring: a text equal to preset 2 selects it, another text the user's own, none preset 1.
    EXPECT_EQ(MBExportPresetOfStoredText(MBExportPresetTexts()[1]), 2);
    EXPECT_EQ(MBExportPresetOfStoredText(ExportConfigToText(mixed)), 0);
    EXPECT_EQ(MBExportPresetOfStoredText(QString()), 1);
}

TEST(GwExportSettings, DelimiterAndCells)
{
    EXPECT_EQ(MBExportDelimiter(QStringLiteral("\\t;")), QStringLiteral("\t;"));
    EXPECT_EQ(MBExportDelimiter(QStringLiteral(";")), QStringLiteral(";"));
    struct Case {
        const char *cell, *out;
    };
    const Case cases[] = {
        {"Hall", "Hall"},
        {"Hall; east", "\"Hall; east\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"=SUM(A1:A9)", "'=SUM(A1:A9)"},
        {"+1", "'+1"},
        {"-cmd", "'-cmd"},
        {"@x", "'@x"},
        {"#000000 as K5R8_2", "#000000 as K5R8_2"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MBExportCsvCell(QString::fromUtf8(c.cell), QStringLiteral(";")), QString::fromUtf8(c.out)) << c.cell;
}

TEST_F(GwExport, AllDataListsAppAndTheConfiguredRelayWithItsChannelsOnly)
{
    const TMBExportResult r = Run(ExportConfigFromText(MBExportPresetTexts()[0]));
    // Columns 1, 2, 4, 5, 6, 7, 8, 11, 12, 9, 13: register name is column 2, address 3, value 6.
    EXPECT_EQ(Names(r, 2), (QStringList{"Version", "Visible", "ModBus_adres", "Zamek_1", "K5R8_1_config",
                                        "K5R8_1_error", "K5R8_1_output_state", "K5R8_1_1", "K5R8_1_2", "K5R8_1_3"}));
    const QStringList version = r.Grid[1];
    EXPECT_EQ(version[0], QStringLiteral("1"));
    EXPECT_EQ(version[1], QStringLiteral("App"));
    EXPECT_EQ(version[3], QStringLiteral("92"));
    EXPECT_EQ(version[6], QStringLiteral("24"));
    EXPECT_EQ(version[7], QStringLiteral("#E00040"));
    EXPECT_EQ(version[9], QStringLiteral("Gateway"));
    EXPECT_EQ(r.Grid[3][9], QStringLiteral("IP: 192.168.1.10"));
    const QStringList config = r.Grid[5];
    EXPECT_EQ(config[1], QStringLiteral("K5R8_Relay"));
    EXPECT_EQ(config[3], QStringLiteral("100"));
    EXPECT_EQ(config[4], QStringLiteral("Long"));
    EXPECT_EQ(config[6], QStringLiteral("#03210100"));
    EXPECT_EQ(config[7], QStringLiteral("#210100"));
    EXPECT_EQ(config[8], QStringLiteral("3"));
    EXPECT_EQ(config[9], QStringLiteral("Hall relays"));
    // The error row carries the device; the coils name their channels.
    EXPECT_EQ(r.Grid[6][3], QStringLiteral("1000"));
    EXPECT_EQ(r.Grid[6][8], QString());
    EXPECT_EQ(r.Grid[6][9], QStringLiteral("Hall relays"));
    const QStringList coil3 = r.Grid[10];
    EXPECT_EQ(coil3[3], QStringLiteral("2"));
    EXPECT_EQ(coil3[4], QStringLiteral("Coil"));
    EXPECT_EQ(coil3[5], QStringLiteral("R/W"));
    EXPECT_EQ(coil3[8], QStringLiteral("3"));
    EXPECT_EQ(coil3[9], QStringLiteral("Lamp 3"));
    // Every line, header too, ends with the delimiter.
    const QStringList lines = r.Text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 11);
    for (const QString &l : lines)
        EXPECT_TRUE(l.endsWith(QLatin1Char(';'))) << l.toStdString();
    // The file: CR LF, the ANSI code page, no byte-order mark.
    const QByteArray bytes = MBExportFileBytes(r.Text);
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(bytes.count("\r\n"), 11);
}

TEST_F(GwExport, AllObjectsAddsUnconfiguredSlotsAndEveryCoil)
{
    TMBExportConfig cfg = ExportConfigFromText(MBExportPresetTexts()[0]);
    cfg.Sections = 0x1E;
    const TMBExportResult r = Run(cfg);
    const QStringList names = Names(r, 2);
    EXPECT_TRUE(names.contains(QStringLiteral("K5R8_1_8")));
    const qsizetype second = names.indexOf(QStringLiteral("K5R8_2_config"));
    ASSERT_GE(second, 0);
    const QStringList row = r.Grid[size_t(second + 1)];
    EXPECT_EQ(row[6], QStringLiteral("#00000000"));
    EXPECT_EQ(row[7], QStringLiteral("#000000"));
    EXPECT_EQ(row[9], QStringLiteral("#000000 as K5R8_2"));
    EXPECT_EQ(row[10], QStringLiteral("?"));
    EXPECT_TRUE(names.contains(QStringLiteral("K5R8_2_8")));
}

TEST_F(GwExport, OddColumnsEmptyOutputAndNamesThatWouldBreakTheFile)
{
    // Kind 10 is always empty; kind 14 has no text of its own.
    TMBExportConfig cfg =
        ExportConfigFromText(QStringLiteral("FF=CSV DL=\"\\t;\" SC=\"#04\" OT=\"#02\" CT=\"090A0E\""));
    relay_->NastavNazev(-1, QStringLiteral("=HYPERLINK(\"x\"); room\nB"));
    TMBExportResult r = Run(cfg);
    ASSERT_EQ(r.Grid[0].size(), 3);
    EXPECT_EQ(r.Grid[0][2], QStringLiteral("???"));
    ASSERT_EQ(r.Grid.size(), 2u);
    EXPECT_EQ(r.Grid[1][1], QString());
    EXPECT_EQ(r.Grid[1][2], QString());
    // Read back as a spreadsheet does: the name stays in its one cell, defused.
    const std::vector<QStringList> back = ParseCsv(r.Text, QStringLiteral("\t;"));
    ASSERT_EQ(back.size(), 2u);
    ASSERT_EQ(back[1].size(), 3);
    EXPECT_EQ(back[1][0], QStringLiteral("'=HYPERLINK(\"x\"); room\nB"));

    // No data row: the header and one line of delimiters.
    cfg.OBJTypes = 0;
    r = Run(cfg);
    const QStringList lines = r.Text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], QStringLiteral("\t;\t;\t;"));
}

TEST_F(GwExport, GatewaySendersTakeTheirDescriptions)
{
    TK5TRIPMBECfg &kbd = map_.MBObj(8);
    kbd.Typ = 8;
    kbd.Count = 2;
    kbd.DataOffset = 2000;
    kbd.DataStep = 1;
    TK5TRIPMBECfg &td = map_.MBObj(19);
    td.Typ = 19;
    td.Count = 2;
    td.DataOffset = 3000;
    td.DataStep = 11;
    src_.KbdRows.push_back({QStringLiteral("1"), QStringLiteral("#0001"), QStringLiteral("4"),
                            QStringLiteral("Door panel"), QStringLiteral("2001")});
    TTRIPElementList rows;
    TTRIPElement *t = new TTRIPElement;
    t->MBType = 19;
    t->Popis = QStringLiteral("Meter");
    t->Insert(rows.First, 2);
    src_.Rows = rows.First;
    const TMBExportResult r = Run(ExportConfigFromText(MBExportPresetTexts()[2]));
    // State preset: columns 1, 4, 5, 6, 7, 11, 12, 9, 13.
    const QStringList names = Names(r, 1);
    const auto row = [&](const char *name) { return r.Grid[size_t(names.indexOf(QLatin1String(name)) + 1)]; };
    EXPECT_EQ(row("K5EKBD_1_Button_mask")[7], QStringLiteral("K5EKBD_1"));
    EXPECT_EQ(row("K5EKBD_2_Button_mask")[7], QStringLiteral("Door panel"));
    EXPECT_EQ(row("K5EKBD_2_Button_mask")[5],
              QStringLiteral("#") +
                  QString::number(gateway_->ObjectOfIndex(1)->ID, 16).toUpper().rightJustified(6, u'0'));
    EXPECT_EQ(row("K5T_Data_Index")[7], QStringLiteral("K5T_Data"));
    EXPECT_EQ(row("K5T_Data2_Index")[7], QStringLiteral("Meter"));
    EXPECT_EQ(row("K5T_Data2_Transmit")[2], QStringLiteral("3021"));
    EXPECT_TRUE(names.contains(QStringLiteral("K5T_Data2_Value_9")));
}

// Each slot kind beside the relays lists its rows at the registers of its block: the second slot of
// a block (configuration from ConfigOffset + ConfigStep, data from DataOffset + DataStep) with
// the rows, types and access the register list gives that kind. "name address type access" per
// row, in the list's order; the slot before it is not configured and gives no row.
TEST_F(GwExport, EachSlotKindListsItsRowsAtItsRegisters)
{
    struct Case {
        const char *name;
        int32_t type, configStep, dataStep;
        uint32_t word; // the second slot's configuration word (channel count in bits 24..30)
        QStringList rows;
    };
    // Configuration registers 200 + ConfigStep, data registers 2000 + DataStep.
    const Case cases[] = {
        {"roller, one output word",
         2,
         2,
         2,
         0x01240100u,
         {"K5Roll_2_config 202 Long R", "K5Roll_2_error 2002 Word R", "K5Roll_2_out_state 2003 Word R/W"}},
        {"roller, two of four channels",
         2,
         2,
         5,
         0x02240100u,
         {"K5Roll_2_config 202 Long R", "K5Roll_2_error 2005 Word R", "K5Roll_2_1_out_state 2006 Word R/W",
          "K5Roll_2_2_out_state 2007 Word R/W"}},
        {"dimmer, four channels",
         3,
         2,
         6,
         0x04280100u,
         {"K5Dimm_2_config 202 Long R", "K5Dimm_2_error 2006 Word R", "K5Dimm_2_1_out_state 2007 Word R/W",
          "K5Dimm_2_2_out_state 2008 Word R/W", "K5Dimm_2_3_out_state 2009 Word R/W",
          "K5Dimm_2_4_out_state 2010 Word R/W", "K5Dimm_2_C_state 2011 Word R"}},
        {"button",
         4,
         4,
         2,
         0x00400100u,
         {"K5T_Btn_2_config 204 Long R", "K5T_Btn_2_ext_config 206 Long R", "K5T_Btn_2_error 2002 Word R",
          "K5T_Btn_2_btn_mask 2003 Word R"}},
        {"contact",
         5,
         4,
         3,
         0x00840100u,
         {"K5T_C_2_config 204 Long R", "K5T_C_2_ext_config 206 Long R", "K5T_C_2_error 2003 Word R",
          "K5T_C_2_contact_state 2004 Word R", "K5T_C_2_C_state 2005 Word R"}},
        {"percent",
         6,
         4,
         3,
         0x00840100u,
         {"K5T_P_2_config 204 Long R", "K5T_P_2_ext_config 206 Long R", "K5T_P_2_error 2003 Word R",
          "K5T_P_2_value 2004 Word R", "K5T_P_2_C_state 2005 Word R"}},
        {"analog value",
         7,
         4,
         4,
         0x04800100u,
         {"K5T_AV_2_config 204 Long R", "K5T_AV_2_ext_config 206 Long R", "K5T_AV_2_error 2004 Word R",
          "K5T_AV_2_value 2006 Float R"}},
        {"received data",
         18,
         4,
         4,
         0x00800100u,
         {"K5R_Data_2_config 204 Long R", "K5R_Data_2_ext_config 206 Long R", "K5R_Data_2_error 2004 Word R",
          "K5R_Data_2_Value_1 2005 Word R", "K5R_Data_2_Value_2 2006 Word R", "K5R_Data_2_Value_3 2007 Word R"}},
        {"keyboard", 8, 0, 1, 0, {"K5EKBD_1_Button_mask 2000 Word W", "K5EKBD_2_Button_mask 2001 Word W"}},
        {"virtual percent",
         9,
         0,
         2,
         0,
         {"K5EPerc_1_value 2000 Word W", "K5EPerc_1_transmit 2001 Word W", "K5EPerc_2_value 2002 Word W",
          "K5EPerc_2_transmit 2003 Word W"}},
    };
    // Register name, address, type, access.
    const TMBExportConfig cfg = ExportConfigFromText(QStringLiteral("FF=CSV DL=\";\" SC=\"#0C\" OT=\"#C03FE\" "
                                                                    "CT=\"04050607\""));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TK5TRIPCfgRegMap map;
        TK5TRIPMBECfg &b = map.MBObj(c.type);
        b.Typ = c.type;
        b.Count = 2;
        b.ConfigOffset = 200;
        b.ConfigStep = c.configStep;
        b.DataOffset = 2000;
        b.DataStep = c.dataStep;
        TGwRegImage image;
        if (c.configStep > 0) {
            image.SetImageLong(200 + c.configStep, c.word);
            if (c.configStep >= 4)
                image.SetImageLong(200 + c.configStep + 2, 0x00000005u);
        }
        src_.Map = &map;
        src_.Image = &image;
        const TMBExportResult r = Run(cfg);
        QStringList rows;
        for (size_t i = 1; i < r.Grid.size(); ++i)
            if (!r.Grid[i].value(0).isEmpty())
                rows << r.Grid[i].join(QLatin1Char(' '));
        EXPECT_EQ(rows.join(QStringLiteral(" | ")).toStdString(), c.rows.join(QStringLiteral(" | ")).toStdString());
    }
}

TEST_F(GwExport, PlcDescriptionStaysWellFormedAndListsWhatItShould)
{
    TZRF8Object *kb = gateway_->ObjectOfIndex(1);
    kb->SetSubChannel(5, 104, QStringLiteral("Panel <A> & B"));
    kb->SetSubChannel(6, 104 | (2 << 8), QStringLiteral("Panel 2"));
    kb->SetSubChannel(0x0102, 104, QStringLiteral("Panel 3"));
    // Two links from the gateway (message type 0xD) on the relay: it is listed twice.
    relay_->MemTx.MemType = 7;
    relay_->MemTx.DataAllocType = 1;
    const QByteArray tx = QByteArray::fromHex("E000408D000000010000000000000000"
                                              "E000408D000000020000000000000000"
                                              "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
    relay_->MemTx.Mem.assign(tx.begin(), tx.end());
    relay_->MemTx.Length = int32_t(relay_->MemTx.Mem.size());
    relay_->UpdateTxRecMem(-2, -1);
    // Transmit-only devices: one in the project with a name that needs escaping, one outside it.
    TZRF8Element *btn = AddNamed(list_, 0x1BF1234, {1}, QStringLiteral("Ř <b>&"));
    btn->CMDIMode = CMDIModes::TxOnly;
    TZRF8Element *away = AddDevice(list_, 0xBF0001, {1});
    away->CMDIMode = CMDIModes::TxOnly;
    away->ArrayIdent = ElementList::Search1;
    gateway_->CMDIMode = CMDIModes::TxOnly;

    const QString xml = BuildPlcExportXml(*gateway_, list_);
    const QStringList lines = xml.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines[0], QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1250\"?>"));
    EXPECT_EQ(lines[1], QStringLiteral("<Corvane type=\"K5TRIP-1.0\">"));
    EXPECT_EQ(lines[3], QStringLiteral("  <Device ID=\"#E00040\" ChannelCount=\"4\">"));
    // The sub-channels of object 1: codes, Cfg only where set.
    QStringList subs;
    for (const QString &l : lines)
        if (l.contains(QStringLiteral(" Code=")))
            subs << l;
    ASSERT_EQ(subs.size(), 3);
    EXPECT_TRUE(subs[0].contains(QStringLiteral("Code=\"#0005\">")));
    EXPECT_TRUE(subs[1].contains(QStringLiteral("Code=\"#0006\" Cfg=\"#02\">")));
    EXPECT_TRUE(subs[2].contains(QStringLiteral("Code=\"#0102\">")));
    EXPECT_EQ(xml.count(QStringLiteral("<Device ID=\"#210100\"")), 2);
    // A 25-bit ID prints with seven digits; the gateway and the device outside the project are not listed.
    EXPECT_TRUE(xml.contains(QStringLiteral("<Device ID=\"#1BF1234\"")));
    EXPECT_FALSE(xml.contains(QStringLiteral("#BF0001")));
    const qsizetype listen = xml.indexOf(QStringLiteral("<Listen>"));
    EXPECT_FALSE(xml.mid(listen).contains(QStringLiteral("#E00040\" ChannelCount")));

    // The file parses with its declared encoding and gives the names back unchanged.
    const QByteArray bytes = PlcExportFileBytes(xml);
    EXPECT_TRUE(bytes.contains("\r\n"));
    EXPECT_TRUE(bytes.contains('\xD8')); // "Ř" in windows-1250
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(AnsiToStr(bytes, 1250).toStdString().c_str()));
    const pugi::xml_node root = doc.child("Corvane");
    EXPECT_STREQ(root.child("Local").child("Device").find_child_by_attribute("Channel", "Code", "#0005").text().get(),
                 "Panel <A> & B");
    EXPECT_STREQ(root.child("Listen").child("Device").child("DeviceName").text().get(), "Ř <b>&");
}
