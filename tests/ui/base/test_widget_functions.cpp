// Combo fillers and edit readers of the general helpers on offscreen widgets.
#include "base/ui/WidgetFunctions.h"

#include "TestPrint.h"
#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/ui/ControlHelpers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <gtest/gtest.h>

namespace {

std::unique_ptr<pugi::xml_document> LoadLanguage(const char *file)
{
    auto doc = std::make_unique<pugi::xml_document>();
    const QString path = QStringLiteral(FENDRAL_SOURCE_DIR "/lang/") + QLatin1String(file);
    EXPECT_TRUE(doc->load_file(path.toUtf8().constData()));
    return doc;
}

TEST(TimeCodeCombo, PlainTableLongestFirst)
{
    QComboBox combo; // a fresh combo (tag 0) with key 0 is filled too
    const int selected = FillTimeCodeCombo(&combo, 0, 0, 50, "");
    ASSERT_EQ(combo.count(), 127);
    EXPECT_EQ(selected, combo.findData(50));
    EXPECT_EQ(combo.itemText(0), "1:45:00");
    EXPECT_EQ(ComboItemObject(&combo, 0), 63000);
    EXPECT_EQ(combo.currentText(), "5.0 s"); // " s" below 60 s
    EXPECT_EQ(combo.itemText(combo.findData(600)), "1:00");
    EXPECT_EQ(combo.itemText(combo.findData(590)), ""); // not a table time
    EXPECT_EQ(combo.itemText(combo.findData(550)), "55.0 s");

    // A value without an item is inserted at index 1; the list is not rebuilt for the same key.
    EXPECT_EQ(FillTimeCodeCombo(&combo, 0, 0, 55, ""), 1);
    EXPECT_EQ(combo.count(), 128);
    EXPECT_EQ(combo.itemText(1), "5.5");
    EXPECT_EQ(ComboItemObject(&combo, 1), 55);
    // The key changes with the extra text: rebuilt, extra item last with value 0.
    EXPECT_EQ(FillTimeCodeCombo(&combo, 0, 0, 0, "Off"), 127);
    EXPECT_EQ(combo.count(), 128);
    EXPECT_EQ(combo.itemText(127), "Off");
    EXPECT_EQ(ControlTag(&combo), 30);
    EXPECT_EQ(FillTimeCodeCombo(nullptr, 0, 0, 0, ""), -1);
}

TEST(TimeCodeCombo, LongAndRawModesAndLimits)
{
    QComboBox combo;
    FillTimeCodeCombo(&combo, 1, 0, 630000, "");
    // 63 long codes (0xFE..0xC0), the table without the three times both hold, and the
    // inserted current value.
    EXPECT_EQ(combo.count(), 63 + 124 + 1);
    EXPECT_EQ(combo.itemText(0), "16:40:00"); // code 0xFE: 60000 s
    EXPECT_EQ(combo.currentIndex(), 1);       // 0xFF's time is not offered: inserted at 1
    EXPECT_EQ(ComboItemObject(&combo, 1), 630000);

    // Mode 2 with bit 7: maximum and value are codes; raw tenths are offered last.
    QComboBox raw;
    const int i = FillTimeCodeCombo(&raw, 0x82, 0x85, 0x85, "");
    EXPECT_EQ(ComboItemObject(&raw, i), 5);
    EXPECT_EQ(raw.itemText(i), "0.5 s");
    EXPECT_EQ(ComboItemObject(&raw, 0), 5); // nothing above the maximum of 5 tenths
    EXPECT_EQ(raw.count(), 5);              // 5, 4, 3, 2, 1 tenths
    EXPECT_EQ(ComboItemObject(&raw, 4), 1);

    QComboBox limited;
    FillTimeCodeCombo(&limited, 0, 600, 600, "");
    EXPECT_EQ(ComboItemObject(&limited, 0), 600);
    EXPECT_EQ(limited.currentIndex(), 0);
}

TEST(EditReaders, TimeToSeconds)
{
    struct Case {
        const char *text;
        int result;
        double seconds;
    };
    const Case cases[] = {
        {"90", 1, 90},   {"1:30", 1, 90}, {"1:02:03", 1, 3723}, {"5:", 1, 5}, {"1:2:", 1, 62},    {"1,5:30", 1, 120},
        {"0.5", 1, 0.5}, {"abc", 0, -1},  {"1:x", 0, -1},       {"", 0, -1},  {"1:2:3:4", 0, -1}, {"::", 0, -1},
    };
    for (const Case &c : cases) {
        QLineEdit edit(QString::fromLatin1(c.text));
        edit.setCursorPosition(0);
        double s = -1;
        EXPECT_EQ(EditTimeToSeconds(&edit, s), c.result) << c.text;
        EXPECT_DOUBLE_EQ(s, c.seconds) << c.text;
        if (c.result == 0 && edit.text().size() > 0) {
            EXPECT_EQ(edit.selectedText(), edit.text()) << c.text;
        }
    }
}

TEST(EditReaders, LevelRoundsHalvesToEven)
{
    struct Case {
        const char *text;
        bool ok;
        int32_t level;
    };
    const Case cases[] = {
        {"50", true, 100},   {"0.25", true, 0}, {"0.75", true, 2},    {"1.25", true, 2},
        {"1.75", true, 4},   {"0,5", true, 1},  {"150", true, 200},   {"-5", true, 0},
        {"99.9", true, 200}, {"x", false, -7},  {"1e300", true, 200},
    };
    for (const Case &c : cases) {
        QLineEdit edit(QString::fromLatin1(c.text));
        int32_t level = -7;
        EXPECT_EQ(EditToLevel(&edit, level), c.ok) << c.text;
        EXPECT_EQ(level, c.level) << c.text;
        if (!c.ok) {
            EXPECT_EQ(edit.selectedText(), edit.text());
        }
    }
}

TEST(LevelCombo, PlainListAndMissingValue)
{
    QWidget window;
    auto *combo = new QComboBox(&window);
    auto *track = new QSlider(&window);
    auto *label = new QLabel(&window);
    window.show();
    const int i = FillLevelCombo(combo, track, label, true, false, 100, 0x1F);
    ASSERT_EQ(combo->count(), 2 + 200 + 1);
    EXPECT_EQ(combo->itemText(0), "REG");
    EXPECT_EQ(ComboItemObject(combo, 0), 252);
    EXPECT_EQ(combo->itemText(1), "ACT");
    EXPECT_EQ(combo->itemText(2), "100 %");
    EXPECT_EQ(combo->itemText(combo->count() - 1), "0.0 %");
    EXPECT_EQ(combo->itemText(i), "50.0 %");
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_FALSE(label->isEnabled());
    EXPECT_EQ(track->value(), 100);
    EXPECT_EQ(track->maximum(), 200);

    // Flag 0x10 adds a missing value; without it nothing is selected and the bar hides.
    const int j = FillLevelCombo(combo, track, label, true, true, 253, 0x1F);
    EXPECT_EQ(combo->itemText(j), "#FD");
    EXPECT_EQ(ComboItemObject(combo, j), 253);
    EXPECT_EQ(FillLevelCombo(combo, track, label, true, true, 201, 0x06), -1);
    EXPECT_TRUE(track->isHidden());
    EXPECT_EQ(track->value(), 0);

    EXPECT_EQ(FillLevelCombo(combo, track, label, false, true, 100, 0x06), -2);
    EXPECT_TRUE(combo->isHidden());
    EXPECT_EQ(FillLevelCombo(nullptr, nullptr, nullptr, true, true, 0, 1), -1);
}

TEST(LevelCombo, ValueWordVariant)
{
    QWidget window;
    auto *combo = new QComboBox(&window);
    auto *track = new QSlider(&window);
    window.show();
    const int flags = 0x100 | 0x0F;
    int i = FillLevelCombo(combo, track, nullptr, true, true, 0x200, flags);
    EXPECT_EQ(combo->itemText(i), "REG");
    EXPECT_EQ(ComboItemObject(combo, i), 0x2FC);
    EXPECT_TRUE(track->isHidden()); // not a level: the bar has nothing to show
    i = FillLevelCombo(combo, track, nullptr, true, true, 0x300, flags);
    EXPECT_EQ(ComboItemObject(combo, i), 0x3FE);
    i = FillLevelCombo(combo, track, nullptr, true, true, 0x164, flags);
    EXPECT_EQ(combo->itemText(i), "50.0 %");
    EXPECT_FALSE(track->isHidden());
    EXPECT_EQ(track->value(), 0x64);
    i = FillLevelCombo(combo, track, nullptr, true, true, 0x064, flags); // kind 0: off
    EXPECT_EQ(ComboItemObject(combo, i), 0);
}

TEST(LevelCombo, PowerOnVariant)
{
    LngSetDocument(LoadLanguage("EN.lng"));
    QComboBox combo;
    const int flags = 0x8000 | 0x4000 | 0x2000 | 0x1000 | 0x04 | 0x01;
    int i = FillLevelCombo(&combo, nullptr, nullptr, true, true, 0x200, flags);
    EXPECT_EQ(combo.itemText(i), "Level before the power failure");
    EXPECT_EQ(ComboItemObject(&combo, i), 512);
    EXPECT_EQ(combo.itemText(0), "Power-on 0.0 %");
    EXPECT_EQ(combo.itemText(2), "Power-on REG");
    EXPECT_EQ(ComboItemObject(&combo, 2), 508);
    EXPECT_EQ(combo.itemText(3), "Power-on 100 %");
    EXPECT_EQ(ComboItemObject(&combo, 3), 456);
    EXPECT_EQ(ComboItemObject(&combo, combo.count() - 1), 256); // level 0 as a value with bit 1
    EXPECT_EQ(combo.count(), 4 + 199 + 1);
    i = FillLevelCombo(&combo, nullptr, nullptr, true, true, 0x132, flags);
    EXPECT_EQ(combo.itemText(i), "Power-on 25.0 %");
    LngSetDocument(nullptr);
}

} // namespace
