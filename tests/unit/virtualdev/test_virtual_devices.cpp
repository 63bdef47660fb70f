// Virtual devices and device presets without windows, over the program's built-in catalogue:
// which entries the picker and the preset list offer, the entries' lines, the filter text with
// its preset name and real ID, the name that counts up, and devices created in a project list.
#include "TestPrint.h"
#include "base/AppPaths.h"
#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "devices/ElementFactory.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "virtualdev/VirtualDevices.h"

#include <QTemporaryDir>
#include <functional>
#include <map>
#include <set>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

class VirtualDevicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppPaths::SetProgramFolder(dir.path());
        AppPaths::SetDataFolder(dir.path());
        InstallDeviceCatalogue();
        TZRF8InitElement::FillInitElements();
        auto doc = std::make_unique<pugi::xml_document>();
        ASSERT_TRUE(doc->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng"));
        LngSetDocument(std::move(doc));
        SetProjectElements(&list);
    }
    void TearDown() override
    {
        AppSetup.DbgFcnEn = 0;
        list.Clear(acForce);
        SetProjectElements(nullptr);
        LngSetDocument(nullptr);
        TZRF8InitElement::ClearInitElements();
        TZRF8InitElement::SetBuiltInFiller(nullptr);
        TZRF8InitElement::SetFallbackRowFinder(nullptr);
        TZRF8InitElement::SetElementFactory(nullptr);
        TZRF8InitElement::SetTypeNameMaker(nullptr);
        TZRF8InitElement::SetAfterFill(nullptr);
        AppPaths::SetProgramFolder(QString());
        AppPaths::SetDataFolder(QString());
    }
    // The first catalogue entry with these ID bits and template.
    static TZRF8InitElement *Entry(int32_t idBits, int template_ = 0)
    {
        for (TZRF8InitElement *e = TZRF8InitElement::FirstInitElement(); e; e = e->Dalsi)
            if (e->IDbits == idBits && e->Template == template_)
                return e;
        ADD_FAILURE() << "no entry " << std::hex << idBits;
        return nullptr;
    }

    QTemporaryDir dir;
    TZRF8Elements list;
};

TEST_F(VirtualDevicesTest, EntriesOfferedByAvailabilityGroupClassAndFilter)
{
    constexpr uint16_t all = 255, transmitters = 1, buttons = 2, switching = 16, system = 128;
    struct Case {
        const char *what;
        int32_t idBits;
        uint16_t group;
        int32_t cls;
        const char *text;
        bool developer;
        bool listed;
    } cases[] = {
        {"relay, every group", 0x200000, all, 0, "", false, true},
        {"relay under switching", 0x200000, switching, 0, "", false, true},
        {"relay under transmitters", 0x200000, transmitters, 0, "", false, false},
        {"button under buttons", 0x400000, buttons, 0, "", false, true},
        {"button under switching", 0x400000, switching, 0, "", false, false},
        {"button: any other class is group 1", 0x400000, transmitters, 0, "", false, true},
        {"gateway under system", 0xED0000, system, 0, "", true, true},
        {"relay of class 15", 0x200000, all, 15, "", false, true},
        {"button is not class 15", 0x400000, all, 15, "", false, false},
        {"ID prefix #20", 0x200000, all, 0, "#20", false, true},
        {"ID prefix #20 is no 8-output relay", 0x220000, all, 0, "#20", false, false},
        {"ID prefix with a blank", 0x220000, all, 0, " 22", false, true},
        {"ID prefix, name after =", 0x200000, all, 0, "#20=Hall", false, true},
        {"dimmer: developers only", 0x3E0000, all, 0, "", false, false},
        {"dimmer with developer functions", 0x3E0000, all, 0, "", true, true},
        {"ID mask and bits with 0x8000: never", 0x4E8000, all, 0, "", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AppSetup.DbgFcnEn = c.developer ? DBGFCN_DEVELOPER : 0;
        TVirtualFilter f;
        f.groupMask = c.group;
        f.classType = c.cls;
        f.text = QString::fromUtf8(c.text);
        EXPECT_EQ(VirtualEntryListed(Entry(c.idBits), f), c.listed);
    }

    // A type-name filter: its letters in order in the lower-case type name.
    AppSetup.DbgFcnEn = 0;
    TZRF8InitElement *relay = Entry(0x200000);
    const QString name = relay->GetTypeNameStr();
    ASSERT_GE(name.size(), 3) << name.toStdString();
    TVirtualFilter byName;
    byName.text = name.left(1).toLower() + name.mid(2, 1).toUpper();
    EXPECT_TRUE(VirtualEntryListed(relay, byName)) << byName.text.toStdString();
    byName.text = QStringLiteral("zq");
    EXPECT_FALSE(VirtualEntryListed(relay, byName)) << name.toStdString();

    // A minimal entry (description "?…") is offered only when factory entries alone are not asked.
    TZRF8InitElement minimal(ectRelay8, 0xFF0000, 0x200000, 0x000401, QStringLiteral("*"));
    minimal.Description = QStringLiteral("?K5R2");
    minimal.InitDataStr = relay->InitDataStr;
    minimal.VirtualAvailable = 0xFFFF;
    TVirtualFilter f;
    EXPECT_FALSE(VirtualEntryListed(&minimal, f));
    f.onlyFactory = false;
    EXPECT_TRUE(VirtualEntryListed(&minimal, f));
    EXPECT_TRUE(VirtualEntryLine(&minimal, false).startsWith(QLatin1Char('!')));
}

TEST_F(VirtualDevicesTest, LinesAndDescriptionOfAnEntry)
{
    TZRF8InitElement *plain = Entry(0x200000);
    TZRF8InitElement *preset = Entry(0xAE0000, 1);
    ASSERT_TRUE(plain && preset);
    EXPECT_EQ(VirtualEntryLine(plain, false), plain->GetTypeNameStr());
    EXPECT_EQ(VirtualEntryLine(plain, true), plain->GetTypeNameStr() + "\n (200000)");
    EXPECT_EQ(VirtualEntryLine(preset, false), preset->GetTypeNameStr() + "\n>> " + preset->Description);
    const QString description = preset->Description;
    preset->Description.clear();
    EXPECT_EQ(VirtualEntryLine(preset, false), preset->GetTypeNameStr() + "\n>> P1");
    preset->Description = description;

    const QStringList info = VirtualEntryInfo(preset);
    ASSERT_EQ(info.size(), 5);
    EXPECT_EQ(info[0], preset->GetTypeNameStr() + " - " + preset->Description);
    EXPECT_TRUE(info[1].startsWith("ECT:28   IDmask/IDbits: 0xFF8000/0xAE0000   IDNum/ObjNum/CMDIMode: "))
        << info[1].toStdString();
    EXPECT_TRUE(info[2].startsWith("Template,Variant,Version,Build: 0x01")) << info[2].toStdString();
    EXPECT_EQ(info[3], "InitData:");
    EXPECT_EQ(info[4], preset->InitDataStr);
    EXPECT_EQ(VirtualEntryInfoCaption(preset), "Popis vzoru :" + preset->GetTypeNameStr());
}

TEST(AdvanceName, CountsTheNumberAtTheEndUp)
{
    const std::pair<const char *, const char *> cases[] = {
        {"Relay", "Relay1"}, {"Relay1", "Relay2"}, {"A9", "A10"}, {"99", "100"},
        {"R2D2", "R2D3"},    {"x19y", "x19y1"},    {"", "1"},     {"Hall 09", "Hall 10"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(AdvanceName(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST_F(VirtualDevicesTest, FilterTextGivesPresetNameAndRealID)
{
    struct Case {
        const char *text;
        const char *filter;
        int32_t realID;
        const char *name; // the name box after reading ("-" untouched)
    } cases[] = {
        {"#9A1234=Hall", "#9A1234", 0x9A1234, "Hall"},
        {"#9A1234==", "#9A1234", 0x9A1234, "="},
        {"#031234=X", "#031234", 0, "X"}, // family below 04: not a real ID
        {" 201B2C", " 201B2C", 0x201B2C, "-"},
        {"#20", "#20", 0, "-"},           // too short for an ID
        {"#ZZ1234=Q", "#ZZ1234", 0, "Q"}, // not hexadecimal
        {"relay", "relay", 0, "-"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TVirtualDeviceModel m;
        m.presetName = QStringLiteral("-");
        m.ReadFilterText(QString::fromUtf8(c.text));
        EXPECT_EQ(m.deviceTypeFilterStr, QString::fromUtf8(c.filter));
        EXPECT_EQ(m.deviceRealIDfromFilter, c.realID);
        EXPECT_EQ(m.presetName, QString::fromUtf8(c.name));
    }
}

// "#200000=Hall" with three devices: listed relays of that block, the first device takes the
// real ID, the names count up, the count returns to 1; every device is a virtual one of the list.
TEST_F(VirtualDevicesTest, CreatingDevicesNamesThemAndGivesTheFirstTheRealID)
{
    TVirtualDeviceModel m;
    m.ReadFilterText(QStringLiteral("#201B2C=Hall"));
    m.Fill();
    ASSERT_FALSE(m.entries.empty());
    for (TZRF8InitElement *e : m.entries)
        EXPECT_EQ(0x201B2C & e->IDMask, e->IDbits & e->IDMask);
    ASSERT_NE(m.selInit, nullptr);
    EXPECT_EQ(m.presetName, QStringLiteral("Hall"));
    m.count = 3;
    const std::vector<TZRF8Element *> made = m.Create(list);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(m.count, 1);
    EXPECT_EQ(made[0]->Nazev(-1, false), QStringLiteral("Hall"));
    EXPECT_EQ(made[1]->Nazev(-1, false), QStringLiteral("Hall1"));
    EXPECT_EQ(made[2]->Nazev(-1, false), QStringLiteral("Hall2"));
    EXPECT_EQ(made[0]->RealID(), 0x201B2C);
    EXPECT_EQ(made[1]->RealID(), 0);
    EXPECT_EQ(m.deviceRealIDfromFilter, 0);
    for (TZRF8Element *e : made) {
        EXPECT_TRUE(e->IsInArray(ElementList::Virtual));
        EXPECT_EQ(list.IndexOf(e) >= 0, true);
    }
    EXPECT_NE(made[0]->ID, made[1]->ID) << "each takes the next free virtual ID";

    // "=" as the name: each device is named by its own real ID, none without one (it is no
    // text that counts up to "=1", "=2").
    TVirtualDeviceModel byID;
    byID.ReadFilterText(QStringLiteral("#201B2C=="));
    byID.Fill();
    byID.count = 3;
    const std::vector<TZRF8Element *> three = byID.Create(list);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0]->Nazev(-1, false), QStringLiteral("201B2C"));
    EXPECT_EQ(three[1]->Nazev(-1, false), QString());
    EXPECT_EQ(three[2]->Nazev(-1, false), QString());
    EXPECT_EQ(byID.presetName, QStringLiteral("="));

    // An empty result selects nothing and creates nothing.
    TVirtualDeviceModel none;
    none.ReadFilterText(QStringLiteral("#4E8000"));
    none.Fill();
    EXPECT_TRUE(none.entries.empty());
    EXPECT_FALSE(none.CanCreate());
    EXPECT_TRUE(none.Create(list).empty());
}

// Filling the list again selects its first line as a click would: the name typed in the box is
// written over only when that line is another entry than the one selected (a group, the class,
// the factory box or a filter that keeps the same first entry leave it).
TEST_F(VirtualDevicesTest, RefillingKeepsTheTypedNameWhileTheSelectedEntryStays)
{
    AppSetup.DbgFcnEn = DBGFCN_DEVELOPER;
    TVirtualDeviceModel m;
    m.deviceTypeFilter = 16; // switching
    m.Fill();
    ASSERT_FALSE(m.entries.empty());
    TZRF8InitElement *first = m.selInit;
    EXPECT_EQ(first, m.entries.front());
    // The list is in the list box's order: sorted by the lines.
    for (size_t i = 1; i < m.entries.size(); ++i)
        EXPECT_LE(VirtualEntryListLine(m.entries[i - 1], false), VirtualEntryListLine(m.entries[i], false));

    struct Step {
        const char *what;
        std::function<void()> change;
    } steps[] = {
        {"the same group again", [&] { m.deviceTypeFilter = 16; }},
        {"the class of the selected entry", [&] { m.classFilter = int32_t(first->ElementClassType); }},
        {"every class", [&] { m.classFilter = 0; }},
        {"factory entries and the rest", [&] { m.onlyFactory = false; }},
        {"only factory entries", [&] { m.onlyFactory = true; }},
        {"a filter that keeps the first entry", [&] { m.ReadFilterText(first->GetTypeNameStr().left(3)); }},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        m.presetName = QStringLiteral("Kitchen");
        s.change();
        m.Fill();
        ASSERT_EQ(m.selInit, first);
        EXPECT_EQ(m.presetName, QStringLiteral("Kitchen"));
    }
    // Another first entry is a new selection: the preset name (from the filter's "=") goes in.
    m.ReadFilterText(QString());
    m.deviceTypeFilter = 2; // buttons
    m.presetName = QStringLiteral("Kitchen");
    m.Fill();
    EXPECT_NE(m.selInit, first);
    EXPECT_EQ(m.presetName, QString());
    // An empty list selects nothing.
    m.ReadFilterText(QStringLiteral("#4E8000"));
    m.Fill();
    EXPECT_EQ(m.selInit, nullptr);
}

// Entries of one type name (the wall switches of many families) tell in their tooltip what sets
// them apart: the type ID, the variant and the firmware.
TEST_F(VirtualDevicesTest, EntriesOfOneLineDifferInTheirTooltips)
{
    TVirtualDeviceModel m;
    m.Fill();
    std::map<QString, std::set<QString>> tipsByLine;
    std::map<QString, int> count;
    for (const TZRF8InitElement *e : m.entries) {
        const QString line = VirtualEntryListLine(e, false);
        tipsByLine[line].insert(VirtualEntryTip(e));
        ++count[line];
    }
    int shared = 0;
    for (const auto &[line, n] : count) {
        EXPECT_EQ(int(tipsByLine[line].size()), n) << line.toStdString();
        shared += n > 1;
    }
    EXPECT_GT(shared, 0) << "the catalogue has entries of one line";

    TZRF8InitElement *button = Entry(0x400000);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(VirtualEntryTypeID(button), QStringLiteral("40xxxx"));
    const QStringList tip = VirtualEntryTip(button).split(QLatin1Char('\n'));
    ASSERT_EQ(tip.size(), 4);
    EXPECT_EQ(tip[0], VirtualEntryLine(button, false));
    EXPECT_EQ(tip[1], LngText("VirtualDevice/EntryTypeID") + ": 40xxxx");
    EXPECT_EQ(tip[2], LngText("VirtualDevice/EntryVariant") + ": 0");
    EXPECT_EQ(tip[3], LngText("VirtualDevice/EntryFirmware") + ": 0.00 - FF.FF");
    TZRF8InitElement half(ectButton4, 0xFF8000, 0x4E8000, 0x010203, QStringLiteral("*"));
    EXPECT_EQ(VirtualEntryTypeID(&half), QStringLiteral("4E8000/FF8000"));
}

TEST_F(VirtualDevicesTest, PresetsListTheEntriesOfTheDeviceClass)
{
    std::unique_ptr<TZRF8Element> trx = TZRF8InitElement::NewElement(0xAE1234, 0x000401);
    ASSERT_NE(trx, nullptr);
    TDevicePresetModel m;
    m.Prvek = trx.get();
    m.Fill();
    ASSERT_FALSE(m.entries.empty());
    for (TZRF8InitElement *e : m.entries)
        EXPECT_EQ(int32_t(e->ElementClassType), trx->ElementClassType);
    // Without developer functions the entries for developers (0x21) are left out; the presets
    // 1-3 of the class are in.
    int templates = 0;
    for (TZRF8InitElement *e : m.entries) {
        EXPECT_NE(e->VirtualAvailable, 0x21u);
        templates += e->Template != 0;
    }
    EXPECT_EQ(templates, 3);
    EXPECT_EQ(m.selInit, m.entries.front());
    EXPECT_FALSE(m.Select(m.entries.front())) << "the selected line again changes nothing";
    EXPECT_TRUE(m.Select(m.entries.back()));

    // A class without an entry usable as a template: an empty list and no selection.
    std::unique_ptr<TZRF8Element> gateway = TZRF8InitElement::NewElement(0xED1234, 0x000401);
    ASSERT_NE(gateway, nullptr);
    TDevicePresetModel r;
    r.Prvek = gateway.get();
    r.Fill();
    EXPECT_TRUE(r.entries.empty());
    EXPECT_EQ(r.selInit, nullptr);
}

} // namespace
