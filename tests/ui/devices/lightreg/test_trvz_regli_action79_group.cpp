// The regulator link's special functions on the screen: which rows each action and layout show
// (condition and mode only for 0x79 of the second layout on newer regulators, the off side only
// for 0x7A, the eight plain bits for developers on the first-generation sensor), a configuration
// write made through the parameter and value lists, the slider and the "<" buttons ending in the
// bytes OK writes, the condition caption warning about a sender without state numbers, and both
// languages with every text found.
#include "app/AppStart.h"
#include "devices/lightreg/ui/TrVzRegliAction79Group.h"
#include "model/AppSetup.h"
#include "tests/support/FormsTest.h"
#include "tests/ui/devices/lightreg/lightreg_link_test_util.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

namespace {

using TLayout = TTrVzRegliSpecial::TLayout;
using namespace RegliSpecial;

class RegliSpecialGroupTest : public TFormsTest {
protected:
    TTrVzRegliSpecial special;

    void SetUp() override
    {
        TFormsTest::SetUp();
        special.Context.Version = 2;
        special.Context.ObjectCount = 5;
        special.Context.Features = 0x64001861 | 0x3007 | 0x20000;
        special.Context.FWVer = 0x130;
        special.Context.SensInputType = 0x01;
    }
    void TearDown() override
    {
        AppSetup.DbgMode = false;
        TFormsTest::TearDown();
    }
    static bool Shown(QWidget &g, const char *name) { return W<QWidget>(g, name)->isVisibleTo(&g); }
    std::vector<int32_t> Written(int32_t fnc, TLayout layout)
    {
        std::array<uint8_t, 16> rec{};
        rec[8] = uint8_t(fnc);
        special.Write(rec, fnc, layout);
        return {rec[9], rec[10], rec[11], rec[12], rec[13], rec[14], rec[15]};
    }
};

TEST_F(RegliSpecialGroupTest, RowsFollowActionLayoutAndVersion)
{
    struct Case {
        int32_t fnc;
        TLayout layout;
        int32_t version;
        bool debug;
        bool combos, mode, config, configLabel, off, plainBits;
    };
    const std::vector<Case> cases = {
        {FncSpecial, TLayout::Second, 2, false, true, true, true, true, false, false},
        {FncSpecial, TLayout::Second, 1, false, true, false, true, false, false, false},
        {FncSpecial, TLayout::Second, 0, false, true, false, false, false, false, false},
        {FncSpecial, TLayout::First, 2, false, true, false, false, false, false, false},
        {FncSpecialOnOff, TLayout::Second, 2, false, true, false, false, false, true, false},
        {FncSpecial, TLayout::Older, 0, false, false, false, false, false, false, false},
        {FncSpecial, TLayout::Older, 0, true, false, false, false, false, false, true},
    };
    TTrVzRegliSpecialGroup group(special);
    group.resize(group.sizeHint());
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.fnc << " layout " << int(c.layout) << " v" << c.version);
        AppSetup.DbgMode = c.debug;
        special.Context.Version = c.version;
        group.Refresh(c.fnc, c.layout);
        EXPECT_TRUE(Shown(group, "SpecialBit7RqTxRegBox"));
        EXPECT_EQ(Shown(group, "SOnPirRegDisabledCombo"), c.combos);
        EXPECT_EQ(Shown(group, "SpecialSetModeCombo"), c.mode);
        EXPECT_EQ(Shown(group, "SpecialConfigParamNameCombo"), c.config);
        EXPECT_EQ(Shown(group, "SpecialConfigLabel"), c.configLabel);
        EXPECT_EQ(Shown(group, "SpecialOffGroup"), c.off);
        EXPECT_EQ(Shown(group, "SpecialOlderBit0Box"), c.plainBits);
        EXPECT_FALSE(Shown(group, "SpecialBit4Box"));
        EXPECT_EQ(Shown(group, "SpecialOffBit5Box"), c.off && c.debug);
    }
    group.Refresh(0x71, TLayout::Second);
    EXPECT_TRUE(group.isHidden());
}

// The write made as a user makes it: parameter, then a value from the list, then the slider and
// the "<" button; what OK writes follows each step.
TEST_F(RegliSpecialGroupTest, ConfigurationWriteThroughTheLists)
{
    TTrVzRegliSpecialGroup group(special);
    group.Refresh(FncSpecial, TLayout::Second);
    int changes = 0;
    QObject::connect(&group, &TTrVzRegliSpecialGroup::Changed, [&changes] { ++changes; });

    EXPECT_FALSE(Shown(group, "SpecialConfigNewValCombo")); // no parameter yet
    Choose(group.ParamCombo(), 0x200E0000);                 // dimm time
    EXPECT_TRUE(Shown(group, "SpecialConfigNewValCombo"));
    EXPECT_FALSE(Shown(group, "SpecialConfigApplyBox"));
    EXPECT_EQ(group.ValueCombo()->currentData().toInt(), 0x20000000 + 47);
    EXPECT_EQ(Written(FncSpecial, TLayout::Second), (std::vector<int32_t>{0xC0, 0x20, 0x0E, 47, 0, 0, 0}));

    // The slider runs against the list: its top is the list's first item.
    QSlider *bar = group.ValueBar();
    EXPECT_EQ(bar->maximum(), group.ValueCombo()->count() - 1);
    EXPECT_EQ(bar->value(), bar->maximum() - group.ValueCombo()->currentIndex());
    bar->setValue(bar->maximum() - 1); // the second item: the sender value in minutes
    EXPECT_EQ(special.WriteCfg & 0xFC00, 0x3400u);
    EXPECT_EQ(Written(FncSpecial, TLayout::Second), (std::vector<int32_t>{0xC0, 0x20, 0x0E, 0, 0, 0, 0x34}));

    // "<" from there: the first plain value, the longest time code.
    W<QToolButton>(group, "SpecialConfigNewValBtn")->click();
    EXPECT_EQ(group.ValueCombo()->currentData().toInt(), 0x20000000 + 255);
    EXPECT_EQ(Written(FncSpecial, TLayout::Second)[3], 255);

    // A light parameter offers the apply box, ticked by its measured row; clearing it is written.
    Choose(group.ParamCombo(), 0x10020000);
    QCheckBox *apply = W<QCheckBox>(group, "SpecialConfigApplyBox");
    ASSERT_TRUE(Shown(group, "SpecialConfigApplyBox"));
    EXPECT_TRUE(apply->isChecked());
    apply->click();
    EXPECT_EQ(Written(FncSpecial, TLayout::Second)[2], 0x82);

    // The special mode's "<" and the condition list.
    W<QToolButton>(group, "SpecialSetModeBtn")->click();
    W<QToolButton>(group, "SpecialSetModeBtn")->click();
    EXPECT_EQ(W<QComboBox>(group, "SpecialSetModeCombo")->currentData().toInt(), 2);
    EXPECT_EQ(W<QComboBox>(group, "SpecialDimmTimeCombo")->currentData().toInt(), 0x100);
    EXPECT_EQ(Written(FncSpecial, TLayout::Second)[5], 0x52);
    EXPECT_GE(changes, 6);
}

TEST_F(RegliSpecialGroupTest, ConditionCaptionWarnsWithoutStateNumbers)
{
    special.CheckCS = 0x12; // a condition kept from a sender with state numbers
    TTrVzRegliSpecialGroup group(special);
    group.Refresh(FncSpecial, TLayout::Second);
    QLabel *label = W<QLabel>(group, "SpecialCSLabel");
    ASSERT_TRUE(Shown(group, "SpecialCSCombo"));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(W<QComboBox>(group, "SpecialCSCombo")->currentData().toInt(), 0x12);
    Choose(W<QComboBox>(group, "SpecialCSCombo"), 0);
    EXPECT_EQ(special.Condition(), 0);
    EXPECT_FALSE(Shown(group, "SpecialCSCombo")); // nothing to choose from any more

    special.Context.SensInputType = 0x200;
    group.Refresh(FncSpecial, TLayout::Second);
    ASSERT_TRUE(Shown(group, "SpecialCSCombo"));
    EXPECT_NE(label->palette().color(QPalette::WindowText), QColor(Qt::red));
}

TEST_F(RegliSpecialGroupTest, OffSideAndOlderBitsEditTheirBytes)
{
    AppSetup.DbgMode = true;
    TTrVzRegliSpecialGroup group(special);
    group.Refresh(FncSpecialOnOff, TLayout::Second);
    EXPECT_TRUE(
        W<QGroupBox>(group, "SpecialOffGroup")->title().endsWith(LngText(QStringLiteral("Regli/Control/SetOff"))));
    W<QCheckBox>(group, "SpecialOffBit7RqTxRegBox")->click();
    W<QCheckBox>(group, "SpecialOffBit4Box")->click();
    Choose(W<QComboBox>(group, "SOffPirRegDisabledCombo"), 2);
    Choose(W<QComboBox>(group, "SOnOffsetDisabledCombo"), 1);
    W<QCheckBox>(group, "SpecialBit6RqTxLightBox")->click();
    EXPECT_EQ(Written(FncSpecialOnOff, TLayout::Second), (std::vector<int32_t>{0xC0, 0x41, 0x98, 0, 0, 0, 0}));

    TTrVzRegliSpecial older;
    TTrVzRegliSpecialGroup plain(older);
    plain.Refresh(FncSpecial, TLayout::Older);
    W<QCheckBox>(plain, "SpecialBit7RqTxRegBox")->click();
    W<QCheckBox>(plain, "SpecialOlderBit2Box")->click();
    EXPECT_EQ(older.On, 0x84);
}

TEST_F(RegliSpecialGroupTest, BothLanguagesFindEveryText)
{
    AppSetup.DbgMode = true;
    for (const char *lang : {"EN", "CZ"}) {
        SCOPED_TRACE(lang);
        Language(lang);
        TTrVzRegliSpecialGroup group(special);
        special.ChooseParam(0x10010000);
        group.Refresh(FncSpecialOnOff, TLayout::Second);
        group.Refresh(FncSpecial, TLayout::Second);
        QStringList texts = AllCaptions(&group);
        for (QComboBox *c : group.findChildren<QComboBox *>())
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
        for (const QString &t : texts)
            EXPECT_FALSE(t.contains(QStringLiteral("???"))) << t.toStdString();
    }
}

} // namespace
