// The developer panel's controller, template and memory parts of the second-generation light
// sensor's setup window: the DALI controls write their bytes into the controller object at once
// and closing without OK puts them back; a template made through the combo lands in the
// program's template list and is offered to, and applied by, another sensor of the family; the
// memory viewer opens once the configuration memory asked for has been read, and never offline.
#include "app/AppStart.h"
#include "devconfig/DeviceWindows.h"
#include "devices/lightreg/LightRegElement.h"
#include "devices/lightreg/TrVz2SetupModel.h"
#include "devices/lightreg/ui/TrVz2DevPanel.h"
#include "model/AppSetup.h"
#include "model/DeviceTemplates.h"
#include "model/Object.h"
#include "tests/support/FormsTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>

namespace {

class TrVz2DevPanelTest : public TFormsTest {
protected:
    void SetUp() override
    {
        TFormsTest::SetUp();
        AppSetup.DbgMode = true;
        DeviceTemplateList().clear();
    }
    void TearDown() override
    {
        AppSetup.DbgMode = false;
        DeviceTemplateList().clear();
        SetMemoryViewer(nullptr);
        TFormsTest::TearDown();
    }
    // A four-regulator sensor with its DALI controller, the motion and light objects configured.
    static std::unique_ptr<TZRF8Element> Sensor(int32_t id, uint8_t motionByte)
    {
        auto e = Make(id, "Hall");
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
            if (o->ObjType == LightRegObj::Pir)
                o->MemConfig = {67, 0x80, motionByte, 0x20};
            else if (o->ObjType == LightRegObj::Light)
                o->MemConfig = {83, 0x81};
            else if (o->ObjType == LightRegObj::DaliAC)
                o->MemConfig = {0x08, 0x80, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x04, 0x00, 0x00};
        }
        return e;
    }
    static TZRF8Object *OfType(TZRF8Element &e, int32_t type)
    {
        for (TZRF8Object *o = e.Objects; o; o = o->Dalsi)
            if (o->ObjType == type)
                return o;
        return nullptr;
    }
    static void Choose(QComboBox *c, int index)
    {
        c->setCurrentIndex(index);
        emit c->activated(index);
    }
};

TEST_F(TrVz2DevPanelTest, DaliControlsWriteTheControllerAndClosingPutsItBack)
{
    auto e = Sensor(0x9E0101, 0x10);
    TZRF8Object *ac = OfType(*e, LightRegObj::DaliAC);
    ASSERT_NE(ac, nullptr);
    const TBytes before = ac->MemConfig;
    TTrVz2SetupModel m(e.get(), false, 0);
    TTrVz2DevPanel panel(m);
    panel.DaliACPanelUpdate();

    auto *addr = W<QComboBox>(panel, "DaliACcfgDevShortAddrCombo");
    Choose(addr, addr->findData(20)); // address 10
    EXPECT_EQ(ac->MemConfig[4], 0x14);
    Choose(addr, addr->findData(255));
    EXPECT_EQ(addr->currentText(), "Mask");
    EXPECT_EQ(ac->MemConfig[4], 0xFF);
    W<QCheckBox>(panel, "DaliACcfgDevGroupBox3")->click();
    EXPECT_EQ(ac->MemConfig[2], 0x04);
    Choose(W<QComboBox>(panel, "DaliACcfgDDMapCombo"), 2);
    EXPECT_EQ(ac->MemConfig[7] & 0xC0, 0x80);
    EXPECT_EQ(ac->MemConfig[7] & 0x0F, 0x04) << "the channel count stays";
    EXPECT_TRUE(m.ChangeObjDaliAC);
    EXPECT_TRUE(W<QLabel>(panel, "DbgDaliACCfg")->text().startsWith("DaliACCfg:"));

    m.Close(); // Cancel
    EXPECT_EQ(ac->MemConfig, before);
}

TEST_F(TrVz2DevPanelTest, TemplateMadeOnOneSensorIsAppliedOnAnotherOfTheFamily)
{
    DeviceTemplateList() = QStringList{"TemplateA001;(other family);OC0=43;"};
    auto first = Sensor(0x9E0101, 0x55);
    TTrVz2SetupModel m1(first.get(), false, 0);
    QComboBox combo1;
    TTrVz2DevPanel panel1(m1);
    panel1.InputQuery = [](const QString &caption, const QString &, QString &text) {
        EXPECT_EQ(caption, "Creating new template");
        EXPECT_EQ(text, "My setting");
        text = QStringLiteral("Hall");
        return true;
    };
    panel1.AttachTemplates(&combo1);
    EXPECT_EQ(combo1.count(), 1);
    Choose(&combo1, 0);
    ASSERT_EQ(DeviceTemplateList().size(), 2);
    EXPECT_TRUE(DeviceTemplateList()[0].startsWith("Template9E01;(Hall);OC0=43805520;OC1=5381;OC2=14"))
        << DeviceTemplateList()[0].toStdString(); // the first regulator's configuration, type 20 first
    EXPECT_EQ(DeviceTemplateList()[1], "TemplateA001;(other family);OC0=43;");
    EXPECT_EQ(combo1.count(), 2);
    EXPECT_EQ(combo1.currentIndex(), -1);
    ASSERT_FALSE(prompt_.Calls().empty());
    EXPECT_EQ(prompt_.Calls().back().text, "New template created.");

    // Another sensor of the family offers it at once and takes its bytes into the shadows.
    auto second = Sensor(0x9E0202, 0x11);
    TTrVz2SetupModel m2(second.get(), false, 0);
    QComboBox combo2;
    TTrVz2DevPanel panel2(m2);
    panel2.AttachTemplates(&combo2);
    ASSERT_EQ(combo2.count(), 2);
    // Listed by its description; the configurations stay in the item, out of sight.
    EXPECT_EQ(combo2.itemText(0), "New template...");
    EXPECT_EQ(combo2.itemText(1), "Hall");
    EXPECT_EQ(combo2.itemData(1).toString(), DeviceTemplateList()[0].mid(13));
    QSignalSpy changed(&panel2, &TTrVz2DevPanel::ShadowsChanged);
    Choose(&combo2, 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(m2.NastaveniPIR[3], 0x55);
    EXPECT_TRUE(m2.ChangeObjPIR && m2.ChangeObjLight && m2.ChangeObjRegLiX[0]);
    // The template carries the first regulator only: the other three are named as left alone.
    EXPECT_EQ(prompt_.Calls().back().text, "Template used.\nThe template holds the settings of the first regulator "
                                           "only: regulators 2 to 4 were left as they were.");
    EXPECT_EQ(OfType(*second, LightRegObj::Pir)->MemConfig[2], 0x11) << "the model changes only on OK";

    // A cancelled description makes nothing.
    panel2.InputQuery = [](const QString &, const QString &, QString &text) {
        text = QStringLiteral("typed, then cancelled");
        return false;
    };
    const QStringList before = DeviceTemplateList();
    Choose(&combo2, 0);
    EXPECT_EQ(DeviceTemplateList(), before);
    EXPECT_EQ(combo2.count(), 2);
}

TEST_F(TrVz2DevPanelTest, MemoryViewerOpensOnceTheMemoryHasBeenRead)
{
    auto e = Sensor(0x9E0101, 0x10);
    e->MemConfig.Mem.assign(64, 0xAB);
    int shown = 0;
    SetMemoryViewer([&](const std::vector<uint8_t> &bytes, int32_t base) {
        ++shown;
        EXPECT_EQ(bytes.size(), 64u);
        EXPECT_EQ(base, 0);
    });
    {
        TTrVz2SetupModel offline(e.get(), false, 0);
        TTrVz2DevPanel panel(offline);
        W<QPushButton>(panel, "ShowCfgMemButton")->click();
        EXPECT_EQ(e->MemConfig.State, MemState::Read) << "nothing is read offline";
        panel.ShowCfgMemViewer();
        EXPECT_EQ(shown, 0);
    }
    TTrVz2SetupModel m(e.get(), true, 0);
    TTrVz2DevPanel panel(m);
    W<QPushButton>(panel, "ShowCfgMemButton")->click();
    EXPECT_EQ(e->MemConfig.State, MemState::ReadRequested);
    panel.ShowCfgMemViewer();
    EXPECT_EQ(shown, 0);
    e->MemConfig.State = MemState::Read;
    panel.ShowCfgMemViewer();
    panel.ShowCfgMemViewer();
    EXPECT_EQ(shown, 1);
}

} // namespace
