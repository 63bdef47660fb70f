// The RF range page in the main window, on the program's own road (TAppRun) against corvane-sim:
// a device behind two repeaters placed with its route, the scan run by the message layer's
// signal-strength detection, the levels taken over by the window's refresh tick, shown in the
// rows and the drawing, and stored into the devices' signal history.
#include "app/AppController.h"
#include "app/AppKernels.h"
#include "app/ui/AppRun.h"
#include "app/ui/MainForm.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "engine/CommandEngine.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "rfrange/ui/RfRangeTab.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/Screenshot.h"
#include "tests/support/SimProcess.h"
#include "tests/support/WaitFor.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QAction>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

constexpr int32_t kRelayNear = 0x201B2C, kRelayFar = 0x222D3E, kShutter = 0x241000;

class RfRangePage : public ::testing::Test {
protected:
    void SetUp() override { SetPrompt(&prompt_); }
    void TearDown() override
    {
        run_.reset();
        sim_.Stop();
        SetPrompt(nullptr);
        LngSetDocument(nullptr);
        AppSetup.Language = 0;
    }
    TMainForm &Form() { return run_->Form(); }
    TAppController &C() { return run_->Controller(); }
    TZRF8Element *Element(int32_t id)
    {
        for (TZRF8Element *e = run_->Kernels().Engine().PrvniPrvek(); e; e = e->Dalsi())
            if (e->ID == id)
                return e;
        return nullptr;
    }
    // The simulator on the RF range building and the program started on the example project
    // (the shutter drive in it): the simulator's setup text, empty when a step failed.
    // Extra arguments go to the simulator.
    QString StartWithExampleProject(const std::vector<std::string> &simExtra = {})
    {
        const QString keys = program_.InstallRadioKeys();
        if (keys.isEmpty())
            return QString();
        std::vector<std::string> args{FENDRAL_BIN_DIR "/corvane-sim",
                                      "--no-pty",
                                      "--building",
                                      FENDRAL_SOURCE_DIR "/tests/fixtures/rf-range-building.xml",
                                      "--keys",
                                      keys.toStdString()};
        args.insert(args.end(), simExtra.begin(), simExtra.end());
        sim_.Start(args);
        const QString setup = sim_.TcpSetup();
        if (setup.isEmpty()) {
            ADD_FAILURE() << sim_.Printed();
            return QString();
        }
        run_ = std::make_unique<TAppRun>(QStringList{QStringLiteral("language=EN")}, QString());
        if (run_->ExitCode() != 0)
            return QString();
        Form().show();
        const QString file = program_.FilePath("building.k5c");
        if (!QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/example-building.k5c"), file))
            return QString();
        C().ProjectOpen(file, false, true);
        return WaitFor([&] { return Element(kShutter) != nullptr; }, kWaitHangGuardMs) ? setup : QString();
    }
    // Pixels of the colour inside the rectangle of the shown drawing.
    static int CountColour(const QImage &img, const QRect &r, QRgb colour)
    {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += img.rect().contains(x, y) && (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return n;
    }

    // The note's wrapped lines all fit into what the widget shows of it (a cut last line is
    // what the installer would see of a box sized for one line).
    static ::testing::AssertionResult ShowsWholeText(QWidget *w, const QString &text)
    {
        QRect shown = w->contentsRect();
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w))
            shown = area->viewport()->rect().adjusted(4, 4, -4, -4);
        const QRect needed =
            QFontMetrics(w->font()).boundingRect(QRect(0, 0, shown.width(), 100000), Qt::TextWordWrap, text);
        if (needed.height() <= shown.height())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "needs " << needed.height() << " px at width " << shown.width() << ", shows " << shown.height();
    }

    TFixtureKeysScope keys_;
    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt_;
    TSimProcess sim_;
    std::unique_ptr<TAppRun> run_;
};

} // namespace

TEST_F(RfRangePage, ScanOverATwoRepeaterRouteIsDrawnAndStored)
{
    const QString setup = StartWithExampleProject();
    ASSERT_FALSE(setup.isEmpty());
    // The shutter drive is reached through both relays, the far relay through the near one.
    Element(kShutter)->RID.SetRouteIDs(kRelayNear, kRelayFar, 0, 0);
    Element(kRelayFar)->RID.SetRouteIDs(kRelayNear, 0, 0, 0);

    // The page is a tab of the middle page control; choosing it switches the view mode.
    TRfRangeTab *page = Form().RfRangeTab();
    ASSERT_NE(page, nullptr);
    auto *pages = Form().findChild<QTabWidget *>("MiddlePageControl");
    const int index = pages->indexOf(page);
    ASSERT_GE(index, 0);
    EXPECT_EQ(pages->tabText(index), LngText("RFRange/Title"));
    pages->setCurrentIndex(index);
    EXPECT_EQ(C().Trees.ViewMode, ViewModes::RfRange);
    // Offline: the note instead of the scan button.
    auto *offline = page->findChild<QWidget *>("DosahOfflineMemo");
    ASSERT_TRUE(WaitFor([&] { return offline->isVisible(); }, kWaitHangGuardMs));
    EXPECT_FALSE(page->ScanButton()->isVisible());
    // The note takes the height its wrapped lines need when the layouts above it have handled the
    // requests its showing posted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    SaveShot(Form(), "rf-range-offline.png");
    EXPECT_TRUE(ShowsWholeText(offline, LngText("RFRange/Offline")));

    // The route-to-range command: the shutter on row 4, its repeaters on rows 3 and 2.
    ASSERT_GE(Form().LeftTreeSearchAndSelectID(kShutter, Form().TreeView(0)), 0);
    page->PlaceWithRoute(page->TreeSelectedElement());
    const TRfRangeModel &m = page->Model();
    EXPECT_EQ(m.Rows[1].DeviceID, 0);
    EXPECT_EQ(m.Rows[2].DeviceID, kRelayNear);
    EXPECT_EQ(m.Rows[3].DeviceID, kRelayFar);
    EXPECT_EQ(m.Rows[4].DeviceID, kShutter);
    auto *group4 = static_cast<QGroupBox *>(page->DosahControl(4, 1000));
    EXPECT_EQ(group4->title(), "4 - [ID: 241000] (Route:->201B2C->222D3E->)");
    EXPECT_TRUE(page->DosahControl(4, 10)->isVisible());
    EXPECT_FALSE(page->DosahControl(1, 10)->isVisible());
    EXPECT_TRUE(page->DosahControl(1, 70)->isVisible());

    // Connect; the scan button replaces the note.
    run_->Kernels().Kom().SetSetupString(setup);
    Form().findChild<QAction *>("ToolConnect")->trigger();
    ASSERT_TRUE(WaitFor([&] { return C().Connected(); }, kWaitHangGuardMs));
    ASSERT_TRUE(
        WaitFor([&] { return page->ScanButton()->isVisible() && page->ScanButton()->isEnabled(); }, kWaitHangGuardMs));
    EXPECT_FALSE(offline->isVisible());
    ASSERT_TRUE(WaitFor([&] { return m.Rows[0].DeviceID > 0; }, kWaitHangGuardMs));

    // The scan: off while the detection runs, its results taken over by the refresh tick.
    page->ScanButton()->click();
    EXPECT_TRUE(m.IsRun);
    EXPECT_FALSE(page->ScanButton()->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return !m.IsRun; }, kWaitHangGuardMs));
    EXPECT_TRUE(page->ScanButton()->isEnabled());

    // Row 2 (the near relay) and the interface hear each other; each relay hears the next.
    EXPECT_EQ(m.Rows[2].Levels[0], -52);
    EXPECT_EQ(m.Rows[2].Levels[5], -52);
    EXPECT_EQ(m.Rows[3].Levels[2], -64);
    EXPECT_EQ(m.Rows[2].Levels[3], -64);
    EXPECT_EQ(m.Rows[4].Levels[3], -71);
    EXPECT_EQ(m.Rows[3].Levels[4], -71);
    EXPECT_LT(m.Rows[4].Levels[0], -119); // never heard directly
    // Row 4 lists its neighbour row 3; row 2 the interface and row 3.
    auto label = [&](int row, int tag) { return static_cast<QLabel *>(page->DosahControl(row, tag))->text(); };
    EXPECT_EQ(label(4, 31), "3:");
    EXPECT_EQ(label(4, 32), RangeLevelText(-71, false));
    EXPECT_FALSE(page->DosahControl(4, 41)->isVisible());
    EXPECT_EQ(label(2, 31), "0:");
    EXPECT_EQ(label(2, 41), "3:");
    EXPECT_EQ(label(2, 42), RangeLevelText(-64, false));
    EXPECT_EQ(page->DosahControl(4, 23)->toolTip(), RangeLevelText(-71, false) + " / " + RangeLevelText(-71, false));

    // The drawing: the link 3 -> 4 and 2 -> 3 in green, nothing between 2 and 4.
    const QImage shown = page->LocationImage()->pixmap().toImage();
    ASSERT_EQ(shown.size(), QSize(600, 350));
    const QRgb green = qRgb(0, 128, 0);
    EXPECT_GT(CountColour(shown, QRect(80, 255, 50, 12), green), 20);  // icon 3 (150,250) to icon 4 (50,270)
    EXPECT_GT(CountColour(shown, QRect(185, 185, 30, 30), green), 20); // icon 2 (250,150) to icon 3
    EXPECT_EQ(CountColour(shown, QRect(130, 195, 30, 30), green), 0);  // between icons 2 and 4

    // Stored into the signal history: the interface's levels of the near relay, the far relay's
    // and the shutter's level of their last repeater.
    auto slot = [](TZRF8Element *e, int i) {
        return std::make_pair(int(int8_t(e->RssiArray[size_t(i)].Rssi)), e->RssiArray[size_t(i)].ID);
    };
    const int32_t iface = m.Rows[0].DeviceID;
    EXPECT_EQ(slot(Element(kRelayNear), 2), std::make_pair(-52, iface));
    EXPECT_EQ(slot(Element(kRelayNear), 0), std::make_pair(-52, kRelayNear));
    EXPECT_EQ(slot(Element(kRelayFar), 3), std::make_pair(-64, kRelayNear));
    EXPECT_EQ(slot(Element(kShutter), 3), std::make_pair(-71, kRelayFar));
    // Not heard directly is a level too (-127).
    EXPECT_EQ(slot(Element(kShutter), 2), std::make_pair(-127, iface));

    // The window's part: a right click on a row selects its device in the project tree; the
    // add button places the tree's selection (here the near relay moves from row 2 to row 1).
    QWidget *name4 = page->DosahControl(4, 11);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), name4->mapToGlobal(QPointF(2, 2)), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(name4, &release);
    EXPECT_EQ(page->TreeSelectedElement(), Element(kShutter));
    ASSERT_GE(Form().LeftTreeSearchAndSelectID(kRelayNear, Form().TreeView(0)), 0);
    static_cast<QPushButton *>(page->DosahControl(1, 70))->click();
    EXPECT_EQ(m.Rows[1].DeviceID, kRelayNear);
    EXPECT_EQ(m.Rows[2].DeviceID, 0);
    EXPECT_TRUE(page->DosahControl(2, 70)->isVisible());
    // A click on a level panel lists that participant's level in the row's labels.
    EXPECT_FALSE(page->DosahControl(4, 41)->isVisible());
    QWidget *panel1 = page->DosahControl(4, 21);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), panel1->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel1, &press);
    EXPECT_EQ(label(4, 31), "1:");
    EXPECT_EQ(label(4, 41), "3:");
    static_cast<QPushButton *>(page->DosahControl(4, 71))->click();
    EXPECT_EQ(m.Rows[4].DeviceID, 0);
    EXPECT_FALSE(page->DosahControl(4, 10)->isVisible());

    // Closing the project clears the placed devices; the interface stays.
    prompt_.Queue(TPromptAnswer::No); // the changed project is not saved
    C().New();
    ASSERT_TRUE(WaitFor([&] { return m.Rows[1].DeviceID == 0 && m.Rows[3].DeviceID == 0; }, kWaitHangGuardMs))
        << prompt_.Calls().size();
    EXPECT_GT(m.Rows[0].DeviceID, 0);
}

// A device that the participant before it cannot reach: the near relay on row 1, the shutter
// drive (heard only through the far relay) on row 2. The scan measures the relay; the shutter
// has no level at all, and its row says why in words, naming the participant the test did not
// get past. Placing the far relay between them and scanning again measures the whole chain and
// the note goes.
TEST_F(RfRangePage, ADeviceTheOneBeforeCannotReachIsToldWhy)
{
    const QString setup = StartWithExampleProject();
    ASSERT_FALSE(setup.isEmpty());
    TRfRangeTab *page = Form().RfRangeTab();
    auto *pages = Form().findChild<QTabWidget *>("MiddlePageControl");
    pages->setCurrentIndex(pages->indexOf(page));
    run_->Kernels().Kom().SetSetupString(setup);
    Form().findChild<QAction *>("ToolConnect")->trigger();
    ASSERT_TRUE(WaitFor([&] { return C().Connected(); }, kWaitHangGuardMs));
    ASSERT_TRUE(
        WaitFor([&] { return page->ScanButton()->isVisible() && page->ScanButton()->isEnabled(); }, kWaitHangGuardMs));

    // The near relay on row 1, the shutter on row 2 (through the add buttons).
    const TRfRangeModel &m = page->Model();
    for (const auto &[row, id] : {std::pair{1, kRelayNear}, std::pair{2, kShutter}}) {
        ASSERT_GE(Form().LeftTreeSearchAndSelectID(id, Form().TreeView(0)), 0);
        static_cast<QPushButton *>(page->DosahControl(row, 70))->click();
        ASSERT_EQ(m.Rows[size_t(row)].DeviceID, id);
    }
    auto note = [&](int row) { return static_cast<QLabel *>(page->DosahControl(row, 16)); };
    EXPECT_FALSE(note(2)->isVisible()) << "nothing to say before a scan";
    auto scan = [&] {
        page->ScanButton()->click();
        ASSERT_TRUE(m.IsRun);
        ASSERT_TRUE(WaitFor([&] { return !m.IsRun; }, kWaitHangGuardMs));
    };
    scan();
    EXPECT_EQ(m.Rows[1].Levels[0], -52) << "the relay is measured";
    EXPECT_EQ(m.Rows[2].Levels[1], kRangeUnknown) << "not measured from row 1";
    EXPECT_LT(m.Rows[2].Levels[6], -120) << "nor the other way";
    EXPECT_EQ(static_cast<QLabel *>(page->DosahControl(2, 32))->text(), RangeLabelText(kRangeUnknown, false));
    EXPECT_FALSE(note(1)->isVisible());
    ASSERT_TRUE(note(2)->isVisible());
    const QString relayName = Element(kRelayNear)->Nazev(-1, false);
    EXPECT_EQ(note(2)->text(), LngText("RFRange/NotReached").arg("1 (" + relayName + ")"));
    SaveShot(Form(), "rf-range-not-reached.png");

    // The far relay between them: the whole chain is measured, nothing left to explain.
    static_cast<QPushButton *>(page->DosahControl(2, 71))->click();
    ASSERT_EQ(m.Rows[2].DeviceID, 0);
    EXPECT_FALSE(note(2)->isVisible());
    for (const auto &[row, id] : {std::pair{2, kRelayFar}, std::pair{3, kShutter}}) {
        ASSERT_GE(Form().LeftTreeSearchAndSelectID(id, Form().TreeView(0)), 0);
        static_cast<QPushButton *>(page->DosahControl(row, 70))->click();
        ASSERT_EQ(m.Rows[size_t(row)].DeviceID, id);
    }
    EXPECT_FALSE(note(3)->isVisible()) << "placed after the scan: nothing measured yet, nothing to say";
    scan();
    EXPECT_EQ(m.Rows[3].Levels[2], -71);
    for (int row = 1; row <= 3; ++row)
        EXPECT_FALSE(note(row)->isVisible()) << row;
}

// The link lost while the scan runs: the scan is over, said as cut off by the link, and nothing
// of it is taken for a measurement. No row blames the participant before it for a device the
// scan never reached, nothing is stored into the signal history, and connecting again does
// not finish the cut-off scan by itself.
TEST_F(RfRangePage, AScanCutOffByALostLinkIsToldAsSuchAndMeasuresNothing)
{
    const QString setup = StartWithExampleProject();
    ASSERT_FALSE(setup.isEmpty());
    TRfRangeTab *page = Form().RfRangeTab();
    auto *pages = Form().findChild<QTabWidget *>("MiddlePageControl");
    pages->setCurrentIndex(pages->indexOf(page));
    run_->Kernels().Kom().SetSetupString(setup);
    Form().findChild<QAction *>("ToolConnect")->trigger();
    ASSERT_TRUE(WaitFor([&] { return C().Connected(); }, kWaitHangGuardMs));
    ASSERT_TRUE(
        WaitFor([&] { return page->ScanButton()->isVisible() && page->ScanButton()->isEnabled(); }, kWaitHangGuardMs));
    const TRfRangeModel &m = page->Model();
    ASSERT_GE(Form().LeftTreeSearchAndSelectID(kRelayNear, Form().TreeView(0)), 0);
    static_cast<QPushButton *>(page->DosahControl(1, 70))->click();
    ASSERT_EQ(m.Rows[1].DeviceID, kRelayNear);
    const auto history = Element(kRelayNear)->RssiArray;

    // The transceiver goes before the scan's telegram could be answered.
    page->ScanButton()->click();
    ASSERT_TRUE(m.IsRun);
    sim_.Stop();
    ASSERT_TRUE(WaitFor([&] { return !C().Connected(); }, kWaitHangGuardMs));
    ASSERT_TRUE(WaitFor([&] { return !m.IsRun; }, kWaitHangGuardMs)) << "the scan is over with the link";
    auto *note = static_cast<QLabel *>(page->DosahControl(1, 16));
    EXPECT_FALSE(note->isVisible()) << note->text().toStdString();
    auto *offline = page->findChild<QLabel *>("DosahOfflineMemo");
    ASSERT_TRUE(WaitFor([&] { return offline->isVisible(); }, kWaitHangGuardMs));
    EXPECT_EQ(offline->text(), LngText("RFRange/ScanCutOff") + QStringLiteral("\n") + LngText("RFRange/Offline"));
    SaveShot(Form(), "rf-range-scan-cut-off.png");

    // The transceiver is back: connecting again measures nothing by itself and blames no one.
    sim_.Start({FENDRAL_BIN_DIR "/corvane-sim", "--no-pty", "--building",
                FENDRAL_SOURCE_DIR "/tests/fixtures/rf-range-building.xml", "--keys",
                program_.FilePath("radio.keys").toStdString(), "--port",
                setup.section(QLatin1Char(':'), -1).toStdString()});
    ASSERT_EQ(sim_.TcpSetup(), setup) << sim_.Printed();
    run_->Kernels().Kom().SetSetupString(setup);
    ASSERT_GT(C().ConnectToggle(), 0);
    ASSERT_TRUE(WaitFor([&] { return C().Connected() && page->ScanButton()->isVisible(); }, kWaitHangGuardMs))
        << prompt_.Calls().size();
    EXPECT_FALSE(WaitFor([&] { return m.IsRun || note->isVisible(); }, 1500));
    EXPECT_FALSE(m.Scanned);
    for (size_t i = 0; i < history.size(); ++i) {
        EXPECT_EQ(Element(kRelayNear)->RssiArray[i].Rssi, history[i].Rssi) << i;
        EXPECT_EQ(Element(kRelayNear)->RssiArray[i].ID, history[i].ID) << i;
    }
}

// A transceiver that takes none of the scan's telegrams (each is answered busy and none goes on
// air): the scan ends measuring nothing, and the page says that the scan could not be made, not
// that the devices are out of range. No row blames the participant before it, nothing is stored
// into the signal history.
TEST_F(RfRangePage, AScanWhoseTelegramsTheRadioInterfaceNeverTookIsToldAsNotMade)
{
    const QString setup = StartWithExampleProject({"--busy", "*"});
    ASSERT_FALSE(setup.isEmpty());
    TRfRangeTab *page = Form().RfRangeTab();
    auto *pages = Form().findChild<QTabWidget *>("MiddlePageControl");
    pages->setCurrentIndex(pages->indexOf(page));
    run_->Kernels().Kom().SetSetupString(setup);
    Form().findChild<QAction *>("ToolConnect")->trigger();
    ASSERT_TRUE(WaitFor([&] { return C().Connected(); }, kWaitHangGuardMs));
    ASSERT_TRUE(
        WaitFor([&] { return page->ScanButton()->isVisible() && page->ScanButton()->isEnabled(); }, kWaitHangGuardMs));
    const TRfRangeModel &m = page->Model();
    for (const auto &[row, id] : {std::pair{1, kRelayNear}, std::pair{2, kRelayFar}}) {
        ASSERT_GE(Form().LeftTreeSearchAndSelectID(id, Form().TreeView(0)), 0);
        static_cast<QPushButton *>(page->DosahControl(row, 70))->click();
        ASSERT_EQ(m.Rows[size_t(row)].DeviceID, id);
    }
    const auto history = Element(kRelayNear)->RssiArray;

    page->ScanButton()->click();
    ASSERT_TRUE(m.IsRun);
    ASSERT_TRUE(WaitFor([&] { return !m.IsRun; }, kWaitHangGuardMs)) << "the scan ends";
    EXPECT_TRUE(C().Connected());
    EXPECT_FALSE(m.Scanned);
    auto *offline = page->findChild<QLabel *>("DosahOfflineMemo");
    EXPECT_TRUE(offline->isVisible());
    EXPECT_EQ(offline->text().toStdString(), LngText("RFRange/ScanNotSent").toStdString());
    for (int row = 1; row <= 2; ++row) {
        auto *note = static_cast<QLabel *>(page->DosahControl(row, 16));
        EXPECT_FALSE(note->isVisible()) << row << ": " << note->text().toStdString();
    }
    for (size_t i = 0; i < history.size(); ++i) {
        EXPECT_EQ(Element(kRelayNear)->RssiArray[i].Rssi, history[i].Rssi) << i;
        EXPECT_EQ(Element(kRelayNear)->RssiArray[i].ID, history[i].ID) << i;
    }
    SaveShot(Form(), "rf-range-scan-not-sent.png");
}
