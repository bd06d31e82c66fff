// The pointer a frame's scenes read is where the frame found it: the user
// moving on while a slow part of the frame works must not move a click that
// the same frame judges later. Each frame of a backlog finds the pointer
// anew, and outside frames the host reads it where it is.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/host/HostFixture.h"

namespace hosttest {
namespace {

using Point = std::pair<int32_t, int32_t>;

class FramePointerTest : public HostTest {
protected:
    Point Read() {
        int32_t x = 0, y = 0;
        EXPECT_TRUE(host->GetMousePos(x, y));
        return {x, y};
    }
    void MoveCursor(int32_t x, int32_t y) {
        window.cursorX = x;
        window.cursorY = y;
    }
};

TEST_F(FramePointerTest, AFrameReadsThePointerItFoundHoweverItMovesMeanwhile) {
    LogScene scene("s", &log);
    Start("WndSize=640\nWndSizeY=625\n", &scene);
    MoveCursor(10, 20);
    // Each frame: a read, the pointer moved on (as during a long render),
    // a read again.
    std::vector<std::pair<Point, Point>> reads;
    int32_t moves = 0;
    scene.onUpdate = [&] {
        const Point before = Read();
        ++moves;
        MoveCursor(10 + 100 * moves, 20 + 100 * moves);
        reads.emplace_back(before, Read());
    };
    RunFrames(1);
    // A backlog of two frames in one message: the second finds the pointer
    // where the first left it.
    RunFrames(2);
    const std::vector<std::pair<Point, Point>> expected = {
        {{10, 20}, {10, 20}}, {{110, 120}, {110, 120}}, {{210, 220}, {210, 220}}};
    EXPECT_EQ(reads, expected);
    // Between frames, where it is now.
    EXPECT_EQ(Read(), (Point{310, 320}));
    MoveCursor(5, 6);
    EXPECT_EQ(Read(), (Point{5, 6}));
}

// A click made while a frame works (a slow first render under the busy
// cursor) reaches the host after that frame, with the pointer gone on: the
// frame that takes the click judges it, its hover included, where the click
// was made. The frame after reads the pointer where it is.
TEST_F(FramePointerTest, AFrameTakingAClickReadsThePointerWhereTheClickWasMade) {
    LogScene scene("s", &log);
    Start("WndSize=640\nWndSizeY=625\n", &scene);
    MoveCursor(10, 20);
    const auto at = [](int32_t x, int32_t y) { return intptr_t(uint32_t(y) << 16 | uint32_t(x)); };
    struct Case {
        const char* what;
        std::vector<uint32_t> buttons;
    };
    const Case cases[] = {
        {"a left click", {platform::WM_LBUTTONDOWN, platform::WM_LBUTTONUP}},
        {"a right click", {platform::WM_RBUTTONDOWN, platform::WM_RBUTTONUP}},
        {"a double click", {platform::WM_LBUTTONDBLCLK, platform::WM_LBUTTONUP}},
        {"a press alone", {platform::WM_MBUTTONDOWN}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool clicked = false;
        std::vector<Point> reads;
        scene.onUpdate = [&] {
            reads.push_back(Read());
            if (clicked) return;
            clicked = true;
            // The user clicks at (40, 50) while this frame works, then moves
            // on: the messages wait for the next pump.
            for (const uint32_t code : c.buttons) window.Queue(code, 0, at(40, 50));
            MoveCursor(300, 310);
        };
        RunFrames(1);
        RunFrames(1);
        RunFrames(1);
        const std::vector<Point> expected = {{10, 20}, {40, 50}, {300, 310}};
        EXPECT_EQ(reads, expected);
        // A button still held comes up where the pointer is now.
        window.Queue(platform::WM_MBUTTONUP, 0, at(300, 310));
        MoveCursor(10, 20);
        RunFrames(1);
        RunFrames(1);
    }
}

}  // namespace
}  // namespace hosttest
