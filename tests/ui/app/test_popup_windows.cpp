// The device popup's items that open other areas' windows, on the program's own road (TAppRun
// with the window-backed dialog service) against corvane-sim: for the relay module, the wall
// button and the dimmer with a diagnostic log, each item is offered where it should be and its
// command opens its window (found among the top-level widgets, then closed), the RF range
// items place the device on the RF range page, and a kind without a window of its own offers
// its settings disabled. Then every window the program opens, in English, shows no text that
// only the Czech language file has.
#include "app/AppController.h"
#include "app/AppKernels.h"
#include "app/ui/AppRun.h"
#include "app/ui/DevicePopupMenu.h"
#include "app/ui/MainForm.h"
#include "app/ui/AppSetupForm.h"
#include "app/ui/CommSetupForm.h"
#include "app/ui/WindowServices.h"
#include "catalogue/Catalogue.h"
#include "commlog/CommLogModel.h"
#include "commlog/LogRows.h"
#include "commlog/ui/CommLogTab.h"
#include "commlog/ui/LogFilterForm.h"
#include "devconfig/DeviceWindows.h"
#include "devices/actuators/RollCoding.h"
#include "devices/actuators/ui/ActuatorWindows.h"
#include "base/Services.h"
#include "devices/dali/DaliOldMachine.h"
#include "devices/dimmers/DimmElement.h"
#include "devices/dali/ui/DaliCfgFormOld.h"
#include "devices/dimmers/ui/DimmSetup2Form.h"
#include "devices/dimmers/ui/DimmSetupForm.h"
#include "devices/datatrx/TRDataRecords.h"
#include "devices/datatrx/ui/TRDataTestForm.h"
#include "devices/gateways/ip/ui/PCBSetupForm.h"
#include "devices/lightreg/ui/TrVz2SetupForm.h"
#include "devices/lightreg/ui/TrVzSetupForm.h"
#include "devconfig/ui/CurveEditForm.h"
#include "devconfig/ui/DiagLogForm.h"
#include "devcopy/DeviceCopy.h"
#include "devcopy/ui/DevCopyTab.h"
#include "devices/sensors/TxSetupModel.h"
#include "devtools/ui/CfgRecSetupForm.h"
#include "links/LinkActions.h"
#include "links/LinkAnalysis.h"
#include "links/ui/LinkRecordForm.h"
#include "links/ui/LinksTab.h"
#include "links/ui/SensPriorityForm.h"
#include "links/ui/SensRetrForm.h"
#include "app/AppSetupModel.h"
#include "messages/MessageLog.h"
#include "model/LinkRecord.h"
#include "model/Message.h"
#include "model/Object.h"
#include "search/ui/SearchTab.h"
#include "base/LanguageTexts.h"
#include "base/MenuText.h"
#include "base/Services.h"
#include "model/AppSetup.h"
#include "model/DeviceTemplates.h"
#include "model/Element.h"
#include "model/ElementClass.h"
#include "model/ElementList.h"
#include "model/Memory.h"
#include "project/ProjectFile.h"
#include "rfrange/ui/RfRangeTab.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SimProcess.h"
#include "tests/support/WaitFor.h"
#include "tests/unit/radio_keys_fixture.h"
#include "trees/ui/TreeViewModel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeView>

#include <pugixml.hpp>

#include <gtest/gtest.h>

namespace {

constexpr int32_t kRelay = 0x201B2C, kButton = 0xBF1234, kDimmer = 0x251234, kShutter = 0x241000;

// Every text a window shows a user: titles, captions, hints, list and combo entries, column
// headers, menu items (not what the user typed into edits).
QStringList AllTexts(QWidget *root)
{
    QStringList out{root->windowTitle(), root->toolTip()};
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets << root;
    for (QWidget *w : widgets) {
        out << w->toolTip();
        if (auto *l = qobject_cast<QLabel *>(w))
            out << l->text();
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            out << b->text();
        if (auto *g = qobject_cast<QGroupBox *>(w))
            out << g->title();
        if (auto *e = qobject_cast<QLineEdit *>(w))
            out << e->placeholderText();
        if (auto *t = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < t->count(); ++i)
                out << t->tabText(i) << t->tabToolTip(i);
        if (auto *c = qobject_cast<QComboBox *>(w); c && !c->isEditable())
            for (int i = 0; i < c->count(); ++i)
                out << c->itemText(i);
        if (auto *l = qobject_cast<QListWidget *>(w))
            for (int i = 0; i < l->count(); ++i)
                out << l->item(i)->text();
        if (auto *t = qobject_cast<QTableWidget *>(w))
            for (int r = 0; r < t->rowCount(); ++r)
                for (int c = 0; c < t->columnCount(); ++c)
                    if (t->item(r, c))
                        out << t->item(r, c)->text();
        if (auto *h = qobject_cast<QHeaderView *>(w); h && h->model())
            for (int i = 0; i < h->count(); ++i)
                out << h->model()->headerData(i, h->orientation()).toString()
                    << h->model()->headerData(i, h->orientation(), Qt::ToolTipRole).toString();
        if (auto *m = qobject_cast<QMenu *>(w))
            out << m->title();
        for (QAction *a : w->actions())
            out << a->text() << a->toolTip();
    }
    out.removeAll(QString());
    return out;
}

// A text as the comparison sees it: accents dropped, lower case, no accelerator marks, no
// closing punctuation, blanks simplified.
QString Plain(const QString &text)
{
    QString out;
    for (QChar c : text.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing && c != QLatin1Char('&'))
            out += c;
    out = out.toLower().simplified();
    while (!out.isEmpty() && QStringLiteral(":.…!?").contains(out.back()))
        out.chop(1);
    return out.trimmed();
}

QStringList Words(const QString &plain)
{
    static const QRegularExpression notLetter(QStringLiteral("[^a-z]+"));
    return plain.split(notLetter, Qt::SkipEmptyParts);
}

// What only the Czech language file says: its texts that the English file does not have, and
// its words of six letters or more that no English text uses.
struct TCzechOnly {
    QSet<QString> texts, words;
};
TCzechOnly CzechOnly()
{
    auto read = [](const char *file, QSet<QString> &texts, QSet<QString> &words) {
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_file(file)) << file;
        struct TWalker : pugi::xml_tree_walker {
            QSet<QString> *texts, *words;
            bool for_each(pugi::xml_node &n) override
            {
                if (n.type() == pugi::node_pcdata) {
                    const QString p = Plain(QString::fromUtf8(n.value()));
                    texts->insert(p);
                    for (const QString &w : Words(p))
                        words->insert(w);
                }
                return true;
            }
        } walker;
        walker.texts = &texts;
        walker.words = &words;
        doc.traverse(walker);
    };
    QSet<QString> czTexts, czWords, enTexts, enWords;
    read(FENDRAL_SOURCE_DIR "/lang/CZ.lng", czTexts, czWords);
    read(FENDRAL_SOURCE_DIR "/lang/EN.lng", enTexts, enWords);
    TCzechOnly cz;
    for (const QString &t : czTexts)
        if (t.size() >= 4 && !enTexts.contains(t) && !Words(t).isEmpty())
            cz.texts.insert(t);
    for (const QString &w : czWords)
        if (w.size() >= 6 && !enWords.contains(w))
            cz.words.insert(w);
    return cz;
}

// The texts (with where they were seen) that say something only the Czech file says.
QStringList CzechTexts(const QList<std::pair<QString, QString>> &seen)
{
    static const TCzechOnly cz = CzechOnly();
    QStringList found;
    for (const auto &[where, text] : seen) {
        const QString p = Plain(text);
        bool czech = cz.texts.contains(p);
        for (const QString &w : Words(p))
            czech = czech || cz.words.contains(w);
        if (czech)
            found << where + QStringLiteral(": ") + text;
    }
    found.removeDuplicates();
    return found;
}

class PopupWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPrompt(&prompt_);
        SetDialogs(&dialogs_);
        saved_ = AppSetup;
        ASSERT_FALSE(program_.InstallRadioKeys().isEmpty());
    }
    void TearDown() override
    {
        if (run_) {
            prompt_.Queue(TPromptAnswer::No); // the close may ask to save the project
            run_->Form().close();
        }
        run_.reset();
        sim_.Stop();
        SetDialogs(nullptr);
        SetPrompt(nullptr);
        LngSetDocument(nullptr);
        AppSetup.DbgFcnEn = saved_.DbgFcnEn;
        AppSetup.DbgMode = saved_.DbgMode;
        AppSetup.VazbyDebug = saved_.VazbyDebug;
        AppSetup.Language = 0;
    }
    // The simulated building, the program started and connected to it, developer functions on.
    void Start(const char *building)
    {
        ASSERT_TRUE(StartProgramConnected(sim_, program_.FilePath("radio.keys"), run_, building, [] {
            AppSetup.DbgFcnEn = 1;
            AppSetup.DbgMode = true;
        }));
    }
    TMainForm &Form() { return run_->Form(); }
    TAppController &C() { return run_->Controller(); }
    TAppKernels &K() { return run_->Kernels(); }

    // A device of the building joins the project; with read, its memories are read from the
    // simulated device (a device that has no name memory: its base memory).
    enum TRead { NoRead, ReadAll, ReadBase };
    TZRF8Element *AddDevice(int32_t id, TRead read)
    {
        TZRF8Element *e = K().Engine().NewIDProcess(nullptr, id, 0, nullptr, -1);
        EXPECT_NE(e, nullptr);
        if (!e)
            return nullptr;
        e->ArrayIdent = ElementList::Real;
        if (read == ReadBase)
            e->MemBase.State = MemState::ReadRequested;
        TZRF8ProjectFile::SendMessageDataChange(e);
        if (read == ReadAll)
            K().Engine().SetElementState(e, 1, true);
        if (read != NoRead) {
            EXPECT_TRUE(WaitFor(
                [&] {
                    return !K().Engine().GetLastPrvek() && e->MemBase.State == MemState::Read &&
                           (read == ReadBase || e->MemOBJName.State == MemState::Read) && SessionAtRest(e);
                },
                60000))
                << int(e->CMDIState);
            e->GetFWParams(true);
        }
        return e;
    }
    // No session of the device logs in or out: a settings window refuses to open (with a
    // warning) while one does, as after a read or after an online window closed.
    static bool SessionAtRest(const TZRF8Element *e)
    {
        return e->CMDIState != stCMDILogin && e->CMDIState != stCMDILogout && e->CMDIState != stCMDIConnect;
    }
    // A right click on the device in the project tree, as the tree view reports it.
    void RightClick(TEIOClass *e)
    {
        TTreeNode *node = nullptr;
        ASSERT_TRUE(WaitFor(
            [&] {
                node = C().Trees.ProjectTreeSetup.SearchNodeByEIO(e, false);
                return node != nullptr;
            },
            kWaitHangGuardMs));
        QTreeView *view = Form().TreeView(0);
        const QModelIndex index = Form().TreeModel(0)->IndexOf(node);
        view->scrollTo(index);
        emit view->customContextMenuRequested(view->visualRect(index).center());
        ASSERT_TRUE(Form().TreePopupMenu()->isVisible());
    }
    QAction *Item(TPopupItem item) { return Form().TreePopupMenu()->Item(item); }
    // An item of a submenu the start-up filled, by its object name.
    QAction *SubItem(TPopupItem submenu, const char *name)
    {
        for (QAction *a : Form().TreePopupMenu()->SubMenu(submenu)->actions())
            if (a->objectName() == QLatin1String(name))
                return a;
        return nullptr;
    }
    // Triggers the item and gives the class of the window it opened (closed again from inside
    // a modal window's loop, or after a modeless one came up); empty when none opened.
    QString WindowOpenedBy(QAction *a)
    {
        return WindowOpenedBy([a] { a->trigger(); });
    }
    // The same for any command; the texts of every window it opened are kept in texts_.
    QString WindowOpenedBy(const std::function<void()> &command)
    {
        QList<QWidget *> before;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                before << w;
        QString found;
        auto closeNew = [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (!w->isVisible() || before.contains(w) || qobject_cast<QMenu *>(w))
                    continue;
                found = QLatin1String(w->metaObject()->className());
                Keep(found, AllTexts(w));
                if (searchOf_)
                    CheckSearchCombo(w, searchOf_);
                w->close();
                return true;
            }
            return false;
        };
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (closeNew())
                poll.stop();
        });
        poll.start();
        command();
        poll.stop();
        if (found.isEmpty())
            closeNew();
        return found;
    }

    struct TWindowRow {
        int32_t device;
        TPopupItem submenu; // Count: an item of the menu itself
        TPopupItem item;
        const char *subItem; // the submenu item's name
        const char *window;  // the class of the window it opens
    };
    // Each row: a right click on the device, the item (and its submenu) shown and enabled, and
    // its command opens the window.
    void RunTable(const std::vector<TWindowRow> &rows, const std::map<int32_t, TZRF8Element *> &devices)
    {
        for (const TWindowRow &r : rows) {
            const QString what = QStringLiteral("%1 %2")
                                     .arg(r.device, 6, 16)
                                     .arg(QLatin1String(r.subItem ? r.subItem : PopupItemName(r.item)));
            SCOPED_TRACE(what.toStdString());
            // The window before may have been online: its session ends first.
            ASSERT_TRUE(WaitFor([&] { return SessionAtRest(devices.at(r.device)); }, kWaitHangGuardMs));
            RightClick(devices.at(r.device));
            QAction *a = r.subItem ? SubItem(r.submenu, r.subItem) : Item(r.item);
            ASSERT_NE(a, nullptr);
            if (r.submenu != TPopupItem::Count) {
                EXPECT_TRUE(Item(r.submenu)->isVisible());
            }
            EXPECT_TRUE(a->isVisible());
            EXPECT_TRUE(a->isEnabled());
            Form().TreePopupMenu()->close();
            // A device's setup window shows the search mode its byte 27 holds.
            const bool setup = r.submenu == TPopupItem::Count &&
                               (r.item == TPopupItem::TreePopupSetup || r.item == TPopupItem::TreePopupState);
            searchOf_ = setup ? devices.at(r.device) : nullptr;
            EXPECT_EQ(WindowOpenedBy(a), QLatin1String(r.window));
            searchOf_ = nullptr;
        }
    }
    // The window's "Answers a search" combo shows the device's value: the mode its byte 27
    // holds, or the byte itself when it holds none of the three (bits 7-6 = 00). The IP
    // gateway's visibility is a register of its own, not byte 27.
    void CheckSearchCombo(QWidget *window, const TZRF8Element *device)
    {
        auto *combo = window->findChild<QComboBox *>(QStringLiteral("SearchCombo"));
        if (!combo || QLatin1String(window->metaObject()->className()) == QLatin1String("TPCBSetupForm"))
            return;
        ASSERT_GT(device->MemBase.Usable(), 27);
        const uint8_t b27 = device->MemBase.Mem[27];
        const int mode = (b27 >> 6) & 3;
        const QString want = mode ? LngText(QStringLiteral("Config/SearchMode%1").arg(mode - 1))
                                  : LngText("Config/SearchModeOther").arg(QString::asprintf("%02X", b27));
        EXPECT_EQ(combo->currentText(), want) << window->metaObject()->className() << " byte 27 " << int(b27);
        ++searchCombosSeen_;
    }

    void Keep(const QString &where, const QStringList &texts)
    {
        for (const QString &t : texts)
            texts_ << std::make_pair(where, t);
    }
    void KeepWindow(QWidget &w) { Keep(QLatin1String(w.metaObject()->className()), AllTexts(&w)); }

    QList<std::pair<QString, QString>> texts_;
    const TZRF8Element *searchOf_ = nullptr; // the device whose setup window WindowOpenedBy checks
    int searchCombosSeen_ = 0;
    TFixtureKeysScope keys_;
    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt_;
    TWindowDialogs dialogs_;
    TSimProcess sim_;
    std::unique_ptr<TAppRun> run_;
    TAppSetup saved_;
};

TEST_F(PopupWindowsTest, RelayAndWallButtonItemsOpenTheirWindowsAndTheRfRangePage)
{
    Start(FENDRAL_SOURCE_DIR "/tests/sim/building.xml");
    TZRF8Element *relay = AddDevice(kRelay, ReadAll);
    TZRF8Element *button = AddDevice(kButton, NoRead);
    ASSERT_TRUE(relay && button);
    const std::map<int32_t, TZRF8Element *> devices{{kRelay, relay}, {kButton, button}};
    using P = TPopupItem;
    RunTable(
        {
            {kRelay, P::Count, P::TreePopupSetup, nullptr, "TRelaySetupForm"},
            {kRelay, P::Count, P::TreePopupState, nullptr, "TRelaySetupForm"},
            {kRelay, P::Count, P::TreePopupPlace, nullptr, "TPlaceSetupForm"},
            {kRelay, P::TreePopupCopy, P::TreePopupDevicePreset, nullptr, "TZrf8DevicePresetForm"},
            {kRelay, P::DevelopPopup, P::Count, "DevelopGetTreeCachePopup", "TZRF8DebugShowMessage"},
            {kRelay, P::DevelopPopup, P::Count, "DevelopGetElementStatusPopup", "TZRF8DebugShowMessage"},
            {kRelay, P::DevelopPopup, P::Count, "DevelopGetElementServisPopup", "TZRF8DebugShowMessage"},
            {kRelay, P::DevelopPopup, P::Count, "DevelopCreateInitElementPopup", "TDeviceCreaterForm"},
            {kRelay, P::TreePServiceEdit, P::Count, "TreePServiceEdit0", "TPametEditForm"},
            {kButton, P::Count, P::TreePopupSetup, nullptr, "TTxSetupForm"},
            {kButton, P::Count, P::TreePopupIdent, nullptr, "TIdentForm"},
        },
        devices);

    // The relay has no diagnostic log: its developer submenu does not offer the window; the
    // firmware parameters come as a message.
    RightClick(relay);
    ASSERT_NE(SubItem(P::DevelopPopup, "DevelopDiagLogShowPopup"), nullptr);
    ASSERT_NE(SubItem(P::TreePServiceEdit, "TreePServiceEditObj"), nullptr);
    EXPECT_FALSE(SubItem(P::DevelopPopup, "DevelopDiagLogShowPopup")->isVisible());
    // Memories without data offer no editor; the channel item needs a clicked channel.
    EXPECT_FALSE(SubItem(P::TreePServiceEdit, "TreePServiceEditObj")->isVisible());
    const size_t asked = prompt_.Calls().size();
    prompt_.Queue(TPromptAnswer::Ok);
    SubItem(P::DevelopPopup, "DevelopGetFWParamsPopup")->trigger();
    ASSERT_EQ(prompt_.Calls().size(), asked + 1);
    Form().TreePopupMenu()->close();

    // RF range: the page comes up with the relay on row 4; the popup then knows the relay's row
    // and offers the route from the rows.
    RightClick(relay);
    ASSERT_TRUE(Item(P::TreePopupGoToRFRange)->isEnabled());
    Item(P::TreePopupGoToRFRange)->trigger();
    Form().TreePopupMenu()->close();
    TRfRangeTab *page = Form().RfRangeTab();
    EXPECT_EQ(Form().findChild<QTabWidget *>("MiddlePageControl")->currentWidget(), page);
    EXPECT_EQ(page->Model().Rows[4].DeviceID, kRelay);
    RightClick(relay);
    EXPECT_EQ(C().Popup.Terms.rfRangeRow, 4);
    EXPECT_TRUE(Item(P::TreePopupRouteSet)->isVisible());
    ASSERT_TRUE(Item(P::TreePopupRouteToRange)->isEnabled());
    Form().TreePopupMenu()->close();
}

// The two-channel relays with inputs and a relay module whose outputs take priorities: the
// popup offers their settings and the channel priority window, and the link window of a pair
// record is the pair window, all through what the start-up installed.
TEST_F(PopupWindowsTest, RelaysWithInputsOpenTheirSetupPairAndPriorityWindows)
{
    constexpr int32_t kHall = 0x840102, kPorch = 0x850202, kPumps = 0x201C3D;
    Start(FENDRAL_SOURCE_DIR "/tests/fixtures/tr2_building.xml");
    TZRF8Element *hall = AddDevice(kHall, ReadAll);
    TZRF8Element *porch = AddDevice(kPorch, ReadAll);
    TZRF8Element *pumps = AddDevice(kPumps, ReadAll);
    ASSERT_TRUE(hall && porch && pumps);
    // The read sessions end before a priority may be set, and the popup offers the window.
    ASSERT_TRUE(WaitFor([&] { return hall->PriorityAble(-1) > 1 && pumps->PriorityAble(-1) > 1; }, kWaitHangGuardMs));
    using P = TPopupItem;
    RunTable(
        {
            {kHall, P::Count, P::TreePopupSetup, nullptr, "TTR2SetupForm"},
            {kHall, P::Count, P::TreePopupPriority, nullptr, "TPriorityForm"},
            {kPumps, P::Count, P::TreePopupPriority, nullptr, "TPriorityForm"},
        },
        {{kHall, hall}, {kPumps, pumps}});
    // A byte 27 that holds none of the three search modes is shown as the device holds it.
    hall->MemBase.Mem[27] = 0x05;
    RunTable({{kHall, P::Count, P::TreePopupSetup, nullptr, "TTR2SetupForm"}}, {{kHall, hall}});
    TZRF8TxRec *rec = hall->NewSens(hall->ObjectOfIndex(1), porch->ObjectOfIndex(2));
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(WindowOpenedBy([&] { OpenLinkWindow(rec, hall->ObjectOfIndex(1)); }), QStringLiteral("TTR2SensPairForm"));
}

// The contact module: its settings and state items open its setup window through what the
// start-up installed, and the project tree names it by its catalogue entry.
TEST_F(PopupWindowsTest, ContactModuleOpensItsSetupWindow)
{
    constexpr int32_t kContact = 0x860308;
    Start(FENDRAL_SOURCE_DIR "/tests/fixtures/contact_building.xml");
    TZRF8Element *module = AddDevice(kContact, ReadAll);
    ASSERT_TRUE(module);
    EXPECT_EQ(module->ElementClassType, ectTRnVEK);
    TTreeNode *node = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            node = C().Trees.ProjectTreeSetup.SearchNodeByEIO(module, false);
            return node != nullptr;
        },
        kWaitHangGuardMs));
    const QString text = Form().TreeModel(0)->IndexOf(node).data().toString();
    EXPECT_EQ(text, QStringLiteral("Floor 1")); // the device's own name
    EXPECT_TRUE(module->Nazev(63, true).contains(QStringLiteral("Contact module")))
        << module->Nazev(63, true).toStdString();
    using P = TPopupItem;
    RunTable(
        {
            {kContact, P::Count, P::TreePopupSetup, nullptr, "TTRnVEKSetupForm"},
            {kContact, P::Count, P::TreePopupState, nullptr, "TTRnVEKSetupForm"},
        },
        {{kContact, module}});
}

// The analog input: its settings item opens its setup window through what the start-up
// installed, and the catalogue names its type.
TEST_F(PopupWindowsTest, AnalogInputOpensItsSetupWindow)
{
    constexpr int32_t kAnalog = 0x8C0104;
    Start(FENDRAL_SOURCE_DIR "/tests/fixtures/analog_building.xml");
    TZRF8Element *analog = AddDevice(kAnalog, ReadAll);
    ASSERT_TRUE(analog);
    EXPECT_EQ(analog->ElementClassType, ectTAnalog);
    EXPECT_TRUE(analog->Nazev(63, true).contains(QStringLiteral("Analog input")))
        << analog->Nazev(63, true).toStdString();
    RunTable({{kAnalog, TPopupItem::Count, TPopupItem::TreePopupSetup, nullptr, "TTAnalogSetupForm"}},
             {{kAnalog, analog}});
    analog->MemBase.Mem[27] = 0x05; // no search mode: shown as the device holds it
    RunTable({{kAnalog, TPopupItem::Count, TPopupItem::TreePopupSetup, nullptr, "TTAnalogSetupForm"}},
             {{kAnalog, analog}});
}

// The second-generation light sensor with four regulators: its settings item (and the state
// item) opens its setup window through what the start-up installed.
TEST_F(PopupWindowsTest, LightSensorOpensItsSetupWindow)
{
    constexpr int32_t kSensor = 0x9E0030;
    Start(FENDRAL_FIXTURES "/lightsensor4_building.xml");
    TZRF8Element *sensor = AddDevice(kSensor, ReadAll);
    ASSERT_TRUE(sensor);
    EXPECT_EQ(sensor->ElementClassType, ectTRVZ2);
    using P = TPopupItem;
    RunTable(
        {
            {kSensor, P::Count, P::TreePopupSetup, nullptr, "TTRVZ2SetupForm"},
            {kSensor, P::Count, P::TreePopupState, nullptr, "TTRVZ2SetupForm"},
        },
        {{kSensor, sensor}});
}

// The DALI light sensor: its settings item opens its own setup window through what the start-up
// installed.
TEST_F(PopupWindowsTest, DaliLightSensorOpensItsSetupWindow)
{
    constexpr int32_t kSensor = 0x1C0010;
    Start(FENDRAL_FIXTURES "/dali_lightsensor_building.xml");
    TZRF8Element *sensor = AddDevice(kSensor, ReadAll);
    ASSERT_TRUE(sensor);
    EXPECT_EQ(sensor->ElementClassType, ectVZHX);
    RunTable({{kSensor, TPopupItem::Count, TPopupItem::TreePopupSetup, nullptr, "TVZHXSetupForm"}},
             {{kSensor, sensor}});
}

// The data transceiver: its settings item opens its setup window through what the start-up
// installed.
TEST_F(PopupWindowsTest, DataTransceiverOpensItsSetupWindow)
{
    constexpr int32_t kData = 0xAE0010;
    Start(FENDRAL_SOURCE_DIR "/tests/fixtures/datatrx_building.xml");
    TZRF8Element *data = AddDevice(kData, ReadAll);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->ElementClassType, ectTRData);
    RunTable({{kData, TPopupItem::Count, TPopupItem::TreePopupSetup, nullptr, "TTRDataSetupForm"}}, {{kData, data}});
}

// The first-generation light sensor: its settings item opens its setup window through what the
// start-up installed.
TEST_F(PopupWindowsTest, FirstGenerationLightSensorOpensItsSetupWindow)
{
    constexpr int32_t kSensor = 0x950010;
    Start(FENDRAL_SOURCE_DIR "/tests/fixtures/lightreg_building.xml");
    TZRF8Element *sensor = AddDevice(kSensor, ReadAll);
    ASSERT_TRUE(sensor);
    EXPECT_EQ(sensor->ElementClassType, ectTRVZ);
    RunTable({{kSensor, TPopupItem::Count, TPopupItem::TreePopupSetup, nullptr, "TTRVZSetupForm"}},
             {{kSensor, sensor}});
}

// The first-generation light sensor's settings open at the first try, with the program's own
// message boxes: the device's configurations are of the lengths its window edits, so no warning
// stands before the window, which opens with the device's type as its caption.
TEST_F(PopupWindowsTest, FirstGenerationLightSensorSettingsOpenAtTheFirstTry)
{
    constexpr int32_t kSensor = 0x950010;
    Start(FENDRAL_SOURCE_DIR "/tests/fixtures/lightreg_building.xml");
    TZRF8Element *sensor = AddDevice(kSensor, ReadAll);
    ASSERT_TRUE(sensor);
    TMessageBoxPrompt boxes;
    SetPrompt(&boxes);
    QStringList told;
    QString caption;
    bool opened = false;
    // Each message box is read and answered; the setup window is closed once it shows.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                told << box->windowTitle() + QStringLiteral(" | ") + box->text();
                box->accept();
            } else if (w->inherits("TTRVZSetupForm")) {
                opened = true;
                caption = w->windowTitle();
                w->close();
            }
        }
    });
    poll.start();
    RightClick(sensor);
    QAction *settings = Item(TPopupItem::TreePopupSetup);
    ASSERT_NE(settings, nullptr);
    Form().TreePopupMenu()->close();
    settings->trigger();
    poll.stop();
    SetPrompt(&prompt_);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(told.isEmpty()) << told.join(QLatin1Char('\n')).toStdString();
    // Titled as every device window: its kind and its ID.
    EXPECT_TRUE(caption.contains(LngText(sensor->lngSoubor, QStringLiteral("FCS/FC95")))) << caption.toStdString();
    EXPECT_TRUE(caption.endsWith(QStringLiteral("(ID:950010)"))) << caption.toStdString();
}

// The valve drive: its settings item opens its setup window, and a link into it the valve link
// window, through what the start-up installed.
TEST_F(PopupWindowsTest, ValveDriveOpensItsSetupAndLinkWindows)
{
    constexpr int32_t kValve = 0x3D0B40;
    Start(FENDRAL_SOURCE_DIR "/tests/fixtures/valve_building.xml");
    TZRF8Element *valve = AddDevice(kValve, ReadAll);
    ASSERT_TRUE(valve);
    EXPECT_EQ(valve->ElementClassType, ectValve);
    RunTable({{kValve, TPopupItem::Count, TPopupItem::TreePopupSetup, nullptr, "TValveSetupForm"}}, {{kValve, valve}});
    auto button = TZRF8InitElement::NewElement(0xBF2001, 0);
    button->Platny = true;
    button->ArrayIdent = ElementList::Real;
    TZRF8TxRec *rec = valve->NewSens(valve->ObjectOfIndex(0), button->Objects);
    ASSERT_TRUE(rec);
    EXPECT_EQ(WindowOpenedBy([&] { OpenLinkWindow(rec, button->Objects); }), QStringLiteral("TValveSensForm"));
}

// A dimmer of the older definition: a link into it opens the older dimmer link window.
TEST_F(PopupWindowsTest, OlderDimmerOpensItsLinkWindow)
{
    constexpr int32_t kOlder = 0x250202;
    Start(FENDRAL_SOURCE_DIR "/tests/fixtures/dimmer_building.xml");
    TZRF8Element *dimmer = AddDevice(kOlder, ReadAll);
    ASSERT_TRUE(dimmer);
    EXPECT_EQ(dimmer->ElementClassType, ectDimm1);
    auto button = TZRF8InitElement::NewElement(0xBF2001, 0);
    button->Platny = true;
    button->ArrayIdent = ElementList::Real;
    TZRF8TxRec *rec = dimmer->NewSens(dimmer->ObjectOfIndex(0), button->Objects);
    ASSERT_TRUE(rec);
    EXPECT_EQ(WindowOpenedBy([&] { OpenLinkWindow(rec, button->Objects); }), QStringLiteral("TDimmSensForm"));
}

// The dimmers of the older definition: their settings item opens the older dimmer setup window
// through what the start-up installed.
TEST_F(PopupWindowsTest, OlderDimmersOpenTheOlderSetupWindow)
{
    constexpr int32_t kSingle = 0x250A01, kDali = 0x380A02;
    Start(FENDRAL_FIXTURES "/dimmer_old_building.xml");
    TZRF8Element *single = AddDevice(kSingle, ReadAll);
    TZRF8Element *dali = AddDevice(kDali, ReadAll);
    ASSERT_TRUE(single && dali);
    EXPECT_EQ(single->ElementClassType, ectDimm1);
    EXPECT_EQ(dali->ElementClassType, ectDimm1);
    EXPECT_TRUE(HasSetupWindowOpener(QStringLiteral("TDimmSetupForm")));
    // With developer functions every dimmer gets the newer window.
    AppSetup.DbgFcnEn = 0;
    AppSetup.DbgMode = false;
    RunTable({{kSingle, TPopupItem::Count, TPopupItem::TreePopupSetup, nullptr, "TDimmSetupForm"},
              {kDali, TPopupItem::Count, TPopupItem::TreePopupSetup, nullptr, "TDimmSetupForm"}},
             {{kSingle, single}, {kDali, dali}});
    // On the page of all states the DALI dimmer's button opens the older DALI window the
    // start-up installed for it.
    QString opened;
    bool shown = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<TDimmSetupForm *>(w); form && form->isVisible() && !shown) {
                shown = true;
                poll.stop();
                EXPECT_EQ(form->Model().Page(), TDimmSetupModel::AllStates);
                auto *b = form->findChild<QPushButton *>(QStringLiteral("DALICfgBtn"));
                if (b && b->isVisible() && b->isEnabled())
                    opened = WindowOpenedBy([b] { b->click(); });
                form->reject();
            }
    });
    ASSERT_TRUE(WaitFor(
        [&] {
            return !K().Engine().GetLastPrvek() && dali->CMDIState != stCMDILogin && dali->CMDIState != stCMDILogout &&
                   dali->CMDIState != stCMDIConnect;
        },
        kWaitHangGuardMs));
    poll.start();
    EXPECT_EQ(OpenDeviceSetup(dali, true, -1), 2);
    poll.stop();
    EXPECT_TRUE(shown);
    EXPECT_EQ(opened, QStringLiteral("TDaliCfgFormOld"));
}

// The floor-heating thermostat, which only a catalogue file knows: its settings item opens its
// setup window, and a link to its relay opens the relay link window, both through what the start-up
// installed.
TEST_F(PopupWindowsTest, FloorThermostatOpensItsSetupAndRelayLinkWindows)
{
    constexpr int32_t kThermostat = 0x4C0B40, kWallButton = 0xBF2001;
    Start(FENDRAL_SOURCE_DIR "/tests/fixtures/thermostat_building.xml");
    ASSERT_GT(TZRF8InitElement::FillInitElementsFromFile(
                  QStringLiteral(FENDRAL_SOURCE_DIR "/tests/fixtures/catalogue/thermostat.Inits")),
              0);
    TZRF8Element *thermostat = AddDevice(kThermostat, ReadAll);
    ASSERT_TRUE(thermostat);
    EXPECT_EQ(thermostat->ElementClassType, ectJVReg);
    thermostat->MemBase.Mem[27] = 0x05; // no search mode: shown as the device holds it
    RunTable({{kThermostat, TPopupItem::Count, TPopupItem::TreePopupSetup, nullptr, "TJvRegSetupForm"}},
             {{kThermostat, thermostat}});
    EXPECT_EQ(searchCombosSeen_, 1) << "the window's search combo was looked at";
    TZRF8Element *button = AddDevice(kWallButton, NoRead);
    ASSERT_TRUE(button);
    TZRF8TxRec *rec = thermostat->NewSens(thermostat->ObjectOfIndex(0), button->ObjectOfIndex(0));
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(WindowOpenedBy([&] { thermostat->SensEdit(rec, button->ObjectOfIndex(0)); }),
              QStringLiteral("TRelaySensForm"));
}

TEST_F(PopupWindowsTest, DesignRelayPulseRelayAndCounterOpenTheirWindows)
{
    constexpr int32_t kDesign = 0x300A10, kPulse = 0x2C0A20, kCounter = 0x8D0A30;
    Start(FENDRAL_SOURCE_DIR "/tests/fixtures/switching_building.xml");
    TZRF8Element *design = AddDevice(kDesign, ReadAll);
    TZRF8Element *pulse = AddDevice(kPulse, ReadAll);
    TZRF8Element *counter = AddDevice(kCounter, ReadAll);
    ASSERT_TRUE(design && pulse && counter);
    using P = TPopupItem;
    RunTable(
        {
            {kDesign, P::Count, P::TreePopupSetup, nullptr, "TRelayDesignSetupForm"},
            {kPulse, P::Count, P::TreePopupSetup, nullptr, "TRPulseSetupForm"},
            {kCounter, P::Count, P::TreePopupSetup, nullptr, "TTCntSetupForm"},
        },
        {{kDesign, design}, {kPulse, pulse}, {kCounter, counter}});
    // A link into each relay opens the window of its kind.
    auto button = TZRF8InitElement::NewElement(kButton, 0);
    button->Platny = true;
    button->ArrayIdent = ElementList::Real;
    TZRF8TxRec *toPulse = pulse->NewSens(pulse->ObjectOfIndex(0), button->Objects);
    TZRF8TxRec *toDesign = design->NewSens(design->ObjectOfIndex(0), button->Objects);
    ASSERT_TRUE(toPulse && toDesign);
    EXPECT_EQ(WindowOpenedBy([&] { OpenLinkWindow(toPulse, button->Objects); }), QStringLiteral("TRPulseSensForm"));
    EXPECT_EQ(WindowOpenedBy([&] { OpenLinkWindow(toDesign, button->Objects); }), QStringLiteral("TRelaySensForm"));
}

// The roller drives as the program starts: Settings opens the setup window of each kind, a link
// into a drive opens the roller link window, and a channel's direct commands move the drive.
TEST_F(PopupWindowsTest, RollerDrivesOpenTheirWindowsAndMoveFromTheChannelsPopup)
{
    constexpr int32_t kRoller = 0x240B10, kDesign = 0x340B30, kFour = 0x3C0B20;
    Start(FENDRAL_SOURCE_DIR "/tests/fixtures/roller_building.xml");
    TZRF8Element *roller = AddDevice(kRoller, ReadAll);
    TZRF8Element *design = AddDevice(kDesign, ReadAll);
    TZRF8Element *four = AddDevice(kFour, ReadAll);
    ASSERT_TRUE(roller && design && four);
    using P = TPopupItem;
    RunTable(
        {
            {kRoller, P::Count, P::TreePopupSetup, nullptr, "TRollSetupForm"},
            {kFour, P::Count, P::TreePopupSetup, nullptr, "TRollSetupForm"},
            {kDesign, P::Count, P::TreePopupSetup, nullptr, "TRollDesignSetupForm"},
        },
        {{kRoller, roller}, {kDesign, design}, {kFour, four}});
    auto button = TZRF8InitElement::NewElement(0xBF2001, 0);
    button->Platny = true;
    button->ArrayIdent = ElementList::Real;
    TZRF8TxRec *toRoller = roller->NewSens(roller->ObjectOfIndex(0), button->Objects);
    TZRF8TxRec *toDesign = design->NewSens(design->ObjectOfIndex(0), button->Objects);
    ASSERT_TRUE(toRoller && toDesign);
    EXPECT_EQ(WindowOpenedBy([&] { OpenLinkWindow(toRoller, button->Objects); }), QStringLiteral("TRollSensForm"));
    EXPECT_EQ(WindowOpenedBy([&] { OpenLinkWindow(toDesign, button->Objects); }), QStringLiteral("TRollSensForm"));

    // The channel's direct commands: up, down, stop and the steps; "Down" runs the drive, which
    // stands open, down to closed.
    TZRF8Object *channel = roller->ObjectOfIndex(0);
    RightClick(channel);
    ASSERT_TRUE(Item(P::TreePopupObjCmd)->isVisible());
    ASSERT_TRUE(Item(P::TreePopupObjCmd)->isEnabled());
    const QString titles[] = {LngText("Roll/Config/GoUp"), LngText("Roll/Config/GoDown"), LngText("Roll/Config/GoStop"),
                              LngText("Roll/Config/StepUp"), LngText("Roll/Config/StepDown")};
    for (int i = 0; i < 5; ++i) {
        QAction *a = Item(TPopupItem(int(P::TreePopupObjCmd0) + i));
        EXPECT_TRUE(a->isVisible());
        EXPECT_EQ(StripMnemonic(a->text()), titles[i]);
    }
    QAction *down = Item(P::TreePopupObjCmd1);
    Form().TreePopupMenu()->close();
    down->trigger();
    EXPECT_EQ(channel->CMD, (TBytes{0x03, 0x02, 0x00, 0x3C})); // 3 s, the channel's travel time
    bool closed = false;
    EXPECT_TRUE(WaitFor(
        [&] {
            if (channel->MemStateState == MemState::Read) {
                const RollCoding::TChannelState s = RollCoding::ReadState(channel->MemState);
                closed = !s.Moving && s.Pos == 0;
                if (!closed)
                    RollCoding::RequestState(*channel);
            } else if (channel->MemStateState == MemState::None) {
                RollCoding::RequestState(*channel);
            }
            return closed;
        },
        kWaitHangGuardMs));
}

TEST_F(PopupWindowsTest, DimmerWithALogOffersAndOpensTheDiagnosticLogWindow)
{
    Start(FENDRAL_FIXTURES "/diaglog_dimmer.xml");
    TZRF8Element *dimmer = AddDevice(kDimmer, ReadBase);
    ASSERT_TRUE(dimmer);
    RunTable({{kDimmer, TPopupItem::DevelopPopup, TPopupItem::Count, "DevelopDiagLogShowPopup", "TDiagLogForm"}},
             {{kDimmer, dimmer}});
    // Without developer functions neither the developer submenu nor the memory editor shows.
    AppSetup.DbgFcnEn = 0;
    AppSetup.DbgMode = false;
    RightClick(dimmer);
    EXPECT_FALSE(Item(TPopupItem::DevelopPopup)->isVisible());
    EXPECT_FALSE(Item(TPopupItem::TreePServiceEdit)->isVisible());
    Form().TreePopupMenu()->close();
}

// A DALI dimmer of the third definition: its settings and state items open the newer dimmer
// setup window through what the start-up installed, and that window's DALI button reaches the
// DALI configuration window the start-up installed for it.
TEST_F(PopupWindowsTest, NewerDimmerOpensItsSetupWindowWithTheDaliButton)
{
    constexpr int32_t kDali = 0x3A1234;
    Start(FENDRAL_FIXTURES "/dali_building.xml");
    TZRF8Element *dimmer = AddDevice(kDali, ReadBase); // it has no name memory
    ASSERT_TRUE(dimmer);
    EXPECT_EQ(dimmer->ElementClassType, ectDimm1);
    for (TZRF8Object *o = dimmer->Objects; o; o = o->Dalsi)
        o->MemConfigState = MemState::ReadRequested;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (TZRF8Object *o = dimmer->Objects; o; o = o->Dalsi)
                if (o->MemConfigState != MemState::Read)
                    return false;
            return !K().Engine().GetLastPrvek();
        },
        kWaitHangGuardMs));
    EXPECT_TRUE(HasSetupWindowOpener(QStringLiteral("TDimmSetup2Form")));
    EXPECT_TRUE(HasDaliCfgOpener());
    using P = TPopupItem;
    RunTable({{kDali, P::Count, P::TreePopupSetup, nullptr, "TDimmSetup2Form"},
              {kDali, P::Count, P::TreePopupState, nullptr, "TDimmSetup2Form"}},
             {{kDali, dimmer}});
    // Opened on the DALI controller's page (100 + the controller's index), its button opens the
    // DALI configuration window.
    QString opened;
    bool shown = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<TDimmSetup2Form *>(w); form && form->isVisible() && !shown) {
                shown = true;
                poll.stop();
                EXPECT_EQ(form->Model().Page(), DimmTab::DaliController);
                auto *b = form->findChild<QPushButton *>(QStringLiteral("DALICfgBtn"));
                if (b && b->isVisible())
                    opened = WindowOpenedBy([b] { b->click(); });
                form->reject();
            }
    });
    // Not while the engine is still talking to the device: the window would not open.
    ASSERT_TRUE(WaitFor(
        [&] {
            return !K().Engine().GetLastPrvek() && dimmer->CMDIState != stCMDILogin &&
                   dimmer->CMDIState != stCMDILogout && dimmer->CMDIState != stCMDIConnect;
        },
        kWaitHangGuardMs))
        << int(dimmer->CMDIState);
    poll.start();
    const int32_t r = OpenDeviceSetup(dimmer, true, 104);
    poll.stop();
    EXPECT_EQ(r, 2);
    EXPECT_TRUE(shown) << (prompt_.Calls().empty() ? std::string() : prompt_.Calls().back().text.toStdString());
    EXPECT_TRUE(shown);
    EXPECT_EQ(opened, QStringLiteral("TDaliCfgForm"));
}

// The two gateways of the example building: a search over the radio finds them and makes their
// elements by the family; their radio sides only transmit (the IP gateway is set up over Modbus TCP,
// the single-board gateway's files are made from the project), so "Read all" passes them by and the
// engine never sends them a command, while their settings items open their windows through what
// the start-up installed.
TEST_F(PopupWindowsTest, GatewaysFoundByASearchAreNeverReadAndOpenTheirSetupWindows)
{
    constexpr int32_t kGateway = 0xE00040, kBoardGateway = 0x140020;
    Start(FENDRAL_SOURCE_DIR "/tests/sim/building.xml");
    TRF868SnifferKernel &search = K().Sniffer();
    // An answer lost to a collision in a round of six devices is found by the next round.
    for (int round = 0; round < 3; ++round) {
        if (ProjectElements()->SearchElementID(kGateway, ElementList::All, true) &&
            ProjectElements()->SearchElementID(kBoardGateway, ElementList::All, true) &&
            ProjectElements()->SearchElementID(kRelay, ElementList::All, true))
            break;
        search.SearchInit(-1, -1, 1, 0);
        ASSERT_GT(search.SearchStart(), 0);
        ASSERT_TRUE(WaitFor([&] { return !search.SearchRunning(); }, kWaitHangGuardMs));
    }
    TZRF8Element *gateway = ProjectElements()->SearchElementID(kGateway, ElementList::All, true);
    TZRF8Element *board = ProjectElements()->SearchElementID(kBoardGateway, ElementList::All, true);
    TZRF8Element *relay = ProjectElements()->SearchElementID(kRelay, ElementList::All, true);
    ASSERT_TRUE(gateway && board && relay);
    EXPECT_EQ(gateway->ElementClassType, ectPCB);
    EXPECT_EQ(board->ElementClassType, ectRPIGate);
    EXPECT_TRUE(gateway->IsTxOnly());
    EXPECT_TRUE(board->IsTxOnly());
    EXPECT_EQ(gateway->ObjNum, 4);
    EXPECT_EQ(board->ObjNum, 3);
    K().ElementAddToProject(gateway);
    K().ElementAddToProject(board);
    K().ElementAddToProject(relay);
    ASSERT_TRUE(gateway->IsInArray(ElementList::Real) && board->IsInArray(ElementList::Real) &&
                relay->IsInArray(ElementList::Real));

    EXPECT_EQ(K().ReadAll(), 1);
    ASSERT_TRUE(
        WaitFor([&] { return !K().Engine().GetLastPrvek() && relay->MemOBJName.State == MemState::Read; }, 60000));
    EXPECT_GT(relay->TraficOut, 0);
    for (const TZRF8Element *g : {gateway, board}) {
        EXPECT_EQ(g->TraficOut, 0);
        EXPECT_EQ(g->CMDIState, stCMDIOff);
    }

    RunTable({{kGateway, TPopupItem::Count, TPopupItem::TreePopupSetup, nullptr, "TPCBSetupForm"},
              {kBoardGateway, TPopupItem::Count, TPopupItem::TreePopupSetup, nullptr, "TRPiGateSetupForm"}},
             {{kGateway, gateway}, {kBoardGateway, board}});
}

// Settings and state need the kind's own window: the relay module's and the transmitters' come
// with the start-up, the shutter drive has none yet and offers them disabled; without its window
// the relay's are disabled too, and they come back with it.
TEST_F(PopupWindowsTest, SettingsAreOfferedOnlyForKindsWhoseWindowIsInstalled)
{
    Start(FENDRAL_SOURCE_DIR "/tests/sim/building.xml");
    TZRF8Element *relay = AddDevice(kRelay, ReadAll);
    TZRF8Element *button = AddDevice(kButton, NoRead);
    TZRF8Element *shutter = AddDevice(kShutter, NoRead);
    ASSERT_TRUE(relay && button && shutter);
    using P = TPopupItem;
    auto offered = [&](TZRF8Element *e) {
        RightClick(e);
        EXPECT_TRUE(Item(P::TreePopupSetup)->isVisible());
        const bool setup = Item(P::TreePopupSetup)->isEnabled();
        // The state item shows for a device the program reaches, and follows the same rule.
        if (Item(P::TreePopupState)->isVisible()) {
            EXPECT_EQ(Item(P::TreePopupState)->isEnabled(), setup);
        }
        Form().TreePopupMenu()->close();
        return setup;
    };
    EXPECT_TRUE(offered(relay));
    EXPECT_TRUE(offered(button));
    EXPECT_TRUE(offered(shutter));
    RightClick(relay);
    EXPECT_TRUE(Item(P::TreePopupState)->isVisible());
    EXPECT_TRUE(Item(P::TreePopupState)->isEnabled());
    Form().TreePopupMenu()->close();

    RemoveActuatorWindows();
    EXPECT_FALSE(offered(relay));
    EXPECT_FALSE(offered(shutter));
    EXPECT_TRUE(offered(button));
    InstallActuatorWindows(&Form());
    EXPECT_TRUE(offered(relay));
}

// The DALI item of the device popup opens the DALI window of the dimmer's definition: the older
// window for the older-driver variant of the DALI dimmer (firmware 4.18, the older definition)
// and the newer window for the DALI dimmer of the third definition.
TEST_F(PopupWindowsTest, DaliConfigItemOpensTheWindowOfTheDimmersDefinition)
{
    constexpr int32_t kOlderDali = 0x3A4567, kNewerDali = 0x3A3456;
    Start(FENDRAL_FIXTURES "/dali_commissioning.xml");
    std::map<int32_t, TZRF8Element *> devices;
    for (int32_t id : {kOlderDali, kNewerDali}) {
        TZRF8Element *e = AddDevice(id, ReadBase);
        ASSERT_TRUE(e);
        e->CMDIMode = CMDIModes::Normal; // as the DALI window tests' devices: commands through CMD
        // The channels' configurations and states, as reading the device gives them.
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
            o->MemConfigState = o->MemStateState = MemState::ReadRequested;
        ASSERT_TRUE(WaitFor(
            [&] {
                for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
                    if (o->MemConfigState != MemState::Read || o->MemStateState != MemState::Read)
                        return false;
                return !K().Engine().GetLastPrvek();
            },
            kWaitHangGuardMs));
        devices[id] = e;
    }
    auto *older = dynamic_cast<TZRF8ElementDimm1 *>(devices[kOlderDali]);
    auto *newer = dynamic_cast<TZRF8ElementDimm1 *>(devices[kNewerDali]);
    ASSERT_TRUE(older && newer);
    EXPECT_TRUE(older->isDimmDefineOlder());
    EXPECT_FALSE(newer->isDimmDefineOlder());
    using P = TPopupItem;
    RunTable({{kOlderDali, P::TreePopupDaliMenu, P::TreePopupDaliLampConfig, nullptr, "TDaliCfgFormOld"},
              {kNewerDali, P::TreePopupDaliMenu, P::TreePopupDaliLampConfig, nullptr, "TDaliCfgForm"}},
             devices);
}

// The older DALI window in the running program (its timers, its engine and its device read as the
// popup's item finds it): a scan of the short addresses of the older-driver variant runs to its end.
TEST_F(PopupWindowsTest, OlderDaliWindowScansInTheRunningProgram)
{
    constexpr int32_t kOlderDali = 0x3A4567;
    Start(FENDRAL_FIXTURES "/dali_commissioning.xml");
    TZRF8Element *e = AddDevice(kOlderDali, ReadBase);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->CMDIMode, CMDIModes::Normal);
    for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
        o->MemConfigState = o->MemStateState = MemState::ReadRequested;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
                if (o->MemConfigState != MemState::Read || o->MemStateState != MemState::Read)
                    return false;
            return !K().Engine().GetLastPrvek();
        },
        kWaitHangGuardMs));
    TDaliCfgFormOld f(e, true);
    f.show();
    TDaliOldMachine &m = f.Machine();
    m.LogEnabled = true;
    auto idle = [&] { return m.Bus.AState == 1 && m.Bus.SearchAState == 0xC1 && m.Channel->CMD.empty(); };
    ASSERT_TRUE(WaitFor(idle, kWaitHangGuardMs)) << std::hex << m.Bus.AState;
    f.findChild<QRadioButton *>("SearchShortRadio")->click();
    f.findChild<QPushButton *>("SearchStartBtn")->click();
    EXPECT_TRUE(WaitFor([&] { return idle() && f.findChild<QPushButton *>("SearchStartBtn")->isVisible(); }, 90000))
        << std::hex << m.Bus.AState << " cmdi " << int(e->CMDIState) << " last "
        << (K().Engine().GetLastPrvek() != nullptr) << " ch " << m.Channel->MemStateState << " cmd "
        << m.Channel->CMD.size() << " hold " << (e->CMDIHoldTime - Clock().now()) * 86400.0 << "\n"
        << m.Log.mid(std::max<qsizetype>(0, m.Log.size() - 20)).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(m.Log.join(QLatin1Char('|')).contains(QStringLiteral("CMD: ")));
    f.reject();
}

// Every window the program opens (through its menus, the device popup, the tree tools and the
// pages, the device kinds' windows it installs at start-up, and the messages it shows), in
// English, shows no text that only the Czech language file has.
TEST_F(PopupWindowsTest, EveryWindowInEnglishShowsNoTextOnlyTheCzechFileHas)
{
    Start(FENDRAL_SOURCE_DIR "/tests/sim/building.xml");
    TZRF8Element *relay = AddDevice(kRelay, ReadAll);
    TZRF8Element *button = AddDevice(kButton, NoRead);
    ASSERT_TRUE(relay && button);
    // What the user named stays out of the comparison: English names.
    relay->NastavNazev(-1, QStringLiteral("Kitchen"));
    relay->NastavNazev(0, QStringLiteral("Light"));
    relay->NastavNazev(1, QStringLiteral("Fan"));
    using P = TPopupItem;

    // The main window with each of its pages shown once, its menus and the device popup.
    auto *pages = Form().findChild<QTabWidget *>("MiddlePageControl");
    ASSERT_NE(pages, nullptr);
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        QApplication::processEvents();
        KeepWindow(Form());
    }
    TDevCopyTab *copy = Form().DevCopyTab();
    pages->setCurrentWidget(copy);
    ASSERT_TRUE(WaitFor([&] { return copy->DeviceCopy() != nullptr; }, kWaitHangGuardMs));
    copy->DeviceCopy()->SetSourceElement(relay);
    copy->Show();
    KeepWindow(*copy);
    RightClick(relay);
    for (QMenu *m : Form().findChildren<QMenu *>())
        KeepWindow(*m);
    Form().TreePopupMenu()->close();

    // The popup's windows, the device kinds' among them.
    RunTable(
        {
            {kRelay, P::Count, P::TreePopupSetup, nullptr, "TRelaySetupForm"},
            {kRelay, P::Count, P::TreePopupPlace, nullptr, "TPlaceSetupForm"},
            {kRelay, P::TreePopupCopy, P::TreePopupDevicePreset, nullptr, "TZrf8DevicePresetForm"},
            {kRelay, P::DevelopPopup, P::Count, "DevelopGetElementStatusPopup", "TZRF8DebugShowMessage"},
            {kRelay, P::DevelopPopup, P::Count, "DevelopCreateInitElementPopup", "TDeviceCreaterForm"},
            {kRelay, P::TreePServiceEdit, P::Count, "TreePServiceEdit0", "TPametEditForm"},
            {kButton, P::Count, P::TreePopupSetup, nullptr, "TTxSetupForm"},
            {kButton, P::Count, P::TreePopupIdent, nullptr, "TIdentForm"},
        },
        {{kRelay, relay}, {kButton, button}});
    TZRF8TxRec *rec = relay->NewSens(relay->ObjectOfIndex(0), button->Objects);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(WindowOpenedBy([&] { OpenLinkWindow(rec, button->Objects); }), QStringLiteral("TRelaySensForm"));

    // The menus' windows, the tree tools', the log filter's and the search area's.
    for (const char *name : {"MenuFileAppSetup", "MenuProjectSetup", "MenuProjectAddVirtual", "MenuNapAbout"}) {
        auto *a = Form().findChild<QAction *>(QLatin1String(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_FALSE(WindowOpenedBy(a).isEmpty()) << name;
    }
    EXPECT_EQ(WindowOpenedBy([&] { C().TreeToolCmd(C().Trees.ProjectTreeSetup, TreeTool::Layout); }),
              QStringLiteral("TTreeViewsetupForm"));
    EXPECT_EQ(WindowOpenedBy([&] { C().TreeToolCmd(C().Trees.ProjectTreeSetup, TreeTool::Filter); }),
              QStringLiteral("TTreeViewFilterSetupForm"));
    EXPECT_EQ(WindowOpenedBy([&] { Form().CommLogTab()->LogFilterButtonClick(); }), QStringLiteral("TFilterForm"));
    EXPECT_EQ(WindowOpenedBy([&] { Form().SearchTab()->SearchRouteEditDblClick(); }), QStringLiteral("QInputDialog"));

    // Windows a user reaches deeper down: the service prompt, the password window in its three
    // modes, the transceiver setup, the link editors, the developer's record, curve and
    // diagnostic windows.
    TPassForm pass;
    KeepWindow(pass);
    for (TPassOptions o :
         {TPassOptions(poDeviceSetPassword), TPassOptions(poDeviceChangePassword), TPassOptions(poDefault)}) {
        TPassSetupForm f(TPassSetupRules(QString(), QString(), QString(), o));
        KeepWindow(f);
    }
    TComDrvSerialSetupForm comm;
    KeepWindow(comm);
    TLinkRecordForm record(relay, rec, button->Objects);
    TSensRetrForm retr(relay, rec, button->Objects);
    TSensDestForm dest(relay, rec, button->Objects);
    TSensPriorityForm priority(relay, rec, button->Objects);
    TTRVZCurveEditForm curve;
    TDiagLogForm diag;
    TZrf8CfgRecSetupForm records;
    for (QWidget *w : std::initializer_list<QWidget *>{&record, &retr, &dest, &priority, &curve, &diag, &records})
        KeepWindow(*w);

    // The log filter's answers to lists of different lengths and to items that are no numbers.
    TZRF8Filter filter;
    TFilterForm form(filter);
    form.findChild<QLineEdit *>("IDEdit")->setText(QStringLiteral("12;x"));
    form.findChild<QLineEdit *>("IDMaskEdit")->setText(QStringLiteral("FF"));
    form.OKButtonClick();
    form.findChild<QLineEdit *>("IDMaskEdit")->setText(QStringLiteral("F;Z"));
    form.findChild<QLineEdit *>("MsgTypeEdit")->setText(QStringLiteral("1"));
    form.OKButtonClick();
    for (const TScriptedPrompt::Call &c : prompt_.Calls())
        Keep(QStringLiteral("message"), {c.caption, c.text});

    EXPECT_GT(texts_.size(), 1000);
    const QStringList czech = CzechTexts(texts_);
    EXPECT_TRUE(czech.isEmpty()) << czech.join(QLatin1Char('\n')).toStdString();
}

// The log's and the developer windows' texts, in English, show nothing only the Czech language
// file has: every description the message decoder gives (each telegram type with the flag bytes
// and command codes that choose its words), the rows the running program logged while it read
// devices, the links tab's analysis caption, the developer panel's route line and notice, the
// light sensors' windows in developer mode (their timing list, state grid and templates), the
// data transceiver's tester and the IP gateway's developer lists.
TEST_F(PopupWindowsTest, TheLogAndTheDeveloperWindowsInEnglishShowNoTextOnlyTheCzechFileHas)
{
    constexpr int32_t kSensor1 = 0x950010, kSensor2 = 0x9E1020, kData = 0xAE0010, kGateway = 0xE00040;
    Start(FENDRAL_SOURCE_DIR "/tests/sim/every-kind.xml");
    AppSetup.VazbyDebug = true;
    K().LogEnabled = true;

    // Every description of the decoder.
    QSet<QString> descriptions;
    for (int type = 0; type < 256; ++type)
        for (int b6 : {0x00, 0x08, 0x18, 0x28, 0x38, 0x8D, 0x8F, 0xC0, 0xD0, 0xE0, 0xF0})
            for (int b9 = 0; b9 < 256; b9 += (type >= 0x90 && type <= 0xBF) ? 1 : 64)
                for (int family : {0x20, 0x95, 0xB2}) {
                    TZRF8Message m;
                    InitZRF8Message(m);
                    m.MsgData[0] = 16;
                    m.MsgData[1] = uint8_t(type);
                    m.MsgData[6] = uint8_t(b6);
                    m.MsgData[9] = uint8_t(b9);
                    m.MsgData[10] = uint8_t(b9 ^ 0x40);
                    m.MsgType = uint8_t(type);
                    m.DevID = family << 16 | 0x0011;
                    m.DecodeState = 0;
                    TZRF8MessageLogger::MessageToText(&m);
                    descriptions.insert(m.Description);
                }
    TZRF8Message bad;
    InitZRF8Message(bad);
    bad.DecodeState = -1;
    TZRF8MessageLogger::MessageToText(&bad);
    descriptions.insert(bad.Description);
    for (const QString &d : descriptions)
        Keep(QStringLiteral("decoder"), {d});

    // The devices read (the log fills with their sessions), then their developer windows.
    TZRF8Element *sensor1 = AddDevice(kSensor1, ReadAll);
    TZRF8Element *sensor2 = AddDevice(kSensor2, ReadAll);
    TZRF8Element *data = AddDevice(kData, ReadAll);
    TZRF8Element *gateway = AddDevice(kGateway, NoRead);
    ASSERT_TRUE(sensor1 && sensor2 && data && gateway);
    TCommLogModel &log = Form().CommLogTab()->Model();
    ASSERT_GT(log.rowCount(), 0) << "nothing was logged";
    for (int r = 0; r < log.rowCount(); ++r)
        Keep(QStringLiteral("log"), {log.data(log.index(r, CommLogCol::Description), Qt::DisplayRole).toString()});

    // A template of each sensor, so that the template lists have an entry.
    DeviceTemplateList() =
        QStringList{"Template9501;(Hall);OC0=4390;OC1=53;OC2=13;", "Template9E01;(Hall);OC0=4390;OC1=53;OC2=14;"};
    {
        TTRVZSetupForm f(sensor1, false, 0);
        f.show();
        KeepWindow(f);
        f.reject();
    }
    {
        TTRVZ2SetupForm f(sensor2, false, 0);
        f.show();
        KeepWindow(f);
        f.reject();
    }
    DeviceTemplateList().clear();
    TZRF8Object *dataObject = nullptr;
    for (TZRF8Object *o = data->Objects; o; o = o->Dalsi)
        if (o->ObjType == TrDataObjType::Data)
            dataObject = o;
    ASSERT_NE(dataObject, nullptr);
    {
        TFormDataTest tester(dataObject);
        tester.show();
        KeepWindow(tester);
    }
    {
        TPCBSetupForm f(*gateway);
        f.show();
        f.findChild<QPushButton *>(QStringLiteral("AdvanceBitBtn"))->click();
        KeepWindow(f);
        f.reject();
    }

    // The links tab's analysis caption with the links debugging on, the main window's developer
    // panel, and the notice of the developer functions.
    auto *pages = Form().findChild<QTabWidget *>("MiddlePageControl");
    ASSERT_NE(pages, nullptr);
    pages->setCurrentWidget(Form().LinksTab());
    auto *linksBox = Form().findChild<QGroupBox *>(QStringLiteral("VazbySensGroup"));
    ASSERT_NE(linksBox, nullptr);
    Form().LinksTab()->VazbyToolRefresh(false);
    EXPECT_FALSE(linksBox->title().contains(QLatin1String("VazbyToolRefresh"))) << linksBox->title().toStdString();
    KeepWindow(Form());
    // An action asked for names what it asked and what the analysis allows.
    Form().LinksTab()->Actions().VazbyAkce(Vazby::Edit, nullptr, nullptr, nullptr);
    EXPECT_FALSE(linksBox->title().contains(QLatin1String("VazbyAkce"))) << linksBox->title().toStdString();
    KeepWindow(Form());
    auto *route = Form().findChild<QLabel *>(QStringLiteral("DebugFirstRouteLabel"));
    ASSERT_NE(route, nullptr);
    ASSERT_TRUE(WaitFor([&] { return !route->text().isEmpty(); }, kWaitHangGuardMs))
        << "the developer panel shows no route line";
    KeepWindow(Form());
    Keep(QStringLiteral("developer notice"), {DeveloperNoticeText()});
    AppSetup.VazbyDebug = false;

    const QStringList czech = CzechTexts(texts_);
    EXPECT_TRUE(czech.isEmpty()) << czech.join(QLatin1Char('\n')).toStdString();
}

} // namespace
