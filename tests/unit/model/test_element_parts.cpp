// The element's operation groups (transmitter table, names, capabilities, signal history) call
// back through the element: a device kind's own versions of the element operations are the
// ones they use, as when the code was the element's own.
#include "model/Element.h"

#include <gtest/gtest.h>

namespace {

struct KindWithOwnOperations : TZRF8Element {
    int32_t names = 0, places = 0;
    TZRF8Place place;
    QString Nazev(int32_t LabelID, bool, bool, bool) override
    {
        ++names;
        return LabelID == 63 ? QStringLiteral("KindType") : QStringLiteral("KindName");
    }
    TZRF8Place *GetUmisteni(int32_t, bool) override
    {
        ++places;
        return &place;
    }
    uint32_t GetFWParams(bool) override { return 0x4 | 0x100; }
};

TEST(ElementParts, TheKindsOwnOperationsAreUsed)
{
    KindWithOwnOperations e;
    EXPECT_EQ(e.GetFormCaption(nullptr, "", true, true, false, ""), "KindType > KindName");
    EXPECT_EQ(e.names, 2);

    e.names = e.places = 0;
    e.UpdateUmisteni(); // places are held decoded; names are read from the memory when asked
    EXPECT_EQ(e.names, 0);
    EXPECT_EQ(e.places, 1);
    EXPECT_EQ(e.NastavUmisteni(-1, TZRF8Place{}), -1); // no name memory to write into
    EXPECT_EQ(e.places, 2);

    EXPECT_EQ(e.GetFWParamsString(true, false, true), "DS, TXMem, ");
}

} // namespace
