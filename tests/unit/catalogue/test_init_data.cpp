#include "model/Element.h"
#include "model/LinkRecord.h"
#include "catalogue/Catalogue.h"
#include "model/InitRecord.h"

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> v)
{
    std::vector<uint8_t> r;
    for (int b : v)
        r.push_back(uint8_t(b));
    return r;
}

// Everything of an element that init data carries, as comparable text.
QString Snapshot(TZRF8Element &e)
{
    QString s = QStringLiteral("CM%1 IN%2 ON%3 ID%4\n").arg(e.CMDIMode).arg(e.IDNum).arg(e.ObjNum).arg(e.ID, 0, 16);
    for (int id = MemID::Base; id <= MemID::Servis; ++id) {
        const TZRF8Mem *m = e.GetMemP(id);
        s += QStringLiteral("M%1 st%2 len%3 ds%4 at%5 %6\n")
                 .arg(id)
                 .arg(m->State)
                 .arg(m->Length)
                 .arg(m->DataSize)
                 .arg(m->DataAllocType)
                 .arg(QString::fromLatin1(
                     QByteArray(reinterpret_cast<const char *>(m->Mem.data()), qsizetype(m->Mem.size())).toHex()));
    }
    for (TZRF8Object *o = e.Objects; o; o = o->Dalsi) {
        s += QStringLiteral("O%1 t%2 cs%3 %4 ss%5 %6\n")
                 .arg(o->Index)
                 .arg(o->ObjType)
                 .arg(o->MemConfigState)
                 .arg(QString::fromLatin1(
                     QByteArray(reinterpret_cast<const char *>(o->MemConfig.data()), qsizetype(o->MemConfig.size()))
                         .toHex()))
                 .arg(o->MemStateState)
                 .arg(QString::fromLatin1(
                     QByteArray(reinterpret_cast<const char *>(o->MemState.data()), qsizetype(o->MemState.size()))
                         .toHex()));
        for (TZRF8SubChannel *sc = o->SubChannel; sc; sc = sc->Dalsi)
            s += QStringLiteral("  SC%1 t%2 %3\n").arg(sc->Code).arg(sc->ObjType).arg(sc->Popis);
    }
    for (TZRF8SubChannel *cp = e.CfgPlus ? e.CfgPlus->F : nullptr; cp; cp = cp->Dalsi)
        s += QStringLiteral("CP%1 v%2 %3\n").arg(cp->Code).arg(cp->ObjType).arg(cp->Popis);
    return s;
}

const char *const kDevice = ";CM0=;IN1=;ON2=;DM0S3$28=52465352..0400..0500010203..1800;DM1S3$10=..10xx;"
                            "DM3S3$83=..8000;DM7S3^1$201=.200FF;OC0S3$2=0180;SC0s01^3=4F6B6E6F;SC0s02=C5BD6C75C5A5;"
                            "OC1S3$2=0181;OS1S3=0102;CP0sFFFF6^7=6A6564656E;";

} // namespace

TEST(InitData, AppliesTheDocumentedRecords)
{
    TZRF8Element e;
    TZRF8InitData d(";ON1=;DM7S3^1$201=.200FF;OC0S3$2=0180;", &e);
    EXPECT_EQ(d.WriteToElement(0xFFFF), 3);
    const TZRF8Mem &tx = e.MemTx;
    EXPECT_EQ(tx.State, 8);
    EXPECT_EQ(tx.DataAllocType, 1);
    EXPECT_EQ(tx.Length, 512);
    EXPECT_EQ(tx.DataSize, 1);
    EXPECT_EQ(tx.Mem, std::vector<uint8_t>(512, 0xFF));
    ASSERT_NE(e.Objects, nullptr);
    EXPECT_EQ(e.Objects->MemConfig, Bytes({0x01, 0x80}));
    EXPECT_EQ(e.Objects->MemConfigState, 8);
    EXPECT_EQ(e.Objects->ObjType, 1);

    // "VV" writes base bytes 13-15 whatever its index, offset or size say; a masked unit keeps
    // the other bits; an unknown state digit keeps the state.
    e.MemOBJName.State = 2;
    d.SetInitDataStr(";DM0S3$10=..1055;VV7$2:4=0A01x3;DM3S8$43=..4000;", &e);
    EXPECT_EQ(d.WriteToElement(0), 3);
    EXPECT_EQ(e.MemBase.Mem.size(), 16u);
    EXPECT_EQ(e.MemBase.Mem[12], 0x55);
    EXPECT_EQ(e.MemBase.Mem[13], 0x0A);
    EXPECT_EQ(e.MemBase.Mem[14], 0x01);
    EXPECT_EQ(e.MemBase.Mem[15], 0x53);
    EXPECT_EQ(e.MemOBJName.State, 2);
    EXPECT_EQ(e.MemOBJName.Length, 0x40);

    // An empty record ends the text; link records are not applied.
    d.SetInitDataStr(";CM2=;TR0S3=0102;;CM1=;", &e);
    EXPECT_EQ(d.WriteToElement(0), 2);
    EXPECT_EQ(e.CMDIMode, 2);

    d.SetInitDataStr(";CM1=;", nullptr);
    EXPECT_EQ(d.WriteToElement(0), -1);
    EXPECT_EQ(d.ReadFromElement(-1), -1);
}

TEST(InitData, ElementToTextAndBack)
{
    TZRF8Element src;
    TZRF8InitData d(QString::fromLatin1(kDevice), &src);
    ASSERT_GT(d.WriteToElement(0xFFFF), 0);
    ASSERT_NE(src.Objects, nullptr);
    ASSERT_NE(src.Objects->SubChannel, nullptr);
    EXPECT_EQ(src.Objects->SubChannel->Popis, "Okno");
    EXPECT_EQ(src.Objects->SubChannel->ObjType, 3);
    EXPECT_EQ(src.Objects->SubChannel->Dalsi->Popis, QString::fromUtf8("Žluť"));
    EXPECT_EQ(src.CfgPlus->GetText(-10), "jeden");
    EXPECT_EQ(src.CfgPlus->GetValue(-10), 7);
    EXPECT_EQ(src.MemConfig.Mem, std::vector<uint8_t>(16, 0));

    TZRF8InitData out(QString(), &src);
    EXPECT_GT(out.ReadFromElement(-1), 0);
    const QString text = out.InitDataStr;
    EXPECT_TRUE(text.startsWith(";CM0=;IN1=;ON2=;VV0=010203;DM0S3$28=")) << text.toStdString();
    EXPECT_TRUE(text.contains(";DM7S3^1$201=.200FF;")) << text.toStdString();
    EXPECT_FALSE(text.contains(";OS")); // object states are never written

    TZRF8Element copy;
    TZRF8InitData in(text, &copy);
    ASSERT_GT(in.WriteToElement(0xFFFF), 0);
    // The object state record of the original text is the only thing not carried over.
    src.Objects->Dalsi->MemState.clear();
    src.Objects->Dalsi->MemStateState = 0;
    EXPECT_EQ(Snapshot(copy), Snapshot(src));

    // The catalogue's mode: memories, objects and extra values, no counts and no firmware word.
    TZRF8InitData tmpl(QString(), &src);
    tmpl.ReadFromElement(-256);
    EXPECT_TRUE(tmpl.InitDataStr.startsWith(";DM0S3$28=")) << tmpl.InitDataStr.toStdString();
    EXPECT_FALSE(tmpl.InitDataStr.contains(";CM"));
    EXPECT_FALSE(tmpl.InitDataStr.contains(";VV"));

    // Records can be walked one by one.
    TZRF8InitData walk(";CM1=;IN1=;;ON2=;", &copy);
    EXPECT_EQ(walk.DecodeNextRec(false), IRT::CM);
    EXPECT_EQ(walk.DecodeNextRec(false), IRT::IN);
    EXPECT_EQ(walk.DecodeNextRec(false), 0);
    EXPECT_EQ(walk.DecodeNextRec(false), IRT::ON);
    EXPECT_EQ(walk.DecodeNextRec(false), 0);
    EXPECT_EQ(walk.DecodeNextRec(true), IRT::CM);
}

// A record that empties an object's configuration takes the type that configuration gave with
// it, so the object reads back as the text that made it; a type the object has from elsewhere
// (its kind) stays.
TEST(InitData, EmptiedConfigurationTakesItsTypeAlong)
{
    TZRF8Element e;
    TZRF8InitData d(QStringLiteral(";ON2=;OC1S3=ff;OC1$0=;"), &e);
    ASSERT_EQ(d.WriteToElement(0xFFFF), 3);
    TZRF8Object *o = e.ObjectOfIndex(1);
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->MemConfig.empty());
    EXPECT_EQ(o->ObjType, 0);

    TZRF8InitData out(QString(), &e);
    ASSERT_GT(out.ReadFromElement(-1), 0);
    TZRF8Element copy;
    TZRF8InitData in(out.InitDataStr, &copy);
    ASSERT_GT(in.WriteToElement(0xFFFF), 0);
    EXPECT_EQ(Snapshot(copy).toStdString(), Snapshot(e).toStdString());

    TZRF8Object *typed = e.ObjectOfIndex(0);
    typed->ObjType = 4;
    TZRF8InitData keep(QStringLiteral(";OC0$0=;"), &e);
    ASSERT_EQ(keep.WriteToElement(0xFFFF), 1);
    EXPECT_EQ(typed->ObjType, 4);
    typed->MemConfig = {9, 1};
    typed->ObjType = 4; // not the configuration's type
    ASSERT_EQ(keep.WriteToElement(0xFFFF), 1);
    EXPECT_TRUE(typed->MemConfig.empty());
    EXPECT_EQ(typed->ObjType, 4);
}

TEST(InitData, RefusedRecordIsReportedAndNothingIsApplied)
{
    struct Case {
        const char *text;
        int32_t error, record;
    };
    const Case cases[] = {
        {";CM1=;ON2=;DM0S3$28=..2811;DM1S3$10000=00;", InitRecError::SizeTooBig, 3},
        {";CM1=;DM0:FFF0=.10000;", InitRecError::DataTooLong, 1},
        {";OC0S3$7FFFFF8=01;CM1=;", InitRecError::SizeTooBig, 0},
        {";CM1=;ON1=;OS0=.FFF00.FFF00.FFF00.FFF00.FFF00.FFF00.FFF00.FFF00.FFF00.FFF00.FFF00.FFF00.FFF00"
         ".FFF00.FFF00.FFF00.FFF00;",
         InitRecError::DataTooLong, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TZRF8Element e;
        TZRF8InitData good(QString::fromLatin1(kDevice), &e);
        ASSERT_GT(good.WriteToElement(0), 0);
        const QString before = Snapshot(e);

        TZRF8InitData d(QString::fromLatin1(c.text), &e);
        EXPECT_EQ(d.WriteToElement(0xFFFF), c.error);
        EXPECT_EQ(d.errorCode, c.error);
        EXPECT_EQ(d.errorRecord, c.record);
        EXPECT_EQ(d.errorPos, d.RecPos(c.record) + 1);
        EXPECT_EQ(QString::fromLatin1(c.text).mid(d.errorPos - 1, 1), ";");
        EXPECT_EQ(Snapshot(e), before);
    }
    // A record after the end of the text (past ";;") is neither applied nor checked.
    TZRF8Element e;
    TZRF8InitData d(";CM1=;;DM1S3$10000=00;", &e);
    EXPECT_EQ(d.WriteToElement(0), 1);
    EXPECT_EQ(d.errorRecord, -1);
}

TEST(InitData, CatalogueEntryInitialisesANewElement)
{
    // A two-channel relay entry with its memory templates.
    std::unique_ptr<TZRF8InitElement> relay(TZRF8InitElement::CreateByStr(
        "ectRelay8,$FF0000,$200000,$00000400,$000000,$00FFFF,$00010201,,*,,,"
        ";DM0S3$28=..2800;DM2S3$8=0303020180020180;DM3S3$60=..6000;DM5S3$20=..2000;DM7S3^1$201=.200FF;"
        "OC0S3$2=0180;OC1S3$2=0180;"));
    TZRF8Element e;
    e.ID = 0x201234;
    ZRF8MEM(&e.MemBase).Init(0, 0x28, -1, 0);
    EXPECT_EQ(relay->InitElement(&e, ElementList::NewFromCatalogue), 0);
    EXPECT_TRUE(e.Platny);
    EXPECT_EQ(e.ArrayIdent, ElementList::NewFromCatalogue);
    EXPECT_EQ(e.CMDIMode, 0);
    EXPECT_EQ(e.IDNum, 1);
    EXPECT_EQ(e.ObjNum, 2);
    EXPECT_EQ(e.ID, 0x201234);
    // The template's base memory comes after the counts: the entry's init data wins.
    EXPECT_EQ(e.MemBase.Mem, std::vector<uint8_t>(40, 0));
    EXPECT_EQ(e.MemOBJ.Mem, Bytes({3, 3, 2, 1, 0x80, 2, 1, 0x80}));
    EXPECT_EQ(e.MemTx.Length, 512);
    ASSERT_NE(e.Objects, nullptr);
    ASSERT_NE(e.Objects->Dalsi, nullptr);
    EXPECT_EQ(e.Objects->Dalsi->MemConfig, Bytes({1, 0x80}));

    // Firmware word and counts go into an empty base memory.
    TZRF8InitElement plain(ectRelay8, 0xFF0000, 0x200000, 0x00020105, "*");
    plain.CMDIMode = 0;
    plain.IDNum = 1;
    plain.ObjNum = 2;
    TZRF8Element f;
    f.ID = 0x201234;
    ZRF8MEM(&f.MemBase).Init(0, 0x28, -1, 0);
    f.MemBase.Mem.assign(40, 0);
    EXPECT_EQ(plain.InitElement(&f, ElementList::Search1), 0);
    EXPECT_EQ(f.MemBase.Mem[13], 2);
    EXPECT_EQ(f.MemBase.Mem[14], 1);
    EXPECT_EQ(f.MemBase.Mem[15], 5);
    EXPECT_EQ(f.MemBase.Mem[24], 1);
    EXPECT_EQ(f.MemBase.Mem[25], 2);

    // A transmitter kind without channel words has no IDs to count: the ID stays as given.
    TZRF8InitElement tx(ectUniSens, 0xFF0000, 0xFE0000, 0, "*");
    tx.GenerateTxInit(0, 0, 0, 0);
    TZRF8Element t;
    t.ID = 0xFE1234;
    EXPECT_EQ(tx.InitElement(&t, ElementList::Search1), 0);
    EXPECT_EQ(t.ID, 0xFE1234);

    // An entry whose init data is refused leaves the element untouched.
    TZRF8InitElement bad(ectRelay8, 0xFF0000, 0x200000, 0x00020105, "*");
    bad.InitDataStr = ";CM0=;DM0S3$20000=00;";
    TZRF8Element b;
    b.ID = 0x201234;
    const QString before = Snapshot(b);
    EXPECT_EQ(bad.InitElement(&b, ElementList::Search1), InitRecError::SizeTooBig);
    EXPECT_EQ(Snapshot(b), before);
    EXPECT_FALSE(b.Platny);
    EXPECT_EQ(bad.InitElement(nullptr, 0), -1);
}

TEST(InitData, TemplateFromAnElementMakesTheSameElementAgain)
{
    TZRF8Element src;
    src.ID = 0x901234;
    src.ElementClassType = ectTRVZ2;
    TZRF8InitData d(QString::fromLatin1(kDevice), &src);
    ASSERT_GT(d.WriteToElement(0), 0);
    src.MemBase.Mem.resize(40, 0);
    src.MemBase.Mem[38] = 2;
    src.MemBase.Length = 40;

    TZRF8InitElement entry;
    entry.IDMask = 0xFF0000;
    entry.GetTemplateFromElement(&src);
    EXPECT_EQ(entry.ElementClassType, ectTRVZ2);
    EXPECT_EQ(entry.IDbits, 0x900000);
    EXPECT_EQ(entry.VarVerBuild, 0x010203u);
    EXPECT_EQ(entry.Template, 2);
    EXPECT_EQ(entry.minVarVerBuild, 0x010000u);
    EXPECT_EQ(entry.maxVarVerBuild, 0x01FFFFu);
    EXPECT_EQ(entry.IDNum, 1);
    EXPECT_EQ(entry.ObjNum, 2);
    EXPECT_EQ(entry.CMDIMode, 0);
    EXPECT_TRUE(entry.InitDataStr.startsWith(";DM0S3$28="));

    // Through the entry text (as the device creator writes it) into a new element.
    std::unique_ptr<TZRF8InitElement> back(TZRF8InitElement::CreateByStr(entry.GetEntryText().remove("'+'")));
    TZRF8Element copy;
    copy.ID = 0x901234;
    EXPECT_EQ(back->InitElement(&copy, ElementList::Virtual), 0);
    src.Objects->Dalsi->MemState.clear(); // object states are not part of a template
    src.Objects->Dalsi->MemStateState = 0;
    EXPECT_EQ(Snapshot(copy), Snapshot(src));
}

// A memory holding a long run of equal bytes (an empty link table, a cleared configuration) is
// written as counted runs; a run of any length, on either side of the counts' bounds (255 and
// 256, a 4096-byte run leaving a piece of 256 after its first 3840), comes back as the same
// bytes through a catalogue entry made from the device.
TEST(InitData, RunsOfEqualBytesComeBackWholeThroughACatalogueEntry)
{
    for (const size_t run :
         {size_t(255), size_t(256), size_t(257), size_t(4095), size_t(4096), size_t(4097), size_t(5000)}) {
        SCOPED_TRACE(run);
        TZRF8Element src;
        src.ID = 0x201234;
        TZRF8InitData d(QString::fromLatin1(kDevice), &src);
        ASSERT_GT(d.WriteToElement(0), 0);
        // The configuration: the run between two other bytes, filled up to whole blocks of 8.
        std::vector<uint8_t> cfg{0xA1};
        cfg.insert(cfg.end(), run, 0x5A);
        cfg.push_back(0xA2);
        cfg.resize((cfg.size() + 7) & ~size_t(7), 0xA3);
        ZRF8MEM(&src.MemConfig).Init(MemID::Config, int32_t(cfg.size()), -1, MemState::Read);
        src.MemConfig.Mem = cfg;
        // The link table: the run is the whole memory (an empty table of whole blocks).
        const std::vector<uint8_t> table(run & ~size_t(7), 0xFF);
        ZRF8MEM(&src.MemTx).Init(MemID::Tx, int32_t(table.size()), -1, MemState::Read);
        src.MemTx.Mem = table;
        src.Objects->Dalsi->MemState.clear(); // object states are not part of a template
        src.Objects->Dalsi->MemStateState = 0;

        TZRF8InitElement entry;
        entry.IDMask = 0xFF0000;
        entry.GetTemplateFromElement(&src);
        std::unique_ptr<TZRF8InitElement> back(TZRF8InitElement::CreateByStr(entry.GetEntryText().remove("'+'")));
        ASSERT_NE(back, nullptr);
        TZRF8Element made;
        made.ID = src.ID;
        EXPECT_EQ(back->InitElement(&made, ElementList::Virtual), 0);
        EXPECT_EQ(made.MemConfig.Mem, cfg);
        EXPECT_EQ(made.MemTx.Mem, table);
        EXPECT_EQ(Snapshot(made), Snapshot(src));
    }
}

TEST(InitData, LinkRecordsFollowTheirMemoryAndBecomeRecords)
{
    // A 64-byte link table: one record at address 0 for transmitter 0x123456, a free rest.
    TZRF8Element e;
    e.ID = 0x201200;
    TZRF8InitData d(";CM0=;DM7S3^1$41=12345680000000010000000000000000..30FF;", &e);
    EXPECT_EQ(d.WriteToElement(0), 2);
    EXPECT_FALSE(e.Platny); // valid only while the list was rebuilt
    ASSERT_NE(e.PrvniTx, nullptr);
    EXPECT_EQ(e.PrvniTx->Dalsi, nullptr);
    EXPECT_EQ(e.PrvniTx->Adresa, 0);
    EXPECT_EQ(e.PrvniTx->GetID(), 0x123456);

    // A memory that no longer holds the record drops it.
    TZRF8InitData cleared(";DM7S3^1$41=..40FF;", &e);
    EXPECT_EQ(cleared.WriteToElement(0), 1);
    EXPECT_EQ(e.PrvniTx, nullptr);

    // "TR" records of link records: slot number, state (3, read), holder and length; never applied.
    TZRF8InitData again(";DM7S3^1$41=..20FF12345680000000010000000000000000..10FF;", &e);
    again.WriteToElement(0);
    ASSERT_NE(e.PrvniTx, nullptr);
    TZRF8InitRec r;
    EXPECT_EQ(r.SetRecFromTxRec(nullptr, true, true, true, 1), QString());
    EXPECT_TRUE(r.InitDataStr.isEmpty());
    const QString text = r.SetRecFromTxRec(e.PrvniTx, true, true, true, 1);
    EXPECT_EQ(text, QStringLiteral(";TR2s03^201200$10=1234568000000001..0800;"));
    EXPECT_EQ(r.InitDataStr, text);
    r.SetRecFromTxRec(e.PrvniTx, false, false, false, 1);
    EXPECT_EQ(r.InitDataStr, text + QStringLiteral("TRs03=1234568000000001..0800;"));
    r.SetRecDataTxRecID(0x654321);
    EXPECT_EQ(r.EncodeRec(0), QStringLiteral(";TRs03=6543218000000001..0800;"));

    const QString before = Snapshot(e);
    TZRF8InitData tr(text, &e);
    EXPECT_EQ(tr.WriteToElement(0), 1);
    EXPECT_EQ(Snapshot(e), before);
}
