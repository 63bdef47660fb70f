// The contact module's setup window and its two dialogs offscreen over a module of the catalogue:
// a pair shows as one row and the advanced switch stays on while a configuration needs it, Cancel
// writes nothing, the windows fit a small screen with no text cut or missing in either language,
// and the start-up installs the setup window for the kind.
#include "app/AppStart.h"
#include "app/ui/AppRun.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devconfig/DeviceWindows.h"
#include "devconfig/ElementSetup.h"
#include "devices/ElementFactory.h"
#include "devices/actuators/ui/TRnVEKInpAnalyseSetup.h"
#include "devices/actuators/ui/TRnVEKObjContactSetup.h"
#include "devices/actuators/ui/TRnVEKSetupForm.h"
#include "model/AppSetup.h"
#include "model/ElementList.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "model/ui/SenderPanels.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/FormsTest.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

QStringList VisibleTexts(QWidget *w)
{
    QStringList out{w->windowTitle()};
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
        if (b->isVisibleTo(w))
            out << b->text() << b->toolTip();
    for (QLabel *l : w->findChildren<QLabel *>())
        if (l->isVisibleTo(w))
            out << l->text() << l->toolTip();
    for (QGroupBox *g : w->findChildren<QGroupBox *>())
        if (g->isVisibleTo(w))
            out << g->title();
    return out;
}

class ContactFormsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPrompt(&prompt_);
        program_.Install();
        Language(LNG_CODE_EN);
        SetProjectElements(&project_);
        auto e = TZRF8InitElement::NewElement(0x860308, 0);
        ASSERT_NE(e, nullptr);
        e->Platny = true;
        e->ArrayIdent = ElementList::Real;
        e->CMDIMode = CMDIModes::Normal;
        e->MemBase.Mem[27] = 0x45;
        e->NastavNazev(-1, QStringLiteral("Hall"));
        e->NastavNazev(0, QStringLiteral("Front door"));
        module_ = project_.Add(std::move(e), false);
        // Inputs 3 and 4 a pair of buttons (M2), input 1 closed and active.
        module_->ObjectOfIndex(2)->MemConfig = {0x41, 0xC2, 0x00, 0x0B, 0, 0};
        module_->ObjectOfIndex(3)->MemConfig = {0x41, 0xD1, 0x00, 0x0B, 0, 0};
        module_->ObjectOfIndex(0)->MemState = {0x18, 0x01, 0x01, 0x00};
        savedDbg_ = AppSetup.DbgFcnEn;
    }
    void TearDown() override
    {
        AppSetup.DbgFcnEn = savedDbg_;
        SetProjectElements(nullptr);
        project_.Clear(TACType::acForce);
        SetPrompt(nullptr);
    }
    void Language(uint32_t code)
    {
        ASSERT_EQ(LngLoad(code, TLngFolders{QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}), code);
    }
    static void ExpectFits(QWidget &w)
    {
        SCOPED_TRACE(w.objectName().toStdString());
        EXPECT_LE(w.width(), 1366);
        EXPECT_LE(w.height(), 740);
        EXPECT_TRUE(CutTexts(w).isEmpty()) << CutTexts(w).join(QStringLiteral("; ")).toStdString();
        for (const QString &t : VisibleTexts(&w))
            EXPECT_FALSE(t.contains(QStringLiteral("???"))) << t.toStdString();
    }

    TFixtureKeysScope keys_;
    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt_;
    TZRF8Elements project_;
    TZRF8Element *module_ = nullptr;
    uint32_t savedDbg_ = 0;
};

TEST_F(ContactFormsTest, PairShowsAsOneRowAndCancelWritesNothing)
{
    const TBytes before = module_->ObjectOfIndex(5)->MemConfig;
    {
        TTRnVEKSetupForm form(module_, false, -1);
        form.show();
        EXPECT_EQ(W<QTabWidget>(form, "PageControl")->currentWidget(), W<QWidget>(form, "ElementSheet"));
        // The pair: input 3 only labelled, input 4's mode button covers both rows.
        EXPECT_FALSE(W<QToolButton>(form, "Obj2CfgTypeBtn")->isVisible());
        EXPECT_FALSE(W<QWidget>(form, "Obj2NameEdit")->isVisible());
        EXPECT_TRUE(W<QLabel>(form, "Obj2CfgInLabel")->isVisible());
        auto *pairBtn = W<QToolButton>(form, "Obj3CfgTypeBtn");
        EXPECT_EQ(pairBtn->text(), QStringLiteral("M2"));
        EXPECT_GE(pairBtn->height(), 2 * W<QToolButton>(form, "Obj1CfgTypeBtn")->height() - 4);
        EXPECT_FALSE(W<QWidget>(form, "Obj3CfgBevel")->isVisible());
        // Buttons in M2 need no advanced level: the switch is free and the event column hidden.
        EXPECT_TRUE(W<QPushButton>(form, "AdvanceBitBtn")->isEnabled());
        EXPECT_FALSE(W<QToolButton>(form, "Obj0CfgICSTypeBtn")->isVisible());
        W<QPushButton>(form, "AdvanceBitBtn")->click();
        EXPECT_TRUE(W<QToolButton>(form, "Obj0CfgICSTypeBtn")->isVisible());
        EXPECT_EQ(W<QToolButton>(form, "Obj0CfgICSTypeBtn")->text(), QStringLiteral("ON+OFF"));
        // An input dialog that changes input 6 to M2, then Cancel of the setup window.
        form.RunDialog = [](QDialog &d) {
            d.show();
            W<QToolButton>(d, "CfgTxType0M2Btn")->click();
            W<QPushButton>(d, "OKButton")->click();
            return d.result();
        };
        W<QToolButton>(form, "Obj5CfgTypeBtn")->click();
        EXPECT_EQ(W<QToolButton>(form, "Obj5CfgTypeBtn")->text(), QStringLiteral("M2"));
        W<QPushButton>(form, "CancelButton")->click();
    }
    EXPECT_EQ(module_->ObjectOfIndex(5)->MemConfig, before);
    EXPECT_NE(module_->ObjectOfIndex(5)->MemConfigState, MemState::Changed);
}

TEST_F(ContactFormsTest, ConfigurationNeedingTheAdvancedLevelKeepsItOn)
{
    module_->ObjectOfIndex(6)->MemConfig = {0x41, 0xD4, 0x81, 0x0B, 0, 0}; // normally closed
    TTRnVEKSetupForm form(module_, false, 100);
    form.show();
    EXPECT_EQ(W<QTabWidget>(form, "PageControl")->currentWidget(), W<QWidget>(form, "StateSheet"));
    EXPECT_TRUE(form.Model().AdvanceMode);
    EXPECT_FALSE(W<QPushButton>(form, "AdvanceBitBtn")->isEnabled());
    EXPECT_FALSE(W<QToolButton>(form, "Obj6CfgICSTypeBtn")->isHidden()); // its page is not shown
    // The state page: input 1 active and closed, sending ON1.
    form.StateTimerTimer();
    EXPECT_EQ(W<QLabel>(form, "Obj0stOutLabel")->text(), QStringLiteral("ON1"));
    EXPECT_EQ(W<QLabel>(form, "Obj0stNameLabel")->text(), QStringLiteral("Front door"));
    EXPECT_EQ(W<QLabel>(form, "Obj3stInputIndexLabel")->text(), QStringLiteral("IN4-OFF"));
    EXPECT_TRUE(W<QLabel>(form, "Obj2stNameLabel")->isHidden()); // the pair's source
    EXPECT_FALSE(W<QLabel>(form, "Obj3stNameLabel")->isHidden());
}

// Each input's name field stands inside its row's frame, clear of the frame's line, as the
// input's label does at the other end (a pair's one field inside the pair's frame).
void ExpectNamesInsideTheirRows(TTRnVEKSetupForm &setup)
{
    W<QTabWidget>(setup, "PageControl")->setCurrentWidget(W<QWidget>(setup, "ElementSheet"));
    QApplication::processEvents();
    int fields = 0;
    for (int i = 0; i < TZRF8ElementSetup::MaxObjects; ++i) {
        auto *edit = setup.findChild<QLineEdit *>(QStringLiteral("Obj%1NameEdit").arg(i));
        if (!edit || !edit->isVisibleTo(&setup))
            continue;
        ++fields;
        const QRect field = edit->geometry();
        QFrame *row = nullptr;
        for (int k = 0; k < TZRF8ElementSetup::MaxObjects && !row; ++k)
            if (auto *f = setup.findChild<QFrame *>(QStringLiteral("Obj%1CfgBevel").arg(k));
                f && f->isVisibleTo(&setup) && f->geometry().intersects(field))
                row = f;
        ASSERT_NE(row, nullptr) << "IN" << i + 1;
        const QRect inside = row->geometry().adjusted(row->frameWidth() + 2, row->frameWidth(), -row->frameWidth() - 2,
                                                      -row->frameWidth());
        EXPECT_TRUE(inside.contains(field))
            << "IN" << i + 1 << " field right " << field.right() << " frame right " << row->geometry().right();
    }
    EXPECT_GT(fields, 0);
}

TEST_F(ContactFormsTest, WindowsFitTheScreenInBothLanguages)
{
    AppSetup.DbgFcnEn = 0;
    for (uint32_t code : {LNG_CODE_CZ, LNG_CODE_EN}) {
        SCOPED_TRACE(code == LNG_CODE_CZ ? "CZ" : "EN");
        Language(code);
        TTRnVEKSetupForm setup(module_, true, -1);
        setup.Model().AdvanceMode = true;
        setup.show();
        W<QPushButton>(setup, "AdvanceBitBtn")->click();
        W<QPushButton>(setup, "AdvanceBitBtn")->click();
        setup.adjustSize();
        QApplication::processEvents();
        ExpectFits(setup);
        ExpectNamesInsideTheirRows(setup);
        TObjContactCfgForm input(setup.Model(), 0, &setup);
        input.show();
        input.adjustSize();
        QApplication::processEvents();
        ExpectFits(input);
        TInpAnalyseCfgForm analyser(setup.Model(), 0, &setup);
        analyser.show();
        analyser.adjustSize();
        ExpectFits(analyser);
        const QString shots = qEnvironmentVariable("FENDRAL_SCREENSHOTS");
        if (code == LNG_CODE_EN && !shots.isEmpty()) {
            EXPECT_TRUE(setup.grab().save(shots + QStringLiteral("/contact-setup.png")));
            EXPECT_TRUE(input.grab().save(shots + QStringLiteral("/contact-input.png")));
            EXPECT_TRUE(analyser.grab().save(shots + QStringLiteral("/contact-analyser.png")));
            W<QTabWidget>(setup, "PageControl")->setCurrentWidget(W<QWidget>(setup, "StateSheet"));
            setup.StateTimerTimer();
            QApplication::processEvents();
            EXPECT_TRUE(setup.grab().save(shots + QStringLiteral("/contact-state.png")));
        }
    }
}

// A link window of any receiver shows the sender panel of a contact module's input (the input
// describes it), not an empty frame; and so does a sender of the other kinds that describe
// their panel.
TEST_F(ContactFormsTest, AnInputShowsItsSenderPanelInALinkWindow)
{
    auto relay = TZRF8InitElement::NewElement(0x201B2C, 0);
    ASSERT_NE(relay, nullptr);
    TZRF8Object *input = module_->ObjectOfIndex(2);
    TZRF8TxRec *rec = relay->NewSens(relay->ObjectOfIndex(0), input);
    ASSERT_NE(rec, nullptr);
    QWidget host;
    host.resize(400, 200);
    EXPECT_GT(GenerujSnimacPanel(*module_, &host, input, rec, 0), 0);
    EXPECT_NE(SensGraphics(*module_), nullptr);
    EXPECT_FALSE(host.findChildren<QWidget *>().isEmpty());
    UvolniSnimacPanel(*module_);
    EXPECT_EQ(SensGraphics(*module_), nullptr);
}

TEST(ContactWindowsWiring, StartUpInstallsTheSetupWindow)
{
    TFixtureKeysScope keys;
    TProgramScope program{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt;
    SetPrompt(&prompt);
    {
        TAppRun run(QStringList{QStringLiteral("language=EN")}, QString());
        ASSERT_EQ(run.ExitCode(), 0);
        EXPECT_TRUE(HasSetupWindowOpener(QStringLiteral("TTRnVEKSetupForm")));
        auto module = TZRF8InitElement::NewElement(0x860308, 0);
        ASSERT_NE(module, nullptr);
        EXPECT_TRUE(HasDeviceSetupWindow(module.get()));
    }
    EXPECT_FALSE(HasSetupWindowOpener(QStringLiteral("TTRnVEKSetupForm")));
    SetPrompt(nullptr);
}

} // namespace
