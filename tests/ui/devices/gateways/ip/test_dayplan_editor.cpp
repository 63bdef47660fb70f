// The gateway's day-plan editor offscreen: a plan read from its register block shows its stamps
// and one free row per day; a time typed earlier than a stamp before it moves the stamp (with its
// value and the focus) into order; the off/automatic toggle and delete; OK's block is what the
// edits made. The window fits a small screen in both languages with every text found, and says
// so when a plan keeps more stamps a day than it shows.
#include "app/AppStart.h"
#include "devices/gateways/ip/GwDayPlan.h"
#include "devices/gateways/ip/ui/TRIPDayPlanEditForm.h"
#include "tests/support/FormsTest.h"

#include <QApplication>
#include <QComboBox>
#include <QTimeEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// S = 4: first day 00:00 -> off, 06:00 -> automatic, 22:00 -> off; next days 00:00 -> off.
const std::vector<uint16_t> kPlan = {0, 4320, 15840, 15840, 0, 0, 0, 0, 0, 201, 0, 0, 0, 0, 0, 0};

class DayPlanEditorTest : public TFormsTest {
protected:
    void Open(TTRIPDayPlanEditForm &f, const std::vector<uint16_t> &block, int32_t stamps)
    {
        f.SetValueChoices(DayPlanValueChoices(nullptr));
        ASSERT_EQ(f.ImportData(1, block, 2, stamps), 2 * stamps);
        f.SetPlanCaption(QStringLiteral("Corridor"));
        f.show();
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(DayPlanEditorTest, EditsReachTheBlockInTimeOrder)
{
    TTRIPDayPlanEditForm f;
    Open(f, kPlan, 4);
    EXPECT_EQ(f.TimeEdit(0, 1)->time(), QTime(6, 0));
    EXPECT_EQ(f.ValueCombo(0, 1)->currentData().toInt(), GwValue::Auto);
    EXPECT_EQ(f.TimeEdit(0, 0)->displayFormat(), QStringLiteral("HH:mm"));
    // One free row after the last stamp is open; a second one stays closed.
    EXPECT_TRUE(f.TimeEdit(0, 3)->isEnabled());
    EXPECT_TRUE(f.TimeEdit(1, 1)->isEnabled());
    EXPECT_FALSE(f.TimeEdit(1, 2)->isEnabled());

    // 22:00 typed as 05:00:20 becomes 05:01 and moves before 06:00, with its value and the focus.
    f.activateWindow();
    f.TimeEdit(0, 2)->setFocus();
    f.TimeEdit(0, 2)->setTime(QTime(5, 0, 20));
    EXPECT_EQ(f.TimeEdit(0, 1)->time(), QTime(5, 1));
    EXPECT_EQ(f.ValueCombo(0, 1)->currentData().toInt(), 0);
    EXPECT_EQ(f.TimeEdit(0, 2)->time(), QTime(6, 0));
    EXPECT_EQ(f.ValueCombo(0, 2)->currentData().toInt(), GwValue::Auto);
    EXPECT_EQ(QApplication::focusWidget(), f.TimeEdit(0, 1));

    // A new stamp in the free row of the next days, set to automatic by the toggle.
    f.TimeEdit(1, 1)->setTime(QTime(7, 30));
    EXPECT_EQ(f.OffAutoButton(1, 1)->text(), QStringLiteral("A"));
    f.OffAutoButton(1, 1)->click();
    EXPECT_EQ(f.ValueCombo(1, 1)->currentData().toInt(), GwValue::Auto);
    // The 05:01 stamp deleted: the others close up in order.
    f.DeleteButton(0, 1)->click();
    EXPECT_EQ(f.TimeEdit(0, 1)->time(), QTime(6, 0));

    std::vector<uint16_t> block(kPlan.size(), 0);
    ASSERT_EQ(f.ExportData(1, block), 8);
    const std::vector<uint16_t> expected = {0, 4320, 4320, 4320, 0, 5400, 5400, 5400, // times
                                            0, 201,  201,  201,  0, 201,  201,  201}; // values
    EXPECT_EQ(block, expected);
    f.reject();
}

TEST_F(DayPlanEditorTest, FitsInBothLanguagesAndTellsOfStampsItCannotShow)
{
    for (const char *language : {"CZ", "EN"}) {
        SCOPED_TRACE(language);
        Language(language);
        TTRIPDayPlanEditForm f;
        Open(f, std::vector<uint16_t>(4 * 19, 0), 19);
        Check(f, "nineteen stamps");
        EXPECT_FALSE(f.findChild<QWidget *>(QStringLiteral("DayPlanEditLimitLabel"))->isVisible());
        Shot(f, "gateway-dayplan-editor.png");
        f.reject();

        TTRIPDayPlanEditForm big;
        Open(big, std::vector<uint16_t>(4 * 24, 0), 24);
        EXPECT_EQ(big.ShownStamps(), 19);
        EXPECT_EQ(big.TimeEdit(0, 19), nullptr);
        auto *limit = big.findChild<QLabel *>(QStringLiteral("DayPlanEditLimitLabel"));
        ASSERT_TRUE(limit->isVisible());
        EXPECT_TRUE(limit->text().contains(QStringLiteral("24"))) << limit->text().toStdString();
        // What the editor does not show stays as it was.
        std::vector<uint16_t> block(4 * 24, 0);
        block[20] = 4000;
        block[70] = 7;
        TTRIPDayPlanEditForm keep;
        Open(keep, block, 24);
        std::vector<uint16_t> back(block.size(), 0);
        keep.ExportData(1, back);
        EXPECT_EQ(back, block);
        big.reject();
        keep.reject();
    }
}
