// The relay setup window offscreen: it shows the device's names, outputs and setup bytes, the
// user's name and search visibility reach the element on OK and nowhere on Cancel, a state click
// online queues the switch command, and every text is found in both languages.
#include "app/AppStart.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devices/actuators/ui/RelaySetupForm.h"
#include "model/Object.h"
#include "tests/support/AppFixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

template <typename T>
T *W(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

class RelaySetupFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPrompt(&prompt_);
        program_.Install();
        Language(LNG_CODE_EN);
        relay_ = TZRF8InitElement::NewElement(0x201B2C, 0);
        relay_->Platny = true;
        relay_->ArrayIdent = ElementList::Real;
        relay_->CMDIMode = CMDIModes::Normal;
        relay_->IDNum = relay_->ObjNum = 2;
        relay_->CheckObjectCount(true, true, false);
        relay_->ObjectOfIndex(0)->MemConfig = {1, 0x80};
        relay_->ObjectOfIndex(1)->MemConfig = {1, 0x00}; // a disabled channel
        relay_->MemBase.Mem.assign(32, 0);
        relay_->MemBase.Length = 32;
        relay_->MemBase.State = MemState::Read;
        relay_->MemOBJName.Mem.assign(96, 0);
        relay_->MemOBJName.Length = 96;
        relay_->NastavNazev(-1, QStringLiteral("Kitchen"));
        relay_->NastavNazev(0, QStringLiteral("Light"));
        relay_->MemOBJName.State = MemState::Read;
    }
    void TearDown() override { SetPrompt(nullptr); }
    static void Language(uint32_t code)
    {
        ASSERT_EQ(LngLoad(code, TLngFolders{QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}), code);
    }
    std::string Bytes27to31() const
    {
        return QByteArray(reinterpret_cast<const char *>(relay_->MemBase.Mem.data()) + 27, 5)
            .toHex()
            .toUpper()
            .toStdString();
    }

    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt_;
    std::unique_ptr<TZRF8Element> relay_;
};

TEST_F(RelaySetupFormTest, OkWritesNameAndSearchVisibilityAndCancelNothing)
{
    {
        TRelaySetupForm form(relay_.get(), false, -1);
        form.show();
        EXPECT_EQ(W<QLineEdit>(form, "LabelEdit0")->text(), QStringLiteral("Kitchen"));
        EXPECT_EQ(W<QLineEdit>(form, "LabelEdit1")->text(), QStringLiteral("Light"));
        EXPECT_FALSE(W<QLineEdit>(form, "LabelEdit3")->isVisibleTo(&form));
        // The disabled channel's boxes are shown disabled; offline the states cannot be clicked.
        EXPECT_FALSE(W<QCheckBox>(form, "PwrOnRele2")->isEnabled());
        EXPECT_FALSE(W<QGroupBox>(form, "StateBox")->isEnabled());
        EXPECT_FALSE(W<QGroupBox>(form, "WdtGroup")->isVisibleTo(&form));
        // Family 0x20 has no manual channel control.
        EXPECT_FALSE(W<QCheckBox>(form, "ManControlBox")->isVisibleTo(&form));
        W<QLineEdit>(form, "LabelEdit0")->setText(QStringLiteral("Pantry"));
        emit W<QLineEdit>(form, "LabelEdit0")->textEdited(QStringLiteral("Pantry"));
        auto *search = W<QComboBox>(form, "SearchCombo");
        search->setCurrentIndex(1);
        emit search->activated(1);
        W<QPushButton>(form, "CancelButton")->click();
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
    EXPECT_EQ(relay_->Nazev(-1, false), QStringLiteral("Kitchen"));
    EXPECT_EQ(Bytes27to31(), "0000000000");
    EXPECT_EQ(relay_->MemBase.State, MemState::Read);

    TRelaySetupForm form(relay_.get(), false, -1);
    form.show();
    W<QLineEdit>(form, "LabelEdit0")->setText(QStringLiteral("Pantry"));
    emit W<QLineEdit>(form, "LabelEdit0")->textEdited(QStringLiteral("Pantry"));
    auto *search = W<QComboBox>(form, "SearchCombo");
    search->setCurrentIndex(1);
    emit search->activated(1);
    W<QPushButton>(form, "OKButton")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(relay_->Nazev(-1, false), QStringLiteral("Pantry"));
    EXPECT_EQ(relay_->MemOBJName.State, MemState::Changed);
    // Byte 27: search never (0x40 x 1) over 0x45 with both manual options refused (+4, +1);
    // byte 28 untouched; the repeating word, untouched, as the device holds it (29-31).
    EXPECT_EQ(Bytes27to31(), "8A00000000");
    EXPECT_EQ(relay_->MemBase.State, MemState::Changed);
    EXPECT_TRUE(relay_->ZmenaZobrazeni);
}

TEST_F(RelaySetupFormTest, OnlineStateClickQueuesTheSwitchAndTheAnswerShows)
{
    TRelaySetupForm form(relay_.get(), true, 100);
    form.show();
    // The state command asks for a read at once.
    EXPECT_EQ(relay_->ObjectOfIndex(0)->MemStateState, 1);
    EXPECT_TRUE(form.ObjReadTimer()->isActive());
    auto *box = W<QCheckBox>(form, "CurReleBox1");
    ASSERT_TRUE(box->isEnabled());
    box->click();
    EXPECT_EQ(relay_->ObjectOfIndex(0)->MemCMD, TBytes{0x1F});
    EXPECT_EQ(relay_->ObjectOfIndex(0)->MemStateState, 64);
    // The device answers off, with 30.0 W measured.
    for (int32_t i = 0; i < 2; ++i)
        relay_->ObjectOfIndex(i)->MemStateState = 8;
    relay_->ObjectOfIndex(0)->MemState = {0x00, 0, 0, 0, 0x01, 0x2C};
    form.ObjReadTimerTimer();
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(W<QLabel>(form, "StatePowerMeasLabel")->text(), QStringLiteral("30,0 W"));
    EXPECT_FALSE(form.ObjReadTimer()->isActive());
}

TEST_F(RelaySetupFormTest, SearchModeNoChoiceHasShowsAsReadAndReadTellsItsResult)
{
    // Byte 27 with search bits 00: none of the three choices; shown as read, kept on OK.
    relay_->MemBase.Mem[27] = 0x05;
    TRelaySetupForm form(relay_.get(), true, -1);
    form.show();
    auto *search = W<QComboBox>(form, "SearchCombo");
    EXPECT_EQ(search->currentText(), QStringLiteral("other: 0x05"));
    EXPECT_EQ(search->count(), 4);

    // Read: the label says it reads, then when the states came, or that the device refused.
    auto *read = W<QPushButton>(form, "ReadStateButton");
    auto *said = W<QLabel>(form, "StateReadLabel");
    ASSERT_TRUE(read->isVisibleTo(&form));
    EXPECT_FALSE(said->isVisibleTo(&form));
    read->click();
    EXPECT_EQ(said->text(), QStringLiteral("Reading the states…"));
    for (int32_t i = 0; i < 2; ++i)
        relay_->ObjectOfIndex(i)->MemStateState = 8;
    relay_->ObjectOfIndex(0)->MemState = {0x01};
    form.ObjReadTimerTimer();
    EXPECT_TRUE(said->text().startsWith(QStringLiteral("States read at "))) << said->text().toStdString();
    EXPECT_TRUE(W<QCheckBox>(form, "CurReleBox1")->isChecked());
    read->click();
    relay_->ObjectOfIndex(1)->MemStateState = 0; // the device refused output 2's state
    form.ObjReadTimerTimer();
    EXPECT_EQ(said->text(), QStringLiteral("The device did not give the states of its outputs."));

    // Manual programming refused: byte 27's search bits stay 00.
    W<QCheckBox>(form, "ManProgBox")->click();
    W<QPushButton>(form, "OKButton")->click();
    EXPECT_EQ(relay_->MemBase.Mem[27], 0x09);
}

TEST_F(RelaySetupFormTest, EveryTextIsFoundInBothLanguages)
{
    relay_->ObjectOfIndex(0)->MemConfig = {1, 0x82}; // the watchdog group shows
    for (uint32_t code : {LNG_CODE_EN, LNG_CODE_CZ}) {
        Language(code);
        TRelaySetupForm form(relay_.get(), true, -1);
        form.show();
        QStringList texts{form.windowTitle()};
        for (QAbstractButton *b : form.findChildren<QAbstractButton *>())
            texts << b->text();
        for (QLabel *l : form.findChildren<QLabel *>())
            texts << l->text();
        for (QGroupBox *g : form.findChildren<QGroupBox *>())
            texts << g->title();
        for (QComboBox *c : form.findChildren<QComboBox *>())
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
        for (const QString &t : texts)
            EXPECT_FALSE(t.contains(QStringLiteral("???"))) << t.toStdString();
        EXPECT_LE(form.sizeHint().height(), 740);
    }
}

} // namespace
