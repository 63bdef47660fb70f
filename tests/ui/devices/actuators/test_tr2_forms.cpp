// The pair, setup and priority windows offscreen over devices of the catalogue: what the pair
// window's widgets change reaches both records on OK and Cancel writes nothing, a partner outside
// the project is named and keeps OK disabled, the developer flags open only for developers; the
// windows fit a small screen with no text cut or missing in either language; and the start-up
// installs the pair and setup windows and the popup's priority window.
#include "app/AppStart.h"
#include "app/DevicePopup.h"
#include "app/ui/AppRun.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devconfig/DeviceWindows.h"
#include "devices/ElementFactory.h"
#include "devices/actuators/ui/PriorityForm.h"
#include "devices/actuators/ui/TR2SensPairForm.h"
#include "devices/actuators/ui/TR2SetupForm.h"
#include "model/AppSetup.h"
#include "model/ElementList.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/FormsTest.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Gathers the texts a user could read in a window, tooltips included, so that the language test
// can search them for the mark of a missing text. isVisibleTo(w) asks whether a widget would show
// inside w, so widgets the window hides are left out.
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
    // Combo boxes are not filtered by visibility: the items of a hidden one are gathered too,
    // since a list shows its texts only when it is opened.
    for (QComboBox *c : w->findChildren<QComboBox *>())
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
    return out;
}

// Each test starts with two devices in a project and one link record, held by the hall alone, from
// its input 0 ("Door") to object 3 of the porch ("Lamp"). The porch has no half of the pair until
// a pair window is confirmed.
class TR2FormsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPrompt(&prompt_);
        program_.Install();
        Language(LNG_CODE_EN);
        SetProjectElements(&project_);
        hall_ = Add(0x840102, "Hall", "Door");
        porch_ = Add(0x850202, "Porch", nullptr);
        porch_->NastavNazev(3, QStringLiteral("Lamp"));
        rec_ = hall_->NewSens(hall_->ObjectOfIndex(0), porch_->ObjectOfIndex(3));
        ASSERT_NE(rec_, nullptr);
        // AppSetup is shared by the whole program, and tests here change the flag, so TearDown
        // puts back the value found.
        savedDbg_ = AppSetup.DbgFcnEn;
    }
    void TearDown() override
    {
        AppSetup.DbgFcnEn = savedDbg_;
        // The global pointers to the project and the prompt are taken back here, while the members
        // they point to still exist.
        SetProjectElements(nullptr);
        project_.Clear(TACType::acForce);
        SetPrompt(nullptr);
    }
    void Language(uint32_t code)
    {
        // The assertion leaves only this helper when it fails; the test that called it goes on
        // with the failure recorded.
        ASSERT_EQ(LngLoad(code, TLngFolders{QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}), code);
    }
    // Builds a device as if its memories had been read already: base, names and link table get
    // their bytes directly, with no radio involved. Index -1 names the device itself, 0 its first
    // channel; a null input leaves that channel unnamed.
    TZRF8Element *Add(int32_t id, const char *name, const char *input)
    {
        auto e = TZRF8InitElement::NewElement(id, 0);
        e->Platny = true;
        e->ArrayIdent = ElementList::Real;
        e->CMDIMode = CMDIModes::Normal;
        e->MemBase.Mem.assign(32, 0);
        e->MemBase.Mem[14] = 0x03;
        e->MemBase.Mem[27] = 0x49;
        e->MemBase.Mem[29] = 0x82;
        e->MemBase.Length = 32;
        e->MemOBJName.Mem.assign(160, 0);
        e->MemOBJName.Length = 160;
        e->NastavNazev(-1, QLatin1String(name));
        if (input)
            e->NastavNazev(0, QLatin1String(input));
        // 64 bytes are room for four link records of 16 bytes each, all filled with 0xFF before
        // the record list is brought up to date.
        e->MemTx.Mem.assign(64, 0xFF);
        e->MemTx.Length = 64;
        e->UpdateTxRecMem(-2, -1);
        // The project takes ownership; the pointer returned is only borrowed and ends with
        // project_.Clear in TearDown.
        return project_.Add(std::move(e), false);
    }
    // Gives the record's 16 bytes as 32 upper-case hex digits, so that a whole record compares as
    // one string. A null record gives an empty string.
    static std::string Hex(const TZRF8TxRec *r)
    {
        std::string s;
        for (int32_t i = 0; r && i < TXREC_SLOT; ++i)
            s += QStringLiteral("%1").arg(r->GetRecData(i, 0xFF), 2, 16, QLatin1Char('0')).toUpper().toStdString();
        return s;
    }
    int32_t PorchRecords() const
    {
        int32_t n = 0;
        // The list also holds free and deleted entries, so they are skipped and only records in
        // use are counted.
        for (TZRF8TxRec *r = porch_->PrvniTx; r; r = r->Dalsi)
            n += r->State != TXREC_FREE && r->State != TXREC_DELE;
        return n;
    }

    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt_;
    TZRF8Elements project_;
    TZRF8Element *hall_ = nullptr, *porch_ = nullptr;
    TZRF8TxRec *rec_ = nullptr;
    uint32_t savedDbg_ = 0;
};

TEST_F(TR2FormsTest, PairWindowWidgetsReachBothRecordsAndCancelWritesNothing)
{
    const std::string before = Hex(rec_);
    {
        TTR2SensPairForm form(hall_, rec_, hall_->ObjectOfIndex(0));
        form.show();
        // Both clicks change only what the window holds. Escape must drop them, leaving the hall's
        // record byte for byte as it was and the porch still without one.
        W<QCheckBox>(form, "LockBox")->click();
        W<QToolButton>(form, "TimeSpinButtonUp")->click();
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
    EXPECT_EQ(Hex(rec_), before);
    EXPECT_EQ(PorchRecords(), 0);

    TTR2SensPairForm form(hall_, rec_, hall_->ObjectOfIndex(0));
    form.show();
    EXPECT_EQ(W<QLabel>(form, "SourceChannelName")->text(), QStringLiteral("Door"));
    EXPECT_EQ(W<QLabel>(form, "DestChannelName")->text(), QStringLiteral("Lamp"));
    // The route: directly; the two paired devices are not offered as repeaters.
    auto *route = W<QComboBox>(form, "TraceID0Combo");
    EXPECT_EQ(route->count(), 1);
    EXPECT_FALSE(W<QLabel>(form, "Trace0Label")->isVisibleTo(&form));
    // A time that does not read keeps the window open and says why.
    auto *time = W<QLineEdit>(form, "TimeEdit");
    time->setText(QStringLiteral("soon"));
    // setText does not emit textEdited, which Qt keeps for typing by the user, so the test emits
    // it for the window to notice the new time.
    emit time->textEdited(time->text());
    EXPECT_FALSE(form.Confirm());
    EXPECT_FALSE(form.HintText().isEmpty());
    EXPECT_EQ(Hex(rec_), before);
    time->setText(QStringLiteral("2000"));
    emit time->textEdited(time->text());
    // Calls the timer's handler directly instead of waiting for it. 2000 s is more than the field
    // can hold, so it becomes the largest time: 255 steps of 5.12 s = 1305.6 s, shown as 21:45.60.
    // One step down then gives index 254.
    form.Timer1Timer();
    EXPECT_EQ(time->text(), QStringLiteral("21:45.60"));
    W<QToolButton>(form, "TimeSpinButtonDown")->click();
    EXPECT_EQ(form.Model().TimeIndex, 254);
    auto *action = W<QComboBox>(form, "ActionCombo");
    action->setCurrentIndex(0);
    // setCurrentIndex does not emit activated either; only a choice by the user does.
    emit action->activated(0);
    W<QCheckBox>(form, "SecurityBox")->click();
    QTest::keyClick(&form, Qt::Key_Return);
    ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
    // The first three bytes name the partner, 850202, and the fifth its channel, 03. The ninth,
    // FE, is the time index 254 chosen above.
    EXPECT_EQ(Hex(rec_), "8502029F0380014CFE00000000000000");
    ASSERT_EQ(PorchRecords(), 1);
    // The porch's half, made on OK, mirrors the hall's: partner 840102, channel 00, and the same
    // time FE.
    EXPECT_EQ(Hex(porch_->PrvniTx), "8401029F0003414CFE00000000000000");
}

TEST_F(TR2FormsTest, PartnerOutsideTheProjectIsNamedAndDeveloperFlagsNeedDeveloperFunctions)
{
    // The porch still exists but no longer counts as a real project device. The window therefore
    // falls back to its address and to the channel's number in brackets instead of the name
    // "Lamp".
    porch_->ArrayIdent = ElementList::Search1;
    AppSetup.DbgFcnEn = 0;
    TTR2SensPairForm form(hall_, rec_, hall_->ObjectOfIndex(0));
    form.show();
    EXPECT_TRUE(W<QGroupBox>(form, "DestGroup")->title().endsWith(QStringLiteral("850202")));
    EXPECT_EQ(W<QLabel>(form, "DestChannelLabel")->text(), QStringLiteral("Channel [3]"));
    EXPECT_FALSE(form.OkButton()->isEnabled());
    EXPECT_TRUE(form.HintText().contains(QStringLiteral("850202"))) << form.HintText().toStdString();
    // A double click on the input's group opens the device's transfer flags for developers only.
    QGroupBox *source = W<QGroupBox>(form, "SourceGroup");
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), source->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so the result can be checked on the
    // next line and the same event sent again.
    QApplication::sendEvent(source, &dbl);
    EXPECT_FALSE(W<QGroupBox>(form, "DebugGroup")->isVisibleTo(&form));
    // The flag is changed with the window already open: it is looked at on each double click, not
    // just when the window is built. A further double click closes the group again.
    AppSetup.DbgFcnEn = 1;
    QApplication::sendEvent(source, &dbl);
    EXPECT_TRUE(W<QGroupBox>(form, "DebugGroup")->isVisibleTo(&form));
    QApplication::sendEvent(source, &dbl);
    EXPECT_FALSE(W<QGroupBox>(form, "DebugGroup")->isVisibleTo(&form));
}

// First OK is pressed with nothing changed, which must leave nothing marked for writing; then a
// second window changes the retransmission, which must mark the base memory.
TEST_F(TR2FormsTest, SetupWindowOfflineDisablesStatesAndOkMarksOnlyWhatChanged)
{
    {
        TTR2SetupForm form(hall_, false);
        form.show();
        for (const char *box : {"CurReleBox1", "CurReleBox2", "CurReleBox3", "CurReleBox4"})
            EXPECT_FALSE(W<QCheckBox>(form, box)->isEnabled()) << box;
        EXPECT_FALSE(W<QCheckBox>(form, "TxRele3")->isVisibleTo(&form));
        EXPECT_FALSE(W<QPushButton>(form, "PlaceButton")->isVisibleTo(&form));
        EXPECT_EQ(W<QLineEdit>(form, "LabelEdit1")->text(), QStringLiteral("Door"));
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_NE(hall_->MemBase.State, MemState::Changed);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_NE(hall_->ObjectOfIndex(i)->MemConfigState, 16) << i;
        // A state of 0 shows that the window opened offline did not ask for the channels' states.
        EXPECT_EQ(hall_->ObjectOfIndex(i)->MemStateState, 0) << i;
    }
    // Retransmission by hand: group 100, second retransmitter.
    TTR2SetupForm form(hall_, false);
    form.show();
    W<QCheckBox>(form, "RetrAutoBox")->click();
    W<QSpinBox>(form, "RetrGroupEdit")->setValue(100);
    W<QRadioButton>(form, "RetrI2Radio")->click();
    W<QPushButton>(form, "OKButton")->click();
    // Bytes 30 and 31 together make 0x0C8A. Group 100 shifted left by five bits is 0x0C80; the low
    // five bits hold the remaining 0x0A.
    EXPECT_EQ(hall_->MemBase.Mem[30], 12);
    EXPECT_EQ(hall_->MemBase.Mem[31], 0x8A);
    EXPECT_EQ(hall_->MemBase.State, MemState::Changed);
}

TEST_F(TR2FormsTest, PriorityWindowShowsOneChannelAndKeepsTheMaximum)
{
    // Objects count from 0 and the window's channel controls from 1, so object 2 is channel 3
    // below.
    TZRF8Object *out = hall_->ObjectOfIndex(2);
    out->Priority = 0x08000000u | (17u << 16) | 17u; // a level above 15 from the device
    TPriorityForm form(hall_, true, 2);
    form.show();
    for (int32_t c = 1; c <= 8; ++c)
        EXPECT_EQ(form.FindChannelControl(c)->isVisibleTo(&form), c == 3) << c;
    auto *level = qobject_cast<QLabel *>(form.FindChannelControl(3, 3));
    auto *spin = qobject_cast<QSpinBox *>(form.FindChannelControl(3, 6));
    // qobject_cast gives null for a control of another type, so this also proves that numbers 3
    // and 6 are the level label and the spin box.
    ASSERT_TRUE(level && spin);
    EXPECT_EQ(level->text(), QStringLiteral("17"));
    // A spin box clamps setValue to its range. With a maximum of 15 the device's own level 17
    // would be lost as soon as the user set it again.
    EXPECT_EQ(spin->maximum(), 17);
    spin->setValue(17);
    qobject_cast<QToolButton *>(form.FindChannelControl(3, 7))->click();
    // Setting changes the top byte from 0x08, a level read, to 0x20, a level on its way to the
    // device; both copies of 17 stay.
    EXPECT_EQ(out->Priority, 0x20000000u | (17u << 16) | 17u);
    // A channel whose level is unknown shows "?".
    out->Priority = 0xFFFF;
    form.RefreshTimerTimer();
    EXPECT_EQ(level->text(), QStringLiteral("?"));
}

// The windows fit a 1366 x 768 screen with no text cut, and none of their texts is missing in
// either language. With FENDRAL_SCREENSHOTS set (scripts/screenshots) the pair window is saved
// there as pair-link.png.
TEST_F(TR2FormsTest, WindowsFitTheScreenInBothLanguages)
{
    AppSetup.DbgFcnEn = 1;
    for (uint32_t code : {LNG_CODE_CZ, LNG_CODE_EN}) {
        SCOPED_TRACE(code == LNG_CODE_CZ ? "CZ" : "EN");
        Language(code);
        TTR2SensPairForm pair(hall_, rec_, hall_->ObjectOfIndex(0));
        pair.show();
        // Opens the developer flags, which DbgFcnEn allows here, so that the pair window is
        // measured and searched with that group showing.
        pair.SourceGroupDblClick();
        pair.adjustSize();
        TTR2SetupForm setup(hall_, true);
        setup.show();
        setup.adjustSize();
        // With -1 the window is not limited to one channel, unlike the 2 in the test above.
        TPriorityForm priority(hall_, true, -1);
        priority.show();
        priority.adjustSize();
        for (QWidget *w :
             {static_cast<QWidget *>(&pair), static_cast<QWidget *>(&setup), static_cast<QWidget *>(&priority)}) {
            SCOPED_TRACE(w->objectName().toStdString());
            EXPECT_LE(w->width(), 1366);
            // height() does not count the window's frame, so 740 leaves 28 of the 768 pixels for
            // it.
            EXPECT_LE(w->height(), 740);
            EXPECT_TRUE(CutTexts(*w).isEmpty()) << CutTexts(*w).join(QStringLiteral("; ")).toStdString();
            for (const QString &t : VisibleTexts(w))
                EXPECT_FALSE(t.contains(QStringLiteral("???"))) << t.toStdString();
        }
        const QString shots = qEnvironmentVariable("FENDRAL_SCREENSHOTS");
        if (code == LNG_CODE_EN && !shots.isEmpty()) {
            pair.SourceGroupDblClick(); // the developer flags closed again, as a user sees it
            pair.adjustSize();
            // Lets the pending layout and paint events run before the window is grabbed.
            QApplication::processEvents();
            EXPECT_TRUE(pair.grab().save(shots + QStringLiteral("/pair-link.png")));
        }
    }
}

// Runs without the fixture because the start-up itself must do the installing. The inner block
// ends the run, after which the openers and the popup operation must be gone again.
TEST(TR2WindowsWiring, StartUpInstallsThePairSetupAndPriorityWindows)
{
    TFixtureKeysScope keys;
    TProgramScope program{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt;
    SetPrompt(&prompt);
    {
        TAppRun run(QStringList{QStringLiteral("language=EN")}, QString());
        ASSERT_EQ(run.ExitCode(), 0);
        EXPECT_TRUE(HasLinkWindowOpener(QStringLiteral("TTR2SensPairForm")));
        EXPECT_TRUE(HasSetupWindowOpener(QStringLiteral("TTR2SetupForm")));
        auto tr2 = TZRF8InitElement::NewElement(0x840102, 0);
        auto relay = TZRF8InitElement::NewElement(0x201C3D, 0);
        EXPECT_TRUE(PopupOperations().Has(TPopupOp::ShowPriorityForm, tr2.get()));
        EXPECT_TRUE(PopupOperations().Has(TPopupOp::ShowPriorityForm, relay.get()));
        EXPECT_EQ(SetupFormOfClass(tr2->ElementClassType), QStringLiteral("TTR2SetupForm"));
    }
    EXPECT_FALSE(HasLinkWindowOpener(QStringLiteral("TTR2SensPairForm")));
    EXPECT_FALSE(HasSetupWindowOpener(QStringLiteral("TTR2SetupForm")));
    // The devices ended with the block above, so the operation is asked for without one.
    EXPECT_FALSE(PopupOperations().Has(TPopupOp::ShowPriorityForm, nullptr));
    SetPrompt(nullptr);
}

} // namespace
