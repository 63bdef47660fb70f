// The main window's panels on its own road: the load progress panel while a slow open runs, and
// against corvane-sim over TCP the tool bar's connect picture, the TCP-active notice of the work
// panel, the logged-message index in the status bar and the title, and the communication status
// window opened by a double click on the tool bar with its driver and frame-slot rows.
#include "app/AppController.h"
#include "app/AppDialogs.h"
#include "app/AppKernels.h"
#include "app/AppStart.h"
#include "app/ui/CommStatusForm.h"
#include "app/ui/MainForm.h"
#include "base/AppPaths.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "base/ui/PictureList.h"
#include "catalogue/Catalogue.h"
#include "devices/ElementFactory.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/Memory.h"
#include "model/Message.h"
#include "project/ProjectFile.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/SimProcess.h"
#include "tests/support/WaitFor.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

constexpr int32_t kRelay2 = 0x201B2C;

// A clock that moves on by a fixed step every time it is read, as a long load sees the time
// pass between its callbacks.
class TSteppingClock final : public TClock {
public:
    explicit TSteppingClock(uint32_t step) : step_(step) {}
    uint32_t msec() const override { return ms_ += step_; }
    double now() const override { return 46000.5 + double(ms_) / 86400000.0; }

private:
    uint32_t step_;
    mutable uint32_t ms_ = 1000;
};

class MainFormPanels : public ::testing::Test {
protected:
    void SetUp() override
    {
        program_.Install();
        SetPrompt(&prompt_);
    }
    void TearDown() override
    {
        SetClock(nullptr);
        AppSetup.DbgFcnEn = 0;
        form_.reset();
        c_.reset();
        k_.reset();
        sim_.Stop();
        SetPrompt(nullptr);
        AppSetup.Language = 0;
    }
    void Open()
    {
        AppSetup.Language = int32_t(LngLoad(LNG_CODE_EN, DefaultLngFolders()));
        ASSERT_EQ(uint32_t(AppSetup.Language), LNG_CODE_EN);
        k_ = std::make_unique<TAppKernels>();
        k_->StartTimers();
        c_ = std::make_unique<TAppController>(*k_, program_.FilePath("Fendral.ini"));
        form_ = std::make_unique<TMainForm>(*k_, *c_);
        form_->Start({});
        // The start's new project at the first tick, not two seconds after the show.
        c_->TickCount = 20;
        form_->show();
    }
    template <typename T>
    T *Child(const char *name) const
    {
        return form_->findChild<T *>(QLatin1String(name));
    }
    // The rows of the status window's value list (key, value), in their order.
    std::vector<std::pair<QString, QString>> StatusRows() const
    {
        std::vector<std::pair<QString, QString>> rows;
        auto *t = form_->StatusForm()->findChild<QTableWidget *>("ValueListEditor");
        for (int r = 0; t && r < t->rowCount(); ++r)
            rows.emplace_back(t->item(r, 0)->text(), t->item(r, 1)->text());
        return rows;
    }
    void DoubleClickToolBar()
    {
        QToolBar *bar = Child<QToolBar>("ToolBar1");
        const QPointF at(bar->width() - 2, bar->height() / 2);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &dbl);
    }

    TFixtureKeysScope keys_;
    // The program folder as the build lays it out, the settings and key files in a temporary one.
    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt_;
    TSimProcess sim_;
    std::unique_ptr<TAppKernels> k_;
    std::unique_ptr<TAppController> c_;
    std::unique_ptr<TMainForm> form_;
};

TEST_F(MainFormPanels, ProgressPanelShowsWhileASlowOpenRunsAndGoesAtTheNextTick)
{
    Open();
    constexpr int kDevices = 600;
    for (int i = 0; i < kDevices; ++i) {
        TZRF8Element *e = k_->Engine().NewIDProcess(nullptr, 0x201000 + i, 0, nullptr, -1);
        ASSERT_NE(e, nullptr);
        e->ArrayIdent = ElementList::Real;
    }
    const QString file = program_.FilePath("large.k5c");
    ASSERT_EQ(c_->ProjectSaveToFile(file), 1);

    auto *panel = Child<QFrame>("FileProcessPanel");
    auto *caption = Child<QLabel>("FileProcessLabel");
    auto *detail = Child<QLabel>("FileProcessBottonLabel");
    ASSERT_TRUE(panel && caption && detail);
    EXPECT_FALSE(panel->isVisible());

    for (uint32_t dbg : {0u, DBGFCN_DEVELOPER}) {
        SCOPED_TRACE(dbg ? "developer functions" : "plain");
        AppSetup.DbgFcnEn = dbg;
        // What the window shows each time the progress changes, seen after the window's own
        // handler (connected at its construction, so before this one).
        struct TSeen {
            bool visible;
            QString caption, detail;
            bool detailVisible;
            QRect geometry;
            QSize window; // the window's size at that moment (the trees may widen it later)
        };
        std::vector<TSeen> seen;
        QObject listener;
        QObject::connect(&c_->Signals(), &TAppSignals::fileProgressChanged, &listener, [&] {
            seen.push_back({panel->isVisible(), caption->text(), detail->text(), detail->isVisible(), panel->geometry(),
                            form_->size()});
        });
        // Half a second at every look at the clock. The progress is told at every twentieth of
        // the devices, whichever thread read them, so the panel shows however the threads ran.
        TSteppingClock clock(500);
        SetClock(&clock);
        ASSERT_EQ(c_->ProjectOpen(file, false, false), 1);
        SetClock(nullptr);
        QObject::disconnect(&c_->Signals(), nullptr, &listener, nullptr);

        ASSERT_FALSE(seen.empty());
        const TSeen &first = seen.front();
        EXPECT_TRUE(first.visible);
        EXPECT_TRUE(first.caption.endsWith(" %")) << first.caption.toStdString();
        // Centred in the window.
        EXPECT_LE(std::abs(first.geometry.center().x() - first.window.width() / 2), 2);
        EXPECT_LE(std::abs(first.geometry.center().y() - first.window.height() / 2), 2);
        EXPECT_EQ(first.detailVisible, dbg != 0);
        if (dbg) {
            // The ID of the device just read, the count, the total, the time so far.
            EXPECT_TRUE(QRegularExpression("^[0-9A-F]{6}  \\d+ / 600   \\d+$").match(first.detail).hasMatch())
                << first.detail.toStdString();
        }
        // The refresh tick that follows the file work hides it, whatever the last call did.
        form_->RefreshTimerTimer();
        EXPECT_FALSE(panel->isVisible());
    }
}

TEST_F(MainFormPanels, TcpLinkNoticeMessageIndexAndStatusWindow)
{
    const QString keys = program_.FilePath("radio.keys");
    ASSERT_TRUE(QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"), keys));
    QFile::setPermissions(keys, QFile::ReadOwner | QFile::WriteOwner);
    sim_.Start({FENDRAL_BIN_DIR "/corvane-sim", "--no-pty", "--building", FENDRAL_SOURCE_DIR "/tests/sim/building.xml",
                "--keys", keys.toStdString()});
    const QString setup = sim_.TcpSetup();
    ASSERT_FALSE(setup.isEmpty()) << sim_.Printed();
    Open();
    k_->Kom().SetSetupString(setup);

    // The connect button's picture follows the link.
    QAction *connectAction = Child<QAction>("ToolConnect");
    const TPictureList &pics = form_->ToolPictures();
    EXPECT_TRUE(pics.Loaded(TMainForm::ToolPicConnect));
    EXPECT_EQ(connectAction->icon().cacheKey(), pics.Icon(TMainForm::ToolPicConnect).cacheKey());

    // Without the status-window switch a double click on the tool bar shows nothing.
    DoubleClickToolBar();
    EXPECT_FALSE(form_->StatusForm()->isVisible());

    connectAction->trigger();
    ASSERT_TRUE(WaitFor([&] { return c_->Connected(); }, kWaitHangGuardMs));
    EXPECT_TRUE(
        WaitFor([&] { return connectAction->icon().cacheKey() == pics.Icon(TMainForm::ToolPicDisconnect).cacheKey(); },
                kWaitHangGuardMs));

    // The link holds a transceiver over TCP and no device is worked with: the notice names it.
    auto *notice = Child<QPushButton>("WorkTCPActiveBtn");
    ASSERT_NE(notice, nullptr);
    // The work panel sits on the tool bar (in its overflow on a narrow screen): shown through its
    // action.
    QWidget *panel = Child<QWidget>("WorkPanel");
    QAction *panelAction = Child<QAction>("WorkPanelAction");
    auto shown = [&](QWidget *w) { return panelAction->isVisible() && w->isVisibleTo(panel); };
    ASSERT_TRUE(WaitFor([&] { return shown(notice) && k_->Kom().GetDeviceID() > 0; }, kWaitHangGuardMs));
    const int32_t id = k_->Kom().GetDeviceID();
    const QString hex = QString::asprintf("%06X", unsigned(id));
    ASSERT_TRUE(WaitFor([&] { return notice->text().contains(hex); }, kWaitHangGuardMs))
        << notice->text().toStdString();
    // The transceiver is no device of the project: named as a gateway with its ID.
    EXPECT_EQ(notice->text(), "Gateway " + hex + ": Modbus suspended");
    const QStringList hint = notice->toolTip().split('\n');
    ASSERT_EQ(hint.size(), 8) << notice->toolTip().toStdString();
    EXPECT_EQ(hint[0], hex);
    EXPECT_EQ(hint[1], "ID: " + hex + " (dec. " + QString::number(id) + ")");
    EXPECT_EQ(hint[2], setup);
    EXPECT_TRUE(hint[3].isEmpty());
    EXPECT_TRUE(hint[4].contains(hex));
    EXPECT_FALSE(notice->toolTip().contains("???"));
    // Its button tells the same in a warning.
    prompt_.Clear();
    notice->click();
    ASSERT_EQ(prompt_.Calls().size(), 1u);
    EXPECT_EQ(prompt_.Calls()[0].kind, TPromptKind::Warning);
    EXPECT_EQ(prompt_.Calls()[0].caption, notice->text());
    EXPECT_EQ(prompt_.Calls()[0].text, notice->toolTip());

    // The status window: a double click on the tool bar once the switch is on.
    AppSetup.DbgFcnEn = DBGFCN_COMM_STATUS;
    DoubleClickToolBar();
    EXPECT_TRUE(form_->StatusForm()->isVisible());
    ASSERT_TRUE(WaitFor([&] { return !StatusRows().empty(); }, kWaitHangGuardMs));
    const auto rows = StatusRows();
    auto rowAt = [&](const QString &prefix) {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].first.startsWith(prefix))
                return int(i);
        return -1;
    };
    // One row per driver object, the open TCP driver with its socket and held by the thread.
    const int base = rowAt("Drv-base "), serial = rowAt("Drv-SERIAL "), tcp = rowAt("Drv-TCP/IP ");
    ASSERT_EQ(base, 0);
    ASSERT_EQ(serial, 1);
    ASSERT_EQ(tcp, 2);
    EXPECT_EQ(rowAt("DrvSetupString"), 3);
    for (int r : {base, serial, tcp}) {
        EXPECT_TRUE(QRegularExpression("^Drv-\\S+ [0-9A-F]{16}$").match(rows[size_t(r)].first).hasMatch())
            << rows[size_t(r)].first.toStdString();
        EXPECT_TRUE(rows[size_t(r)].second.startsWith("Interface = $")) << rows[size_t(r)].second.toStdString();
    }
    EXPECT_FALSE(rows[size_t(tcp)].second.startsWith("Interface = $0000000000000000"));
    EXPECT_TRUE(rows[size_t(tcp)].second.endsWith(", Lock in THREAD"));
    EXPECT_TRUE(rows[size_t(serial)].second.startsWith("Interface = $0000000000000000"));
    EXPECT_FALSE(rows[size_t(serial)].second.contains("THREAD"));
    // One row per frame type, before the registers; the radio telegrams' slot has been taken from.
    int last = -1;
    for (char ft : QByteArray("SM*#<>}")) {
        const int r = rowAt(QStringLiteral("FramesBuff[") + QLatin1Char(ft) + "]");
        ASSERT_GT(r, last) << ft;
        EXPECT_TRUE(rows[size_t(r)].second.startsWith("Out")) << rows[size_t(r)].second.toStdString();
        last = r;
    }
    EXPECT_LT(last, rowAt("Registr S00"));
    EXPECT_TRUE(WaitFor(
        [&] {
            return QRegularExpression(", \\(\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\)$")
                .match(form_->StatusForm()->Value("FramesBuff[*]"))
                .hasMatch();
        },
        kWaitHangGuardMs))
        << form_->StatusForm()->Value("FramesBuff[*]").toStdString();
    // OK hides it at the kernel's next step.
    form_->StatusForm()->findChild<QPushButton *>("OKButton")->click();
    EXPECT_TRUE(WaitFor([&] { return !form_->StatusForm()->isVisible(); }, kWaitHangGuardMs));

    // Logged telegrams: the status bar shows the last index and the title counts them until the
    // next refresh tick. A device read while logging makes some.
    k_->LogEnabled = true;
    QString titleSeen, indexSeen;
    QObject::connect(&k_->SnifferSignals(), &TSnifferSignals::newMessage, form_.get(),
                     [&](const TZRF8Message *msg, bool kept) {
                         if (kept && msg) {
                             titleSeen = form_->windowTitle();
                             indexSeen = QString::number(msg->Index);
                         }
                     });
    TZRF8Element *relay = k_->Engine().NewIDProcess(nullptr, kRelay2, 0, nullptr, -1);
    ASSERT_NE(relay, nullptr);
    relay->ArrayIdent = ElementList::Real;
    TZRF8ProjectFile::SendMessageDataChange(relay);
    // The link is busy now and then (register reads): "read all" is offered only when it is not.
    QAction *read = Child<QAction>("ToolRead");
    ASSERT_TRUE(WaitFor([&] { return read->isEnabled(); }, kWaitHangGuardMs));
    prompt_.Queue(TPromptAnswer::Yes);
    read->trigger();
    // While the engine works with the device, the progress shows and the notice gives way.
    auto *work = Child<QWidget>("WorkProgress");
    bool workSeen = false, both = false;
    ASSERT_TRUE(WaitFor(
        [&] {
            const bool w = shown(work);
            workSeen = workSeen || w;
            both = both || (w && shown(notice));
            // The new device's memories may count as read before the engine has taken it: the
            // read is over only once the work has been seen.
            return workSeen && !k_->Engine().GetLastPrvek() && relay->MemBase.State == MemState::Read &&
                   relay->MemOBJName.State == MemState::Read;
        },
        60000));
    EXPECT_TRUE(workSeen);
    EXPECT_FALSE(both);
    ASSERT_FALSE(indexSeen.isEmpty());
    EXPECT_EQ(titleSeen, "ZRF8 Sniffer (" + indexSeen + ")");
    EXPECT_EQ(form_->StatusPanel(2)->text(), indexSeen);
    EXPECT_TRUE(form_->StatusPanel(2)->isVisibleTo(form_.get()));
    form_->RefreshTimerTimer();
    EXPECT_EQ(form_->windowTitle(), c_->TitleText());
    // Once the work display has run out, the notice is back.
    EXPECT_TRUE(WaitFor([&] { return shown(notice); }, kWaitHangGuardMs));

    // Held for about a minute the panel takes the info colour, for about ten yellow.
    const QColor face = panel->palette().color(QPalette::Window);
    form_->RefreshTimer->stop();
    while (c_->TcpNotice.Ticks < 600)
        c_->RefreshTick();
    form_->UpdateControls();
    EXPECT_EQ(c_->TcpNotice.Face, TAppController::TNoticeFace::Info);
    EXPECT_EQ(panel->palette().color(QPalette::Window), form_->palette().color(QPalette::ToolTipBase));
    while (c_->TcpNotice.Ticks < 6000)
        c_->RefreshTick();
    form_->UpdateControls();
    EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(Qt::yellow));
    // Disconnected: no notice, the usual face.
    connectAction->trigger();
    ASSERT_TRUE(WaitFor([&] { return !c_->LinkOpen(); }, kWaitHangGuardMs));
    form_->RefreshTimerTimer();
    EXPECT_FALSE(shown(notice));
    EXPECT_EQ(panel->palette().color(QPalette::Window), face);
}

} // namespace
