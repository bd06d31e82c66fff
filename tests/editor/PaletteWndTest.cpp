// The palette editor in a running scene, driven by the mouse and the keys:
// opening from a colour editor and handing the reference back, selection and
// the table button, the zones of each table and the editors they open, the
// division and pixel fields, copy and paste, the model cycle, the colour
// log's answer, the journal records of closing and of a preview launch, the
// closing with the document, and documents whose entries are out of range.
#include "editor/subeditors/PaletteWnd.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/model/QDXPalette.h"
#include "editor/fields/ColorLogSelectWindow.h"
#include "editor/subeditors/PaletteStrips.h"
#include "raster/colour/ColorModel.h"
#include "raster/surface/sprite/DrawMode.h"
#include "tests/editor/EditorTestSupport.h"

namespace editortest {
namespace palette_wnd_test {

constexpr uint32_t kHsl = 0x80000000u;
constexpr uint32_t HslCode(int32_t h, uint32_t s, uint32_t l) { return kHsl | (uint32_t(h) & 0x7FFu) << 18 | s << 9 | l; }
// Client point of the centre of a grid cell (the editor sits at the origin).
constexpr int32_t CellX(uint32_t entry) { return 8 + 16 * int32_t(entry % 39) + 8; }
constexpr int32_t CellY(uint32_t entry) { return 4 + 16 * int32_t(entry / 39) + 8; }

class PaletteWndTest : public EditorSceneTest {
protected:
    void SetUp() override {
        EditorSceneTest::SetUp();
        Enter();
        Frames(2);
        // The colour editor that asks, in palette mode, out of the editor's way.
        requester = std::make_unique<QRKWColorWnd>(*scene);
        ASSERT_TRUE(requester->NewWindow(640, 480, 150, 123, &scene->wndMgr, nullptr, kQRKLinkTopLevel,
                                         draw_mode::Code(draw_mode::kCopy), 0, true, 128));
        QDXPalette& p = palette();
        p.Palette1[3] = 0x00112233;
        ASSERT_TRUE(SetPaletteRampPreviewRGB(p, 5, 0xFF0000, 0x0000FF, 10));
        ASSERT_TRUE(SetPaletteRampPreviewHSL(p, 6, 0, 256, 128, 120, 256, 128, 4));
        ASSERT_TRUE(SetPaletteQuadPreviewRGB(p, 9, 0x000010, 0x000020, 0x000030, 0x000040, 6, 4));
    }
    void TearDown() override {
        requester.reset();
        EditorSceneTest::TearDown();
    }

    QDXPalette& palette() { return *scene->document.PaletteTables; }
    QRKWPaletteWnd& P() { return scene->paletteWnd; }
    std::string PaletteText() {
        CStr_base<16384> text;
        palette().WriteText(text);
        return text.GetText();
    }
    uint32_t Records() { return scene->UndoJournal().GetCount(); }

    // Opens the editor from the requester, on `code`, and runs its first frame.
    void Open(uint32_t code) {
        ASSERT_TRUE(requester->SetPaletteReference(code, palette()));
        Frames(1);
        P().OpenFor(&requester->PaletteRef);
        Frames(1);
        ASSERT_TRUE(P().IsShown());
    }
    void LeftClick(int32_t x, int32_t y) {
        ScreenMouseAt(x, y);
        Down();
        Up();
    }
    void CtrlClick(int32_t x, int32_t y) {
        window.Send(platform::WM_KEYDOWN, 0x11);
        LeftClick(x, y);
        window.Send(platform::WM_KEYUP, 0x11);
        Frames(1);
    }
    void DoubleClick(int32_t x, int32_t y) {
        LeftClick(x, y);
        window.Send(platform::WM_LBUTTONDBLCLK, 1, (uintptr_t(y) << 16) | uintptr_t(x));
        Frames(1);
        Up();
    }
    void Select(uint32_t code) {
        P().selection = code;
        P().redraw = 1;
        Frames(1);
    }

    std::unique_ptr<QRKWColorWnd> requester;
};

TEST_F(PaletteWndTest, ADoubleClickSelectsClosesAndHandsTheReferenceBack) {
    requester->Changed = false;
    Open(0x80050300u);
    EXPECT_EQ(P().shownTable, 2);
    EXPECT_EQ(P().selection, 0x80050300u);
    const std::string before = PaletteText();
    EXPECT_EQ(P().textBeforeEditing.GetText(), before);
    EXPECT_TRUE(P().divisionField.IsVisible());
    EXPECT_EQ(P().divisionsX, 10);
    EXPECT_EQ(P().pixelX, 3);
    const uint32_t records = Records();

    // Entry 41 (row 1, column 2) is empty: shown as a black entry of width 8,
    // which showing it does not write.
    DoubleClick(CellX(41), CellY(41));
    EXPECT_FALSE(P().IsShown());
    EXPECT_EQ(requester->PaletteRef, 0x80290000u) << "entry 41, pixel 0, Palette2 row bits clear";
    EXPECT_TRUE(requester->Changed) << "the colour editor took the reference up";
    EXPECT_EQ(P().divisionsX, 8);
    EXPECT_EQ(palette().Palette2[41].Length, 0u);
    EXPECT_EQ(PaletteText(), before);
    EXPECT_EQ(Records(), records) << "selecting writes no record";

    // A Palette1 pick leaves no pixel bits; the close button closes too.
    Open(0x40030000u);
    P().selection = 0x4003FFFFu;
    LeftClick(580, 580);
    EXPECT_FALSE(P().IsShown());
    EXPECT_EQ(requester->PaletteRef, 0x40030000u);
    EXPECT_EQ(requester->Color & 0xFFFFFFu, 0x112233u);

    // So does a click elsewhere, which takes the focus away.
    Open(0x40030000u);
    LeftClick(700, 20);
    EXPECT_FALSE(P().IsShown());
    EXPECT_EQ(Records(), records);
}

TEST_F(PaletteWndTest, APopupColourEditorOpensItByItsPaletteLineAndWaitsForTheAnswer) {
    QRKWColorWnd& e = *requester;
    e.IsPopup = true;
    e.Redraw = true;
    uint32_t boundRef = 0, boundColour = 0;
    e.BoundRef = &boundRef;
    e.BoundColor = &boundColour;
    ASSERT_TRUE(e.SetPaletteReference(0x40030000u, palette()));
    e.SetFocus();
    Frames(1);
    // The palette line of a popup: y 23..45 inside its 5-pixel inset.
    LeftClick(640 + 5 + 20, 480 + 5 + 30);
    ASSERT_TRUE(P().IsShown());
    EXPECT_TRUE(P().request.IsFor(&e.PaletteRef));
    EXPECT_EQ(P().selection, 0x40030000u);
    EXPECT_TRUE(e.IsVisible()) << "the popup waits while the palette editor chooses for it";

    palette().Palette1[8] = 0x00ABCDEF;
    DoubleClick(CellX(8), CellY(8));
    EXPECT_FALSE(P().IsShown());
    EXPECT_TRUE(e.HasFocus()) << "the focus went back to the popup";
    EXPECT_EQ(boundRef, 0x40080000u);
    EXPECT_EQ(boundColour & 0xFFFFFFu, 0xABCDEFu);
    EXPECT_TRUE(e.Changed);
}

// Letting go of the document closes the editor; the colour editor that asked
// takes no answer up, which would land in whatever its owner binds next.
TEST_F(PaletteWndTest, ADocumentLetGoOfHandsNoAnswerOn) {
    QRKWColorWnd& e = *requester;
    uint32_t boundRef = 0, boundColour = 0;
    e.BoundRef = &boundRef;
    e.BoundColor = &boundColour;
    Open(0x40030000u);
    Select(0x40080000u);
    e.Changed = false;
    scene->LetGoOfDocument();
    EXPECT_FALSE(P().IsShown());
    Frames(2);
    EXPECT_EQ(boundRef, 0u);
    EXPECT_FALSE(e.Changed);
    EXPECT_FALSE(P().request.IsFor(&e.PaletteRef));
}

TEST_F(PaletteWndTest, TheTableButtonCyclesTablesAndKeepsTheEntry) {
    Open(0x40030000u);
    QRKWColorWnd& c = P().colorEditor;
    EXPECT_TRUE(c.IsVisible());
    EXPECT_EQ(RectOf(c).left, 50);
    EXPECT_EQ(RectOf(c).top, 450);
    EXPECT_EQ(c.Label, "\x8e\x77\x92\xe8\x90\x46");  // 指定色
    EXPECT_EQ(c.Color & 0xFFFFFFu, 0x112233u);
    const struct {
        uint32_t selection;
        int32_t shown;
        bool colourEditor;
    } steps[] = {{0x80030000u, 2, false}, {0xC0030000u, 3, false}, {0x40030000u, 1, true}};
    for (const auto& s : steps) {
        LeftClick(490, 430);
        EXPECT_EQ(P().selection, s.selection);
        EXPECT_EQ(P().shownTable, s.shown);
        EXPECT_EQ(c.IsVisible(), s.colourEditor);
    }
    // Selecting another cell of Palette1 shows its colour.
    LeftClick(CellX(7), CellY(7));
    EXPECT_EQ(P().selection, 0x40070000u);
    palette().Palette1[7] = 0;
}

TEST_F(PaletteWndTest, ZonesPickStripPixelsAndOpenTheSlotEditors) {
    Open(0x80050000u);
    LeftClick(10 + 200, 490);
    EXPECT_EQ(P().selection, 0x80050500u) << "(x - 10) x 10 / 400";
    EXPECT_EQ(P().pixelField.ValueText, "5");

    // The right swatch of an RGB entry opens the colour editor for slot 1.
    LeftClick(380, 520);
    QRKWColorWnd& c = P().colorEditor;
    EXPECT_TRUE(c.IsVisible());
    EXPECT_EQ(P().editedSlot, 1);
    EXPECT_EQ(RectOf(c).left, 360);
    EXPECT_EQ(RectOf(c).top, 355);
    EXPECT_EQ(c.Label, "\x89\x45\x90\x46");  // 右色
    EXPECT_EQ(c.Color, 0x0000FFu);
    // What the user sets there replaces the right colour only.
    c.Color = 0x00FF00u;
    c.Changed = true;
    Frames(1);
    EXPECT_EQ(palette().Palette2[5].StartColor, 0xFF0000u);
    EXPECT_EQ(palette().Palette2[5].EndColor, 0x00FF00u);
    EXPECT_EQ(*palette().Palette2Strips[5].PixelAt(9, 0), 0xFF00FF00u);
    EXPECT_EQ(P().changed, 1);

    // The batch button of a model entry opens the HSV/L/Y editor for all.
    P().SetFocus();
    Select(0x80060000u);
    LeftClick(470, 580);
    QRKWHSVLWnd& h = P().hsvlEditor;
    EXPECT_TRUE(h.IsVisible());
    EXPECT_EQ(P().editedSlot, 2);
    EXPECT_EQ(h.Model, QRKWHSVLWnd::kModelHSL);
    EXPECT_EQ(h.Hue, 0);
    EXPECT_EQ(h.Saturation, 256);
    h.Hue = -30;
    h.Changed = true;
    Frames(1);
    EXPECT_EQ(palette().Palette2[6].StartColor, HslCode(-30, 256, 128));
    EXPECT_EQ(palette().Palette2[6].EndColor, HslCode(-30, 256, 128));

    // Palette4: the strip gives both pixel positions.
    P().SetFocus();
    Select(0xC0090000u);
    LeftClick(60 + 80, 425 + 120);
    EXPECT_EQ(P().selection, 0xC0090303u) << "x 80 x 6 / 160, y 120 x 4 / 160";
    EXPECT_EQ(P().pixelPair.ValueText1, "3");
    EXPECT_EQ(P().pixelPair.ValueText2, "3");
    LeftClick(30, 570);  // bottom-left swatch
    EXPECT_EQ(P().editedSlot, 2);
    EXPECT_EQ(RectOf(c).left, 10);
    EXPECT_EQ(RectOf(c).top, 295);
}

TEST_F(PaletteWndTest, DivisionFieldsResizeTheEntryAndKeepThePixelInside) {
    Open(0x80050900u);
    QRKWPaletteWnd& p = P();
    EXPECT_EQ(p.divisionField.Min, 3) << "narrower than 3 cannot be chosen, though the setters take 2";
    p.divisionsX = 5;
    p.divisionField.Changed = 1;
    Frames(1);
    EXPECT_EQ(palette().Palette2[5].Length, 5u);
    EXPECT_EQ(palette().Palette2Strips[5].GetWidth(), 5);
    EXPECT_EQ(*palette().Palette2Strips[5].PixelAt(4, 0), 0xFF0000FFu) << "the colours kept";
    EXPECT_EQ(p.selection, 0x80050400u);
    EXPECT_EQ(p.pixelField.Max, 4);
    EXPECT_EQ(p.changed, 1);

    p.pixelX = 2;
    p.pixelField.Changed = 1;
    Frames(1);
    EXPECT_EQ(p.selection, 0x80050200u);

    Select(0xC0090503u);
    p.divisionsX = 4;
    p.divisionsY = 3;
    p.divisionPair.Changed = 1;
    Frames(1);
    EXPECT_EQ(palette().Palette4[9].StripWidth, 4u);
    EXPECT_EQ(palette().Palette4[9].StripHeight, 3u);
    EXPECT_EQ(p.selection, 0xC0090302u);
    EXPECT_EQ(*palette().Palette4Strips[9].PixelAt(3, 2), 0xFF000040u);
}

TEST_F(PaletteWndTest, CopyAndPasteBetweenTables) {
    QDXPalette& pal = palette();
    ASSERT_TRUE(SetPaletteQuadPreviewHSL(pal, 12, 0, 256, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4));
    pal.Palette1[20] = 0x20FFFFFFu;  // bit 29: reads as an empty slot
    const struct {
        const char* name;
        uint32_t from, to;
        uint32_t expected[4];  // the target's colours afterwards
    } cases[] = {
        {"two colours into Palette4: left and right columns", 0x80050000u, 0xC0090000u,
         {0xFF0000, 0x0000FF, 0xFF0000, 0x0000FF}},
        {"one colour into Palette2: both ends", 0x40030000u, 0x80050000u, {0x112233, 0x112233}},
        {"a model colour into Palette1: its RGB", 0xC00C0000u, 0x40040000u, {0xFF0000}},
        {"an entry with bit 29 copies as empty: no paste", 0x40140000u, 0x40030000u, {0x112233}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.from);
        PressKey('C', true);
        Select(c.to);
        PressKey('V', true);
        const uint32_t index = (c.to >> 16) & 0x3FF;
        switch (c.to >> 30) {
        case 1: EXPECT_EQ(pal.Palette1[index], c.expected[0]); break;
        case 2:
            EXPECT_EQ(pal.Palette2[index].StartColor, c.expected[0]);
            EXPECT_EQ(pal.Palette2[index].EndColor, c.expected[1]);
            EXPECT_EQ(pal.Palette2[index].Length, 10u) << "the width kept";
            break;
        default:
            for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(pal.Palette4[index].CornerColors[i], c.expected[i]) << i;
            EXPECT_EQ(pal.Palette4[index].StripWidth, 6u);
            break;
        }
        LeftClick(580, 580);
    }
    // Nothing is copied while the dialog is busy.
    Open(0x80050000u);
    shell.busy = 1;
    PressKey('C', true);
    shell.busy = 0;
    EXPECT_EQ(P().copyBuffer[0], 0x20FFFFFFu);
}

TEST_F(PaletteWndTest, AModelCycleIsAChangeAndUndoGivesTheTextBack) {
    Open(0x80050000u);
    const std::string before = PaletteText();
    const uint32_t records = Records();
    shell.modified = false;
    int32_t h = 0, s = 0, v = 0;
    RGBToHSV(0x0000FF, h, s, v);
    CtrlClick(400, 430);
    EXPECT_EQ(palette().Palette2[5].StartColor, 0x40000000u | (256u << 9) | 256u) << "red in HSV";
    EXPECT_EQ(palette().Palette2[5].EndColor, 0x40000000u | uint32_t(h) << 18 | uint32_t(s) << 9 | uint32_t(v));
    EXPECT_EQ(*palette().Palette2Strips[5].PixelAt(0, 0), 0xFFFF0000u);
    EXPECT_EQ(P().changed, 1) << "the entry is stored anew";
    LeftClick(400, 430);
    EXPECT_EQ(palette().Palette2[5].StartColor >> 30, 1u) << "without Ctrl nothing cycles";
    for (uint32_t model : {2u, 3u, 0u}) {
        CtrlClick(400, 430);
        EXPECT_EQ(palette().Palette2[5].StartColor >> 30, model);
    }
    EXPECT_EQ(palette().Palette2[5].StartColor, 0xFF0000u) << "pure colours come back exactly";
    EXPECT_EQ(palette().Palette2[5].EndColor, 0x0000FFu);

    CtrlClick(400, 430);
    LeftClick(580, 580);
    EXPECT_EQ(Records(), records + 1) << "one record for the whole session";
    EXPECT_TRUE(shell.modified);
    ASSERT_TRUE(scene->Undo());
    EXPECT_EQ(PaletteText(), before);
    EXPECT_EQ(*palette().Palette2Strips[5].PixelAt(9, 0), 0xFF0000FFu);
}

TEST_F(PaletteWndTest, AColourFromTheLogGoesIntoTheRightClickedCell) {
    QRKWColorLogSelectWindow<QRKWFrame>& log = scene->colorLogWnd;
    log.Log.RemoveAll();
    log.PushColor(ColorLogColor(0xFF445566u), nullptr);
    Open(0x80050000u);
    RightClick(CellX(6), CellY(6));
    EXPECT_EQ(P().selection, 0x80060000u) << "a right click selects too";
    EXPECT_EQ(P().targetCell, 6u);
    ASSERT_TRUE(log.IsVisible());
    EXPECT_EQ(log.Requester, &P());
    log.GetList().SelectOnly(1);
    log.GetList().decided = true;
    Frames(2);
    EXPECT_TRUE(P().IsShown()) << "the editor stayed open for its log";
    EXPECT_EQ(palette().Palette2[6].StartColor, 0x445566u);
    EXPECT_EQ(palette().Palette2[6].EndColor, 0x445566u);
    EXPECT_EQ(palette().Palette2[6].Length, 4u);
    EXPECT_EQ(P().changed, 1);
    EXPECT_EQ(log.Requester, nullptr);
    // The entry's colours went onto the log before it changed.
    EXPECT_EQ(*log.Log.GetAt(0), 0xFF000000u | HSLToRGB(0, 256, 128));
}

TEST_F(PaletteWndTest, APreviewLaunchWritesTwoRecordsAndOpensTheModelsEditor) {
    Open(0x80060100u);
    const std::string before = PaletteText();
    const uint32_t records = Records();
    P().divisionsX = 6;
    P().divisionField.Changed = 1;
    Frames(1);
    const std::string atLaunch = PaletteText();
    LeftClick(570, 430);
    EXPECT_EQ(Records(), records + 2);
    QRKWPalettePreviewEditWnd2& preview = scene->palettePreviewWnd2;
    EXPECT_TRUE(preview.IsShown());
    EXPECT_FALSE(P().IsShown()) << "closed on losing the focus";
    EXPECT_EQ(Records(), records + 2) << "and writing nothing more";
    EXPECT_EQ(preview.paletteRef, 0x80060100u) << "Palette2 without row bits";
    EXPECT_EQ(preview.model, 1);
    EXPECT_EQ(preview.editors[1].Model, QRKWHSVLWnd::kModelHSL);
    EXPECT_EQ(preview.editors[1].Hue, 120);
    EXPECT_EQ(shell.busy, 1);

    // The preview edits; undo is refused while it is shown, then returns to
    // the launch, then to the opening.
    preview.editors[0].Level = 64;
    preview.editors[0].Changed = true;
    Frames(1);
    EXPECT_NE(PaletteText(), atLaunch);
    EXPECT_FALSE(scene->Undo());
    preview.CloseEditor();
    EXPECT_EQ(shell.busy, 0);
    ASSERT_TRUE(scene->Undo());
    EXPECT_EQ(PaletteText(), atLaunch);
    ASSERT_TRUE(scene->Undo());
    EXPECT_EQ(PaletteText(), before);

    // A plain RGB entry and Palette1 open the colour editors' preview.
    Open(0x40030000u);
    LeftClick(570, 430);
    EXPECT_TRUE(scene->palettePreviewWnd.IsShown());
    EXPECT_EQ(scene->palettePreviewWnd.paletteRef, 0x40030000u);
    scene->palettePreviewWnd.CloseEditor();
}

TEST_F(PaletteWndTest, ClosingWithTheDocumentRecordsTheChangeAndClosesThePreviews) {
    Open(0x40030000u);
    const std::string before = PaletteText();
    P().colorEditor.Color = 0x00ABCDEFu;
    P().colorEditor.Changed = true;
    Frames(1);
    EXPECT_EQ(palette().Palette1[3], 0xABCDEFu);
    scene->palettePreviewWnd2.Open(0x80060000u);
    const uint32_t records = Records();
    scene->ClosePaletteEditors();
    EXPECT_FALSE(P().IsShown());
    EXPECT_FALSE(scene->palettePreviewWnd2.IsShown());
    EXPECT_TRUE(scene->palettePreviewWnd2.JustClosed());
    EXPECT_EQ(shell.busy, 0);
    EXPECT_EQ(Records(), records + 1);
    ASSERT_TRUE(scene->Undo());
    EXPECT_EQ(PaletteText(), before);
}

// The picture follows the palette both ways: closing draws the current
// object with the edited entry, undo draws it with the entry as it was. The
// entry is used by a factor after the edited one, which the editor's preview
// keeps drawn in a layer of its own.
TEST_F(PaletteWndTest, TheCurrentObjectIsDrawnAgainAfterTheCloseAndAfterItsUndo) {
    QDXObject* master = scene->document.FindObject("Master");
    ASSERT_NE(master, nullptr);
    ASSERT_TRUE(master->ParseText("Render(4,4,0,1,1,1,0,array(Fill(0,0,1,1,ffffff,255),Square(16,16,48,48,P40030000,255)))"));
    scene->RedrawObject("Master", 0);
    Frames(1);
    ASSERT_TRUE(master->Canvas.HasImage());
    EXPECT_EQ(*master->Canvas.PixelAt(2, 2) & 0xFFFFFFu, 0x112233u);

    Open(0x40030000u);
    P().colorEditor.Color = 0x00ABCDEFu;
    P().colorEditor.Changed = true;
    Frames(1);
    P().CloseEditor();
    Frames(1);
    EXPECT_EQ(*master->Canvas.PixelAt(2, 2) & 0xFFFFFFu, 0xABCDEFu);

    ASSERT_TRUE(scene->Undo());
    Frames(1);
    EXPECT_EQ(*master->Canvas.PixelAt(2, 2) & 0xFFFFFFu, 0x112233u);
    ASSERT_TRUE(scene->Redo());
    Frames(1);
    EXPECT_EQ(*master->Canvas.PixelAt(2, 2) & 0xFFFFFFu, 0xABCDEFu);
}

// A field of a slot editor left in text editing when the palette editor
// closes is no longer processed: closing must end its edit, or the busy
// count would stay raised and refuse New, Open and drops.
TEST_F(PaletteWndTest, ClosingEndsAFieldEditOfItsPopups) {
    for (const bool byButton : {true, false}) {
        Open(0x80050000u);
        LeftClick(385, 527);  // the right swatch: the colour editor at (360, 355)
        Frames(1);
        ASSERT_TRUE(P().colorEditor.IsShown());
        LeftClick(470, 390);  // its red field's value: a text edit
        Frames(1);
        ASSERT_EQ(shell.busy, 1) << "the field's text edit did not start";
        if (byButton) {
            P().SetFocus();
            Frames(1);
            LeftClick(580, 582);
            Frames(1);
        } else {
            scene->ClosePaletteEditors();
        }
        EXPECT_FALSE(P().IsShown());
        EXPECT_EQ(shell.busy, 0) << (byButton ? "close button" : "closed with the document");
        Frames(2);
    }
}

TEST_F(PaletteWndTest, EntriesOutOfRangeFromADocumentAreShownSafely) {
    QDXPalette& pal = palette();
    // Sizes no setter writes, strips missing or of another size.
    pal.Palette2[30] = Palette2Entry{0x123456, 0x654321, 1000};
    pal.Palette2Strips[30].Release();
    pal.Palette4[31] = Palette4Entry{{1, 2, 3, 4}, 300, 5000};
    pal.Palette4Strips[31].Release();
    ASSERT_TRUE(pal.Palette4Strips[31].Create(2, 2, true));
    ASSERT_TRUE(SetPaletteRampPreviewRGB(pal, 1020, 0x111111, 0x222222, 4));  // past the grid

    Open(0x801EFF00u);
    EXPECT_EQ(P().divisionsX, 8) << "no strip: shown as a black entry of 8";
    EXPECT_EQ(pal.Palette2[30].Length, 1000u) << "and left as it is";
    EXPECT_EQ(P().selection, 0x801E0700u);
    Select(0xC01F0000u);
    LeftClick(60 + 159, 425 + 159);
    EXPECT_LE((P().selection >> 8) & 0xFFu, 255u);
    EXPECT_EQ(P().selection >> 16, 0xC01Fu);
    EXPECT_LE(P().divisionsX, 256);
    P().divisionsX = 4;
    P().divisionsY = 4;
    P().divisionPair.Changed = 1;
    Frames(1);
    EXPECT_EQ(pal.Palette4[31].StripWidth, 4u);
    EXPECT_EQ(pal.Palette4Strips[31].GetWidth(), 4);

    Select(0x83FC0100u);
    EXPECT_EQ(P().shownTable, 2) << "an entry past the grid is edited all the same";
    EXPECT_EQ(P().divisionsX, 4);
}

}  // namespace palette_wnd_test
}  // namespace editortest
