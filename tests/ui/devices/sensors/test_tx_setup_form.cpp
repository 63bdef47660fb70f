// The transmitters' setup windows offscreen over the catalogue's elements: each kind's window
// with its name edits, OK without a change stores no name but redraws, a changed name is stored
// and the names memory stays "read", the keypad's mode goes into its object's configuration byte
// 0 and no name, Cancel changes nothing, and every text is found in both languages.
#include "app/AppStart.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devconfig/DeviceWindows.h"
#include "devices/sensors/ui/TxSetupForm.h"
#include "model/Object.h"
#include "tests/support/AppFixtures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Drives the setup windows' real widgets, found by object name, over elements built in memory with
// no kernel or device behind them. A test makes an element, opens a TTxSetupForm on it, types and
// clicks, then compares the element's names, configuration and state with what they were. The
// prompt and the loaded language are set through global functions, so SetUp installs both before
// each test, and the language test may end in Czech without affecting the next one. The table of
// kinds feeds the tests that must hold for each window.
class TxSetupFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPrompt(&prompt_);
        program_.Install();
        Language(LNG_CODE_EN);
    }
    // The global prompt points at a member of this fixture, so it is cleared before that member is
    // destroyed.
    void TearDown() override { SetPrompt(nullptr); }
    // A failed load marks the test as failed, but ASSERT_EQ leaves only this helper: a test that
    // calls it directly runs on.
    static void Language(uint32_t code)
    {
        ASSERT_EQ(LngLoad(code, TLngFolders{QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}), code);
    }
    static std::unique_ptr<TZRF8Element> Make(int32_t id)
    {
        auto e = TZRF8InitElement::NewElement(id, 0);
        e->Platny = true;
        e->ArrayIdent = ElementList::Real;
        // The names start as read, so that finding them still read after a rename shows that
        // storing a name did not mark them for writing.
        e->MemOBJName.State = MemState::Read;
        return e;
    }

    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt_;
};

struct TKindCase {
    int32_t id;
    TTxSetupKind kind;
    // Expected both as the window's objectName and as the form that the element's own setup
    // operation opens.
    const char *form;
    std::vector<const char *> edits; // the channel name edits the window has
};

// Rows with an empty list have no channel name edits, and the loop skips the channel steps for
// them. Where there are edits, the first one belongs to channel 0.
const TKindCase kCases[] = {
    {0xBF1234, TTxSetupKind::Single, "TSingleTxSetupForm", {}},
    {0x740001, TTxSetupKind::Tk4x8, "TTk4x8SetupForm", {"LabelAEdit", "LabelBEdit", "LabelCEdit", "LabelDEdit"}},
    {0xB40000, TTxSetupKind::UDavenRF, "TuDavenRFSetupForm", {}},
    {0x750001, TTxSetupKind::TKBD, "TTKBDSetupForm", {}},
    {0x880001, TTxSetupKind::TqM, "TTqMSetupForm", {"LabelAEdit", "LabelBEdit", "LabelCEdit"}},
    {0xAC0001, TTxSetupKind::TR2Acc, "TTR2AccSetupForm", {"LabelAEdit", "LabelBEdit"}},
};

// Three windows are opened in turn on the same element: OK untouched, Cancel after typing, OK
// after typing. Each is destroyed before the next, so the next one starts from what the element
// holds and not from leftover widget text.
TEST_F(TxSetupFormTest, EachKindStoresItsNamesOnlyWhenChanged)
{
    for (const TKindCase &c : kCases) {
        SCOPED_TRACE(c.form);
        auto e = Make(c.id);
        ASSERT_NE(e, nullptr);
        const QString before = e->Nazev(-1, false);
        const TBytes names = e->MemOBJName.Mem;
        {
            TTxSetupForm form(c.kind, e.get());
            form.show();
            EXPECT_EQ(form.objectName(), QLatin1String(c.form));
            for (const char *edit : c.edits)
                EXPECT_NE(form.findChild<QLineEdit *>(QLatin1String(edit)), nullptr) << edit;
            // OK without a change: no name stored, the trees redraw.
            e->ZmenaZobrazeni = false;
            // The redraw flag was cleared just before, so finding it set afterwards can only come
            // from this window.
            form.findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
            EXPECT_EQ(e->MemOBJName.Mem, names);
            EXPECT_TRUE(e->ZmenaZobrazeni);
        }
        {
            TTxSetupForm form(c.kind, e.get());
            form.show();
            auto *name = form.findChild<QLineEdit *>(QStringLiteral("LabelEdit0"));
            name->setText(QStringLiteral("Renamed"));
            // QLineEdit::setText emits textChanged but not textEdited, so the signal is emitted by
            // hand to look like typing. Without it, Cancel would be tested on an edit the window
            // had not been told about.
            emit name->textEdited(name->text());
            form.findChild<QPushButton *>(QStringLiteral("CancelButton"))->click();
        }
        EXPECT_EQ(e->Nazev(-1, false), before);
        {
            TTxSetupForm form(c.kind, e.get());
            form.show();
            auto *name = form.findChild<QLineEdit *>(QStringLiteral("LabelEdit0"));
            name->setText(QStringLiteral("Hall switch"));
            emit name->textEdited(name->text());
            if (!c.edits.empty()) {
                auto *first = form.findChild<QLineEdit *>(QLatin1String(c.edits[0]));
                first->setText(QStringLiteral("Lights"));
                emit first->textEdited(first->text());
            }
            form.findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
        }
        // Index -1 gives the device's own name, typed in LabelEdit0; index 0 gives the first
        // channel's, typed in edits[0].
        EXPECT_EQ(e->Nazev(-1, false), QStringLiteral("Hall switch"));
        if (!c.edits.empty()) {
            EXPECT_EQ(e->Nazev(0, false), QStringLiteral("Lights"));
        }
        // Nothing of a transmit-only device is written to it.
        EXPECT_EQ(e->MemOBJName.State, MemState::Read);
    }
}

TEST_F(TxSetupFormTest, KeypadModeGoesIntoTheConfigurationAndNoName)
{
    auto e = Make(0x750001);
    TZRF8Object *o = e->ObjectOfIndex(0);
    ASSERT_NE(o, nullptr);
    // Taken before the window opens: the mode must change the byte while this state stays as it
    // was, so the change is not queued for the device.
    const int32_t state = o->MemConfigState;
    const TBytes names = e->MemOBJName.Mem;
    TTxSetupForm form(TTxSetupKind::TKBD, e.get());
    form.show();
    auto *multi = form.findChild<QRadioButton *>(QStringLiteral("ModeGroupItem1"));
    auto *single = form.findChild<QRadioButton *>(QStringLiteral("ModeGroupItem0"));
    ASSERT_NE(multi, nullptr);
    (multi->isChecked() ? single : multi)->click();
    // Worked out after the click, because the starting mode is not assumed. If item 1 was on, the
    // click selects item 0 and 0x69 is expected; otherwise item 1 gets selected and 0x6A is
    // expected.
    const uint8_t wanted = single->isChecked() ? 0x69 : 0x6A;
    form.findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
    ASSERT_FALSE(o->MemConfig.empty());
    EXPECT_EQ(o->MemConfig[0], wanted);
    EXPECT_EQ(o->MemConfigState, state);
    EXPECT_EQ(e->MemOBJName.Mem, names);
}

TEST_F(TxSetupFormTest, MissingChannelLeavesItsEditEmptyAndStoresNothing)
{
    auto e = Make(0x880001);
    e->ObjNum = e->IDNum = 2;
    // Brings the object list in line with the count of 2 set above, which leaves indexes 0 and 1.
    // Index 2, the channel behind LabelCEdit, is then null, and the window has to open without it.
    e->CheckObjectCount(true, false, false);
    ASSERT_EQ(e->ObjectOfIndex(2), nullptr);
    TTxSetupForm form(TTxSetupKind::TqM, e.get());
    form.show();
    auto *third = form.findChild<QLineEdit *>(QStringLiteral("LabelCEdit"));
    EXPECT_TRUE(third->text().isEmpty());
    EXPECT_FALSE(third->isEnabled());
}

TEST_F(TxSetupFormTest, TextsInBothLanguagesAndTheElementsOpenTheirWindows)
{
    for (uint32_t code : {LNG_CODE_EN, LNG_CODE_CZ}) {
        Language(code);
        for (const TKindCase &c : kCases) {
            auto e = Make(c.id);
            TTxSetupForm form(c.kind, e.get());
            form.show();
            QStringList texts{form.windowTitle()};
            for (QAbstractButton *b : form.findChildren<QAbstractButton *>())
                texts << b->text();
            for (QLabel *l : form.findChildren<QLabel *>())
                texts << l->text();
            for (const QString &t : texts)
                EXPECT_FALSE(t.contains(QStringLiteral("???"))) << c.form << ": " << t.toStdString();
        }
    }
    // The element's setup operation opens its kind's form through the window service.
    QString opened;
    // The opener stands in for the window and only notes which form was asked for. It is
    // registered under the model's name for the kind but reports the table's name, so the check
    // below also ties the two together. Its return value of 1 is what Nastaveni is expected to
    // hand back.
    for (const TKindCase &c : kCases)
        SetSetupWindowOpener(TTxSetupModel::FormName(c.kind), [&opened, f = c.form](TZRF8Element &, bool, int32_t) {
            opened = QLatin1String(f);
            return 1;
        });
    for (const TKindCase &c : kCases) {
        auto e = Make(c.id);
        opened.clear();
        EXPECT_EQ(e->Nastaveni(false, -1), 1) << c.form;
        // The variable is cleared before each call, so a name left by the previous kind cannot
        // pass for this one.
        EXPECT_EQ(opened, QLatin1String(c.form));
    }
    // The openers hold a reference to the local variable above, so they are removed before it goes
    // out of scope.
    for (const TKindCase &c : kCases)
        SetSetupWindowOpener(TTxSetupModel::FormName(c.kind), nullptr);
}

// The keypad's window (the one with the most controls) fits a small screen with no text cut; with
// FENDRAL_SCREENSHOTS set (scripts/screenshots, under a real X server) it is saved there as
// tx-setup.png.
TEST_F(TxSetupFormTest, WindowFitsWithNothingCut)
{
    auto e = Make(0x750001);
    TTxSetupForm form(TTxSetupKind::TKBD, e.get());
    form.show();
    auto *name = form.findChild<QLineEdit *>(QStringLiteral("LabelEdit0"));
    name->setText(QStringLiteral("Hall keypad"));
    emit name->textEdited(name->text());
    // Resized after the name is typed, so the measured layout is that of the filled window.
    form.adjustSize();
    EXPECT_LE(form.width(), 1366);
    EXPECT_LE(form.height(), 740);
    for (QAbstractButton *b : form.findChildren<QAbstractButton *>())
        if (b->isVisibleTo(&form) && !b->text().isEmpty()) {
            EXPECT_GE(b->width(), b->sizeHint().width()) << b->objectName().toStdString();
        }
    // Labels that wrap are left out: they may be narrower than their size hint and still show the
    // whole text on more lines.
    for (QLabel *l : form.findChildren<QLabel *>())
        if (l->isVisibleTo(&form) && !l->text().isEmpty() && !l->wordWrap()) {
            EXPECT_GE(l->width(), l->sizeHint().width()) << l->objectName().toStdString();
        }
    if (const QString shots = qEnvironmentVariable("FENDRAL_SCREENSHOTS"); !shots.isEmpty()) {
        // Lets pending layout and paint events run before the window is grabbed.
        QApplication::processEvents();
        EXPECT_TRUE(form.grab().save(shots + QStringLiteral("/tx-setup.png")));
    }
}

} // namespace
