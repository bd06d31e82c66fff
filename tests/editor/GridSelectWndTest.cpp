// The grid select: opened by the method editor's Z key over a factor's source
// object, its cell sizes held to 8..512, refusing an empty image, its bars
// centring the current cell, the wheel moving one cell per notch, a click
// picking and committing the cell's corner, a double click picking and
// closing, and closing by its button or when the focus leaves it.
#include "editor/subeditors/GridSelectWnd.h"

#include <gtest/gtest.h>

#include <string>

#include "document/model/QDXFactor.h"
#include "document/model/QDXObject.h"
#include "editor/fields/EditWnd.h"
#include "tests/editor/MethodTestSupport.h"

namespace editortest {
namespace {

// A pixel that tells its place: x in bits 12-23, y in bits 0-11.
uint32_t GridPixel(int32_t x, int32_t y) { return 0xFF000000u | (uint32_t(x) << 12) | uint32_t(y); }

class GridSelectWndTest : public MethodSceneTest {
protected:
    void SetUp() override {
        MethodSceneTest::SetUp();
        EnterScene();
        ASSERT_EQ(host->GetClientWidth(), 800);
        ASSERT_EQ(host->GetClientHeight(), 625);
        MakeBitmapObject(*scene, "Src", 2000, 1000, GridPixel);
        MakeBitmapObject(*scene, "Small", 100, 80, GridPixel);
    }
    QRKWGridSelectWnd& G() { return scene->gridSelectWnd; }
    QDXObject* Find(const char* name) { return scene->document.FindObject(name); }
    void Close() {
        G().ShowWindow(false);
        Frames(1);
    }
    // A click at (x, y) of the grid select (which covers the client area).
    void ClickAt(int32_t x, int32_t y) {
        ScreenMouseAt(x, y);
        Down();
        Up();
    }
    void Wheel(int32_t delta, bool shift) {
        if (shift) window.Send(platform::WM_KEYDOWN, 0x10);
        window.Send(platform::WM_MOUSEWHEEL, uintptr_t(uint16_t(int16_t(delta))) << 16,
                    (uintptr_t(window.cursorY) << 16) | uintptr_t(window.cursorX));
        Frames(1);
        if (shift) window.Send(platform::WM_KEYUP, 0x10);
        Frames(1);
    }
};

TEST_F(GridSelectWndTest, ZOpensOverTheSourceWithTheFactorsCellSize) {
    struct Case {
        const char* name;
        std::string factor;
        bool ctrl;
        bool opens;
        int32_t cellWidth, cellHeight, cellX, cellY;
    };
    const Case cases[] = {
        // A resized draw: the cell is its source-size pair, the corner its
        // source-position pair.
        {"resized draw", "ResizeAlpha(11,12,48,40,\"Src\",64,40,32,16,200)", false, true, 32, 16, 2, 3},
        // A plain draw: the cell is its drawn size.
        {"plain draw", "Alpha(11,12,48,40,\"Src\",100,30,200)", false, true, 48, 40, 2, 1},
        {"Ctrl+Z", "Alpha(11,12,48,40,\"Src\",100,30,200)", true, false, 0, 0, 0, 0},
        {"missing source", "Alpha(11,12,48,40,\"Gone\",100,30,200)", false, false, 0, 0, 0, 0},
        {"no source object", "LineA(16,32,48,64,24,200)", false, false, 0, 0, 0, 0},
    };
    int32_t n = 0;
    for (const Case& c : cases) {
        Bind(("F" + std::to_string(n++)).c_str(), c.factor);
        PressKey('Z', c.ctrl);
        EXPECT_EQ(G().IsShown(), c.opens) << c.name;
        if (c.opens) {
            EXPECT_EQ(G().object, Find("Src")) << c.name;
            EXPECT_EQ(G().sourceField, &M().EditWnd2Pool[1]) << c.name;
            EXPECT_EQ(G().cellWidth, c.cellWidth) << c.name;
            EXPECT_EQ(G().cellHeight, c.cellHeight) << c.name;
            EXPECT_EQ(G().cellX, c.cellX) << c.name;
            EXPECT_EQ(G().cellY, c.cellY) << c.name;
        }
        Close();
    }
}

TEST_F(GridSelectWndTest, CellSizesHeldTo8To512AndEmptyImagesRefused) {
    int32_t x = 0, y = 0;
    QRKWEditWnd2 field(*scene);
    field.BoundInt1 = &x;
    field.BoundInt2 = &y;
    struct Case {
        int32_t w, h, cellWidth, cellHeight;
    };
    for (const Case& c : {Case{4, 4, 8, 8}, Case{1000, 1000, 512, 512}, Case{-5, 20, 512, 20}}) {
        ASSERT_TRUE(G().Open(Find("Src"), &field, c.w, c.h));
        EXPECT_EQ(G().cellWidth, c.cellWidth) << c.w;
        EXPECT_EQ(G().cellHeight, c.cellHeight) << c.h;
        Close();
    }

    QDXObject* empty = MakeBitmapObject(*scene, "Empty", 8, 8, GridPixel);
    empty->Canvas.Release();
    empty->Width = empty->Height = 0;
    EXPECT_FALSE(G().Open(empty, &field, 16, 16));
    EXPECT_FALSE(G().IsShown());
    EXPECT_FALSE(G().Open(nullptr, &field, 16, 16));
    EXPECT_FALSE(G().Open(Find("Src"), nullptr, 16, 16));
    EXPECT_FALSE(G().IsShown());
}

TEST_F(GridSelectWndTest, BarsOnlyForALargeImageCentredOnTheCurrentCell) {
    int32_t x = 640, y = 320;
    QRKWEditWnd2 field(*scene);
    field.BoundInt1 = &x;
    field.BoundInt2 = &y;

    ASSERT_TRUE(G().Open(Find("Small"), &field, 32, 32));
    Frames(1);
    EXPECT_EQ(RectOf(G()).right, 800);
    EXPECT_EQ(RectOf(G()).bottom, 625);
    EXPECT_EQ(G().viewWidth, 100) << "cut to the image";
    EXPECT_EQ(G().viewHeight, 80);
    EXPECT_FALSE(G().GetHorizontalBar().IsVisible());
    EXPECT_FALSE(G().GetVerticalBar().IsVisible());
    EXPECT_EQ(G().GetOffsetX(), 0);
    EXPECT_EQ(G().GetOffsetY(), 0);
    // The image is drawn 1:1 at (5, 5).
    EXPECT_EQ(*G().GetCache().PixelAt(5 + 99, 5 + 79) & 0xFFFFFFu, GridPixel(99, 79) & 0xFFFFFFu);
    Close();

    // 768 x 544 of 2000 x 1000 in 32-pixel cells; the cell (20, 10) near the
    // middle of 24 x 17 cells.
    ASSERT_TRUE(G().Open(Find("Src"), &field, 32, 32));
    Frames(1);
    EXPECT_EQ(G().viewWidth, 768);
    EXPECT_EQ(G().viewHeight, 544);
    QRKWHScrollBar& h = G().GetHorizontalBar();
    QRKWScrollBar& v = G().GetVerticalBar();
    ASSERT_TRUE(h.IsVisible());
    ASSERT_TRUE(v.IsVisible());
    EXPECT_EQ(h.GetPage(), 24);
    EXPECT_EQ(h.GetMax(), 1999 / 32);
    EXPECT_EQ(h.GetPos(), 20 - 12);
    EXPECT_EQ(v.GetPage(), 17);
    EXPECT_EQ(v.GetMax(), 999 / 32);
    EXPECT_EQ(v.GetPos(), 10 - 8);
    EXPECT_EQ(RectOf(h).left, 5);
    EXPECT_EQ(RectOf(h).top, 549);
    EXPECT_EQ(RectOf(h).right, 773);
    EXPECT_EQ(RectOf(v).left, 773);
    EXPECT_EQ(RectOf(v).bottom, 549);
    EXPECT_EQ(*G().GetCache().PixelAt(5 + 40, 5 + 3) & 0xFFFFFFu, GridPixel(8 * 32 + 40, 2 * 32 + 3) & 0xFFFFFFu);

    // One notch away from the user: a cell up; with Shift a cell left.
    ScreenMouseAt(300, 300);
    Wheel(120, false);
    EXPECT_EQ(v.GetPos(), 1);
    EXPECT_EQ(h.GetPos(), 8);
    Wheel(-240, true);
    EXPECT_EQ(h.GetPos(), 10);
    EXPECT_EQ(v.GetPos(), 1);
    EXPECT_EQ(*G().GetCache().PixelAt(5, 5) & 0xFFFFFFu, GridPixel(10 * 32, 32) & 0xFFFFFFu) << "the view follows the bars";
}

// The bars of a small image are hidden but keep the range of an earlier,
// larger opening: the wheel must not move them, or a click would pick a cell
// other than the one under the mouse.
TEST_F(GridSelectWndTest, AHiddenBarNeitherScrollsNorShiftsThePick) {
    int32_t x = 640, y = 320;
    QRKWEditWnd2 field(*scene);
    field.BoundInt1 = &x;
    field.BoundInt2 = &y;
    ASSERT_TRUE(G().Open(Find("Src"), &field, 16, 16));
    Frames(1);
    ASSERT_TRUE(G().GetVerticalBar().IsVisible());
    ASSERT_TRUE(G().Open(Find("Small"), &field, 16, 16));
    Frames(1);
    ASSERT_FALSE(G().GetVerticalBar().IsVisible());
    ScreenMouseAt(5 + 16 + 3, 5 + 16 + 3);
    Wheel(-120, false);
    Wheel(-120, true);
    Down();
    Up();
    EXPECT_EQ(G().cellX, 1);
    EXPECT_EQ(G().cellY, 1);
    EXPECT_EQ(x, 16);
    EXPECT_EQ(y, 16);
}

TEST_F(GridSelectWndTest, ClicksPickAndCommitADoubleClickCloses) {
    QDXFactor& f = Bind("F", "ResizeAlpha(11,12,48,40,\"Src\",0,0,32,16,200)");
    PressKey('Z');
    ASSERT_TRUE(G().IsShown());
    // 768 x 560 of the image: 24 x 35 cells, no bar scrolled at the corner.
    const int32_t h = G().GetHorizontalBar().GetPos(), v = G().GetVerticalBar().GetPos();
    ASSERT_EQ(h, 0);
    ASSERT_EQ(v, 0);

    const uint32_t records = Records();
    ClickAt(5 + 3 * 32 + 10, 5 + 2 * 16 + 15);
    EXPECT_TRUE(G().IsShown());
    EXPECT_EQ(G().cellX, 3);
    EXPECT_EQ(G().cellY, 2);
    EXPECT_EQ(f.X3, 96);
    EXPECT_EQ(f.Y3, 32);
    EXPECT_EQ(Records(), records + 1);
    EXPECT_EQ(NewestTag(), "gridselect");

    // The first click of a double click picks, the second closes.
    ScreenMouseAt(5 + 5 * 32, 5 + 4 * 16);
    Down();
    Up();
    window.Send(platform::WM_LBUTTONDBLCLK, 1, (uintptr_t(window.cursorY) << 16) | uintptr_t(window.cursorX));
    Frames(1);
    Up();
    EXPECT_FALSE(G().IsShown());
    EXPECT_EQ(f.X3, 160);
    EXPECT_EQ(f.Y3, 64);

    // A click outside the view and the button picks nothing.
    PressKey('Z');
    ASSERT_TRUE(G().IsShown());
    ClickAt(790, 300);
    EXPECT_TRUE(G().IsShown());
    EXPECT_EQ(f.X3, 160);
}

TEST_F(GridSelectWndTest, CloseButtonAndFocusElsewhereClose) {
    int32_t x = 0, y = 0;
    QRKWEditWnd2 field(*scene);
    field.BoundInt1 = &x;
    field.BoundInt2 = &y;
    ASSERT_TRUE(G().Open(Find("Small"), &field, 16, 16));
    EXPECT_EQ(shell.busy, 1) << "undo and the document commands wait while it is open";
    Frames(1);
    ClickAt(800 - 105, 625 - 30);
    EXPECT_FALSE(G().IsShown());
    EXPECT_EQ(x, 0) << "the button picks nothing";
    Frames(1);
    EXPECT_EQ(shell.busy, 0);

    ASSERT_TRUE(G().Open(Find("Small"), &field, 16, 16));
    Frames(1);
    ASSERT_TRUE(G().IsShown());
    scene->drawWnd.SetFocus();
    Frames(1);
    EXPECT_FALSE(G().IsShown());
}

}  // namespace
}  // namespace editortest
