// The palette editor as a factor's colour editor opens it, seen through the
// journal: every palette action the user takes is one undo step that gives
// back the document text from before it, and redo gives the edited text
// again; merely showing an entry writes nothing into the document.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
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
        ASSERT_EQ(P().boundCode, &e.PaletteRef);
    }
    void LeftClick(int32_t x, int32_t y) {
        ScreenMouseAt(x, y);
        Down();
        Up();
    }
    // Outside the palette editor (640 x 600 at the origin): the draw area
    // below it.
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
};

// Palette mode, the palette editor from the palette line, one colour changed,
// closed: the first undo gives the colour back. The palette-mode button is a
// change of the factor of its own (it names Palette1 entry 0) and stays one
// step of its own. The same for a colour editor of the panel and for a popup
// one, which takes the answer up as it hides.
TEST_F(PaletteUndoTest, AColourChangedInThePaletteEditorIsUndoneByOnePress) {
    const struct {
        const char* name;
        const char* object;
        const char* factor;
        int32_t editor;
        tagPOINT opener;  // a click in the method editor that shows the editor; x < 0: none
    } cases[] = {
        {"the circle's colour editor", "Ring", "Circle(80,96,24,ff123456,200)", 0, {-1, -1}},
        {"a corner's popup editor", "Corners", "GradationHV(3,4,90,80,c0102030,80405060,ff708090,40a0b0c0)", 6, {120, 220}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        palette().Palette1[0] = 0x00102030;
        Bind(c.object, c.factor);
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

}  // namespace palette_undo_test
}  // namespace editortest
