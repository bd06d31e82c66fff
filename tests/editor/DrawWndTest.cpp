// The draw area in the running scene: scroll bars and the visible area, pixel
// alignment above 100 percent, the wheel and Ctrl + wheel, the zoom in 64
// bits, the grid, render on demand with its detail pass, the error text view,
// and the cache's pixels against the object's.
#include "editor/panels/DrawWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "document/model/ObjectRenderer.h"
#include "editor/Scene.h"
#include "tests/editor/EditorTestSupport.h"

namespace editortest {
namespace {

// Records the renders of a document's objects; each leaves the object drawn
// (a canvas of its size only when asked to make one).
class RecordingRenderer : public IObjectRenderer {
public:
    struct Call {
        std::string name;
        bool fast;
        int32_t waitDepth;  // the busy cursor's shows in force during the render
    };
    bool Render(QDXObject& object, bool fast, CStr_base<64>* errorText) override {
        calls.push_back(Call{object.Name.GetText(), fast, waitCursor != nullptr ? waitCursor->depth : -1});
        if (failWith != nullptr && object.Name == failName.c_str()) {
            if (errorText != nullptr) errorText->Append(failWith);
            return false;
        }
        if (makeCanvas && (object.Canvas.GetWidth() != object.Width || object.Canvas.GetHeight() != object.Height))
            object.Canvas.RecreateIfReady(object.Width, object.Height);
        object.RenderState = QDXObject::kDrawn;
        return true;
    }
    std::vector<Call> calls;
    const testsupport::FakeWaitCursor* waitCursor = nullptr;
    bool makeCanvas = true;
    const char* failWith = nullptr;
    std::string failName;
};

// A pixel that tells its own place: (x << 10) | y in the colour bytes.
uint32_t PlacePixel(int32_t x, int32_t y) { return 0xFF000000u | (uint32_t(x) << 10) | uint32_t(y); }

class DrawWndTest : public EditorSceneTest {
protected:
    // A scene whose draw area is 600 x 500 (client 800 x 570).
    void EnterWithDrawArea() {
        Enter("", 800, 570);
        ASSERT_EQ(scene->drawWnd.GetWidth(), 600);
        ASSERT_EQ(scene->drawWnd.GetHeight(), 500);
    }
    // A bitmap object w x h whose pixels tell their places, made current.
    QDXObject* MakePlaceObject(const char* name, int32_t w, int32_t h) {
        QDXObject* object = MakeBitmapObject(*scene, name, w, h, PlacePixel);
        scene->factorWnd.AttachObject(object);
        return object;
    }
    // The wheel turned over the middle of the draw area.
    void Wheel(int32_t delta, bool ctrl = false, bool shift = false) {
        window.cursorX = 300;
        window.cursorY = 300;
        if (ctrl) window.Send(platform::WM_KEYDOWN, 0x11);
        if (shift) window.Send(platform::WM_KEYDOWN, 0x10);
        window.Send(platform::WM_MOUSEWHEEL, uintptr_t(uint16_t(int16_t(delta))) << 16, (300 << 16) | 300);
        Frames(1);
        if (ctrl) window.Send(platform::WM_KEYUP, 0x11);
        if (shift) window.Send(platform::WM_KEYUP, 0x10);
    }
    // Checks that every pixel of the image area shows an image pixel of the
    // block it covers: (scroll + x) x 100 / Z up to, not including,
    // (scroll + x + 1) x 100 / Z (exactly that pixel from 100 percent up).
    void ExpectPixelsFollowTheView(int32_t zoom) {
        QRKWDrawWnd& d = scene->drawWnd;
        const CSprite& cache = d.GetCache();
        const auto covers = [zoom](int32_t window, int32_t image, int32_t scroll) {
            const int64_t first = (int64_t{scroll} + window) * 100 / zoom;
            const int64_t end = std::max((int64_t{scroll} + window + 1) * 100 / zoom, first + 1);
            return image >= first && image < end;
        };
        ASSERT_GT(d.GetImageAreaWidth(), 0);
        ASSERT_GT(d.GetImageAreaHeight(), 0);
        int32_t wrong = 0;
        for (int32_t y = 0; y < d.GetImageAreaHeight(); ++y)
            for (int32_t x = 0; x < d.GetImageAreaWidth(); ++x) {
                const uint32_t c = *cache.PixelAt(x, y);
                const int32_t ix = int32_t((c >> 10) & 0x3FF), iy = int32_t(c & 0x3FF);
                if ((!covers(x, ix, d.GetScrollX()) || !covers(y, iy, d.GetScrollY())) && ++wrong < 5)
                    ADD_FAILURE() << "window (" << x << ", " << y << ") shows image (" << ix << ", " << iy << ")";
            }
        EXPECT_EQ(wrong, 0) << "at " << zoom << " percent";
    }
};

TEST_F(DrawWndTest, BarsOfA640x480ObjectIn600x500) {
    EnterWithDrawArea();
    MakePlaceObject("R", 640, 480);
    Frames(1);
    QRKWDrawWnd& d = scene->drawWnd;
    ASSERT_EQ(d.GetShownObject(), scene->GetCurrentObject());
    QRKWHScrollBar& h = d.GetHorizontalBar();
    QRKWScrollBar& v = d.GetVerticalBar();
    EXPECT_TRUE(h.IsVisible()) << "640 > 584";
    EXPECT_EQ(h.GetMin(), 0);
    EXPECT_EQ(h.GetMax(), 640);
    EXPECT_EQ(h.GetPage(), 584);
    EXPECT_TRUE(v.IsVisible());
    EXPECT_EQ(v.GetMax(), 480 + 3 * 121);
    EXPECT_EQ(v.GetPage(), 484);
    EXPECT_EQ(RectOf(v).bottom - RectOf(v).top, 484);
    EXPECT_EQ(RectOf(h).top, 484);
    EXPECT_EQ(d.GetImageAreaWidth(), 584);
    EXPECT_EQ(d.GetImageAreaHeight(), 480);
    ExpectPixelsFollowTheView(100);
    // The strip below the image and the corner square are the outside colour.
    EXPECT_EQ(*d.GetCache().PixelAt(10, 482), QRKWDrawWnd::kOutsideColour);
    EXPECT_EQ(*d.GetCache().PixelAt(590, 490), QRKWDrawWnd::kOutsideColour);

    // Scrolled to the right end: the view ends at the image's last column.
    h.SetPos(h.GetMax() - h.GetPage() + 1);
    d.redrawRequest = 1;
    Frames(1);
    EXPECT_EQ(d.GetScrollX(), 640 - 584);
    ExpectPixelsFollowTheView(100);
}

// The redraw draws an image row once and copies it to the window rows of the
// same image row, and at 100 percent takes the one-to-one kernels: the image
// area must equal the layers drawn as whole-area stretched draws.
TEST_F(DrawWndTest, BandedRedrawEqualsWholeAreaDraws) {
    EnterWithDrawArea();
    SC_Main& s = *scene;
    QDXObject* trace = MakePlaceObject("T", 150, 120);
    for (int32_t y = 0; y < 120; ++y)
        for (int32_t x = 0; x < 150; ++x) *trace->Canvas.PixelAt(x, y) = 0x80000000u | uint32_t(x * 977 + y * 131);
    QDXObject* object = MakePlaceObject("R", 200, 150);
    // Opaque on the left, transparent blocks, and every alpha in between.
    for (int32_t y = 0; y < 150; ++y)
        for (int32_t x = 0; x < 200; ++x) {
            uint32_t alpha = x < 50 ? 255u : (x < 80 && y < 40) ? 0u : uint32_t(x * 3 + y) & 0xFFu;
            *object->Canvas.PixelAt(x, y) = (alpha << 24) | (PlacePixel(x, y) & 0xFFFFFFu);
        }
    object->Canvas.BuildOpacityMask();
    ASSERT_NE(object->Canvas.GetOpacityMask(), nullptr);
    s.modeWnd.traceName.Assign("T");
    s.modeWnd.traceAlphaLevel = 200;
    s.modeWnd.bgColor = 0x336699;
    QRKWDrawWnd& d = s.drawWnd;
    for (int32_t zoom : {100, 200, 300, 400, 800, 50, 25}) {
        for (int32_t mode : {QRKWModeWnd::kModeTrace, QRKWModeWnd::kModeSelectedDensity}) {
            for (uint8_t onTop : {uint8_t{0}, uint8_t{1}}) {
                SCOPED_TRACE(std::to_string(zoom) + "% mode " + std::to_string(mode) + " on top " +
                             std::to_string(onTop));
                s.modeWnd.modeList.SelectRow(mode);
                s.traceOnTop = onTop;
                ASSERT_TRUE(d.SetZoom(zoom));
                // Somewhere inside, not at the origin.
                d.GetVerticalBar().SetPos(d.GetVerticalBar().GetMax() / 5);
                d.GetHorizontalBar().SetPos(d.GetHorizontalBar().GetMax() / 7);
                d.redrawRequest = 1;
                Frames(1);
                const int32_t w = d.GetImageAreaWidth(), h = d.GetImageAreaHeight();
                ASSERT_GT(w, 0);
                ASSERT_GT(h, 0);
                const int32_t sx = d.GetScrollX() * 100 / zoom, sy = d.GetScrollY() * 100 / zoom;
                const int32_t sw = w * 100 / zoom, sh = h * 100 / zoom;
                CSprite expected;
                ASSERT_TRUE(expected.Create(w, h, false));
                if (mode == QRKWModeWnd::kModeSelectedDensity) {
                    expected.DrawCopyStretched(0, 0, w, h, object->Canvas, sx, sy, sw, sh);
                    expected.AlphaToGray(0, 0, w, h);
                } else {
                    expected.FillRect(0, 0, w, h, 0xFF336699u);
                    if (onTop == 0) expected.DrawAlphaCStretchedOpacity(0, 0, w, h, trace->Canvas, sx, sy, sw, sh, 200);
                    expected.DrawAlphaCStretched(0, 0, w, h, object->Canvas, sx, sy, sw, sh);
                    if (onTop != 0) expected.DrawAlphaCStretchedOpacity(0, 0, w, h, trace->Canvas, sx, sy, sw, sh, 200);
                }
                const CSprite& cache = d.GetCache();
                int32_t wrong = 0;
                for (int32_t y = 0; y < std::min(h, cache.GetHeight()); ++y)
                    for (int32_t x = 0; x < std::min(w, cache.GetWidth()); ++x)
                        if (*cache.PixelAt(x, y) != *expected.PixelAt(x, y) && ++wrong < 4)
                            ADD_FAILURE() << "(" << x << ", " << y << ")";
                EXPECT_EQ(wrong, 0);
            }
        }
    }
}

// Value drags, frame after frame: the factor moved and committed as the drag
// box does (the edit cache kept), the coordinate guides following it, now and
// then a scroll or a frame with nothing changed. Redraws after the first draw
// only the parts that changed; after each frame the draw area's cache and the
// pixels presented in its rectangle must be those a whole redraw of the same
// frame gives. The objects hold blurs, a colour-only fill, a mask, a blend
// mode and a rotation, before or after the dragged factor, so that some
// frames redraw the whole object.
TEST_F(DrawWndTest, RedrawingOnlyWhatChangedPresentsWhatAWholeRedrawDoes) {
    EnterWithDrawArea();
    SC_Main& s = *scene;
    QRKWDrawWnd& d = s.drawWnd;
    s.fastDraw = 0;
    s.guide = 1;
    s.trackFrame = 1;
    ASSERT_TRUE(s.document.AddObjectFromText(
        "S", "Render(64,64,0,array(Circle(512,512,400,3366cc,255),Circle(512,512,200,ffcc00,200)))"));
    const char* const kMixes[] = {
        // Only kinds whose reach is known: every frame after the first in part.
        "Fill(0,0,700,600,ffffff,255),Circle(2400,1600,640,20c040,255),Circle(3200,2400,900,3366cc,180),"
        "Alpha(40,30,64,64,\"S\",0,0,200),FillC(100,80,200,120,ff0000,128),Blur(150,100,160,140,3,0,255),"
        "Square(800,800,4800,3200,884422,90),BlurA(20,200,300,60,2,0,255)",
        // A mask, a blend mode and a rotation after the dragged factor.
        "Fill(0,0,700,600,ffffff,255),Circle(2400,1600,640,20c040,255),Circle(3200,2400,900,3366cc,180),"
        "SetMask(60,40,300,200,\"\",0,0),Blur(100,60,200,150,2,0,255),ClearMask(),Mul(10,10,64,64,0,\"S\",0,0,180),"
        "RotateAlpha(200,150,64,64,\"S\",0,0,0.5,1,1,0,0,64,64,200)",
    };
    std::mt19937 rng(5);
    const auto r = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    tagPOINT at{0, 0};
    for (IQRKWnd* w = &d; w != nullptr; w = w->GetParent()) {
        at.x += w->GetX();
        at.y += w->GetY();
    }
    int32_t partial = 0;
    for (int mix = 0; mix < 2; ++mix) {
        SCOPED_TRACE("mix " + std::to_string(mix));
        const std::string name = "D" + std::to_string(mix);
        ASSERT_TRUE(s.document.AddObjectFromText(name.c_str(), ("Render(420,360,0,array(" + std::string(kMixes[mix]) + "))").c_str()));
        QDXObject* object = s.document.FindObject(name.c_str());
        s.objectWnd.SetCurrentObject(name.c_str());
        s.factorWnd.AttachObject(object);
        s.UpdateFactorWndVisibility();
        // Factor 2, a circle, is dragged.
        s.factorWnd.SelectFactor(2);
        Frames(4);
        QDXFactor& circle = *object->Factors.GetAt(2);
        ASSERT_EQ(circle.Kind, 106u);
        ASSERT_EQ(s.methodWnd.Factor(), &circle);
        for (int frame = 0; frame < 24; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            const int what = r(0, 9);
            if (what == 0) {
                // A scroll: the view moves, so the whole area is drawn.
                d.GetVerticalBar().SetPos(r(0, 60));
                d.redrawRequest = 1;
            } else if (what != 1) {  // 1: a frame with nothing changed
                circle.X3 += r(-40, 40) * 16;
                circle.Y3 += r(-40, 40) * 16;
                circle.Width = std::max(circle.Width + r(-8, 8) * 16, 64);
                circle.Color1 = 0xFF000000u | uint32_t(r(0, 0xFFFFFF));
                s.methodWnd.CommitFactorEdit("facmove", true, true);
            }
            const uint32_t drawsBefore = object->CanvasTrace.Draws;
            Frames(1);
            partial += object->CanvasTrace.Draws != drawsBefore && object->CanvasTrace.Partial ? 1 : 0;
            ASSERT_TRUE(d.errorText.IsEmpty()) << d.errorText.GetText();
            const CSprite& cache = d.GetCache();
            std::vector<uint32_t> shownCache(cache.PixelAt(0, 0), cache.PixelAt(0, 0) + size_t(cache.GetWidth()) * cache.GetHeight());
            std::vector<uint32_t> shownScreen;
            for (int32_t y = 0; y < d.GetHeight(); ++y) {
                const uint32_t* row = window.DevicePixels() + size_t(at.y + y) * window.DeviceStride() + at.x;
                shownScreen.insert(shownScreen.end(), row, row + d.GetWidth());
            }
            // The same frame drawn whole.
            d.ResizeWindow(d.GetX(), d.GetY(), d.GetWidth(), d.GetHeight());
            Frames(1);
            int32_t wrongCache = 0, wrongScreen = 0;
            for (int32_t y = 0; y < cache.GetHeight(); ++y)
                for (int32_t x = 0; x < cache.GetWidth(); ++x) {
                    wrongCache += shownCache[size_t(y) * cache.GetWidth() + x] != *cache.PixelAt(x, y) ? 1 : 0;
                    const uint32_t screen = window.DevicePixels()[size_t(at.y + y) * window.DeviceStride() + at.x + x];
                    wrongScreen += shownScreen[size_t(y) * d.GetWidth() + x] != screen ? 1 : 0;
                }
            EXPECT_EQ(wrongCache, 0);
            EXPECT_EQ(wrongScreen, 0);
        }
    }
    // Most frames of the first mix were drawn in part.
    EXPECT_GT(partial, 12);
}

// An object deleted and another made in its place (often at its address,
// counting its draws from the start again) is drawn whole, not taken for
// the picture the area showed before.
TEST_F(DrawWndTest, AnObjectInTheShownOnesPlaceIsDrawnWhole) {
    EnterWithDrawArea();
    SC_Main& s = *scene;
    QRKWDrawWnd& d = s.drawWnd;
    const auto make = [&](const char* recipe) {
        EXPECT_TRUE(s.document.AddObjectFromText("P", recipe));
        QDXObject* object = s.document.FindObject("P");
        s.objectWnd.SetCurrentObject("P");
        s.factorWnd.AttachObject(object);
        s.UpdateFactorWndVisibility();
        return object;
    };
    QDXObject* first = make("Render(200,160,0,array(Fill(0,0,200,160,ff0000,255)))");
    ASSERT_NE(first, nullptr);
    Frames(3);
    // Deleted and made again between two frames.
    s.LetGoOfObject(first);
    ASSERT_TRUE(s.document.DeleteObject("P"));
    QDXObject* second = make("Render(200,160,0,array(Fill(0,0,200,160,0000ff,255)))");
    ASSERT_NE(second, nullptr);
    Frames(3);
    EXPECT_EQ(second, first) << "the new object did not take the old one's place";
    const CSprite& cache = d.GetCache();
    const std::vector<uint32_t> shown(cache.PixelAt(0, 0), cache.PixelAt(0, 0) + size_t(cache.GetWidth()) * cache.GetHeight());
    d.ResizeWindow(d.GetX(), d.GetY(), d.GetWidth(), d.GetHeight());
    Frames(1);
    int32_t wrong = 0;
    for (int32_t y = 0; y < cache.GetHeight(); ++y)
        for (int32_t x = 0; x < cache.GetWidth(); ++x)
            wrong += shown[size_t(y) * cache.GetWidth() + x] != *cache.PixelAt(x, y) ? 1 : 0;
    EXPECT_EQ(wrong, 0);
}

TEST_F(DrawWndTest, SmallObjectHasNoHorizontalBarAndNoVerticalScrolling) {
    EnterWithDrawArea();
    MakePlaceObject("S", 300, 100);  // zoomed height 100 <= 484 / 4
    Frames(1);
    QRKWDrawWnd& d = scene->drawWnd;
    EXPECT_FALSE(d.GetHorizontalBar().IsVisible());
    QRKWScrollBar& v = d.GetVerticalBar();
    EXPECT_TRUE(v.IsVisible());
    EXPECT_EQ(v.GetMax(), 500);
    EXPECT_EQ(v.GetPage(), 500);
    EXPECT_EQ(v.GetPos(), 0);
    Wheel(-120);
    EXPECT_EQ(d.GetScrollY(), 0) << "nothing to scroll";
    ExpectPixelsFollowTheView(100);
    // Right of the image and below it: the outside colour.
    EXPECT_EQ(*d.GetCache().PixelAt(400, 50), QRKWDrawWnd::kOutsideColour);
    EXPECT_EQ(*d.GetCache().PixelAt(100, 200), QRKWDrawWnd::kOutsideColour);
}

TEST_F(DrawWndTest, At300PercentWholeImagePixelsAndWheelSteps) {
    EnterWithDrawArea();
    MakePlaceObject("R", 640, 480);
    Frames(1);
    QRKWDrawWnd& d = scene->drawWnd;
    ASSERT_TRUE(d.SetZoom(300));
    Frames(1);
    EXPECT_EQ(scene->zoom, 300);
    EXPECT_EQ(d.GetScrollX() % 3, 0);
    EXPECT_EQ(d.GetScrollY() % 3, 0);
    EXPECT_EQ(d.GetImageAreaWidth() % 3, 0);
    EXPECT_EQ(d.GetImageAreaHeight() % 3, 0);
    ExpectPixelsFollowTheView(300);

    // From an aligned position: a notch towards the user scrolls on by 48
    // (50 moved down to a multiple of 3), a notch away scrolls back by 51.
    QRKWScrollBar& v = d.GetVerticalBar();
    ASSERT_TRUE(v.SetPos(300));
    d.redrawRequest = 1;
    Frames(1);
    ASSERT_EQ(d.GetScrollY(), 300);
    Wheel(-120);
    EXPECT_EQ(d.GetScrollY(), 348);
    EXPECT_EQ(v.GetPos(), 348);
    ExpectPixelsFollowTheView(300);
    Wheel(120);
    EXPECT_EQ(d.GetScrollY(), 297);
    // Shift + wheel scrolls horizontally.
    const int32_t x = d.GetScrollX();
    Wheel(-120, false, true);
    EXPECT_EQ(d.GetScrollX(), x + 48);
    ExpectPixelsFollowTheView(300);
    // A bar moved by the user to a position between pixels comes back to one.
    ASSERT_TRUE(v.SetPos(301));
    d.OnMessage(&v, kQRKMsgScrollPosition, 301, 0, nullptr);
    EXPECT_EQ(v.GetPos(), 300);
    Frames(1);
    ExpectPixelsFollowTheView(300);
}

TEST_F(DrawWndTest, CtrlWheelStepsThroughTheZoomList) {
    const struct {
        int32_t row;
        bool up;
        int32_t next;
    } steps[] = {{8, true, 1}, {9, true, 9}, {1, false, 8}, {0, false, 0}, {0, true, 2},
                 {6, true, 8}, {7, true, 9}, {9, false, 7}, {8, false, 6}, {3, false, 1}};
    for (const auto& s : steps)
        EXPECT_EQ(QRKWDrawWnd::NextZoomRow(s.row, s.up), s.next) << s.row << (s.up ? " up" : " down");

    EnterWithDrawArea();
    MakePlaceObject("R", 640, 480);
    Frames(1);
    const int32_t expected[] = {200, 300, 400, 600, 800, 800, 600, 400, 300, 200, 100, 50, 25, 20, 10, 10, 20};
    const bool up[] = {true, true, true, true, true, true, false, false, false, false,
                       false, false, false, false, false, false, true};
    for (size_t i = 0; i < std::size(expected); ++i) {
        Wheel(up[i] ? 120 : -120, true);
        EXPECT_EQ(scene->zoom, expected[i]) << "step " << i;
        EXPECT_EQ(QRKWHelpWnd::ZoomRowPercent(scene->helpWnd.zoomList.GetFirstSelected()), expected[i]);
        ExpectPixelsFollowTheView(expected[i]);
    }
}

// Two Ctrl+wheel steps give the same view whether each frame redrew or the
// loop, behind, skipped the redraws between them: the second step scales the
// view the first one left, not the one drawn last. Scrolled far down a tall
// object, where the stale height would clamp the position.
TEST_F(DrawWndTest, TwoZoomStepsGiveOneViewWhetherOrNotTheirFramesRedrew) {
    EnterWithDrawArea();
    MakePlaceObject("R", 400, 2000);
    QRKWDrawWnd& d = scene->drawWnd;
    window.cursorX = window.cursorY = 300;
    const auto twoSteps = [&](bool skipped) {
        scene->helpWnd.zoomList.SelectRow(QRKWHelpWnd::kZoomRow100);
        ASSERT_TRUE(d.SetZoom(100));
        Frames(1);
        ASSERT_TRUE(d.GetVerticalBar().SetPos(1500));
        d.redrawRequest = 1;
        Frames(1);
        window.Send(platform::WM_KEYDOWN, 0x11);
        for (const int32_t zoom : {200, 300}) {
            window.Send(platform::WM_MOUSEWHEEL, uintptr_t(120) << 16, (300 << 16) | 300);
            SceneFrame(skipped);
            ASSERT_EQ(scene->zoom, zoom);
        }
        window.Send(platform::WM_KEYUP, 0x11);
        Frames(2);
    };
    twoSteps(false);
    const int32_t drawnPos = d.GetVerticalBar().GetPos(), drawnMax = d.GetVerticalBar().GetMax();
    const int32_t drawnH = d.GetHorizontalBar().GetPos();
    twoSteps(true);
    EXPECT_EQ(d.GetVerticalBar().GetPos(), drawnPos);
    EXPECT_EQ(d.GetVerticalBar().GetMax(), drawnMax);
    EXPECT_EQ(d.GetHorizontalBar().GetPos(), drawnH);
}

// Ctrl chords typed faster than the frames: Ctrl went down in the frame before,
// and the wheel turn or the key and Ctrl's release fall before the next frame.
// Ctrl+wheel zooms, Ctrl+";" edits the grid (which shows it) instead of
// toggling it off.
TEST_F(DrawWndTest, CtrlChordsFasterThanTheFramesActAsTypedSlowly) {
    EnterWithDrawArea();
    MakePlaceObject("R", 640, 480);
    QRKWDrawWnd& d = scene->drawWnd;
    Frames(1);
    ASSERT_EQ(scene->zoom, 100);
    window.cursorX = window.cursorY = 300;
    FastChord({0x11}, [&] { window.Send(platform::WM_MOUSEWHEEL, uintptr_t(120) << 16, (300 << 16) | 300); });
    Frames(1);
    EXPECT_EQ(scene->zoom, 200) << "Ctrl+wheel";

    d.grid.enabled = true;
    FastChordKey({0x11}, 0xBB);
    Frames(1);
    EXPECT_TRUE(d.grid.enabled) << "Ctrl+; edits the grid";
    PressKey(0xBB);
    EXPECT_FALSE(d.grid.enabled) << "; alone toggles it";
}

TEST_F(DrawWndTest, ZoomKeepsTheCentreIn64Bits) {
    EnterWithDrawArea();
    SC_Main& s = *scene;
    // A 500,000 x 256 strip, drawn without a canvas: only the view matters.
    RecordingRenderer renderer;
    renderer.makeCanvas = false;
    s.document.SetObjectRenderer(&renderer);
    ASSERT_TRUE(s.document.AddObjectFromText("W", "Render(8,8,0,array(Fill(0,0,1,1,0,255))"));
    QDXObject* strip = s.document.FindObject("W");
    strip->Width = 500000;
    strip->Height = 256;
    s.factorWnd.AttachObject(strip);
    Frames(1);
    QRKWDrawWnd& d = s.drawWnd;
    ASSERT_TRUE(d.SetZoom(600));
    Frames(1);
    QRKWHScrollBar& h = d.GetHorizontalBar();
    EXPECT_EQ(h.GetMax(), 3000000 + 5);
    // Near the right end, where 800 x position passes 2^31.
    ASSERT_TRUE(h.SetPos(2999400));
    d.redrawRequest = 1;
    Frames(1);
    const int64_t p = h.GetPos(), page = h.GetPage();
    ASSERT_EQ(p % 6, 0);
    ASSERT_TRUE(d.SetZoom(800));
    const int64_t maximum = int64_t{800} * 3000005 / 600;
    EXPECT_EQ(h.GetMax(), maximum);
    const int64_t centre = 800 * (p + page / 2) / 600;
    EXPECT_EQ(h.GetPos(), std::max<int64_t>(0, std::min(maximum - page, centre - page / 2)));
    Frames(1);
    EXPECT_GT(d.GetScrollX(), 3900000);
    EXPECT_EQ(d.GetScrollX() % 8, 0);
    EXPECT_LE(int64_t{d.GetScrollX()} + d.GetImageAreaWidth(), int64_t{4000000});
    s.document.SetObjectRenderer(nullptr);
}

TEST_F(DrawWndTest, GridOfStep3DrawsFrom200Percent) {
    EnterWithDrawArea();
    QRKWDrawWnd& d = scene->drawWnd;
    d.grid.stepX = d.grid.stepY = 3;
    CSprite target;
    ASSERT_TRUE(target.Create(60, 40, false));
    EXPECT_FALSE(d.DrawGrid(target, 60, 40, 0, 0, 100, 0x123456)) << "300 < 400";
    EXPECT_TRUE(target.IsRectTransparent(0, 0, 60, 40));
    EXPECT_TRUE(d.DrawGrid(target, 60, 40, 0, 0, 200, 0x123456));
    // Lines on the left edge of every third column: x = 0, 6, 12, ...
    for (int32_t x = 0; x < 60; ++x)
        EXPECT_EQ(*target.PixelAt(x, 1) == 0xFF123456u, x % 6 == 0) << x;
    // Offsets and the source origin move the lines: column c has a line
    // when (c + offset) mod 3 = 0; window x = 2 (c - origin).
    target.FillRect(0, 0, 60, 40, 0);
    d.grid.offsetX = 1;
    EXPECT_TRUE(d.DrawGrid(target, 60, 40, 4, 0, 200, 0x123456));
    for (int32_t x = 0; x < 60; ++x) {
        const int32_t column = 4 + x / 2;
        EXPECT_EQ(*target.PixelAt(x, 1) == 0xFF123456u, x % 2 == 0 && (column + 1) % 3 == 0) << x;
    }
    // Steps that are not positive draw nothing.
    d.grid.stepX = 0;
    EXPECT_FALSE(d.DrawGrid(target, 60, 40, 0, 0, 800, 0));
    d.grid.stepX = -5;
    EXPECT_FALSE(d.DrawGrid(target, 60, 40, 0, 0, 800, 0));
}

TEST_F(DrawWndTest, GridBehindAndInFrontOfTheObject) {
    EnterWithDrawArea();
    QRKWDrawWnd& d = scene->drawWnd;
    MakePlaceObject("R", 640, 480);
    scene->modeWnd.frameColor = 0x00FF00;
    d.grid.enabled = true;
    d.grid.stepX = d.grid.stepY = 8;
    d.redrawRequest = 1;
    Frames(1);
    EXPECT_EQ(*d.GetCache().PixelAt(8, 3), 0xFF00FF00u) << "in front";
    d.grid.drawBehind = true;
    d.redrawRequest = 1;
    Frames(1);
    EXPECT_EQ(*d.GetCache().PixelAt(8, 3) & 0xFFFFFFu, PlacePixel(8, 3) & 0xFFFFFFu) << "behind an opaque object";
}

TEST_F(DrawWndTest, FastDrawRendersProvisionallyThenOnceInFullQuality) {
    struct Case {
        const char* name;
        bool fastDraw, detail, detail2;
        int32_t fullAt;  // frames after the change; 0: never
    };
    const Case cases[] = {
        {"FastDraw, no detail switch: 30 frames later", true, false, false, 30},
        {"FastDraw with DetailCtrl: 10 frames later", true, true, false, 10},
        {"FastDraw with DetailCtrl2: 10 frames later", true, false, true, 10},
        {"without FastDraw: one full render", false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.reset();
        host.reset();
        host = std::make_unique<CQRKWindowCtrl>(window);
        host->SetSecondsClock(hosttest::TestClock);
        shell.host = host.get();
        EnterWithDrawArea();
        SC_Main& s = *scene;
        RecordingRenderer renderer;
        s.document.SetObjectRenderer(&renderer);
        // The recorder stands in for whole-object renders: the preview cache
        // the factor binding prepared at Enter is put aside.
        s.GetCurrentObject()->CacheActive = false;
        s.fastDraw = c.fastDraw;
        s.detailCtrl = c.detail;
        s.detailCtrl2 = c.detail2;
        Frames(2);
        renderer.calls.clear();
        // A change: the object is to be drawn again and the method editor
        // reports a committed edit.
        s.GetCurrentObject()->RenderState = QDXObject::kNotDrawn;
        s.methodWnd.CommitNotice = true;
        Frames(1);
        ASSERT_EQ(renderer.calls.size(), 1u);
        EXPECT_EQ(renderer.calls[0].name, "Master");
        EXPECT_EQ(renderer.calls[0].fast, c.fastDraw);
        for (int32_t frame = 1; frame <= 40; ++frame) {
            Frames(1);
            const size_t expected = c.fullAt != 0 && frame >= c.fullAt ? 2u : 1u;
            ASSERT_EQ(renderer.calls.size(), expected) << "frame " << frame;
        }
        if (c.fullAt != 0) {
            EXPECT_FALSE(renderer.calls[1].fast);
        }
        s.document.SetObjectRenderer(nullptr);
    }
}

// The first render of an object the user picked (an image file read, a large
// recipe drawn) runs under the busy cursor, released when it ends; the renders
// that follow the edits of the object shown do not flash it.
TEST_F(DrawWndTest, TheFirstRenderOfAPickedObjectShowsTheBusyCursor) {
    struct Case {
        const char* name;
        const char* definition;
    };
    const Case cases[] = {
        {"an image link", "LinkPath(\"picture.png\")"},
        {"a recipe", "Render(64,48,0,array(Fill(0,0,1,1,0,255))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnterWithDrawArea();
        SC_Main& s = *scene;
        Frames(2);
        RecordingRenderer renderer;
        renderer.waitCursor = &shell.waitCursor;
        s.document.SetObjectRenderer(&renderer);
        ASSERT_TRUE(s.document.AddObjectFromText("P", c.definition));
        QDXObject* picked = s.document.FindObject("P");
        ASSERT_NE(picked, nullptr);
        s.factorWnd.AttachObject(picked);
        picked->CacheActive = false;
        picked->RenderState = QDXObject::kNotDrawn;
        renderer.calls.clear();
        Frames(1);
        ASSERT_EQ(s.drawWnd.GetShownObject(), picked);
        ASSERT_FALSE(renderer.calls.empty());
        EXPECT_EQ(renderer.calls[0].name, "P");
        EXPECT_EQ(renderer.calls[0].waitDepth, 1) << "the busy cursor shows while the picked object renders";
        EXPECT_EQ(shell.waitCursor.depth, 0) << "and is released after it";

        // An edit of the object shown: drawn again without the busy cursor.
        renderer.calls.clear();
        const int32_t shows = shell.waitCursor.shows;
        picked->RenderState = QDXObject::kNotDrawn;
        s.methodWnd.CommitNotice = true;
        Frames(1);
        ASSERT_FALSE(renderer.calls.empty());
        EXPECT_EQ(renderer.calls[0].waitDepth, 0);
        EXPECT_EQ(shell.waitCursor.shows, shows);
        s.document.SetObjectRenderer(nullptr);
        scene.reset();
        host.reset();
        host = std::make_unique<CQRKWindowCtrl>(window);
        host->SetSecondsClock(hosttest::TestClock);
        shell.host = host.get();
    }
}

TEST_F(DrawWndTest, AFailedRenderShowsItsTextUntilAnotherObjectIsChosen) {
    EnterWithDrawArea();
    SC_Main& s = *scene;
    RecordingRenderer renderer;
    renderer.failWith = "broken";
    renderer.failName = "Master";
    s.document.SetObjectRenderer(&renderer);
    // Binding the factor at Enter drew "Master" already, through the preview
    // cache: it is drawn again, whole, once it changed.
    s.GetCurrentObject()->CacheActive = false;
    s.GetCurrentObject()->RenderState = QDXObject::kNotDrawn;
    s.drawWnd.redrawRequest = 1;
    Frames(1);
    QRKWDrawWnd& d = s.drawWnd;
    EXPECT_STREQ(d.errorText.GetText(), "broken");
    QDXObject* master = s.GetCurrentObject();
    EXPECT_EQ(master->RenderState, QDXObject::kNotDrawn);
    // The whole view is the error background with the text over it.
    EXPECT_EQ(*d.GetCache().PixelAt(599, 499), QRKWDrawWnd::kErrorBackground);
    EXPECT_EQ(*d.GetCache().PixelAt(300, 400), QRKWDrawWnd::kErrorBackground);
    bool text = false;
    for (int32_t x = 0; x < 60 && !text; ++x)
        for (int32_t y = 0; y < 23 && !text; ++y) text = *d.GetCache().PixelAt(x, y) != QRKWDrawWnd::kErrorBackground;
    EXPECT_TRUE(text) << "the text is drawn at the top left";
    // No render is tried again while the text shows.
    const size_t calls = renderer.calls.size();
    Frames(3);
    EXPECT_EQ(renderer.calls.size(), calls);

    // Another object shows normally again.
    s.document.SetObjectRenderer(nullptr);
    MakePlaceObject("R", 640, 480);
    Frames(1);
    EXPECT_TRUE(d.errorText.IsEmpty());
    ExpectPixelsFollowTheView(100);
}

TEST_F(DrawWndTest, DensityViewShowsAlphaAsGrey) {
    EnterWithDrawArea();
    QDXObject* object = MakePlaceObject("R", 64, 64);
    *object->Canvas.PixelAt(5, 6) = 0x80FF0000u;
    *object->Canvas.PixelAt(7, 6) = 0x00123456u;
    scene->modeWnd.modeList.SelectRow(QRKWModeWnd::kModeSelectedDensity);
    scene->drawWnd.redrawRequest = 1;
    Frames(1);
    const CSprite& cache = scene->drawWnd.GetCache();
    EXPECT_EQ(*cache.PixelAt(5, 6), 0x80808080u);
    EXPECT_EQ(*cache.PixelAt(7, 6), 0x00000000u);
    EXPECT_EQ(*cache.PixelAt(1, 1), 0xFFFFFFFFu);
}

TEST_F(DrawWndTest, TraceImageBehindOrInFront) {
    EnterWithDrawArea();
    SC_Main& s = *scene;
    // The trace object "T": opaque red; the current object: transparent
    // except one opaque pixel.
    QDXObject* trace = MakePlaceObject("T", 32, 32);
    trace->Canvas.FillRect(0, 0, 32, 32, 0xFFFF0000u);
    QDXObject* object = MakePlaceObject("R", 32, 32);
    object->Canvas.FillRect(0, 0, 32, 32, 0);
    *object->Canvas.PixelAt(4, 4) = 0xFF0000FFu;
    s.modeWnd.traceName.Assign("T");
    s.modeWnd.traceAlphaLevel = 255;
    s.modeWnd.modeList.SelectRow(QRKWModeWnd::kModeTrace);
    s.traceOnTop = 0;
    s.drawWnd.redrawRequest = 1;
    Frames(1);
    const CSprite& cache = s.drawWnd.GetCache();
    EXPECT_EQ(*cache.PixelAt(4, 4) & 0xFFFFFFu, 0x0000FFu) << "the object over the trace";
    EXPECT_EQ(*cache.PixelAt(9, 9) & 0xFFFFFFu, 0xFF0000u);
    s.traceOnTop = 1;
    s.drawWnd.redrawRequest = 1;
    Frames(1);
    EXPECT_EQ(*cache.PixelAt(4, 4) & 0xFFFFFFu, 0xFF0000u) << "the trace over the object";
}

// A trace object that will not render is tried once per redraw, however many
// bands a zoomed redraw is drawn in, and the redraw still shows the object.
TEST_F(DrawWndTest, ATraceImageThatFailsIsTriedOncePerRedraw) {
    EnterWithDrawArea();
    SC_Main& s = *scene;
    QDXObject* trace = MakePlaceObject("T", 64, 64);
    MakePlaceObject("R", 640, 480);
    RecordingRenderer renderer;
    renderer.failWith = "no trace";
    renderer.failName = "T";
    s.document.SetObjectRenderer(&renderer);
    s.modeWnd.traceName.Assign("T");
    s.modeWnd.modeList.SelectRow(QRKWModeWnd::kModeTrace);
    QRKWDrawWnd& d = s.drawWnd;
    for (uint8_t onTop : {uint8_t{0}, uint8_t{1}}) {
        s.traceOnTop = onTop;
        for (int32_t zoom : {100, 800}) {
            SCOPED_TRACE(std::to_string(zoom) + "% on top " + std::to_string(onTop));
            ASSERT_TRUE(d.SetZoom(zoom));
            Frames(1);
            trace->RenderState = QDXObject::kNotDrawn;
            renderer.calls.clear();
            d.redrawRequest = 1;
            Frames(1);
            const auto tries = std::count_if(renderer.calls.begin(), renderer.calls.end(),
                                             [](const RecordingRenderer::Call& c) { return c.name == "T"; });
            EXPECT_EQ(tries, 1);
            EXPECT_TRUE(d.errorText.IsEmpty()) << "the trace's failure is not the object's";
            ExpectPixelsFollowTheView(zoom);
        }
    }
    s.document.SetObjectRenderer(nullptr);
}

// While the factor information window shows a page other than the first, its
// page and the display mode choose the object; the trace display shows the
// trace object itself (the current object when it does not exist).
TEST_F(DrawWndTest, FactorInformationPageChoosesTheObject) {
    EnterWithDrawArea();
    SC_Main& s = *scene;
    QDXObject* master = s.document.FindObject(SC_Main::kMasterName);
    QDXObject* trace = MakePlaceObject("T", 50, 50);
    QDXObject* current = MakePlaceObject("R", 64, 64);
    s.factorInfoWnd.ShowWindow(true);
    s.factorInfoWnd.SetFocus();  // the window hides when it loses the focus
    ASSERT_TRUE(s.factorInfoWnd.IsShown());
    struct Case {
        int32_t page, mode;
        const char* traceName;
        QDXObject* shown;
        bool density;
    };
    const Case cases[] = {
        {1, QRKWModeWnd::kModeFinal, "T", current, false},
        {1, QRKWModeWnd::kModeSelectedDensity, "T", current, true},
        {2, QRKWModeWnd::kModeFinal, "T", master, false},
        {2, QRKWModeWnd::kModeSelected, "T", current, false},
        {2, QRKWModeWnd::kModeSelectedDensity, "T", current, true},
        {2, QRKWModeWnd::kModeTrace, "T", trace, false},
        {2, QRKWModeWnd::kModeTrace, "missing", current, false},
    };
    QRKWDrawWnd& d = s.drawWnd;
    for (const Case& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.page) + " mode " + std::to_string(c.mode) + " " + c.traceName);
        s.factorInfoWnd.view = c.page;
        s.modeWnd.modeList.SelectRow(c.mode);
        s.modeWnd.traceName.Assign(c.traceName);
        d.redrawRequest = 1;
        Frames(1);
        EXPECT_EQ(d.GetShownObject(), c.shown);
        if (c.shown != master) {
            // Opaque pixels: white in the density view, their colour otherwise.
            const uint32_t expected = c.density ? 0xFFFFFFFFu : (*c.shown->Canvas.PixelAt(3, 2) & 0xFFFFFFu);
            EXPECT_EQ(*d.GetCache().PixelAt(3, 2) & (c.density ? 0xFFFFFFFFu : 0xFFFFFFu), expected);
        }
    }
}

TEST_F(DrawWndTest, NothingIsDrawnWhileTheFrameLoopIsBehind) {
    EnterWithDrawArea();
    Frames(1);
    QRKWDrawWnd& d = scene->drawWnd;
    d.redrawRequest = 1;
    SceneFrame(true);
    EXPECT_EQ(d.redrawRequest, 1) << "left for a frame that has the time";
    SceneFrame(false);
    EXPECT_EQ(d.redrawRequest, 0);
}

// A toggle key pressed and released while the loop is behind still counts:
// the frames that skip the draw area's work keep the press for the first one
// that has the time, and a press in a frame that skips is not read twice.
TEST_F(DrawWndTest, ToggleKeysPressedWhileTheFrameLoopIsBehindAreNotLost) {
    EnterWithDrawArea();
    MakePlaceObject("R", 640, 480);
    QRKWDrawWnd& d = scene->drawWnd;
    ASSERT_FALSE(d.markOn);
    window.Send(platform::WM_KEYDOWN, 'H');
    SceneFrame(true);
    window.Send(platform::WM_KEYUP, 'H');
    SceneFrame(true);
    EXPECT_FALSE(d.markOn) << "nothing runs while the loop is behind";
    SceneFrame(false);
    EXPECT_TRUE(d.markOn);
    SceneFrame(false);
    EXPECT_TRUE(d.markOn) << "the kept press was taken once";
}

TEST_F(DrawWndTest, MeasuringMarkTogglesWithH) {
    EnterWithDrawArea();
    MakePlaceObject("R", 640, 480);
    QRKWDrawWnd& d = scene->drawWnd;
    d.markX = 20;
    d.markY = 30;
    PressKey('H');
    EXPECT_TRUE(d.markOn);
    EXPECT_EQ(*d.GetCache().PixelAt(20, 100), 0xFFFFFFFFu);
    EXPECT_EQ(*d.GetCache().PixelAt(19, 100), 0xFF000000u);
    EXPECT_EQ(*d.GetCache().PixelAt(100, 29), 0xFF000000u);
    PressKey('H');
    EXPECT_FALSE(d.markOn);
    EXPECT_EQ(*d.GetCache().PixelAt(20, 100) & 0xFFFFFFu, PlacePixel(20, 100) & 0xFFFFFFu);
}

TEST_F(DrawWndTest, BrowsingThePickKeepsTheScrollPositionAndRestoresIt) {
    EnterWithDrawArea();
    SC_Main& s = *scene;
    MakePlaceObject("A", 640, 2000);
    MakePlaceObject("B", 640, 300);
    MakePlaceObject("R", 640, 2000);
    Frames(1);
    QRKWDrawWnd& d = s.drawWnd;
    ASSERT_TRUE(d.GetVerticalBar().SetPos(900));
    d.redrawRequest = 1;
    Frames(1);
    ASSERT_EQ(d.GetScrollY(), 900);
    s.BuildObjectList();
    // A pick starts; the list's cursor walks over "A", then "B".
    s.objectPickRequester = &s.modeWnd;
    QRKWSpriteIconList& list = s.objectListPopup.GetList();
    const auto rowOf = [&](const char* name) {
        for (int32_t i = 0; i < list.GetRowCount(); ++i)
            if (std::string(list.GetAt(i)->content.Text().GetText()) == name) return i;
        return -1;
    };
    list.cursor = rowOf("A");
    Frames(1);
    EXPECT_EQ(d.GetShownObject(), s.document.FindObject("A"));
    EXPECT_EQ(s.savedScrollX, d.GetHorizontalBar().GetPos());
    EXPECT_EQ(s.savedScrollY, 900);
    list.cursor = rowOf("B");
    Frames(1);
    // B is 300 high: the view keeps at most its height less a quarter window.
    EXPECT_EQ(d.GetScrollY(), std::min(900, 300 - 500 / 4));
    // The pick ends: the saved position returns for the current object.
    s.objectPickRequester = nullptr;
    Frames(1);
    EXPECT_EQ(s.savedScrollX, -1);
    EXPECT_EQ(d.GetShownObject(), s.GetCurrentObject());
    EXPECT_EQ(d.GetScrollY(), 900);
}

}  // namespace
}  // namespace editortest
