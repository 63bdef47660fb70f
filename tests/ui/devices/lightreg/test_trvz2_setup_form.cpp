// The second-generation light sensor's setup window, offscreen over a catalogue sensor with four
// regulators and a DALI controller: the pages in tab order with the regulator page standing in
// for the placeholder of the regulator being edited, the first page by the start index, the load
// warnings and the timed list of the showing, the device profiles writing the shadows through
// their combo boxes and buttons, Esc and Cancel putting the DALI controller back, and a window
// that fits a small screen in both languages.
#include "app/AppStart.h"
#include "devconfig/ElementSetup.h"
#include "devices/dali/DaliAC.h"
#include "devices/lightreg/ui/TrVz2ProfileGroup.h"
#include "devices/lightreg/ui/TrVz2SetupForm.h"
#include "model/AppSetup.h"
#include "model/DeviceTemplates.h"
#include "tests/support/FormsTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QInputDialog>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

constexpr int32_t kSensor = 0x9E0030;

class TrVz2SetupFormTest : public TFormsTest {
protected:
    void SetUp() override
    {
        TFormsTest::SetUp();
        e_ = Make(kSensor, "Hall");
        // Regulators 1 and 2 in use: regulation to light codes B0 / A0, and curves 2 / 3.
        Reg(2, {0x14, 0x94, 0x04, 0x00, 0x84, 0xA0, 0xB0});
        Reg(3, {0x14, 0x94, 0x04, 0x50, 0x84, 0x03, 0x02});
    }
    // The first configuration bytes of object index (the rest of its 22 stay).
    void Reg(int32_t index, std::initializer_list<uint8_t> bytes)
    {
        TBytes &cfg = e_->ObjectOfIndex(index)->MemConfig;
        ASSERT_GE(cfg.size(), 22u);
        std::copy(bytes.begin(), bytes.end(), cfg.begin());
    }
    // The visible tabs' object names in order.
    static QStringList Tabs(TTRVZ2SetupForm &f)
    {
        QStringList names;
        QTabWidget *tabs = f.PageControl();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i))
                names << tabs->widget(i)->objectName();
        return names;
    }
    static QString TabText(TTRVZ2SetupForm &f, QWidget *page)
    {
        return f.PageControl()->tabText(f.PageControl()->indexOf(page));
    }

    std::unique_ptr<TZRF8Element> e_;
};

TEST_F(TrVz2SetupFormTest, PagesInTabOrderWithTheRegulatorPageInItsPlaceholder)
{
    TTRVZ2SetupForm f(e_.get(), false, 3, nullptr);
    ASSERT_EQ(f.Model().PocetRegli, 4);
    ASSERT_EQ(f.Model().ActiveRegliCount(), 2);
    // Opened on regulator 2: the regulator page stands where its placeholder stood.
    EXPECT_EQ(f.PageControl()->currentWidget(), f.RegSheet());
    EXPECT_EQ(f.RegSheetTag(), 1);
    EXPECT_EQ(f.Model().VybranaRegli, 1);
    EXPECT_EQ(Tabs(f), (QStringList{"StateSheet", "ElementSheet", "PIRSheet", "LightSheet", "RegSheet1", "RegSheet"}));
    EXPECT_EQ(TabText(f, f.RegSheet()), QStringLiteral(" [2]"));
    EXPECT_EQ(TabText(f, f.Sheet(TTrVz2Page::Reg1)), QStringLiteral("Regulator [1]"));
    EXPECT_EQ(TabText(f, f.Sheet(TTrVz2Page::State)), LngText(QStringLiteral("Config/StateControl")));
    EXPECT_EQ(TabText(f, f.Sheet(TTrVz2Page::PIR)), QStringLiteral("Motion sensor"));

    // Choosing placeholder [1] moves the regulator page there.
    f.PageControl()->setCurrentWidget(f.Sheet(TTrVz2Page::Reg1));
    EXPECT_EQ(f.PageControl()->currentWidget(), f.RegSheet());
    EXPECT_EQ(f.RegSheetTag(), 0);
    EXPECT_EQ(f.Model().VybranaRegli, 0);
    EXPECT_EQ(Tabs(f), (QStringList{"StateSheet", "ElementSheet", "PIRSheet", "LightSheet", "RegSheet", "RegSheet2"}));
    EXPECT_EQ(TabText(f, f.RegSheet()), QStringLiteral("Regulator [1]"));

    // The showing's steps, timed in a fixed form, for developers only.
    const QStringList steps = f.LoadSteps();
    ASSERT_EQ(steps.size(), 11);
    const QRegularExpression form(QStringLiteral("^\\[\\d+ ms\\] \\+\\d+ ms >> (.*)$"));
    QStringList names;
    for (const QString &s : steps) {
        const QRegularExpressionMatch match = form.match(s);
        EXPECT_TRUE(match.hasMatch()) << s.toStdString();
        names << match.captured(1);
    }
    EXPECT_EQ(names, (QStringList{"Start", "Texts - repeater, general", "Texts - repeater, group list",
                                  "Texts - DALI settings", "Texts - state and profiles", "Texts - PIR settings",
                                  "Texts - LIGHT settings", "Texts - REGLI settings", "Languages", "Graphics updates",
                                  "Done"}));
    auto *log = W<QListWidget>(f, "LogList");
    ASSERT_TRUE(log);
    EXPECT_EQ(log->count(), 11);
    EXPECT_FALSE(log->isVisibleTo(&f));
}

// An installer working the regulator page by keyboard keeps the focus on the control just
// edited, although the window rearranges the regulator tabs after every edit.
TEST_F(TrVz2SetupFormTest, AnEditOnTheRegulatorPageKeepsTheKeyboardFocus)
{
    TTRVZ2SetupForm f(e_.get(), false, 2, nullptr);
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    ASSERT_EQ(f.PageControl()->currentWidget(), f.RegSheet());
    auto *hyst = W<QComboBox>(f, "RegliHysterezeCombo");
    ASSERT_TRUE(hyst && hyst->isVisible());
    hyst->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), hyst);
    const int next = (hyst->currentIndex() + 1) % hyst->count();
    hyst->setCurrentIndex(next);
    emit hyst->activated(next);
    EXPECT_TRUE(f.Model().ChangeObjRegLiX[0]);
    EXPECT_EQ(f.PageControl()->currentWidget(), f.RegSheet());
    EXPECT_EQ(QApplication::focusWidget(), hyst);
}

TEST_F(TrVz2SetupFormTest, FirstPageByTheStartIndex)
{
    struct Case {
        int32_t start;
        const char *page;
        int32_t regTag;
    } cases[] = {
        {0, "PIRSheet", -1},
        {1, "LightSheet", -1},
        {2, "RegSheet", 0},
        {3, "RegSheet", 1},
        // Regulator 4 is not in use: the last one in use is shown.
        {5, "RegSheet", 1},
        {7, "ElementSheet", -1},
        {99, "ElementSheet", -1},
        {150, "StateSheet", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start);
        TTRVZ2SetupForm f(e_.get(), false, c.start, nullptr);
        EXPECT_EQ(f.PageControl()->currentWidget()->objectName(), QString::fromLatin1(c.page));
        if (c.regTag >= 0) {
            EXPECT_EQ(f.RegSheetTag(), c.regTag);
        }
    }
}

TEST_F(TrVz2SetupFormTest, ProfilesWriteTheShadowsAndMoveTheTabs)
{
    TTRVZ2SetupForm f(e_.get(), false, 7, nullptr);
    TTrVz2SetupModel &m = f.Model();
    const TBytes daliBefore = m.DaliAC()->DaliACObject->MemConfig;

    // The regulation profiles of the regulators in use; the others hidden.
    auto *mode0 = W<QComboBox>(f, "DevProfileReg0ModeCombo");
    auto *mode1 = W<QComboBox>(f, "DevProfileReg1ModeCombo");
    ASSERT_TRUE(mode0 && mode1);
    EXPECT_EQ(mode0->currentText(), QStringLiteral("Light regulation (512 lx; 256 lx)"));
    EXPECT_EQ(mode1->currentText(), QStringLiteral("Curves 2N/2L; own light sensor"));
    EXPECT_TRUE(W<QWidget>(f, "DevProfileReg1ModePanel")->isVisibleTo(&f));
    EXPECT_FALSE(W<QWidget>(f, "DevProfileReg2ModePanel")->isVisibleTo(&f));
    EXPECT_TRUE(W<QRadioButton>(f, "DevProfileRegCount2Box")->isChecked());

    // Regulator 1 to fixed outputs through its combo, as a user picks an item.
    const int fixed = mode0->findData(QVariant::fromValue(0x3AC83CF4u));
    ASSERT_GE(fixed, 0);
    mode0->setCurrentIndex(fixed);
    emit mode0->activated(fixed);
    EXPECT_EQ(m.NastaveniRegLi[0][4], 0xA0); // both levels fixed
    EXPECT_EQ(m.NastaveniRegLi[0][7], 200);
    EXPECT_EQ(m.NastaveniRegLi[0][6], 60);
    EXPECT_EQ(m.ChangeObjRegLiX, (std::array<bool, 4>{true, false, false, false}));
    EXPECT_EQ(mode0->currentText(), QStringLiteral("Fixed outputs (100 %; 30.0 %)"));

    // Three regulators in use with "+": a third tab, its profile panel, the DALI outputs.
    W<QPushButton>(f, "DevProfileRegCountIncBtn")->click();
    EXPECT_EQ(m.ActiveRegliCount(), 3);
    EXPECT_TRUE(W<QRadioButton>(f, "DevProfileRegCount3Box")->isChecked());
    EXPECT_TRUE(W<QWidget>(f, "DevProfileReg2ModePanel")->isVisibleTo(&f));
    EXPECT_TRUE(m.ChangeObjRegLiX[2]);
    QTabWidget *tabs = f.PageControl();
    EXPECT_TRUE(tabs->isTabVisible(tabs->indexOf(f.Sheet(TTrVz2Page::Reg3))));
    EXPECT_FALSE(tabs->isTabVisible(tabs->indexOf(f.Sheet(TTrVz2Page::Reg4))));
    // The count radio button "0": no regulator in use, no regulator tab.
    W<QRadioButton>(f, "DevProfileRegCount0Box")->click();
    EXPECT_EQ(m.ActiveRegliCount(), 0);
    for (QWidget *sheet : {f.RegSheet(), f.Sheet(TTrVz2Page::Reg1), f.Sheet(TTrVz2Page::Reg2)})
        EXPECT_FALSE(tabs->isTabVisible(tabs->indexOf(sheet))) << sheet->objectName().toStdString();

    // The motion-sensor profile: on only, transmitting motion, time and light set here.
    auto *pir = W<QComboBox>(f, "DevProfilePirCombo");
    ASSERT_TRUE(pir);
    const int onOnly = pir->findData(QVariant::fromValue(0x4300u));
    ASSERT_GE(onOnly, 0);
    pir->setCurrentIndex(onOnly);
    emit pir->activated(onOnly);
    EXPECT_TRUE(m.ChangeObjPIR);
    EXPECT_EQ(m.NastaveniPIR[2] & 0x90, 0x90);
    EXPECT_EQ(m.NastaveniPIR[3] & 0x20, 0x00);

    // The controller's power-on mode changes its configuration at once.
    auto *ponMode = W<QComboBox>(f, "DaliPOnModeCombo");
    ASSERT_TRUE(ponMode);
    ASSERT_GE(ponMode->count(), 2);
    const int other = ponMode->currentIndex() == 1 ? 2 : 1;
    ponMode->setCurrentIndex(other);
    emit ponMode->activated(other);
    EXPECT_TRUE(m.ChangeObjDaliAC);
    EXPECT_NE(m.DaliAC()->DaliACObject->MemConfig, daliBefore);

    // Esc cancels: the element keeps its configurations and the DALI controller its own.
    const TBytes reg0 = e_->ObjectOfIndex(2)->MemConfig;
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&f, &esc);
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(e_->ObjectOfIndex(2)->MemConfig, reg0);
    EXPECT_EQ(m.DaliAC()->DaliACObject->MemConfig, daliBefore);
}

TEST_F(TrVz2SetupFormTest, LoadWarningsAreShownAndTheWindowFitsInBothLanguages)
{
    // A second-layout regulator two bytes too long.
    e_->ObjectOfIndex(4)->MemConfig.resize(24, 0);
    {
        TTRVZ2SetupForm f(e_.get(), false, 7, nullptr);
        ASSERT_EQ(prompt_.Calls().size(), 1u);
        EXPECT_EQ(prompt_.Calls()[0].kind, TPromptKind::Warning);
        EXPECT_EQ(prompt_.Calls()[0].caption, LngText(QStringLiteral("OBJTypes/OBJType14")));
        EXPECT_EQ(prompt_.Calls()[0].text, LngText(QStringLiteral("Messages/InvalidObjCfg")));
        EXPECT_FALSE(prompt_.Calls()[0].text.contains(QStringLiteral("???")));
        EXPECT_TRUE(f.windowTitle().contains(QStringLiteral("9E0030"))) << f.windowTitle().toStdString();
        EXPECT_TRUE(W<QWidget>(f, "DALICfgGroup")->isVisibleTo(&f)); // the sensor has a DALI controller
        EXPECT_FALSE(W<QWidget>(f, "AdvanceBitBtn")->isVisibleTo(&f));
        f.show();
        Check(f, "English");
        Shot(f, "light-sensor-setup.png");
    }
    Language("CZ");
    TTRVZ2SetupForm f(e_.get(), false, 7, nullptr);
    f.show();
    Check(f, "Czech");
    Language("EN");
}

// The settings page's DALI box: the controller's power-on controls, filled and captioned, for a
// sensor with a controller object; a sensor whose firmware knows DALI but that has no controller
// object (the two-regulator sensor) shows no check box without a caption and no empty lists.
TEST_F(TrVz2SetupFormTest, DaliBoxShowsThePowerOnControlsOnlyWithAController)
{
    {
        TTRVZ2SetupForm f(e_.get(), false, 7, nullptr); // on the settings page
        ASSERT_EQ(f.PageControl()->currentWidget(), f.Sheet(TTrVz2Page::Element));
        auto *smart = W<QCheckBox>(f, "DaliPOnSmartBox");
        ASSERT_TRUE(smart->isVisibleTo(&f));
        EXPECT_FALSE(smart->text().isEmpty());
        EXPECT_FALSE(W<QComboBox>(f, "DaliPOnModeCombo")->currentText().isEmpty());
    }
    const std::unique_ptr<TZRF8Element> bare = Make(0x9E1020, "Lab");
    TTRVZ2SetupForm f(bare.get(), false, 7, nullptr);
    ASSERT_EQ(f.PageControl()->currentWidget(), f.Sheet(TTrVz2Page::Element));
    ASSERT_TRUE(f.Model().HasFeature(0x8000000));
    ASSERT_TRUE(!f.Model().DaliAC() || !f.Model().DaliAC()->HasDaliACObj());
    EXPECT_FALSE(W<QWidget>(f, "DaliPOnSmartBox")->isVisibleTo(&f));
    EXPECT_FALSE(W<QWidget>(f, "DaliPOnLevelGroup")->isVisibleTo(&f));
    for (QComboBox *c : W<QWidget>(f, "DALICfgGroup")->findChildren<QComboBox *>())
        EXPECT_FALSE(c->isVisibleTo(&f)) << c->objectName().toStdString();
}

// The retransmitter as one 24-bit word: a word whose low 18 bits no list item has stands as the
// list's second item, the box and the list keep the bits they do not own, and OK writes the word
// so edited.
TEST_F(TrVz2SetupFormTest, RetransmitterWordNoItemNamesIsShownAndKeptThroughTheBoxAndTheList)
{
    auto put = [this](uint32_t word) {
        e_->MemBase.Mem[29] = uint8_t(word >> 16);
        e_->MemBase.Mem[30] = uint8_t(word >> 8);
        e_->MemBase.Mem[31] = uint8_t(word);
    };
    auto word = [this] {
        return (uint32_t(e_->MemBase.Mem[29]) << 16) | (e_->MemBase.Mem[30] << 8) | e_->MemBase.Mem[31];
    };
    ASSERT_GT(e_->MemBase.Usable(), 31);
    put(0x427D00);
    {
        TTRVZ2SetupForm f(e_.get(), false, 7, nullptr);
        f.show();
        ASSERT_TRUE(W<QWidget>(f, "RetrGroup")->isVisible());
        auto *combo = W<QComboBox>(f, "RetrGroupCombo");
        ASSERT_NE(combo, nullptr);
        EXPECT_TRUE(combo->isEnabled());
        EXPECT_EQ(combo->currentIndex(), 1);
        EXPECT_EQ(combo->currentText(), TZRF8Element::RetrConfigToStr(0x427D00, true));
        EXPECT_TRUE(combo->itemText(0).endsWith(LngText(QStringLiteral("RetrSens/Factory"))));
        EXPECT_TRUE(W<QAbstractButton>(f, "RetrActiveBox")->isChecked());
        for (const char *name : {"RetrAutoBox", "RetrGroupEdit", "RetrI1Radio"})
            EXPECT_FALSE(W<QWidget>(f, name)->isVisible()) << name;
    }
    put(0x800123);
    {
        TTRVZ2SetupForm f(e_.get(), false, 7, nullptr);
        f.show();
        auto *combo = W<QComboBox>(f, "RetrGroupCombo");
        ASSERT_NE(combo, nullptr);
        auto *active = W<QAbstractButton>(f, "RetrActiveBox");
        EXPECT_FALSE(active->isChecked());
        EXPECT_FALSE(combo->isEnabled());
        EXPECT_EQ(combo->currentIndex(), 1);
        active->click();
        EXPECT_EQ(f.Model().Base.RetrWord, 0x420123u);
        EXPECT_TRUE(combo->isEnabled());
        EXPECT_EQ(combo->currentIndex(), 1);
        EXPECT_GT(combo->count(), 6000);
        // Group 9, the second retransmitter.
        const int row = combo->findData(RetrItemValue(9, 1));
        ASSERT_GT(row, 1);
        combo->setCurrentIndex(row);
        emit combo->activated(row);
        EXPECT_EQ(f.Model().Base.RetrWord, 0x42012Au);
        W<QPushButton>(f, "OKButton")->click();
        ASSERT_EQ(f.result(), QDialog::Accepted);
    }
    EXPECT_EQ(word(), 0x42012Au);
    EXPECT_EQ(e_->MemBase.State, MemState::Changed);
}

// The developer panel widens the window, which stays on its screen with OK and Cancel; hidden
// again, the window has its width from before.
TEST_F(TrVz2SetupFormTest, DeveloperPanelWidensTheWindowOnItsScreenAndHidingItNarrowsItBack)
{
    AppSetup.DbgMode = true;
    TTRVZ2SetupForm f(e_.get(), false, 7, nullptr);
    f.show();
    QApplication::processEvents();
    const QRect avail = f.screen()->availableGeometry();
    f.move(avail.left() + 300, avail.top());
    const int width = f.width();
    auto *advance = W<QPushButton>(f, "AdvanceBitBtn");
    ASSERT_TRUE(advance->isVisible());
    advance->click();
    QApplication::processEvents();
    EXPECT_TRUE(W<QWidget>(f, "DebugPravyPanel")->isVisible());
    EXPECT_GT(f.width(), width);
    const QRect frame = f.frameGeometry();
    EXPECT_TRUE(frame.right() <= avail.right() || frame.left() == avail.left())
        << frame.left() << ".." << frame.right() << " on " << avail.left() << ".." << avail.right();
    advance->click();
    QApplication::processEvents();
    EXPECT_FALSE(W<QWidget>(f, "DebugPravyPanel")->isVisible());
    EXPECT_EQ(f.width(), width);
    AppSetup.DbgMode = false;
}

// "New templates" in the window's template list asks for the description in a box of its own
// before it makes anything; cancelled, nothing is made.
TEST_F(TrVz2SetupFormTest, NewTemplateAsksForItsDescriptionFirst)
{
    AppSetup.DbgMode = true;
    DeviceTemplateList().clear();
    TTRVZ2SetupForm f(e_.get(), false, 7, nullptr);
    f.show();
    QStringList asked;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QInputDialog *>(w); d && d->isVisible()) {
                asked << d->windowTitle();
                d->reject();
            }
    });
    poll.start();
    auto *templates = W<QComboBox>(f, "TemplateCombo");
    ASSERT_TRUE(templates->isVisible());
    templates->setCurrentIndex(0);
    emit templates->activated(0);
    poll.stop();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Creating new template")});
    EXPECT_TRUE(DeviceTemplateList().isEmpty()) << DeviceTemplateList().join(QLatin1Char('\n')).toStdString();
    AppSetup.DbgMode = false;
}

} // namespace
