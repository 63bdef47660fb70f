// The second-generation light sensor's setup window against corvane-sim through the program's
// real kernels and command engine, on the four-regulator sensors of the fixture building:
// a motion-sensor profile and regulator 2's set-point chosen through the widgets, OK writes only
// the motion sensor's and regulator 2's configuration, which the simulated device then holds and
// the program reads back after a restart; a command composed on the state page turns regulator 1
// to normal and the page shows it; a template saved on one sensor is applied to the other and
// written. With FENDRAL_SCREENSHOTS set (under a real X server) the state page is saved there.
#include "devconfig/ReceiverState.h"
#include "devices/lightreg/TrVz2SetupModel.h"
#include "devices/lightreg/ui/TrVz2CmdForm.h"
#include "devices/lightreg/ui/TrVz2DevPanel.h"
#include "devices/lightreg/ui/TrVz2SetupForm.h"
#include "devices/lightreg/ui/TrVz2StatePage.h"
#include "model/AppSetup.h"
#include "model/DeviceTemplates.h"
#include "tests/sim/SimDeviceSession.h"
#include "tests/support/Screenshot.h"
#include "tests/support/SimWindowFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace {

constexpr int32_t kHall = 0x9E0030, kOffice = 0x9E0040;
constexpr const char *kBuilding = FENDRAL_SOURCE_DIR "/tests/fixtures/lightsensor4_building.xml";

class TrVz2SetupSim : public TSimWindowTest {
protected:
    TrVz2SetupSim() : TSimWindowTest(kBuilding) {}
    bool InProcess() const override { return true; }
    void TearDown() override
    {
        AppSetup.DbgMode = false;
        DeviceTemplateList().clear();
        TSimWindowTest::TearDown();
    }

    sim::SimObject SimObj(int32_t id, int index)
    {
        auto *d = dynamic_cast<sim::SimSessionDevice *>(Air()->Device(id));
        EXPECT_NE(d, nullptr);
        return d ? d->Object(index) : sim::SimObject{};
    }
    static std::vector<TBytes> Configs(const TZRF8Element *e)
    {
        std::vector<TBytes> all;
        for (const TZRF8Object *o = e->Objects; o; o = o->Dalsi)
            all.push_back(o->MemConfig);
        return all;
    }
    static void Choose(QComboBox *c, int index)
    {
        ASSERT_GE(index, 0);
        c->setCurrentIndex(index);
        emit c->activated(index);
    }
    // Another item than the one shown.
    static int Other(const QComboBox *c) { return c->currentIndex() == 0 ? 1 : 0; }
    static QString Cell(QTableWidget *g, int row, int column)
    {
        const QTableWidgetItem *i = g->item(row, column);
        return i ? i->text() : QString();
    }
};

} // namespace

TEST_F(TrVz2SetupSim, ProfileAndRegulatorTwoSetPointWriteOnlyTheirObjects)
{
    TZRF8Element *e = ConnectAndRead(kHall);
    ASSERT_NE(e, nullptr);
    const std::vector<TBytes> before = Configs(e);
    const TBytes base = e->MemBase.Mem;
    std::vector<TBytes> expect;
    {
        TTRVZ2SetupForm form(e, true, 0);
        form.show();
        // The motion-sensor profile on the settings page.
        form.PageControl()->setCurrentWidget(form.Sheet(TTrVz2Page::Element));
        auto *pir = W<QComboBox>(form, "DevProfilePirCombo");
        ASSERT_GT(pir->count(), 1);
        Choose(pir, Other(pir));
        // Regulator 2's set-point on its tab, where the regulator page now stands.
        form.PageControl()->setCurrentWidget(form.Sheet(TTrVz2Page::Reg2));
        QApplication::processEvents();
        ASSERT_EQ(form.RegSheetTag(), 1);
        auto *setPoint = W<QComboBox>(form, "RegliSetPointNormalCombo");
        ASSERT_TRUE(setPoint->isVisible());
        ASSERT_GT(setPoint->count(), 1);
        const uint8_t wantedBefore = form.Model().NastaveniRegLi[1][7]; // configuration byte 6: normal level
        Choose(setPoint, Other(setPoint));
        ASSERT_NE(form.Model().NastaveniRegLi[1][7], wantedBefore);
        TTrVz2SetupModel &m = form.Model();
        ASSERT_TRUE(m.ChangeObjPIR);
        ASSERT_TRUE(m.ChangeObjRegLiX[1]);
        // What OK is to write: configuration bytes 1 on of those two shadows.
        expect = before;
        for (size_t k = 1; k < expect[0].size(); ++k)
            expect[0][k] = m.NastaveniPIR[k + 1];
        for (size_t k = 1; k < expect[3].size(); ++k)
            expect[3][k] = m.NastaveniRegLi[1][k + 1];
        ASSERT_NE(expect, before);
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_EQ(Configs(e), expect);
    for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
        EXPECT_EQ(o->MemConfigState, o->Index == 0 || o->Index == 3 ? MemState::Changed : MemState::Read) << o->Index;
    EXPECT_EQ(e->MemBase.Mem, base);
    ASSERT_TRUE(WriteAndWait(e));
    for (int index = 0; index < 7; ++index)
        EXPECT_EQ(SimObj(kHall, index).config, expect[size_t(index)]) << index;

    StopProgram();
    StartProgram();
    TZRF8Element *again = ConnectAndRead(kHall);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Configs(again), expect);
}

TEST_F(TrVz2SetupSim, ComposedCommandTurnsRegulatorOneToNormalOnTheStatePage)
{
    TZRF8Element *e = ConnectAndRead(kHall);
    ASSERT_NE(e, nullptr);
    // Opened on the state page: the states are read at once.
    TTRVZ2SetupForm form(e, true, 100);
    form.resize(1000, 700);
    form.show();
    TTrVz2StatePage *page = form.findChild<TTrVz2StatePage *>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(form.PageControl()->currentWidget(), form.Sheet(TTrVz2Page::State));
    auto *grid = W<QTableWidget>(form, "StateRegGrid");
    auto *read = W<QPushButton>(form, "ReadStateButton");
    auto *go1 = W<QPushButton>(form, "ControlGoButton");
    EXPECT_FALSE(read->isEnabled()) << "the read at opening is under way";
    ASSERT_TRUE(PumpWindow(
        form, [&] { return read->isEnabled(); }, kWaitHangGuardMs));
    EXPECT_EQ(grid->columnCount(), 3); // two regulators in use
    EXPECT_EQ(Cell(grid, 2, 1), LngText(QStringLiteral("Regli/State/ModeNormal")));
    EXPECT_TRUE(W<QLabel>(form, "StateBottonWarningLabel")->text().isEmpty());

    for (const auto &[button, mode, path] : {std::tuple{"SetModeLowBtn", 1, "Regli/State/ModeLow"},
                                             std::tuple{"SetModeNormalBtn", 2, "Regli/State/ModeNormal"}}) {
        SCOPED_TRACE(button);
        const QString modeText = LngText(QString::fromLatin1(path));
        const char *name = button;
        page->RunComposer = [name](TTRVZ2CmdForm &cmd) {
            cmd.Prepare();
            auto *b = cmd.findChild<QAbstractButton *>(QLatin1String(name));
            if (!b)
                return 2;
            b->click();
            return cmd.result() == QDialog::Accepted ? 1 : 2;
        };
        go1->click();
        ASSERT_TRUE(PumpWindow(
            form,
            [&] { return e->ObjectOfIndex(2)->MemStateState == ObjRequest::StateRead && Cell(grid, 2, 1) == modeText; },
            kWaitHangGuardMs));
        EXPECT_EQ(SimObj(kHall, 2).state[0] & 0x07, mode);
        EXPECT_EQ(SimObj(kHall, 3).state[0] & 0x07, 0x06) << "regulator 2 stays automatic at normal level";
    }
    EXPECT_EQ(Cell(grid, 1, 1), LngText(QStringLiteral("Regli/State/ModeManual")));
    SaveShot(form, "light-sensor-state.png");
    W<QPushButton>(form, "CancelButton")->click();
    EXPECT_EQ(e->ObjectOfIndex(2)->MemConfigState, MemState::Read) << "commands change no configuration";
}

TEST_F(TrVz2SetupSim, TemplateSavedOnOneSensorIsAppliedToTheOther)
{
    AppSetup.DbgMode = true;
    const std::vector<TZRF8Element *> d = ConnectAndRead({kHall, kOffice});
    ASSERT_EQ(d.size(), 2u);
    TZRF8Element *hall = d[0], *office = d[1];
    const std::vector<TBytes> hallConfigs = Configs(hall);
    ASSERT_NE(Configs(office)[2], hallConfigs[2]);
    {
        TTRVZ2SetupForm form(hall, true, 0);
        form.show();
        form.findChild<TTrVz2DevPanel *>()->InputQuery = [](const QString &, const QString &, QString &text) {
            text = QStringLiteral("Hall");
            return true;
        };
        auto *templates = W<QComboBox>(form, "TemplateCombo");
        ASSERT_TRUE(templates->isVisible());
        Choose(templates, 0);
        EXPECT_EQ(templates->count(), 2);
        W<QPushButton>(form, "CancelButton")->click();
    }
    ASSERT_EQ(DeviceTemplateList().size(), 1);
    EXPECT_TRUE(DeviceTemplateList()[0].startsWith("Template9E01;(Hall);OC0=4390020C00000400;"));
    {
        TTRVZ2SetupForm form(office, true, 0);
        form.show();
        auto *templates = W<QComboBox>(form, "TemplateCombo");
        ASSERT_EQ(templates->count(), 2);
        EXPECT_EQ(templates->itemText(1), "Hall");
        Choose(templates, 1);
        // The sensor's regulators 2 to 4 are not in the template: the window says so.
        ASSERT_FALSE(prompt_.Calls().empty());
        EXPECT_EQ(prompt_.Calls().back().text,
                  LngText(QStringLiteral("LightTemplates/Used")) + QLatin1Char('\n') +
                      LngText(QStringLiteral("LightTemplates/RegliLeftN")).replace(QStringLiteral("%n"), "4"));
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_EQ(Configs(office)[2], hallConfigs[2]);
    EXPECT_EQ(office->ObjectOfIndex(3)->MemConfigState, MemState::Read);
    ASSERT_TRUE(WriteAndWait(office));
    EXPECT_EQ(SimObj(kOffice, 2).config, hallConfigs[2]);
    EXPECT_EQ(SimObj(kOffice, 0).config, hallConfigs[0]);
    EXPECT_EQ(SimObj(kOffice, 1).config, hallConfigs[1]);
}
