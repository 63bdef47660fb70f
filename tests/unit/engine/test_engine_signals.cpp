// The command engine's signal object: it chains onto the engine's events without taking them
// from the handler bound before (which is called first and keeps its result), and a signal
// object that goes leaves that handler working.
#include "engine/EngineSignals.h"
#include "base/Services.h"
#include "unit/radio_keys_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct EngineRig {
    TManualClock clock;
    TFixtureKeysScope keys;
    TZRF8Kernel k;
    TZRF8Element e;
    std::vector<std::string> trail; // who heard what, in order

    EngineRig()
    {
        SetClock(&clock);
        e.ID = 0x1A2B3C;
        e.Platny = true;
        e.ArrayIdent = ElementList::Real;
        e.CMDIMode = CMDIModes::Normal;
        k.RMSendCmd = [](PZRF8Message m) {
            m->DecodeState = ZRF8_MSG_TRANSF;
            return int32_t(ZRF8_MSG_TRANSF);
        };
    }
    ~EngineRig() { SetClock(nullptr); }
};

} // namespace

TEST(EngineSignals, SessionChangesReachTheBindingFirstThenTheSignalUntilTheSignalObjectGoes)
{
    EngineRig r;
    r.k.OnChange = [&](TZRF8Kernel *sender, int32_t type, TZRF8Element *el) {
        EXPECT_EQ(sender, &r.k);
        EXPECT_EQ(el, &r.e);
        r.trail.push_back("binding " + std::to_string(type));
    };
    auto signals_ = std::make_unique<TEngineSignals>(r.k);
    EXPECT_EQ(&signals_->Engine(), &r.k);
    QObject::connect(signals_.get(), &TEngineSignals::changed, [&](int32_t type, TZRF8Element *el) {
        EXPECT_EQ(el, &r.e);
        // The binding has done its part when the windows hear of it.
        EXPECT_EQ(r.trail.back(), "binding " + std::to_string(type));
        r.trail.push_back("signal " + std::to_string(type));
    });

    ASSERT_EQ(r.k.Login(&r.e, true), 1);
    EXPECT_EQ(r.trail, (std::vector<std::string>{"binding 1", "signal 1"}));

    // Without the signal object the engine's binding still hears the session end, and nothing
    // reaches the freed object.
    signals_.reset();
    r.trail.clear();
    r.k.ClearLastPrvek(stCMDIOff);
    EXPECT_EQ(r.trail, std::vector<std::string>{"binding 1"});
}

TEST(EngineSignals, RepliesKeepTheBindingsResult)
{
    struct Case {
        const char *name;
        bool bound;
        int32_t bindingResult;
        int32_t expected; // what the engine gets back
    };
    const Case cases[] = {
        {"no binding: the engine processes the reply", false, 0, -1},
        {"the binding consumed it", true, 0, 0},
        {"the binding consumed it with a count", true, 7, 7},
        {"the binding left it to the engine", true, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EngineRig r;
        int bindingCalls = 0;
        if (c.bound)
            r.k.OnData = [&](TZRF8Kernel *, TZRF8Element *, int32_t, uint8_t *, int32_t) {
                ++bindingCalls;
                return c.bindingResult;
            };
        TEngineSignals s(r.k);
        std::vector<std::tuple<TZRF8Element *, int32_t, QByteArray, int32_t>> heard;
        QObject::connect(&s, &TEngineSignals::data,
                         [&](TZRF8Element *el, int32_t result, const QByteArray &b, int32_t handled) {
                             heard.emplace_back(el, result, b, handled);
                         });
        uint8_t reply[4] = {0x11, 0x00, 0x22, 0x33};
        EXPECT_EQ(r.k.OnData(&r.k, &r.e, 0x40, reply, 3), c.expected);
        EXPECT_EQ(bindingCalls, c.bound ? 1 : 0);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0], std::make_tuple(&r.e, int32_t(0x40), QByteArray("\x11\x00\x22", 3), c.expected));
    }
}

TEST(EngineSignals, TheSchedulersQuestionKeepsTheBindingsAnswer)
{
    EngineRig r;
    TEngineSignals unbound(r.k);
    std::vector<TOnNextResult> heard;
    QObject::connect(&unbound, &TEngineSignals::nextCommand,
                     [&](TZRF8Element *, TOnNextResult result) { heard.push_back(result); });
    EXPECT_EQ(r.k.OnNextCmd(&r.e), oncAuto);

    EngineRig bound;
    bound.k.OnNextCmd = [](TZRF8Element *) { return oncNone; };
    TEngineSignals s(bound.k);
    QObject::connect(&s, &TEngineSignals::nextCommand,
                     [&](TZRF8Element *, TOnNextResult result) { heard.push_back(result); });
    EXPECT_EQ(bound.k.OnNextCmd(&bound.e), oncNone);
    EXPECT_EQ(heard, (std::vector<TOnNextResult>{oncAuto, oncNone}));
}
