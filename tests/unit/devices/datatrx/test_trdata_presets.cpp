// Preset files of the data transceiver without a window: a configuration saved and applied to
// another one record for record (a 230-byte frame and a record of 253 data bytes whole), applied
// records at the next free index with the macros, reply filters and transmit sources of the same
// file renumbered to them, the parts a file offers within a device's limits, the hand-written
// and damaged files a folder may hold, and the preset window's state.
#include "devconfig/CfgRecord.h"
#include "devices/datatrx/TRDataPresets.h"
#include "devices/datatrx/TRDataRecords.h"
#include "devices/datatrx/TRDataValues.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

TTrDataLimits Limits(uint8_t msgs = 16, uint8_t vars = 32)
{
    TTrDataLimits l;
    l.MaxTxMsg = msgs;
    l.MaxRxMsg = msgs;
    l.MaxVar = vars;
    l.MaxFrameLen = 230;
    l.MaxVarLen = 19;
    return l;
}

TZRF8CfgRecord *Add(TZRF8CfgRecList &chain, int32_t type, const Bytes &header, const QByteArray &data,
                    const QString &note = {})
{
    TZRF8CfgRecord *r = TZRF8CfgRecList::AddRec(chain, type, 255);
    r->SetRecType(type, false, int32_t(header.size()) + 1, 0);
    for (size_t i = 0; i < header.size(); ++i)
        r->SetHeaderData(int32_t(i), header[i]);
    r->WriteData(reinterpret_cast<const uint8_t *>(data.constData()), int32_t(data.size()));
    r->Note = note;
    return r;
}

TTrDataPresetRows Rows()
{
    TTrDataPresetRows rows{};
    rows[0][0] = 15;
    for (int i = 1; i <= 15; ++i)
        rows[0][size_t(i)] = uint8_t(0x10 + i);
    rows[0][1] = 24;
    for (size_t s = 1; s < 4; ++s) {
        rows[s][0] = 8;
        rows[s][1] = 25;
    }
    return rows;
}

std::vector<int32_t> AllParts(const TTrDataPresetFile &f, const TTrDataLimits &l, int32_t objects = 4)
{
    std::vector<int32_t> values;
    for (const auto &p : f.Parts(nullptr, l, objects))
        values.push_back(p.Value);
    return values;
}

TTrDataPresetFile FromText(const char *xml)
{
    TTrDataPresetFile f;
    EXPECT_TRUE(f.LoadText(QByteArray(xml)));
    return f;
}

TEST(TrDataPresets, ConfigurationSavedAndAppliedToAnotherWhole)
{
    QTemporaryDir dir;
    const TTrDataLimits limits = Limits();
    TZRF8CfgRecList source;
    Add(source, TrDataRecType::Header, {16, 16, 32, 230, 7, 19}, {});
    TTrDataVariable var;
    var.Type = TrDataVarType::Int32;
    var.Initial = 5;
    var.Name = QStringLiteral("Teplota °C");
    TrDataWriteVariable(*TZRF8CfgRecList::AddRec(source, TrDataRecType::Variable, 32), var);
    // A string variable whose record is as long as a record can be (254 bytes: 253 after the
    // length byte, of which its header takes 2).
    Add(source, TrDataRecType::Variable, {19}, QByteArray(251, 's'), QStringLiteral("long"));
    QByteArray frame(230, '\0');
    for (int i = 0; i < frame.size(); ++i)
        frame[i] = char(i * 7);
    frame.replace(10, 4, "%:1d");
    TZRF8CfgRecord *tx = Add(source, TrDataRecType::TxMsg, {2, 0, 5}, frame, QStringLiteral("query <&>"));
    tx->SetRecDisable(1); // a disabled message is applied enabled
    Add(source, TrDataRecType::RxMsg, {1}, QByteArray("\x02OK%*\x03"), QStringLiteral("answer"));
    TTrDataPresetRows rows = Rows();
    const QString file = dir.filePath(QStringLiteral("bridge.xml"));
    ASSERT_TRUE(TrDataSavePreset(file, QStringLiteral("Bridge Ä"), rows, 4, source, limits));

    TTrDataPresetFile f;
    ASSERT_TRUE(f.Load(file));
    ASSERT_TRUE(f.HasWizardData());
    EXPECT_EQ(f.Name(), QStringLiteral("Bridge Ä"));
    EXPECT_EQ(AllParts(f, limits), (std::vector<int32_t>{1, 2, 3, 4, 3001, 3002, 1001, 2001}));

    // Applied to a device with only its header record and empty slots of its own lengths.
    TZRF8CfgRecList target;
    Add(target, TrDataRecType::Header, {16, 16, 32, 230, 7, 19}, {});
    TTrDataPresetRows into{};
    into[0][0] = 15;
    into[1][0] = 8;
    TrDataApplyPresetParts(f, AllParts(f, limits), false, into, target, limits);
    TrDataRenumber(target);
    for (int32_t type : {TrDataRecType::Variable, TrDataRecType::TxMsg, TrDataRecType::RxMsg})
        for (int32_t n = 1; TrDataRecOfIndex(source, type, n); ++n) {
            SCOPED_TRACE(QStringLiteral("type %1 record %2").arg(type).arg(n).toStdString());
            const TZRF8CfgRecord *a = TrDataRecOfIndex(source, type, n);
            const TZRF8CfgRecord *b = TrDataRecOfIndex(target, type, n);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->iHeaderData, a->iHeaderData);
            EXPECT_EQ(b->iData, a->iData);
            EXPECT_EQ(b->Note, a->Note);
            EXPECT_FALSE(b->IsDisabled());
        }
    EXPECT_EQ(TrDataRecOfIndex(target, TrDataRecType::TxMsg, 1)->iData.size(), 230u);
    EXPECT_EQ(TrDataRecOfIndex(target, TrDataRecType::Variable, 2)->iData.size(), 251u);
    EXPECT_EQ(TrDataVarName(*TrDataRecOfIndex(target, TrDataRecType::Variable, 1)), QStringLiteral("Teplota °C"));
    // Rows keep their lengths: slot 0 all 15 bytes, slot 1 its 8, the empty slots none.
    EXPECT_TRUE(std::equal(into[0].begin(), into[0].begin() + 16, rows[0].begin()));
    EXPECT_EQ(into[1][1], 25);
    EXPECT_EQ(into[1][0], 8);
    EXPECT_EQ(into[2][1], 0);
}

TEST(TrDataPresets, AppliedRecordsTakeNextIndexesAndReferencesFollow)
{
    // VAR2 and VAR3 of a file, a message whose macro names VAR3, a receive message answering
    // transmit message 2, a DATA-Tx channel sending variable 3 and one sending message 2.
    const TTrDataPresetFile f = FromText(R"(<?xml version="1.0"?>
<K5TRDATA><WizardData Name="pump">
  <CONFIGTX2 Data="1910000000000300"/>
  <CONFIGTX3 Data="1910000000008200"/>
  <VAR2 Cfg="1E">speed</VAR2>
  <VAR3 Cfg="1E">level</VAR3>
  <TXMSG2 Cfg="" Data="4C3D253A33642C253A3264253A3978252533">report</TXMSG2>
  <RXMSG1 Cfg="0200" Data="4F4B">ok</RXMSG1>
</WizardData></K5TRDATA>)");
    const TTrDataLimits limits = Limits();
    TZRF8CfgRecList chain;
    TTrDataPresetRows rows = Rows();
    const TTrDataPresetApplied done = TrDataApplyPresetParts(f, AllParts(f, limits), false, rows, chain, limits);
    TrDataRenumber(chain);
    EXPECT_EQ(done.Vars, (std::map<int32_t, int32_t>{{2, 1}, {3, 2}}));
    EXPECT_EQ(done.TxMsgs, (std::map<int32_t, int32_t>{{2, 1}}));
    ASSERT_NE(TrDataRecOfIndex(chain, TrDataRecType::Variable, 2), nullptr);
    EXPECT_EQ(TrDataVarName(*TrDataRecOfIndex(chain, TrDataRecType::Variable, 2)), QStringLiteral("level"));
    EXPECT_EQ(TrDataRecOfIndex(chain, TrDataRecType::Variable, 3), nullptr);
    // The macro of variable 3 names 2, that of variable 2 names 1; variable 9 is none of the
    // file's and "%%3" no macro.
    const TZRF8CfgRecord *tx = TrDataRecOfIndex(chain, TrDataRecType::TxMsg, 1);
    ASSERT_NE(tx, nullptr);
    EXPECT_EQ(tx->ReadString(0), QStringLiteral("L=%:2d,%:1d%:9x%%3"));
    EXPECT_EQ(TrDataRecOfIndex(chain, TrDataRecType::RxMsg, 1)->GetHeaderData(0, -1), 1);
    EXPECT_EQ(rows[1][7], 2);       // variable 3 is now 2
    EXPECT_EQ(rows[2][7], 128 + 1); // message 2 is now 1

    // Applied again on top, the parts go after what is there.
    TTrDataPresetRows again = Rows();
    TrDataApplyPresetParts(f, {3003, 1002}, false, again, chain, limits);
    TrDataRenumber(chain);
    EXPECT_EQ(TrDataRecOfIndex(chain, TrDataRecType::TxMsg, 2)->ReadString(0), QStringLiteral("L=%:3d,%:2d%:9x%%3"));
}

TEST(TrDataPresets, MessageIdVariablesFollowTheirMessages)
{
    // Transmit messages 3 and 5 of a file land at 1 and 2. A MSGID variable names messages by
    // their index: its initial value, minimum and maximum, and the values of its enumeration
    // follow them; a value naming a message the file does not hold (9) and a string variable's
    // bytes stay.
    const TTrDataPresetFile f = FromText(R"(<?xml version="1.0"?>
<K5TRDATA><WizardData Name="selector">
  <VAR1 Cfg="FD000000030000000300000009">range</VAR1>
  <VAR2 Cfg="9D00000005" Data="030305096D6F6465">mode</VAR2>
  <VAR3 Cfg="03" Data="030305">raw</VAR3>
  <TXMSG3 Data="41">a</TXMSG3>
  <TXMSG5 Data="42">b</TXMSG5>
</WizardData></K5TRDATA>)");
    const TTrDataLimits limits = Limits();
    TZRF8CfgRecList chain;
    TTrDataPresetRows rows = Rows();
    const TTrDataPresetApplied done = TrDataApplyPresetParts(f, AllParts(f, limits), false, rows, chain, limits);
    TrDataRenumber(chain);
    EXPECT_EQ(done.TxMsgs, (std::map<int32_t, int32_t>{{3, 1}, {5, 2}}));
    const TZRF8CfgRecord *range = TrDataRecOfIndex(chain, TrDataRecType::Variable, 1);
    const TZRF8CfgRecord *mode = TrDataRecOfIndex(chain, TrDataRecType::Variable, 2);
    const TZRF8CfgRecord *raw = TrDataRecOfIndex(chain, TrDataRecType::Variable, 3);
    ASSERT_TRUE(range && mode && raw);
    EXPECT_EQ(TrDataVarValue(*range, 0), 1u);
    EXPECT_EQ(TrDataVarValue(*range, 1), 1u);
    EXPECT_EQ(TrDataVarValue(*range, 2), 9u);
    EXPECT_EQ(TrDataVarName(*range), QStringLiteral("range"));
    EXPECT_EQ(TrDataVarValue(*mode, 0), 2u);
    EXPECT_EQ(TrDataVarEnum(*mode), (std::vector<uint32_t>{1, 2, 9}));
    EXPECT_EQ(TrDataVarName(*mode), QStringLiteral("mode"));
    EXPECT_EQ(raw->iData, (Bytes{3, 3, 5}));
}

TEST(TrDataPresets, PartsAndEdgesOfHandWrittenFiles)
{
    const TTrDataPresetFile f = FromText(R"(<doc><K5TRDATA><WizardData>
  <CONFIG Data="18 80 30 50 82 00 01 00 3A 0A 00 00 FF 00 80 99"/>
  <VAR1>no cfg</VAR1>
  <VAR4 Cfg="1D" Data="">named by text</VAR4>
  <TXMSG1 Data="02%:1d03">hand</TXMSG1>
  <TXMSG2 Data="41">second</TXMSG2>
  <TXMSG17 Data="41">beyond the limit</TXMSG17>
  <RXMSG1 Data="4F4B" Cfg="030201FF0102030405060708090A0B0C0D">long header</RXMSG1>
</WizardData></K5TRDATA></doc>)");
    EXPECT_EQ(f.Name(), QString());
    const TTrDataLimits limits = Limits();
    EXPECT_EQ(AllParts(f, limits, 1), (std::vector<int32_t>{1, 3004, 1001, 1002, 2001}));
    const auto parts = f.Parts(nullptr, limits, 1);
    EXPECT_TRUE(parts[1].Text.endsWith(QStringLiteral("] named by text (") + TrDataVarTypeName(nullptr, 29) + ")"));
    EXPECT_TRUE(parts[2].Text.endsWith(QStringLiteral("hand (02 25 3A 31 64 03)")));

    TZRF8CfgRecList chain;
    TTrDataPresetRows rows = Rows();
    rows[0][0] = 15;
    TrDataApplyPresetParts(f, {1, 3001, 3004, 1001, 2001}, false, rows, chain, limits);
    TrDataRenumber(chain);
    // A 16-byte configuration into a row of 15 writes 15.
    EXPECT_EQ(rows[0][15], 0x80);
    EXPECT_EQ(rows[0][16], 0);
    EXPECT_EQ(rows[0][0], 15);
    // VAR1 without Cfg is skipped; VAR4's name comes from its text.
    const TZRF8CfgRecord *v = TrDataRecOfIndex(chain, TrDataRecType::Variable, 1);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(TrDataVarTypeOf(*v), 29);
    EXPECT_EQ(TrDataVarName(*v), QStringLiteral("named by text"));
    EXPECT_EQ(TrDataRecOfIndex(chain, TrDataRecType::Variable, 2), nullptr);
    // A message without Cfg has header length 1; hex with a macro reads as its bytes.
    const TZRF8CfgRecord *tx = TrDataRecOfIndex(chain, TrDataRecType::TxMsg, 1);
    EXPECT_EQ(tx->GetHeaderLen(), 1);
    EXPECT_EQ(tx->iData, (Bytes{0x02, '%', ':', '1', 'd', 0x03}));
    // A header longer than a record's takes its first 14 bytes.
    EXPECT_EQ(TrDataRecOfIndex(chain, TrDataRecType::RxMsg, 1)->GetHeaderLen(), 15);
    // Data read whole up to 253 bytes; a record keeps what its header leaves of them, so that
    // its length byte stays below 255, which would end the chain in memory.
    const QByteArray long253 = QByteArray("<K5TRDATA><WizardData><TXMSG1 Data=\"") +
                               QByteArray(253, 'A').toHex().toUpper() + "\"/><TXMSG2 Cfg=\"02\" Data=\"" +
                               QByteArray(253, 'B').toHex().toUpper() + "\"/></WizardData></K5TRDATA>";
    TTrDataPresetFile longFile;
    ASSERT_TRUE(longFile.LoadText(long253));
    EXPECT_EQ(TTrDataPresetFile::Bytes(longFile.Element(QStringLiteral("TXMSG1")), "Data").size(), 253);
    TZRF8CfgRecList longChain;
    TrDataApplyPresetParts(longFile, {1001, 1002}, false, rows, longChain, limits);
    TrDataRenumber(longChain);
    EXPECT_EQ(TrDataRecOfIndex(longChain, TrDataRecType::TxMsg, 1)->iData.size(), 252u);
    EXPECT_EQ(TrDataRecOfIndex(longChain, TrDataRecType::TxMsg, 1)->iRecLen, 254);
    EXPECT_EQ(TrDataRecOfIndex(longChain, TrDataRecType::TxMsg, 2)->iRecLen, 254);

    // A full page takes nothing more, unless the clear box empties it first.
    TZRF8CfgRecList full;
    const TTrDataLimits two = Limits(2, 2);
    Add(full, TrDataRecType::Header, {2, 2, 2}, {});
    Add(full, TrDataRecType::TxMsg, {}, "a");
    Add(full, TrDataRecType::TxMsg, {}, "b");
    Add(full, TrDataRecType::Variable, {30}, "v");
    TrDataApplyPresetParts(f, {1002}, false, rows, full, two);
    EXPECT_EQ(TrDataRecOfIndex(full, TrDataRecType::TxMsg, 3), nullptr);
    TrDataApplyPresetParts(f, {1002}, true, rows, full, two);
    TrDataRenumber(full);
    EXPECT_EQ(TrDataRecOfIndex(full, TrDataRecType::TxMsg, 1)->iData, (Bytes{'A'}));
    EXPECT_EQ(TrDataRecOfIndex(full, TrDataRecType::TxMsg, 2), nullptr);
    EXPECT_EQ(TrDataRecOfIndex(full, TrDataRecType::Variable, 1), nullptr);
    EXPECT_EQ(full.First()->GetRecType(), TrDataRecType::Header);
}

TEST(TrDataPresets, FolderListsPresetsAndReportsDamagedFiles)
{
    QTemporaryDir dir;
    auto write = [&](const char *name, const QByteArray &text) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("a.xml", "<K5TRDATA><WizardData Name=\"First\"><TXMSG1 Data=\"41\">x</TXMSG1></WizardData></K5TRDATA>");
    write("b.xml", "<K5TRDATA><WizardData Name=\"broken\"></K5TRDATA>");
    write("c.xml", "<other/>");
    write("d.xml", "<K5TRDATA><WizardData Name=\"Last\"/></K5TRDATA>");
    write("e.txt", "<K5TRDATA><WizardData Name=\"not xml by name\"/></K5TRDATA>");
    QStringList errors;
    const auto entries = TrDataListPresets(dir.path(), &errors);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Text, QStringLiteral("First (a.xml)"));
    EXPECT_EQ(entries[1].Text, QStringLiteral("Last (d.xml)"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("b.xml: ")));
    EXPECT_TRUE(TrDataListPresets(dir.filePath(QStringLiteral("missing"))).empty());

    // The window's state: preview, check, apply, and a file gone before OK.
    TZRF8CfgRecList chain;
    TTrDataWizardModel m(chain, Rows(), 1, Limits(), nullptr, dir.path());
    EXPECT_TRUE(m.List().size() == 1);
    ASSERT_TRUE(m.Select(0));
    EXPECT_TRUE(m.Previewed());
    ASSERT_EQ(m.Parts.size(), 1u);
    EXPECT_EQ(m.Checked, std::vector<bool>{false});
    ASSERT_TRUE(m.Apply()); // nothing checked: nothing added
    EXPECT_TRUE(chain.IsEmpty());
    m.CheckAll(true);
    ASSERT_TRUE(m.Apply());
    EXPECT_EQ(TrDataRecOfIndex(chain, TrDataRecType::TxMsg, 1)->Note, QStringLiteral("x"));
    ASSERT_TRUE(m.Select(1));
    EXPECT_TRUE(m.Previewed());
    EXPECT_TRUE(m.Parts.empty());
    QFile::remove(dir.filePath(QStringLiteral("d.xml")));
    EXPECT_FALSE(m.Apply());
    // Saving into a folder that does not exist yet creates it and lists the new file.
    TTrDataWizardModel fresh(chain, Rows(), 1, Limits(), nullptr, dir.filePath(QStringLiteral("sub")));
    ASSERT_TRUE(fresh.Save(dir.filePath(QStringLiteral("sub/new.xml")), QStringLiteral("New")));
    ASSERT_EQ(fresh.Entries().size(), 1u);
    EXPECT_EQ(fresh.Entries()[0].Text, QStringLiteral("New (new.xml)"));
}

} // namespace
