// The regulator command composer on the screen, for the regulators of catalogue light sensors:
// both languages fit with every text found and none cut; a quick button, a dimming level from the
// arrow's menu and a composed command each close the window with their bytes; a first-generation
// regulator gets no control to press. With FENDRAL_SCREENSHOTS set (under a real X server) the
// window is saved there.
#include "app/AppStart.h"
#include "devices/lightreg/ui/TrVz2CmdForm.h"
#include "model/Object.h"
#include "tests/support/FormsTest.h"

#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

using Bytes = std::vector<uint8_t>;

class TrVz2CmdFormTest : public TFormsTest {
protected:
    // Regulator 1 (object 2) of a four-regulator sensor with a DALI controller (type 20), or of
    // the older four-regulator sensor (type 19).
    static std::unique_ptr<TZRF8Element> Sensor(bool secondGeneration)
    {
        auto e = Make(secondGeneration ? 0x9E0101 : 0x990101, "Corridor");
        e->FWVer = 0x0128;
        return e;
    }
};

TEST_F(TrVz2CmdFormTest, FitsBothLanguagesAndClosesWithTheChosenCommand)
{
    for (const char *language : {"CZ", "EN"}) {
        SCOPED_TRACE(language);
        Language(language);
        auto e = Sensor(true);
        TZRF8Object *regli = e->ObjectOfIndex(2);
        ASSERT_EQ(regli->ObjType, 20);
        TTRVZ2CmdForm form;
        form.Model().Kanal = regli;
        form.Model().DeviceFeatures = 0x64001861 | 1;
        form.Prepare();
        form.show();
        EXPECT_TRUE(W<QPushButton>(form, "SetPirRegEnabledBtn")->isVisible());
        EXPECT_TRUE(W<QComboBox>(form, "CmdDimmTimeCombo")->isVisible());
        // Normal mode with a new light value: the list and the bar appear.
        W<QRadioButton>(form, "CmdModeItem4")->click();
        W<QRadioButton>(form, "CmdSetPointNewBox")->click();
        auto *level = W<QComboBox>(form, "CmdSetPointCombo");
        ASSERT_TRUE(level->isVisible());
        Check(form, "composer");
        if (QLatin1String(language) == QLatin1String("EN"))
            Shot(form, "regulator-command.png");
        level->setCurrentIndex(5);
        emit level->activated(5);
        W<QPushButton>(form, "CmdGoButton")->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        const Bytes sent = form.Model().CommandBytes();
        ASSERT_EQ(sent.size(), 9u);
        EXPECT_EQ(sent[1], 0x40);
        EXPECT_EQ(sent[2], uint8_t(level->itemData(5).toInt()));
        EXPECT_EQ(sent[4], 0x0C);
    }
}

TEST_F(TrVz2CmdFormTest, QuickButtonsAndDimmingMenuSendAtOnce)
{
    auto e = Sensor(true);
    TTRVZ2CmdForm form;
    form.Model().Kanal = e->ObjectOfIndex(3);
    form.Prepare();
    form.show();
    W<QPushButton>(form, "SetModeOffBtn")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.Model().CommandBytes(), (Bytes{8, 0x50, 169, 0, 0x02, 0x02, 0, 0, 0}));
    form.Prepare();
    form.show();
    auto *dimm = W<QToolButton>(form, "SetModeDimmBtn");
    ASSERT_NE(dimm->menu(), nullptr);
    const QList<QAction *> levels = dimm->menu()->actions();
    ASSERT_EQ(levels.size(), 11);
    EXPECT_EQ(levels[5]->text(), QStringLiteral("Dimm 50%"));
    levels[5]->trigger();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.Model().CommandBytes(), (Bytes{8, 0x40, 100, 0, 0x0D, 0x0D, 0, 0, 0}));
    // Without the coupling feature the coupling group is hidden.
    EXPECT_FALSE(W<QPushButton>(form, "SetPirRegEnabledBtn")->isVisible());
}

TEST_F(TrVz2CmdFormTest, FirstGenerationRegulatorOffersNothing)
{
    auto e = Sensor(false);
    TZRF8Object *regli = e->ObjectOfIndex(2);
    ASSERT_EQ(regli->ObjType, 19);
    TTRVZ2CmdForm form;
    form.Model().Kanal = regli;
    form.Prepare();
    form.show();
    EXPECT_FALSE(W<QPushButton>(form, "SetModeAutoBtn")->isEnabled());
    EXPECT_FALSE(W<QPushButton>(form, "CmdGoButton")->isEnabled());
    EXPECT_FALSE(W<QComboBox>(form, "CmdDimmTimeCombo")->isVisible());
    W<QPushButton>(form, "CancelButton")->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

} // namespace
