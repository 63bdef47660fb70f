// The refusals a device answered, in the installer's words: the scenes of a channel refused alike
// told together (their numbers as runs, "are" for several), the rest one by one in the order
// noted, a joint command as a whole or one channel's part of it, and a refused priority or refused
// scenes, which the project then no longer holds, said so.
#include "base/LanguageTexts.h"
#include "model/DeviceRefusals.h"
#include "model/Model.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <memory>

TEST(DeviceRefusalTexts, ScenesOfAChannelTogetherAndAPriorityTheProjectNoLongerHolds)
{
    auto lng = std::make_unique<pugi::xml_document>();
    ASSERT_TRUE(lng->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng"));
    LngSetDocument(std::move(lng));
    TZRF8Element e;
    for (int32_t i = 0; i < 2; ++i)
        e.ObjectChain.Append(std::make_unique<TZRF8Object>(&e, i))->Index = i;
    e.ObjectOfIndex(0)->Priority = 0x0803FF03;
    e.ObjectOfIndex(1)->Priority = 0xFFFF;
    // The refused scenes were cleared (2, 5-7 of channel 1, 4 of channel 2); the others hold values.
    for (int32_t i = 0; i < 2; ++i)
        e.ObjectOfIndex(i)->Scene.assign(16, 0x080000A0u);
    for (int scene : {1, 4, 5, 6})
        e.ObjectOfIndex(0)->Scene[size_t(scene)] = 0;
    e.ObjectOfIndex(1)->Scene[3] = 0;
    auto refusal = [](int32_t of, int32_t index, int32_t status, bool write = true) {
        return TDeviceRefusal{of, index, status, write};
    };
    struct Case {
        const char *name;
        std::vector<TDeviceRefusal> refusals;
        const char *told;
    };
    const Case cases[] = {
        {"one scene",
         {refusal(RefusalOf::Scene, 16 + 3, MemReply::ReadOnly)},
         "scene 4 of channel 2 is read only (the project now shows no value for the scene)"},
        {"one scene read refused",
         {refusal(RefusalOf::Scene, 16 + 3, MemReply::NotSupported, false)},
         "scene 4 of channel 2: the device does not support the command (the project now shows no value for the "
         "scene)"},
        {"scenes of which one holds a value again: nothing said of values",
         {refusal(RefusalOf::Scene, 1, MemReply::ReadOnly), refusal(RefusalOf::Scene, 2, MemReply::ReadOnly)},
         "scenes 2-3 of channel 1 are read only"},
        {"scenes of one channel in runs, another channel's and another reason apart",
         {refusal(RefusalOf::Scene, 1, MemReply::ReadOnly), refusal(RefusalOf::Priority, 1, MemReply::ReadOnly),
          refusal(RefusalOf::Scene, 4, MemReply::ReadOnly), refusal(RefusalOf::Scene, 16, MemReply::ReadOnly),
          refusal(RefusalOf::Scene, 6, MemReply::ReadOnly), refusal(RefusalOf::Scene, 5, MemReply::ReadOnly),
          refusal(RefusalOf::Scene, 7, MemReply::Locked)},
         "scenes 2, 5-7 of channel 1 are read only (the project now shows no values for these scenes); the priority "
         "of channel 2 is read only (the project now shows no priority for the channel); scene 1 of channel 2 is "
         "read only; scene 8 of channel 1: the record is locked"},
        {"a priority read refused, and one the project still holds",
         {refusal(RefusalOf::Priority, 1, MemReply::NotSupported, false),
          refusal(RefusalOf::Priority, 0, MemReply::NotSupported, false)},
         "the priority of channel 2: the device does not support the command (the project now shows no priority for "
         "the channel); the priority of channel 1: the device does not support the command"},
        {"a joint command as a whole and one channel's part of it",
         {refusal(RefusalOf::JointCommand, -1, MemReply::NotSupported), refusal(RefusalOf::JointCommand, 1, 0xC3)},
         "the joint command to several channels: the device does not support the command; the command to channel 2 "
         "in a joint command: refused by the device (status 0xC3)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DeviceRefusalsText(e, c.refusals).toStdString(), c.told) << c.name;
    LngSetDocument(nullptr);
}
