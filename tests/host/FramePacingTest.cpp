// The frame loop: tick pacing, the frame message's backlog rules, the draw-rate
// decision, the per-second title, teardown lists and the frame rate.
#include <gtest/gtest.h>

#include "tests/host/HostFixture.h"

namespace hosttest {
namespace {

using Pacing = HostTest;

// Only ticks that change the post count are recorded, and each post is delivered at once, so a
// post is never held back by an undelivered frame message.
TEST_F(Pacing, TheTimerPostsEveryFourthTickAndEachPostRunsOneFrame) {
    LogScene scene("s", nullptr);
    host->SetStartScene(&scene);
    std::vector<int32_t> postTicks;
    for (int32_t i = 0; i < 400; ++i) {
        const int32_t before = window.posts;
        host->TimerTick();
        if (window.posts != before) postTicks.push_back(i);
        window.Deliver();
    }
    // The first tick resynchronises and posts at once.
    ASSERT_GE(postTicks.size(), 2u);
    EXPECT_EQ(postTicks[0], 0);
    // The first gap is not checked: a resynchronised accumulator can start anywhere from 4000 to
    // 7999, so the second post may come sooner than four ticks after the first.
    for (size_t i = 2; i < postTicks.size(); ++i) EXPECT_EQ(postTicks[i] - postTicks[i - 1], 4) << i;
    // Each delivered message found exactly one frame due, so the updates match the posts one for
    // one.
    EXPECT_EQ(scene.updates, static_cast<int32_t>(postTicks.size()));
}

// Nothing is delivered here, so the first queued frame message stops every later tick from
// posting.
TEST_F(Pacing, OnlyOneFrameMessageIsOutstanding) {
    for (int32_t i = 0; i < 40; ++i) host->TimerTick();
    EXPECT_EQ(window.posts, 1);
    EXPECT_EQ(window.queue.size(), 1u);
}

TEST_F(Pacing, ABacklogAbove20000IsDroppedAndTheNextTickResynchronises) {
    LogScene scene("s", nullptr);
    host->SetStartScene(&scene);
    QRKFramePacing& p = host->GetPacing();
    p.resync = false;
    // 20001 is more than five 4000-unit frames, the most a frame message will work off.
    p.accumulator = 20001;
    // Send runs the message directly: it runs no frame and only marks a resync, leaving the
    // accumulator as it was.
    window.Send(platform::WM_HOST_FRAME);
    EXPECT_EQ(scene.updates, 0);
    EXPECT_TRUE(p.resync);
    EXPECT_EQ(p.accumulator, 20001);

    // The resync is done by the tick, which replaces the accumulator with a value of one to two
    // frames and posts.
    host->TimerTick();
    EXPECT_FALSE(p.resync);
    EXPECT_GE(p.accumulator, 4000);
    EXPECT_LE(p.accumulator, 7999);
    EXPECT_EQ(window.posts, 1);
    window.Deliver();
    EXPECT_EQ(scene.updates, 1);
}

TEST_F(Pacing, ResynchronisationFollowsThePhaseAndItsOffset) {
    QRKFramePacing& p = host->GetPacing();
    struct Row {
        int32_t phase, offset, rate, expected;
    } rows[] = {
        {0, 0, 1000, 5000},      // phase 1: 1000 % 4000 + 4000
        {2, 0, 1000, 7000},      // phase 3
        {3, 0, 1000, 4000},      // phase 4 wraps to 0
        {0, 1520, 1000, 6520},   // the drawing-timing offset shifts it
        {9, 0, 10000, 4000},     // 100000 % 4000
    };
    // Each row forces a resync from an empty accumulator. The tick sets it to the next phase times
    // the rate, modulo 4000, plus 4000 and the offset; for example, phase 2 at rate 1000 gives
    // 3000 % 4000 + 4000 = 7000.
    for (const Row& r : rows) {
        p.phase = r.phase;
        p.phaseOffset = r.offset;
        p.frameRate = r.rate;
        p.resync = true;
        p.accumulator = 0;
        host->TimerTick();
        EXPECT_EQ(p.accumulator, r.expected) << r.phase << " " << r.offset;
    }
}

TEST_F(Pacing, AnAccumulatorAbove120000IsTrimmedBelow124000) {
    QRKFramePacing& p = host->GetPacing();
    struct Row {
        int32_t before, after;
    } rows[] = {
        {130000, 123000},  // 131000 less two frames
        {200000, 121000},  // 201000 less twenty
        {119500, 120500},  // above 120000 but below 124000: kept
        {122999, 123999},
    };
    // The tick adds 1000, then takes off whole 4000-unit frames while the total is above 124000;
    // 201000 loses twenty to reach 121000, while 120500 is kept. A post still follows because
    // postAllowed is forced on.
    for (const Row& r : rows) {
        p.resync = false;
        p.postAllowed = true;
        p.accumulator = r.before;
        const int32_t posts = window.posts;
        host->TimerTick();
        EXPECT_EQ(p.accumulator, r.after) << r.before;
        EXPECT_EQ(window.posts, posts + 1) << r.before;
    }
}

// 13000 is three frames plus 1000. One message runs all three and pumps before each one, so the
// queued key-down is already seen by the first update.
TEST_F(Pacing, ABacklogIsWorkedOffInOneMessagePumpingBeforeEachFrame) {
    Start("");
    LogScene scene("s", nullptr);
    host->ChangeScene(&scene);
    std::vector<uint8_t> keySeen;
    scene.onUpdate = [&] { keySeen.push_back(host->GetInputTables().keyDown[unsigned('A')]); };
    window.Queue(platform::WM_KEYDOWN, 'A');
    QRKFramePacing& p = host->GetPacing();
    p.accumulator = 3 * 4000 + 1000;
    const int32_t pumps = window.pumps;
    window.Send(platform::WM_HOST_FRAME);
    EXPECT_EQ(scene.updates, 3);
    EXPECT_EQ(window.pumps - pumps, 3);
    EXPECT_EQ(keySeen, (std::vector<uint8_t>{1, 1, 1}));
    EXPECT_EQ(p.accumulator, 1000);
    EXPECT_TRUE(p.postAllowed);
    EXPECT_FALSE(p.inFrame);
}

// With the hook active, a message runs one frame only: 13000 less 4000 leaves 9000 for later
// messages.
TEST_F(Pacing, AnActiveTextInputHookStopsBacklogFrames) {
    Start("");
    LogScene scene("s", nullptr);
    host->ChangeScene(&scene);
    host->SetTextInputHookActive(true);
    host->GetPacing().accumulator = 3 * 4000 + 1000;
    window.Send(platform::WM_HOST_FRAME);
    EXPECT_EQ(scene.updates, 1);
    EXPECT_EQ(host->GetPacing().accumulator, 9000);
    EXPECT_TRUE(host->GetPacing().postAllowed);
}

TEST_F(Pacing, FramesThatCannotRun) {
    Start("");
    LogScene scene("s", nullptr);
    host->ChangeScene(&scene);
    QRKFramePacing& p = host->GetPacing();

    // Less than a frame due: nothing runs, the tick may post again.
    p.postAllowed = false;
    p.accumulator = 3999;
    window.Send(platform::WM_HOST_FRAME);
    EXPECT_EQ(scene.updates, 0);
    EXPECT_TRUE(p.postAllowed);

    // A frame message arriving inside a frame returns at once.
    p.inFrame = true;
    p.accumulator = 8000;
    window.Send(platform::WM_HOST_FRAME);
    EXPECT_EQ(scene.updates, 0);
    p.inFrame = false;

    // A capture that outlived every button: the whole frames are dropped.
    window.captured = true;
    p.accumulator = 9000;
    window.Send(platform::WM_HOST_FRAME);
    EXPECT_EQ(scene.updates, 0);
    EXPECT_EQ(p.accumulator, 1000);
    EXPECT_TRUE(p.postAllowed);
    window.captured = false;

    // Time jumping by more than five frames while pumping: resynchronise.
    window.duringPump = [&] {
        for (int32_t i = 0; i < 21; ++i) host->TimerTick();
    };
    p.resync = false;
    p.accumulator = 4000;
    window.Send(platform::WM_HOST_FRAME);
    EXPECT_EQ(scene.updates, 0);
    EXPECT_TRUE(p.resync);
    EXPECT_FALSE(p.inFrame);
}

TEST_F(Pacing, PausedFramesSkipTheScenesUnlessTheWheelTurned) {
    Start("");
    LogScene scene("s", nullptr);
    host->ChangeScene(&scene);
    // Deactivating the window pauses the host, and paused frames run neither updates nor draws.
    window.Send(platform::WM_ACTIVATE, platform::WA_INACTIVE);
    ASSERT_TRUE(host->IsPaused());
    RunFrames(2);
    EXPECT_EQ(scene.updates, 0);
    EXPECT_EQ(scene.draws, 0);

    // A wheel delta of 120 in the high word lets one paused frame update.
    window.Queue(platform::WM_MOUSEWHEEL, static_cast<uintptr_t>(120) << 16);
    RunFrames(1);
    EXPECT_EQ(scene.updates, 1);

    // The wheel amount is cleared so that it cannot let a later frame through. The open
    // environment dialog then blocks updates on its own.
    host->GetInputTables().wheel = 0;
    window.Send(platform::WM_ACTIVATE, platform::WA_CLICKACTIVE);
    host->GetPacing().environmentDialogOpen = true;
    RunFrames(1);
    EXPECT_EQ(scene.updates, 1);
    host->GetPacing().environmentDialogOpen = false;
    RunFrames(1);
    EXPECT_EQ(scene.updates, 2);
}

TEST_F(Pacing, DrawRateDecisions) {
    struct Row {
        const char* settings;
        const char* expected;  // one letter per frame: D drawn, - skipped
    } rows[] = {
        {"", "DDDDDDDD"},
        {"DrawRate=50\n", "-D-D-D-D"},
        {"DrawRate=25\n", "---D---D"},
        {"DrawRate=75\n", "-DDD-DDD"},
    };
    for (const Row& r : rows) {
        // A fresh host for each row keeps one row's draw credit out of the next row.
        host.reset();
        host = std::make_unique<CQRKWindowCtrl>(window);
        host->SetSecondsClock(TestClock);
        LogScene scene("s", nullptr);
        std::string seen;
        // Each letter records the draw decision of one frame: DrawRate 50 draws every second
        // frame, 25 every fourth, and 75 three frames in four.
        scene.onUpdate = [&] { seen += host->IsDrawFrame() ? 'D' : '-'; };
        Start(r.settings, &scene);
        for (int32_t i = 0; i < 8; ++i) RunFrames(1);
        EXPECT_EQ(seen, r.expected) << r.settings;
        host->ChangeScene(nullptr);
    }
}

TEST_F(Pacing, ADrawRateOfOneDrawsOneFrameInAHundred) {
    Start("DrawRate=1\n");
    int32_t drawn = 0;
    // At a rate of 1, only three of 300 decisions draw.
    for (int32_t i = 0; i < 300; ++i) drawn += host->DecideDrawFrame() ? 1 : 0;
    EXPECT_EQ(drawn, 3);
}

TEST_F(Pacing, ABigFrameBacklogSkipsDrawingButKeepsTheDrawCredit) {
    Start("");
    // 40001 is more than ten 4000-unit frames behind, so drawing is skipped.
    host->GetPacing().accumulator = 40001;
    EXPECT_FALSE(host->DecideDrawFrame());
    host->GetPacing().accumulator = 4000;
    // The credit kept from the skipped frame is spent now...
    EXPECT_TRUE(host->DecideDrawFrame());
    EXPECT_TRUE(host->DecideDrawFrame());
    // ...and a credit above sixty frames' worth is reset rather than kept.
    host->GetPacing().accumulator = 40001;
    // With the backlog unchanged, fifty-nine decisions skip and the sixtieth draws anyway; the two
    // after it draw as normal.
    for (int32_t i = 0; i < 59; ++i) EXPECT_FALSE(host->DecideDrawFrame()) << i;
    EXPECT_TRUE(host->DecideDrawFrame());
    host->GetPacing().accumulator = 4000;
    EXPECT_TRUE(host->DecideDrawFrame());
    EXPECT_TRUE(host->DecideDrawFrame());
}

TEST_F(Pacing, FrameRateBounds) {
    struct Row {
        int32_t rate;
        bool accepted;
    } rows[] = {{99, false}, {100, true}, {1000, true}, {10000, true}, {10001, false}, {-5, false}};
    for (const Row& r : rows) {
        // The rate is reset to 500 first, so a rejected value must leave 500 in place.
        ASSERT_TRUE(host->SetFrameRate(500));
        // Only 100 to 10000 are accepted; 99, 10001 and -5 return false and change nothing.
        EXPECT_EQ(host->SetFrameRate(r.rate), r.accepted) << r.rate;
        EXPECT_EQ(host->GetFrameRate(), r.accepted ? r.rate : 500) << r.rate;
    }
}

TEST_F(Pacing, TheTitleChangesOncePerSecondWithTheFrameCounts) {
    LogScene scene("s", nullptr);
    // Every update requests a present, so each frame counts toward the title's frame total.
    scene.onUpdate = [&] { host->RequestPresent(); };
    Start("", &scene);
    host->GetPacing().resync = false;
    RunFrames(1);
    RunFrames(1);
    RunFrames(1);
    EXPECT_TRUE(window.titles.empty());
    // The frame that finds a new second writes the title, counting itself: three earlier frames
    // plus this one give 4.
    g_now = 1001;
    RunFrames(1);
    ASSERT_EQ(window.titles.size(), 1u);
    EXPECT_EQ(window.titles[0], "FPS:4 WAIT:0 Tarn Outline Crafter Tool");
    // The counts start again for the next second.
    g_now = 1002;
    // Only the first of the two frames falls in the new second, so FPS is 1. The second frame
    // opens the next count, which becomes 2 with the first frame of the next batch.
    RunFrames(2);
    ASSERT_EQ(window.titles.size(), 2u);
    EXPECT_EQ(window.titles[1], "FPS:1 WAIT:1 Tarn Outline Crafter Tool");
    // While a resynchronisation is pending the wait is 0.
    host->GetPacing().resync = true;
    g_now = 1003;
    RunFrames(3);
    ASSERT_EQ(window.titles.size(), 3u);
    EXPECT_EQ(window.titles[2], "FPS:2 WAIT:0 Tarn Outline Crafter Tool");
}

TEST_F(Pacing, TitleTextsByFpsMode) {
    struct Row {
        const char* settings;
        const char* expected;
    } rows[] = {
        {"FPSInfo=0\n", "Tarn Outline Crafter Tool"},
        {"FPSInfo=1\n", "FPS:60 Tarn Outline Crafter Tool"},
        {"", "FPS:60 WAIT:2 Tarn Outline Crafter Tool"},
        {"FPSInfo=3\n", "FPS:(L:62 V:60) WAIT:2 Tarn Outline Crafter Tool"},
        {"FPSInfo=9\n", "FPS:60 WAIT:2 Tarn Outline Crafter Tool"},
    };
    for (const Row& r : rows) {
        // A fresh host for each row, so that each row reads its own FPSInfo setting.
        host.reset();
        host = std::make_unique<CQRKWindowCtrl>(window);
        host->SetSecondsClock(TestClock);
        Start(r.settings);
        CStr_base<64> title;
        // 60 is shown as the FPS, or as V in mode 3. 62 appears only as L in mode 3, and 2 is the
        // wait. Mode 9 reads like the default.
        host->MakeTitle(title, 60, 62, 2);
        EXPECT_STREQ(title.GetText(), r.expected) << r.settings;
    }
}

TEST_F(Pacing, TeardownRunsListZeroToNineEachNewestFirst) {
    struct Record {
        std::vector<int32_t>* calls;
        int32_t id;
    };
    std::vector<int32_t> calls;
    Record records[] = {{&calls, 90}, {&calls, 1}, {&calls, 2}, {&calls, 50}, {&calls, 91}};
    // Lists run from 0 up to 9, each newest first: list 0 gives 2 and then 1, list 5 gives 50, and
    // list 9 gives 91 and then 90.
    const int32_t lists[] = {9, 0, 0, 5, 9};
    for (int32_t i = 0; i < 5; ++i) {
        ASSERT_TRUE(host->AddTeardown(lists[i], [](void* a) {
            auto* r = static_cast<Record*>(a);
            r->calls->push_back(r->id);
        }, &records[i]));
    }
    // Indexes outside 0 to 9 are refused.
    EXPECT_FALSE(host->AddTeardown(10, [](void*) {}, nullptr));
    EXPECT_FALSE(host->AddTeardown(-1, [](void*) {}, nullptr));
    // The destroy message is what runs the teardown lists.
    window.Send(platform::WM_DESTROY);
    EXPECT_EQ(calls, (std::vector<int32_t>{2, 1, 50, 91, 90}));
}

}  // namespace
}  // namespace hosttest
