// The palette editor as a factor's colour editor opens it, seen through the
// journal: every palette action the user takes is one undo step that gives
// back the document text from before it, and redo gives the edited text
// again; merely showing an entry writes nothing into the document.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "document/model/QDXPalette.h"
#include "editor/subeditors/PaletteStrips.h"
#include "editor/subeditors/PaletteWnd.h"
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

}  // namespace palette_undo_test
}  // namespace editortest
