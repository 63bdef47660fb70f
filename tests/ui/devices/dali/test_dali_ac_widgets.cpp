// The DALI controller's setup controls as a setup window places them: the power-on controls found
// by Tag in a group box, filled from the power-on word and written back on a change (never while
// they are being filled), and the 64-cell gear panel laid out in columns and coloured by channel.
#include "base/ui/ControlHelpers.h"
#include "devices/dali/DaliAC.h"
#include "devices/dali/ui/DaliACWidgets.h"
#include "model/Element.h"
#include "model/Object.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <memory>

namespace {

std::unique_ptr<TZRF8Element> Dimmer()
{
    auto e = std::make_unique<TZRF8Element>();
    e->ID = 0x3A1200;
    e->IDNum = e->ObjNum = 5;
    e->CheckObjectCount(true, true, false);
    for (int i = 0; i < 4; ++i)
        e->ObjectOfIndex(i)->MemConfig = {0x04, 0x80};
    // Controller: channels 0 and 1 active, 4 channels, power-on mode 0.
    e->ObjectOfIndex(4)->MemConfig = {0x08, 0x80, 0, 0, 0xFF, 0xC0, 0x03, 0x04, 0xF5, 0x00};
    e->MemType6.Mem.assign(176, 0);
    e->MemType6.Mem[10] = 16; // gear table: A0 driven by channel 1, A1 known, A2 in G0 of channel 0
    e->MemType6.Mem[11] = 2;
    e->MemType6.Mem[16] = 0xA1;
    e->MemType6.Mem[18] = 0x80;
    e->MemType6.Mem[20] = 0x81;
    e->MemType6.Mem[8] = 22; // group table: G0 by channel 0
    e->MemType6.Mem[9] = 0;
    e->MemType6.Mem[22] = 0xA0;
    e->MemType6.Length = 176;
    e->MemType6.State = MemState::Read;
    return e;
}

TEST(DaliACWidgets, PowerOnControlsFollowTheWord)
{
    auto e = Dimmer();
    TDALIAC ac(e.get());
    QGroupBox box;
    auto *lay = new QVBoxLayout(&box);
    auto *smart = new QCheckBox(&box);
    auto *heading = new QLabel(&box);
    auto *inner = new QFrame(&box); // the combos one level deeper
    auto *mode = new QComboBox(inner);
    auto *level = new QComboBox(inner);
    for (QWidget *w : {static_cast<QWidget *>(smart), static_cast<QWidget *>(heading), static_cast<QWidget *>(inner)})
        lay->addWidget(w);
    SetControlTag(smart, DaliPOnTag::Smart);
    SetControlTag(heading, DaliPOnTag::Heading);
    SetControlTag(mode, DaliPOnTag::Mode);
    SetControlTag(level, DaliPOnTag::LevelTimer);
    // A change reported while the controls are filled is ignored.
    QObject::connect(mode, &QComboBox::currentIndexChanged, [&] { EXPECT_FALSE(GrDaliAcCfgChange(ac, mode, &box)); });
    box.show();
    GrDaliAcCfgUpdate(ac, &box);
    QObject::disconnect(mode, nullptr, nullptr, nullptr);
    EXPECT_EQ(ControlTag(&box), 100);
    EXPECT_EQ(mode->count(), 4);
    EXPECT_EQ(level->count(), 64);
    EXPECT_EQ(level->currentData().toInt(), 0xF5);
    EXPECT_TRUE(level->isHidden()); // mode 0
    EXPECT_FALSE(smart->isChecked());
    EXPECT_FALSE(heading->text().isEmpty());

    mode->setCurrentIndex(2);
    EXPECT_TRUE(GrDaliAcCfgChange(ac, mode, &box));
    EXPECT_EQ(ac.GetPOnConfig(), 0x02F5);
    smart->setChecked(true);
    EXPECT_TRUE(GrDaliAcCfgChange(ac, smart, &box));
    EXPECT_EQ(ac.GetPOnConfig(), 0x82F5);
    level->setCurrentIndex(level->findData(0x3A));
    EXPECT_TRUE(GrDaliAcCfgChange(ac, level, &box));
    EXPECT_EQ(e->ObjectOfIndex(4)->MemConfig[8], 0x3A);
    EXPECT_EQ(e->ObjectOfIndex(4)->MemConfigState, MemState::Changed);
    EXPECT_FALSE(GrDaliAcCfgChange(ac, heading, &box));
    GrDaliAcCfgUpdate(ac, &box);
    EXPECT_FALSE(level->isHidden());
    EXPECT_TRUE(smart->isChecked());
}

TEST(DaliACWidgets, GearPanelCellsByChannel)
{
    auto e = Dimmer();
    TDALIAC ac(e.get());
    QWidget panel;
    panel.resize(400, 300);
    auto *templ = new QFrame(&panel);
    templ->resize(50, 22);
    SetControlTag(templ, 100);
    auto *tb = new QToolButton(templ);
    SetControlTag(tb, 101);
    GrDaliAcStateUpdate(ac, &panel, 100, false);
    EXPECT_EQ(ControlTag(&panel), 147854);
    auto cell = [&](int a) { return qobject_cast<QFrame *>(FindControlByTag(&panel, (a + 1) * 100, 2)); };
    auto button = [&](int a) { return qobject_cast<QToolButton *>(FindControlByTag(cell(a), (a + 1) * 100 + 1, 1)); };
    ASSERT_NE(cell(63), nullptr);
    // 5 columns of 76 pixels.
    EXPECT_EQ(cell(0)->width(), 76);
    EXPECT_EQ(cell(5)->x(), cell(0)->x());
    EXPECT_GT(cell(5)->y(), cell(0)->y());
    EXPECT_EQ(cell(4)->x(), 4 * 77 + 4);
    EXPECT_TRUE(button(0)->isEnabled());
    EXPECT_EQ(cell(0)->palette().color(QPalette::Window), QColor(0xC0, 0xDC, 0xC0)); // channel 1
    EXPECT_EQ(cell(2)->palette().color(QPalette::Window), QColor(0xA6, 0xCA, 0xF0)); // G0, channel 0
    EXPECT_FALSE(button(1)->isEnabled());
    EXPECT_EQ(cell(1)->palette().color(QPalette::Window), QColor(0xA8, 0xC0, 0xC0)); // known, no channel
    EXPECT_EQ(button(1)->text(), "A1");
    EXPECT_EQ(button(9)->text(), "(A9)");
    EXPECT_TRUE(button(0)->toolTip().contains("<- AC1"));
    EXPECT_TRUE(button(9)->toolTip().isEmpty());
    EXPECT_FALSE(button(0)->icon().isNull()); // state not read: unknown
    EXPECT_TRUE(button(9)->icon().isNull());
}

} // namespace
