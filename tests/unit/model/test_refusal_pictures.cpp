// The trees' state picture of a device or channel whose last read or write the device refused:
// shown over what the memories' states alone would show, until that memory, channel or record is
// read or written with the device's acceptance.
#include "TestPrint.h"
#include "model/DeviceRefusals.h"
#include "model/Memory.h"
#include "unit/element_texts_util.h"
#include "unit/model_test_util.h"

#include <functional>

namespace {

using RefusalPictureTest = ElementTextsTest;

// The pictures of the device and of its channels 1 and 2 after a tree cache update.
struct TPictures {
    int32_t device, ch1, ch2;
    bool operator==(const TPictures &) const = default;
};
std::ostream &operator<<(std::ostream &os, const TPictures &p)
{
    return os << "{device " << p.device << ", ch1 " << p.ch1 << ", ch2 " << p.ch2 << "}";
}

TPictures Pictures(TZRF8Element &e)
{
    e.TreeCacheUpdate(-1);
    return {e.TreeCacheStateIndex, e.ObjectOfIndex(0)->TreeCacheStateIndex, e.ObjectOfIndex(1)->TreeCacheStateIndex};
}

constexpr int32_t R = kRefusedStateImage;

} // namespace

// The engine's notes, in the order a road makes them, and the pictures after each step. Every
// memory but the refused one is read (the OR of their states shows "read, in order" unless the
// refusal is looked at).
TEST_F(RefusalPictureTest, ARefusedReadOrWriteShowsUntilTheDeviceAcceptsItAgain)
{
    using Step = std::function<void(TZRF8Element &)>;
    const auto note = [](int32_t of, int32_t index, bool write) -> Step {
        return [=](TZRF8Element &e) { NoteDeviceRefusal(&e, {of, index, MemReply::ReadOnly, write}); };
    };
    const auto clear = [](int32_t of, int32_t index, bool write) -> Step {
        return [=](TZRF8Element &e) { ClearDeviceRefusal(&e, of, index, write); };
    };
    struct Case {
        const char *name;
        std::vector<std::pair<Step, TPictures>> steps;
    };
    const TPictures read{2, 2, 2}, deviceRefused{R, 2, 2}, ch2Refused{R, 2, R};
    const Case cases[] = {
        {"a refused read of memory 3, then the memory read again",
         {{note(RefusalOf::Memory, MemID::OBJName, false), deviceRefused},
          {clear(RefusalOf::Memory, MemID::OBJName, false), read}}},
        {"a refused read of memory 3, then another memory read: still refused",
         {{note(RefusalOf::Memory, MemID::OBJName, false), deviceRefused},
          {clear(RefusalOf::Memory, MemID::Config, false), deviceRefused}}},
        {"a refused write of memory 3: its read-back is part of it; the next accepted read ends it",
         {{note(RefusalOf::Memory, MemID::OBJName, true), deviceRefused},
          {clear(RefusalOf::Memory, MemID::OBJName, false), deviceRefused},
          {clear(RefusalOf::Memory, MemID::OBJName, false), read}}},
        {"a refused write of memory 3, then written with acceptance",
         {{note(RefusalOf::Memory, MemID::OBJName, true), deviceRefused},
          {clear(RefusalOf::Memory, MemID::OBJName, false), deviceRefused},
          {clear(RefusalOf::Memory, MemID::OBJName, true), read}}},
        {"an accepted write after a refused read ends it too",
         {{note(RefusalOf::Memory, MemID::OBJName, false), deviceRefused},
          {clear(RefusalOf::Memory, MemID::OBJName, true), read}}},
        {"the read-back of a refused write refused too: the later accepted read ends it",
         {{note(RefusalOf::Memory, MemID::OBJName, true), deviceRefused},
          {note(RefusalOf::Memory, MemID::OBJName, false), deviceRefused},
          {clear(RefusalOf::Memory, MemID::OBJName, false), read}}},
        {"a refused configuration of channel 2: the channel and its device",
         {{note(RefusalOf::ChannelConfig, 1, true), ch2Refused},
          {clear(RefusalOf::ChannelConfig, 1, false), ch2Refused},
          {clear(RefusalOf::ChannelConfig, 0, true), ch2Refused},
          {clear(RefusalOf::ChannelConfig, 1, true), read}}},
        {"a refused state read of channel 2, then read",
         {{note(RefusalOf::ChannelState, 1, false), ch2Refused}, {clear(RefusalOf::ChannelState, 1, false), read}}},
        // A scene's note names its channel and the scene in one index (channel x 16 + scene).
        {"a refused scene 6 of channel 2 shows on channel 2, not on a channel numbered by the scene",
         {{note(RefusalOf::Scene, 1 * 16 + 5, true), ch2Refused}, {clear(RefusalOf::Scene, 1 * 16 + 5, true), read}}},
        {"a refused scene 2 of channel 1 is no refusal of channel 2",
         {{note(RefusalOf::Scene, 0 * 16 + 1, true), TPictures{R, R, 2}},
          {clear(RefusalOf::Scene, 0 * 16 + 1, false), read}}},
        {"a refused priority of channel 2",
         {{note(RefusalOf::Priority, 1, true), ch2Refused}, {clear(RefusalOf::Priority, 1, true), read}}},
        {"a refused joint command of the whole device shows on the device alone",
         {{note(RefusalOf::JointCommand, -1, true), deviceRefused}, {clear(RefusalOf::JointCommand, -1, true), read}}},
        {"a refused link record: the table's read-back is part of it; until it is written, or the link table is "
         "read again",
         {{note(RefusalOf::Link, 0x40, true), deviceRefused},
          {clear(RefusalOf::Link, 0x50, true), deviceRefused},
          {clear(RefusalOf::Memory, MemID::Tx, false), deviceRefused},
          {clear(RefusalOf::Memory, MemID::Tx, false), read},
          {note(RefusalOf::Link, 0x40, true), deviceRefused},
          {clear(RefusalOf::Memory, MemID::Tx, false), deviceRefused},
          {clear(RefusalOf::Link, 0x40, true), read}}},
        {"two records refused in one write: one read-back for both",
         {{note(RefusalOf::Link, 0x40, true), deviceRefused},
          {note(RefusalOf::Link, 0x50, true), deviceRefused},
          {clear(RefusalOf::Memory, MemID::Tx, false), deviceRefused},
          {clear(RefusalOf::Memory, MemID::Tx, false), read}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto e = MakeDevice(0x201B2C, {1, 1});
        e->LastElementState = MemState::Read;
        e->ZmenaZobrazeni = false;
        ASSERT_EQ(Pictures(*e), read);
        int n = 0;
        for (const auto &[step, pictures] : c.steps) {
            SCOPED_TRACE(++n);
            const TPictures before = Pictures(*e);
            e->ZmenaZobrazeni = false;
            step(*e);
            EXPECT_EQ(Pictures(*e), pictures);
            // The trees are told to draw the device again whenever its picture changed.
            if (!(pictures == before)) {
                EXPECT_TRUE(e->ZmenaZobrazeni);
            }
        }
    }
}

// A refusal does not hide what tells more of the device's link: lost, locked, the menu open, a
// wrong password; nor the pictures of a device that is not configurable over the air. Over a
// pending change or a device never read, the refusal shows.
TEST_F(RefusalPictureTest, ConnectionStatesStayOverARefusal)
{
    const struct {
        int32_t last;
        TCMDIState state;
        int32_t mode;
        int32_t image;
    } cases[] = {
        {MemState::Read, stCMDIOff, CMDIModes::Normal, R},
        {MemState::Changed, stCMDIOff, CMDIModes::Normal, R},
        {0, stCMDIOff, CMDIModes::Normal, R},
        {MemState::Read, stCMDILost, CMDIModes::Normal, 6},
        {MemState::Read, stCMDIDeviceLock, CMDIModes::Normal, 11},
        {MemState::Read, stCMDIActiveMenu, CMDIModes::Normal, 10},
        {MemState::Read, stCMDIBadPass, CMDIModes::Normal, 9},
        {MemState::Read, stCMDIOff, CMDIModes::Battery, 2},
    };
    auto e = MakeDevice(0x201B2C, {1, 1});
    NoteDeviceRefusal(e.get(), {RefusalOf::Memory, MemID::OBJName, MemReply::NotSupported, false});
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.last << " " << int(c.state) << " " << c.mode);
        e->LastElementState = c.last;
        e->CMDIState = c.state;
        e->CMDIMode = c.mode;
        e->TreeCacheUpdate(-1);
        EXPECT_EQ(e->TreeCacheStateIndex, c.image);
    }
}
