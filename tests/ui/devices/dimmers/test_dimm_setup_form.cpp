// The newer dimmer setup window on the screen: every text found in both languages, the window as
// a user fills it fits a 1366 x 768 screen with no text cut; a dimmer channel's controls write
// its bytes and OK writes only that channel; the level command from the state group, the typed
// level taken over after 1500 ms; offline the state controls are disabled. With
// FENDRAL_SCREENSHOTS set (scripts/screenshots, under a real X server) the window is saved there.
#include "app/AppStart.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devices/ElementFactory.h"
#include "devices/dimmers/ui/DimmSetup2Form.h"
#include "model/AppSetup.h"
#include "model/Object.h"
#include "tests/support/FormsTest.h"
#include "tests/support/WaitFor.h"
#include "tests/unit/model_test_util.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

std::string HexOf(const TBytes &b)
{
    return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size())).toHex().toUpper().toStdString();
}

class DimmSetupFormTest : public TFormsTest {
protected:
    // A catalogue dimmer with firmware fw and one object per configuration (hex), named.
    static std::unique_ptr<TZRF8Element> Dimmer(int32_t id, int32_t fw, const std::vector<const char *> &cfgs)
    {
        auto e = Make(id, "Hall lights");
        e->IDNum = e->ObjNum = uint8_t(cfgs.size());
        e->CheckObjectCount(true, true, false);
        if (e->MemBase.Mem.size() < 48) {
            e->MemBase.Mem.resize(48, 0);
            e->MemBase.Length = 48;
        }
        e->MemBase.Mem[14] = uint8_t(fw >> 8);
        e->MemBase.Mem[15] = uint8_t(fw);
        e->MemBase.State = MemState::Read;
        e->MemOBJName.Mem.assign(size_t(32 * (1 + cfgs.size())), 0);
        e->MemOBJName.Length = int32_t(e->MemOBJName.Mem.size());
        e->NastavNazev(-1, QStringLiteral("Hall lights"));
        for (size_t i = 0; i < cfgs.size(); ++i) {
            TZRF8Object *o = e->ObjectOfIndex(int32_t(i));
            o->MemConfig = HexBytes(cfgs[i]);
            o->ObjType = o->MemConfig[0];
            o->MemConfigState = MemState::Read;
            o->MemState = {0, 60, 0, 0, 0, 0, 60};
            o->MemStateState = MemState::Read;
        }
        return e;
    }
};

TEST_F(DimmSetupFormTest, WindowFitsInBothLanguages)
{
    for (const char *language : {"CZ", "EN"}) {
        SCOPED_TRACE(language);
        Language(language);
        // A DALI dimmer of the third definition: four channels, the last two switched off, and its
        // controller.
        auto e = Dimmer(0x3A1234, 0x0516,
                        {"0480023314C80AC8000000", "04A0123300C80AC8000000", "04000233000000", "04000233000000",
                         "0880000000000F040000"});
        e->NastavNazev(0, QStringLiteral("Ceiling"));
        e->NastavNazev(1, QStringLiteral("Wall"));
        TDimmSetup2Form form(e.get(), true, 0, true);
        form.show();
        auto *tabs = W<QTabBar>(form, "KanalTabControl");
        // Channels 1 and 2, all states, the controller.
        ASSERT_EQ(tabs->count(), 4);
        EXPECT_EQ(tabs->tabData(3).toInt(), DimmTab::DaliController);
        EXPECT_TRUE(W<QPushButton>(form, "AdvanceBitBtn")->isVisible());
        W<QPushButton>(form, "AdvanceBitBtn")->click();
        EXPECT_EQ(tabs->count(), 6);
        EXPECT_TRUE(W<QComboBox>(form, "DeviceMapCombo")->isVisible());
        tabs->setCurrentIndex(0);
        EXPECT_TRUE(W<QGroupBox>(form, "DaliAdresaGroup")->isVisible());
        form.ObjReadTimerTimer();
        Check(form, "channel page");
        if (QLatin1String(language) == QLatin1String("EN"))
            Shot(form, "dimmer-setup.png");
        for (int t : {4, 5}) {
            tabs->setCurrentIndex(t);
            form.ObjReadTimerTimer();
            Check(form, t == 4 ? "all states" : "controller");
            if (t == 5) { // the gear panel shows a cell per short address
                EXPECT_EQ(W<QWidget>(form, "CGErrPanel")->findChildren<QToolButton *>().size(), 64);
            }
        }
        W<QPushButton>(form, "CancelButton")->click();
    }
}

// A V3 dimmer output: the minimum level, the curve option and keeping the level after a power
// failure through the widgets; OK writes channel 1 only.
TEST_F(DimmSetupFormTest, ChannelControlsWriteTheirBytesAndOkWritesOnlyThatChannel)
{
    auto e = Dimmer(0x320100, 0x0500, {"0380D52328140578000000", "0380D52328140578000000"});
    TDimmSetup2Form form(e.get(), false, 0, true);
    form.show();
    auto *min = W<QComboBox>(form, "MinLevelCombo");
    const int i = min->findData(60);
    ASSERT_GE(i, 0);
    min->setCurrentIndex(i);
    emit min->activated(i);
    W<QRadioButton>(form, "Mode27RadioGroup0")->click(); // linear
    W<QCheckBox>(form, "PwrOnBox")->click();
    EXPECT_FALSE(W<QComboBox>(form, "PWROnCombo")->isVisible());
    auto *rise = W<QComboBox>(form, "RiseTimeCombo");
    const int r = rise->findData(0xF00 + 5 * 16);
    ASSERT_GE(r, 0);
    rise->setCurrentIndex(r);
    emit rise->activated(r);
    // Offline the state controls are disabled.
    EXPECT_FALSE(W<QToolButton>(form, "GoLevelButton")->isEnabled());
    W<QPushButton>(form, "OKButton")->click();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(HexOf(e->ObjectOfIndex(0)->MemConfig), "03A055533C3C0578000000");
    EXPECT_EQ(e->ObjectOfIndex(0)->MemConfigState, MemState::Changed);
    EXPECT_EQ(e->ObjectOfIndex(1)->MemConfigState, MemState::Read);
}

// The state group: the typed level is taken over after 1500 ms, Enter sends it; a double click
// on "100 %" sends full level; Cancel leaves the configuration alone.
TEST_F(DimmSetupFormTest, LevelCommandsFromTheStateGroup)
{
    auto e = Dimmer(0x320100, 0x0500, {"0380D52328140578000000"});
    TDimmSetup2Form form(e.get(), true, 0, true);
    form.show();
    TZRF8Object *o = e->ObjectOfIndex(0);
    auto *edit = W<QLineEdit>(form, "NewLevelEdit");
    ASSERT_TRUE(W<QToolButton>(form, "GoLevelButton")->isEnabled());
    edit->setText(QStringLiteral("37,3"));
    emit edit->textEdited(edit->text());
    EXPECT_TRUE(form.EditNewLevelTimer()->isActive());
    EXPECT_EQ(form.EditNewLevelTimer()->interval(), 1500);
    // The end of the pause itself takes the typed level.
    ASSERT_TRUE(WaitFor([&] { return !form.EditNewLevelTimer()->isActive(); }, kWaitHangGuardMs));
    EXPECT_EQ(W<QSlider>(form, "ActLevelBar")->value(), 75);
    W<QToolButton>(form, "GoLevelButton")->click();
    EXPECT_EQ(HexOf(o->CMD), "03034B33");
    EXPECT_EQ(o->MemStateState, 64);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(W<QLabel>(form, "FullLevelLabel"), &dbl);
    EXPECT_EQ(HexOf(o->CMD), "0303C833");
    W<QPushButton>(form, "CancelButton")->click();
    EXPECT_EQ(o->MemConfigState, MemState::Read);
}

} // namespace

namespace {

// A power dimmer with the service flag: Advance puts its diagnostics over the channel page, the
// grid shows the sixteen words of the configuration memory and the check list the state word's
// bits; the status reads the error word.
TEST_F(DimmSetupFormTest, PowerDimmerDiagnosticsShowTheConfigurationWords)
{
    const uint32_t saved = AppSetup.DbgFcnEn;
    AppSetup.DbgFcnEn = DBGFCN_ADVANCED;
    auto e = Dimmer(0x280100, 0x0404, {"05800233000100"});
    e->MemConfig.Mem.assign(32, 0);
    e->MemConfig.Length = 32;
    e->MemConfig.Mem[10] = 0x11; // word 5, the dimmer state: bits 0, 4 and 15
    e->MemConfig.Mem[11] = 0x80;
    e->MemConfig.State = MemState::Read;
    e->ObjectOfIndex(0)->MemState = {0x03, 100, 0, 0, 0};
    {
        TDimmSetup2Form form(e.get(), false, 0, false);
        form.show();
        auto *advance = W<QPushButton>(form, "AdvanceBitBtn");
        ASSERT_TRUE(advance->isVisible());
        EXPECT_FALSE(W<QGroupBox>(form, "DimmGroupBox")->isVisible());
        advance->click();
        EXPECT_TRUE(W<QGroupBox>(form, "DimmGroupBox")->isVisible());
        EXPECT_FALSE(W<QGroupBox>(form, "ChannelGroup")->isVisible());
        auto *grid = W<QTableWidget>(form, "DimmStringGrid");
        ASSERT_GE(grid->rowCount(), 16);
        ASSERT_NE(grid->item(5, 2), nullptr);
        EXPECT_EQ(grid->item(5, 2)->text(), QStringLiteral("DimmerState"));
        EXPECT_EQ(grid->item(5, 1)->text(), QStringLiteral("0x8011"));
        auto *bits = W<QListWidget>(form, "DimmCheckListBox");
        ASSERT_EQ(bits->count(), 16);
        for (int b = 0; b < 16; ++b)
            EXPECT_EQ(bits->item(b)->checkState() == Qt::Checked, b == 0 || b == 4 || b == 15) << b;
        // State bits 1-0 = 3: an error with the error word (bytes 10-11) in brackets.
        form.ObjReadTimerTimer();
        EXPECT_TRUE(W<QLabel>(form, "StatusLabel")->text().contains(QStringLiteral("(8011,")))
            << W<QLabel>(form, "StatusLabel")->text().toStdString();
        Check(form, "diagnostics");
        W<QPushButton>(form, "CancelButton")->click();
    }
    AppSetup.DbgFcnEn = saved;
}

} // namespace

namespace {

// The DALI address button asks first (the device's type in the question); No sends nothing, Yes
// sends the assignment of the page's channel and, with a controller, warns to check the lamps.
TEST_F(DimmSetupFormTest, DaliAddressButtonAsksThenAssignsTheChannelsAddress)
{
    auto e = Dimmer(0x3A1234, 0x0516, {"0480023314C80AC8000000", "0480023314C80AC8000000", "0880000000000F040000"});
    TDimmSetup2Form form(e.get(), true, 1, true);
    form.show();
    auto *assign = W<QPushButton>(form, "DaliAdresaButton");
    ASSERT_TRUE(assign->isVisible());
    ASSERT_TRUE(assign->isEnabled());
    TZRF8Object *o = e->ObjectOfIndex(1);
    prompt_.Queue(TPromptAnswer::No);
    assign->click();
    EXPECT_TRUE(o->CMD.empty());
    ASSERT_FALSE(prompt_.Calls().empty());
    EXPECT_FALSE(prompt_.Calls().back().text.contains(QStringLiteral("%model")));
    prompt_.Queue(TPromptAnswer::Yes);
    prompt_.Queue(TPromptAnswer::Ok);
    assign->click();
    EXPECT_EQ(HexOf(o->CMD), "04FE92B280");
    EXPECT_EQ(prompt_.Calls().back().kind, TPromptKind::Warning);
    EXPECT_TRUE(prompt_.Calls().back().text.contains(QStringLiteral(">>>> ")));
    EXPECT_FALSE(assign->isEnabled()); // until the device reports the end
    W<QPushButton>(form, "CancelButton")->click();
}

} // namespace
