// The DALI light sensor's state page as a window shows it, on the catalogue's sensor with a
// second-layout regulator behind its objects: the motion and light state and the identification
// in the device-state group the window moves beside its pages, the regulator grid left on the
// page with its times in whole seconds and its developer light-grid rows, the composer given
// only the regulator and the slave version, and the identification list enabled only online.
#include "app/AppStart.h"
#include "base/Codings.h"
#include "devices/lightreg/LightRegElement.h"
#include "devices/lightreg/TrVz2SetupModel.h"
#include "devices/lightreg/TrVz2State.h"
#include "devices/lightreg/ui/TrVz2CmdForm.h"
#include "devices/lightreg/ui/TrVz2StatePage.h"
#include "model/Object.h"
#include "tests/support/FormsTest.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>

namespace {

class VzhxStatePageTest : public TFormsTest {
protected:
    // The catalogue's DALI light sensor with a second-layout regulator added behind its objects,
    // normal level, 15 s of normal level and more than the longest dimm time left.
    static std::unique_ptr<TZRF8Element> Sensor()
    {
        auto e = Make(0x1C0010, "Lobby");
        TZRF8Object *last = e->Objects;
        while (last->Dalsi)
            last = last->Dalsi;
        TZRF8Object *r = e->ObjectChain.InsertAfter(last, std::make_unique<TZRF8Object>(e.get(), last->Index + 1));
        r->ObjType = LightRegObj::RegliGen2;
        r->MemConfig.assign(23, 0);
        r->MemConfig[0] = LightRegObj::RegliGen2;
        r->MemConfig[1] = 0x80;
        r->MemConfigState = MemState::Read;
        r->MemState = {0x06, 100, 50, 0, 12, 0, 0x00, 0x01, 0x2C, 0x80, 127, 0x10};
        return e;
    }
    // The text of the regulator grid's row captioned by the language path, in column 1.
    static QString Row(QTableWidget *grid, const char *path)
    {
        const QString caption = LngText(QString::fromLatin1(path));
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 0) && grid->item(r, 0)->text() == caption)
                return grid->item(r, 1) ? grid->item(r, 1)->text() : QString();
        return QStringLiteral("(no row)");
    }
};

} // namespace

TEST_F(VzhxStatePageTest, DeviceGroupRegulatorGridAndComposer)
{
    auto e = Sensor();
    TTrVz2SetupModel m(e.get(), true, 100, true);
    ASSERT_TRUE(m.Regli2Used);
    ASSERT_EQ(m.ActiveRegliCount(), 1);
    ASSERT_NE(m.DeviceFeatures, 0u);
    TTrVz2StatePage page(m);
    page.resize(900, 700);
    page.show();
    page.Prepare();

    // The device's own state in one group; the regulators stay on the page.
    auto *group = W<QGroupBox>(page, "DeviceStateGroup");
    EXPECT_EQ(group->title(), LngText(QStringLiteral("Config/StateControl")));
    for (const char *name : {"PIRShape", "ActualLightLabel", "StateLightErrLabel", "PIRTimerStateBar", "IdentGroup",
                             "IdentGoBitBtn", "StatePirLabel", "StateLightLabel"})
        EXPECT_NE(group->findChild<QWidget *>(QLatin1String(name)), nullptr) << name;
    auto *grid = W<QTableWidget>(page, "StateRegGrid");
    EXPECT_FALSE(group->isAncestorOf(grid));
    EXPECT_FALSE(group->isAncestorOf(W<QFrame>(page, "StateBottonPanel")));
    EXPECT_EQ(page.findChild<QSpinBox *>(QStringLiteral("IdentTimeSpin")), nullptr);
    EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("PirDebugLedLabel")), nullptr);
    auto *time = group->findChild<QComboBox *>(QStringLiteral("IdentTimeCombo"));
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->count(), 6);
    EXPECT_EQ(time->currentText(), "10 s");
    EXPECT_EQ(page.IdentSeconds(), 10);
    time->setCurrentIndex(-1);
    EXPECT_EQ(page.IdentSeconds(), 10); // nothing chosen
    time->setCurrentIndex(5);
    EXPECT_EQ(page.IdentSeconds(), 120);

    // The regulator's column: remaining times in whole seconds, its rows in the light grid.
    ASSERT_EQ(grid->columnCount(), 2);
    EXPECT_EQ(grid->rowCount(), 12);
    EXPECT_EQ(Row(grid, "Regli/State/HighTime"), "15 s");
    EXPECT_EQ(Row(grid, "Regli/State/LowTime"), "- s");
    EXPECT_EQ(Row(grid, "Regli/State/DimmTime"), TrVz2DaliTimeText(127));
    auto *lightGrid = W<QTableWidget>(page, "DebugLightStringGrid");
    ASSERT_NE(lightGrid->item(11, 0), nullptr);
    EXPECT_EQ(lightGrid->item(11, 0)->text(), "RegOut");
    EXPECT_EQ(lightGrid->item(11, 1)->text(), LevelToStr(100));
    EXPECT_EQ(page.Follow().Obj(m.RegliObj[0]->Index).ReadStateLastLevel, 100);

    // The composer is given the regulator and the slave version, not the feature word.
    TZRF8Object *kanal = nullptr;
    uint32_t features = 1;
    page.RunComposer = [&](TTRVZ2CmdForm &form) {
        kanal = form.Model().Kanal;
        features = form.Model().DeviceFeatures;
        return 2;
    };
    page.ControlGoButtonClick(0);
    EXPECT_EQ(kanal, m.RegliObj[0]);
    EXPECT_EQ(features, 0u);
    EXPECT_TRUE(m.RegliObj[0]->CMD.empty()); // cancelled

    // The second-generation page on the same device gives it the feature word.
    TTrVz2SetupModel second(e.get(), true, 100);
    TTrVz2StatePage secondPage(second);
    secondPage.Prepare();
    secondPage.RunComposer = page.RunComposer;
    secondPage.ControlGoButtonClick(0);
    EXPECT_EQ(features, second.DeviceFeatures);
    EXPECT_EQ(secondPage.findChild<QGroupBox *>(QStringLiteral("DeviceStateGroup")), nullptr);
}

TEST_F(VzhxStatePageTest, IdentificationListOnlyOnline)
{
    auto e = Sensor();
    TTrVz2SetupModel m(e.get(), false, 100, true);
    TTrVz2StatePage page(m);
    page.Prepare();
    EXPECT_FALSE(W<QComboBox>(page, "IdentTimeCombo")->isEnabled());
    EXPECT_FALSE(W<QGroupBox>(page, "IdentGroup")->isEnabled());
}
