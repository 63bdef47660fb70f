// The load and save progress panel without a window: what it shows at each call of the project
// file's progress callback, and on the controller's real open and save of a large project.
#include "app/AppController.h"
#include "app/AppDialogs.h"
#include "app/FileProgress.h"
#include "base/AppPaths.h"
#include "base/Services.h"
#include "catalogue/Catalogue.h"
#include "devices/ElementFactory.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "project/ProjectFile.h"
#include "tests/support/AppFixtures.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A clock that moves on by a fixed step every time it is read, as a long file operation sees
// the time pass between its callbacks.
class TSteppingClock final : public TClock {
public:
    explicit TSteppingClock(uint32_t step) : step_(step) {}
    uint32_t msec() const override { return ms_ += step_; }
    double now() const override { return 46000.5 + double(ms_) / 86400000.0; }

private:
    uint32_t step_;
    mutable uint32_t ms_ = 1000;
};

struct TDbgScope {
    explicit TDbgScope(uint32_t flags) { AppSetup.DbgFcnEn = flags; }
    ~TDbgScope() { AppSetup.DbgFcnEn = 0; }
};

TEST(FileProgress, WhatThePanelShowsAtEachCall)
{
    TManualClock clock;
    SetClock(&clock);
    TZRF8ProjectFile project;
    TZRF8Element relay;
    relay.ID = 0x201B2C;
    TEIOClass *item = &relay;

    struct TCall {
        uint32_t atMs;        // time since the operation started
        bool withItem;        // an item call (else start or end)
        int32_t count;        //
        int32_t expectResult; // the interval asked for
        bool expectVisible;   //
        const char *expectCaption;
    };
    struct TCase {
        const char *name;
        int32_t total;
        uint32_t dbgFcn;
        std::vector<TCall> calls;
    };
    const TCase cases[] = {
        {"short load shows nothing",
         100,
         0,
         {{0, false, 0, 10, false, ""},
          {900, true, 10, 10, false, ""},
          {1900, true, 20, 10, false, ""},
          {1950, false, 100, -1, false, ""}}},
        {"long load shows the percentage after two seconds and hides at the end",
         100,
         0,
         {{0, false, 0, 10, false, ""},
          {1500, true, 10, 10, false, ""},
          {2001, true, 20, 5, true, "20 %"},
          {2500, true, 25, 5, true, "25 %"},
          {3000, false, 100, -1, false, ""}}},
        {"a large total is asked about item by item from the start",
         501,
         0,
         {{0, false, 0, 1, false, ""}, {2100, true, 1, 25, true, "0 %"}, {2200, true, 251, 25, true, "50 %"}}},
        {"developer functions show it at once",
         40,
         DBGFCN_DEVELOPER,
         {{0, false, 0, 10, false, ""}, {0, true, 3, 2, true, "7 %"}}},
        {"a small total shown is still asked about every item", 10, DBGFCN_DEVELOPER, {{0, true, 5, 1, true, "50 %"}}},
        {"a count beyond the total shows everything, not more", 4, 0, {{2500, true, 9, 1, true, "100 %"}}},
        {"no total counts as done", 0, 0, {{2500, true, 3, 1, true, "100 %"}}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        TDbgScope dbg(c.dbgFcn);
        TFileProgress fp;
        int changes = 0;
        fp.OnChange = [&] { ++changes; };
        project.resultInt = c.total;
        project.startTick = clock.msec();
        const uint32_t start = clock.msec();
        for (const TCall &call : c.calls) {
            clock.setMsec(start + call.atMs);
            EXPECT_EQ(fp.Step(&project, call.withItem ? item : nullptr, call.count), call.expectResult)
                << "at " << call.atMs;
            EXPECT_EQ(fp.Visible, call.expectVisible) << "at " << call.atMs;
            if (call.expectVisible) {
                EXPECT_EQ(fp.Caption.toStdString(), call.expectCaption);
            }
            EXPECT_EQ(fp.DetailVisible, fp.Visible && c.dbgFcn != 0);
        }
        // The window heard of every time the panel came or went.
        EXPECT_EQ(changes > 0,
                  std::any_of(c.calls.begin(), c.calls.end(), [](const TCall &x) { return x.expectVisible; }));
    }

    // The developer line: the item's ID, the count, the total and the time so far.
    {
        TDbgScope dbg(DBGFCN_DEVELOPER);
        TFileProgress fp;
        project.resultInt = 2400;
        project.startTick = clock.msec();
        clock.advance(2315);
        fp.Step(&project, item, 120);
        EXPECT_EQ(fp.Detail, "201B2C  120 / 2400   2315");
        // The refresh tick after the file work hides it.
        fp.Hide();
        EXPECT_FALSE(fp.Visible);
        EXPECT_FALSE(fp.DetailVisible);
    }
    TFileProgress none;
    EXPECT_EQ(none.Step(nullptr, item, 1), -1);
    SetClock(nullptr);
}

// The controller hands the panel to the project file's real save and open.
class FileProgressRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        program_.Install();
        SetPrompt(&prompt_);
        k_ = std::make_unique<TAppKernels>();
        c_ = std::make_unique<TAppController>(*k_, program_.FilePath("Fendral.ini"));
        c_->FileProgress.OnChange = [this] { seen_.push_back({c_->FileProgress.Visible, c_->FileProgress.Caption}); };
    }
    void TearDown() override
    {
        SetClock(nullptr);
        c_.reset();
        k_.reset();
        SetPrompt(nullptr);
    }
    struct TSeen {
        bool visible;
        QString caption;
    };

    TFixtureKeysScope keys_;
    TProgramScope program_;
    TScriptedPrompt prompt_;
    std::unique_ptr<TAppKernels> k_;
    std::unique_ptr<TAppController> c_;
    std::vector<TSeen> seen_;
};

TEST_F(FileProgressRoad, SaveAndOpenOfALargeProjectShowTheirProgressOnlyWhenSlow)
{
    constexpr int kDevices = 600;
    for (int i = 0; i < kDevices; ++i) {
        TZRF8Element *e = k_->Engine().NewIDProcess(nullptr, 0x201000 + i, 0, nullptr, -1);
        ASSERT_NE(e, nullptr);
        e->ArrayIdent = ElementList::Real;
    }
    const QString file = program_.FilePath("large.k5c");

    // In the slow pass every look at the clock is half a second later. The devices are read on
    // several threads and the progress hears of every device whichever thread read it, so the
    // clock is read as often in every run.
    for (uint32_t step : {0u, 500u}) {
        SCOPED_TRACE(step ? "slow" : "quick");
        TSteppingClock clock(step);
        SetClock(&clock);
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "save" : "open");
            seen_.clear();
            if (pass == 0) {
                ASSERT_EQ(c_->ProjectSaveToFile(file), 1);
            } else {
                ASSERT_EQ(c_->ProjectOpen(file, false, false), 1);
                ASSERT_EQ(TZRF8ProjectFile::GetMainProject()->Elements->Count(ElementList::Real), kDevices);
            }
            if (step == 0) {
                // Done within two seconds: the panel never showed.
                EXPECT_TRUE(seen_.empty());
                continue;
            }
            // Shown part-way with a rising percentage, hidden by the operation's last call.
            ASSERT_GE(seen_.size(), 3u);
            EXPECT_TRUE(seen_.front().visible);
            EXPECT_FALSE(seen_.back().visible);
            int last = -1;
            for (size_t i = 0; i + 1 < seen_.size(); ++i) {
                ASSERT_TRUE(seen_[i].visible);
                ASSERT_TRUE(seen_[i].caption.endsWith(" %")) << seen_[i].caption.toStdString();
                const int percent = seen_[i].caption.chopped(2).toInt();
                EXPECT_GE(percent, last);
                EXPECT_LE(percent, 100);
                last = percent;
            }
            EXPECT_GE(last, 90);
        }
        SetClock(nullptr);
    }
}

} // namespace
