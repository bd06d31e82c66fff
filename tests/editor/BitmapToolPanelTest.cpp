// The panel of the area tools: the commits of fill, colour replace, clear,
// cut and paste with their journal records and undo, the record clipped to
// the canvas, the pen pickers, the paste options and turns, the cancel, and
// the tool abandoned when the palette editor opens.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "raster/surface/sprite/RasterLibrary.h"
#include "tests/editor/BitmapPanelTestSupport.h"
#include "tests/support/AddressSpaceLimit.h"
#include "tests/support/Sanitizers.h"

namespace editortest {
namespace {

// Places of the panel's buttons, in the editor's coordinates.
constexpr int32_t kCopyX = 50, kButtonBarY = 165;
constexpr int32_t kCancelX = 140;
constexpr int32_t kFillX = 50, kFillY = 225;
constexpr int32_t kClearX = 50, kClearY = 285;
constexpr int32_t kReplaceX = 140, kReplaceY = 225;
constexpr int32_t kSwatchAX = 110, kSwatchBX = 160, kSwatchY = 260;
constexpr int32_t kOptionX = 150, kCompareY = 287, kWriteAlphaY = 312;
constexpr int32_t kTurnLeftX = 120, kTurnRightX = 165, kTurnY = 232;
constexpr int32_t kMirrorX = 50, kMirrorLeftRightY = 232, kMirrorTopBottomY = 262;
constexpr int32_t kSourceX = 120, kSourceY = 200;
constexpr int32_t kMethodFieldX = 100, kMethodFieldY = 292;

class BitmapToolPanelTest : public BitmapPanelSceneTest {
protected:
    void SetUp() override {
        BitmapPanelSceneTest::SetUp();
        EnterScene();
    }
    // Pixel (x, y) of the test bitmaps: every pixel its own value.
    static uint32_t Base(int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x << 8) | uint32_t(y); }
    QDXObject* Bitmap(int32_t w = 12, int32_t h = 10) { return AttachBitmap("bmp", w, h, Base); }
    int32_t State() { return int32_t(scene->GetBitmapTool()); }
};

// Fill, colour replace and clear each write one record of the pixels they
// change, before changing them; undo gives the old pixels back and redo the
// new ones. Pointing at a button previews its tool.
TEST_F(BitmapToolPanelTest, ToolsCommitOneUndoableRecordEach) {
    QDXObject* bitmap = Bitmap();
    const std::vector<uint32_t> original = Pixels(bitmap->Canvas);
    M().PenColors[0] = 0xFF00FF00u;
    M().CurrentPen = 0;
    M().PenColors[1] = Base(3, 2);
    M().PenColors[2] = 0xFF123456u;
    M().ReplacePenA = 1;
    M().ReplacePenB = 2;
    M().ReplaceFlags = 3;

    struct Case {
        int32_t state, x, y, tool;
    };
    const Case cases[] = {{2, kFillX, kFillY, 4}, {2, kReplaceX, kReplaceY, 5}, {12, kClearX, kClearY, 6}};
    for (const Case& c : cases) {
        EnterTool(c.state, 2, 1, 4, 3);
        scene->drawWnd.repredictRequest = 0;
        MethodAt(c.x, c.y);
        EXPECT_EQ(M().HoverBitmapTool, c.tool);
        EXPECT_EQ(scene->drawWnd.repredictRequest, 1) << "the preview follows the hovered tool";
        const uint32_t records = Records();
        Down();
        Up();
        EXPECT_EQ(State(), 0);
        EXPECT_EQ(Records(), records + 1) << "tool " << c.tool;
        EXPECT_EQ(NewestRecord().rfind("ModBitmapArea\nbmp\n2,1,4,3\n", 0), 0u) << NewestRecord().substr(0, 40);
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 12; ++x) {
                const bool inside = x >= 2 && x < 6 && y >= 1 && y < 4;
                uint32_t expected = Base(x, y);
                if (inside && c.tool == 4) expected = 0xFF00FF00u;
                if (inside && c.tool == 5 && expected == Base(3, 2)) expected = 0xFF123456u;
                if (inside && c.tool == 6) expected = 0;
                ASSERT_EQ(*bitmap->Canvas.PixelAt(x, y), expected) << "tool " << c.tool << " at " << x << "," << y;
            }
        const std::vector<uint32_t> after = Pixels(bitmap->Canvas);
        ASSERT_TRUE(scene->Undo());
        EXPECT_EQ(Pixels(bitmap->Canvas), original) << "tool " << c.tool;
        ASSERT_TRUE(scene->Redo());
        EXPECT_EQ(Pixels(bitmap->Canvas), after) << "tool " << c.tool;
        ASSERT_TRUE(scene->Undo());
    }
}

// The fields let the selection reach far outside the canvas; the record
// holds only the part on the canvas, and undo still gives every pixel back.
// A selection wholly outside changes nothing and records nothing.
TEST_F(BitmapToolPanelTest, TheRecordHoldsOnlyTheCanvas) {
    QDXObject* bitmap = Bitmap();
    const std::vector<uint32_t> original = Pixels(bitmap->Canvas);
    EnterTool(12, -5000, -9000, 10000, 10000);
    const uint32_t records = Records();
    MethodClick(kClearX, kClearY);
    ASSERT_EQ(Records(), records + 1);
    const std::string record = NewestRecord();
    EXPECT_EQ(record.rfind("ModBitmapArea\nbmp\n0,0,12,10\n", 0), 0u) << record.substr(0, 40);
    EXPECT_LT(record.size(), 1000u) << "12 x 10 pixels, not 10000 x 10000";
    EXPECT_EQ(Pixels(bitmap->Canvas), std::vector<uint32_t>(120, 0u));
    ASSERT_TRUE(scene->Undo());
    EXPECT_EQ(Pixels(bitmap->Canvas), original);

    EnterTool(2, 12, 0, 5, 5);
    MethodClick(kFillX, kFillY);
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(Records(), records) << "nothing of the canvas was covered";
    EXPECT_EQ(Pixels(bitmap->Canvas), original);
}

// Cut journals the pixels it clears; the paste journals the pixels it
// covers: two undo steps, the first takes back the paste alone.
TEST_F(BitmapToolPanelTest, CutAndPasteAreSeparateUndoSteps) {
    SC_Main& s = *scene;
    QDXObject* bitmap = Bitmap();
    const std::vector<uint32_t> original = Pixels(bitmap->Canvas);
    EnterTool(12, 1, 2, 3, 2);
    const uint32_t records = Records();
    MethodClick(kCopyX, kButtonBarY);
    ASSERT_EQ(State(), 3);
    EXPECT_EQ(Records(), records + 1);
    EXPECT_EQ(s.PasteSourceName, SC_Main::kCopiedImageName);
    ASSERT_EQ(s.CopyBuffer.GetWidth(), 3);
    ASSERT_EQ(s.CopyBuffer.GetHeight(), 2);
    EXPECT_EQ(*s.CopyBuffer.PixelAt(2, 1), Base(3, 3));
    // What the cut leaves (the canvas itself may show the floating paste).
    std::vector<uint32_t> cut = original;
    for (int32_t y = 2; y < 4; ++y)
        for (int32_t x = 1; x < 4; ++x) cut[size_t(y * 12 + x)] = 0;
    EXPECT_TRUE(M().EditWnd1Pool[0].IsVisible()) << "the density row of the paste";

    s.SelectionX = 8;
    s.SelectionY = 7;
    M().EditWnd2Pool[0].Changed = 1;
    Frames(1);
    MethodClick(kCopyX, kButtonBarY);
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(Records(), records + 2);
    EXPECT_EQ(NewestRecord().rfind("ModBitmapArea\nbmp\n8,7,3,2\n", 0), 0u);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(*bitmap->Canvas.PixelAt(8 + x, 7 + y), Base(1 + x, 2 + y));

    ASSERT_TRUE(s.Undo());
    EXPECT_EQ(Pixels(bitmap->Canvas), cut);
    ASSERT_TRUE(s.Undo());
    EXPECT_EQ(Pixels(bitmap->Canvas), original);
}

// A copy reaching outside the canvas keeps the outside part of the copy
// clear; pasted back in place it changes nothing, and its record holds the
// part on the canvas only.
TEST_F(BitmapToolPanelTest, ACopyReachingOutsideTheCanvas) {
    SC_Main& s = *scene;
    QDXObject* bitmap = Bitmap();
    const std::vector<uint32_t> original = Pixels(bitmap->Canvas);
    EnterTool(2, -2, -1, 4, 3);
    MethodClick(kCopyX, kButtonBarY);
    ASSERT_EQ(State(), 3);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(*s.CopyBuffer.PixelAt(x, y), x >= 2 && y >= 1 ? Base(x - 2, y - 1) : 0u) << x << "," << y;
    MethodClick(kCopyX, kButtonBarY);
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(NewestRecord().rfind("ModBitmapArea\nbmp\n0,0,2,2\n", 0), 0u);
    EXPECT_EQ(Pixels(bitmap->Canvas), original);
}

// A copy from a vector object fills the copy buffer from its canvas and ends
// the tool: its panel offers only copy and cancel.
TEST_F(BitmapToolPanelTest, AVectorObjectOffersOnlyCopyAndCancel) {
    SC_Main& s = *scene;
    QDXObject* object = Attach("vec", "Fill(0,0,64,64,3368601,255)");
    ASSERT_TRUE(object->Render(false, nullptr));
    EnterTool(2, 10, 20, 5, 4);
    EXPECT_TRUE(M().EditWnd2Pool[0].IsVisible());
    EXPECT_FALSE(M().ColorWndPool[0].IsVisible()) << "no pen colour without a bitmap";
    const uint32_t records = Records();
    MethodClick(kFillX, kFillY);
    MethodClick(kSwatchAX, kSwatchY);
    EXPECT_EQ(State(), 2) << "no tool buttons";
    MethodClick(kCopyX, kButtonBarY);
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(Records(), records);
    ASSERT_EQ(s.CopyBuffer.GetWidth(), 5);
    ASSERT_EQ(s.CopyBuffer.GetHeight(), 4);
    EXPECT_EQ(*s.CopyBuffer.PixelAt(4, 3), *object->Canvas.PixelAt(14, 23));
}

// The cancel button's place ends the tool in every state below 1000, in the
// dragging states too, where the button is not drawn.
TEST_F(BitmapToolPanelTest, CancelEndsEveryStateWithoutAChange) {
    QDXObject* bitmap = Bitmap();
    const std::vector<uint32_t> original = Pixels(bitmap->Canvas);
    const uint32_t records = Records();
    for (const int32_t state : {1, 11, 2, 12, 3}) {
        EnterTool(state, 0, 0, 4, 4);
        MethodClick(kCancelX, kButtonBarY);
        EXPECT_EQ(State(), 0) << state;
        EXPECT_EQ(M().HoverBitmapTool, -1);
    }
    EXPECT_EQ(Records(), records);
    EXPECT_EQ(Pixels(bitmap->Canvas), original);
}

// A swatch opens the pen grid (the fields hidden); a pick sets that pen and
// returns to the state the picker came from; a click beside the cells does
// nothing. The replace options toggle their bits and keep the replace tool
// previewed.
TEST_F(BitmapToolPanelTest, ReplacePensAndOptions) {
    Bitmap();
    struct Case {
        int32_t from, swatchX, picker;
    };
    for (const Case& c : {Case{12, kSwatchBX, 2012}, Case{2, kSwatchAX, 1002}}) {
        EnterTool(c.from, 0, 0, 4, 4);
        MethodClick(c.swatchX, kSwatchY);
        ASSERT_EQ(State(), c.picker);
        EXPECT_FALSE(M().EditWnd2Pool[0].IsVisible());
        EXPECT_FALSE(M().ColorWndPool[0].IsVisible());
        MethodClick(10, 73);
        EXPECT_EQ(State(), c.picker) << "the gap between the pairs";
        MethodClick(42, 41);
        EXPECT_EQ(State(), c.from);
        EXPECT_EQ(c.picker == 2012 ? M().ReplacePenB : M().ReplacePenA, 6);
        EXPECT_TRUE(M().EditWnd2Pool[0].IsVisible());
        EXPECT_TRUE(M().ColorWndPool[0].IsVisible());
    }

    M().ReplaceFlags = 3;
    MethodClick(kOptionX, kCompareY);
    EXPECT_EQ(M().ReplaceFlags, 1u);
    EXPECT_EQ(M().HoverBitmapTool, 5);
    MethodClick(kOptionX, kWriteAlphaY);
    EXPECT_EQ(M().ReplaceFlags, 0u);
    MethodAt(kSwatchAX, kSwatchY);
    EXPECT_EQ(M().HoverBitmapTool, 5);
    MethodClick(kCancelX, kButtonBarY);
}

// One turn to the right of a 40 x 10 paste makes the selection 10 x 40, shown
// in the size fields, and the image turned; four turns give the image back,
// and a turn left undoes a turn right. The mirror boxes flip the image.
TEST_F(BitmapToolPanelTest, TurnsAndMirrorsOfThePaste) {
    SC_Main& s = *scene;
    AttachBitmap("bmp", 64, 64, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x << 8) | uint32_t(y); });
    EnterTool(2, 0, 0, 40, 10);
    MethodClick(kCopyX, kButtonBarY);
    ASSERT_EQ(State(), 3);
    const std::vector<uint32_t> unturned = Pixels(s.PasteImage);
    ASSERT_EQ(unturned.size(), 400u);

    MethodClick(kTurnRightX, kTurnY);
    EXPECT_EQ(s.SelectionWidth, 10);
    EXPECT_EQ(s.SelectionHeight, 40);
    EXPECT_EQ(M().EditWnd2Pool[2].ValueText1, "10");
    EXPECT_EQ(M().EditWnd2Pool[2].ValueText2, "40");
    EXPECT_EQ((s.PasteFlags >> 2) & 3u, 1u);
    ASSERT_EQ(s.PasteImage.GetWidth(), 10);
    ASSERT_EQ(s.PasteImage.GetHeight(), 40);
    // Clockwise: the source's bottom-left corner comes to the top-left.
    EXPECT_EQ(*s.PasteImage.PixelAt(0, 0), unturned[9 * 40 + 0]);
    EXPECT_EQ(*s.PasteImage.PixelAt(9, 0), unturned[0]);

    MethodClick(kTurnLeftX, kTurnY);
    EXPECT_EQ(s.SelectionWidth, 40);
    EXPECT_EQ(Pixels(s.PasteImage), unturned);
    for (int32_t i = 0; i < 4; ++i) MethodClick(kTurnRightX, kTurnY);
    EXPECT_EQ(s.SelectionWidth, 40);
    EXPECT_EQ(s.SelectionHeight, 10);
    EXPECT_EQ(Pixels(s.PasteImage), unturned);

    MethodClick(kMirrorX, kMirrorLeftRightY);
    EXPECT_EQ(s.PasteFlags & 3u, 1u);
    EXPECT_EQ(*s.PasteImage.PixelAt(0, 0), unturned[39]);
    MethodClick(kMirrorX, kMirrorTopBottomY);
    EXPECT_EQ(s.PasteFlags & 3u, 3u);
    EXPECT_EQ(*s.PasteImage.PixelAt(0, 0), unturned[9 * 40 + 39]);
    MethodClick(kCancelX, kButtonBarY);
}

// A paste size that memory cannot hold (10000 x 10000 pixels, 400 MB, with
// room left for 64 MiB more) keeps the paste image as it was and tells the
// user so, rather than leaving one transparent pixel to paste. The process
// has its memory limited, so the test runs in a child, which answers 0 when
// the paste image kept its size and pixels and the message was shown. The
// address sanitizer aborts on a failed allocation instead of throwing, so its
// build skips the test.
TEST_F(BitmapToolPanelTest, APasteTooLargeToHoldKeepsTheImageAndSaysSo) {
#if defined(OC_TEST_ADDRESS_SANITIZER)
    GTEST_SKIP() << "the address sanitizer aborts on a failed allocation instead of throwing";
#else
    SC_Main& s = *scene;
    AttachBitmap("bmp", 64, 64, Base);
    EnterTool(2, 0, 0, 40, 10);
    MethodClick(kCopyX, kButtonBarY);
    ASSERT_EQ(State(), 3);
    const std::vector<uint32_t> pasted = Pixels(s.PasteImage);
    ASSERT_EQ(pasted.size(), 400u);
    const auto resizeBeyondMemory = [&]() -> int {
        const size_t boxes = Boxes().size();
        if (!testsupport::LimitAddressSpaceToCurrentPlus(uint64_t{64} << 20)) return 3;
        // The size field's new values, as a user's typing leaves them.
        s.SelectionWidth = 10000;
        s.SelectionHeight = 10000;
        M().EditWnd2Pool[2].Changed = 1;
        Frames(1);
        if (s.PasteImage.GetWidth() != 40 || s.PasteImage.GetHeight() != 10) return 4;
        if (Pixels(s.PasteImage) != pasted) return 5;
        if (Boxes().size() != boxes + 1 || Boxes().back() != u"メモリ不足のため、"
                                                              u"処理できません。")
            return 6;  // "メモリ不足のため、処理できません。"
        return State() == 3 ? 0 : 7;
    };
    EXPECT_EXIT(std::_Exit(resizeBeyondMemory()), ::testing::ExitedWithCode(0), "");
#endif
}

// The method field opens the list of the ten methods on the current one; a
// pick sets the method. The source field opens the object list for the
// editor; a cancel returns to the paste.
TEST_F(BitmapToolPanelTest, PasteMethodAndSourcePopups) {
    SC_Main& s = *scene;
    Bitmap();
    EnterTool(2, 0, 0, 4, 4);
    MethodClick(kCopyX, kButtonBarY);
    ASSERT_EQ(State(), 3);

    MethodClick(kMethodFieldX, kMethodFieldY);
    ASSERT_EQ(State(), 5002);
    EXPECT_EQ(M().DrawTypeList.GetFirstSelected(), 1) << "Alpha, the first method";
    Pick(M().DrawTypeList, 5);
    EXPECT_EQ(State(), 3);
    EXPECT_EQ((s.PasteFlags >> 8) & 0xFFu, 5u);

    MethodClick(kSourceX, kSourceY);
    ASSERT_EQ(State(), 5001);
    EXPECT_EQ(s.objectPickRequester, &M());
    s.objectListPopup.Hide();
    s.objectListPopup.GetList().cancelled = true;
    Frames(1);
    EXPECT_EQ(State(), 3);
    EXPECT_EQ(s.objectPickRequester, nullptr);
    EXPECT_EQ(s.PasteSourceName, SC_Main::kCopiedImageName);
    MethodClick(kCancelX, kButtonBarY);
    s.PasteFlags = 0x100;
}

// Opening the palette editor drops a paste: back to state 0, nothing
// journalled, the canvas untouched.
TEST_F(BitmapToolPanelTest, ThePaletteEditorDropsThePaste) {
    SC_Main& s = *scene;
    QDXObject* bitmap = Bitmap();
    const std::vector<uint32_t> original = Pixels(bitmap->Canvas);
    EnterTool(2, 0, 0, 4, 4);
    MethodClick(kCopyX, kButtonBarY);
    ASSERT_EQ(State(), 3);
    const uint32_t records = Records();
    s.paletteWnd.ShowWindow(true);
    if (!s.paletteWnd.IsShown()) GTEST_SKIP() << "the palette editor cannot be shown here";
    Frames(1);
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(Records(), records);
    EXPECT_FALSE(s.drawWnd.HasTemporaryObject());
    EXPECT_EQ(Pixels(bitmap->Canvas), original);
    s.paletteWnd.ShowWindow(false);
    Frames(1);
}

}  // namespace
}  // namespace editortest
