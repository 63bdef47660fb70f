// The communication kernel's signal object: the kernel's status report reaches the handler
// bound before it first and then the signal, also after the signal object has gone.
#include "link/ComKernelSignals.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

TEST(ComKernelSignals, TheLinkStatusReachesTheBindingFirstThenTheSignal)
{
    TRF868ComKernel k;
    using Heard = std::pair<std::string, std::pair<int, int>>;
    std::vector<Heard> trail;
    k.OnStatus = [&](TRF868ComKernel *sender, TDRVSTATE state, int32_t err) {
        EXPECT_EQ(sender, &k);
        trail.push_back({"binding", {int(state), err}});
    };
    auto s = std::make_unique<TComKernelSignals>(k);
    EXPECT_EQ(&s->Kernel(), &k);
    QObject::connect(s.get(), &TComKernelSignals::status, [&](int32_t state, int32_t err) {
        trail.push_back({"signal", {state, err}});
    });

    // A setup string the kernel refuses: the link reports its error.
    k.SetSetupString("COM 0");
    EXPECT_LE(k.Open(false), 0);
    const std::pair<int, int> error{LINK_ERROR, ERR_SETUP};
    // Every report: the binding, then the signal with the same values.
    ASSERT_FALSE(trail.empty());
    ASSERT_EQ(trail.size() % 2, 0u);
    for (size_t i = 0; i < trail.size(); i += 2) {
        EXPECT_EQ(trail[i].first, "binding");
        EXPECT_EQ(trail[i + 1], Heard("signal", trail[i].second));
    }
    EXPECT_EQ(trail.back().second, error);

    // Another failure after the signal object has gone: the binding still hears it, and
    // nothing reaches the freed object.
    s.reset();
    trail.clear();
    k.SetSetupString("COM /dev/fendral-no-such-port");
    EXPECT_EQ(k.Open(false), ERR_CREATE);
    ASSERT_FALSE(trail.empty());
    for (const Heard &h : trail)
        EXPECT_EQ(h.first, "binding");
    EXPECT_EQ(trail.back().second, std::make_pair(int(LINK_ERROR), int(ERR_CREATE)));
    k.Close();
}
