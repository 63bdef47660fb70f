// What the program's start-up wires into the device model, driven through the program's own
// start-up steps (StartProgram: language, settings, catalogue, project file reader, main project), with
// the real language files, the real built-in table and an empty data folder or one holding a
// device-name file. No hook is installed by the test itself.
#include "TestPrint.h"
#include "app/AppStart.h"
#include "project/ProjectFile.h"
#include "catalogue/DeviceNameFile.h"
#include "base/AppPaths.h"
#include "base/LanguageTexts.h"
#include "base/LogCategories.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/Object.h"
#include "model/TreeItem.h"
#include "devices/ElementFactory.h"
#include "devices/actuators/Relay8Element.h"
#include "devices/sensors/ButtonElement.h"
#include "app/AppKernels.h"
#include "unit/radio_keys_fixture.h"
#include "tests/support/AppFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

class StartUpTest : public ::testing::Test {
protected:
    QTemporaryDir programFolder; // language files only: no catalogue file
    QTemporaryDir dataFolder;
    std::unique_ptr<TProgramScope> program;

    void SetUp() override
    {
        ASSERT_TRUE(programFolder.isValid() && dataFolder.isValid());
        for (const char *file : {"CZ.lng", "EN.lng"}) {
            const QString to = programFolder.filePath(QLatin1String(file));
            ASSERT_TRUE(QFile::exists(to) ||
                        QFile::copy(QStringLiteral(FENDRAL_SOURCE_DIR "/lang/") + QLatin1String(file), to));
        }
        program = std::make_unique<TProgramScope>(programFolder.path(), dataFolder.path());
    }
    void TearDown() override { program.reset(); }

    // The start-up steps of the program that build the device model, as it runs them.
    void StartProgram(const char *language)
    {
        const TLngStart lng = ::StartProgram({QStringLiteral("language=") + QLatin1String(language)});
        ASSERT_EQ(lng.exitCode, 0);
        ASSERT_EQ(LngCodeToText(lng.language), QLatin1String(language));
    }
};

// A branch node of a device tree standing for a place.
class TPlaceNode : public TEIOClass {
public:
    explicit TPlaceNode(uint32_t placeID)
    {
        EIOCode = 0x4F0;
        TreeCachePlaceID = placeID;
    }
    QString Text(int32_t mask) const
    {
        int32_t image = 0;
        QString text;
        TreeCacheGenPlaceText(image, mask, text, 0);
        return text;
    }
};

std::vector<TZRF8InitElement *> Entries()
{
    std::vector<TZRF8InitElement *> all;
    for (TZRF8InitElement *e = TZRF8InitElement::FirstInitElement(); e; e = e->Dalsi)
        all.push_back(e);
    return all;
}

bool IsLanguageText(const QString &text)
{
    // The element model's stand-in for a missing text is the family code in parentheses.
    return !text.isEmpty() && !text.startsWith(QLatin1Char('(')) && !text.startsWith(QLatin1String("???"));
}

} // namespace

// Every catalogue entry has a display name from the language file, in both languages, and the
// virtual-device picker's text filter finds entries by the words of their names.
TEST_F(StartUpTest, CatalogueEntriesAreNamedAndThePickerFindsThem)
{
    for (const char *language : {"EN", "CZ"}) {
        SCOPED_TRACE(language);
        StartProgram(language);
        // A few devices whose blocks only the minimal entries know, made as the search meets them.
        for (int32_t id : {0x948120, 0x2C8010, 0x140010, 0xFE0001}) {
            std::unique_ptr<TZRF8Element> e(TZRF8InitElement::NewElement(id, 0));
            ASSERT_NE(e, nullptr) << std::hex << id;
        }
        int named = 0;
        for (TZRF8InitElement *e : Entries()) {
            const QString name = e->GetTypeNameStr();
            EXPECT_TRUE(IsLanguageText(name))
                << std::hex << e->IDbits << " " << e->TypeName.toStdString() << " -> " << name.toStdString();
            // The picker's text filter: the name's own words find the entry.
            EXPECT_EQ(e->CheckFilterStr(name.section(QLatin1Char(' '), 0, 0)), 1) << name.toStdString();
            ++named;
        }
        EXPECT_GE(named, 129 + 4);

        const QString relayWord =
            QLatin1String(language) == QLatin1String("EN") ? QStringLiteral("relay") : QStringLiteral("relé");
        int relays = 0;
        for (TZRF8InitElement *e : Entries())
            if (e->CheckFilterStr(relayWord) == 1)
                ++relays;
        EXPECT_GE(relays, 10);
        TZRF8InitParam p;
        TZRF8InitElement *twoRelays = TZRF8InitElement::SetInitParam(p, 0x200120, 0x000400, true, false);
        ASSERT_NE(twoRelays, nullptr);
        EXPECT_EQ(twoRelays->CheckFilterStr(relayWord), 1);
        EXPECT_EQ(twoRelays->CheckFilterStr(QStringLiteral("xyzzy")), 255);

        TearDown();
        SetUp();
    }
}

// The devices made from every entry name their type and their channels' types from the
// language file, as the trees and the info grid show them.
TEST_F(StartUpTest, DevicesOfEveryEntryNameTheirTypeAndChannels)
{
    for (const char *language : {"EN", "CZ"}) {
        SCOPED_TRACE(language);
        StartProgram(language);
        std::vector<std::pair<int32_t, uint32_t>> kinds;
        for (TZRF8InitElement *e : Entries())
            kinds.emplace_back(e->IDbits, e->TempVarVerBuild());
        for (const auto &[id, word] : kinds) {
            std::unique_ptr<TZRF8Element> e(TZRF8InitElement::NewElement(id, word));
            ASSERT_NE(e, nullptr) << std::hex << id;
            const QString type = e->Nazev(63, true);
            // Kinds may name themselves; the base names come from the language file. The second
            // generation of light sensors names some types by their bracketed model designation.
            const bool modelCaption = e->ElementClassType == ectTRVZ2 && type.startsWith(QStringLiteral("(K5TRVZ"));
            EXPECT_TRUE(modelCaption || !type.startsWith(QLatin1Char('(')))
                << std::hex << id << " " << type.toStdString();
            for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
                if (o->Index < 0 || o->Index > 7)
                    continue;
                const int32_t objType = e->DejTyp(o, true) & 0x7F;
                const QString path = QStringLiteral("OBJTypes/OBJType") +
                                     QStringLiteral("%1").arg(objType, 2, 16, QLatin1Char('0')).toUpper();
                EXPECT_TRUE(IsLanguageText(LngTextDef(path, QString())))
                    << std::hex << id << " object " << o->Index << " " << path.toStdString();
            }
        }
        TearDown();
        SetUp();
    }
}

// Filling the catalogue ends by loading the data folder's device-name file, and the element
// list shows those names beside the IDs.
TEST_F(StartUpTest, DeviceNameFileIsLoadedAndItsNamesShownBesideIDs)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/names/NameOfDeviceID.txt"),
                            dataFolder.filePath(QStringLiteral("NameOfDeviceID.txt"))));
    StartProgram("EN");
    EXPECT_EQ(DeviceNameFilePath(), dataFolder.filePath(QStringLiteral("NameOfDeviceID.txt")));
    // Four valid lines: "=", blank, ":" and TAB separators; bad IDs and short lines skipped.
    EXPECT_EQ(GetDeviceNameOfID(0x200123), "Kitchen relay");
    EXPECT_EQ(GetDeviceNameOfID(0x948123), "Hall light sensor");
    EXPECT_EQ(GetDeviceNameOfID(0x2C8010), "Garage pulse relay");
    EXPECT_EQ(GetDeviceNameOfID(0), "");

    std::unique_ptr<TZRF8Element> relay(TZRF8InitElement::NewElement(0x200123, 0x000400));
    ASSERT_NE(relay, nullptr);
    EXPECT_EQ(relay->IDhexStr(0x11), "200123  (=Kitchen relay)");
    EXPECT_EQ(relay->IDhexStr(1), "200123");
    std::unique_ptr<TZRF8Element> sensor(TZRF8InitElement::NewElement(0x8A0010, 0));
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(sensor->IDhexStr(0x11), "8A0010  (=Living room sensor)");
    std::unique_ptr<TZRF8Element> unnamed(TZRF8InitElement::NewElement(0x200124, 0x000400));
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->IDhexStr(0x11), "200124");

    // A new start with a data folder without the file: no names, and the path is forgotten.
    TearDown();
    SetUp();
    QTemporaryDir otherData;
    AppPaths::SetDataFolder(otherData.path());
    StartProgram("EN");
    EXPECT_EQ(DeviceNameFilePath(), "");
    std::unique_ptr<TZRF8Element> again(TZRF8InitElement::NewElement(0x200123, 0x000400));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->IDhexStr(0x11), "200123");
}

// The device trees' place and group branches show the names of the main project, also after
// another project replaces it, and numbers once there is no main project.
TEST_F(StartUpTest, TreeBranchesShowTheMainProjectsPlaceNames)
{
    // The start reads the key file of the data folder (readable by its owner only).
    TFixtureKeysScope keys;
    const QString keyFile = dataFolder.filePath(QStringLiteral("radio.keys"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"), keyFile));
    QFile::setPermissions(keyFile, QFile::ReadOwner | QFile::WriteOwner);
    StartProgram("EN");
    TZRF8ProjectFile *main = TZRF8ProjectFile::GetMainProject();
    ASSERT_NE(main, nullptr);
    main->AddPlaceElement(0x010000, QStringLiteral("House"));
    main->AddPlaceElement(0x010200, QStringLiteral("First floor"));
    main->AddPlaceElement(0x010203, QStringLiteral("Kitchen"));
    main->Config.DeviceGroupName[3] = QStringLiteral("Lights");

    TPlaceNode kitchen(0x03010203);
    EXPECT_EQ(kitchen.Text(0xF0), "Lights/House/First floor/Kitchen");
    TPlaceNode unknownRoom(0x00010205);
    EXPECT_EQ(unknownRoom.Text(0x70), "House/First floor/(5)");

    // Another project opened as the main one brings its own names.
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("office.k5c"));
    {
        TZRF8ProjectFile office;
        office.AddPlaceElement(0x010000, QStringLiteral("Office block"));
        office.AddPlaceElement(0x010200, QStringLiteral("Ground floor"));
        office.AddPlaceElement(0x010203, QStringLiteral("Reception"));
        office.Config.DeviceGroupName[3] = QStringLiteral("Doors");
        ASSERT_EQ(office.SaveToFile(path), 0);
    }
    ASSERT_EQ(TZRF8ProjectFile::OpenAsMainProject(path), 1);
    EXPECT_EQ(kitchen.Text(0xF0), "Doors/Office block/Ground floor/Reception");

    // A file that cannot be opened leaves the open project and its names.
    EXPECT_NE(TZRF8ProjectFile::OpenAsMainProject(files.filePath(QStringLiteral("missing.k5c"))), 1);
    EXPECT_EQ(kitchen.Text(0x70), "Office block/Ground floor/Reception");

    TZRF8ProjectFile::FreeMainProject();
    EXPECT_EQ(kitchen.Text(0x70), "(1)/(2)/(3)");
}

// The start installs the device kinds' element factory behind the catalogue: the devices the
// engine makes of what it hears, the virtual devices, and the devices a project file is read
// back into are of their kind's own class (without the factory none would be made at all).
TEST_F(StartUpTest, TheStartInstallsTheDeviceKindsElementFactory)
{
    StartProgram("EN");
    ASSERT_NE(TZRF8InitElement::ElementFactory(), nullptr);
    TZRF8ProjectFile *main = TZRF8ProjectFile::GetMainProject();
    ASSERT_NE(main, nullptr);

    // The engine's found-device handling makes the button it hears (the listening mode's road).
    {
        TAppKernels kernels;
        kernels.Sniffer().SearchListenMode = true;
        kernels.Sniffer().VirtualRx = QByteArrayLiteral("06038040012301C44000");
        kernels.Sniffer().RxTimerTimer();
    }
    TZRF8Element *button = main->Elements->SearchElementID(0x400123, ElementList::All, true);
    ASSERT_NE(button, nullptr);
    EXPECT_NE(dynamic_cast<TZRF8ElementButton4 *>(button), nullptr);

    // A relay met on the air, its virtual copy (the device copy's and the picker's road), and
    // the class asked for by type.
    std::unique_ptr<TZRF8Element> relay = TZRF8InitElement::NewElement(0x200123, 0x000400);
    EXPECT_NE(dynamic_cast<TZRF8ElementRelay8 *>(relay.get()), nullptr);
    std::unique_ptr<TZRF8Element> copy = TZRF8InitElement::NewElementVirtual(0x200123, 0x000400, -1);
    EXPECT_NE(dynamic_cast<TZRF8ElementRelay8 *>(copy.get()), nullptr);
    std::unique_ptr<TZRF8Element> byType = TZRF8InitElement::CreateElementByInit(ectRelay8, nullptr);
    EXPECT_NE(dynamic_cast<TZRF8ElementRelay8 *>(byType.get()), nullptr);

    // The project file reads its devices back through the same factory.
    ASSERT_NE(relay, nullptr);
    relay->ArrayIdent = ElementList::Project;
    main->Elements->Add(std::move(relay), true);
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("house.k5c"));
    ASSERT_EQ(main->SaveToFile(path), 0);
    ASSERT_EQ(TZRF8ProjectFile::OpenAsMainProject(path), 1);
    main = TZRF8ProjectFile::GetMainProject();
    TZRF8Element *read = main->Elements->SearchElementID(0x200123, ElementList::All, true);
    EXPECT_NE(dynamic_cast<TZRF8ElementRelay8 *>(read), nullptr);
}

// The settings file's logging rules are in force once the start has read them; a category they do
// not name keeps the default (debug off, warnings on).
TEST_F(StartUpTest, SettingsLogRulesSwitchCategoriesOn)
{
    QFile ini(AppPaths::IniPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Log]\nRules=fendral.link.debug=true;fendral.engine.debug=true\n");
    ini.close();
    EXPECT_FALSE(lcLink().isDebugEnabled());
    StartProgram("EN");
    EXPECT_TRUE(lcLink().isDebugEnabled());
    EXPECT_TRUE(lcEngine().isDebugEnabled());
    EXPECT_FALSE(lcProject().isDebugEnabled());
    EXPECT_TRUE(lcProject().isWarningEnabled());
    QLoggingCategory::setFilterRules(QString());
    EXPECT_FALSE(lcLink().isDebugEnabled());
}
