// The light calibration assistant against corvane-sim: a second-generation sensor whose light
// follows its own luminaire is read by the program, the setup window's light page shows the
// assistant at "Calib", it is started from its button, and ten steps down from 100 % with the floor light typed each time fill the table with
// ten rows of rising light; Stop ends the cycle, the popup's "Export CSV" puts the table on the
// clipboard and "Clear" empties it. The group fits its place and every text is found. Closing the
// setup window while the assistant measures gives the regulator back its priority and motion
// coupling.
#include "tests/support/SimWindowFixture.h"

#include "base/Codings.h"
#include "devices/lightreg/TrVz2SetupModel.h"
#include "devices/lightreg/ui/LightCalibGroup.h"
#include "devices/lightreg/ui/TrVz2LightPage.h"
#include "devices/lightreg/ui/TrVz2SetupForm.h"
#include "model/AppSetup.h"
#include "model/DeviceRefusals.h"
#include "model/Object.h"
#include "project/ProjectFile.h"
#include "tests/sim/SimDeviceSession.h"
#include "tests/support/FormsTest.h"

#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

constexpr const char *kBuilding = FENDRAL_SOURCE_DIR "/tests/fixtures/lightcalib_building.xml";
constexpr int32_t kLab = 0x9E1040;
// The building's sensor: 100 lx of daylight and 2.5 lx per half percent of its luminaire.
double Expected(int32_t level) { return 100.0 + 2.5 * level; }

class LightCalibSim : public TSimWindowTest {
protected:
    LightCalibSim() : TSimWindowTest(kBuilding) {}

    bool WaitsForLateReplies() const override { return true; }

    // The program's timers and the group's own until pred holds.
    template <typename P>
    bool Run(P pred, int ms)
    {
        return Pump(
            [&] {
                QCoreApplication::processEvents();
                return pred();
            },
            ms);
    }
    // Runs the assistant to the end of a measuring step; the settle time after a level is
    // confirmed is not waited out.
    bool RunToMeasured(TLIGHTCALIB &c)
    {
        return Run(
            [&] {
                if (c.AState == 22)
                    c.ATime = 0;
                return c.AState == 32;
            },
            20000);
    }
};

// A key of a Czech keyboard typed into the edit.
void Type(QWidget *w, QChar ch)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(w, &release);
}

QAction *Item(QMenu *menu, const char *name)
{
    for (QAction *a : menu->actions())
        if (a->objectName() == QLatin1String(name))
            return a;
    ADD_FAILURE() << name;
    return nullptr;
}

} // namespace

// With developer functions (the partner code word of the program's settings) the building's sensor
// shows "Calib" on its light page: its own luminaire is regulator 1, an item of the own-light
// list, so the correction table applies.
TEST_F(LightCalibSim, CalibButtonShowsWithDeveloperFunctions)
{
    TZRF8Element *e = ConnectAndRead(kLab);
    ASSERT_NE(e, nullptr);
    const uint32_t saved = AppSetup.DbgFcnEn;
    AppSetup.DbgFcnEn = DBGFCN_DEVELOPER;
    {
        TTRVZ2SetupForm f(e, true, 1, nullptr);
        f.show();
        auto *own = W<QComboBox>(f, "LightSensCombo");
        ASSERT_NE(own, nullptr);
        EXPECT_TRUE(own->isVisible());
        EXPECT_EQ(own->currentData().toInt(), 2);
        EXPECT_FALSE(own->currentText().startsWith(QStringLiteral("?("))) << own->currentText().toStdString();
        auto *calib = W<QPushButton>(f, "LightSernsCalibShowBtn");
        ASSERT_NE(calib, nullptr);
        EXPECT_TRUE(calib->isVisible());
        W<QPushButton>(f, "CancelButton")->click();
    }
    AppSetup.DbgFcnEn = saved;
}

TEST_F(LightCalibSim, TenStepsFillTheTableWithRisingLight)
{
    TZRF8Element *e = ConnectAndRead(kLab);
    ASSERT_NE(e, nullptr);
    // The light page of the setup window shows the assistant at "Calib".
    TTrVz2SetupModel model(e, true, 1);
    TTrVz2LightPage page(model);
    page.Prepare();
    page.LightPageUpdate();
    page.resize(900, 640);
    page.show();
    EXPECT_EQ(page.Calib(), nullptr);
    W<QPushButton>(page, "LightSernsCalibShowBtn")->click();
    ASSERT_NE(page.Calib(), nullptr);
    ASSERT_TRUE(page.CalibGroup()->isVisible());
    EXPECT_EQ(page.CalibGroup()->title(), LngText(QStringLiteral("Light/Calib/Title")));
    TLightCalibGroup &g = *page.Calib();
    QApplication::processEvents();
    auto *start = W<QPushButton>(g, "LightSensCalibStartBtn");
    auto *minus = W<QAbstractButton>(g, "LightSensCalibMinusBtn");
    auto *floor = W<QLineEdit>(g, "LightSensCalibExtEdit");
    auto *internal = W<QLineEdit>(g, "LightSensCalibIntEdit");
    auto *out = W<QComboBox>(g, "LightSensCalibOutCombo");
    QTableWidget *grid = g.Grid();
    ASSERT_TRUE(start && minus && floor && internal && out && grid);
    ASSERT_EQ(out->count(), 11);
    EXPECT_EQ(out->currentData().toInt(), 200);
    EXPECT_FALSE(out->isEnabled());
    EXPECT_FALSE(minus->isEnabled());
    EXPECT_TRUE(CutTexts(*page.CalibGroup()).isEmpty())
        << CutTexts(*page.CalibGroup()).join(QStringLiteral("; ")).toStdString();
    for (const QString &t : AllCaptions(page.CalibGroup()))
        EXPECT_FALSE(t.contains(QStringLiteral("???"))) << t.toStdString();
    const QFontMetrics headerFont(grid->horizontalHeader()->font());
    for (int col = 1; col < 5; ++col) {
        const QString text = grid->horizontalHeaderItem(col)->text();
        EXPECT_FALSE(text.contains(QStringLiteral("???")));
        EXPECT_LT(headerFont.horizontalAdvance(text), grid->columnWidth(col)) << text.toStdString();
    }

    start->click();
    ASSERT_EQ(start->text(), QStringLiteral("Stop")) << std::hex << e->FWAbleFnc;
    TLIGHTCALIB &c = g.Calib();
    for (int step = 0; step < 10; ++step) {
        SCOPED_TRACE(step);
        const int32_t level = 200 - 20 * step;
        // The settle time after the level is confirmed is not waited out here.
        ASSERT_TRUE(RunToMeasured(c)) << c.StateText().toStdString();
        EXPECT_EQ(out->currentData().toInt(), level);
        EXPECT_NEAR(c.LightIntFin, Expected(level), 0.01);
        EXPECT_EQ(internal->text(), c.IntText());
        EXPECT_TRUE(grid->horizontalHeaderItem(0)->text().startsWith(QStringLiteral("32 -")));
        EXPECT_FALSE(minus->isEnabled()) << "no floor light yet";
        // The floor light typed with the Czech number row's keys for 3 and 0 and a comma.
        floor->setFocus();
        QTest::keyClicks(floor, QString::number(level * 3));
        for (QChar ch : QStringLiteral(",\u0161\u00E9")) // ",30"
            Type(floor, ch);
        EXPECT_TRUE(minus->isEnabled());
        QTest::keyClick(floor, Qt::Key_Return);
        EXPECT_NEAR(c.LightExtFin, level * 3 + 0.3, 1e-4);
        minus->click();
        EXPECT_EQ(c.AState, 20);
        EXPECT_EQ(grid->currentRow(), 0); // each new row is the lowest level so far
    }
    ASSERT_EQ(grid->rowCount(), 10);
    // The full table shows every column whole beside its scroll bar: the last one's title too.
    QApplication::processEvents();
    int columns = 0;
    for (int col = 0; col < 5; ++col)
        columns += grid->columnWidth(col);
    EXPECT_LE(columns, grid->viewport()->width());
    for (int r = 0; r < 10; ++r) {
        SCOPED_TRACE(r);
        const int32_t level = 20 + 20 * r;
        EXPECT_EQ(grid->item(r, 0)->text(), LevelToStr(level) + QStringLiteral(" (%1)").arg(9 - r));
        EXPECT_NEAR(grid->item(r, 2)->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(), Expected(level),
                    0.01);
        if (r > 0) {
            EXPECT_GT(c.Table[size_t(r)].Internal, c.Table[size_t(r - 1)].Internal);
        }
    }
    if (const QString shots = qEnvironmentVariable("FENDRAL_SCREENSHOTS"); !shots.isEmpty()) {
        QApplication::processEvents();
        EXPECT_TRUE(page.CalibGroup()->grab().save(shots + QStringLiteral("/light-calibration.png")));
    }

    // Stop: the regulator back to the coupling and dimming without a new value, the cycle idle.
    start->click();
    ASSERT_TRUE(Run([&] { return c.AState == 0; }, 5000));
    EXPECT_EQ(start->text(), QStringLiteral("Start"));
    EXPECT_TRUE(Run([&] { return e->ObjMultiState == 8; }, 10000));

    QAction *csv = Item(g.Popup(), "LightSensCalibCsvItem");
    QAction *clear = Item(g.Popup(), "LightSensCalibClearItem");
    ASSERT_TRUE(csv && clear);
    csv->trigger();
    const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[1].section(QLatin1Char(';'), 1, 1), LevelToStr(20));
    clear->trigger();
    EXPECT_EQ(c.UsedRows(), 0);
    g.Update(true, true);
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_TRUE(grid->item(0, 0)->text().isEmpty());
    // The assistant refused nothing on the way (the program's own reports may come meanwhile).
    for (const auto &call : prompt_.Calls())
        EXPECT_NE(call.caption, LngText(QStringLiteral("Light/Calib/Title"))) << call.text.toStdString();
}

namespace {

// The same building inside the test, so the regulator's priority and coupling can be looked at.
class LightCalibCloseSim : public LightCalibSim {
protected:
    bool InProcess() const override { return true; }
    sim::SimObject Regulator()
    {
        auto *d = dynamic_cast<sim::SimSessionDevice *>(Air()->Device(uint32_t(kLab)));
        EXPECT_NE(d, nullptr);
        return d ? d->Object(2) : sim::SimObject{};
    }
};

} // namespace

TEST_F(LightCalibCloseSim, ClosingTheWindowMidRunGivesTheRegulatorBack)
{
    TZRF8Element *e = ConnectAndRead(kLab);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(Regulator().priority, 0);
    ASSERT_EQ(Regulator().state.size() > 11 ? Regulator().state[11] & 0x10 : 0, 0);
    // The "Calib" button is a developer's.
    struct TDeveloper {
        uint32_t was = AppSetup.DbgFcnEn;
        TDeveloper() { AppSetup.DbgFcnEn |= DBGFCN_DEVELOPER; }
        ~TDeveloper() { AppSetup.DbgFcnEn = was; }
    } developer;
    auto form = std::make_unique<TTRVZ2SetupForm>(e, true, 0);
    form->show();
    form->PageControl()->setCurrentWidget(form->Sheet(TTrVz2Page::Light));
    auto *page = form->Sheet(TTrVz2Page::Light)->findChild<TTrVz2LightPage *>();
    ASSERT_NE(page, nullptr);
    W<QPushButton>(*page, "LightSernsCalibShowBtn")->click();
    ASSERT_NE(page->Calib(), nullptr);
    TLIGHTCALIB &c = page->Calib()->Calib();
    W<QPushButton>(*page->Calib(), "LightSensCalibStartBtn")->click();
    // Measuring: the regulator stands at the assistant's priority with its coupling off.
    ASSERT_TRUE(RunToMeasured(c)) << c.StateText().toStdString();
    ASSERT_EQ(Regulator().priority, 0x10);
    ASSERT_TRUE(Regulator().state.size() > 11 && (Regulator().state[11] & 0x10));

    // The window closes with the cycle in the middle of its reads.
    form->reject();
    form.reset();
    EXPECT_TRUE(Run([&] { return Regulator().priority == 0 && !(Regulator().state[11] & 0x10); }, 10000))
        << "priority " << Regulator().priority << ", coupling byte " << int(Regulator().state[11]);
}

// The assistant only commands and measures: started, stopped and the window cancelled, the
// project is as it was saved (no "*"), though every step had its replies. A reply that brings
// what the project did not hold still marks it changed.
TEST_F(LightCalibSim, ACancelledCalibrationLeavesTheProjectUnchanged)
{
    TZRF8Element *e = ConnectAndRead(kLab);
    ASSERT_NE(e, nullptr);
    TZRF8ProjectFile *project = TZRF8ProjectFile::GetMainProject();
    ASSERT_NE(project, nullptr);
    ASSERT_TRUE(Run([&] { return !k_->Engine().GetLastPrvek(); }, 10000));
    project->iSaved = true; // as a save leaves it
    struct TDeveloper {
        uint32_t was = AppSetup.DbgFcnEn;
        TDeveloper() { AppSetup.DbgFcnEn |= DBGFCN_DEVELOPER; }
        ~TDeveloper() { AppSetup.DbgFcnEn = was; }
    } developer;
    {
        TTRVZ2SetupForm form(e, true, 0);
        form.show();
        form.PageControl()->setCurrentWidget(form.Sheet(TTrVz2Page::Light));
        auto *page = form.Sheet(TTrVz2Page::Light)->findChild<TTrVz2LightPage *>();
        ASSERT_NE(page, nullptr);
        W<QPushButton>(*page, "LightSernsCalibShowBtn")->click();
        ASSERT_NE(page->Calib(), nullptr);
        TLIGHTCALIB &c = page->Calib()->Calib();
        auto *start = W<QPushButton>(*page->Calib(), "LightSensCalibStartBtn");
        ASSERT_NE(start, nullptr);
        start->click();
        ASSERT_TRUE(RunToMeasured(c)) << c.StateText().toStdString();
        start->click(); // Stop
        ASSERT_TRUE(Run([&] { return c.AState == 0 && e->ObjMultiState == MemState::Read; }, 10000));
        W<QPushButton>(form, "CancelButton")->click();
    }
    ASSERT_TRUE(Run([&] { return !k_->Engine().GetLastPrvek(); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(project->iSaved) << "the project is marked changed";

    // The device's name as the project holds it differs from the device's: read again, the
    // device's own comes back, and the project is changed.
    ASSERT_GT(e->MemOBJName.Mem.size(), 0u);
    e->MemOBJName.Mem[0] = uint8_t(e->MemOBJName.Mem[0] ^ 0x01);
    e->MemOBJName.State = MemState::ReadRequested;
    ASSERT_TRUE(Run([&] { return e->MemOBJName.State == MemState::Read && !k_->Engine().GetLastPrvek(); }, 20000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(project->iSaved);
}

namespace {

// The same building inside the test, its regulator made to refuse what it cannot take.
class LightCalibRefusalSim : public LightCalibCloseSim {
protected:
    // The regulator answers its mode command (the output level) with the status from now on;
    // 0 takes it again.
    void RefuseLevels(uint8_t status)
    {
        auto *d = dynamic_cast<sim::SimSessionDevice *>(Air()->Device(uint32_t(kLab)));
        ASSERT_NE(d, nullptr);
        sim::SimObject o = d->Object(2);
        o.stateRefusal = status;
        o.refusedStateCommand = 0x40;
        d->SetObject(2, o);
    }
    // What the assistant told the installer.
    QStringList Told() const
    {
        QStringList told;
        for (const auto &call : prompt_.Calls())
            if (call.caption == LngText(QStringLiteral("Light/Calib/Title")))
                told << call.text;
        return told;
    }
};

} // namespace

// An output level the regulator refuses is never measured as if it had been taken: the step stops
// with the refusal told (which level, and the device's reason), no row is stored for that level
// however the floor light is typed, and the run goes on at a level the regulator takes.
TEST_F(LightCalibRefusalSim, ALevelTheRegulatorRefusesStopsTheStepAndStoresNoRow)
{
    TZRF8Element *e = ConnectAndRead(kLab);
    ASSERT_NE(e, nullptr);
    struct TDeveloper {
        uint32_t was = AppSetup.DbgFcnEn;
        TDeveloper() { AppSetup.DbgFcnEn |= DBGFCN_DEVELOPER; }
        ~TDeveloper() { AppSetup.DbgFcnEn = was; }
    } developer;
    TTrVz2SetupModel model(e, true, 1);
    TTrVz2LightPage page(model);
    page.Prepare();
    page.LightPageUpdate();
    page.resize(900, 640);
    page.show();
    W<QPushButton>(page, "LightSernsCalibShowBtn")->click();
    ASSERT_NE(page.Calib(), nullptr);
    TLightCalibGroup &g = *page.Calib();
    auto *start = W<QPushButton>(g, "LightSensCalibStartBtn");
    auto *minus = W<QAbstractButton>(g, "LightSensCalibMinusBtn");
    auto *floor = W<QLineEdit>(g, "LightSensCalibExtEdit");
    auto *out = W<QComboBox>(g, "LightSensCalibOutCombo");
    ASSERT_TRUE(start && minus && floor && out);
    TLIGHTCALIB &c = g.Calib();
    const auto typeFloor = [&](const QString &text) {
        floor->setFocus();
        floor->selectAll();
        QTest::keyClicks(floor, text);
        QTest::keyClick(floor, Qt::Key_Return);
    };

    // 100 % taken and measured: its row is stored.
    start->click();
    ASSERT_TRUE(RunToMeasured(c)) << c.StateText().toStdString();
    EXPECT_NEAR(c.LightIntFin, Expected(200), 0.01);
    typeFloor(QStringLiteral("600"));
    ASSERT_TRUE(minus->isEnabled());

    // From now on the regulator refuses the level "-" asks for.
    RefuseLevels(0xB0);
    minus->click();
    ASSERT_EQ(c.UsedRows(), 1);
    ASSERT_EQ(c.OutputLevelRQ, 180);
    ASSERT_TRUE(Run(
        [&] {
            if (c.AState == 22)
                c.ATime = 0;
            return c.AState == 32 || !Told().isEmpty();
        },
        20000))
        << c.StateText().toStdString();
    EXPECT_EQ(c.AState, 25) << "the refused level was measured";
    EXPECT_EQ(Told().join(QStringLiteral(" | ")).toStdString(),
              QStringLiteral("The regulator did not take the output level %1: the state of channel 3: the device "
                             "does not support the command (the project now shows what the device holds). No row is "
                             "stored for this level; choose another level or stop.")
                  .arg(LevelToStr(180))
                  .toStdString());
    EXPECT_EQ(start->text(), QStringLiteral("Stop")) << "the run goes on";
    EXPECT_TRUE(out->isEnabled());
    // No floor light typed now pairs with the level the regulator never took.
    typeFloor(QStringLiteral("540"));
    EXPECT_FALSE(minus->isEnabled());
    EXPECT_EQ(c.StepClick(false), -1);
    EXPECT_EQ(c.UsedRows(), 1);
    for (int32_t r = 0; r < c.UsedRows(); ++r)
        EXPECT_NE(int(c.Table[size_t(r)].Level), 180);

    // A level the regulator takes goes on as ever.
    RefuseLevels(0);
    const int at = out->findData(160);
    ASSERT_GE(at, 0);
    out->setCurrentIndex(at);
    emit out->activated(at);
    ASSERT_TRUE(RunToMeasured(c)) << c.StateText().toStdString();
    EXPECT_NEAR(c.LightIntFin, Expected(160), 0.01);
    typeFloor(QStringLiteral("500"));
    ASSERT_TRUE(minus->isEnabled());
    minus->click();
    ASSERT_EQ(c.UsedRows(), 2);
    EXPECT_EQ(int(c.Table[0].Level), 160);
    EXPECT_NEAR(c.Table[0].Internal, Expected(160), 0.01);
    EXPECT_EQ(int(c.Table[1].Level), 200);
    EXPECT_EQ(Told().size(), 1);
    start->click();
    EXPECT_TRUE(Run([&] { return c.AState == 0; }, 5000));
}

// A joint command the device refuses (the start, or the read of the level and the light) is not
// waited for: the run stops at once, told with the device's reason. A start refused as a whole
// changed nothing in the device, and nothing more is sent; a read refused mid-run (the regulator
// at the assistant's priority by then) sends the stop, as Stop does.
TEST_F(LightCalibRefusalSim, AJointCommandTheDeviceRefusesStopsTheRunAndIsTold)
{
    TZRF8Element *e = ConnectAndRead(kLab);
    ASSERT_NE(e, nullptr);
    auto *d = dynamic_cast<sim::SimSessionDevice *>(Air()->Device(uint32_t(kLab)));
    ASSERT_NE(d, nullptr);
    struct TDeveloper {
        uint32_t was = AppSetup.DbgFcnEn;
        TDeveloper() { AppSetup.DbgFcnEn |= DBGFCN_DEVELOPER; }
        ~TDeveloper() { AppSetup.DbgFcnEn = was; }
    } developer;
    TTrVz2SetupModel model(e, true, 1);
    TTrVz2LightPage page(model);
    page.Prepare();
    page.LightPageUpdate();
    page.resize(900, 640);
    page.show();
    W<QPushButton>(page, "LightSernsCalibShowBtn")->click();
    ASSERT_NE(page.Calib(), nullptr);
    TLightCalibGroup &g = *page.Calib();
    auto *start = W<QPushButton>(g, "LightSensCalibStartBtn");
    ASSERT_NE(start, nullptr);
    TLIGHTCALIB &c = g.Calib();
    // The joint commands the device was sent (a continuation of an answer is none).
    const auto joint = [&] {
        size_t n = 0;
        for (const sim::Bytes &rq : d->Requests())
            if (!rq.empty() && (rq[0] & 0xC0) == 0x80)
                ++n;
        return n;
    };
    const QString refused = QStringLiteral("The device did not take the assistant's command (the joint command to "
                                           "several channels: the device does not support the command); the "
                                           "measuring was stopped.");

    // The start refused as a whole.
    d->SetMultiRefusal(MemReply::NotSupported);
    size_t before = joint();
    start->click();
    ASSERT_TRUE(Run([&] { return !Told().isEmpty() || c.AState >= 22; }, 20000)) << c.StateText().toStdString();
    EXPECT_EQ(Told().join(QStringLiteral(" | ")).toStdString(), refused.toStdString());
    EXPECT_EQ(c.AState, 0);
    EXPECT_EQ(start->text(), QStringLiteral("Start"));
    ASSERT_TRUE(Run([&] { return !k_->Engine().GetLastPrvek(); }, 20000));
    EXPECT_EQ(joint(), before + 1) << "a stop went to a device whose start was refused";
    EXPECT_EQ(Regulator().priority, 0);

    // Taken again: the run measures; then a read of the light refused.
    d->SetMultiRefusal(0);
    start->click();
    ASSERT_TRUE(RunToMeasured(c)) << c.StateText().toStdString();
    ASSERT_EQ(Regulator().priority, 0x10);
    d->SetMultiRefusal(MemReply::NotSupported);
    before = joint();
    ASSERT_TRUE(Run(
        [&] {
            if (c.AState == 32)
                c.ATime = 0;
            return Told().size() > 1;
        },
        20000))
        << c.StateText().toStdString();
    EXPECT_EQ(Told().size(), 2);
    EXPECT_EQ(Told().value(1).toStdString(), refused.toStdString());
    EXPECT_TRUE(Run([&] { return c.AState == 0 && !k_->Engine().GetLastPrvek(); }, 20000));
    EXPECT_EQ(start->text(), QStringLiteral("Start"));
    // The refused read, then the stop (which this device refuses too).
    EXPECT_EQ(joint(), before + 2);
    if (const QString shots = qEnvironmentVariable("FENDRAL_SCREENSHOTS"); !shots.isEmpty()) {
        EXPECT_TRUE(page.CalibGroup()->grab().save(shots + QStringLiteral("/light-calibration-joint-refused.png")));
    }
}
