// The message layer's signal object: heard telegrams and devices found by listening reach the
// handlers bound before it first (which may keep the record, or make an element of the device)
// and then the signal, which shows what they did.
#include "messages/SnifferSignals.h"
#include "link/CommunicationKernel.h"
#include "base/Services.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kButton = 0x400123;

struct LayerRig {
    TManualClock clock;
    TRF868ComKernel k;
    TRF868SnifferKernel s{&k};
    std::vector<std::string> trail;

    LayerRig()
    {
        SetClock(&clock);
        s.SetCFGI(0x15);
    }
    ~LayerRig() { SetClock(nullptr); }
    // One packet as the transceiver hands it over (telegram, RSSI, LQI, time byte).
    void Hear(const QByteArray &telegramHex)
    {
        s.VirtualRx = telegramHex + "C44000";
        s.RxTimerTimer();
    }
};

} // namespace

TEST(SnifferSignals, HeardTelegramsShowWhetherTheBindingKeptTheRecord)
{
    LayerRig r;
    std::vector<std::unique_ptr<TZRF8Message>> keptByBinding;
    r.s.OnNewMessage = [&](TRF868SnifferKernel *, std::unique_ptr<TZRF8Message> &m) {
        r.trail.push_back("binding");
        if (m->MsgData[6] == 0x42)
            keptByBinding.push_back(std::move(m));
    };
    TSnifferSignals sig(r.s);
    EXPECT_EQ(&sig.Layer(), &r.s);
    std::vector<std::pair<int, bool>> heard;
    QObject::connect(&sig, &TSnifferSignals::newMessage, [&](const TZRF8Message *m, bool kept) {
        r.trail.push_back("signal");
        heard.emplace_back(m->MsgData[6], kept);
        if (kept) {
            EXPECT_EQ(m, keptByBinding.back().get());
        }
    });

    r.Hear("06010040012301");
    r.Hear("06010040012342");
    EXPECT_EQ(r.trail, (std::vector<std::string>{"binding", "signal", "binding", "signal"}));
    EXPECT_EQ(heard, (std::vector<std::pair<int, bool>>{{0x01, false}, {0x42, true}}));
    ASSERT_EQ(keptByBinding.size(), 1u);
    EXPECT_EQ(keptByBinding[0]->DevID, uint32_t(kButton));
}

TEST(SnifferSignals, AFoundDeviceCarriesTheElementTheBindingMade)
{
    LayerRig r;
    TZRF8Element made;
    std::vector<int32_t> asked;
    r.s.OnSearchFound = [&](TRF868SnifferKernel *, int32_t id, uint8_t, PZRF8Message, int32_t) {
        asked.push_back(id);
        return &made;
    };
    auto sig = std::make_unique<TSnifferSignals>(r.s);
    std::vector<std::pair<int32_t, TZRF8Element *>> found;
    QObject::connect(sig.get(), &TSnifferSignals::searchFound,
                     [&](int32_t id, uint8_t rssi, const TZRF8Message *m, int32_t, TZRF8Element *e) {
                         EXPECT_EQ(rssi, 0xC4);
                         ASSERT_NE(m, nullptr);
                         EXPECT_EQ(m->DevID, uint32_t(id));
                         found.emplace_back(id, e);
                     });

    // Listening reports a device that asks to be identified.
    r.s.SearchListenMode = true;
    r.Hear("06038040012301");
    EXPECT_EQ(asked, std::vector<int32_t>{kButton});
    EXPECT_EQ(found, (std::vector<std::pair<int32_t, TZRF8Element *>>{{kButton, &made}}));

    // The binding keeps working without the signal object.
    sig.reset();
    r.Hear("06038040012302");
    EXPECT_EQ(asked, (std::vector<int32_t>{kButton, kButton}));
    EXPECT_EQ(found.size(), 1u);
}
