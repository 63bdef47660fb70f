// The single-board gateway's channel, PID, item and sitemap records: their TAB lines written and
// read back (with names that hold a TAB, CR, LF, quote and brace), the PIDs each message type's
// template makes, and the item definition line of the server's items file.
#include "tests/unit/devices/catalogue_test_util.h"
#include "base/AppPaths.h"
#include "catalogue/Catalogue.h"
#include "catalogue/DeviceNameFile.h"
#include "devices/ElementFactory.h"
#include "devices/gateways/OpenHABRecords.h"
#include "devices/gateways/RPIGateModel.h"
#include "devices/gateways/RPIGateTsv.h"
#include "model/Object.h"
#include "unit/element_texts_util.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace RPIGateTsv;

namespace {

// A name that would split a field or a line, and carries the item syntax's quote and brace.
const QString kNasty = QStringLiteral("a\tb\rc\nd\"e{f}");
// Each TAB, CR and LF becomes one space, so no field or line is split. The quote and the braces
// stay, as they mean nothing in a TAB line; the items file line handles them separately.
const QString kNastyClean = QStringLiteral("a b c d\"e{f}");

// A channel of the given message type (bits 24-27 of word 1) on device 0x2013A0, channel 1.
TRPIGATEK5CH Channel(int32_t msgType, int32_t objType = 0)
{
    TRPIGATEK5CH c;
    c.Cfg[0] = 0x012013A0;
    // Type 6 gives 0x162013A1, with the sender's ID in the low 24 bits. Object type 80 likewise
    // puts 0x50 in the top byte of word 3, giving 0x5000858F.
    c.Cfg[1] = 0x10000000 | (uint32_t(msgType) << 24) | 0x2013A1;
    c.Cfg[3] = (uint32_t(objType) << 24) | 0x858F;
    return c;
}

// What one of a channel's six slots should hold after PIDsDefine. A pid up to kMaxSmallValue is a
// plain slot value with no record behind it, so the other members are not looked at then.
struct TSlotExpect {
    uint16_t pid;
    const char *name;
    const char *unit;
    const char *itemType; // nullptr: no item
};

} // namespace

TEST(RPIGateTsv, FieldHelpers)
{
    EXPECT_EQ(TsvFieldCount(QString()), 0);
    EXPECT_EQ(TsvFieldCount(QStringLiteral("a\t")), 1); // a trailing separator starts no field
    EXPECT_EQ(TsvFieldCount(QStringLiteral("a\tb")), 2);
    QString line;
    TsvInit(line, QStringLiteral("k"));
    // Writing past the end pads the gap with empty fields, here 1 and 2, and returns the index
    // written. Index -1 below appends, so the fifth field gets index 4.
    EXPECT_EQ(TsvSetField(line, 3, QStringLiteral("x")), 3);
    EXPECT_EQ(line, QStringLiteral("k\t\t\tx"));
    EXPECT_EQ(TsvSetField(line, -1, QStringLiteral("y")), 4);
    TsvSetHexField(line, 1, 0xAB, 4);
    EXPECT_EQ(line, QStringLiteral("k\t0x00AB\t\tx\ty"));
    EXPECT_EQ(TsvGetField(line, 9, QStringLiteral("def")), QStringLiteral("def"));
    // Both 0x and $ mark hexadecimal, a minus sign is accepted, and a field that is empty or no
    // number gives the default, here -1.
    struct Case {
        const char *field;
        int64_t expected;
    } const cases[] = {{"0x00AB", 0xAB}, {"$1F", 0x1F}, {"123", 123}, {"-5", -5}, {"x1", -1}, {"", -1}};
    for (const Case &c : cases) {
        QString l = QStringLiteral("k\t") + QLatin1String(c.field) + QStringLiteral("\tz");
        EXPECT_EQ(TsvGetIntField(l, 1, -1), c.expected) << c.field;
    }
    // A value never splits a field or a line.
    TsvSetField(line, 2, kNasty);
    EXPECT_EQ(TsvFieldCount(line), 5);
    EXPECT_EQ(TsvGetField(line, 2, QString()), kNastyClean);
}

TEST(RPIGateRecords, EveryKindWrittenAndReadBack)
{
    // Channel.
    TRPIGATEK5CH ch = Channel(6, 80);
    const uint16_t want[6] = {10000, 10001, 20000, 0, 30000, 1};
    std::copy(std::begin(want), std::end(want), ch.PIDs);
    ch.Popis = kNasty;
    QString line;
    // The result is the number of fields: keyword, format code 90, four words, six slots and the
    // name make 13. The name carries a leading equals sign that decoding takes off again.
    EXPECT_EQ(ch.EncodeTSVLine(line), 13);
    EXPECT_EQ(line, QStringLiteral("k5ch\t90\t0x012013A0\t0x162013A1\t0x00000000\t0x5000858F\t10000\t10001\t20000\t0\t"
                                   "30000\t1\t=") +
                        kNastyClean);
    TRPIGATEK5CH back;
    EXPECT_EQ(back.DecodeTSVLine(line), 0x012013A0);
    EXPECT_EQ(back.Popis, kNastyClean);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(back.Cfg[i], ch.Cfg[i]) << i;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(back.PIDs[i], want[i]) << i;
    // An older format packs two slots in one field; a code below 4 is refused.
    EXPECT_EQ(back.DecodeTSVLine(QStringLiteral("k5ch\t71\t0x40000010\t0\t0\t0\t0x00022711\t0\t0x30000\t=old")), 0x10);
    // The low half is the first slot of a pair: 0x00022711 gives slot 0 = 0x2711 (10001) and slot
    // 1 = 2, and 0x30000 gives slot 4 = 0 and slot 5 = 3.
    EXPECT_EQ(back.PIDs[0], 0x2711);
    EXPECT_EQ(back.PIDs[1], 2);
    EXPECT_EQ(back.PIDs[2], 0);
    EXPECT_EQ(back.PIDs[5], 3);
    EXPECT_EQ(back.Popis, QStringLiteral("old"));
    EXPECT_EQ(back.DecodeTSVLine(QStringLiteral("k5ch\t3\t1")), -1);
    EXPECT_EQ(back.DecodeTSVLine(QStringLiteral("PID\t90")), -1);

    // PID, logging and export lines.
    TRPIGATEPID pid;
    pid.Init(20000, -1);
    EXPECT_EQ(pid.ValueType, RPIGate::vtFloat);
    pid.NewSetting(-1, 3, 0xFFFF, kNasty, QStringLiteral("°C"), QStringLiteral("RW"));
    pid.NewDistance(QStringLiteral("-40"), QStringLiteral("85"), QStringLiteral("0.1"), QStringLiteral("1"),
                    QStringLiteral("10"));
    pid.LogEnabled = true;
    pid.ZoXml = {true, 77, QStringLiteral("TEMP"), QStringLiteral("0-50"), kNasty};
    EXPECT_EQ(pid.EncodeTSVLine(line, QStringLiteral("PID")), 13);
    EXPECT_EQ(line, QStringLiteral("PID\t20000\t2\t3\t65535\t-40\t85\t0.1\t1\t10\t") + kNastyClean +
                        QStringLiteral("\t°C\tRW"));
    TRPIGATEPID pidBack;
    EXPECT_EQ(pidBack.DecodeTSVLine(line), 2);
    EXPECT_EQ(pidBack.PID, 20000);
    EXPECT_EQ(pidBack.OwnerMask, 3);
    EXPECT_EQ(pidBack.ChangeMask, 0xFFFF);
    EXPECT_EQ(pidBack.Scale, QStringLiteral("10"));
    EXPECT_EQ(pidBack.PrefixName, kNastyClean);
    EXPECT_EQ(pidBack.PostFixName, QStringLiteral("°C"));
    EXPECT_EQ(pidBack.RW, QStringLiteral("RW"));
    // The number 20000 would imply type 2, but decoding does not fall back on the range: a line
    // with type 0 is refused.
    EXPECT_EQ(pidBack.DecodeTSVLine(QStringLiteral("PID\t20000\t0\t3")), -1); // value type 0
    EXPECT_EQ(pidBack.DecodeTSVLine(QStringLiteral("PID")), -1);

    EXPECT_EQ(pid.EncodeTSVLine(line, QStringLiteral("k5logd")), 5);
    EXPECT_EQ(TsvGetField(line, 0, {}), QStringLiteral("k5logd"));
    EXPECT_EQ(TsvGetIntField(line, 2, 0), 20000);
    EXPECT_EQ(TsvGetField(line, 3, {}), QStringLiteral("???"));
    EXPECT_EQ(TsvGetField(line, 4, {}), kNastyClean);
    EXPECT_EQ(pid.EncodeTSVLine(line, QStringLiteral("zoxmle")), 8);
    EXPECT_EQ(line, QStringLiteral("zoxmle\t2\t77\tTEMP\t") + kNastyClean + QStringLiteral("\t1\t20000\t0-50"));
    // An unknown keyword gives -1 and clears the line, which still held the zoxmle text until now.
    EXPECT_EQ(pid.EncodeTSVLine(line, QStringLiteral("other")), -1);
    EXPECT_TRUE(line.isEmpty());

    // Item.
    TOPENHABITEM item;
    item.Config(true, 10005, 10006, QStringLiteral("Switch"), kNasty, kNasty, kNasty, kNasty, kNasty);
    EXPECT_EQ(item.EncodeTSVLine(line, QStringLiteral("OHI")), 10);
    TOPENHABITEM itemBack;
    EXPECT_EQ(itemBack.DecodeTSVLine(line), 10005);
    EXPECT_TRUE(itemBack.Enabled);
    EXPECT_EQ(itemBack.PIDWR, 10006);
    EXPECT_EQ(itemBack.ItemType, QStringLiteral("Switch"));
    for (const QString *t : {&itemBack.Name, &itemBack.Text, &itemBack.Icon, &itemBack.Groups, &itemBack.Actions})
        EXPECT_EQ(*t, kNastyClean);
    // The enabled field may be 0 or 1, so 2 is refused. The next line is accepted though it ends
    // after the PID, and the missing item type becomes two slashes.
    EXPECT_EQ(itemBack.DecodeTSVLine(QStringLiteral("OHI\t2\t1")), -1);
    EXPECT_EQ(itemBack.DecodeTSVLine(QStringLiteral("OHI\t0\t7")), 7);
    EXPECT_EQ(itemBack.ItemType, QStringLiteral("//"));

    // Sitemap node.
    TOPENHABSITEMAP node;
    node.Level = 2;
    node.Index = 3;
    node.SetConfig(true, QStringLiteral("Text"), kNasty, kNasty, kNasty, kNasty, kNasty, kNasty, kNasty);
    EXPECT_EQ(node.EncodeTSVLine(line, QStringLiteral("OHSM")), 12);
    TOPENHABSITEMAP nodeBack;
    // The key is 1000 times the level plus the index: 2 * 1000 + 3 = 2003.
    EXPECT_EQ(nodeBack.DecodeTSVLine(line), 2003);
    EXPECT_TRUE(nodeBack.Enabled);
    EXPECT_EQ(nodeBack.ItemType, QStringLiteral("Text"));
    for (const QString *t : {&nodeBack.ItemName, &nodeBack.LabelText, &nodeBack.Icon, &nodeBack.Visibility,
                             &nodeBack.LabelColor, &nodeBack.ValueColor, &nodeBack.ExtConfig})
        EXPECT_EQ(*t, kNastyClean);
    EXPECT_EQ(nodeBack.DecodeTSVLine(QStringLiteral("OHI\t1")), -1);
}

TEST(RPIGatePIDs, NumbersRangesAndReuse)
{
    // From 10000 to 49999 the type is the ten-thousands digit, as in 35000 / 10000 = 3. Numbers
    // outside give 0, even 50000, whose digit would be 5.
    struct Case {
        int32_t pid, type;
    } const ranges[] = {{9999, 0}, {10000, 1}, {19999, 1}, {20000, 2}, {35000, 3}, {49999, 4}, {50000, 0}, {5, 0}};
    for (const Case &c : ranges)
        EXPECT_EQ(TRPIGATEPID::TypeFromPID(c.pid), c.type) << c.pid;

    TRPIGatePIDList list;
    // A number of 0 asks for the lowest free one in the type's range; a type of -1 takes the given
    // number instead.
    EXPECT_EQ(list.InsertNewPID(1, 0)->PID, 10000);
    EXPECT_EQ(list.InsertNewPID(-1, 10002)->PID, 10002); // a given number, type from its range
    EXPECT_EQ(list.InsertNewPID(1, 0)->PID, 10001);
    EXPECT_EQ(list.InsertNewPID(1, 0)->PID, 10003); // the gap is filled, then the next
    // Type 7 has no range, so the search hands the type back unchanged. A result that is just the
    // type means that no number was found, and InsertNewPID then returns null.
    EXPECT_EQ(list.SearchFreePID(7), 7);
    EXPECT_EQ(list.InsertNewPID(7, 0), nullptr);
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_EQ(list.At(i)->PID, 10000 + i); // kept sorted
    // An existing number is re-initialised, dropping its settings and item.
    TRPIGATEPID *p = list.Search(10001);
    p->NewSetting(-1, 3, 0, QStringLiteral("x"), QString(), QStringLiteral("R"));
    p->AddOHItem();
    EXPECT_EQ(p->OHItem->PIDRD, 10001);
    // The same record is reset in place, so pointers to it stay valid and the count stays 4.
    EXPECT_EQ(list.InsertNewPID(-1, 10001), p);
    EXPECT_FALSE(p->Defined);
    EXPECT_EQ(p->OHItem, nullptr);
    EXPECT_EQ(list.Count(), 4);

    // A full range makes no PID: the slot keeps the value type.
    TRPIGatePIDList full;
    for (int32_t n = 10000; n <= 19999; ++n) {
        auto r = std::make_unique<TRPIGATEPID>();
        r->Init(n, 1);
        full.Insert(std::move(r));
    }
    EXPECT_EQ(full.SearchFreePID(1), 1);
    TRPIGATEK5CH ch = Channel(5);
    // Slots 0 to 2 ask for type 1 and can get no number, while slot 4 asks for type 3, whose range
    // is still empty, and gets 30000.
    ch.SetPIDsType(1, 1, 1, 0, 3, -1);
    ch.PIDsDefine(full, RPIGate::kDrvChannel);
    EXPECT_EQ(ch.PIDs[0], 1);
    EXPECT_EQ(ch.PIDs[1], 1);
    EXPECT_EQ(ch.PIDs[4], 30000);
}

TEST(RPIGatePIDs, EachTemplateMakesItsPIDs)
{
    // Every case has its own list, so numbers start at the beginning of each range and go up in
    // slot order: message type 4 takes 10000 and 10001, then 20000 and 20001.
    struct Case {
        int32_t msgType, objType;
        TSlotExpect slotsWant[6];
    } const cases[] = {
        {0,
         0,
         {{10000, "Status", "", nullptr},
          {10001, "Buttons", "", nullptr},
          {30000, "On1", "", "Contact"},
          {30001, "Off1", "", nullptr},
          {30002, "On2", "", nullptr},
          {30003, "Off2", "", nullptr}}},
        {2,
         0,
         {{10000, "Status", "", nullptr},
          {30000, "On1", "", nullptr},
          {30001, "On2", "", nullptr},
          {10001, "CState", "", nullptr},
          {0, "", "", nullptr},
          {0, "", "", nullptr}}},
        {4,
         0,
         {{10000, "Status", "", nullptr},
          {10001, "CState", "", nullptr},
          {20000, "Level 1", "%", "Dimmer"},
          {20001, "Level 2", "%", nullptr},
          {0, "", "", nullptr},
          {0, "", "", nullptr}}},
        {5,
         0,
         {{10000, "Status", "", nullptr},
          {10001, "CState", "", nullptr},
          {10002, "Value ", "", nullptr},
          {0, "", "", nullptr},
          {30000, "Valid ", "", nullptr},
          {0, "", "", nullptr}}},
        {6,
         80,
         {{10000, "Status", "", nullptr},
          {10001, "CState", "", nullptr},
          {20000, "Teplota", "°C", "Number"},
          {0, "", "", nullptr},
          {30000, "Valid ", "", nullptr},
          {1, "", "", nullptr}}},
        {6,
         81,
         {{10000, "Status", "", nullptr},
          {10001, "CState", "", nullptr},
          {20000, "Vlhkost", "%", "Number"},
          {0, "", "", nullptr},
          {30000, "Valid ", "", nullptr},
          {1, "", "", nullptr}}},
        {6,
         82,
         {{10000, "Status", "", nullptr},
          {10001, "CState", "", nullptr},
          {20000, "Obsah CO2", "ppm", "Number"},
          {0, "", "", nullptr},
          {30000, "Valid ", "", nullptr},
          {1, "", "", nullptr}}},
        {6,
         83,
         {{10000, "Status", "", nullptr},
          {10001, "CState", "", nullptr},
          {20000, "Osvětlení", "lux", "Number"},
          {0, "", "", nullptr},
          {30000, "Valid ", "", nullptr},
          {1, "", "", nullptr}}},
        {6,
         99,
         {{10000, "Status", "", nullptr},
          {10001, "CState", "", nullptr},
          {20000, "Value", "", nullptr},
          {0, "", "", nullptr},
          {30000, "Valid ", "", nullptr},
          {1, "", "", nullptr}}},
    };
    // Indexed by message type; types 1 and 3 have no case here, so their rows are empty. An entry
    // is the value type the slot starts with, but the template has the last word: row 2 starts
    // slot 3 at 0, yet 10001 is expected there.
    const int32_t initial[7][6] = {
        {1, 1, 3, 3, 3, 3}, {}, {1, 3, 3, 0, 0, 0}, {}, {1, 1, 2, 2, 0, 0}, {1, 1, 1, 0, 3, 0}, {1, 1, 2, 0, 3, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "message type " << c.msgType << " object " << c.objType);
        TRPIGatePIDList list;
        TRPIGATEK5CH ch = Channel(c.msgType, c.objType);
        const int32_t *t = initial[c.msgType];
        ch.SetPIDsType(t[0], t[1], t[2], t[3], t[4], t[5]);
        EXPECT_EQ(ch.PIDsDefine(list, RPIGate::kDrvChannel), 0);
        int made = 0;
        for (int s = 0; s < 6; ++s) {
            const TSlotExpect &e = c.slotsWant[s];
            EXPECT_EQ(ch.PIDs[s], e.pid) << "slot " << s;
            if (e.pid <= RPIGate::kMaxSmallValue)
                continue;
            ++made;
            const TRPIGATEPID *p = list.Search(e.pid);
            ASSERT_NE(p, nullptr) << s;
            EXPECT_TRUE(p->Defined);
            EXPECT_EQ(p->ValueType, TRPIGATEPID::TypeFromPID(e.pid));
            EXPECT_EQ(p->OwnerMask, RPIGate::kDrvChannel);
            EXPECT_EQ(p->ChangeMask, 0);
            EXPECT_EQ(p->RW, QStringLiteral("R"));
            EXPECT_EQ(p->PrefixName, QString::fromUtf8(e.name));
            EXPECT_EQ(p->PostFixName, QString::fromUtf8(e.unit));
            if (!e.itemType) {
                EXPECT_EQ(p->OHItem, nullptr) << s;
                continue;
            }
            ASSERT_NE(p->OHItem, nullptr) << s;
            EXPECT_TRUE(p->OHItem->Enabled);
            EXPECT_EQ(p->OHItem->ItemType, QLatin1String(e.itemType));
            EXPECT_EQ(p->OHItem->PIDRD, e.pid);
            EXPECT_EQ(p->OHItem->PIDWR, 0);
            EXPECT_EQ(p->OHItem->Actions, QStringLiteral("*"));
            // The channel name is followed by a letter for the slot, so slot 2 here is
            // RF2013A0t1c. The letter keeps the values of one channel apart.
            EXPECT_EQ(p->OHItem->Name, QStringLiteral("RF2013A0t1") + QChar(char16_t('a' + s)));
        }
        EXPECT_EQ(list.Count(), made); // no PID that no slot refers to
    }
    TRPIGatePIDList list;
    TRPIGATEK5CH ch = Channel(6, 80);
    // SetPIDsType is left out here and the float slot still gets 20000, so the template does not
    // depend on it.
    ch.PIDsDefine(list, 3);
    EXPECT_EQ(list.Search(20000)->OHItem->Text, QStringLiteral("Teplota [%.1f °C]"));
    EXPECT_EQ(list.Search(20000)->OHItem->Icon, QStringLiteral("temperature"));
}

// A message type without a template (here 1 and 7, the emulators' kinds) leaves no PID behind: the
// "Status" PID made first is freed again, so its number is free for the next channel.
TEST(RPIGatePIDs, UntemplatedTypeLeavesNoOrphanPID)
{
    for (int32_t type : {1, 3, 7, 14}) {
        TRPIGatePIDList list;
        TRPIGATEK5CH ch = Channel(type);
        ch.SetPIDsType(1, 0, 0, 0, 0, 0);
        ch.PIDsDefine(list, 3);
        EXPECT_EQ(list.Count(), 0) << type;
        // Slot 0 must go back to its type 1; if it kept 10000, it would refer to a PID that is no
        // longer in the list.
        const uint16_t want[6] = {1, 0, 0, 0, 0, 0};
        EXPECT_TRUE(std::equal(std::begin(want), std::end(want), ch.PIDs)) << type;
        TRPIGATEK5CH next = Channel(0);
        next.PIDsDefine(list, 3);
        EXPECT_EQ(next.PIDs[0], 10000) << type;
    }
    // Freeing a channel's PIDs keeps the slot types when asked to.
    TRPIGatePIDList list;
    TRPIGATEK5CH ch = Channel(4);
    ch.PIDsDefine(list, 3);
    ch.PIDsFree(list, true);
    EXPECT_EQ(list.Count(), 0);
    // Slot 2 held 20000 and falls back to its type 2. With false, below, the types go too and the
    // slot becomes 0.
    EXPECT_EQ(ch.PIDs[2], 2);
    ch.PIDsFree(list, false);
    EXPECT_EQ(ch.PIDs[0], 0);
}

TEST(RPIGateChannels, NamesRowsAndFind)
{
    TRPIGATEK5CH tx = Channel(6);
    // The name is RF, six hex digits of the device, t or r, the channel from the top byte of word
    // 0, then the slot letter. This channel has word 1 filled in and gets t; the one below, with
    // word 0 alone, gets r.
    EXPECT_EQ(tx.GetUnicatePIDName(2), QStringLiteral("RF2013A0t1c"));
    TRPIGATEK5CH rx;
    rx.Cfg[0] = 0x032013A0;
    EXPECT_EQ(rx.GetUnicatePIDName(0), QStringLiteral("RF2013A0r3a"));
    // A word 2 that is not zero adds its low 16 bits: 0x1234ABCD appends ABCD.
    rx.Cfg[2] = 0x1234ABCD;
    EXPECT_EQ(rx.GetUnicatePIDName(0), QStringLiteral("RF2013A0r3aABCD"));

    TRPIGateChannelList list;
    auto make = [](uint32_t key) {
        auto c = std::make_unique<TRPIGATEK5CH>();
        c->Cfg[0] = key;
        return c;
    };
    // Row 0 appends. Rows count from 1, so inserting c at row 1 puts it first and moves a and b to
    // rows 2 and 3.
    TRPIGATEK5CH *a = list.Insert(make(0x00100000), 0);
    TRPIGATEK5CH *b = list.Insert(make(0x01100000), 0);
    TRPIGATEK5CH *c = list.Insert(make(0x02100000), 1);
    EXPECT_EQ(c->RowIndex, 1);
    EXPECT_EQ(a->RowIndex, 2);
    EXPECT_EQ(b->RowIndex, 3);
    EXPECT_EQ(list.At(0), c);
    // A key counts when the bit 0x40000000 is set with it, and a row counts when it is not 0.
    // Given both, both must fit: the last call pairs b's key with a's row and finds nothing.
    EXPECT_EQ(list.Find(0x41100000, 0), b);
    EXPECT_EQ(list.Find(0x01100000, 0), nullptr); // a key without its bit passes none
    EXPECT_EQ(list.Find(0, 2), a);
    EXPECT_EQ(list.Find(0x41100000, 2), nullptr);
    // The target row is counted before the move: c leaves row 1 and goes in front of b, which is
    // at row 3, so it ends at row 2.
    list.Move(c, 3);
    EXPECT_EQ(a->RowIndex, 1);
    EXPECT_EQ(c->RowIndex, 2);
    EXPECT_EQ(b->RowIndex, 3);
    // Delete hands the channel back to the caller, so it can still be read through gone. Its row
    // becomes -1 and the others close up.
    auto gone = list.Delete(a);
    EXPECT_EQ(gone->RowIndex, -1);
    EXPECT_EQ(c->RowIndex, 1);
    EXPECT_EQ(b->RowIndex, 2);
    EXPECT_EQ(list.Count(), 2);
}

// The item definition line of the server's items file, for each way an item is written.
TEST(OpenHABItem, DefinitionLine)
{
    // A name of one asterisk is built from the PID with R, W or RW behind it, or from the type and
    // an x when both PIDs are 0. Actions of one asterisk are built too: a read command when there
    // is a read PID, and ON and OFF commands when a Switch has a write PID; a Number with a write
    // PID gets none. A disabled item, or one with no type or no name, is written inside a comment.
    struct Case {
        bool enabled;
        int32_t rd, wr;
        const char *type, *name, *text, *icon, *groups, *actions;
        const char *expected;
    } const cases[] = {
        {true, 10005, 0, "Number", "*", "", "", "", "", "Number  PID10005R"},
        {true, 10005, 10005, "Number", "*", "", "", "", "", "Number  PID10005RW"},
        {true, 0, 10006, "Number", "*", "", "", "", "", "Number  PID10006W"},
        {true, 0, 0, "Number", "*", "", "", "", "", "Number  Numberx"},
        {true, 20000, 0, "Number", "RF2013A0t0c", "Teplota [%.1f °C]", "temperature", "Temps, All", "*",
         "Number  RF2013A0t0c       \"Teplota [%.1f °C]\"  <temperature>  (Temps, All)  "
         "{exec=\"<[/etc/kelvado/zocmd@@-bRrP@@20000:10000:]\"}"},
        {true, 10005, 10006, "Switch", "Light", "", "", "", "*",
         "Switch  Light  {exec=\"<[/etc/kelvado/zocmd@@-bRrP@@10005:10000:], "
         ">[ON:/etc/kelvado/zocmd@@-bWwP@@10006@@-V@@1:10000:], "
         ">[OFF:/etc/kelvado/zocmd@@-bWwP@@10006@@-V@@0:10000:]\"}"},
        {true, 0, 0, "Switch", "Light", "", "", "", "*", "Switch  Light"},
        {true, 0, 10006, "Number", "Level", "", "", "", "*", "Number  Level"},
        {true, 0, 0, "String", "Note", "Say \"hi\" \\o/", "", "", "mqtt=\"<[broker:x:state:default]\"",
         "String  Note       \"Say \\\"hi\\\" \\\\o/\"  {mqtt=\"<[broker:x:state:default]\"}"},
        {false, 10005, 0, "Number", "*", "", "", "", "", "/*Number  PID10005R*/"},
        {true, 10005, 0, "", "*", "", "", "", "", "/*  PID10005R*/"},
        {true, 10005, 0, "Number", "", "", "", "", "", "/*Number  */"},
        {true, 0, 0, "Number", "N", "a\tb\nc", "", "", "", "Number  N       \"a b c\""},
    };
    for (const Case &c : cases) {
        TOPENHABITEM item;
        item.Config(c.enabled, c.rd, c.wr, QString::fromUtf8(c.type), QString::fromUtf8(c.name),
                    QString::fromUtf8(c.text), QString::fromUtf8(c.icon), QString::fromUtf8(c.groups),
                    QString::fromUtf8(c.actions));
        QString line;
        // -1 is the normal result for this keyword, not a failure; a refused item gives -2 and an
        // empty line, as the next test shows.
        EXPECT_EQ(item.EncodeTSVLine(line, QStringLiteral("OHILINE")), -1) << c.expected;
        EXPECT_EQ(line, QStringLiteral("OHILINE\t") + QString::fromUtf8(c.expected));
    }
}

// Texts that would break the items file are refused: the item then gets no definition line.
TEST(OpenHABItem, TextsThatBreakTheItemsFileAreRefused)
{
    // A name may not hold a space, quote or brace, nor begin with a digit. A label may hold quotes
    // and braces, since it is written in quotes and escaped. The mark that ends a block comment is
    // refused even inside quotes, because a disabled item's whole line sits in a comment that it
    // would close early. In the actions, a brace outside quotes would end their block.
    struct Case {
        const char *name, *text, *groups, *actions;
        TOPENHABITEM::TCheck expected;
    } const cases[] = {
        {"Kitchen_1", "Label \"quoted\" {x}", "G1, G_2", "*", TOPENHABITEM::ohiOK},
        {"Kitchen 1", "", "", "", TOPENHABITEM::ohiBadName},
        {"a\"b", "", "", "", TOPENHABITEM::ohiBadName},
        {"a}b", "", "", "", TOPENHABITEM::ohiBadName},
        {"1abc", "", "", "", TOPENHABITEM::ohiBadName},
        {"N", "ends */ comment", "", "", TOPENHABITEM::ohiBadText},
        {"N", "", "G1) {x", "", TOPENHABITEM::ohiBadGroups},
        {"N", "", "\"G\"", "", TOPENHABITEM::ohiBadGroups},
        {"N", "", "", "exec=\"a\"} junk {", TOPENHABITEM::ohiBadActions},
        {"N", "", "", "exec=\"open", TOPENHABITEM::ohiBadActions},
        {"N", "", "", "exec=\"*/\"", TOPENHABITEM::ohiBadActions},
    };
    for (const Case &c : cases) {
        TOPENHABITEM item;
        item.Config(true, 10000, 0, QStringLiteral("Number"), QString::fromUtf8(c.name), QString::fromUtf8(c.text),
                    QString(), QString::fromUtf8(c.groups), QString::fromUtf8(c.actions));
        EXPECT_EQ(item.CheckTexts(), c.expected)
            << c.name << " / " << c.text << " / " << c.groups << " / " << c.actions;
        // Filled beforehand, so that an empty line after a refusal proves it was cleared.
        QString line = QStringLiteral("old");
        const int32_t r = item.EncodeTSVLine(line, QStringLiteral("OHILINE"));
        EXPECT_EQ(r, c.expected == TOPENHABITEM::ohiOK ? -1 : -2);
        EXPECT_EQ(line.isEmpty(), c.expected != TOPENHABITEM::ohiOK);
    }
}

TEST(OpenHABItem, DefinitionLineReadBack)
{
    TOPENHABITEM item;
    // The item is disabled and its label holds quotes, so reading back must undo both the comment
    // around the line and the escaping.
    item.Config(false, 0, 0, QStringLiteral("Dimmer"), QStringLiteral("Hall"), QStringLiteral("Say \"hi\" {x}"),
                QStringLiteral("slider"), QStringLiteral("G1,G2"), QStringLiteral("exec=\"<[cmd:1000:]\""));
    QString line;
    item.EncodeTSVLine(line, QStringLiteral("OHILINE"));
    TOPENHABITEM back;
    // The result counts the parts found: type, name, text, icon, groups and actions. The short
    // line below has a type and a name and gives 2; its leading slashes also mean disabled.
    EXPECT_EQ(back.DecodeTSVLine(line), 6);
    EXPECT_FALSE(back.Enabled);
    EXPECT_EQ(back.ItemType, item.ItemType);
    EXPECT_EQ(back.Name, item.Name);
    EXPECT_EQ(back.Text, item.Text);
    EXPECT_EQ(back.Icon, item.Icon);
    EXPECT_EQ(back.Groups, item.Groups);
    EXPECT_EQ(back.Actions, item.Actions);
    EXPECT_EQ(back.PIDRD, 0);
    EXPECT_EQ(back.DecodeTSVLine(QStringLiteral("OHILINE\t//Switch  S")), 2);
    EXPECT_FALSE(back.Enabled);
    EXPECT_EQ(back.Name, QStringLiteral("S"));
    EXPECT_EQ(back.DecodeTSVLine(QStringLiteral("XX\t1")), -1);
}

TEST(OpenHABSiteMap, AddMoveAndDeleteKeepTheTree)
{
    TOpenHABSiteMap map;
    TOPENHABSITEMAP *root = map.GetFirstElement();
    EXPECT_EQ(root->ItemType, QStringLiteral("sitemap"));
    EXPECT_EQ(root->ItemName, QStringLiteral("kelvado"));
    // The second argument places the new node: -1 as the last child of the given node, 1 as its
    // first child, 0 as its next sibling.
    TOPENHABSITEMAP *f1 = map.AddNewElement(root, -1);
    TOPENHABSITEMAP *f2 = map.AddNewElement(root, -1);
    TOPENHABSITEMAP *a = map.AddNewElement(f1, -1);
    TOPENHABSITEMAP *b = map.AddNewElement(f1, -1);
    TOPENHABSITEMAP *first = map.AddNewElement(f1, 1); // before a
    TOPENHABSITEMAP *next = map.AddNewElement(f1, 0);  // next sibling of f1
    // The list in tree order with levels and indexes.
    auto shape = [&] {
        // Name, level and index run together: f11.1 is f1 at level 1, index 1, and f12.1 further
        // down is f1 at level 2, index 1.
        QString s;
        for (int32_t i = 0; i < map.Count(); ++i) {
            const TOPENHABSITEMAP *n = map.At(i);
            const char *name = n == root    ? "R"
                               : n == f1    ? "f1"
                               : n == f2    ? "f2"
                               : n == a     ? "a"
                               : n == b     ? "b"
                               : n == first ? "first"
                               : n == next  ? "next"
                                            : "?";
            s += QStringLiteral("%1%2.%3 ").arg(QLatin1String(name)).arg(n->Level).arg(n->Index);
        }
        return s.trimmed();
    };
    // Parents come before their children, and indexes start at 1 under each parent. Adding next
    // pushed f2 from index 2 to 3, and adding first moved a and b down by one.
    EXPECT_EQ(shape(), QStringLiteral("R0.0 f11.1 first2.1 a2.2 b2.3 next1.2 f21.3"));
    // The root stays while nodes follow it; no parent, or a parent inside the subtree, is refused.
    EXPECT_EQ(map.Move(root, f1, -1), 0);
    EXPECT_EQ(map.Move(a, nullptr, -1), -1);
    EXPECT_EQ(map.Move(f1, a, -1), -1);
    // A node with children takes them along.
    EXPECT_EQ(map.Move(f1, f2, -1), 3);
    // f1 is now below f2, so it goes from level 1 to 2 and its children from 2 to 3. The siblings
    // left behind close the gap: next becomes 1 and f2 becomes 2.
    EXPECT_EQ(shape(), QStringLiteral("R0.0 next1.1 f21.2 f12.1 first3.1 a3.2 b3.3"));
    EXPECT_EQ(map.GetArrayPos(b), 6);
    EXPECT_TRUE(map.Delete(first));
    EXPECT_EQ(shape(), QStringLiteral("R0.0 next1.1 f21.2 f12.1 a3.1 b3.2"));
    EXPECT_FALSE(map.Delete(root));
    // f2 takes f1, a and b with it, so those pointers must not be dereferenced after this.
    EXPECT_TRUE(map.Delete(f2));
    EXPECT_EQ(shape(), QStringLiteral("R0.0 next1.1"));
}

// A channel made from a real device's channel: a temperature sensor's first channel publishes its
// value as a float PID with an item named after the channel.
class RPIGateChannelFromDevice : public CatalogueTextsTest {
protected:
};

TEST_F(RPIGateChannelFromDevice, TemperatureChannelAddedFirst)
{
    auto sensor = TZRF8InitElement::NewElement(0x810123, 0);
    ASSERT_TRUE(sensor);
    TZRF8Object *temp = sensor->ObjectOfIndex(0);
    ASSERT_TRUE(temp);
    ASSERT_EQ(sensor->DejTyp(temp, false), 6);
    ASSERT_EQ(sensor->DejTyp(temp, true), 80);
    TRPIGATEK5CH ch;
    ch.UpdateDataFromObj(temp);
    EXPECT_EQ(ch.Prvek, sensor.get());
    EXPECT_EQ(ch.Cfg[0], 0x00810123u);
    // As in the Channel helper, this is 0x10000000 plus type 6 in bits 24 to 27. Word 0 above has
    // 0 in its top byte, the channel index, which is the t0 in the item's name below.
    EXPECT_EQ(ch.Cfg[1], 0x16000000u | (uint32_t(temp->ID) & 0xFFFFFF));
    EXPECT_EQ(ch.Cfg[3], 0x5000858Fu);
    EXPECT_EQ(ch.Popis, sensor->Nazev(0, false));
    TRPIGatePIDList list;
    ch.PIDsDefine(list, RPIGate::kDrvChannel);
    const uint16_t want[6] = {10000, 10001, 20000, 0, 30000, 1};
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(ch.PIDs[s], want[s]) << s;
    ASSERT_NE(list.Search(20000)->OHItem, nullptr);
    EXPECT_EQ(list.Search(20000)->OHItem->Name, QStringLiteral("RF810123t0c"));
}
