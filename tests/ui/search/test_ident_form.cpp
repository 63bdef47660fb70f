// The listening window as the program opens it (the Project menu's listening item, the tree's
// listen button): its section of the settings file read at opening and written at closing, across
// a restart; the row-count menu and the compact height; the information and signal-strength
// groups filled from a telegram of a simulated wall button heard through a repeater; the
// developer's "add transmitter"; Esc.
#include "app/AppController.h"
#include "app/AppKernels.h"
#include "app/AppStart.h"
#include "app/ui/MainForm.h"
#include "commlog/ui/CommLogTab.h"
#include "base/IniFile.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/Object.h"
#include "project/ProjectFile.h"
#include "search/ui/IdentForm.h"
#include "model/TreeItem.h"
#include "trees/TreeSetup.h"
#include "trees/ui/TreeViewModel.h"
#include "tests/sim/SimDevice.h"
#include "tests/sim/SimTransceiver.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/QueuedDialogs.h"
#include "tests/support/WaitFor.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QAction>
#include <QScreen>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

constexpr int32_t kWallButton = 0xBF1234, kTransmitter = 0x880020;

class IdentFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        program_.Install();
        SetPrompt(&prompt_);
        AppSetup.Language = int32_t(LngLoad(LNG_CODE_EN, DefaultLngFolders()));
    }
    void TearDown() override
    {
        Stop();
        air_.reset();
        if (inproc_)
            inproc_->Stop();
        inproc_.reset();
        SetPrompt(nullptr);
        AppSetup.Language = 0;
        AppSetup.DbgFcnEn = 0;
    }
    QString IniPath() const { return program_.FilePath("Fendral.ini"); }
    // The program as the start-up makes it, with its settings file.
    void Start()
    {
        k_ = std::make_unique<TAppKernels>();
        k_->StartTimers();
        c_ = std::make_unique<TAppController>(*k_, IniPath());
        form_ = std::make_unique<TMainForm>(*k_, *c_);
        form_->Start({});
        form_->resize(1300, 700);
        form_->show();
        // The start-up's empty project comes at a later tick.
        ASSERT_TRUE(WaitFor([&] { return c_->AutoOpenProjectFile.isEmpty(); }, kWaitHangGuardMs));
    }
    void Stop()
    {
        form_.reset();
        c_.reset();
        k_.reset();
    }
    // Connected to an in-process simulator holding the example building (and, with `senders`,
    // the two-channel transmitter of the senders' building).
    void StartOnAir(bool senders = false)
    {
        sim::SimOptions o;
        o.tcp = false;
        inproc_ = std::make_unique<sim::SimTransceiver>(o);
        std::string error;
        ASSERT_TRUE(inproc_->Start(&error)) << error;
        air_ = std::make_unique<sim::SimAir>(*inproc_);
        sim::Building building;
        ASSERT_TRUE(sim::LoadBuilding(FENDRAL_SOURCE_DIR "/tests/sim/building.xml", building, &error)) << error;
        if (senders) {
            sim::Building more;
            ASSERT_TRUE(sim::LoadBuilding(FENDRAL_SOURCE_DIR "/tests/fixtures/senders_building.xml", more, &error))
                << error;
            for (sim::BuildingDevice &d : more.devices)
                if (d.spec.id == kTransmitter)
                    building.devices.push_back(std::move(d));
        }
        sim::Populate(*air_, building);
        Start();
        k_->Kom().SetSetupString(QString::fromStdString(inproc_->ComSetupString()));
        form_->findChild<QAction *>("ToolConnect")->trigger();
        ASSERT_TRUE(WaitFor([&] { return c_->Connected(); }, kWaitHangGuardMs));
        ASSERT_TRUE(WaitFor([&] { return k_->Kom().IsSnifferMode() == 'T'; }, kWaitHangGuardMs));
    }
    // The Project menu's listening item.
    TIdentForm *OpenFromMenu()
    {
        form_->findChild<QAction *>("MenuIdentifikace")->trigger();
        return form_->IdentForm();
    }
    static QAction *Item(TIdentForm *w, const char *name) { return w->findChild<QAction *>(QLatin1String(name)); }
    // The option menu as the user opens it (its items' visibility is decided then).
    static void ShowMenu(TIdentForm *w) { emit w->findChild<QMenu *>("IdentConfigPopup")->aboutToShow(); }
    static void PressEsc(QWidget *target)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
    }
    bool Closed()
    {
        return WaitFor([&] { return form_->IdentForm() == nullptr; }, kWaitHangGuardMs);
    }
    static int RowHeight(TIdentForm *w) { return w->Grid()->verticalHeader()->defaultSectionSize(); }
    // The device joins the project and its tree.
    TZRF8Element *Join(int32_t id)
    {
        TZRF8Element *e = k_->Engine().NewIDProcess(nullptr, id, 0, nullptr, -1);
        if (!e)
            return nullptr;
        e->ArrayIdent = ElementList::Real;
        TZRF8ProjectFile::SendMessageDataChange(e);
        c_->TickCount = 10000;
        form_->RefreshTimerTimer();
        return e;
    }
    // The device identifies itself on air (through a repeater when `retr` is given).
    void Identify(int32_t id, sim::Bytes retr = {})
    {
        sim::OwnTelegram t;
        t.msgType = 1;
        t.identify = true;
        t.data = {0x10, 0x01};
        t.retr = std::move(retr);
        air_->Device(uint32_t(id))->SendOwn(t);
    }

    TFixtureKeysScope keys_;
    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt_;
    TQueuedDialogs dialogs_;
    TDialogsScope dialogsScope_{dialogs_};
    std::unique_ptr<sim::SimTransceiver> inproc_;
    std::unique_ptr<sim::SimAir> air_;
    std::unique_ptr<TAppKernels> k_;
    std::unique_ptr<TAppController> c_;
    std::unique_ptr<TMainForm> form_;
};

} // namespace

TEST_F(IdentFormTest, SettingsSectionIsReadAtOpeningAndWrittenAtClosingAcrossARestart)
{
    {
        QFile f(IniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
        // Sorting and closing after the tree on, the two default-on options off; signal
        // strengths shown; sixteen rows.
        f.write("[Identification]\nListening/FormWidth=700\nColIDW=90\nConfig=10\nMode=2\nRowCount=16\n");
    }
    Start();
    TIdentForm *w = OpenFromMenu();
    ASSERT_NE(w, nullptr);
    ShowMenu(w);
    struct Expected {
        const char *item;
        bool checked, visible;
    };
    // The sort option shows while it is checked, even without the developer functions.
    const Expected read[] = {
        {"IdentPopupIniTop", false, true},
        {"IdentPopupSortLastMsg", true, true},
        {"IdentPopupAutoSetLeftTree", false, true},
        {"IdentPopupAutoClose", true, true},
        {"IdentPopupAddNonIni", false, false},
        {"IdentPopupAutoErase", false, true},
        {"IdentPopupInfoShow", false, false},
        {"IdentPopupRssiShow", true, true},
        {"IdentPopupdBm", false, false},
        {"IdentPopupRows16", true, true},
        {"IdentPopupRows4", false, true},
        {"IdentPopupAddTx", false, false},
    };
    for (const Expected &e : read) {
        SCOPED_TRACE(e.item);
        QAction *a = Item(w, e.item);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->isChecked(), e.checked);
        EXPECT_EQ(a->isVisible(), e.visible);
    }
    EXPECT_EQ(w->Table().Config, IdentConfig::Sort | IdentConfig::AutoClose);
    EXPECT_EQ(w->width(), 700);
    EXPECT_EQ(w->Grid()->columnWidth(TIdentGridModel::ColID), 90);
    EXPECT_EQ(w->Grid()->columnWidth(TIdentGridModel::ColName), 168);
    EXPECT_TRUE(w->findChild<QGroupBox *>("IdentRssiGroup")->isVisible());
    EXPECT_FALSE(w->findChild<QGroupBox *>("IdentInfoGroup")->isVisible());
    // The sort option is kept, the table's order is not changed by it.
    EXPECT_EQ(w->Table().Slots[0].Row, 1);

    // The user's changes: identified devices to the top again, one row, a wider name column
    // and a narrower window; Esc closes and writes them.
    Item(w, "IdentPopupIniTop")->trigger();
    Item(w, "IdentPopupRows1")->trigger();
    w->Grid()->setColumnWidth(TIdentGridModel::ColName, 150);
    w->resize(650, w->height());
    PressEsc(w->Grid());
    ASSERT_TRUE(Closed());
    {
        const TIniFile ini(IniPath());
        const QString s = QStringLiteral("Identification");
        EXPECT_EQ(ini.ReadInteger(s, "Config", -1),
                  int(IdentConfig::IniTop | IdentConfig::Sort | IdentConfig::AutoClose));
        EXPECT_EQ(ini.ReadInteger(s, "Mode", -1), int(IdentMode::RssiShow));
        EXPECT_EQ(ini.ReadInteger(s, "RowCount", -1), 1);
        EXPECT_EQ(ini.ReadInteger(s, "ColNameW", -1), 150);
        EXPECT_EQ(ini.ReadInteger(s, "ColIDW", -1), 90);
        EXPECT_EQ(ini.ReadInteger(s, "Listening/FormWidth", -1), 650);
    }

    // The program started again opens the window as it was left.
    Stop();
    Start();
    w = OpenFromMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Item(w, "IdentPopupIniTop")->isChecked());
    EXPECT_TRUE(Item(w, "IdentPopupRows1")->isChecked());
    EXPECT_FALSE(Item(w, "IdentPopupRows16")->isChecked());
    EXPECT_EQ(w->Grid()->columnWidth(TIdentGridModel::ColName), 150);
    EXPECT_EQ(w->width(), 650);
    EXPECT_EQ(w->Settings().RowCount, 1u);

    // A width kept on a larger screen: the window with a window manager's frame fits this one.
    PressEsc(w->Grid());
    ASSERT_TRUE(Closed());
    Stop();
    {
        TIniFile ini(IniPath());
        ini.WriteInteger(QStringLiteral("Identification"), QStringLiteral("Listening/FormWidth"), 5000);
        ini.UpdateFile();
    }
    Start();
    w = OpenFromMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_LE(w->width() + 10, w->screen()->availableGeometry().width());
}

TEST_F(IdentFormTest, RowCountMenuGroupsAndCompactOpeningSetTheHeight)
{
    Start();
    TIdentForm *w = OpenFromMenu();
    ASSERT_NE(w, nullptr);
    const int rowHeight = RowHeight(w);
    ASSERT_GT(rowHeight, 0);
    // Four rows without a settings file; the height is fixed.
    ASSERT_TRUE(Item(w, "IdentPopupRows4")->isChecked());
    const int four = w->height();
    EXPECT_EQ(w->minimumHeight(), four);
    EXPECT_EQ(w->maximumHeight(), four);
    EXPECT_EQ(w->Grid()->height(), 6 * rowHeight + 5);

    struct Step {
        const char *item;
        int rows; // grid rows after the click
    };
    // Clicking the chosen size again leaves none chosen: as many rows as are used (at least one).
    const Step steps[] = {{"IdentPopupRows16", 16},
                          {"IdentPopupRows8", 8},
                          {"IdentPopupRows1", 1},
                          {"IdentPopupRows1", 1},
                          {"IdentPopupRows4", 4}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.item);
        Item(w, s.item)->trigger();
        EXPECT_EQ(w->height(), four + (s.rows - 4) * rowHeight);
        EXPECT_EQ(w->maximumHeight(), w->height());
    }
    EXPECT_FALSE(Item(w, "IdentPopupRows1")->isChecked());

    // Each group adds its own height.
    auto *info = w->findChild<QGroupBox *>("IdentInfoGroup");
    auto *rssi = w->findChild<QGroupBox *>("IdentRssiGroup");
    Item(w, "IdentPopupRssiShow")->trigger();
    EXPECT_TRUE(rssi->isVisible());
    EXPECT_GE(w->height(), four + rssi->sizeHint().height());
    const int withRssi = w->height();
    Item(w, "IdentPopupInfoShow")->trigger();
    EXPECT_TRUE(info->isVisible());
    EXPECT_GE(w->height(), withRssi + info->sizeHint().height());
    // No row selected: the strength grid is empty and disabled, the caption has no ID.
    auto *grid = w->findChild<QTableWidget *>("IdentRssiGrid");
    EXPECT_FALSE(grid->isEnabled());
    EXPECT_EQ(info->title(), LngText("Listening/AdvanceInfoGroup"));
    Item(w, "IdentPopupInfoShow")->trigger();
    Item(w, "IdentPopupRssiShow")->trigger();
    EXPECT_EQ(w->height(), four);
    w->close();
    ASSERT_TRUE(Closed());

    // The tree's listen button opens it compact: the header only, until a row comes.
    auto *listen = form_->findChild<QToolButton *>("TreeToolListen");
    ASSERT_NE(listen, nullptr);
    listen->click();
    w = form_->IdentForm();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Compact());
    EXPECT_FALSE(w->Grid()->isVisible());
    EXPECT_LT(w->height(), four - 4 * rowHeight);
    EXPECT_EQ(w->maximumHeight(), w->height());
    // The menu's item opens the whole window.
    form_->findChild<QAction *>("MenuIdentifikace")->trigger();
    EXPECT_FALSE(w->Compact());
    EXPECT_TRUE(w->Grid()->isVisible());
    EXPECT_EQ(w->height(), four);
}

TEST_F(IdentFormTest, TelegramThroughARepeaterFillsTheRowAndBothGroups)
{
    StartOnAir();
    // Developers see every option.
    AppSetup.DbgFcnEn = DBGFCN_DEVELOPER;
    form_->findChild<QToolButton *>("TreeToolListen")->click();
    TIdentForm *w = form_->IdentForm();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Compact());
    const int compact = w->height();
    Item(w, "IdentPopupInfoShow")->trigger();
    Item(w, "IdentPopupRssiShow")->trigger();
    // The button is not in the project: take every device.
    w->findChild<QTabBar *>("IdentFiltrTabControl")->setCurrentIndex(IdentFilter::All);

    // The wall button identifies itself, relayed once: group 5, repeater index 1, one-hot bit 1.
    sim::OwnTelegram t;
    t.msgType = 1;
    t.identify = true;
    t.data = {0x10, 0x01};
    t.retr = {0xAA};
    air_->Device(kWallButton)->SendOwn(t);
    ASSERT_TRUE(WaitFor([&] { return w->Model()->rowCount() == 1; }, kWaitHangGuardMs));
    // The row came: the window is whole, and row 1 is selected.
    ASSERT_TRUE(WaitFor([&] { return !w->Compact() && w->Grid()->isVisible(); }, kWaitHangGuardMs));
    EXPECT_GT(w->height(), compact);
    const auto cell = [&](int column) { return w->Model()->index(0, column).data().toString(); };
    EXPECT_EQ(cell(TIdentGridModel::ColID).trimmed(), "BF1234");
    EXPECT_EQ(cell(TIdentGridModel::ColRetr).trimmed(), "5 [2]");
    EXPECT_EQ(cell(TIdentGridModel::ColBatt).trimmed(), LngText("Listening/BatteryGood"));
    EXPECT_EQ(w->IdentSelectedID(), kWallButton);

    auto *info = w->findChild<QGroupBox *>("IdentInfoGroup");
    auto *grid = w->findChild<QTableWidget *>("IdentRssiGrid");
    ASSERT_TRUE(WaitFor([&] { return grid->isEnabled(); }, kWaitHangGuardMs));
    EXPECT_EQ(info->title(), LngText("Listening/AdvanceInfoGroup") + " [ID: BF1234] ");
    // The path it came by is titled with the repeaters' group and shows the signal strength;
    // the direct path brought nothing.
    const TIdentRec *slot = w->Table().SlotOfRow(1);
    ASSERT_NE(slot, nullptr);
    const int columns = slot->ACKUsed ? 8 : 4;
    ASSERT_EQ(grid->columnCount(), columns);
    const auto text = [&](int row, int column) {
        const QTableWidgetItem *i = grid->item(row, column);
        return i ? i->text().trimmed() : QString();
    };
    EXPECT_EQ(text(0, 0), "");
    EXPECT_EQ(text(1, 0), "");
    int relayed = -1;
    for (int c = 0; c < columns; ++c)
        if (text(0, c) == "5 [2]")
            relayed = c;
    ASSERT_EQ(relayed, 2) << "the second repeater's column of the telegram's paths";
    EXPECT_TRUE(text(1, relayed).endsWith('%')) << text(1, relayed).toStdString();
    for (int c = 0; c < columns; ++c)
        if (c != relayed) {
            EXPECT_EQ(text(0, c), "") << c;
        }
    // In dBm when chosen.
    Item(w, "IdentPopupdBm")->trigger();
    EXPECT_TRUE(text(1, relayed).endsWith("dBm")) << text(1, relayed).toStdString();

    // Erasing the row empties both groups.
    w->findChild<QPushButton *>("IdentInfoDeleteButton")->click();
    EXPECT_EQ(w->Model()->rowCount(), 0);
    EXPECT_FALSE(grid->isEnabled());
    EXPECT_EQ(text(0, relayed), "");
    EXPECT_EQ(info->title(), LngText("Listening/AdvanceInfoGroup"));

    PressEsc(w->Grid());
    ASSERT_TRUE(Closed());
    EXPECT_FALSE(k_->Sniffer().SearchListenMode);

    // Clearing the communication log closes it too.
    ASSERT_NE(OpenFromMenu(), nullptr);
    form_->CommLogTab()->findChild<QPushButton *>("ClearLogButton")->click();
    EXPECT_TRUE(Closed());
}

TEST_F(IdentFormTest, DeveloperAddTransmitterPutsItInTheTableAsHeard)
{
    Start();
    TIdentForm *w = OpenFromMenu();
    ASSERT_NE(w, nullptr);
    ShowMenu(w);
    EXPECT_FALSE(Item(w, "IdentPopupAddTx")->isVisible());
    w->close();
    ASSERT_TRUE(Closed());

    AppSetup.DbgFcnEn = DBGFCN_ADD_ID;
    w = OpenFromMenu();
    ASSERT_NE(w, nullptr);
    ShowMenu(w);
    QAction *addTx = Item(w, "IdentPopupAddTx");
    ASSERT_TRUE(addTx->isVisible());
    // The filter takes project devices only; the typed transmitter is taken whatever it says.
    ASSERT_EQ(w->Table().FilterTab, IdentFilter::Project);
    dialogs_.Answers = {"bf4321"};
    addTx->trigger();
    ASSERT_EQ(dialogs_.Queries.size(), 1u);
    EXPECT_EQ(dialogs_.Queries[0].caption, LngText("Listening/AddTxTitle"));
    ASSERT_EQ(w->Model()->rowCount(), 1);
    EXPECT_EQ(w->Model()->index(0, TIdentGridModel::ColName).data().toString().trimmed(), "[BF4321]");
    TZRF8Elements *list = ProjectElements();
    TZRF8Element *heard = list->SearchElementID(0xBF4321, ElementList::All, true);
    ASSERT_NE(heard, nullptr);
    EXPECT_TRUE(heard->IsInArray(ElementList::Search2));
    EXPECT_FALSE(heard->IsInArray(ElementList::Project));
    EXPECT_TRUE(prompt_.Calls().empty());
    // It can then be added to the project like a heard one.
    w->Grid()->selectRow(0);
    w->IdentRefresh();
    auto *add = w->findChild<QPushButton *>("IdentInfoAddButton");
    ASSERT_TRUE(add->isEnabled());
    add->click();
    EXPECT_TRUE(heard->IsInArray(ElementList::Project));
    EXPECT_TRUE(prompt_.Calls().empty());

    // A relay's ID names no transmitter: refused with a word, and nothing is made of it.
    const int32_t before = list->Count(ElementList::All);
    dialogs_.Answers = {"201B2D"};
    addTx->trigger();
    ASSERT_EQ(prompt_.Calls().size(), 1u);
    EXPECT_EQ(prompt_.Calls()[0].kind, TPromptKind::Warning);
    EXPECT_TRUE(prompt_.Calls()[0].text.contains("201B2D"));
    EXPECT_EQ(list->Count(ElementList::All), before);
    // Not an ID, or cancelled: nothing.
    dialogs_.Answers = {"12XY"};
    addTx->trigger();
    EXPECT_EQ(prompt_.Calls().size(), 2u);
    addTx->trigger(); // the queue is empty: cancelled
    EXPECT_EQ(prompt_.Calls().size(), 2u);
    EXPECT_EQ(list->Count(ElementList::All), before);
}

// Each caller opens the window as its options say. The project tree's listen button: a compact
// bar that waits for a project device to identify itself, selects it in the project tree and
// closes. The Project menu's item: the whole window taking the project's devices, a row for each
// transmitter heard (the picture of the documentation). A transmitter's popup item: its channel
// in the list at once.
TEST_F(IdentFormTest, EachCallerOpensTheWindowAsItsOptionsSay)
{
    StartOnAir(true);
    TZRF8Element *button = Join(kWallButton);
    TZRF8Element *transmitter = Join(kTransmitter);
    ASSERT_TRUE(button && transmitter);
    ASSERT_TRUE(WaitFor(
        [&] {
            form_->RefreshTimerTimer();
            return c_->Trees.ProjectTreeSetup.SearchNodeByID(kTransmitter, true) != nullptr;
        },
        kWaitHangGuardMs));

    // The tree's button: the header alone, waiting for a project device.
    form_->findChild<QToolButton *>("TreeToolListen")->click();
    TIdentForm *w = form_->IdentForm();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Compact());
    EXPECT_FALSE(w->Grid()->isVisible());
    EXPECT_EQ(w->Table().FilterTab, IdentFilter::Project);
    EXPECT_EQ(w->findChild<QLabel *>("IdentHeaderLabel")->text(), LngText("Listening/WaitToIniProject"));
    // The transmitter identifies itself: selected in the project tree, and the bar closes.
    Identify(kTransmitter);
    ASSERT_TRUE(Closed());
    const TTreeNode *selected = form_->TreeModel(0)->Node(form_->TreeView(0)->currentIndex());
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(TEIOClass::asTZRF8Element(selected->Data, true), transmitter);

    // The menu: the whole window, listing what identifies itself.
    w = OpenFromMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->Compact());
    EXPECT_TRUE(w->Grid()->isVisible());
    EXPECT_EQ(w->Table().FilterTab, IdentFilter::Project);
    Item(w, "IdentPopupRssiShow")->trigger();
    Identify(kTransmitter);
    ASSERT_TRUE(WaitFor([&] { return w->Model()->rowCount() == 1; }, kWaitHangGuardMs));
    Identify(kWallButton, {0xAA});
    ASSERT_TRUE(WaitFor([&] { return w->Model()->rowCount() == 2; }, kWaitHangGuardMs));
    EXPECT_TRUE(w->isVisible());
    // The last to identify stands at the top, selected.
    const auto cell = [&](int row, int column) { return w->Model()->index(row, column).data().toString().trimmed(); };
    EXPECT_EQ(cell(0, TIdentGridModel::ColID), "BF1234");
    EXPECT_EQ(cell(1, TIdentGridModel::ColID), "880020");
    EXPECT_EQ(w->IdentSelectedID(), kWallButton);
    EXPECT_TRUE(w->findChild<QPushButton *>("IdentInfoLeftButton")->isVisible());
    EXPECT_EQ(w->findChild<QLabel *>("IdentHeaderLabel")->text(), LngText("Listening/ListenMoreTx"));
    // With FENDRAL_SCREENSHOT_DIR set (scripts/screenshots) the window is saved for the documentation.
    if (const QByteArray dir = qgetenv("FENDRAL_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QApplication::processEvents();
        EXPECT_TRUE(w->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/listening.png")));
    }
    w->close();
    ASSERT_TRUE(Closed());

    // The popup's item (for each channel that sends): the channel in the list of the whole
    // window at once.
    TZRF8Object *sending = transmitter->Objects;
    while (sending && transmitter->DejTyp(sending, false) < 0)
        sending = sending->Dalsi;
    ASSERT_NE(sending, nullptr);
    w = form_->ShowIdentForm(sending, 0x08);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->Compact());
    ASSERT_TRUE(WaitFor([&] { return w->Model()->rowCount() == 1; }, kWaitHangGuardMs));
    EXPECT_EQ(cell(0, TIdentGridModel::ColID), "880020");
}
