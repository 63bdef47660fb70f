// The valve drive's element: its catalogue row, the new link by the sender's message type, the
// link texts of the valve actions, the senders it accepts and the windows it opens.
#include "base/AppPaths.h"
#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "catalogue/DeviceNameFile.h"
#include "devconfig/DeviceWindows.h"
#include "devices/ElementFactory.h"
#include "devices/heating/ValveElement.h"
#include "model/ElementList.h"
#include "model/InitRecord.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "unit/model_test_util.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

const char kDoc[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Language Code="EN">
  <ObjValve><TxFnc><TxFnc51>ON+OFF</TxFnc51><TxFnc5E>DIRECT</TxFnc5E><TxFnc54>OFF</TxFnc54></TxFnc></ObjValve>
</Language>)";

// A sender whose channels send telegrams of one message type; it fills bytes 0-6 of a link.
class SenderOfType : public TZRF8Element {
public:
    // The type is free to choose, so a test can present message types without a matching real
    // device. The counts are set before CheckObjectCount, since the tests pass object 0 as the
    // sending channel.
    explicit SenderOfType(int32_t msgType) : TZRF8Element(nullptr, 1), type_(msgType)
    {
        ID = 0xBF2001;
        IDNum = ObjNum = 1;
        CheckObjectCount(true, true, false);
    }
    int32_t DejTyp(TZRF8Object *, bool) override { return type_; }
    int32_t ZapisSnimacData(TZRF8Object *, TZRF8TxRec *rec) override
    {
        // Bytes 0-2 repeat the sender's ID. The 11 22 33 in bytes 4-6 are easy to recognise, so a
        // test can tell whether the valve kept or replaced them.
        const uint8_t head[7] = {0xBF, 0x20, 0x01, 0x81, 0x11, 0x22, 0x33};
        for (int32_t i = 0; i < 7; ++i)
            rec->SetRecData(i, head[i]);
        return 0;
    }

private:
    int32_t type_;
};

class ValveElementTest : public ::testing::Test {
protected:
    QString setupForm, linkForm;
    // Starts at -1 so that a recorded 0 proves the opener ran.
    int32_t setupStart = -1;

    void SetUp() override
    {
        auto doc = std::make_unique<pugi::xml_document>();
        ASSERT_TRUE(doc->load_string(kDoc));
        LngSetDocument(std::move(doc));
        // The lambda captures this, so TearDown must unregister it before the fixture is
        // destroyed; a later call would otherwise use a dead object. Its return value of 1 is what
        // the element's method is expected to hand back.
        SetSetupWindowOpener(TZRF8ElementValve::SetupFormName, [this](TZRF8Element &, bool, int32_t start) {
            setupForm = TZRF8ElementValve::SetupFormName;
            setupStart = start;
            return 1;
        });
        SetLinkWindowOpener(TZRF8ElementValve::LinkFormName, [this](TZRF8Element &, TZRF8TxRec &, TZRF8Object &) {
            linkForm = TZRF8ElementValve::LinkFormName;
            return 1;
        });
    }
    void TearDown() override
    {
        SetSetupWindowOpener(TZRF8ElementValve::SetupFormName, nullptr);
        SetLinkWindowOpener(TZRF8ElementValve::LinkFormName, nullptr);
        LngSetDocument(nullptr);
    }

    // A readable valve drive with a link table of four records.
    static std::unique_ptr<TZRF8ElementValve> Valve(int32_t channels = 1)
    {
        auto e = std::make_unique<TZRF8ElementValve>();
        e->ID = 0x3D0010;
        e->Platny = true;
        e->ArrayIdent = ElementList::Real;
        e->CMDIMode = CMDIModes::Normal;
        e->IDNum = e->ObjNum = uint8_t(channels);
        e->CheckObjectCount(true, true, false);
        for (int32_t i = 0; i < channels; ++i) {
            TZRF8Object *o = e->ObjectOfIndex(i);
            o->MemConfig = HexBytes("0780208A00C8C8");
            o->ObjType = 7;
            o->MemConfigState = MemState::Read;
        }
        e->MemBase.Mem.assign(40, 0);
        e->MemBase.Length = 40;
        e->MemBase.State = MemState::Read;
        // A record takes 16 bytes, and one filled with 0xFF counts as free under FreeFF, so 64
        // bytes leave room for four new links.
        e->MemTx.Mem.assign(64, 0xFF);
        e->MemTx.Length = 64;
        e->MemTx.DataAllocType = MemAlloc::FreeFF;
        e->MemTx.State = MemState::Read;
        return e;
    }
    // Flattens the whole record, so that a comparison also catches a stray write in the bytes a
    // test does not name.
    static TBytes Bytes(const TZRF8TxRec &rec)
    {
        TBytes b;
        for (int32_t i = 0; i < 16; ++i)
            b.push_back(uint8_t(rec.GetRecData(i, 0xFF)));
        return b;
    }
};

TEST_F(ValveElementTest, NewLinkByTheSendersMessageType)
{
    // Byte 7 is a channel mask: object index 1 gives 02. Byte 8 is the action: 5E for a direct
    // level, 51 for the analog types and 00 while undecided. Types 5 and 6 also overwrite the
    // sender's bytes 4-6, whereas the others keep 11 22 33.
    struct Case {
        int32_t type;
        const char *bytes;
    } cases[] = {
        {4, "BF2001 81 112233 02 5E C8 00 00 00 00 00 00"}, // direct level
        {5, "BF2001 81 900005 02 51 C8 00 00 00 00 00 00"}, // analog sender: its value bytes
        {6, "BF2001 81 940A00 02 51 C8 00 00 00 00 00 00"},
        {1, "BF2001 81 112233 02 00 C8 00 00 00 00 00 00"}, // buttons: the user chooses
        {3, "BF2001 81 112233 02 00 C8 00 00 00 00 00 00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        // A fresh valve in each round keeps the link table empty, so an earlier case can neither
        // fill it nor affect the record.
        auto v = Valve(2);
        SenderOfType sender(c.type);
        TZRF8TxRec *rec = v->NewSens(v->ObjectOfIndex(1), sender.ObjectOfIndex(0));
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(Bytes(*rec), HexBytes(c.bytes));
        EXPECT_EQ(rec->State, TXREC_NEWx);
    }
    // A full link table gives no record.
    auto v = Valve();
    // Shrinks the table to a single record, with Length kept in step with the buffer. The first
    // link takes that slot, and the second must return null rather than overwrite it.
    v->MemTx.Mem.assign(16, 0xFF);
    v->MemTx.Length = 16;
    SenderOfType sender(1);
    ASSERT_NE(v->NewSens(v->ObjectOfIndex(0), sender.ObjectOfIndex(0)), nullptr);
    EXPECT_EQ(v->NewSens(v->ObjectOfIndex(0), sender.ObjectOfIndex(0)), nullptr);
}

TEST_F(ValveElementTest, LinkTextsOfTheValveActionsAndTheirChannel)
{
    auto v = Valve(2);
    // One record is reused for all cases; the loop rewrites its 16 bytes, so nothing of the
    // previous action remains.
    TZRF8TxRec *rec = v->NewTxRec(TXREC_SLOT, 0xBF2001);
    ASSERT_NE(rec, nullptr);
    struct Case {
        const char *bytes;
        const char *text;
    } cases[] = {
        {"BF2001 81 000000 02 51 C8 00 00 00 00 00 00", "ON+OFF"},
        {"BF2001 81 000000 02 5E C8 00 00 00 00 00 00", "DIRECT"},
        {"BF2001 81 000000 02 54 00 00 00 00 00 00 00", "OFF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const TBytes b = HexBytes(c.bytes);
        for (int32_t i = 0; i < 16; ++i)
            rec->SetRecData(i, b[size_t(i)]);
        QString text;
        EXPECT_EQ(v->DejSnimac(rec, nullptr, v->ObjectOfIndex(1), text), 2);
        // Only the part after the arrow is checked, as the text before it describes the sender.
        // The action code selects the entry: 0x51 leads to TxFnc51, "ON+OFF".
        EXPECT_TRUE(text.endsWith(QStringLiteral(" -> ") + QString::fromLatin1(c.text))) << text.toStdString();
        EXPECT_EQ(v->DejSnimac(rec, nullptr, nullptr, text), 0);
        // The mask 02 covers object index 1 only. Index 0 would need bit 0, so the answer is
        // negative, which differs from the 0 given when no channel is passed.
        EXPECT_LT(v->DejSnimac(rec, nullptr, v->ObjectOfIndex(0), text), 0) << "channel 1 is not in byte 7";
    }
}

TEST_F(ValveElementTest, SendersAcceptedByMessageType)
{
    auto v = Valve();
    for (int32_t t = 0; t < 16; ++t) {
        SCOPED_TRACE(t);
        SenderOfType sender(t);
        // Covers types 0 to 15, so the gap from 8 to 12 and the refusals after 13 are checked
        // along with the accepted ones.
        const bool accepted = t <= 7 || t == 13;
        EXPECT_EQ(v->KompatibilniTyp(v->ObjectOfIndex(0), sender.ObjectOfIndex(0)), accepted ? 1 : 0);
    }
    EXPECT_EQ(v->KompatibilniTyp(v->ObjectOfIndex(0), nullptr), 0);
}

TEST_F(ValveElementTest, WindowsItOpens)
{
    auto v = Valve();
    SenderOfType sender(1);
    TZRF8TxRec *rec = v->NewSens(v->ObjectOfIndex(0), sender.ObjectOfIndex(0));
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(v->SensEdit(rec, sender.ObjectOfIndex(0)), 1);
    EXPECT_EQ(linkForm, TZRF8ElementValve::LinkFormName);
    // A missing sender or record gives -1, distinct from the 1 that the opener returns.
    EXPECT_EQ(v->SensEdit(rec, nullptr), -1);
    EXPECT_EQ(v->SensEdit(nullptr, sender.ObjectOfIndex(0)), -1);
    // The setup window always starts on its first channel.
    EXPECT_EQ(v->Nastaveni(false, 3), 1);
    EXPECT_EQ(setupForm, TZRF8ElementValve::SetupFormName);
    EXPECT_EQ(setupStart, 0);
}

// The built-in table makes a valve drive with one valve output in its default configuration:
// kind 7, enabled, slow period of 10 min, minimum 0, maximum and active level 100 %.
TEST(ValveCatalogue, TheBuiltInRowMakesAValveWithItsDefaultChannel)
{
    // Both folders point to an empty directory, so no catalogue file on the machine can replace or
    // add to the built-in rows. InstallDeviceCatalogue has to come before FillInitElements, which
    // relies on the hooks it installs.
    QTemporaryDir empty;
    InstallDeviceCatalogue();
    AppPaths::SetProgramFolder(empty.path());
    AppPaths::SetDataFolder(empty.path());
    TZRF8InitElement::FillInitElements();
    // The caller owns the new element, hence the unique_ptr. The factory returns the base type, so
    // the cast below checks that the row led to the valve class.
    std::unique_ptr<TZRF8Element> e(TZRF8InitElement::NewElement(0x3D0010, 0x000401));
    ASSERT_NE(e, nullptr);
    EXPECT_NE(dynamic_cast<TZRF8ElementValve *>(e.get()), nullptr);
    EXPECT_EQ(e->ObjNum, 1);
    ASSERT_NE(e->ObjectOfIndex(0), nullptr);
    EXPECT_EQ(e->ObjectOfIndex(0)->MemConfig, HexBytes("0780208A00C8C8"));
    // The channel words in the object memory carry the same configuration.
    ASSERT_GE(e->MemOBJ.Mem.size(), size_t(10));
    // Ten bytes are compared: 03 03 07 and then the seven configuration bytes. The size check
    // above must come first, or the end iterator could pass the buffer.
    EXPECT_EQ(TBytes(e->MemOBJ.Mem.begin(), e->MemOBJ.Mem.begin() + 10), HexBytes("0303 07 0780208A00C8C8"));
    // The rows and hooks outlive this test, and there is no fixture here to remove them, so they
    // are cleared by hand before other tests run in the same process.
    TZRF8InitElement::ClearInitElements();
    TZRF8InitElement::SetBuiltInFiller(nullptr);
    TZRF8InitElement::SetFallbackRowFinder(nullptr);
    TZRF8InitElement::SetElementFactory(nullptr);
    TZRF8InitElement::SetTypeNameMaker(nullptr);
    TZRF8InitElement::SetAfterFill(nullptr);
    SetDeviceNameLookup(nullptr);
    ClearDeviceNames();
    AppPaths::SetProgramFolder(QString());
}

} // namespace
