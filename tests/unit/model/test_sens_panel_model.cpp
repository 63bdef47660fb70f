// The sender panel's decisions without a window: what each user action writes into the sender
// bytes, and the input-type and button masks the panel reports to the link window.
#include "TestPrint.h"
#include "base/AppPaths.h"
#include "model/AppSetup.h"
#include "model/LinkRecord.h"
#include "model/SensPanelModel.h"
#include "unit/element_texts_util.h"
#include "unit/model_test_util.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A sender of the given message type on channel 0, a receiver that accepts analog links (or
// not), and a record of the receiver with the sender's new-link bytes.
struct TPanelRig {
    std::unique_ptr<TZRF8Element> sender;
    std::unique_ptr<TZRF8Element> receiver = MakeDevice(0x200100, {1, 1});
    TZRF8Mem mem = MemFromHex("00000000000000000000000000000000", MemAlloc::FreeFF);
    TZRF8TxRec rec;
    std::unique_ptr<TSensPanelModel> panel;
    std::vector<std::pair<int32_t, int32_t>> reports; // SensOnChange: input-type and button masks

    TPanelRig(uint32_t word, const char *bytes36, uint32_t receiverFw = 0x50100)
    {
        sender = MakeDevice(0x8A0010, {uint8_t(0x60)});
        sender->SensOnChange = [this](void *, int32_t type, int32_t btn, TSensPanelBase *) {
            reports.emplace_back(type, btn);
        };
        receiver->FWAbleFnc = receiverFw;
        rec.TxMem = &mem;
        rec.Delka = 16;
        rec.Prvek = receiver.get();
        const TBytes b = HexBytes(bytes36);
        mem.Mem[0] = 0x8A, mem.Mem[1] = 0x00, mem.Mem[2] = 0x10;
        for (size_t i = 0; i < b.size(); ++i)
            mem.Mem[3 + i] = b[i];
        panel = std::make_unique<TSensPanelModel>(sender->ObjectOfIndex(0), &rec);
        panel->SetSensType(word, QStringLiteral("Base/Sens/"));
        panel->Show();
    }
    QString Bytes456() const
    {
        const auto &d = panel->Data();
        return QStringLiteral("%1 %2 %3")
            .arg(d[4], 2, 16, QChar('0'))
            .arg(d[5], 2, 16, QChar('0'))
            .arg(d[6], 2, 16, QChar('0'))
            .toUpper();
    }
};

using SensPanelTest = ElementTextsTest;

enum TAct { Tick, Untick, Pick, Type };
struct TStep {
    TAct act;
    TSensCtl ctl;
    int32_t index = 0;
    const char *text = "";
};

void Act(TSensPanelModel &p, const std::vector<TStep> &steps)
{
    for (const TStep &s : steps) {
        switch (s.act) {
        case Tick:
            p.Tick(s.ctl, true);
            break;
        case Untick:
            p.Tick(s.ctl, false);
            break;
        case Pick:
            p.Select(s.ctl, s.index);
            break;
        case Type:
            p.Type(s.ctl, QString::fromUtf8(s.text));
            break;
        }
    }
}

} // namespace

// One row per kind and choice: the type word, the record's bytes 3-6, the user's steps, then
// bytes 4-6, the input-type mask and the button mask the panel reports.
TEST_F(SensPanelTest, MasksAndBytesPerKindAndChoice)
{
    const struct {
        const char *name;
        uint32_t word;
        const char *bytes36;
        std::vector<TStep> steps;
        const char *bytes;
        int32_t uniType;
        int32_t btn;
    } cases[] = {
        // buttons (type 0): one button, a pair, three buttons
        {"button none", 0x02000F00, "B0 00 FF FF", {}, "00 FF FF", 0x2000000, 0},
        {"button On1", 0x02000F00, "B0 00 FF FF", {{Tick, scOn1}}, "08 FF FF", 0x2000001, 0x18},
        {"button pair", 0x02000F00, "B0 00 FF FF", {{Tick, scOn1}, {Tick, scOff1}}, "0C FF FF", 0x2000002, 0x2C},
        {"button three", 0x02000F00, "B0 0E FF FF", {}, "0E FF FF", 0x2000000 | 0xC, 0x3E},
        {"button unoffered Off1", 0x02000800, "B0 00 FF FF", {{Tick, scOff1}}, "00 FF FF", 0x2000000, 0},
        // Inversion exchanges on and off; Compliance reports one state
        {"button inverted", 0x03004F00, "B0 18 FF FF", {}, "18 FF FF", 0x3000001, 0x14},
        {"button choose Compliance", 0x03008F00, "B0 08 FF FF", {{Pick, scBSConvert, 2}}, "28 FF FF", 0x3000010, 24},
        // switch states (type 2)
        {"switch On1", 0x02000C02, "B2 00 FF FF", {{Tick, scOn1}}, "08 FF FF", 0x2000010, 0x18},
        {"switch Off12", 0x02001F02, "B2 00 FF FF", {{Tick, scOff12}}, "05 FF FF", 0x2000010, 0x25},
        // group code typed as a number (type 1, mode 2)
        {"code #1A", 0x02800C01, "B1 08 00 00", {{Type, scCodeEdit, 0, "#1A"}}, "08 00 1A", 0x2000001, 0x18},
        {"code 70000", 0x02800C01, "B1 08 00 00", {{Type, scCodeEdit, 0, "70000"}}, "08 FF FF", 0x2000001, 0x18},
        {"code abc", 0x02800C01, "B1 08 12 34", {{Type, scCodeEdit, 0, "abc"}}, "08 00 00", 0x2000001, 0x18},
        // levels (type 4): thresholds, states, level transfer with corrections
        {"level thresholds", 0x0200CF04, "B4 0C 19 00", {}, "0C 19 00", 0x2000020, 0x2C},
        {"level states", 0x0200CF04, "B4 80 00 00", {{Tick, scP0State}, {Tick, scOn1}}, "48 00 00", 0x2000010, 0x18},
        {"level transfer", 0x0200CF04, "B4 0C 00 00", {{Pick, scP0Convert, 0}}, "8C 00 00", 0x2000300, 0},
        {"level offset 1",
         0x0200CF04,
         "B4 80 00 00",
         {{Pick, scCh1Korekce, 1}, {Pick, scCh1Offset, 0}},
         "90 7F 00",
         0x2000300,
         0},
        {"level second first", 0x0200CF04, "B4 80 00 00", {{Tick, scP0Ch2}}, "C0 00 00", 0x2000300, 0},
        // analog values (type 5): value transfer, states, thresholds
        {"int value", 0x02000F05, "B5 00 00 00", {}, "00 00 00", 0x2000400, 0},
        {"int states from value", 0x02000F05, "B5 8F 00 64", {{Tick, scP0State}}, "4F 00 00", 0x20000C0, 0x4F},
        {"int Off12 in states", 0x02001F05, "B5 40 00 00", {{Tick, scOff12}}, "45 00 00", 0x2000010, 0x25},
        {"int threshold 40000",
         0x02000F05,
         "B5 80 00 00",
         {{Type, scAVValEdit, 0, "40000"}},
         "81 4E 20",
         0x2000020,
         0x2C},
        {"int threshold -40000",
         0x02000F05,
         "B5 80 00 00",
         {{Type, scAVValEdit, 0, "-40000"}},
         "81 B1 E0",
         0x2000020,
         0x2C},
        {"int range 1 clamps 150",
         0x02010F05,
         "B5 80 00 00",
         {{Type, scAVValEdit, 0, "150"}},
         "80 00 64",
         0x2000020,
         0x2C},
        {"int choose Is", 0x02000F05, "B5 00 00 00", {{Pick, scP0Convert, 3}}, "A0 00 00", 0x2000020, 0x2C},
        {"float 1.0", 0x02000F06, "B6 80 00 00", {{Type, scAVValEdit, 0, "1.0"}}, "83 F8 00", 0x2000020, 0x2C},
        {"float -2 without feature",
         0x02000F06,
         "B6 80 00 00",
         {{Type, scAVValEdit, 0, "-2"}},
         "80 00 00",
         0x2000020,
         0x2C},
        // data (types 9 and 14)
        {"data any", 0x0114E009, "B9 FF FF FF", {}, "FF FF FF", 0x1002000, 0},
        {"data bits from any (9)", 0x0114E009, "B9 FF FF FF", {{Tick, scP0State}}, "2C 01 FF", 0x1000020, 0x2C},
        {"data bits from any (14)", 0x0114E00E, "BE FF FF FF", {{Tick, scP0State}}, "2C 00 FF", 0x1000020, 0x2C},
        {"data compare byte 3",
         0x0114E009,
         "B9 0C 01 00",
         {{Pick, scP0Convert, 3}, {Pick, scCh1Korekce, 7}},
         "0C 03 07",
         0x1000020,
         0x2C},
        {"data bit 5",
         0x0114E009,
         "B9 2C 01 FF",
         {{Pick, scCh1Korekce, 5}, {Untick, scOff1}},
         "28 01 20",
         0x1000010,
         0x18},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TPanelRig rig(c.word, c.bytes36);
        Act(*rig.panel, c.steps);
        EXPECT_EQ(rig.Bytes456(), QString::fromLatin1(c.bytes));
        EXPECT_EQ(rig.panel->SensUniType(), c.uniType);
        EXPECT_EQ(rig.panel->SensBtn(), c.btn);
        // The link window hears the same masks, after every step.
        ASSERT_FALSE(rig.reports.empty());
        EXPECT_EQ(rig.reports.back(), std::make_pair(c.uniType, c.btn));
    }
}

// A value's threshold shows its two conditions double wide beside the value: the panel is wide
// enough for both, whichever condition is chosen.
TEST_F(SensPanelTest, TheThresholdConditionsStandWholeInThePanel)
{
    for (const char *record : {"B5 80 00 00", "B5 90 00 00", "B5 A0 00 00", "B5 B0 00 00"}) {
        TPanelRig rig(0x02000F05, record);
        for (TSensCtl box : {scOn1, scOff1}) {
            const TSensCtlState &b = rig.panel->Ctl(box);
            ASSERT_TRUE(b.Visible) << record;
            EXPECT_LE(b.X + b.W, rig.panel->GroupWidth()) << record;
        }
        EXPECT_EQ(rig.panel->HostWidth(), rig.panel->GroupWidth() + 20) << record;
    }
}

// A threshold outside its range is pulled to the nearest bound and told: the edit keeps what was
// typed while it is typed (each key goes on from there), the panel's note names the value, what
// was typed and what was set, and leaving the edit shows the value set. A light sensor's lux
// (decimal, 0.25 to 13000) typed as 99999999 once kept only the last three digits: the fifth
// emptied the edit and the typing began again.
TEST_F(SensPanelTest, AThresholdOutsideItsRangeIsPulledInAndTold)
{
    // Keys typed over the edit's text, selected first: the first key replaces it.
    auto typeKeys = [](TSensPanelModel &p, const QString &keys) {
        QString text;
        for (QChar k : keys) {
            p.Type(scAVValEdit, text + k);
            text = p.Ctl(scAVValEdit).Caption;
        }
    };
    TPanelRig lux(0x02010F06, "B6 80 00 00");
    typeKeys(*lux.panel, QStringLiteral("99999999"));
    EXPECT_EQ(lux.panel->Ctl(scAVValEdit).Caption, QStringLiteral("99999999"));
    EXPECT_EQ(lux.Bytes456(), QStringLiteral("84 64 B2")); // 13000
    EXPECT_EQ(lux.panel->TypedNote(), QStringLiteral("<Value>: 99999999 > max, 13000 set"));
    lux.panel->EditDone(scAVValEdit);
    EXPECT_EQ(lux.panel->Ctl(scAVValEdit).Caption, QStringLiteral("13000"));

    const struct {
        const char *name;
        uint32_t word;
        const char *record, *typed, *bytes, *note;
    } cases[] = {
        {"integer above 0-100", 0x02010F05, "B5 80 00 00", "150", "80 00 64", "<Value>: 150 > max, 100 set"},
        {"integer below 0-100", 0x02010F05, "B5 80 00 00", "-5", "8F 00 00", "<Value>: -5 < min, 0 set"},
        {"integer beyond the code", 0x02000F05, "B5 80 00 00", "2147483647", "8F 7F FF",
         "<Value>: 2147483647 > max, 1073709056 set"},
        {"integer of a range that holds only 0", 0x02030F05, "B5 80 00 00", "7", "8F 00 00", "<Value>: 7 > max, 0 set"},
        {"decimal below 0.25-13000", 0x02010F06, "B6 80 00 00", "0.1", "83 E8 00", "<Value>: 0.1 < min, 0.250 set"},
        {"negative decimal without the feature", 0x02000F06, "B6 80 00 00", "-2", "80 00 00",
         "<Value>: -2 < min, 0 set"},
        {"integer within", 0x02000F05, "B5 80 00 00", "40000", "81 4E 20", ""},
        {"decimal within", 0x02010F06, "B6 80 00 00", "1.0", "83 F8 00", ""},
        {"a number not yet typed whole", 0x02000F06, "B6 80 00 10", "0.", "80 00 00", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TPanelRig rig(c.word, c.record);
        rig.panel->Type(scAVValEdit, QLatin1String(c.typed));
        EXPECT_EQ(rig.Bytes456(), QLatin1String(c.bytes));
        EXPECT_EQ(rig.panel->TypedNote(), QLatin1String(c.note));
        EXPECT_EQ(rig.panel->Ctl(scAVValEdit).Caption, QLatin1String(c.typed)) << "kept as typed while typed";
    }
    // A receiver with the negative-value feature keeps a negative decimal threshold.
    TPanelRig negative(0x02000F06, "B6 80 00 00", 0x50100 | 0x80000);
    negative.panel->Type(scAVValEdit, QStringLiteral("-2"));
    EXPECT_EQ(negative.Bytes456(), QStringLiteral("8C 00 00"));
    EXPECT_TRUE(negative.panel->TypedNote().isEmpty());
}

TEST_F(SensPanelTest, AnAnalogLinkToAReceiverThatRefusesItAllowsNoActionAndWarnsOnce)
{
    TScriptedPrompt prompt;
    SetPrompt(&prompt);
    TPanelRig rig(0x02000F05, "B5 00 00 00", 0x10100);
    EXPECT_EQ(rig.panel->SensUniType(), 0);
    EXPECT_EQ(rig.panel->SensBtn(), 0);
    rig.panel->Select(scP0Convert, 1);
    EXPECT_EQ(rig.panel->SensUniType(), 0);
    ASSERT_EQ(prompt.Calls().size(), 1u);
    EXPECT_EQ(prompt.Calls()[0].kind, TPromptKind::Warning);
    SetPrompt(nullptr);
}

TEST_F(SensPanelTest, ListsOfTheLevelAndDataKinds)
{
    // A level channel without a second level shows only On1 and Off1 in threshold mode.
    TPanelRig one(0x02004F04, "B4 0C 19 00");
    EXPECT_TRUE(one.panel->Ctl(scOn1).Visible);
    EXPECT_TRUE(one.panel->Ctl(scOff1).Visible);
    EXPECT_FALSE(one.panel->Ctl(scOn2).Visible);
    EXPECT_FALSE(one.panel->Ctl(scOff2).Visible);
    EXPECT_EQ(one.panel->Ctl(scCh1CVal).Items.size(), 201u);
    EXPECT_EQ(one.panel->Ctl(scCh1Offset).Items.front(), std::make_pair(QStringLiteral("+ 63,5"), 127));
    EXPECT_EQ(one.panel->Ctl(scCh1Offset).Items.back(), std::make_pair(QStringLiteral("- 64,0"), 128));
    // A type 9 channel of 30 bytes without bit 14 offers the header and 18 data bytes.
    TPanelRig data(0x001E0009, "B9 FF FF FF");
    EXPECT_EQ(data.panel->DataCntMax(), 18);
    EXPECT_EQ(data.panel->Ctl(scP0Convert).Items.size(), 19u);
    TPanelRig more(0x001E4009, "B9 FF FF FF");
    EXPECT_EQ(more.panel->DataCntMax(), 30);
    // The bit list names the single bits, then offers every mask.
    TPanelRig bits(0x0104E009, "B9 2C 01 FF");
    const auto &items = bits.panel->Ctl(scCh1Korekce).Items;
    ASSERT_EQ(items.size(), 8u + 255u);
    EXPECT_TRUE(items[0].first.startsWith(QStringLiteral("00000001b")));
    EXPECT_EQ(items[8].second, 1);
}

TEST_F(SensPanelTest, ACodeChosenFromAListWithKeyKind105AllowsOnlyOn1)
{
    TPanelRig rig(0x02400F01, "B1 0F 00 05"); // group code from a list
    rig.panel->SetCodeItems({{QStringLiteral("five"), (105 << 16) | 5}, {QStringLiteral("six"), 6}});
    rig.panel->Show();
    EXPECT_EQ(rig.panel->Ctl(scCodeCombo).Selected, 0);
    EXPECT_TRUE(rig.panel->Ctl(scOn1).Visible);
    EXPECT_FALSE(rig.panel->Ctl(scOff1).Visible);
    rig.panel->Tick(scOn2, false);
    EXPECT_EQ(rig.Bytes456(), QStringLiteral("08 00 05"));
    // A code the list lacks is added with its hint text.
    TPanelRig other(0x02400F01, "B1 08 12 34");
    EXPECT_EQ(other.panel->Ctl(scCodeCombo).Items.back(),
              std::make_pair(QStringLiteral("4660 <==  [1][2][3][4]"), 0x1234));
}

TEST_F(SensPanelTest, GroupCodeTexts)
{
    const struct {
        const char *text;
        int32_t code;
    } cases[] = {{"1234", 1234}, {"$1A", 0x1A},    {"0x1A", 0x1A},
                 {"#1A", 0x1A},  {"70000", 65535}, {"abc", 0},
                 {"", 0},        {"12a3", 123},    {"99999999999999999999", 65535}};
    for (const auto &c : cases)
        EXPECT_EQ(TSensPanelModel::ParseGroupCode(QString::fromLatin1(c.text)), c.code) << c.text;
}

TEST_F(SensPanelTest, TheRecordChangesOnlyThroughTxRecUpdate)
{
    TPanelRig rig(0x02000F00, "F0 00 FF FF"); // flags as the link window set them
    rig.panel->Tick(scOn1, true);
    EXPECT_EQ(rig.mem.Mem[4], 0x00);
    EXPECT_EQ(rig.panel->TxRecUpdate(), 1);
    EXPECT_EQ(rig.mem.Mem[3], 0xF0);
    EXPECT_EQ(rig.mem.Mem[4], 0x08);
    // The sender element finds the panel that shows it.
    EXPECT_EQ(TSensPanelModel::Of(rig.sender.get()), rig.panel.get());
    // Another record gets a new link's defaults, not the panel's bytes.
    TZRF8Mem otherMem = MemFromHex("00000000000000000000000000000000", MemAlloc::FreeFF);
    TZRF8TxRec other;
    other.TxMem = &otherMem;
    other.Delka = 16;
    EXPECT_EQ(rig.panel->TxRecUpdate(nullptr, &other), 0);
    rig.panel.reset();
    EXPECT_EQ(TSensPanelModel::Of(rig.sender.get()), nullptr);
}

TEST_F(SensPanelTest, SenderTextsOfTheActionSlots)
{
    TPanelRig buttons(0x02000F00, "B0 00 FF FF");
    EXPECT_EQ(buttons.panel->GetSensText(5), QStringLiteral("<BH>"));
    EXPECT_EQ(buttons.panel->GetSensText(-1), QString());
    EXPECT_EQ(buttons.panel->GetSensText(16), QString());
    TPanelRig level(0x0200CF04, "B4 80 00 00");
    EXPECT_EQ(level.panel->GetSensText(-1), QStringLiteral("<P0State>"));
    EXPECT_EQ(level.panel->GetSensText(-2), QStringLiteral("<L1>"));
    EXPECT_EQ(level.panel->GetSensText(-3), QStringLiteral("<L2>"));
}

TEST_F(SensPanelTest, PicturesAndPanelSize)
{
    QTemporaryDir dir;
    AppPaths::SetProgramFolder(dir.path());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Img/ID")));
    for (const char *f : {"Img/ID/401234.bmp", "Img/K5_40.bmp", "Img/V5_41.bmp"}) {
        QFile file(QDir(dir.path()).filePath(QLatin1String(f)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(TSensPanelModel::GetDefImgFile(0x401234).endsWith(QStringLiteral("Img/ID/401234.bmp")));
    EXPECT_TRUE(TSensPanelModel::GetDefImgFile(0x400001).endsWith(QStringLiteral("Img/K5_40.bmp")));
    EXPECT_EQ(TSensPanelModel::GetDefImgFile(0x410001), QString());
    EXPECT_TRUE(TSensPanelModel::GetDefImgFile(0x410001, true).endsWith(QStringLiteral("Img/V5_41.bmp")));
    EXPECT_EQ(TSensPanelModel::PicturePath(QString()), QDir(dir.path()).filePath(QStringLiteral("Img/NoFoto.bmp")));
    EXPECT_EQ(TSensPanelModel::PicturePath(QStringLiteral("/abs/x.bmp")), QStringLiteral("/abs/x.bmp"));
    EXPECT_EQ(TSensPanelModel::PicturePath(QStringLiteral("Img/../../etc/passwd")), QString());
    AppPaths::SetProgramFolder(QString());

    // A narrow host grows to 370 pixels; the picture shows only right of 350 pixels.
    auto sender = MakeDevice(0x400010, {0x60});
    TSensPanelModel narrow(sender->ObjectOfIndex(0), nullptr, 200, 100);
    narrow.SetSensType(0x02000F00, QStringLiteral("Base/Sens/"));
    narrow.LoadPicture(QStringLiteral("x.bmp"), 100, true);
    EXPECT_EQ(narrow.HostWidth(), 370);
    EXPECT_FALSE(narrow.Ctl(scSensImg).Visible);
    TSensPanelModel wide(sender->ObjectOfIndex(0), nullptr, 700, 100);
    wide.SetSensType(0x02000F00, QStringLiteral("Base/Sens/"));
    EXPECT_EQ(wide.LoadPicture(QStringLiteral("x.bmp"), 100, true), 1);
    EXPECT_TRUE(wide.Ctl(scSensImg).Visible);
    EXPECT_EQ(wide.LoadPicture(QStringLiteral("missing.bmp"), 100, false), 0);
    EXPECT_FALSE(wide.Ctl(scSensImg).Visible);
}

TEST_F(SensPanelTest, UnsupportedMessageTypesLayOutNothing)
{
    auto sender = MakeDevice(0x400010, {0x60});
    for (uint32_t t : {8u, 10u, 11u, 12u, 15u}) {
        TSensPanelModel p(sender->ObjectOfIndex(0), nullptr);
        EXPECT_EQ(p.SetSensType(0x02000F00 | t, QStringLiteral("Base/Sens/")), -1) << t;
        p.Show();
        for (int c = scUni1Label; c < scCtlCount; ++c)
            EXPECT_FALSE(p.Ctl(TSensCtl(c)).Visible) << SensCtlName(TSensCtl(c));
    }
}
