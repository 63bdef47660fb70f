// The relay link window offscreen over a real button sender of the catalogue: the sender's panel
// reports to the window, the choices follow it, the user's action, time and output reach the
// record on OK, Cancel and a bad time leave it alone; every text is found in both languages; and
// the program's start-up installs the window behind the relay's link editing.
#include "app/AppStart.h"
#include "app/ui/AppRun.h"
#include "app/ui/MainForm.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devconfig/DeviceWindows.h"
#include "devices/actuators/ui/RelaySensForm.h"
#include "devices/actuators/ui/RelaySetupForm.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/FormsTest.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QKeyEvent>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QStringList VisibleTexts(QWidget *w)
{
    QStringList out;
    out << w->windowTitle();
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
        out << b->text();
    for (QLabel *l : w->findChildren<QLabel *>())
        out << l->text();
    for (QGroupBox *g : w->findChildren<QGroupBox *>())
        out << g->title() << g->toolTip();
    return out;
}

class RelaySensFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPrompt(&prompt_);
        program_.Install();
        Language("EN");
        relay_ = Make(0x201B2C);
        relay_->IDNum = relay_->ObjNum = 2;
        relay_->CheckObjectCount(true, true, false);
        for (int32_t i = 0; i < 2; ++i) {
            TZRF8Object *o = relay_->ObjectOfIndex(i);
            o->ObjType = 1;
            o->MemConfig = {1, 0x80};
        }
        relay_->MemBase.Mem.assign(32, 0);
        relay_->MemBase.Length = 32;
        relay_->MemOBJName.Mem.assign(96, 0);
        relay_->MemOBJName.Length = 96;
        relay_->NastavNazev(-1, QStringLiteral("Kitchen"));
        relay_->NastavNazev(0, QStringLiteral("Light"));
        relay_->NastavNazev(1, QStringLiteral("Fan"));
        relay_->MemTx.Mem.assign(64, 0xFF);
        relay_->MemTx.Length = 64;
        relay_->UpdateTxRecMem(-2, -1);
        button_ = Make(0xBF1234);
        ASSERT_NE(button_->Objects, nullptr);
        rec_ = relay_->NewSens(relay_->ObjectOfIndex(0), button_->Objects);
        ASSERT_NE(rec_, nullptr);
    }
    void TearDown() override { SetPrompt(nullptr); }

    void Language(const char *code)
    {
        ASSERT_NE(LngLoad(QString::fromLatin1(code) == QLatin1String("EN") ? LNG_CODE_EN : LNG_CODE_CZ,
                          TLngFolders{QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}),
                  0u);
    }
    static std::unique_ptr<TZRF8Element> Make(int32_t id)
    {
        auto e = TZRF8InitElement::NewElement(id, 0);
        e->Platny = true;
        e->ArrayIdent = ElementList::Real;
        e->CMDIMode = CMDIModes::Normal;
        return e;
    }
    std::string Bytes() const
    {
        std::string s;
        for (int32_t i = 0; i < TXREC_SLOT; ++i)
            s += QStringLiteral("%1").arg(rec_->GetRecData(i, 0xFF), 2, 16, QLatin1Char('0')).toUpper().toStdString();
        return s;
    }

    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt_;
    std::unique_ptr<TZRF8Element> relay_, button_;
    TZRF8TxRec *rec_ = nullptr;
};

TEST_F(RelaySensFormTest, SenderPanelDrivesTheChoicesAndOkWritesTheRecord)
{
    const std::string before = Bytes();
    TRelaySensForm form(relay_.get(), rec_, button_->Objects);
    form.show();
    auto *OKButton = W<QPushButton>(form, "OKButton");
    auto *TimeEdit = W<QLineEdit>(form, "TimeEdit");
    // The button's panel sits in the host panel; until a button is chosen there, no action is.
    EXPECT_FALSE(W<QWidget>(form, "SensPanel")->findChildren<QWidget *>().isEmpty());
    for (int32_t i = 0; i < form.Model().ChoiceCount(); ++i)
        EXPECT_FALSE(form.Choice(i)->isEnabled()) << i;
    W<QAbstractButton>(form, "BSOn1Box")->click();
    ASSERT_NE(form.Model().SensBtns() & 0xF, 0u);
    EXPECT_FALSE(form.Choice(1)->isEnabled()); // ON+OFF needs a pair
    for (int32_t i = 0; i < form.Model().ChoiceCount(); ++i)
        EXPECT_EQ(form.Choice(i)->isEnabled(), form.Model().ChoiceEnabled(i)) << i;
    EXPECT_EQ(form.Choice(12), nullptr); // 0x20 has twelve choices
    // Outputs: the two channels by name, the first ticked by the new link.
    EXPECT_EQ(form.OutputBox(0)->text(), QStringLiteral("Light"));
    EXPECT_TRUE(form.OutputBox(0)->isChecked());
    EXPECT_FALSE(form.OutputBox(2)->isVisibleTo(&form));
    // No choice yet: OK is off.
    EXPECT_FALSE(OKButton->isEnabled());

    // TIMER, 1:30, both outputs.
    ASSERT_TRUE(form.Choice(6)->isEnabled());
    form.Choice(6)->click();
    EXPECT_TRUE(form.Choice(6)->isChecked());
    EXPECT_TRUE(TimeEdit->isEnabled());
    TimeEdit->setText(QStringLiteral("1:30"));
    emit TimeEdit->textEdited(TimeEdit->text());
    form.OutputBox(1)->click();
    ASSERT_TRUE(OKButton->isEnabled());
    // The record is untouched until OK.
    EXPECT_EQ(Bytes(), before);
    OKButton->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(rec_->State, TXREC_EDIT);
    const std::string after = Bytes();
    EXPECT_EQ(after.substr(0, 6), "BF1234");
    EXPECT_NE(after.substr(8, 2), "00") << after;               // the button chosen in the panel
    EXPECT_EQ(after.substr(14), "032600038400000000") << after; // outputs 3, TIMER, 900 tenths
    // The panel is freed with the window: the sender reports to nobody.
    EXPECT_FALSE(button_->SensOnChange);
}

TEST_F(RelaySensFormTest, HintLineSaysWhatOkWaitsFor)
{
    const std::string before = Bytes();
    TRelaySensForm form(relay_.get(), rec_, button_->Objects);
    form.show();
    auto *OKButton = W<QPushButton>(form, "OKButton");
    // Nothing chosen on the sender's panel: no action is possible yet.
    EXPECT_FALSE(OKButton->isEnabled());
    EXPECT_EQ(form.HintText(), QStringLiteral("Choose the sender's button or input above."));
    W<QAbstractButton>(form, "BSOn1Box")->click();
    if (form.Model().Selected() < 0) {
        EXPECT_EQ(form.HintText(), QStringLiteral("Choose an action."));
        form.Choice(3)->click();
    }
    EXPECT_TRUE(OKButton->isEnabled());
    EXPECT_TRUE(form.HintText().isEmpty());
    // Every output unchecked: OK waits for one, and Enter does nothing.
    for (const TRelaySensModel::TOutput &o : form.Model().Outputs())
        if (form.OutputBox(o.Index)->isChecked())
            form.OutputBox(o.Index)->click();
    EXPECT_FALSE(OKButton->isEnabled());
    EXPECT_EQ(form.HintText(), QStringLiteral("Check at least one output."));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(Bytes(), before);
    // A time that does not parse: the hint says so, the record stays.
    form.OutputBox(0)->click();
    W<QLineEdit>(form, "TimeEdit")->setText(QStringLiteral("1:xx"));
    OKButton->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(
        form.HintText(),
        QStringLiteral("The time or delay is not a time: type seconds, minutes:seconds or hours:minutes:seconds."));
    EXPECT_EQ(Bytes(), before);
}

TEST_F(RelaySensFormTest, CancelAndABadTimeLeaveTheRecord)
{
    const std::string before = Bytes();
    {
        TRelaySensForm form(relay_.get(), rec_, button_->Objects);
        form.show();
        W<QAbstractButton>(form, "BSOn1Box")->click();
        form.Choice(3)->click();
        ASSERT_TRUE(W<QPushButton>(form, "OKButton")->isEnabled());
        W<QLineEdit>(form, "DelayEdit")->setText(QStringLiteral("abc"));
        W<QPushButton>(form, "OKButton")->click();
        EXPECT_NE(form.result(), QDialog::Accepted);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(W<QLineEdit>(form, "DelayEdit")->selectedText(), QStringLiteral("abc"));
        EXPECT_EQ(Bytes(), before);
        W<QLineEdit>(form, "DelayEdit")->setText(QStringLiteral("2,5"));
        W<QPushButton>(form, "CancelButton")->click();
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(rec_->State, TXREC_NEWx);
}

TEST_F(RelaySensFormTest, EveryTextIsFoundInBothLanguages)
{
    for (const char *language : {"EN", "CZ"}) {
        SCOPED_TRACE(language);
        Language(language);
        // The combined choices of family 0xBC too.
        auto both = Make(0xBC0001);
        both->IDNum = both->ObjNum = 2;
        both->CheckObjectCount(true, true, false);
        for (int32_t i = 0; i < 2; ++i)
            both->ObjectOfIndex(i)->MemConfig = {1, 0x80};
        both->MemBase.Mem.assign(32, 0);
        both->MemBase.Length = 32;
        both->MemTx.Mem.assign(64, 0xFF);
        both->MemTx.Length = 64;
        both->UpdateTxRecMem(-2, -1);
        TZRF8TxRec *rec = both->NewSens(both->ObjectOfIndex(0), button_->Objects);
        ASSERT_NE(rec, nullptr);
        TRelaySensForm form(both.get(), rec, button_->Objects);
        form.show();
        ASSERT_NE(form.Choice(14), nullptr);
        form.Choice(9)->click(); // the ADDTIMER labels
        for (const QString &t : VisibleTexts(&form))
            EXPECT_FALSE(t.contains(QStringLiteral("???"))) << t.toStdString();
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_FALSE(LngText(TActionImagesModel::HintPath(i)).contains(QStringLiteral("???")));
        // The window fits a small screen.
        EXPECT_LE(form.sizeHint().height(), 740);
        EXPECT_LE(form.sizeHint().width(), 1300);
    }
}

TEST(RelayWindowsWiring, StartUpInstallsTheRelayLinkWindow)
{
    TFixtureKeysScope keys;
    TProgramScope program{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt;
    SetPrompt(&prompt);
    {
        TAppRun run(QStringList{QStringLiteral("language=EN")}, QString());
        ASSERT_EQ(run.ExitCode(), 0);
        EXPECT_TRUE(HasLinkWindowOpener(QStringLiteral("TRelaySensForm")));
        EXPECT_TRUE(HasSetupWindowOpener(QStringLiteral("TRelaySetupForm")));
        EXPECT_TRUE(HasSetupWindowOpener(QStringLiteral("TSingleTxSetupForm")));
        EXPECT_TRUE(HasSetupWindowOpener(QStringLiteral("TTKBDSetupForm")));
    }
    // The shutdown takes them away with the main window.
    EXPECT_FALSE(HasLinkWindowOpener(QStringLiteral("TRelaySensForm")));
    EXPECT_FALSE(HasSetupWindowOpener(QStringLiteral("TRelaySetupForm")));
    SetPrompt(nullptr);
}

} // namespace

namespace {

// Both windows as a user fills them fit a 1366 x 768 screen with no text cut. With
// FENDRAL_SCREENSHOTS set (scripts/screenshots, under a real X server) the windows are also
// saved there as relay-link.png and relay-setup.png.
TEST_F(RelaySensFormTest, WindowsFitTheScreenWithNothingCut)
{
    const QString shots = qEnvironmentVariable("FENDRAL_SCREENSHOTS");
    TRelaySensForm link(relay_.get(), rec_, button_->Objects);
    link.show();
    W<QAbstractButton>(link, "BSOn1Box")->click();
    link.Choice(7)->click(); // TIMER/OFF
    auto *time = W<QLineEdit>(link, "TimeEdit");
    time->setText(QStringLiteral("2:00"));
    emit time->editingFinished();
    link.OutputBox(1)->click();
    link.adjustSize();
    link.ActionIconsTimerTimer();
    // Every choice has its picture beside it, greyed where the choice is disabled.
    for (int32_t i = 0; i < link.Model().ChoiceCount(); ++i) {
        ASSERT_NE(link.ActionImages().Picture(i), nullptr);
        EXPECT_TRUE(link.ActionImages().Picture(i)->isVisibleTo(&link)) << i;
        EXPECT_EQ(link.ActionImages().Model().Tag(i),
                  RelayLink::PictureKind(i) + (link.Choice(i)->isEnabled() ? 0 : 8));
    }
    EXPECT_LE(link.width(), 1366);
    EXPECT_LE(link.height(), 740);
    EXPECT_TRUE(CutTexts(link).isEmpty()) << CutTexts(link).join(QStringLiteral("; ")).toStdString();

    relay_->ObjectOfIndex(0)->MemConfig = {1, 0xA2}; // keeps its state, watchdog type 2
    relay_->ObjectOfIndex(0)->MemState = {0x01, 0, 0, 0, 0x01, 0x2C};
    relay_->ObjectOfIndex(0)->MemStateState = 8;
    relay_->ObjectOfIndex(1)->MemState = {0x00};
    relay_->ObjectOfIndex(1)->MemStateState = 8;
    relay_->MemBase.Mem[27] = 0x45;
    TRelaySetupForm setup(relay_.get(), true, -1);
    setup.show();
    setup.ObjReadTimerTimer();
    setup.adjustSize();
    EXPECT_LE(setup.width(), 1366);
    EXPECT_LE(setup.height(), 740);
    EXPECT_TRUE(CutTexts(setup).isEmpty()) << CutTexts(setup).join(QStringLiteral("; ")).toStdString();

    if (!shots.isEmpty()) {
        // The action pictures are placed on the icon timer's tick once the layout has settled.
        QApplication::processEvents();
        link.ActionIconsTimerTimer();
        EXPECT_TRUE(link.grab().save(shots + QStringLiteral("/relay-link.png")));
        EXPECT_TRUE(setup.grab().save(shots + QStringLiteral("/relay-setup.png")));
    }
}

} // namespace
