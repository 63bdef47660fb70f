// The second-generation light sensor's state page against corvane-sim through the program's
// real kernels and command engine: Read asks for every object's state and the buttons come back
// once the reads have settled; the regulators' columns and the motion and light groups show what
// the device reports; a command composed for regulator 1 reaches the device and the page shows
// the regulator's new mode; the warning bar tells old, current and changed settings apart, and a
// command the device refused with its reason.
#include "base/Codings.h"
#include "devconfig/ReceiverState.h"
#include "devices/lightreg/LightRegElement.h"
#include "devices/lightreg/TrVz2SetupModel.h"
#include "devices/lightreg/ui/TrVz2CmdForm.h"
#include "devices/lightreg/ui/TrVz2StatePage.h"
#include "model/DeviceRefusals.h"
#include "tests/sim/SimDeviceSession.h"
#include "tests/support/SimWindowFixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

namespace {

constexpr int32_t kSensor = 0x9E1020;
constexpr const char *kBuilding = FENDRAL_SOURCE_DIR "/tests/fixtures/lightreg_building.xml";

class TrVz2StatePageSim : public TSimWindowTest {
protected:
    TrVz2StatePageSim() : TSimWindowTest(kBuilding) {}
    bool InProcess() const override { return true; }

    sim::SimObject SimObj(int index)
    {
        auto *d = dynamic_cast<sim::SimSessionDevice *>(Air()->Device(kSensor));
        EXPECT_NE(d, nullptr);
        return d ? d->Object(index) : sim::SimObject{};
    }
    static QString Cell(QTableWidget *g, int row, int column)
    {
        const QTableWidgetItem *i = g->item(row, column);
        return i ? i->text() : QString();
    }
    // The page's 200 ms timer, run while the program works, until the condition holds.
    template <typename P>
    bool Tick(TTrVz2StatePage &page, P pred, int ms)
    {
        return Pump(
            [&] {
                page.StateGrafikaTimerTimer();
                return pred();
            },
            ms);
    }
    // The composer worked as a user would: one quick button.
    static std::function<int32_t(TTRVZ2CmdForm &)> Quick(const char *button)
    {
        return [button](TTRVZ2CmdForm &form) {
            form.Prepare();
            auto *b = form.findChild<QAbstractButton *>(QLatin1String(button));
            EXPECT_NE(b, nullptr) << button;
            if (!b || !b->isEnabled())
                return 2;
            b->click();
            return form.result() == QDialog::Accepted ? 1 : 2;
        };
    }
};

} // namespace

TEST_F(TrVz2StatePageSim, ReadSettlesAndAComposedCommandTurnsRegulatorOneToNormal)
{
    TZRF8Element *e = ConnectAndRead(kSensor);
    ASSERT_NE(e, nullptr);
    TTrVz2SetupModel m(e, true, 100);
    ASSERT_EQ(m.ActiveRegliCount(), 2);
    TTrVz2StatePage page(m);
    page.resize(900, 640);
    page.show();
    page.Prepare();

    auto *grid = W<QTableWidget>(page, "StateRegGrid");
    auto *read = W<QPushButton>(page, "ReadStateButton");
    auto *go1 = W<QPushButton>(page, "ControlGoButton");
    auto *bar = W<QLabel>(page, "StateBottonWarningLabel");
    EXPECT_EQ(grid->columnCount(), 3);
    EXPECT_EQ(bar->text(), LngText(QStringLiteral("Base/State/OldStates")));
    EXPECT_TRUE(go1->isVisible());
    EXPECT_TRUE(W<QPushButton>(page, "ControlGo2Button")->isVisible());
    EXPECT_FALSE(W<QPushButton>(page, "ControlGo3Button")->isVisible());

    // Read: the buttons wait until every object has settled (3 s after the read was asked for).
    read->click();
    EXPECT_FALSE(read->isEnabled());
    EXPECT_FALSE(go1->isEnabled());
    ASSERT_TRUE(Tick(
        page, [&] { return read->isEnabled(); }, 15000));
    EXPECT_TRUE(go1->isEnabled());
    EXPECT_EQ(page.Follow().OldState(), 1);
    EXPECT_TRUE(bar->text().isEmpty());
    EXPECT_EQ(Cell(grid, 0, 1), "[1]");
    EXPECT_EQ(Cell(grid, 1, 1), LngText(QStringLiteral("Regli/State/ModeAuto")));
    EXPECT_EQ(Cell(grid, 2, 1), LngText(QStringLiteral("Regli/State/ModeNormal")));
    EXPECT_EQ(Cell(grid, 5, 1), LevelToStr(e->ObjectOfIndex(2)->MemState[1]));
    // The level last shown is kept per object; the motion sensor shows none.
    EXPECT_EQ(page.Follow().Obj(2).ReadStateLastLevel, e->ObjectOfIndex(2)->MemState[1]);
    EXPECT_EQ(page.Follow().Obj(0).ReadStateLastLevel, -1);
    EXPECT_EQ(Cell(grid, 2, 0), LngText(QStringLiteral("Regli/State/ActualMode")));
    EXPECT_EQ(W<QLabel>(page, "PIRStateLabel")->text(), LngText(QStringLiteral("State/PIROff")));
    EXPECT_EQ(W<QLabel>(page, "ActualLightLabel")->text(), Float24ToStr(0) + QStringLiteral(" lx"));

    // Low, then normal, each chosen in the composer for regulator 1 only.
    for (const auto &[button, mode, path] : {std::tuple{"SetModeLowBtn", 1, "Regli/State/ModeLow"},
                                             std::tuple{"SetModeNormalBtn", 2, "Regli/State/ModeNormal"}}) {
        SCOPED_TRACE(button);
        const QString modeText = LngText(QString::fromLatin1(path));
        page.RunComposer = Quick(button);
        go1->click();
        EXPECT_EQ(e->ObjectOfIndex(2)->MemStateState, ObjRequest::SendAndRead);
        EXPECT_TRUE(W<QLabel>(page, "DebugObjCmdLabel")->text().startsWith("CMD:08 40 "));
        ASSERT_TRUE(Tick(
            page,
            [&] { return e->ObjectOfIndex(2)->MemStateState == ObjRequest::StateRead && Cell(grid, 2, 1) == modeText; },
            15000));
        EXPECT_EQ(SimObj(2).state[0] & 0x07, mode) << "manual, in the mode chosen";
        EXPECT_EQ(Cell(grid, 1, 1), LngText(QStringLiteral("Regli/State/ModeManual")));
        EXPECT_EQ(SimObj(3).state[0] & 0x07, 0x06) << "regulator 2 stays automatic at normal level";
    }

    // A cancelled composer sends nothing.
    page.RunComposer = [](TTRVZ2CmdForm &) { return 2; };
    const QString cmd = W<QLabel>(page, "DebugObjCmdLabel")->text();
    e->ObjectOfIndex(2)->CMD.clear();
    go1->click();
    EXPECT_TRUE(e->ObjectOfIndex(2)->CMD.empty());
    EXPECT_EQ(W<QLabel>(page, "DebugObjCmdLabel")->text(), cmd);

    // Any change waiting to be written turns the bar red.
    m.ChangeObjRegLiX[1] = true;
    page.ShowDeviceState();
    EXPECT_EQ(bar->text(), LngText(QStringLiteral("State/DifferentSettings")));
}

TEST_F(TrVz2StatePageSim, IdentificationGoesToTheFirstObjectAndOfflineSendsNothing)
{
    TZRF8Element *e = ConnectAndRead(kSensor);
    ASSERT_NE(e, nullptr);
    {
        TTrVz2SetupModel m(e, false, 100);
        TTrVz2StatePage page(m);
        page.Prepare();
        EXPECT_FALSE(W<QWidget>(page, "IdentGroup")->isEnabled());
        page.ReadStateButtonClick();
        page.ControlGoButtonClick(0);
        EXPECT_EQ(e->ObjectOfIndex(0)->MemStateState, MemState::Read);
        EXPECT_TRUE(e->ObjectOfIndex(2)->CMD.empty());
    }
    TTrVz2SetupModel m(e, true, 100);
    TTrVz2StatePage page(m);
    page.show();
    page.Prepare();
    W<QSpinBox>(page, "IdentTimeSpin")->setValue(30);
    W<QPushButton>(page, "IdentGoBitBtn")->click();
    EXPECT_EQ(e->Objects->CMD, (TBytes{0x02, 0xFD, 0x1E}));
    EXPECT_FALSE(W<QPushButton>(page, "ReadStateButton")->isEnabled());
    // The state is read once more after the command, then the buttons come back.
    ASSERT_TRUE(Tick(
        page, [&] { return W<QPushButton>(page, "ReadStateButton")->isEnabled(); }, 20000));
    EXPECT_EQ(e->Objects->MemStateState, ObjRequest::StateRead);
    W<QPushButton>(page, "IdentStopBitBtn")->click();
    EXPECT_EQ(e->Objects->CMD, (TBytes{0x02, 0xFD, 0x00}));
}

// A command the device refuses is not shown as carried out: the engine reads the state back and
// the page shows what the device holds, and the warning bar tells which command was not taken and
// the device's reason, through a Read, until the next command the device takes. Identification
// refused by the device is told the same way.
TEST_F(TrVz2StatePageSim, ARefusedCommandIsToldOnTheBarUntilTheDeviceTakesOne)
{
    TZRF8Element *e = ConnectAndRead(kSensor);
    ASSERT_NE(e, nullptr);
    TTrVz2SetupModel m(e, true, 100);
    TTrVz2StatePage page(m);
    page.resize(900, 640);
    page.show();
    page.Prepare();
    auto *grid = W<QTableWidget>(page, "StateRegGrid");
    auto *read = W<QPushButton>(page, "ReadStateButton");
    auto *go1 = W<QPushButton>(page, "ControlGoButton");
    auto *bar = W<QLabel>(page, "StateBottonWarningLabel");
    const auto settled = [&] { return read->isEnabled(); };
    read->click();
    ASSERT_TRUE(Tick(page, settled, 15000));
    ASSERT_TRUE(bar->text().isEmpty());
    const auto refuse = [&](int index, uint8_t status, int command) {
        auto *d = dynamic_cast<sim::SimSessionDevice *>(Air()->Device(kSensor));
        ASSERT_NE(d, nullptr);
        sim::SimObject o = d->Object(index);
        o.stateRefusal = status;
        o.refusedStateCommand = command;
        d->SetObject(index, o);
    };
    const QString regliRefused =
        QStringLiteral("The regulator did not take the command: the state of channel 3: the device does not support "
                       "the command (the project now shows what the device holds)");

    // Regulator 1 (channel 3) refuses its mode command: it stays automatic, and the bar says so.
    refuse(2, MemReply::NotSupported, 0x40);
    const uint8_t before = SimObj(2).state[0];
    page.RunComposer = Quick("SetModeLowBtn");
    go1->click();
    ASSERT_TRUE(Tick(
        page, [&] { return e->ObjectOfIndex(2)->MemStateState == ObjRequest::StateRead && settled(); }, 15000));
    EXPECT_EQ(SimObj(2).state[0], before);
    EXPECT_EQ(Cell(grid, 1, 1), LngText(QStringLiteral("Regli/State/ModeAuto")));
    EXPECT_EQ(bar->text(), regliRefused);
    EXPECT_TRUE(W<QWidget>(page, "StateBottonPanel")->autoFillBackground());

    // A Read is no command: the refusal stays told.
    read->click();
    ASSERT_TRUE(Tick(page, settled, 15000));
    EXPECT_EQ(bar->text(), regliRefused);

    // The next command the device takes ends it.
    refuse(2, 0, -1);
    page.RunComposer = Quick("SetModeNormalBtn");
    go1->click();
    ASSERT_TRUE(Tick(
        page,
        [&] {
            return e->ObjectOfIndex(2)->MemStateState == ObjRequest::StateRead && settled() &&
                   Cell(grid, 2, 1) == LngText(QStringLiteral("Regli/State/ModeNormal"));
        },
        15000));
    EXPECT_TRUE(bar->text().isEmpty()) << bar->text().toStdString();

    // Identification goes to the motion sensor (channel 1); refused, it is told as the device's.
    refuse(0, MemReply::Locked, -1);
    W<QPushButton>(page, "IdentGoBitBtn")->click();
    ASSERT_TRUE(Tick(
        page, [&] { return e->ObjectOfIndex(0)->MemStateState == ObjRequest::StateRead && settled(); }, 20000));
    EXPECT_EQ(bar->text(), QStringLiteral("The device did not take the command: the state of channel 1: the record is "
                                          "locked (the project now shows what the device holds)"));
}
