// The palette editor as a factor's colour editor opens it, seen through the
// journal: every palette action the user takes is one undo step that gives
// back the document text from before it, and redo gives the edited text
// again; merely showing an entry writes nothing into the document. And the
// bitmap pens that follow palette entries, through the palette editor, its
// undo and its redo.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/model/QDXPalette.h"
#include "editor/EditorCommands.h"
#include "editor/method/PenGrid.h"
#include "editor/subeditors/PaletteStrips.h"
#include "editor/subeditors/PaletteWnd.h"
#include "tests/editor/BitmapPanelTestSupport.h"
#include "tests/editor/MethodTestSupport.h"

namespace editortest {
namespace palette_undo_test {

// Client point of the centre of a grid cell (the palette editor sits at the
// origin).
constexpr int32_t CellX(uint32_t entry) { return 8 + 16 * int32_t(entry % 39) + 8; }
constexpr int32_t CellY(uint32_t entry) { return 4 + 16 * int32_t(entry / 39) + 8; }

// A Palette2 table of 1024 items whose entry 0 is `first`, the rest empty.
std::string Palette2Line(const std::string& first) { return "Palette2(" + first + std::string(1023, ',') + ")"; }

class PaletteUndoTest : public MethodSceneTest {
protected:
    void SetUp() override {
        MethodSceneTest::SetUp();
        EnterScene();
        QDXPalette& p = palette();
        p.Palette1[0] = 0x00102030;
        ASSERT_TRUE(SetPaletteQuadPreviewRGB(p, 9, 0x000010, 0x000020, 0x000030, 0x000040, 6, 4));
    }

    QDXPalette& palette() { return *scene->document.PaletteTables; }
    QRKWPaletteWnd& P() { return scene->paletteWnd; }
    // The colour editor of the bound circle's colour.
    QRKWColorWnd& C0() { return M().ColorWndPool[0]; }
    std::string Saved() {
        CStr_base<16384> text;
        EXPECT_TRUE(scene->document.SaveString(text));
        return text.GetText();
    }
    // A recipe object of its own with the one factor, current and bound.
    QDXFactor& BindNew(const std::string& factor) {
        const std::string name = "Ring" + std::to_string(++m_objects);
        return Bind(name.c_str(), factor);
    }
    std::string PaletteText() {
        CStr_base<16384> text;
        palette().WriteText(text);
        return text.GetText();
    }

    // A click at (x, y) of a colour editor of the method editor, in the
    // editor's own coordinates (a popup's inset included).
    void ColourEditorClick(QRKWColorWnd& e, int32_t x, int32_t y) {
        const tagRECT r = RectOf(e);
        const int32_t o = e.IsPopup ? 5 : 0;
        MethodClick(r.left + o + x, r.top + o + y);
    }
    void PaletteButton(QRKWColorWnd& e) { ColourEditorClick(e, 104, 10); }
    // The palette line opens the palette editor on the editor's reference.
    void OpenFromPaletteLine(QRKWColorWnd& e) {
        ColourEditorClick(e, 40, 30);
        ASSERT_TRUE(P().IsShown());
        ASSERT_TRUE(P().request.IsFor(&e.PaletteRef));
    }
    void LeftClick(int32_t x, int32_t y) {
        ScreenMouseAt(x, y);
        Down();
        Up();
    }
    // A click outside the palette editor (640 x 600 at the origin), below it:
    // the focus leaves it.
    void ClickOutside() {
        LeftClick(300, 610);
        Frames(1);
        ASSERT_FALSE(P().IsShown());
    }
    void CloseButton() {
        LeftClick(580, 580);
        Frames(1);
        ASSERT_FALSE(P().IsShown());
    }

private:
    int32_t m_objects = 0;
};

// Palette mode, the palette editor from the palette line, one colour changed,
// closed: the first undo gives the colour back. The palette-mode button is a
// change of the factor of its own (it names Palette1 entry 0) and stays one
// step of its own. The same for a colour editor of the panel and for a popup
// one, which takes the answer up as it hides.
TEST_F(PaletteUndoTest, AColourChangedInThePaletteEditorIsUndoneByOnePress) {
    const struct {
        const char* name;
        const char* factor;
        int32_t editor;
        tagPOINT opener;  // a click in the method editor that shows the editor; x < 0: none
    } cases[] = {
        {"the circle's colour editor", "Circle(80,96,24,ff123456,200)", 0, {-1, -1}},
        {"a corner's popup editor", "GradationHV(3,4,90,80,c0102030,80405060,ff708090,40a0b0c0)", 6, {120, 220}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        palette().Palette1[0] = 0x00102030;
        BindNew(c.factor);
        QRKWColorWnd& e = M().ColorWndPool[c.editor];
        if (c.opener.x >= 0) MethodClick(c.opener.x, c.opener.y);
        ASSERT_TRUE(e.IsVisible());
        ASSERT_NE(e.BoundRef, nullptr);
        const std::string start = Saved();
        const uint32_t records = Records();

        PaletteButton(e);
        ASSERT_EQ(e.Mode, QRKWColorWnd::kModePalette);
        EXPECT_EQ(*e.BoundRef, 0x40000000u);
        EXPECT_EQ(Records(), records + 1);
        const std::string named = Saved();
        EXPECT_NE(named, start);

        OpenFromPaletteLine(e);
        P().colorEditor.Color = 0x00ABCDEFu;  // as the user's edit writes it
        P().colorEditor.Changed = true;
        Frames(1);
        CloseButton();
        Frames(2);
        const std::string edited = Saved();
        EXPECT_EQ(palette().Palette1[0], 0xABCDEFu);
        EXPECT_EQ(*e.BoundRef, 0x40000000u) << "the same entry handed back";
        EXPECT_EQ(e.Color & 0xFFFFFFu, 0xABCDEFu) << "showing the entry's new colour";
        EXPECT_EQ(Records(), records + 2) << "the palette session is one step";

        ASSERT_TRUE(scene->Undo());
        EXPECT_TRUE(Saved() == named) << "the first undo gives the colour back";
        EXPECT_EQ(palette().Palette1[0], 0x102030u);
        ASSERT_TRUE(scene->Undo());
        EXPECT_TRUE(Saved() == start);
        ASSERT_TRUE(scene->Redo());
        EXPECT_TRUE(Saved() == named);
        ASSERT_TRUE(scene->Redo());
        EXPECT_TRUE(Saved() == edited);
        M().SetFocus();
        Frames(1);
    }
}

// An entry without a strip (empty, or one read from a document whose strip
// cannot be made, such as a ramp of length 1) is shown as a black entry of
// size 8, but merely showing it writes nothing: leaving the editor keeps the
// document's entry, and picking another cell journals only the factor's
// new reference.
TEST_F(PaletteUndoTest, ShowingAnEntryWithoutAStripWritesNothingIntoTheDocument) {
    ASSERT_TRUE(palette().ParseText(Palette2Line("ff0000#0000ff#1").c_str()));
    ASSERT_EQ(palette().Palette2[0].Length, 1u);
    const struct {
        const char* name;
        const char* factor;
        uint32_t pickedCell;  // a cell clicked before leaving; 0: none
        uint32_t handedBack;  // the factor's reference afterwards
    } cases[] = {
        {"a ramp of length 1", "Circle(80,96,24,P80000000,200)", 0, 0x80000000u},
        {"an empty ramp", "Circle(80,96,24,P80030000,200)", 0, 0x80030000u},
        {"an empty quad", "Circle(80,96,24,PC0070000,200)", 0, 0xC0070000u},
        {"an empty quad picked from another", "Circle(80,96,24,PC0090000,200)", 50, 0xC0320000u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BindNew(c.factor);
        ASSERT_EQ(C0().Mode, QRKWColorWnd::kModePalette);
        const std::string start = Saved();
        const std::string entries = PaletteText();
        const uint32_t records = Records();

        OpenFromPaletteLine(C0());
        if (c.pickedCell != 0) LeftClick(CellX(c.pickedCell), CellY(c.pickedCell));
        EXPECT_EQ(P().shownTable == 2 ? P().divisionsX : P().divisionsY, 8) << "shown as an entry of size 8";
        EXPECT_TRUE(PaletteText() == entries) << "showing the entry wrote it";
        ClickOutside();
        Frames(1);
        EXPECT_TRUE(PaletteText() == entries) << "leaving wrote the entry";
        EXPECT_EQ(F().ColorRef1, c.handedBack);
        if (c.pickedCell == 0) {
            EXPECT_EQ(Records(), records) << "nothing to undo";
            EXPECT_TRUE(Saved() == start);
            continue;
        }
        EXPECT_EQ(Records(), records + 1) << "the factor's new reference";
        const std::string edited = Saved();
        ASSERT_TRUE(scene->Undo());
        EXPECT_TRUE(Saved() == start) << "undo gives the document back whole";
        ASSERT_TRUE(scene->Redo());
        EXPECT_TRUE(Saved() == edited);
    }
}

// Each palette action taken from a factor's colour editor is one undo step:
// undo gives back the document text from before it, redo the edited text.
// An entry shown without a strip is edited as shown (black, size 8), and its
// undo gives back the entry as the document had it.
TEST_F(PaletteUndoTest, EachPaletteActionIsOneStepThatUndoAndRedoTakeWhole) {
    ASSERT_TRUE(palette().ParseText(Palette2Line("ff0000#0000ff#1").c_str()));
    ASSERT_TRUE(SetPaletteRampPreviewRGB(palette(), 5, 0xFF0000, 0x0000FF, 10));
    const auto setColour = [this](uint32_t colour) {
        P().colorEditor.Color = colour;  // as the user's edit writes it
        P().colorEditor.Changed = true;
        Frames(1);
    };
    const struct {
        const char* name;
        const char* factor;
        std::function<void()> act;
        const char* entryAfter;  // a text the palette shows afterwards; null: not checked
    } cases[] = {
        {"a Palette1 colour", "Circle(80,96,24,P40000000,200)", [&] { setColour(0xABCDEF); }, "Palette1(abcdef,"},
        {"another cell picked", "Circle(80,96,24,PC0090000,200)", [&] { LeftClick(CellX(50), CellY(50)); },
         nullptr},
        {"a ramp's right colour", "Circle(80,96,24,P80050000,200)",
         [&] {
             LeftClick(380, 525);
             setColour(0x00FF00);
         },
         "ff0000#00ff00#10"},
        {"a model cycle", "Circle(80,96,24,P80050000,200)",
         [&] {
             KeyDown(kVkControl);
             LeftClick(400, 430);
             KeyUp(kVkControl);
         },
         nullptr},
        {"a ramp resized", "Circle(80,96,24,P80050000,200)",
         [&] {
             P().divisionsX = 5;  // as a value typed into the field
             P().divisionField.Changed = 1;
             Frames(1);
         },
         "ff0000#0000ff#5"},
        {"a ramp of length 1 given a colour", "Circle(80,96,24,P80000000,200)",
         [&] {
             LeftClick(380, 525);
             setColour(0x00FF00);
         },
         "Palette2(000000#00ff00#8,"},
        {"a ramp of length 1 changed in the preview", "Circle(80,96,24,P80000000,200)",
         [&] {
             LeftClick(570, 430);
             QRKWPalettePreviewEditWnd& preview = scene->palettePreviewWnd;
             ASSERT_TRUE(preview.IsShown());
             EXPECT_EQ(preview.editors[0].Color & 0xFFFFFFu, 0u) << "shown black";
             preview.editors[1].Color = 0x00FF00u;
             preview.editors[1].Changed = true;
             Frames(1);
             preview.CloseEditor();
             Frames(1);
         },
         "Palette2(000000#00ff00#8,"},
        {"an empty quad given a corner", "Circle(80,96,24,PC0070000,200)",
         [&] {
             LeftClick(30, 435);
             setColour(0xFF0000);
         },
         ",ff0000#000000#000000#000000#8#8,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BindNew(c.factor);
        const std::string start = Saved();
        const uint32_t records = Records();
        OpenFromPaletteLine(C0());
        c.act();
        ClickOutside();
        Frames(1);
        const std::string edited = Saved();
        EXPECT_FALSE(edited == start) << "the action changed nothing";
        if (c.entryAfter != nullptr) {
            EXPECT_NE(edited.find(c.entryAfter), std::string::npos) << c.entryAfter;
        }
        EXPECT_EQ(Records(), records + 1);
        ASSERT_TRUE(scene->Undo());
        EXPECT_TRUE(Saved() == start) << "undo gives the text back";
        ASSERT_TRUE(scene->Redo());
        EXPECT_TRUE(Saved() == edited) << "redo gives the edited text";
        ASSERT_TRUE(scene->Undo());
        EXPECT_TRUE(Saved() == start);
    }
}

// ---------------------------------------------------------------------------
// The bitmap pens after a palette undo and redo

// A bitmap is painted with pens that follow Palette1 entries. The palette
// editor, opened from the current pen's palette line, changes the red of
// that pen's entry (0 to 200) and of another pen's entry; Ctrl+Z (and then
// Ctrl+Y) runs through the scene's frames as the user presses it. Every pen
// that names an entry shows, and paints with, the entry as the undo or redo
// left it; a pen on an entry the session left alone keeps its colour and
// its own alpha.
class PalettePensTest : public BitmapPanelSceneTest {
protected:
    static constexpr uint32_t kWhite = 0xFFFFFFFFu;
    // The entries of the pens: 0 the current pen's, 5 another pen's (both
    // edited), 6 one left alone.
    static constexpr uint32_t kEntry0 = 0x0000FFu, kEntry0Edited = 0xC800FFu;
    static constexpr uint32_t kEntry5 = 0x00FF00u, kEntry5Edited = 0xC8FF00u;
    static constexpr uint32_t kEntry6 = 0x123456u;

    void SetUp() override {
        BitmapPanelSceneTest::SetUp();
        EnterScene();
        shell.onCommand = [this](uint32_t id) {
            if (id == editor_cmd::kUndo) scene->Undo();
            if (id == editor_cmd::kRedo) scene->Redo();
        };
    }

    QRKWPaletteWnd& P() { return scene->paletteWnd; }
    QDXPalette& Palette() { return *scene->document.PaletteTables; }

    // A white bitmap of its own, current and shown at 100 % from the draw
    // area's top left, its pens read from the palette as it is now.
    QDXObject* ShowBitmap(const char* name) {
        QDXObject* object = AttachBitmap(name, 16, 12, kWhite);
        EXPECT_TRUE(scene->modeWnd.modeList.GetList().SelectOnly(QRKWModeWnd::kModeSelected));
        Frames(2);
        EXPECT_EQ(scene->drawWnd.GetShownObject(), object);
        EXPECT_TRUE(scene->drawWnd.GetScreenPos(&m_area));
        return object;
    }

    // Pen i's cell of the grid as the screen shows it (its middle).
    uint32_t ShownPen(int32_t i) {
        const std::vector<uint32_t> shown =
            Presented(kMethodX + pen_grid::CellX(i) + 16, kMethodY + pen_grid::CellY(i) + 16, 1, 1);
        return shown.empty() ? 0xDEADBEEFu : shown[0] & 0xFFFFFFu;
    }

    // A click on image pixel (x, y) of the draw area, after a click below
    // the image has given it the focus.
    void PaintAt(int32_t x, int32_t y) {
        ScreenMouseAt(m_area.x + 300, m_area.y + 400);
        Down();
        Up();
        ScreenMouseAt(m_area.x + x, m_area.y + y);
        Down();
        Up();
        Frames(1);
    }

    // A click at the screen point (x, y).
    void ClickAt(int32_t x, int32_t y) {
        ScreenMouseAt(x, y);
        Down();
        Up();
    }

    // The red of the palette editor's colour editor typed in: a click on the
    // field's value, the digits, Return.
    void TypeRed(int32_t value) {
        QRKWEditWnd1& red = P().colorEditor.Fields[0];
        tagPOINT at{};
        ASSERT_TRUE(red.GetScreenPos(&at));
        ClickAt(at.x + red.LabelWidth + 5, at.y + 5);
        ASSERT_EQ(red.State, 1) << "the field is being edited";
        for (const char c : std::to_string(value)) window.Send(platform::WM_CHAR, uint8_t(c), 1);
        Frames(1);
        KeyDown(0x0D);
        KeyUp(0x0D);
        ASSERT_EQ(red.State, 0);
    }
    void PressCtrl(uint8_t vk) {
        KeyDown(kVkControl);
        Key(vk);
        KeyUp(kVkControl);
    }

private:
    tagPOINT m_area{};
};

TEST_F(PalettePensTest, PensNamingEntriesFollowThePaletteThroughUndoAndRedo) {
    const struct {
        const char* name;
        const char* keys;    // pressed with Ctrl, in order
        bool editedEntries;  // the edited palette expected afterwards
    } cases[] = {
        {"undone", "Z", false},
        {"undone and redone", "ZY", true},
    };
    int32_t round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDXPalette& palette = Palette();
        palette.Palette1[0] = kEntry0;
        palette.Palette1[5] = kEntry5;
        palette.Palette1[6] = kEntry6;
        const std::string name = "bmp" + std::to_string(++round);
        QDXObject* object = ShowBitmap(name.c_str());
        // Pen 6 at half alpha: its own alpha stays whatever the palette does.
        M().PenColors[6] = 0x80000000u | kEntry6;
        ClickAt(kMethodX + pen_grid::CellX(0) + 16, kMethodY + pen_grid::CellY(0) + 16);
        ASSERT_EQ(M().CurrentPen, 0);
        QRKWColorWnd& pen = M().ColorWndPool[0];
        ASSERT_EQ(pen.Mode, QRKWColorWnd::kModePalette) << "the pen follows Palette1 entry 0";
        ASSERT_EQ(pen.PaletteRef, 0x40000000u);
        ASSERT_EQ(ShownPen(0), kEntry0);

        // The palette editor from the pen's palette line: entry 0's red, then
        // entry 5's, then back on entry 0 and closed by its button.
        const tagRECT r = RectOf(pen);
        ClickAt(kMethodX + r.left + 40, kMethodY + r.top + 30);
        ASSERT_TRUE(P().IsShown());
        TypeRed(200);
        ClickAt(CellX(5), CellY(5));
        TypeRed(200);
        ClickAt(CellX(0), CellY(0));
        ClickAt(580, 580);
        Frames(2);
        ASSERT_FALSE(P().IsShown());
        ASSERT_EQ(palette.Palette1[0], kEntry0Edited);
        ASSERT_EQ(palette.Palette1[5], kEntry5Edited);
        EXPECT_EQ(M().PenCodes[0], 0x40000000u) << "the pen still names entry 0";
        EXPECT_EQ(ShownPen(0), kEntry0Edited) << "the edited entry, after the palette editor";
        EXPECT_EQ(ShownPen(5), kEntry5Edited) << "another edited entry, after the palette editor";

        for (const char* key = c.keys; *key != '\0'; ++key) PressCtrl(uint8_t(*key));
        Frames(1);
        const uint32_t entry0 = c.editedEntries ? kEntry0Edited : kEntry0;
        const uint32_t entry5 = c.editedEntries ? kEntry5Edited : kEntry5;
        ASSERT_EQ(palette.Palette1[0], entry0) << "the palette as the journal left it";
        ASSERT_EQ(palette.Palette1[5], entry5);
        EXPECT_EQ(pen.Color & 0xFFFFFFu, entry0) << "the pen's swatch";
        EXPECT_EQ(ShownPen(0), entry0) << "the current pen's cell";
        EXPECT_EQ(ShownPen(5), entry5) << "the cell of a pen on another edited entry";
        EXPECT_EQ(ShownPen(6), kEntry6) << "the cell of a pen on an entry left alone";
        EXPECT_EQ(M().PenColors[6], 0x80000000u | kEntry6) << "its own alpha kept";

        // Painted with the current pen, then with pen 5 picked in the grid.
        PaintAt(4, 4);
        EXPECT_EQ(*object->Canvas.PixelAt(4, 4), 0xFF000000u | entry0) << "painted with the current pen";
        ClickAt(kMethodX + pen_grid::CellX(5) + 16, kMethodY + pen_grid::CellY(5) + 16);
        ASSERT_EQ(M().CurrentPen, 5);
        PaintAt(6, 4);
        EXPECT_EQ(*object->Canvas.PixelAt(6, 4), 0xFF000000u | entry5) << "painted with pen 5";
        EXPECT_EQ(*object->Canvas.PixelAt(5, 4), kWhite);
    }
}

}  // namespace palette_undo_test
}  // namespace editortest
