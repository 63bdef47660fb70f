// The analog input's element: what the catalogue makes of it, the links it takes (destination
// senders only), the names and places of its percentage objects, and what its sender panel shows.
#include "base/AppPaths.h"
#include "base/ValueFormat.h"
#include "catalogue/Catalogue.h"
#include "catalogue/DeviceNameFile.h"
#include "devices/ElementFactory.h"
#include "devices/sensors/TAnalogElement.h"
#include "model/ElementList.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "model/Place.h"
#include "model/SensPanelModel.h"
#include "unit/element_texts_util.h"
#include "unit/model_test_util.h"

#include <QLocale>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Each test builds its elements from the built-in catalogue table and keeps them in a project list
// of its own. SetUp fills process-wide state (language document, locale, catalogue hooks, folders,
// project pointer), so whatever it sets there TearDown must put back, or later tests in the same
// process would inherit it.
class AnalogElementTest : public ElementTextsTest {
protected:
    // Serves as both program and data folder. Nothing is written into it, so no file on disk can
    // add to or replace the built-in rows.
    QTemporaryDir empty;
    TZRF8Elements project;

    void SetUp() override
    {
        ElementTextsTest::SetUp();
        // The percentage's text; "Base/Config/Input2" is left out to show the default name.
        auto doc = std::make_unique<pugi::xml_document>();
        ASSERT_TRUE(doc->load_string(
            "<Language><TANALOG><Info><ChPercent>{pct}</ChPercent></Info></TANALOG>"
            "<Base><Config><Input1>{in1}</Input1></Config></Base></Language>"));
        LngSetDocument(std::move(doc));
        QLocale::setDefault(QLocale::c());
        InstallDeviceCatalogue();
        AppPaths::SetProgramFolder(empty.path());
        AppPaths::SetDataFolder(empty.path());
        // Comes after the hooks and folders are set, because filling the rows depends on both.
        TZRF8InitElement::FillInitElements();
        SetProjectElements(&project);
    }
    void TearDown() override
    {
        // The global pointer is dropped before the list is emptied, so nothing can reach the
        // fixture's member through it while its elements go. The elements in turn go before the
        // catalogue rows they were made from.
        SetProjectElements(nullptr);
        project.Clear(TACType::acForce);
        TZRF8InitElement::ClearInitElements();
        TZRF8InitElement::SetBuiltInFiller(nullptr);
        TZRF8InitElement::SetFallbackRowFinder(nullptr);
        TZRF8InitElement::SetElementFactory(nullptr);
        TZRF8InitElement::SetTypeNameMaker(nullptr);
        TZRF8InitElement::SetAfterFill(nullptr);
        SetDeviceNameLookup(nullptr);
        ClearDeviceNames();
        AppPaths::SetProgramFolder(QString());
        AppPaths::SetDataFolder(QString());
        QLocale::setDefault(QLocale::system());
        ElementTextsTest::TearDown();
    }
    // The project takes ownership. The returned pointer is borrowed and ends with project.Clear in
    // TearDown.
    TZRF8Element *Add(int32_t id)
    {
        auto e = TZRF8InitElement::NewElement(id, 0);
        EXPECT_NE(dynamic_cast<TZRF8ElementTANALOG *>(e.get()), nullptr);
        e->Platny = true;
        e->ArrayIdent = ElementList::Real;
        e->CMDIMode = CMDIModes::Normal;
        return project.Add(std::move(e), false);
    }
    // Copies the bytes instead of casting the pointer, since the offset need not be aligned for a
    // float. The caller must make sure that at + 4 stays within the block.
    static float Float(const TBytes &b, size_t at)
    {
        float f = 0;
        std::memcpy(&f, b.data() + at, 4);
        return f;
    }
};

TEST_F(AnalogElementTest, CatalogueMakesTwoInputsWithTheirPercentages)
{
    TZRF8Element *e = Add(0x8C0101);
    ASSERT_EQ(e->ObjNum, 4);
    const TBytes value{0x54, 0x94, 0x21, 0x60, 0x08, 0, 0, 0, 0, 0x0E};
    const TBytes percent{0x58, 0x80, 0x68, 0x0A, 0, 0, 0, 0, 0, 0, 0x20, 0x41};
    EXPECT_EQ(e->ObjectOfIndex(0)->MemConfig, value);
    EXPECT_EQ(e->ObjectOfIndex(1)->MemConfig, value);
    EXPECT_EQ(e->ObjectOfIndex(2)->MemConfig, percent);
    EXPECT_EQ(e->ObjectOfIndex(3)->MemConfig, percent);
    // The parameter block of each input: 1, 0, 0.5, 4.5, 5.5, 0.
    ASSERT_GE(e->MemConfig.Mem.size(), 152u);
    // Six floats of 4 bytes take 24 bytes, so the blocks cover 0x38 to 0x4F and 0x80 to 0x97. The
    // second ends at 128 + 24 = 152, the size asserted above. The values are exact in binary, so
    // plain equality holds.
    for (size_t at : {size_t(0x38), size_t(0x80)}) {
        const float want[6] = {1.0f, 0.0f, 0.5f, 4.5f, 5.5f, 0.0f};
        for (size_t k = 0; k < 6; ++k)
            EXPECT_EQ(Float(e->MemConfig.Mem, at + 4 * k), want[k]) << std::hex << at << " " << k;
    }
    // All bits start set, so the three found clear below were removed by GetFWParams itself, which
    // also stores its result back in the field.
    e->FWAbleFnc = 0xFFFFFFFF;
    const uint32_t fnc = e->GetFWParams(true);
    EXPECT_EQ(fnc & (0x400u | 0x800u | 0x10000u), 0u);
    EXPECT_EQ(e->FWAbleFnc, fnc);
    // Each pair is the object type, which equals byte 0 of the configuration, then the message
    // type.
    const int32_t types[4][2] = {{0x54, 6}, {0x54, 6}, {0x58, 4}, {0x58, 4}};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(e->DejTypIndex(i, true), types[i][0]) << i;
        EXPECT_EQ(e->DejTypIndex(i, false), types[i][1]) << i;
    }
}

TEST_F(AnalogElementTest, TakesLinksOnlyFromDestinationSenders)
{
    TZRF8Element *e = Add(0x8C0101);
    // 128 hex digits make 64 bytes of 0xFF, which is free link memory with room for four 16-byte
    // records.
    e->MemTx = MemFromHex(std::string(128, 'F').c_str(), MemAlloc::FreeFF);
    e->UpdateTxRecMem(-2, -1);
    auto button = MakeDevice(0x400203, {0x60});
    auto dest = MakeDevice(0x100204, {77});
    EXPECT_EQ(e->NewSens(e->ObjectOfIndex(1), button->ObjectOfIndex(0)), nullptr);
    EXPECT_EQ(e->NewSens(e->ObjectOfIndex(1), nullptr), nullptr);
    TZRF8TxRec *rec = e->NewSens(e->ObjectOfIndex(1), dest->ObjectOfIndex(0));
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->State, TXREC_NEWx);
    // The memory held 0xFF before, so the 0x02 and the zeros up to byte 15 must have been written
    // by NewSens.
    EXPECT_EQ(rec->GetRecData(7, 0xFF), 0x02);
    for (int32_t i = 8; i < 16; ++i)
        EXPECT_EQ(rec->GetRecData(i, 0xFF), 0) << i;
    EXPECT_EQ(e->SensEdit(rec, dest->ObjectOfIndex(0)), -1);
    // No sender counts as compatible by its type.
    EXPECT_EQ(e->KompatibilniTyp(e->ObjectOfIndex(0), dest->ObjectOfIndex(0)), 0);
    EXPECT_EQ(e->KompatibilniTyp(e->ObjectOfIndex(0), button->ObjectOfIndex(0)), 0);
}

TEST_F(AnalogElementTest, PercentagesAreNamedAndPlacedAfterTheirInput)
{
    TZRF8Element *e = Add(0x8C0101);
    e->MemOBJName.Mem.assign(160, 0);
    e->MemOBJName.Length = 160;
    // Objects 2 and 3 belong to inputs 0 and 1, the index less 2. Input 1 has its text in the
    // language document, while input 2 falls back to the default name.
    EXPECT_EQ(e->Nazev(2, true), QStringLiteral("{in1} - {pct}"));
    EXPECT_EQ(e->Nazev(3, true), QStringLiteral("Input 2 - {pct}"));
    // Asking with false gives only the stored name, which is empty in zeroed memory.
    EXPECT_EQ(e->Nazev(1, false), QString());
    e->NastavNazev(1, QStringLiteral("Tank"));
    EXPECT_EQ(e->Nazev(3, true), QStringLiteral("Tank - {pct}"));
    // The percentage of input 2 keeps no name of its own.
    EXPECT_EQ(e->NastavNazev(3, QStringLiteral("Other")), -1);
    EXPECT_EQ(e->Nazev(3, true), QStringLiteral("Tank - {pct}"));
    // Its place is input 2's, read and written.
    TZRF8Place place;
    place.Channel = true;
    place.Enabled = true;
    place.Floor = 3;
    place.Room = 7;
    // Written through object 3 and read back through both 1 and 3, which shows that the two share
    // one place.
    EXPECT_GE(e->NastavUmisteni(3, place), 0);
    TZRF8Place *p1 = e->GetUmisteni(1, true);
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(p1->Room, 7);
    TZRF8Place *p3 = e->GetUmisteni(3, true);
    ASSERT_NE(p3, nullptr);
    EXPECT_EQ(p3->Room, 7);
    EXPECT_EQ(p3->Floor, 3);
    // With four objects the last index is 3, so 4 and 5 are refused, by null when reading and by
    // -1 when writing.
    EXPECT_EQ(e->GetUmisteni(4, true), nullptr);
    EXPECT_EQ(e->NastavUmisteni(5, place), -1);
}

TEST_F(AnalogElementTest, SenderPanelShowsTheValuesUnit)
{
    TZRF8Element *e = Add(0x8C0101);
    TSensPanelSetup s;
    ASSERT_EQ(e->SnimacPanelSetup(e->ObjectOfIndex(0), s), 1);
    // The low four bits repeat the message type: 6 for a value here, 4 for a percentage below.
    EXPECT_EQ(s.SensType, 0x03000C06u);
    EXPECT_EQ(s.LngPath, QStringLiteral("Analog/Sens/"));
    EXPECT_EQ(s.UnitCaption, UnitCodeToStr(0x0E, 3));
    // A configuration of nine bytes shows the text of unit code 0.
    e->ObjectOfIndex(0)->MemConfig.resize(9);
    ASSERT_EQ(e->SnimacPanelSetup(e->ObjectOfIndex(0), s), 1);
    EXPECT_EQ(s.UnitCaption, UnitCodeToStr(0, 3));
    TSensPanelSetup p;
    ASSERT_EQ(e->SnimacPanelSetup(e->ObjectOfIndex(2), p), 1);
    EXPECT_EQ(p.SensType, 0x03000C04u);
    EXPECT_EQ(p.LngPath, QStringLiteral("Percent/Sens/"));
    EXPECT_TRUE(p.UnitCaption.isEmpty());
    // A first byte that is neither 0x54 nor 0x58 leaves the object without a type: object type 0,
    // message type -1 and no sender panel, although its index is valid.
    e->ObjectOfIndex(3)->MemConfig = {0x01, 0x80};
    EXPECT_EQ(e->SnimacPanelSetup(e->ObjectOfIndex(3), p), -1);
    EXPECT_EQ(e->DejTypIndex(3, true), 0);
    EXPECT_EQ(e->DejTypIndex(3, false), -1);
}

} // namespace
