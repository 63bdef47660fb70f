// The light-regulation list fillers and the regulation-curve launcher: the time list with every
// range and the three slot items at its end, one list copied into another time slot, the level
// list with the regulator outputs before the levels; the curve editor opened in the mode the
// firmware needs, limited as asked, and the curve written into the record list only on OK.
#include "app/AppStart.h"
#include "devconfig/CfgRecord.h"
#include "devconfig/CurveEdit.h"
#include "devconfig/ui/CurveEditForm.h"
#include "devices/lightreg/ui/LightRegWidgets.h"
#include "tests/support/FormsTest.h"
#include "tests/unit/model_test_util.h"

#include <QComboBox>

namespace {

std::vector<int32_t> Values(const QComboBox &c)
{
    std::vector<int32_t> v;
    for (int i = 0; i < c.count(); ++i)
        v.push_back(c.itemData(i).toInt());
    return v;
}

class LightRegWidgetsTest : public TFormsTest {
protected:
    void TearDown() override { SetCurveEditorRunner(nullptr); }

    // A second-generation sensor whose configuration memory holds record 1 of the curve type:
    // curves 0 (normal) and 1 (low) with three points each.
    static std::unique_ptr<TZRF8Element> Sensor(int32_t fwVer)
    {
        auto e = Make(0x9E2101, "Office");
        e->FWVer = fwVer;
        e->MemConfig = MemFromHex("0F 12 09 0080C8B4 00B6645A 00EC0000 00", MemAlloc::ChainFirst, 64);
        e->MemConfig.MemType = MemID::Config;
        e->MemConfig.Length = 64;
        e->MemConfig.Mem.resize(64, 0xFF);
        e->MemConfig.State = MemState::Read;
        return e;
    }
    static TZRF8CfgRecList Records(TZRF8Element &e)
    {
        TZRF8CfgRecList list;
        TZRF8CfgRecList::DeCodeMem(list, e.MemConfig, 0);
        return list;
    }
    static std::vector<uint8_t> Curve(const TZRF8CfgRecList &list)
    {
        const TZRF8CfgRecord *r = TZRF8CfgRecList::GetRecOfIndex(list, 1, 1);
        return r ? r->Bytes() : std::vector<uint8_t>{};
    }
};

} // namespace

TEST_F(LightRegWidgetsTest, TimeListHoldsEveryRangeAndEndsWithTheSlotItems)
{
    QComboBox combo;
    combo.addItem(QStringLiteral("left over"), 7);
    // Slot bits 9-8, permanently, the extended codes, codes 127-10.
    FillRegliTimeCombo(&combo, 0x370, true);
    std::vector<int32_t> v = Values(combo);
    ASSERT_EQ(v.size(), 1u + 60u + 118u + 3u);
    EXPECT_EQ(v.front(), 0x300 + 255);
    EXPECT_EQ(v[1], 0x300 + 254);
    EXPECT_EQ(v[60], 0x300 + 195);
    EXPECT_EQ(v[61], 0x300 + 127);
    EXPECT_EQ(v[178], 0x300 + 10);
    EXPECT_EQ(std::vector<int32_t>(v.end() - 3, v.end()), (std::vector<int32_t>{0x200, 0x100, 0}));
    EXPECT_EQ(combo.itemText(0), RegliTimeCodeText(0x3FF, 0x370, true));
    EXPECT_EQ(combo.itemText(181), RegliTimeCodeText(0, 0x370, true));

    // Without the extended codes only 127-10 and the slot items are offered.
    FillRegliTimeCombo(&combo, 0x370, false);
    v = Values(combo);
    ASSERT_EQ(v.size(), 118u + 3u);
    EXPECT_EQ(v.front(), 0x300 + 127);
}

TEST_F(LightRegWidgetsTest, CopiedTimeListServesAnotherSlot)
{
    QComboBox source, target;
    FillRegliTimeCombo(&source, 0x31C, false);
    target.addItem(QStringLiteral("left over"), 7);
    CopyRegliTimeCombo(&source, &target, 0xC070);
    ASSERT_EQ(target.count(), source.count());
    for (int i = 0; i < source.count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(target.itemText(i), source.itemText(i));
        const int32_t s = source.itemData(i).toInt();
        const int32_t want = s == 0 ? 0
                                    : ((s & 0xFF) | ((s & 0x300) == 0x300 ? 0xC000
                                                     : (s & 0x200)        ? 0x8000
                                                                          : 0x4000));
        EXPECT_EQ(target.itemData(i).toInt(), want);
    }
    const std::vector<int32_t> moved = Values(target);
    EXPECT_EQ(std::vector<int32_t>(moved.end() - 3, moved.end()), (std::vector<int32_t>{0x8000, 0x4000, 0}));
    // Mode bits without a slot copy the values as they are.
    CopyRegliTimeCombo(&source, &target, 0x70);
    EXPECT_EQ(Values(target), Values(source));
}

TEST_F(LightRegWidgetsTest, LevelListPutsOutputsBeforeTheLevels)
{
    const uint32_t fourRegulators = LightReg::FeatLevelRefs | LightReg::FeatFourQW;
    QComboBox combo;
    combo.addItem(QStringLiteral("left over"), 7);
    FillRegliLevelCombo(&combo, 7, fourRegulators);
    std::vector<int32_t> v = Values(combo);
    ASSERT_EQ(v.size(), 8u + 201u);
    EXPECT_EQ(std::vector<int32_t>(v.begin(), v.begin() + 8),
              (std::vector<int32_t>{215, 214, 213, 212, 211, 210, 209, 208}));
    EXPECT_EQ(v[8], 200);
    EXPECT_EQ(v.back(), 0);
    EXPECT_EQ(combo.itemText(0), RegliLevelCodeText(215, true));
    EXPECT_EQ(combo.itemText(8), RegliLevelCodeText(200, false));

    // Without flag 1 the items are added to what is there; without feature bit 30 no references.
    FillRegliLevelCombo(&combo, 6, LightReg::FeatFourQW);
    EXPECT_EQ(combo.count(), 8 + 201 + 201);
    FillRegliLevelCombo(&combo, 1 | 8 | 4 | 2, LightReg::FeatLevelRefs | LightReg::FeatOneQW);
    v = Values(combo);
    ASSERT_EQ(v.size(), 2u + 2u + 2u + 201u);
    EXPECT_EQ(std::vector<int32_t>(v.begin(), v.begin() + 6), (std::vector<int32_t>{232, 233, 216, 217, 209, 208}));
}

TEST_F(LightRegWidgetsTest, CurveEditorOpensInTheFirmwaresModeWithTheAskedLimits)
{
    struct Case {
        const char *name;
        int32_t fwVer, a;
        TCurveEditMode mode;
        int32_t curve, min, max;
    } cases[] = {
        {"older firmware, whole light codes", 274, 0x000001, 0x288, 1, 0, 200},
        {"newer firmware, divided light input", 275, 0x000000, 0x688, 0, 0, 200},
        {"limits from the argument", 296, 0xC81403, 0x688, 3, 20, 200},
        {"maximum 0 means 200", 296, 0x000507, 0x688, 7, 5, 200},
        {"lower maximum", 296, 0x640006, 0x688, 6, 0, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto e = Sensor(c.fwVer);
        TZRF8CfgRecList list = Records(*e);
        bool shown = false;
        SetCurveEditorRunner([&](TTRVZCurveEditForm &f) {
            shown = true;
            EXPECT_EQ(f.Crv.EditMode, c.mode);
            EXPECT_EQ(f.Crv.CrvIndex, c.curve);
            EXPECT_EQ(f.Crv.YMinLevel, c.min);
            EXPECT_EQ(f.Crv.YMaxLevel, c.max);
            return int(QDialog::Rejected);
        });
        EXPECT_EQ(EditRegulationCurve(nullptr, e.get(), list, c.a), 0);
        EXPECT_TRUE(shown);
    }
}

TEST_F(LightRegWidgetsTest, CurveIsWrittenIntoTheRecordsOnlyOnOk)
{
    auto e = Sensor(296);
    TZRF8CfgRecList before = Records(*e);
    const std::vector<uint8_t> original = Curve(before);
    ASSERT_FALSE(original.empty());
    // The first point's normal output set to 50 % in the window's model.
    auto edit = [](TTRVZCurveEditForm &f) {
        f.Crv.Selected = 0;
        EXPECT_TRUE(f.Crv.ApplyOutput(50.0, false));
    };

    TZRF8CfgRecList list = Records(*e);
    SetCurveEditorRunner([&](TTRVZCurveEditForm &f) {
        edit(f);
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(EditRegulationCurve(nullptr, e.get(), list, 0), 0);
    EXPECT_EQ(Curve(list), original);

    // A curve number above 7 opens nothing.
    bool shown = false;
    SetCurveEditorRunner([&](TTRVZCurveEditForm &) {
        shown = true;
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(EditRegulationCurve(nullptr, e.get(), list, 8), 0);
    EXPECT_FALSE(shown);
    EXPECT_EQ(Curve(list), original);

    SetCurveEditorRunner([&](TTRVZCurveEditForm &f) {
        edit(f);
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(EditRegulationCurve(nullptr, e.get(), list, 0), 1);
    EXPECT_NE(Curve(list), original);
    TCurveEditModel reread;
    ASSERT_EQ(reread.SetAndLoadCrv(e.get(), &list, 0, 0x688), 3);
    EXPECT_EQ(reread.Y1Values[0], 100);
    // The low curve beside it is kept.
    TCurveEditModel low;
    ASSERT_EQ(low.SetAndLoadCrv(e.get(), &before, 0, 0x688), 3);
    EXPECT_EQ(reread.Y2Values[0], low.Y2Values[0]);
    // The device's memory is the caller's to write.
    EXPECT_EQ(e->MemConfig.State, MemState::Read);
}
