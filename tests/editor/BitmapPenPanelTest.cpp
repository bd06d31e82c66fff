// The pen panel of a bitmap object: the pens picked by keys and by the grid,
// the draw tools and the alpha option, the stamp's source row, the pens that
// follow the palette; and the pixel operations of a selection (fill, colour
// replace, clear, the paste methods) that the area tools commit.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "document/model/QDXPalette.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "tests/editor/BitmapPanelTestSupport.h"

namespace editortest {
namespace {

class BitmapPenPanelTest : public BitmapPanelSceneTest {
protected:
    void SetUp() override {
        BitmapPanelSceneTest::SetUp();
        EnterScene();
        bitmap = AttachBitmap("bmp", 16, 12, 0xFF808080u);
    }
    QDXObject* bitmap = nullptr;
};

// The letters pick within the current pair of rows unless Ctrl or Shift is
// held; E and R step a pair back and on (not past either end) and, like the
// digits of the draw tools, act whatever the modifiers. Every pick lays the
// rows out again: the colour editor then edits the new pen.
TEST_F(BitmapPenPanelTest, KeysPickPensAndDrawTools) {
    struct Case {
        int32_t from;
        uint8_t modifier;
        uint8_t key;
        int32_t pen;
    };
    const Case cases[] = {
        {37, 0, 'A', 30},           {37, 0, 'B', 39},          {39, 0, 'E', 29},          {45, 0, 'R', 45},
        {5, 0, 'E', 5},             {5, 0, 'R', 15},           {0, 0, 'X', 6},            {12, 0, 'G', 14},
        {37, kVkControl, 'D', 37},  {37, kVkShift, 'A', 37},   {37, kVkControl, 'E', 27}, {37, kVkShift, 'R', 47},
    };
    for (const Case& c : cases) {
        M().CurrentPen = c.from;
        M().RebuildRows = true;
        Frames(1);
        PressWith(c.modifier, c.key);
        EXPECT_EQ(M().CurrentPen, c.pen) << c.from << " key " << c.key << " modifier " << int(c.modifier);
        EXPECT_EQ(M().ColorWndPool[0].BoundColor, &M().PenColors[c.pen]) << "the rows follow the pen";
    }

    struct ToolCase {
        uint8_t modifier;
        uint8_t key;
        int32_t tool;
    };
    const ToolCase tools[] = {{0, '2', 1}, {kVkControl, '3', 2}, {kVkShift, '1', 0}};
    for (const ToolCase& t : tools) {
        PressWith(t.modifier, t.key);
        EXPECT_EQ(M().DrawTool, t.tool) << t.key;
    }
}

// Cells are 32 pixels from (10, 9); pairs of rows are 64 pixels tall and 68
// apart, so the 4-pixel gaps between them, and everything right of x 169,
// pick nothing.
TEST_F(BitmapPenPanelTest, TheGridPicksThePenUnderTheClick) {
    struct Case {
        int32_t x, y, pen;
    };
    const Case cases[] = {{41, 9, 0},   {42, 41, 6},  {169, 313, 49}, {170, 313, -1}, {10, 73, -1},
                          {9, 20, -1},  {10, 77, 10}, {41, 140, 15},  {10, 8, -1},    {100, 345, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(QRKWFactorMethodWnd::PenAt(c.x, c.y), c.pen) << c.x << "," << c.y;
        M().CurrentPen = 23;
        MethodClick(c.x, c.y);
        EXPECT_EQ(M().CurrentPen, c.pen >= 0 ? c.pen : 23) << "click at " << c.x << "," << c.y;
    }
}

// The three tool icons choose the draw tool and its rows: the colour editor
// for the pen and the fill, the stamp's size field and, hidden, the field the
// grid select writes the chosen cell through. The alpha box toggles the
// option and tells the draw area its settings changed.
TEST_F(BitmapPenPanelTest, ToolIconsAndTheAlphaOption) {
    MethodAt(40, 360);
    EXPECT_EQ(M().HoverDrawTool, 1);
    MethodClick(80, 360);
    EXPECT_EQ(M().DrawTool, QRKWFactorMethodWnd::kToolStamp);
    EXPECT_FALSE(M().ColorWndPool[0].IsVisible());
    QRKWEditWnd2& size = M().EditWnd2Pool[2];
    EXPECT_TRUE(size.IsVisible());
    EXPECT_EQ(size.BoundInt1, &M().StampWidth);
    EXPECT_EQ(RectOf(size).top, 435);
    QRKWEditWnd2& cell = M().EditWnd2Pool[1];
    EXPECT_FALSE(cell.IsVisible());
    EXPECT_EQ(cell.BoundInt1, &M().StampCellX);
    EXPECT_EQ(cell.BoundInt2, &M().StampCellY);

    MethodClick(50, 360);
    EXPECT_EQ(M().DrawTool, QRKWFactorMethodWnd::kToolFill);
    EXPECT_TRUE(M().ColorWndPool[0].IsVisible());
    EXPECT_EQ(RectOf(M().ColorWndPool[0]).top, 380);
    EXPECT_EQ(cell.BoundInt1, nullptr) << "the cell field is bound for the stamp only";

    M().DrawSettingsChanged = false;
    const bool alpha = M().ProcessAlpha;
    MethodClick(150, 360);
    EXPECT_EQ(M().ProcessAlpha, !alpha);
    EXPECT_TRUE(M().DrawSettingsChanged);
}

// The stamp's source row opens the object list for the editor (and not while
// another window owns it); a pick names the source, a cancel only closes.
// The cell box opens nothing for a source that no object matches.
TEST_F(BitmapPenPanelTest, TheStampSourceRowAndCellBox) {
    SC_Main& s = *scene;
    MethodClick(80, 360);
    ASSERT_EQ(M().DrawTool, QRKWFactorMethodWnd::kToolStamp);

    M().StampSourceName.Assign("nothing by this name");
    MethodClick(100, 420);
    EXPECT_EQ(M().Interaction, QRKWFactorMethodWnd::kIdle);

    MethodClick(100, 390);
    ASSERT_EQ(M().Interaction, QRKWFactorMethodWnd::kSourceObjectPick);
    EXPECT_EQ(s.objectPickRequester, &M());
    s.objectListPopup.Hide();
    s.objectListPopup.GetList().cancelled = true;
    Frames(1);
    EXPECT_EQ(M().Interaction, QRKWFactorMethodWnd::kIdle);
    EXPECT_EQ(s.objectPickRequester, nullptr);
    EXPECT_EQ(M().StampSourceName, "nothing by this name");

    MethodClick(100, 390);
    ASSERT_EQ(M().Interaction, QRKWFactorMethodWnd::kSourceObjectPick);
    QRKWSpriteIconList& list = s.objectListPopup.GetList();
    int32_t row = -1;
    for (int32_t i = 0; i < list.GetRowCount(); ++i)
        if (std::string(list.GetAt(i)->content.Text().GetText()) == "bmp") row = i;
    ASSERT_GE(row, 0);
    ASSERT_TRUE(s.objectListPopup.SelectRow(row));
    list.decided = true;
    Frames(1);
    s.objectListPopup.Hide();  // as the list does when its row is clicked
    EXPECT_EQ(M().Interaction, QRKWFactorMethodWnd::kIdle);
    EXPECT_EQ(s.objectPickRequester, nullptr);
    EXPECT_EQ(M().StampSourceName, "bmp");

    s.objectPickRequester = &s.factorWnd;
    MethodClick(100, 390);
    EXPECT_EQ(M().Interaction, QRKWFactorMethodWnd::kIdle) << "another window has the list";
    s.objectPickRequester = nullptr;

    // The cell box opens the grid select over the source in cells of the
    // stamp's size; a pick writes the cell's corner in pixels; the panel
    // waits until the grid select is closed.
    MakeBitmapObject(s, "src", 64, 64, [](int32_t, int32_t) { return 0xFF0000FFu; });
    M().StampSourceName.Assign("src");
    M().StampWidth = 16;
    M().StampHeight = 8;
    MethodClick(100, 420);
    ASSERT_TRUE(s.gridSelectWnd.IsShown());
    EXPECT_EQ(M().Interaction, QRKWFactorMethodWnd::kStampCellPick);
    EXPECT_EQ(s.gridSelectWnd.sourceField, &M().EditWnd2Pool[1]);
    EXPECT_EQ(s.gridSelectWnd.cellWidth, 16);
    EXPECT_EQ(s.gridSelectWnd.cellHeight, 8);
    ScreenMouseAt(5 + 2 * 16 + 3, 5 + 3 * 8 + 3);
    Down();
    Up();
    EXPECT_EQ(M().StampCellX, 32);
    EXPECT_EQ(M().StampCellY, 24);
    s.gridSelectWnd.ShowWindow(false);
    Frames(1);
    EXPECT_EQ(M().Interaction, QRKWFactorMethodWnd::kIdle);
}

// Pens that follow the palette take its new colours, their own alpha kept,
// on the next layout after a preview editor closed; a pen with a plain
// colour keeps it. While the palette editor is open the panel takes nothing.
TEST_F(BitmapPenPanelTest, PensFollowThePaletteWithTheirAlpha) {
    SC_Main& s = *scene;
    QDXPalette& palette = *s.document.PaletteTables;
    M().PenColors[3] = 0x40000000u | (M().PenColors[3] & 0xFFFFFFu);
    M().PenCodes[4] = 0;
    M().PenColors[4] = 0x80123456u;
    palette.Palette1[3] = 0x00ABCDEFu;
    palette.Palette1[4] = 0x00FEDCBAu;

    // The palette editor's closing refreshes the pens only when it changed
    // the palette itself (then it journals the change and refreshes them as
    // it closes); a close that changed nothing lays nothing out again.
    const uint32_t before = M().PenColors[3];
    s.paletteWnd.CloseEditor();
    ASSERT_TRUE(s.paletteWnd.request.JustClosed());
    Frames(1);
    EXPECT_EQ(M().PenColors[3], before);

    s.palettePreviewWnd.Open(0x40030000u);
    s.palettePreviewWnd.CloseEditor();
    Frames(1);
    EXPECT_EQ(M().PenColors[3], 0x40ABCDEFu);
    EXPECT_EQ(M().PenColors[4], 0x80123456u);

    s.paletteWnd.ShowWindow(true);
    s.paletteWnd.SetFocus();
    if (!s.paletteWnd.IsShown()) GTEST_SKIP() << "the palette editor cannot be shown here";
    M().CurrentPen = 0;
    Key('S');
    MethodClick(42, 41);
    EXPECT_EQ(M().CurrentPen, 0);
    s.paletteWnd.ShowWindow(false);
    Frames(1);
}

// A bitmap whose image is not ready shows no panel and takes no keys, but
// the rows of the factor shown before it go.
TEST_F(BitmapPenPanelTest, ABitmapNotReadyTakesNothingAndShowsNoRows) {
    Bind("vec", "Fill(0,0,8,8,0,255)");
    bool anyShown = false;
    for (QRKWEditWnd2& field : M().EditWnd2Pool) anyShown = anyShown || field.IsVisible();
    ASSERT_TRUE(anyShown) << "the fill's rows";

    QDXObject* other = MakeBitmapObject(*scene, "other", 4, 4, [](int32_t, int32_t) { return 0xFF000000u; });
    other->RenderState = QDXObject::kDrawn;
    scene->objectWnd.SetCurrentObject("other");
    scene->factorWnd.AttachObject(other);
    scene->UpdateFactorWndVisibility();
    Frames(1);
    ASSERT_EQ(M().Object(), other);
    for (QRKWEditWnd2& field : M().EditWnd2Pool) {
        EXPECT_FALSE(field.IsVisible());
        EXPECT_EQ(field.BoundInt1, nullptr);
        EXPECT_EQ(field.BoundDouble1, nullptr);
    }
    for (QRKWEditWnd1& field : M().EditWnd1Pool) EXPECT_FALSE(field.IsVisible());
    M().CurrentPen = 0;
    Key('S');
    MethodClick(42, 41);
    EXPECT_EQ(M().CurrentPen, 0);
}

// ---------------------------------------------------------------------------
// The pixel operations

class SelectionToolTest : public BitmapPenPanelTest {
protected:
    // An 8 x 6 canvas: pixel (x, y) is Base(x, y).
    static uint32_t Base(int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 16 + y); }
    void MakeCanvas(CSprite& canvas) {
        ASSERT_TRUE(canvas.RecreateIfReady(8, 6));
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 8; ++x) *canvas.PixelAt(x, y) = Base(x, y);
    }
    void Select(int32_t state, int32_t x, int32_t y, int32_t w, int32_t h) {
        SC_Main& s = *scene;
        s.SetBitmapTool(SC_Main::BitmapTool(state));
        s.SelectionX = x;
        s.SelectionY = y;
        s.SelectionWidth = w;
        s.SelectionHeight = h;
    }
    static bool In(int32_t x, int32_t y, int32_t l, int32_t t, int32_t w, int32_t h) {
        return x >= l && x < l + w && y >= t && y < t + h;
    }
};

// The replace variants on a pixel of the key's colour at another alpha and
// one of the key's exact value, with pen A 0xFFFF0000 and pen B 0xFF00FF00:
// bit 0 writes the alpha too, bit 1 compares it too.
TEST_F(SelectionToolTest, ColourReplaceVariants) {
    struct Case {
        uint32_t flags;
        uint32_t halfAlpha;  // what 0x80FF0000 becomes
        uint32_t exact;      // what 0xFFFF0000 becomes
    };
    const Case cases[] = {
        {0, 0x8000FF00u, 0xFF00FF00u},
        {1, 0xFF00FF00u, 0xFF00FF00u},
        {2, 0x80FF0000u, 0xFF00FF00u},
        {3, 0x80FF0000u, 0xFF00FF00u},
    };
    M().PenColors[7] = 0xFFFF0000u;
    M().PenColors[8] = 0xFF00FF00u;
    M().ReplacePenA = 7;
    M().ReplacePenB = 8;
    for (const Case& c : cases) {
        CSprite canvas;
        ASSERT_TRUE(canvas.RecreateIfReady(4, 1));
        const uint32_t before[4] = {0x80FF0000u, 0xFFFF0000u, 0x80FF0000u, 0xFF0000FFu};
        for (int32_t x = 0; x < 4; ++x) *canvas.PixelAt(x, 0) = before[x];
        M().ReplaceFlags = c.flags;
        Select(2, 0, 0, 2, 1);
        M().HoverBitmapTool = 5;
        M().ApplyBitmapTool(canvas, -2);
        EXPECT_EQ(*canvas.PixelAt(0, 0), c.halfAlpha) << "flags " << c.flags;
        EXPECT_EQ(*canvas.PixelAt(1, 0), c.exact) << "flags " << c.flags;
        EXPECT_EQ(*canvas.PixelAt(2, 0), before[2]) << "outside the selection";
        EXPECT_EQ(*canvas.PixelAt(3, 0), before[3]);
    }
    scene->SetBitmapTool(SC_Main::BitmapTool(0));
}

// Fill and clear change the selection where it lies on the canvas and
// nothing else; in a state without a selection nothing changes at all.
TEST_F(SelectionToolTest, FillAndClearStayInsideTheCanvasAndTheSelection) {
    M().PenColors[2] = 0xCC112233u;
    M().CurrentPen = 2;
    struct Case {
        int32_t state, tool;
        uint32_t value;  // written inside, or Base for no change
        bool changes;
    };
    const Case cases[] = {{12, 6, 0u, true}, {2, 4, 0xCC112233u, true}, {1, 6, 0u, false}, {2, 7, 0u, false}};
    for (const Case& c : cases) {
        CSprite canvas;
        MakeCanvas(canvas);
        Select(c.state, -3, -2, 6, 5);
        M().ApplyBitmapTool(canvas, c.tool);
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                const bool inside = c.changes && In(x, y, 0, 0, 3, 3);
                ASSERT_EQ(*canvas.PixelAt(x, y), inside ? c.value : Base(x, y))
                    << "state " << c.state << " tool " << c.tool << " at " << x << "," << y;
            }
    }
    scene->SetBitmapTool(SC_Main::BitmapTool(0));
}

// Method 0 at full density copies the paste image exactly, alpha included;
// method 5 copies its colour and keeps the target's alpha; a method outside
// 0..9 draws nothing.
TEST_F(SelectionToolTest, PasteMethods) {
    SC_Main& s = *scene;
    ASSERT_TRUE(s.PasteImage.RecreateIfReady(4, 3));
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
            *s.PasteImage.PixelAt(x, y) = (uint32_t(x * 0x40 + y) << 24) | 0x00FF8000u | uint32_t(x);
    for (const uint32_t method : {0u, 5u, 10u}) {
        CSprite canvas;
        MakeCanvas(canvas);
        Select(3, 2, 1, 4, 3);
        s.PasteFlags = method << 8;
        M().ApplyBitmapTool(canvas, -2);
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                const uint32_t before = Base(x, y);
                uint32_t expected = before;
                if (In(x, y, 2, 1, 4, 3) && method != 10) {
                    const uint32_t p = *s.PasteImage.PixelAt(x - 2, y - 1);
                    expected = method == 5 ? (before & 0xFF000000u) | (p & 0xFFFFFFu) : p;
                }
                ASSERT_EQ(*canvas.PixelAt(x, y), expected) << "method " << method << " at " << x << "," << y;
            }
    }
    s.SetBitmapTool(SC_Main::BitmapTool(0));
    s.PasteFlags = 0x100;
}

// Below full density the copy methods fade the target toward the image; a
// paste that starts left of the canvas still fades each pixel toward the
// image pixel that lies on it. The image is black in its left half and white
// in its right, the canvas white: only pixels under the black half change.
TEST_F(SelectionToolTest, AFadedPasteStaysInPlaceAtTheCanvasEdge) {
    SC_Main& s = *scene;
    ASSERT_TRUE(s.PasteImage.RecreateIfReady(4, 2));
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x) *s.PasteImage.PixelAt(x, y) = x < 2 ? 0xFF000000u : 0xFFFFFFFFu;
    s.PasteDensity = 128;
    for (const uint32_t method : {0u, 5u}) {
        for (const int32_t at : {-2, 3}) {
            CSprite canvas;
            ASSERT_TRUE(canvas.RecreateIfReady(8, 2));
            canvas.FillRect(0, 0, 8, 2, 0xFFFFFFFFu);
            Select(3, at, 0, 4, 2);
            s.PasteFlags = method << 8;
            M().ApplyBitmapTool(canvas, -2);
            for (int32_t x = 0; x < 8; ++x) {
                const bool underBlack = x >= at && x < at + 2;
                const uint32_t got = *canvas.PixelAt(x, 1);
                if (underBlack) {
                    EXPECT_LT(got & 0xFFu, 0xC0u) << "method " << method << " at " << at << " x " << x;
                    EXPECT_GT(got & 0xFFu, 0x40u) << "method " << method << " at " << at << " x " << x;
                } else {
                    EXPECT_EQ(got & 0xFFFFFFu, 0xFFFFFFu) << "method " << method << " at " << at << " x " << x;
                }
            }
        }
    }
    s.SetBitmapTool(SC_Main::BitmapTool(0));
    s.PasteFlags = 0x100;
    s.PasteDensity = 255;
}

}  // namespace
}  // namespace editortest
