// The draw area's editing input driven as the user drives it: pen strokes,
// erase toggling, the colour-only mode, fills and stamps with their journal
// records, undo and redo of them, Ctrl and Shift selections, select-all, the
// paste from the system clipboard, the animation box that painting keeps clear
// of, the measuring point and the right-click read-out.
#include "editor/panels/DrawWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "document/text/Text128Codec.h"
#include "editor/Scene.h"
#include "imagefiles/ImageFiles.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/raster/RasterTestSupport.h"

namespace editortest {
namespace draw_editing_test {

constexpr uint8_t kVkShift = 0x10;
constexpr uint8_t kVkControl = 0x11;
constexpr uint8_t kVkDelete = 0x2E;
constexpr uint8_t kVkA = 'A';
constexpr uint8_t kVkH = 'H';
constexpr uint8_t kVkT = 'T';
constexpr uint8_t kVkV = 'V';

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kPen = 0xFF123456u;

// A clipboard with a bitmap of the given pixels, or none.
class FakeClipboard : public IClipboardBitmap {
public:
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
    bool GetSize(int32_t& w, int32_t& h) override {
        if (pixels.empty()) return false;
        w = width;
        h = height;
        return true;
    }
    int32_t ReadRows(uint32_t* out, int32_t stride, int32_t w, int32_t h) override {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) out[size_t(y) * size_t(stride) + size_t(x)] = pixels[size_t(y * width + x)];
        return h;
    }
};

using raster_test::Pixels;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', start)) {
        out.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    out.push_back(text.substr(start));
    return out;
}

class DrawEditingTest : public EditorSceneTest {
protected:
    // The draw area is 600 x 500 at (0, 35) of an 800 x 570 client area; the
    // view shows the current object at 100 percent from its top-left corner,
    // so that window point (x, y) is image pixel (x, y).
    void SetUpView(int32_t w = 40, int32_t h = 30, uint32_t fill = kWhite) {
        Enter("", 800, 570);
        ASSERT_EQ(scene->drawWnd.GetWidth(), 600);
        object = ShowBitmapToPaint(*scene, "B", w, h, fill, kPen, QRKWFactorMethodWnd::kToolPen);
        Frames(2);
        ASSERT_EQ(scene->drawWnd.GetShownObject(), object);
        // A click outside the image gives the draw area the focus.
        At(300, 400);
        Down();
        Up();
        ASSERT_TRUE(scene->drawWnd.HasFocus());
        baseRecords = Records();
    }

    // The next case of a table: the canvas white again, no selection, no
    // temporary edit, empty journals.
    void Fresh() {
        if (scene->drawWnd.HasTemporaryObject()) scene->drawWnd.ReleaseTemporaryObject();
        scene->SetBitmapTool(SC_Main::BitmapTool(0));
        object->Canvas.FillAllIfReady(kWhite);
        scene->ClearJournals();
        baseRecords = Records();
        Frames(1);
    }

    // Fresh, with a copied image of 3 x 2 opaque green for Ctrl+V.
    void FreshWithACopiedImage() {
        Fresh();
        ASSERT_TRUE(scene->CopyBuffer.RecreateIfReady(3, 2));
        scene->CopyBuffer.FillAllIfReady(0xFF00FF00u);
    }

    // The pointer over image pixel (x, y) of the draw area (at 100 %, unscrolled).
    void At(int32_t x, int32_t y) { ScreenMouseAt(x, y + 35); }
    void RightDown() {
        window.Send(platform::WM_RBUTTONDOWN, 2, (uintptr_t(window.cursorY) << 16) | uintptr_t(window.cursorX));
        Frames(1);
    }
    void RightUp() {
        window.Send(platform::WM_RBUTTONUP, 0, (uintptr_t(window.cursorY) << 16) | uintptr_t(window.cursorX));
        Frames(1);
    }
    void Click(int32_t x, int32_t y) {
        At(x, y);
        Down();
        Up();
    }

    uint32_t Records() { return scene->UndoJournal().GetCount(); }
    // Line 2 of the newest record: the change itself.
    std::string NewestChange() {
        if (scene->UndoJournal().IsEmpty()) return "";
        const std::vector<std::string> lines = Lines(scene->UndoJournal().PeekNewest()->GetText());
        return lines.size() > 2 ? lines[0] + "|" + lines[2] : lines[0];
    }
    uint32_t Pixel(int32_t x, int32_t y) { return *object->Canvas.PixelAt(x, y); }

    // Ctrl+V with a copied image of w x h opaque green: the paste floats at
    // the view's top left.
    void FloatAPaste(int32_t w, int32_t h) {
        ASSERT_TRUE(scene->CopyBuffer.RecreateIfReady(w, h));
        scene->CopyBuffer.FillAllIfReady(0xFF00FF00u);
        At(10, 10);
        KeyDown(kVkControl);
        KeyDown(kVkV);
        KeyUp(kVkV);
        KeyUp(kVkControl);
        ASSERT_EQ(scene->GetBitmapTool(), SC_Main::BitmapTool::kFloatingPaste);
    }

    // A paste floats, a Ctrl drag starts and is cancelled with the right
    // button, then the pen paints and the user leaves (Ctrl+A and its cancel,
    // or another factor row): the strokes are kept and their records undo
    // onto the canvas the user saw, never onto pixels of the abandoned paste.
    void PaintAfterACancelledDragOverAPaste(bool selectAll) {
        SetUpView(40, 30);
        // A pen of its own colour: the panel gives palette pens their
        // palette's colour again when it comes back.
        scene->methodWnd.PenCodes[3] = kPen & 0xFFFFFFu;
        ASSERT_TRUE(scene->CopyBuffer.RecreateIfReady(8, 8));
        scene->CopyBuffer.FillAllIfReady(0xFF00FF00u);
        At(10, 10);
        KeyDown(kVkControl);
        KeyDown(kVkV);
        KeyUp(kVkV);
        ASSERT_EQ(int32_t(scene->GetBitmapTool()), 3);
        // A new Ctrl drag, cancelled.
        At(20, 20);
        Down();
        ASSERT_EQ(int32_t(scene->GetBitmapTool()), 1);
        RightDown();
        RightUp();
        Up();
        KeyUp(kVkControl);
        ASSERT_EQ(int32_t(scene->GetBitmapTool()), 0);
        EXPECT_FALSE(scene->drawWnd.HasTemporaryObject()) << "the drag ended the paste's temporary edit";
        // A stroke over the place the paste lay.
        At(1, 1);
        Down();
        At(2, 1);
        Up();
        const uint32_t strokeRecords = Records() - baseRecords;
        EXPECT_EQ(strokeRecords, 2u);
        if (selectAll) {
            KeyDown(kVkControl);
            KeyDown(kVkA);
            KeyUp(kVkA);
            KeyUp(kVkControl);
            scene->methodWnd.CancelBitmapTool();
        } else {
            scene->factorWnd.SelectFactor(0);
        }
        Frames(1);
        EXPECT_EQ(Pixel(1, 1), kPen) << "the stroke stays";
        EXPECT_EQ(Pixel(2, 1), kPen);
        for (uint32_t i = 0; i < strokeRecords; ++i) ASSERT_TRUE(scene->Undo());
        EXPECT_EQ(Pixels(object->Canvas), std::vector<uint32_t>(40 * 30, kWhite)) << "no paste pixel was ever recorded";
    }

    QDXObject* object = nullptr;
    uint32_t baseRecords = 0;
};

TEST_F(DrawEditingTest, AStrokeRecordsEachPixelOnceBeforeWritingIt) {
    SetUpView();
    At(5, 5);
    Down();
    Frames(3);  // the button stays down on the same pixel
    At(6, 5);
    At(6, 5);
    At(8, 6);
    Up();
    EXPECT_EQ(Records() - baseRecords, 3u);
    EXPECT_EQ(NewestChange(), "ModBitmap|8,6,ffffffff");
    EXPECT_EQ(Pixel(5, 5), kPen);
    EXPECT_EQ(Pixel(6, 5), kPen);
    EXPECT_EQ(Pixel(8, 6), kPen);
    EXPECT_EQ(Pixel(7, 5), kWhite) << "only the pixels under the mouse";

    // A stroke over pixels that already have the pen colour records nothing.
    At(5, 5);
    Down();
    At(6, 5);
    Up();
    EXPECT_EQ(Records() - baseRecords, 3u);

    // Undone one record at a time, newest first.
    scene->Undo();
    EXPECT_EQ(Pixel(8, 6), kWhite);
    EXPECT_EQ(Pixel(6, 5), kPen);
    scene->Undo();
    scene->Undo();
    EXPECT_EQ(Pixel(5, 5), kWhite);
    scene->Redo();
    EXPECT_EQ(Pixel(5, 5), kPen);
}

TEST_F(DrawEditingTest, EraseKeysPaintTheLastPixelAgainWhenTheyChange) {
    SetUpView();
    for (const uint8_t key : {kVkDelete, kVkT}) {
        SCOPED_TRACE(key);
        Fresh();
        At(5, 5);
        Down();
        ASSERT_EQ(Pixel(5, 5), kPen);
        KeyDown(key);
        EXPECT_EQ(Pixel(5, 5), 0u) << "erased without moving";
        EXPECT_EQ(NewestChange(), "ModBitmap|5,5,ff123456");
        KeyUp(key);
        EXPECT_EQ(Pixel(5, 5), kPen) << "painted again when the key is let go";
        Up();
        EXPECT_EQ(Records() - baseRecords, 3u);
    }
}

TEST_F(DrawEditingTest, ColourOnlyPenAndFillLeaveTransparentPixelsAlone) {
    // Columns 0-9 transparent red, 10-19 half-transparent red.
    SetUpView(20, 10);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 20; ++x) *object->Canvas.PixelAt(x, y) = x < 10 ? 0x00FF0000u : 0x80FF0000u;
    QRKWFactorMethodWnd& m = scene->methodWnd;
    m.ProcessAlpha = false;
    m.DrawSettingsChanged = true;
    m.PenColors[3] = 0xFF00FF00u;

    At(3, 3);
    Down();
    At(12, 3);
    Up();
    EXPECT_EQ(Pixel(3, 3), 0x00FF0000u) << "a transparent pixel is never painted";
    EXPECT_EQ(Pixel(12, 3), 0x8000FF00u) << "colour bytes only, alpha kept";
    EXPECT_EQ(Records() - baseRecords, 1u);

    m.DrawTool = QRKWFactorMethodWnd::kToolFill;
    m.PenColors[3] = 0xFF0000FFu;
    Click(4, 4);
    EXPECT_EQ(Records() - baseRecords, 1u) << "a fill on a transparent pixel does nothing";
    Click(15, 5);
    EXPECT_EQ(Records() - baseRecords, 2u);
    EXPECT_EQ(Pixel(19, 9), 0x800000FFu);
    EXPECT_EQ(Pixel(12, 3), 0x8000FF00u) << "another colour is a wall";
    EXPECT_EQ(Pixel(9, 9), 0x00FF0000u);
}

TEST_F(DrawEditingTest, AFillRecordsTheBoundingBoxOfItsRegionAndUndoRestoresIt) {
    // A black frame around the pixels (10..19, 20..27) of a white canvas.
    SetUpView(64, 48);
    for (int32_t x = 9; x <= 20; ++x) *object->Canvas.PixelAt(x, 19) = *object->Canvas.PixelAt(x, 28) = 0xFF000000u;
    for (int32_t y = 19; y <= 28; ++y) *object->Canvas.PixelAt(9, y) = *object->Canvas.PixelAt(20, y) = 0xFF000000u;
    const std::vector<uint32_t> before = Pixels(object->Canvas);
    scene->methodWnd.DrawTool = QRKWFactorMethodWnd::kToolFill;

    Click(12, 22);
    ASSERT_EQ(Records() - baseRecords, 1u);
    const std::vector<std::string> record = Lines(scene->UndoJournal().PeekNewest()->GetText());
    ASSERT_GE(record.size(), 4u);
    EXPECT_EQ(record[0], "ModBitmapArea");
    EXPECT_EQ(record[1], "B");
    EXPECT_EQ(record[2], "10,20,10,8") << "the filled region's box, not the canvas";
    // The record holds the box's pixels from before the fill.
    std::vector<uint32_t> held(10 * 8);
    CStr_base<64> encoded(record[3].c_str());
    ASSERT_EQ(DecodeText128(encoded, reinterpret_cast<uint8_t*>(held.data()), 10 * 8 * 4), 10u * 8u * 4u);
    EXPECT_EQ(held, std::vector<uint32_t>(10 * 8, kWhite));
    EXPECT_EQ(Pixel(10, 20), kPen);
    EXPECT_EQ(Pixel(19, 27), kPen);
    EXPECT_EQ(Pixel(5, 5), kWhite) << "outside the frame";
    const std::vector<uint32_t> after = Pixels(object->Canvas);

    Click(15, 25);
    EXPECT_EQ(Records() - baseRecords, 1u) << "a fill on the pen's own colour records nothing";

    ASSERT_TRUE(scene->Undo());
    EXPECT_EQ(Pixels(object->Canvas), before);
    ASSERT_TRUE(scene->Redo());
    EXPECT_EQ(Pixels(object->Canvas), after);
}

// Fills of random blobs, with and without alpha writing: the canvas ends as
// the flood fill kernel leaves a copy of it, and the record holds exactly the
// box of the pixels that changed, with their values from before.
TEST_F(DrawEditingTest, AFillOfRandomBlobsRecordsTheBoxOfWhatChanged) {
    constexpr int32_t kW = 40, kH = 30;
    SetUpView(kW, kH);
    QRKWFactorMethodWnd& m = scene->methodWnd;
    m.DrawTool = QRKWFactorMethodWnd::kToolFill;
    // Few colours, so regions wind and touch the edges; the transparent ones
    // differ in their colour bytes.
    const uint32_t colours[] = {kWhite, 0xFF000000u, 0x80123456u, 0x00FF0000u, 0x0000FF00u, kPen};
    std::mt19937 rng(19);
    int32_t recorded = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        Fresh();
        const uint32_t sparse = rng() % 3;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                *object->Canvas.PixelAt(x, y) = rng() % 4 <= sparse ? kWhite : colours[rng() % 6];
        m.ProcessAlpha = round % 2 == 0;
        m.DrawSettingsChanged = true;
        m.PenColors[3] = kPen;
        const int32_t sx = int32_t(rng() % kW), sy = int32_t(rng() % kH);
        const std::vector<uint32_t> before = Pixels(object->Canvas);
        CSprite expected;
        ASSERT_TRUE(expected.Create(kW, kH, false));
        expected.DrawCopy(0, 0, object->Canvas, 0, 0, kW, kH);
        if (m.ProcessAlpha) {
            if (before[size_t(sy * kW + sx)] != kPen) expected.FloodFill(0, 0, kW, kH, sx, sy, kPen);
        } else if ((before[size_t(sy * kW + sx)] >> 24) != 0 && ((before[size_t(sy * kW + sx)] ^ kPen) & 0xFFFFFFu) != 0) {
            expected.FloodFillC(0, 0, kW, kH, sx, sy, kPen);
        }
        const std::vector<uint32_t> after = Pixels(expected);

        Click(sx, sy);
        ASSERT_EQ(Pixels(object->Canvas), after);
        int32_t left = kW, top = kH, right = -1, bottom = -1;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                if (before[size_t(y * kW + x)] != after[size_t(y * kW + x)]) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        if (right < 0) {
            EXPECT_EQ(Records(), baseRecords) << "nothing changed, nothing recorded";
            continue;
        }
        ++recorded;
        ASSERT_EQ(Records() - baseRecords, 1u);
        const std::vector<std::string> record = Lines(scene->UndoJournal().PeekNewest()->GetText());
        ASSERT_EQ(record.size(), 6u);
        const int32_t bw = right - left + 1, bh = bottom - top + 1;
        EXPECT_EQ(record[2], std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(bw) + "," +
                                 std::to_string(bh));
        std::vector<uint32_t> held(size_t(bw * bh));
        CStr_base<64> encoded(record[3].c_str());
        ASSERT_EQ(DecodeText128(encoded, reinterpret_cast<uint8_t*>(held.data()), uint32_t(held.size() * 4)),
                  uint32_t(held.size() * 4));
        for (int32_t y = 0; y < bh; ++y)
            for (int32_t x = 0; x < bw; ++x)
                ASSERT_EQ(held[size_t(y * bw + x)], before[size_t((top + y) * kW + left + x)]) << x << "," << y;
        ASSERT_TRUE(scene->Undo());
        EXPECT_EQ(Pixels(object->Canvas), before);
    }
    EXPECT_GT(recorded, 20);
}

TEST_F(DrawEditingTest, AStampNearTheEdgeRecordsAndDrawsOnlyWhatFits) {
    SetUpView(40, 30);
    QDXObject* source =
        MakeBitmapObject(*scene, "S", 8, 8, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x << 8 | y); });
    QRKWFactorMethodWnd& m = scene->methodWnd;
    m.DrawTool = QRKWFactorMethodWnd::kToolStamp;
    m.StampSourceName.Assign("S");
    // The source rectangle in pixels of the source.
    m.StampCellX = 2;
    m.StampCellY = 1;
    m.StampWidth = 4;
    m.StampHeight = 4;

    At(38, 27);
    Down();
    At(36, 25);  // moving with the button down stamps nothing more
    Up();
    ASSERT_EQ(Records() - baseRecords, 1u);
    const std::vector<std::string> record = Lines(scene->UndoJournal().PeekNewest()->GetText());
    EXPECT_EQ(record[2], "38,27,2,3");
    for (int32_t y = 27; y < 30; ++y)
        for (int32_t x = 38; x < 40; ++x)
            EXPECT_EQ(Pixel(x, y), *source->Canvas.PixelAt(x - 38 + 2, y - 27 + 1)) << x << "," << y;
    EXPECT_EQ(Pixel(37, 27), kWhite);
    EXPECT_EQ(Pixel(36, 25), kWhite);
    ASSERT_TRUE(scene->Undo());
    EXPECT_EQ(Pixels(object->Canvas), std::vector<uint32_t>(40 * 30, kWhite));
}

TEST_F(DrawEditingTest, AnEmptyStampRecordsAndDrawsNothing) {
    struct Case {
        int32_t w, h;
    };
    SetUpView();
    MakeBitmapObject(*scene, "S", 8, 8, [](int32_t, int32_t) { return 0xFF00FF00u; });
    QRKWFactorMethodWnd& m = scene->methodWnd;
    m.DrawTool = QRKWFactorMethodWnd::kToolStamp;
    m.StampSourceName.Assign("S");
    for (const Case c : {Case{0, 4}, Case{4, 0}, Case{0, 0}, Case{-3, 4}}) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        Fresh();
        m.StampWidth = c.w;
        m.StampHeight = c.h;
        Click(5, 5);
        EXPECT_EQ(Records(), baseRecords);
        EXPECT_EQ(Pixels(object->Canvas), std::vector<uint32_t>(40 * 30, kWhite));
    }
    // A stamp of pixels is journalled, so that the cases above are not
    // empty for another reason.
    m.StampWidth = m.StampHeight = 2;
    Click(5, 5);
    EXPECT_EQ(Records(), baseRecords + 1);
}

TEST_F(DrawEditingTest, SelectionDragsGrowOnlyRightAndDown) {
    struct Case {
        uint8_t modifier;
        int32_t toX, toY;
        int32_t width, height;
        int32_t made;
    };
    const Case cases[] = {
        {kVkControl, 10, 25, 1, 5, 2},   // to the left: 1 pixel wide
        {kVkControl, 25, 10, 5, 1, 2},   // upwards: 1 pixel high
        {kVkControl, 28, 26, 8, 6, 2},
        {kVkShift, 5, 5, 1, 1, 12},      // a cut selection
        {kVkShift, 30, 22, 10, 2, 12},
    };
    SetUpView();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.toX) + "," + std::to_string(c.toY));
        Fresh();
        At(20, 20);
        KeyDown(c.modifier);
        Down();
        EXPECT_EQ(int32_t(scene->GetBitmapTool()), c.made - 1);
        At(c.toX, c.toY);
        EXPECT_EQ(scene->SelectionX, 20);
        EXPECT_EQ(scene->SelectionY, 20);
        EXPECT_EQ(scene->SelectionWidth, c.width);
        EXPECT_EQ(scene->SelectionHeight, c.height);
        Up();
        KeyUp(c.modifier);
        EXPECT_EQ(int32_t(scene->GetBitmapTool()), c.made);
        EXPECT_TRUE(scene->drawWnd.HasTemporaryObject());
        EXPECT_EQ(Records(), baseRecords) << "a selection changes no pixel";
        EXPECT_EQ(Pixels(object->Canvas), std::vector<uint32_t>(40 * 30, kWhite));
    }
}

TEST_F(DrawEditingTest, TheRightButtonCancelsADrag) {
    SetUpView();
    At(20, 20);
    KeyDown(kVkControl);
    Down();
    ASSERT_EQ(int32_t(scene->GetBitmapTool()), 1);
    RightDown();
    EXPECT_EQ(int32_t(scene->GetBitmapTool()), 0);
    EXPECT_FALSE(scene->factorInfoWnd.IsShown()) << "the right button only cancels";
    RightUp();
    Up();
    KeyUp(kVkControl);
    EXPECT_FALSE(scene->drawWnd.HasTemporaryObject());
    EXPECT_EQ(Records(), baseRecords);
}

TEST_F(DrawEditingTest, SelectAllTakesTheWholeImage) {
    SetUpView(40, 30);
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift);
        Fresh();
        KeyDown(kVkControl);
        if (shift) KeyDown(kVkShift);
        KeyDown(kVkA);
        KeyUp(kVkA);
        if (shift) KeyUp(kVkShift);
        KeyUp(kVkControl);
        EXPECT_EQ(int32_t(scene->GetBitmapTool()), shift ? 12 : 2);
        EXPECT_EQ(scene->SelectionX, 0);
        EXPECT_EQ(scene->SelectionY, 0);
        EXPECT_EQ(scene->SelectionWidth, 40);
        EXPECT_EQ(scene->SelectionHeight, 30);
        EXPECT_TRUE(scene->drawWnd.HasTemporaryObject());
    }
}

// A chord typed faster than the frames (as a program that types for the user
// sends it, all within a millisecond): its modifiers went down in the frame
// before, and the key or click and the modifiers' release all fall before the
// next frame. It acts as the same chord typed slowly.
TEST_F(DrawEditingTest, AChordFasterThanTheFramesActsAsTypedSlowly) {
    struct Case {
        const char* name;
        bool shift;
        uint8_t key;  // 0: a left click
        int32_t tool;
        int32_t width, height;
    };
    const Case cases[] = {
        {"Ctrl+A", false, kVkA, 2, 40, 30},
        {"Ctrl+Shift+A", true, kVkA, 12, 40, 30},
        {"Ctrl+V", false, kVkV, 3, 3, 2},
        {"Ctrl+click", false, 0, 2, 1, 1},
    };
    SetUpView(40, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshWithACopiedImage();
        const int32_t pen = scene->methodWnd.CurrentPen;
        At(10, 10);
        const auto modifiers = c.shift ? std::initializer_list<uint8_t>{kVkControl, kVkShift}
                                       : std::initializer_list<uint8_t>{kVkControl};
        if (c.key != 0) {
            FastChordKey(modifiers, c.key);
        } else {
            FastChord(modifiers, [&] {
                const uintptr_t at = (uintptr_t(window.cursorY) << 16) | uintptr_t(window.cursorX);
                window.Send(platform::WM_LBUTTONDOWN, 1, at);
                window.Send(platform::WM_LBUTTONUP, 0, at);
            });
        }
        Frames(1);
        EXPECT_EQ(int32_t(scene->GetBitmapTool()), c.tool);
        EXPECT_EQ(scene->SelectionWidth, c.width);
        EXPECT_EQ(scene->SelectionHeight, c.height);
        EXPECT_EQ(Pixels(object->Canvas) == std::vector<uint32_t>(40 * 30, kWhite), c.tool != 3)
            << "a click under Ctrl paints nothing";
        EXPECT_EQ(Records(), baseRecords);
        EXPECT_EQ(scene->methodWnd.CurrentPen, pen) << "A and V under Ctrl pick no pen";
    }
}

// A frame the loop runs late. A slow frame lets the input pile up, and the
// frames then due are worked off in one message: the first of them sees the
// input and, being more than two frames behind, skips the draw area's work;
// the two after it have the time. Whatever the user did before it (a click,
// a chord, the end of a drag) is acted on by the first frame that runs, as
// if the loop had kept up: on a slow machine no click is lost.
TEST_F(DrawEditingTest, InputSeenByAFrameTheLoopSkipsIsActedOnByTheNextThatRuns) {
    const auto send = [this](uint32_t code, uintptr_t wParam = 0) {
        window.Send(code, wParam, (uintptr_t(window.cursorY) << 16) | uintptr_t(window.cursorX));
    };
    const auto late = [this] { RunFrames(3); };
    // A click at (5, 6), under Ctrl or not, all of it before the late frame.
    const auto lateClick = [&](bool ctrl) {
        At(5, 6);
        if (ctrl) KeyDown(kVkControl);
        send(platform::WM_LBUTTONDOWN, 1);
        send(platform::WM_LBUTTONUP);
        if (ctrl) send(platform::WM_KEYUP, kVkControl);
        late();
    };
    // Ctrl held, then the key and Ctrl's release before the late frame.
    const auto lateCtrlKey = [&](uint8_t key) {
        KeyDown(kVkControl);
        send(platform::WM_KEYDOWN, key);
        send(platform::WM_KEYUP, key);
        send(platform::WM_KEYUP, kVkControl);
        late();
    };
    struct Case {
        const char* name;
        int32_t drawTool;
        std::function<void()> act;
        int32_t tool;      // the bitmap tool after it
        int32_t x, y, width, height;  // the selection, when the tool is one
        uint32_t painted;  // pixels that differ from white
    };
    const Case cases[] = {
        {"a click of the pen", QRKWFactorMethodWnd::kToolPen, [&] { lateClick(false); }, 0, 0, 0, 0, 0, 1},
        {"a pen stroke over a frame that skips", QRKWFactorMethodWnd::kToolPen,
         [&] {
             At(5, 6);
             Down();
             // The pointer over (6, 6) for the one frame that skips, then on.
             window.cursorX = 6;
             send(platform::WM_MOUSEMOVE, 1);
             SceneFrame(true);
             At(7, 6);
             Up();
         },
         0, 0, 0, 0, 0, 3},
        {"a click of the fill", QRKWFactorMethodWnd::kToolFill, [&] { lateClick(false); }, 0, 0, 0, 0, 0, 40 * 30},
        {"a Ctrl-click", QRKWFactorMethodWnd::kToolPen, [&] { lateClick(true); }, 2, 5, 6, 1, 1, 0},
        {"the press of a Ctrl drag", QRKWFactorMethodWnd::kToolPen,
         [&] {
             At(5, 6);
             KeyDown(kVkControl);
             send(platform::WM_LBUTTONDOWN, 1);
             late();
             At(13, 12);
             Up();
             KeyUp(kVkControl);
         },
         2, 5, 6, 8, 6, 0},
        {"the release of a Shift drag", QRKWFactorMethodWnd::kToolPen,
         [&] {
             At(5, 6);
             KeyDown(kVkShift);
             Down();
             At(13, 12);
             send(platform::WM_LBUTTONUP);
             send(platform::WM_KEYUP, kVkShift);
             late();
         },
         12, 5, 6, 8, 6, 0},
        {"Ctrl+A", QRKWFactorMethodWnd::kToolPen, [&] { lateCtrlKey(kVkA); }, 2, 0, 0, 40, 30, 0},
        {"Ctrl+V", QRKWFactorMethodWnd::kToolPen, [&] { lateCtrlKey(kVkV); }, 3, 0, 0, 3, 2, 3 * 2},
    };
    SetUpView(40, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshWithACopiedImage();
        scene->methodWnd.DrawTool = c.drawTool;
        c.act();
        Frames(1);
        EXPECT_EQ(int32_t(scene->GetBitmapTool()), c.tool);
        if (c.tool != 0) {
            EXPECT_EQ(scene->SelectionX, c.x);
            EXPECT_EQ(scene->SelectionY, c.y);
            EXPECT_EQ(scene->SelectionWidth, c.width);
            EXPECT_EQ(scene->SelectionHeight, c.height);
        }
        const std::vector<uint32_t> pixels = Pixels(object->Canvas);
        EXPECT_EQ(uint32_t(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return p != kWhite; })),
                  c.painted);
        if (c.drawTool == QRKWFactorMethodWnd::kToolPen && c.tool == 0) {
            for (uint32_t i = 0; i < c.painted; ++i) EXPECT_EQ(Pixel(5 + int32_t(i), 6), kPen);
        }
        const bool fill = c.drawTool == QRKWFactorMethodWnd::kToolFill;
        EXPECT_EQ(Records() - baseRecords, c.tool != 0 ? 0u : fill ? 1u : c.painted) << "a record for each change";
    }
}

TEST_F(DrawEditingTest, PasteFromTheClipboardFallsBackOnTheCopiedImage) {
    struct Case {
        const char* name;
        bool clipboardHasBitmap;
    };
    SetUpView();
    for (const Case c : {Case{"empty clipboard", false}, Case{"a clipboard bitmap", true}}) {
        SCOPED_TRACE(c.name);
        Fresh();
        FakeClipboard clipboard;
        if (c.clipboardHasBitmap) {
            clipboard.width = 2;
            clipboard.height = 2;
            clipboard.pixels = {0xFF0000FFu, 0xFF0000FEu, 0xFF0000FDu, 0xFF0000FCu};
        }
        shell.clipboard = &clipboard;
        // The image copied before: 3 x 2 opaque green.
        ASSERT_TRUE(scene->CopyBuffer.RecreateIfReady(3, 2));
        scene->CopyBuffer.FillAllIfReady(0xFF00FF00u);
        const std::vector<uint32_t> before = Pixels(object->Canvas);

        At(10, 10);
        KeyDown(kVkControl);
        KeyDown(kVkShift);
        KeyDown(kVkV);
        KeyUp(kVkV);
        KeyUp(kVkShift);
        KeyUp(kVkControl);
        EXPECT_EQ(int32_t(scene->GetBitmapTool()), 3);
        EXPECT_STREQ(scene->PasteSourceName.GetText(), SC_Main::kCopiedImageName);
        EXPECT_EQ(scene->SelectionX, 0) << "the top left of the visible part";
        EXPECT_EQ(scene->SelectionY, 0);
        EXPECT_EQ(scene->SelectionWidth, c.clipboardHasBitmap ? 2 : 3);
        EXPECT_EQ(scene->SelectionHeight, 2);
        EXPECT_EQ(Pixel(0, 0), c.clipboardHasBitmap ? 0xFF0000FFu : 0xFF00FF00u) << "the paste floats in the canvas";
        EXPECT_EQ(Records(), baseRecords) << "a floating paste is not journalled";
        ASSERT_TRUE(scene->drawWnd.HasTemporaryObject());
        // Ending the edit without committing puts the pixels back.
        EXPECT_TRUE(scene->drawWnd.CommitFloatingPaste());
        EXPECT_EQ(Pixels(object->Canvas), before);
        EXPECT_FALSE(scene->drawWnd.CommitFloatingPaste()) << "none left";
        shell.clipboard = nullptr;
    }
}

TEST_F(DrawEditingTest, PaintingStopsThreePixelsBeforeTheAnimationBox) {
    // 560 x 460 fits beside the vertical bar without a horizontal bar: the
    // 32 x 48 box lies at (600 - 32 - 16, 500 - 48) = (552, 452).
    SetUpView(560, 460);
    QRKWDrawWnd& d = scene->drawWnd;
    ASSERT_FALSE(d.GetHorizontalBar().IsVisible());
    d.animation.on = true;
    d.animation.outputWidth = 32;
    d.animation.outputHeight = 48;
    struct Case {
        int32_t x, y;
        bool painted;
    };
    const Case cases[] = {{548, 449, true}, {549, 449, false}, {549, 448, true}, {555, 455, false}, {548, 459, true}};
    for (const Case& c : cases) {
        const uint32_t records = Records();
        Click(c.x, c.y);
        EXPECT_EQ(Records() - records, c.painted ? 1u : 0u) << c.x << "," << c.y;
    }
}

TEST_F(DrawEditingTest, NothingIsPaintedThroughAScrollBarOrBeyondTheView) {
    // 700 pixels wide: the horizontal bar shows, and the vertical bar at
    // x 584 lies over image columns 584 and on.
    SetUpView(700, 30);
    ASSERT_TRUE(scene->drawWnd.GetHorizontalBar().IsVisible());
    At(590, 10);
    Down();
    At(591, 12);
    Up();
    EXPECT_EQ(Records(), baseRecords) << "a press on the bar";
    EXPECT_EQ(Pixel(590, 10), kWhite);

    // A stroke carried off the view onto the right-hand column.
    At(580, 10);
    Down();
    At(620, 12);
    Up();
    EXPECT_EQ(Records(), baseRecords + 1);
    EXPECT_EQ(Pixel(580, 10), kPen);
    EXPECT_EQ(Pixel(620, 12), kWhite) << "not on screen";
}

TEST_F(DrawEditingTest, TheStampPreviewFollowsTheMouseOnTheZoomedGrid) {
    SetUpView(40, 30);
    MakeBitmapObject(*scene, "S", 4, 4, [](int32_t, int32_t) { return 0xFF0000FFu; });
    QRKWFactorMethodWnd& m = scene->methodWnd;
    m.DrawTool = QRKWFactorMethodWnd::kToolStamp;
    m.StampSourceName.Assign("S");
    m.StampWidth = m.StampHeight = 4;
    QRKWDrawWnd& d = scene->drawWnd;
    d.SetZoom(300);
    // (31, 31) snaps down to (30, 30): 4 x 4 source pixels over 12 x 12.
    At(31, 31);
    Frames(1);
    const auto rgb = [&d](int32_t x, int32_t y) { return *d.GetCache().PixelAt(x, y) & 0xFFFFFFu; };
    struct Case {
        int32_t x, y;
        bool tinted;
    };
    for (const Case c : {Case{30, 30, true}, Case{41, 41, true}, Case{35, 40, true}, Case{29, 29, false},
                         Case{42, 42, false}, Case{41, 42, false}}) {
        const uint32_t p = rgb(c.x, c.y);
        if (c.tinted) {
            EXPECT_EQ(p & 0xFFu, 0xFFu) << c.x << "," << c.y;
            EXPECT_GT(p >> 16, 0x60u) << "half opacity";
            EXPECT_LT(p >> 16, 0xA0u) << c.x << "," << c.y;
        } else {
            EXPECT_EQ(p, 0xFFFFFFu) << c.x << "," << c.y;
        }
    }
    EXPECT_EQ(Records(), baseRecords) << "the preview changes no pixel";
}

TEST_F(DrawEditingTest, HAndTheButtonSetTheMeasuringPointWithoutPainting) {
    SetUpView();
    At(12, 7);
    KeyDown(kVkH);
    Down();
    At(14, 9);
    EXPECT_TRUE(scene->drawWnd.markOn);
    EXPECT_EQ(scene->drawWnd.markX, 14);
    EXPECT_EQ(scene->drawWnd.markY, 9);
    Up();
    KeyUp(kVkH);
    EXPECT_EQ(Records(), baseRecords);
    EXPECT_EQ(Pixel(12, 7), kWhite);
}

TEST_F(DrawEditingTest, ARightClickAnalysesThePixelAndLogsItsColour) {
    SetUpView();
    *object->Canvas.PixelAt(7, 4) = 0xFFABCDEFu;
    At(7, 4);
    RightDown();
    RightUp();
    ASSERT_GT(scene->colorLogWnd.Log.GetCount(), 0u);
    EXPECT_EQ(*scene->colorLogWnd.Log.GetAt(0), ColorLogColor(0xFFABCDEFu));
    EXPECT_TRUE(scene->factorInfoWnd.IsShown()) << "the factor information shows the pixel";
    EXPECT_EQ(Records(), baseRecords);
}

TEST_F(DrawEditingTest, TheTemporaryEditRestoresOnlyAChangedCanvas) {
    SetUpView();
    QRKWDrawWnd& d = scene->drawWnd;
    EXPECT_THROW(d.ReleaseTemporaryObject(), int);
    EXPECT_THROW(d.BeginTemporaryObject(scene->document.FindObject("Master")), int);
    ASSERT_TRUE(d.BeginTemporaryObject(object));
    EXPECT_THROW(d.BeginTemporaryObject(object), int) << "one at a time";
    // Pixels written during an unmodified edit are not the edit's: they stay.
    *object->Canvas.PixelAt(1, 1) = kPen;
    EXPECT_TRUE(d.ReleaseTemporaryObject());
    EXPECT_EQ(Pixel(1, 1), kPen);

    // A pending clear of a cut selection, re-applied on a change, is taken
    // back when the edit ends.
    ASSERT_TRUE(d.BeginTemporaryObject(object));
    scene->SetBitmapTool(SC_Main::BitmapTool(12));
    scene->SelectionX = 2;
    scene->SelectionY = 3;
    scene->SelectionWidth = 4;
    scene->SelectionHeight = 5;
    scene->methodWnd.HoverBitmapTool = 6;
    d.repredictRequest = 1;
    Frames(1);
    EXPECT_EQ(Pixel(2, 3), 0u);
    EXPECT_EQ(Pixel(5, 7), 0u);
    EXPECT_EQ(Pixel(6, 8), kWhite);
    scene->methodWnd.HoverBitmapTool = -1;
    d.repredictRequest = 1;
    Frames(1);
    EXPECT_EQ(Pixel(2, 3), kWhite) << "re-applied from the saved pixels, not on top";
    scene->methodWnd.HoverBitmapTool = 6;
    d.repredictRequest = 1;
    Frames(1);
    EXPECT_TRUE(d.CommitFloatingPaste());
    EXPECT_EQ(Pixel(2, 3), kWhite);
    EXPECT_EQ(Records(), baseRecords);
}

// Everything that holds the document while the user works is brought to
// rest at once: a floating paste leaves the bitmap as it was, the preview
// editors close and give the busy count back, nothing is journalled that the
// user did not change.
TEST_F(DrawEditingTest, SettlingTheEditorLeavesNothingHoldingTheDocument) {
    SetUpView(40, 30);
    FloatAPaste(3, 2);
    ASSERT_EQ(scene->GetBitmapTool(), SC_Main::BitmapTool::kFloatingPaste);
    scene->palettePreviewWnd.Open(0x40000000);
    scene->palettePreviewWnd2.Open(0x40000000);
    ASSERT_EQ(shell.busy, 2);

    scene->SettleEditor();
    EXPECT_EQ(scene->GetBitmapTool(), SC_Main::BitmapTool::kIdle);
    EXPECT_FALSE(scene->drawWnd.HasTemporaryObject());
    EXPECT_EQ(Pixels(object->Canvas), std::vector<uint32_t>(40 * 30, kWhite));
    EXPECT_FALSE(scene->palettePreviewWnd.IsShown());
    EXPECT_FALSE(scene->palettePreviewWnd2.IsShown());
    EXPECT_EQ(shell.busy, 0);
    EXPECT_EQ(Records(), baseRecords);
    scene->SettleEditor();  // at rest already: nothing happens
    EXPECT_EQ(Records(), baseRecords);
    Frames(2);
}

// A paste floats in bitmap B while the object properties dialog changes B
// (another picture of another size here): the dialog must see B as the user
// left it, without the never-committed paste, and what it made must stay.
TEST_F(DrawEditingTest, TheObjectDialogKeepsItsChangeOfABitmapWithAFloatingPaste) {
    SetUpView(40, 30);
    FloatAPaste(3, 2);
    ASSERT_TRUE(scene->drawWnd.HasTemporaryObject());
    ASSERT_EQ(Pixel(0, 0), 0xFF00FF00u) << "the paste floats";

    std::string seenByDialog;
    shell.objectDialog = [&](QDXObject* changed, CStr_base<64>& name) {
        CStr_base<16384> before;
        EXPECT_TRUE(changed->WriteText(before));
        seenByDialog = before.GetText();
        // What the dialog does for a new picture: journal the old definition,
        // then give the object its new canvas.
        scene->RecordEdit(SC_Main::kJournalModObject, changed->Name.GetText(), 0, before.GetText(), nullptr);
        EXPECT_TRUE(changed->Canvas.RecreateIfReady(20, 20));
        changed->Canvas.FillAllIfReady(0xFFFF0000u);
        changed->Width = changed->Height = 20;
        changed->RenderState = QDXObject::kImageReady;
        name.Assign(changed->Name.GetText());
        return true;
    };
    ASSERT_TRUE(scene->objectWnd.ChangeCurrentObject());
    Frames(2);
    ASSERT_EQ(object->Canvas.GetWidth(), 20);
    EXPECT_EQ(Pixels(object->Canvas), std::vector<uint32_t>(400, 0xFFFF0000u)) << "the dialog's picture stays";
    EXPECT_FALSE(scene->drawWnd.HasTemporaryObject());

    // Undo gives back B as it was before the paste, never with the paste.
    ASSERT_TRUE(scene->Undo());
    object = scene->document.FindObject("B");
    ASSERT_NE(object, nullptr);
    if (object->RenderState != QDXObject::kImageReady) object->Render(false, nullptr);
    ASSERT_EQ(object->Canvas.GetWidth(), 40);
    EXPECT_EQ(Pixels(object->Canvas), std::vector<uint32_t>(40 * 30, kWhite));
    EXPECT_EQ(seenByDialog.find("ff00ff00"), std::string::npos);
}

// A paste floats, a Ctrl drag starts and is cancelled with the right button,
// then the pen paints: the strokes are kept and their records undo onto the
// canvas the user saw, never onto pixels of the abandoned paste.
TEST_F(DrawEditingTest, ANewSelectionDragEndsTheFloatingPasteBeforeAnythingIsPainted) {
    PaintAfterACancelledDragOverAPaste(false);
}

TEST_F(DrawEditingTest, ANewSelectionDragEndsTheFloatingPasteBeforeSelectAll) {
    PaintAfterACancelledDragOverAPaste(true);
}

}  // namespace draw_editing_test
}  // namespace editortest
