// The channel priority window's rules without a window: which channels it shows and lets set for
// each PriorityAble answer, the level and its colour from the Priority word, the maximum level,
// and the requests it marks for the command engine.
#include "tests/unit/devices/catalogue_test_util.h"
#include "base/AppPaths.h"
#include "catalogue/Catalogue.h"
#include "catalogue/DeviceNameFile.h"
#include "devices/ElementFactory.h"
#include "devices/actuators/PriorityModel.h"
#include "model/Object.h"
#include "unit/element_texts_util.h"
#include "unit/model_test_util.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using TColour = TPriorityModel::TLevelColour;

class PriorityTest : public CatalogueTextsTest {
protected:
    // A two-output relay module of the catalogue with a link table, both outputs taking priorities.
    static std::unique_ptr<TZRF8Element> Relay()
    {
        auto e = TZRF8InitElement::NewElement(0x201C3D, 0);
        e->Platny = true;
        e->ArrayIdent = ElementList::Real;
        e->CMDIMode = CMDIModes::Normal;
        e->MemBase.Mem.assign(32, 0);
        e->MemBase.Length = 32;
        e->MemTx = MemFromHex(std::string(64, 'F').c_str(), MemAlloc::FreeFF);
        for (int32_t i = 0; i < 2; ++i)
            e->ObjectOfIndex(i)->MemConfig = {1, 0x80};
        return e;
    }
};

TEST_F(PriorityTest, ChannelsShownAndSettableForEachPriorityAble)
{
    struct Case {
        const char *name;
        uint8_t cfg1;       // configuration byte 1 of both outputs
        int32_t txBytes;    // link table size
        TCMDIState session; // the device's command state
        int32_t able;       // PriorityAble(0)
        bool shown, settable;
    };
    const Case cases[] = {
        {"no priorities (bits 7-6 not 10)", 0xC0, 64, stCMDIOff, -1, false, false},
        {"no link table", 0x80, 0, stCMDIOff, 0, false, false},
        {"a session is running", 0x80, 64, stCMDIConnect, 2, true, false},
        {"no session", 0x80, 64, stCMDIOff, 3, true, true},
        {"session lost", 0x80, 64, stCMDILost, 3, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto e = Relay();
        for (int32_t i = 0; i < 2; ++i)
            e->ObjectOfIndex(i)->MemConfig = {1, c.cfg1};
        e->MemTx.Mem.resize(size_t(c.txBytes));
        e->CMDIState = c.session;
        ASSERT_EQ(e->PriorityAble(0), c.able);
        TPriorityModel m(e.get(), true, -1, false);
        for (int32_t i = 0; i < 2; ++i) {
            const TPriorityModel::TChannelView v = m.Channel(i);
            EXPECT_EQ(v.Shown, c.shown) << i;
            EXPECT_EQ(v.SetEnabled, c.settable) << i;
            EXPECT_TRUE(v.NewEnabled) << i;
            // Without priorities the level is "none" (-2), else unknown until read.
            EXPECT_EQ(v.Level, c.able > 0 ? -1 : -2) << i;
        }
        EXPECT_FALSE(m.Channel(2).Shown);
        // Offline nothing is enabled, and nothing is asked for.
        TPriorityModel off(e.get(), false, -1, false);
        EXPECT_FALSE(off.Channel(0).NewEnabled || off.Channel(0).SetEnabled);
        off.SetNewValue(0, 3);
        off.SetLevel(0);
        off.ReadLevels();
        EXPECT_EQ(e->ObjectOfIndex(0)->Priority, 0xFFFFu);
    }
}

TEST_F(PriorityTest, LevelsColoursAndTheMaximum)
{
    auto e = Relay();
    TZRF8Object *o = e->ObjectOfIndex(0);
    struct Case {
        uint32_t priority;
        TCMDIState session;
        int32_t level;
        TColour colour;
    };
    const Case cases[] = {
        {0xFFFF, stCMDIOff, -1, TColour::Pending},        {0, stCMDIOff, -1, TColour::Pending},
        {0x08000085, stCMDIOff, -1, TColour::Normal}, // bit 7: unknown
        {0x08050505, stCMDIOff, 5, TColour::Normal},      {0x02050505, stCMDIOff, 5, TColour::Pending},
        {0x20070505, stCMDIConnect, 5, TColour::Pending},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.priority);
        o->Priority = c.priority;
        e->CMDIState = c.session;
        TPriorityModel m(e.get(), true, -1, false);
        const TPriorityModel::TChannelView v = m.Channel(0);
        EXPECT_EQ(v.Level, c.level);
        EXPECT_EQ(v.Colour, c.colour);
    }
    // The maximum: 15, 20 for developers; a level read above it raises it.
    e->CMDIState = stCMDIOff;
    o->Priority = 0x08050505;
    EXPECT_EQ(TPriorityModel(e.get(), true, -1, false).MaxPriority(), 15);
    TPriorityModel dev(e.get(), true, -1, true);
    EXPECT_EQ(dev.MaxPriority(), 20);
    // Setting 25 with maximum 20 writes 20, keeps the level read and asks for the write.
    dev.SetNewValue(0, 25);
    dev.SetLevel(0);
    EXPECT_EQ(o->Priority, 0x20140505u);
    o->Priority = 0x08110011;
    TPriorityModel raised(e.get(), true, -1, false);
    EXPECT_EQ(raised.Channel(0).Level, 17);
    EXPECT_EQ(raised.MaxPriority(), 17);
    raised.SetNewValue(0, 17);
    EXPECT_EQ(raised.NewValue(0), 17);
}

TEST_F(PriorityTest, OneChannelAndTheRequestsItMarks)
{
    auto e = Relay();
    e->CMDIState = stCMDILost;
    // With one channel chosen only it is shown and read.
    TPriorityModel one(e.get(), true, 1, false);
    EXPECT_FALSE(one.Channel(0).Shown);
    EXPECT_TRUE(one.Channel(1).Shown);
    e->ObjectOfIndex(0)->Priority = 0x08030303;
    e->ObjectOfIndex(1)->Priority = 0x08090909;
    one.ReadLevels();
    EXPECT_EQ(e->ObjectOfIndex(0)->Priority, 0x08030303u);
    EXPECT_EQ(e->ObjectOfIndex(1)->Priority, 0x02090909u);
    // A lost session is given another try.
    EXPECT_EQ(e->CMDIState, stCMDIOff);
    TPriorityModel all(e.get(), true, -1, false);
    all.ReadLevels();
    EXPECT_EQ(e->ObjectOfIndex(0)->Priority, 0x02030303u);
    e->CMDIState = stCMDIActiveMenu;
    all.SetNewValue(1, 6);
    all.SetLevel(1);
    EXPECT_EQ(e->ObjectOfIndex(1)->Priority, 0x20060909u);
    EXPECT_EQ(e->CMDIState, stCMDIOff);
}

// A device that answers a read or a write with "not supported" leaves the word 0xFFFF (the
// engine's mark of a channel without priorities): the channel says so, in red, instead of a "?"
// that looks like a read on its way. A word the window never asked about says nothing.
TEST_F(PriorityTest, AChannelTheDeviceRefusedIsToldAsNotSupported)
{
    auto e = Relay();
    TPriorityModel m(e.get(), true, -1, false);
    e->ObjectOfIndex(0)->Priority = 0xFFFF;
    EXPECT_FALSE(m.Channel(0).Refused) << "not asked yet";
    m.ReadLevels();
    EXPECT_EQ(e->ObjectOfIndex(0)->Priority, 0x0200FFFFu);
    EXPECT_FALSE(m.Channel(0).Refused) << "asked, not answered";
    EXPECT_EQ(m.Channel(0).Colour, TColour::Pending);
    // The refusal, as the command engine stores it; the other channel answers its level.
    e->ObjectOfIndex(0)->Priority = 0xFFFF;
    e->ObjectOfIndex(1)->Priority = 0x08040404;
    const TPriorityModel::TChannelView refused = m.Channel(0);
    EXPECT_TRUE(refused.Refused);
    EXPECT_EQ(refused.Level, -1);
    EXPECT_EQ(refused.Colour, TColour::Failed);
    EXPECT_FALSE(m.Channel(1).Refused);
    EXPECT_EQ(m.Channel(1).Level, 4);
    // A write refused the same way.
    m.SetNewValue(1, 3);
    m.SetLevel(1);
    e->ObjectOfIndex(1)->Priority = 0xFFFF;
    EXPECT_TRUE(m.Channel(1).Refused);
}

} // namespace
