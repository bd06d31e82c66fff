// Scroll bars: the thumb geometry, the left button's presses, holds and
// drags turned into positions (and reported to the parent), the owner's
// range, position and scroll calls, and which parts are drawn when.
#include "windows/widgets/ScrollBar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/InputMgr.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "windows/WndMgr.h"

namespace {

constexpr uint32_t kCopy = 0x70000001;

// A part resource with a natural size that records what it is asked to draw.
class PartResource : public IQRKDrawResource {
public:
    PartResource(const char* name, int32_t width, int32_t height) : m_name(name), m_w(width), m_h(height) {}
    // Appends name(x,y,w,h) to the shared log, adding ",f" and the flags only when they are
    // nonzero, so a plain draw can be told from a flagged one: the first arrow drawn with flags 1
    // logs first(0,0,16,16,f1). It always reports success.
    bool Draw(int32_t x, int32_t y, int32_t w, int32_t h, CSprite&, uint32_t flags, CQRKDRConnector*) override {
        draws.push_back(m_name + "(" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
                        std::to_string(h) + (flags != 0 ? ",f" + std::to_string(flags) : "") + ")");
        return true;
    }
    bool OnConnect(CQRKDRConnector& c) override { return counter.OnConnect(c); }
    // Change polling is passed to the counter. The tests make a part look altered by calling
    // counter.Increment(), and the bar learns of it through this poll.
    bool PollChange(CQRKDRConnector& c, bool allow, int32_t& changed, uint8_t&) override {
        return counter.PollChange(c, allow, changed);
    }
    int32_t GetWidth() override { return m_w; }
    int32_t GetHeight() override { return m_h; }

    CQRKChangeCounter counter;
    // One log serves all four parts, so the order of draws across parts is kept. Because it is
    // static, SetUp clears it before each test.
    static inline std::vector<std::string> draws;

private:
    std::string m_name;
    int32_t m_w, m_h;
};

// The bar's parent: records the scroll-position messages.
class Owner : public CQRKWnd {
public:
    // Keeps only the first argument of scroll-position messages and answers 0. Every other message
    // goes to the base window.
    int32_t OnMessage(IQRKWnd* sender, uint32_t code, int32_t first, int32_t second, int32_t* point) override {
        if (code == kQRKMsgScrollPosition) {
            positions.push_back(first);
            return 0;
        }
        return CQRKWnd::OnMessage(sender, code, first, second, point);
    }
    std::vector<int32_t> positions;
};

class ScrollBarTest : public ::testing::Test {
protected:
    // The raster library is started once for the whole suite, before any test makes a window.
    static void SetUpTestSuite() { InitRasterLibrary(1); }
    void SetUp() override {
        PartResource::draws.clear();
        // The owner covers the whole 64 by 1280 screen, which is tall enough for the 1200-pixel
        // vertical bars.
        ASSERT_TRUE(mgr.SetScreenSize(64, 1280));
        input.SetHostTables(&tables);
        input.SetupStandardInputs(0, true);
        ASSERT_TRUE(owner.NewWindow(0, 0, 64, 1280, &mgr, nullptr, kQRKLinkTopLevel, kCopy, 0, true, 128));
    }
    // The class defaults are static, and some tests set them. Emptying them here keeps one test's
    // defaults out of the next.
    void TearDown() override {
        QRKWScrollBar::Defaults() = {};
        QRKWHScrollBar::Defaults() = {};
    }

    // A bar with 16-pixel arrows at the owner's origin, `length` along its
    // axis and 16 across.
    void Create(QRKWScrollBar_base& bar, int32_t length) {
        // Connected before NewWindow: creation keeps connectors the owner linked itself, so these
        // win over any class defaults.
        bar.FirstArrow().Connect(&first);
        bar.Track().Connect(&track);
        bar.Thumb().Connect(&thumb);
        bar.SecondArrow().Connect(&second);
        const bool h = bar.IsHorizontal();
        // A vertical bar is 16 by length and a horizontal one is length by 16.
        ASSERT_TRUE(bar.NewWindow(0, 0, h ? length : 16, h ? 16 : length, &mgr, &owner, kQRKLinkChild, kCopy, 0, true,
                                  128));
    }
    // One frame with the pointer at `along` on the bar's axis, `across` on the
    // other (owner coordinates), the bar holding the focus.
    void Frame(QRKWScrollBar_base& bar, int32_t along, int32_t across = 8, bool focus = true, bool draw = true) {
        // The frame flags are cleared before Update reads the host tables into the input manager.
        input.ClearFrameFlags();
        input.Update();
        // The pointer is mapped by axis: along 60 on a vertical bar is the point (8, 60), and on a
        // horizontal bar it is (60, 8).
        const tagPOINT p = bar.IsHorizontal() ? tagPOINT{along, across} : tagPOINT{across, along};
        // The focus is either the bar or, with focus false, the owner. The last argument tells
        // Process whether this is a drawing frame.
        bar.Process(&input, focus ? static_cast<IQRKWnd*>(&bar) : &owner, p, tagPOINT{0, 0}, draw);
    }
    // A press sets both the edge flag and the held state. Release sets the release edge and lifts
    // the button. Setting both before one frame presses and releases within it.
    void Press() { tables.mouse[0].pressed = tables.mouse[0].down = 1; }
    void Release() {
        tables.mouse[0].released = 1;
        tables.mouse[0].down = 0;
    }

    CQRKWndMgr mgr;
    QRKHostInputTables tables;
    CQRKInputMgr input;
    Owner owner;
    // The arrows have a natural size of 16, which sets the arrow lengths in the geometry. The
    // track and thumb are 1 by 1 and are drawn at whatever size the bar gives them.
    PartResource first{"first", 16, 16}, track{"track", 1, 1}, thumb{"thumb", 1, 1}, second{"second", 16, 16};
};

TEST_F(ScrollBarTest, ThumbGeometry) {
    struct Case {
        const char* name;
        bool horizontal;
        int32_t length, min, max, page, pos;
        int32_t arrowA, trackEnd, thumbTop, thumbLength;
    };
    // Length 100 with 16-pixel arrows leaves a 68-pixel track from 16 to 84. Range 0..99 is 100
    // units, so page 10 gives 68 * 10 / 100 = 6.8, cut to 6. Position 90 gives 16 + 68 * 90 / 100
    // = 16 + 61 = 77. Page 50 gives 34, and position 25 gives 16 + 17 = 33, whatever the minimum.
    // Page 5 gives 3, raised to 6.
    const Case cases[] = {
        {"page 10 at the start", false, 100, 0, 99, 10, 0, 16, 84, 16, 6},
        {"page 10 at the last position", false, 100, 0, 99, 10, 90, 16, 84, 77, 6},
        {"page 5 raised to the minimum length", false, 100, 0, 99, 5, 95, 16, 84, 75, 6},
        {"half the range in view", false, 100, 0, 99, 50, 25, 16, 84, 33, 34},
        {"a minimum other than 0", false, 100, 100, 199, 50, 125, 16, 84, 33, 34},
        {"horizontal, page 10 at the last position", true, 100, 0, 99, 10, 90, 16, 84, 77, 6},
        {"page beyond the range, cut at the track end", false, 100, 0, 9, 20, 5, 16, 84, 50, 34},
        // A range of 2^31 - 1 units: the products need 64 bits.
        {"the widest range at its end", false, 1200, 0, INT32_MAX - 1, 1000, INT32_MAX - 1000, 16, 1184, 1178, 6},
    };
    for (const Case& c : cases) {
        QRKWScrollBar v;
        QRKWHScrollBar h;
        // Both bars are built on each pass. Only the one the case picks is created and examined,
        // through the shared base.
        QRKWScrollBar_base& bar = c.horizontal ? static_cast<QRKWScrollBar_base&>(h) : v;
        Create(bar, c.length);
        ASSERT_TRUE(bar.SetRange(c.min, c.max)) << c.name;
        bar.SetPos(c.pos);
        // With the page set first, SetPos(5) would be refused, because a page of 20 over 10 units
        // leaves no valid position (see the last check in OwnerCalls).
        bar.SetPage(c.page);  // after the position: a page may exceed the range
        ASSERT_EQ(bar.GetPos(), c.pos) << c.name;
        const QRKWScrollBar_base::Geometry g = bar.ComputeGeometry();
        EXPECT_EQ(g.arrowA, c.arrowA) << c.name;
        EXPECT_EQ(g.trackEnd, c.trackEnd) << c.name;
        // The cut case: 16 + 68 * 5 / 10 = 50, and the thumb length 136 is cut to 84 - 50 = 34. In
        // the widest case, 1168 times almost 2^31 passes 32 bits, and the thumb ends exactly at
        // 1184.
        EXPECT_EQ(g.trackLength, c.trackEnd - c.arrowA) << c.name;
        EXPECT_EQ(g.thumbTop, c.thumbTop) << c.name;
        EXPECT_EQ(g.thumbLength, c.thumbLength) << c.name;
    }
    // Free connectors take no room.
    QRKWScrollBar bare;
    ASSERT_TRUE(bare.NewWindow(0, 0, 16, 100, &mgr, &owner, kQRKLinkChild, kCopy, 0, true, 128));
    bare.SetRange(0, 99);
    bare.SetPage(50);
    // Without arrows the track spans all 100 pixels, so page 50 of 100 units gives a 50-pixel
    // thumb.
    const QRKWScrollBar_base::Geometry g = bare.ComputeGeometry();
    EXPECT_EQ(g.arrowA, 0);
    EXPECT_EQ(g.trackEnd, 100);
    EXPECT_EQ(g.thumbLength, 50);
}

// The thumb grabbed at the pointer, then moved: the position follows the
// distance from the grab point, rounded to the nearest unit.
TEST_F(ScrollBarTest, ThumbDrags) {
    struct Case {
        const char* name;
        bool horizontal;
        int32_t length, max, page, startPos, grab, to;
        int32_t expected;
    };
    // At position 0 the thumb covers 16..21, so 18 grabs it. Each pixel is 100 / 68 units: 34
    // pixels give exactly 50, and 1 pixel gives 1.47, rounded to 1. At position 50 the thumb
    // starts at 50, so 52 grabs it. Over 2.2 million units on a 1168-pixel track, 1000 pixels give
    // 1883561.6, rounded to 1883562.
    const Case cases[] = {
        {"34 pixels", false, 100, 99, 10, 0, 18, 52, 50},
        {"1 pixel", false, 100, 99, 10, 0, 18, 19, 1},
        {"-1 pixel", false, 100, 99, 10, 50, 52, 51, 49},
        {"horizontal 34 pixels", true, 100, 99, 10, 0, 18, 52, 50},
        {"dragged past the end stops at the last position", false, 100, 99, 10, 0, 18, 300, 90},
        // Range 2.2 million times 1000 pixels passes 2^31.
        {"1000 pixels over a range of 2.2 million", false, 1200, 2199999, 10, 0, 18, 1018, 1883562},
    };
    for (const Case& c : cases) {
        owner.positions.clear();
        QRKWScrollBar v;
        QRKWHScrollBar h;
        QRKWScrollBar_base& bar = c.horizontal ? static_cast<QRKWScrollBar_base&>(h) : v;
        Create(bar, c.length);
        bar.SetRange(0, c.max);
        bar.SetPage(c.page);
        ASSERT_TRUE(bar.SetPos(c.startPos)) << c.name;
        Press();
        Frame(bar, c.grab);
        ASSERT_EQ(bar.GetDragState(), QRKWScrollBar_base::kDragThumb) << c.name;
        // The grab frame starts the drag without moving, so the owner hears only the position from
        // the move.
        EXPECT_EQ(bar.GetPos(), c.startPos) << c.name;
        Frame(bar, c.to);
        EXPECT_EQ(bar.GetPos(), c.expected) << c.name;
        EXPECT_EQ(owner.positions, std::vector<int32_t>{c.expected}) << c.name;
        // The drag goes on without the focus until the release.
        Frame(bar, c.grab, 8, false);
        // Back at the grab point the distance is zero, so the position returns to where the drag
        // began.
        EXPECT_EQ(bar.GetPos(), c.startPos) << c.name;
        Release();
        // The release frame ends the drag and applies no move, although the pointer is back at
        // c.to.
        Frame(bar, c.to, 8, false);
        EXPECT_EQ(bar.GetDragState(), QRKWScrollBar_base::kDragNone) << c.name;
        EXPECT_EQ(bar.GetPos(), c.startPos) << c.name << ": no step on the release frame";
        // Clears the button flags left in the shared tables, so the next case starts with neither
        // a press nor a release.
        tables.Clear();
    }
}

TEST_F(ScrollBarTest, PressesOnThePartsStepOnce) {
    struct Case {
        const char* name;
        bool horizontal;
        int32_t along, across;
        int32_t expected;  // from position 40, page 10, line step 3
    };
    // At position 40 the thumb starts at 16 + 68 * 40 / 100 = 43 and runs to 48, so 45 is on it,
    // 20 lies before it and 70 after it. Track presses move by the page and arrow presses by the
    // line step 3. Across, the bar spans 0..15, so 16 and -1 miss it.
    const Case cases[] = {
        {"first arrow", false, 5, 8, 37},
        {"track before the thumb", false, 20, 8, 30},
        {"thumb", false, 45, 8, 40},
        {"track after the thumb", false, 70, 8, 50},
        {"second arrow", false, 90, 8, 43},
        {"outside the bar's width", false, 5, 16, 40},
        {"left of the bar", false, 5, -1, 40},
        {"horizontal first arrow", true, 5, 8, 37},
        {"horizontal second arrow", true, 90, 8, 43},
        {"below a horizontal bar", true, 90, 16, 40},
    };
    for (const Case& c : cases) {
        owner.positions.clear();
        QRKWScrollBar v;
        QRKWHScrollBar h;
        QRKWScrollBar_base& bar = c.horizontal ? static_cast<QRKWScrollBar_base&>(h) : v;
        Create(bar, 100);
        bar.SetRange(0, 99);
        bar.SetPage(10);
        bar.SetLineStep(3);
        bar.SetPos(40);
        // Press and release within one frame.
        Press();
        Release();
        Frame(bar, c.along, c.across);
        EXPECT_EQ(bar.GetPos(), c.expected) << c.name;
        EXPECT_EQ(bar.GetDragState(), QRKWScrollBar_base::kDragNone) << c.name;
        // A report goes out only when the position actually moved.
        EXPECT_EQ(owner.positions.size(), c.expected != 40 ? 1u : 0u) << c.name;
        EXPECT_FALSE(input.PeekPressed(0)) << c.name << ": the press is consumed wherever it was";
        tables.Clear();
    }
}

TEST_F(ScrollBarTest, HoldingOnTheTrackStopsWhenTheThumbReachesThePointer) {
    QRKWScrollBar bar;
    Create(bar, 100);
    bar.SetRange(0, 99);
    bar.SetPage(10);
    Press();
    // Enough frames for the repeats to page the thumb all the way to the pointer.
    for (int frame = 0; frame < 80; ++frame) Frame(bar, 60);
    // Pages at the press and at the repeats until the thumb (56..61 at
    // position 60) lies under the pointer; the repeats go on without effect.
    EXPECT_EQ(owner.positions, (std::vector<int32_t>{10, 20, 30, 40, 50, 60}));
    // At position 50 the thumb covers 50..55, which is short of 60, so one more page follows.
    EXPECT_EQ(bar.GetPos(), 60);
    // While the button is held, the track-after state stays even though no step happens.
    EXPECT_EQ(bar.GetDragState(), QRKWScrollBar_base::kDragTrackAfter);
    // Held over the first arrow, the track state does not step lines.
    for (int frame = 0; frame < 10; ++frame) Frame(bar, 5);
    EXPECT_EQ(bar.GetPos(), 60);
    Release();
    Frame(bar, 5);
    // The release frame ends the held state.
    EXPECT_EQ(bar.GetDragState(), QRKWScrollBar_base::kDragNone);
}

TEST_F(ScrollBarTest, InputIsIgnoredWhileRefusedOrWithoutARange) {
    QRKWScrollBar bar;
    Create(bar, 100);
    bar.SetRange(0, 99);
    bar.SetPage(10);
    bar.SetAcceptsInput(false);
    Press();
    // The bar refuses input, so a press on its second arrow moves nothing.
    Frame(bar, 90);
    EXPECT_EQ(bar.GetPos(), 0);
    EXPECT_TRUE(input.PeekPressed(0)) << "a bar that refuses input leaves the button to others";
    Release();
    Frame(bar, 90);
    // The release is left unconsumed as well.
    EXPECT_TRUE(input.PeekReleased(0));

    bar.SetAcceptsInput(true);
    // A single unit under a page of 10 leaves nothing to scroll. The press neither moves the bar
    // nor is consumed, and nothing is reported.
    bar.SetRange(5, 5);
    Press();
    Frame(bar, 90);
    EXPECT_EQ(bar.GetPos(), 5);
    EXPECT_TRUE(input.PeekPressed(0));
    EXPECT_TRUE(owner.positions.empty());
}

TEST_F(ScrollBarTest, RangeNarrowedBelowThePageIsPulledBackOnTheNextFocusFrame) {
    QRKWScrollBar bar;
    Create(bar, 100);
    bar.SetRange(0, 99);
    bar.SetPage(10);
    ASSERT_TRUE(bar.SetPos(80));
    // The position is clamped at once to the new maximum, 50. The last position the page allows is
    // 50 - 10 + 1 = 41.
    ASSERT_TRUE(bar.SetRange(0, 50));
    EXPECT_EQ(bar.GetPos(), 50);
    Frame(bar, 0, 8, false);
    EXPECT_EQ(bar.GetPos(), 50) << "only a bar with the focus corrects itself";
    // The focus frame pulls the position to 41 and, unlike the owner's own SetRange, reports it.
    Frame(bar, 0);
    EXPECT_EQ(bar.GetPos(), 41);
    EXPECT_EQ(owner.positions, std::vector<int32_t>{41});
}

TEST_F(ScrollBarTest, OwnerCalls) {
    enum Op { kRange, kPos, kBy };
    struct Case {
        const char* name;
        Op op;
        int32_t a, b;
        bool ok;
        int32_t min, max, pos;
        bool marked;
    };
    // Each starts from range 0..99, page 10, position 2, not marked.
    const Case cases[] = {
        {"ScrollBy -5 stops at the minimum", kBy, -5, 0, true, 0, 99, 0, true},
        {"ScrollBy 0", kBy, 0, 0, true, 0, 99, 2, false},
        {"ScrollBy past the end", kBy, 500, 0, true, 0, 99, 90, true},
        {"ScrollBy near INT32_MAX does not wrap", kBy, INT32_MAX, 0, true, 0, 99, 90, true},
        {"SetPos to the current position", kPos, 2, 0, true, 0, 99, 2, false},
        {"SetPos to the last position", kPos, 90, 0, true, 0, 99, 90, true},
        {"SetPos past the last position", kPos, 91, 0, false, 0, 99, 2, false},
        {"SetPos below the minimum", kPos, -1, 0, false, 0, 99, 2, false},
        {"SetRange reversed", kRange, 5, 4, false, 0, 99, 2, false},
        {"SetRange the same", kRange, 0, 99, true, 0, 99, 2, false},
        {"SetRange pulls the position up", kRange, 10, 20, true, 10, 20, 10, true},
        {"SetRange of one unit", kRange, 7, 7, true, 7, 7, 7, true},
        {"SetRange of 2^31 - 1 units", kRange, 0, INT32_MAX - 1, true, 0, INT32_MAX - 1, 2, true},
        // Wider ranges would overflow maximum - minimum + 1.
        {"SetRange of 2^31 units", kRange, -1, INT32_MAX - 1, false, 0, 99, 2, false},
        {"SetRange of the whole int32 line", kRange, INT32_MIN, INT32_MAX, false, 0, 99, 2, false},
    };
    for (const Case& c : cases) {
        owner.positions.clear();
        QRKWScrollBar bar;
        Create(bar, 100);
        bar.SetRange(0, 99);
        bar.SetPage(10);
        bar.SetPos(2);
        // Only drawing clears the mark.
        bar.Process(&input, nullptr, tagPOINT{0, 0}, tagPOINT{0, 0}, true);
        ASSERT_FALSE(bar.IsChanged()) << c.name;
        bool ok = false;
        switch (c.op) {
            case kRange: ok = bar.SetRange(c.a, c.b); break;
            case kPos: ok = bar.SetPos(c.a); break;
            case kBy: ok = bar.ScrollBy(c.a); break;
        }
        EXPECT_EQ(ok, c.ok) << c.name;
        EXPECT_EQ(bar.GetMin(), c.min) << c.name;
        EXPECT_EQ(bar.GetMax(), c.max) << c.name;
        EXPECT_EQ(bar.GetPos(), c.pos) << c.name;
        EXPECT_EQ(bar.IsChanged(), c.marked) << c.name;
        EXPECT_TRUE(owner.positions.empty()) << c.name << ": owner calls are never reported";
    }
    // A page larger than the range: no valid position exists.
    QRKWScrollBar bar;
    // Made without NewWindow. A range of 10 units with page 20 makes both calls fail, and the
    // position stays 0.
    bar.SetRange(0, 9);
    bar.SetPage(20);
    EXPECT_FALSE(bar.ScrollBy(1));
    EXPECT_EQ(bar.GetPos(), 0);
    EXPECT_FALSE(bar.SetPos(0));
}

TEST_F(ScrollBarTest, DrawsOnlyWhatChanged) {
    QRKWScrollBar bar;
    Create(bar, 100);
    bar.SetRange(0, 99);
    bar.SetPage(10);
    // Runs one frame without the focus and returns only what that frame drew.
    auto frame = [&](bool draw) {
        PartResource::draws.clear();
        Frame(bar, 0, 8, false, draw);
        return PartResource::draws;
    };
    // At position 0 the track runs from 16 for 68 pixels and the thumb is 6 pixels at 16, the same
    // as the first ThumbGeometry case.
    const std::vector<std::string> all = {"first(0,0,16,16)", "track(0,16,16,68)", "thumb(0,16,16,6)",
                                          "second(0,84,16,16)"};
    EXPECT_EQ(frame(true), all) << "a new bar draws everything";
    EXPECT_TRUE(frame(true).empty()) << "nothing changed";
    thumb.counter.Increment();
    EXPECT_TRUE(frame(false).empty()) << "not a drawing frame: the change waits";
    // A changed thumb draws the track again before the thumb.
    EXPECT_EQ(frame(true), (std::vector<std::string>{"track(0,16,16,68)", "thumb(0,16,16,6)"}));
    first.counter.Increment();
    EXPECT_EQ(frame(true), std::vector<std::string>{"first(0,0,16,16,f1)"}) << "the arrow's change as part flags";

    // A moved position on a non-drawing frame is drawn by the composition.
    bar.SetPos(90);
    // Marked but not drawn on a non-drawing frame. The manager's Draw then draws all four parts,
    // with the thumb at 77 as in ThumbGeometry, and clears the mark.
    EXPECT_TRUE(frame(false).empty());
    PartResource::draws.clear();
    CSprite target;
    ASSERT_TRUE(target.Create(64, 64, false));
    mgr.Draw(0, 0, target, 0, 0, 64, 64, false);
    EXPECT_EQ(PartResource::draws, (std::vector<std::string>{"first(0,0,16,16)", "track(0,16,16,68)",
                                                             "thumb(0,77,16,6)", "second(0,84,16,16)"}));
    EXPECT_FALSE(bar.IsChanged());

    // Reset: no connectors, nothing drawn, until created again with defaults.
    EXPECT_TRUE(bar.ResetContents());
    // ResetContents frees all four connectors, puts the line step back to 1 and marks the bar.
    // With nothing connected, a drawing frame draws nothing.
    EXPECT_FALSE(bar.FirstArrow().IsLinked() || bar.Track().IsLinked() || bar.Thumb().IsLinked() ||
                 bar.SecondArrow().IsLinked());
    EXPECT_EQ(bar.GetLineStep(), 1);
    EXPECT_TRUE(bar.IsChanged());
    bar.SetRange(0, 99);
    EXPECT_TRUE(frame(true).empty());
    // The bar is closed before NewWindow runs on it again. This time its free connectors take the
    // class defaults.
    bar.Close();
    QRKWScrollBar::Defaults() = {&first, &track, &thumb, &second};
    ASSERT_TRUE(bar.NewWindow(0, 0, 16, 100, &mgr, &owner, kQRKLinkChild, kCopy, 0, true, 128));
    EXPECT_EQ(bar.Thumb().GetResource(), &thumb);
    bar.SetRange(0, 99);
    bar.SetPage(10);
    EXPECT_EQ(frame(true), all);
}

TEST_F(ScrollBarTest, CreationRefusesTopLevelAndTakesEachClassDefaults) {
    PartResource hFirst{"hfirst", 16, 16};
    // The vertical defaults hold all four parts. The horizontal class has its own defaults, with
    // only the first arrow set.
    QRKWScrollBar::Defaults() = {&first, &track, &thumb, &second};
    QRKWHScrollBar::Defaults().firstArrow = &hFirst;
    QRKWScrollBar v;
    // A top-level bar is refused before anything is connected.
    EXPECT_FALSE(v.NewWindow(0, 0, 16, 100, &mgr, nullptr, kQRKLinkTopLevel, kCopy, 0, true, 128));
    EXPECT_FALSE(v.FirstArrow().IsLinked()) << "refused before connecting anything";
    // A connector the owner linked itself is kept.
    PartResource own{"own", 1, 1};
    // Linked before creation, so NewWindow keeps it and fills only the free connectors from the
    // defaults.
    v.Thumb().Connect(&own);
    ASSERT_TRUE(v.NewWindow(0, 0, 16, 100, &mgr, &owner, kQRKLinkChild, kCopy, 0, true, 128));
    EXPECT_EQ(v.FirstArrow().GetResource(), &first);
    EXPECT_EQ(v.Thumb().GetResource(), &own);
    QRKWHScrollBar h;
    ASSERT_TRUE(h.NewWindow(0, 0, 100, 16, &mgr, &owner, kQRKLinkChild, kCopy, 0, true, 128));
    EXPECT_EQ(h.FirstArrow().GetResource(), &hFirst);
    // The horizontal bar does not take the vertical defaults, so its unset track stays free.
    EXPECT_FALSE(h.Track().IsLinked());
}

}  // namespace
