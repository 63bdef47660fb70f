// Byte 27 and the retransmission word as the setup windows with their own shadows load, edit and
// write them: a word the installer did not touch goes back as it was read, whatever the choices
// can express; the 24-bit word's box and list keep the bits they do not own; the group controls
// rebuild the word only when they were used.
#include "devconfig/BaseSetupChoices.h"
#include "devconfig/ElementSetup.h"
#include "model/Element.h"

#include <gtest/gtest.h>

namespace {

// An element with a 40-byte base memory: byte 27 and the word in bytes 29-31.
struct Device {
    TZRF8Element e;
    Device(uint8_t b27, uint32_t word)
    {
        e.ID = 0x9E1020;
        e.MemBase.Mem.assign(40, 0);
        e.MemBase.Length = 40;
        e.MemBase.State = MemState::Read;
        e.MemBase.Mem[27] = b27;
        Put(word);
    }
    void Put(uint32_t word)
    {
        e.MemBase.Mem[29] = uint8_t(word >> 16);
        e.MemBase.Mem[30] = uint8_t(word >> 8);
        e.MemBase.Mem[31] = uint8_t(word);
    }
    uint32_t Word() const { return (uint32_t(e.MemBase.Mem[29]) << 16) | (e.MemBase.Mem[30] << 8) | e.MemBase.Mem[31]; }
    // What OK writes for these choices (manual control by the box).
    void Write(const TBaseSetupChoices &c)
    {
        TCommonBaseSetup setup;
        c.AddTo(setup, e, c.ManControl);
        ApplyCommonBaseSetup(e, setup);
    }
};

// Words no group control names (bits 21-18 set, a two-bit retransmitter mask, an inactive word
// without bits 17-16, the factory word): changing only byte 27 keeps each as read.
TEST(BaseSetupChoices, ChangingOnlyByte27KeepsTheWordAsRead)
{
    for (const uint32_t word : {0x427D00u, 0x800123u, 0x000000u, 0x4A0000u, 0x820121u}) {
        SCOPED_TRACE(word);
        Device d(0x45, word);
        TBaseSetupChoices c;
        c.Load(&d.e);
        EXPECT_EQ(c.RetrWord, word);
        c.SetManControl(false);
        c.SetSearchIndex(2);
        d.Write(c);
        EXPECT_EQ(d.e.MemBase.Mem[27], 0xC6);
        EXPECT_EQ(d.Word(), word);
        EXPECT_EQ(d.e.MemBase.State, MemState::Changed);
    }
}

// The 24-bit word: the box sets bits 23-16 to 0x42 or 0x82 and keeps the rest; a list item sets
// bits 17-0 and keeps bits 23-18; what OK writes is the word so edited.
TEST(BaseSetupChoices, TheWordsBoxAndListKeepWhatTheyDoNotOwn)
{
    Device d(0x45, 0x81ABCD);
    TBaseSetupChoices c;
    c.Load(&d.e);
    EXPECT_FALSE(c.RetrWordActive());
    c.SetRetrWordActive(true);
    EXPECT_EQ(c.RetrWord, 0x42ABCDu);
    EXPECT_TRUE(c.RetrWordActive());
    EXPECT_TRUE(c.Changed);
    c.SetRetrWordItem(RetrItemValue(5, 1));
    EXPECT_EQ(c.RetrWord, 0x4200AAu);
    EXPECT_EQ(c.RetrWordItem(), RetrItemValue(5, 1));
    d.Write(c);
    EXPECT_EQ(d.Word(), 0x4200AAu);

    // Bits 21-18 of a word stay through a click on the box.
    Device odd(0x45, 0x7D0123);
    c.Load(&odd.e);
    c.SetRetrWordActive(false);
    EXPECT_EQ(c.RetrWord, 0xBE0123u);
    odd.Write(c);
    EXPECT_EQ(odd.Word(), 0xBE0123u);
    EXPECT_EQ(odd.e.MemBase.Mem[27], 0x45);
}

// The group controls rebuild the word from their choices once they were used.
TEST(BaseSetupChoices, GroupControlsRebuildTheWordOnlyWhenUsed)
{
    Device d(0x45, 0x000000);
    TBaseSetupChoices c;
    c.Load(&d.e);
    c.SetRetrActive(true);
    d.Write(c);
    EXPECT_EQ(d.Word(), 0x420000u);

    Device g(0x45, 0x820000);
    c.Load(&g.e);
    c.SetRetrAuto(false);
    c.SetRetrManual(9, 2);
    g.Write(c);
    EXPECT_EQ(g.Word(), 0x82012Au);
}

} // namespace
