// Popups and sub-editors opened and closed again and again, as a user does
// all day: after the first cycle neither the dirty rectangles the window tree
// holds nor the heap may grow. The method editor keeps pooled editors hidden
// with their fields inside; whatever invalidates those fields while their
// editor is hidden (a popup shown beside them, the rows laid out again after a
// pick or an undo) must not leave rectangles behind that no frame ever takes.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editor/EditorCommands.h"
#include "editor/subeditors/ColorMatrixWnd.h"
#include "editor/subeditors/DisplacementMapWnd.h"
#include "editor/subeditors/GridSelectWnd.h"
#include "editor/subeditors/PaletteWnd.h"
#include "editor/subeditors/VectorScaleWnd.h"
#include "editor/subeditors/XYMatrixWnd.h"
#include "tests/editor/MethodTestSupport.h"
#include "tests/editor/ShapeSamples.h"
#include "tests/support/HeapInUse.h"
#include "tests/support/Sanitizers.h"
#include "tests/windows/DirtyRectCount.h"

namespace editortest {
namespace popup_cycles_test {

constexpr uint8_t kVkEscape = 0x1B;

// A thousand cycles each; under the sanitizers, which look for memory faults
// rather than for growth, fewer, still far more than any warm-up.
const int32_t kCycles = testsupport::SweepCount(1000, 100);

// What a cycle may add to the heap once the first has warmed it: nothing a
// cycle leaves behind adds up to this over the cycles.
constexpr size_t kHeapSlack = 16 * 1024;

// A colour-matrix factor of the identity.
std::string ColourMatrixFactor() {
    std::string text = "ApplyColorMatrix(3,4,90,80,";
    for (int32_t i = 0; i < 36; ++i) text += i % 9 == 2 * (i / 9) ? "65536," : "0,";
    return text + "200)";
}

class PopupCyclesTest : public MethodSceneTest {
protected:
    void SetUp() override {
        MethodSceneTest::SetUp();
        EnterScene();
        // The main dialog's handling of the undo command (Ctrl+Z). The
        // shell's record of commands is emptied as it goes: it would grow
        // with every undo of the thousand cycles.
        shell.onCommand = [this](uint32_t id) {
            shell.commands.clear();
            if (id == editor_cmd::kUndo) scene->Undo();
        };
        // The object the draw factors take their pixels from.
        MakeBitmapObject(*scene, "Src", 64, 48,
                         [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 4 << 8 | y); });
    }

    QRKWColorWnd& C0() { return M().ColorWndPool[0]; }

    void LeftClick(int32_t x, int32_t y) {
        ScreenMouseAt(x, y);
        Down();
        Up();
    }
    // A click at (x, y) of a window, in its own coordinates.
    void ClickIn(IQRKWnd& w, int32_t x, int32_t y) {
        tagPOINT at{};
        ASSERT_TRUE(w.GetScreenPos(&at));
        LeftClick(at.x + x, at.y + y);
    }
    // A click on the help bar, away from every popup: the focus leaves it.
    void ClickAway() { LeftClick(300, 610); }
    void Undo() { PressKey('Z', true); }
    // Row `row` of the factor list's popup clicked on its text.
    void ClickFactorRow(int32_t row) {
        QRKWSpriteIconList& list = scene->factorWnd.listWindow.GetList();
        LeftClick(kX + 100, kY + 5 + list.GetAt(row)->GetTop() + list.GetAt(row)->GetHeight() / 2 - list.scrollPos);
    }

    struct Cycle {
        const char* name;
        std::string factor;
        IQRKWnd& (PopupCyclesTest::*popup)();
        // Shows the popup, then what the user does in it.
        std::function<void()> open;
        // Closes it (and undoes what it changed).
        std::function<void()> close;
    };

    // The popups of the table.
    IQRKWnd& FactorPopup() { return scene->factorWnd.listWindow; }
    IQRKWnd& ScalePopup() { return scene->vectorScaleWnd; }
    IQRKWnd& PaletteEditor() { return scene->paletteWnd; }
    IQRKWnd& CategoryList() { return M().CategoryList; }
    IQRKWnd& GradientTypeList() { return M().GradientTypeList; }
    IQRKWnd& CornerEditor() { return M().ColorWndPool[6]; }
    IQRKWnd& ColourLog() { return scene->colorLogWnd; }
    IQRKWnd& PathPopup() { return M().ExCtrl; }
    IQRKWnd& ColourMatrix() { return M().ColorMatrixEditor; }
    IQRKWnd& XYMatrix() { return M().XYMatrixEditor; }
    IQRKWnd& RAMatrix() { return M().RAMatrixEditor; }
    IQRKWnd& Displacement() { return M().DisplacementEditor; }
    IQRKWnd& GridSelect() { return scene->gridSelectWnd; }
    IQRKWnd& ObjectList() { return scene->objectListPopup; }

    // One cycle; on the first, the popup must show and go, and what it
    // changed must be undone: false when it did not.
    bool RunCycle(const Cycle& c, bool first) {
        const std::string before = first ? FactorText() : std::string();
        const uint32_t records = Records();
        c.open();
        const bool shown = (this->*c.popup)().IsShown();
        c.close();
        Frames(2);
        if (!first) return true;
        EXPECT_TRUE(shown) << "the popup shows";
        EXPECT_FALSE((this->*c.popup)().IsVisible()) << "the popup goes";
        EXPECT_EQ(FactorText(), before) << "the factor as it was";
        EXPECT_LE(Records(), records + 1);
        return shown && !(this->*c.popup)().IsVisible() && FactorText() == before;
    }
    // The popups and sub-editors, each opened and closed as the user does.
    std::vector<Cycle> Cycles() {
        return {
            {"the factor list's popup, the edited row picked", "Circle(80,96,24,ff123456,200)",
             &PopupCyclesTest::FactorPopup, [&] { Click(50, 15); }, [&] { ClickFactorRow(0); }},
            {"the factor list's popup, cancelled", "Circle(80,96,24,ff123456,200)", &PopupCyclesTest::FactorPopup,
             [&] { Click(50, 15); }, [&] { Key(kVkEscape); }},
            {"the factor list's scale popup (Ctrl+F)", "Circle(80,96,24,ff123456,200)", &PopupCyclesTest::ScalePopup,
             [&] {
                 Click(100, 30);  // the focus to the list, between its header and its buttons
                 KeyDown(kVkControl);
                 Key('F');
                 KeyUp(kVkControl);
             },
             [&] { ClickAway(); }},
            {"the palette editor from a colour field, a cell picked, closed, undone", "Circle(80,96,24,P40000000,200)",
             &PopupCyclesTest::PaletteEditor,
             [&] {
                 const tagRECT r = RectOf(C0());
                 MethodClick(r.left + 40, r.top + 30);  // the palette line
                 LeftClick(8 + 16 * 5 + 8, 4 + 8);      // cell 5
             },
             [&] {
                 LeftClick(580, 580);  // the close button
                 Frames(1);
                 Undo();
             }},
            {"the category list, cancelled", "DiagramA(0,0,qdxpath(Line(16,16)))", &PopupCyclesTest::CategoryList,
             [&] { MethodClick(100, 15); }, [&] { Key(kVkEscape); }},
            {"a type list, another kind picked and undone",
             "GradationHV(3,4,90,80,c0102030,80405060,ff708090,40a0b0c0)", &PopupCyclesTest::GradientTypeList,
             [&] { MethodClick(100, 40); },
             [&] {
                 Pick(M().GradientTypeList, 8);
                 Undo();
             }},
            {"a corner's colour popup", "GradationHV(3,4,90,80,c0102030,80405060,ff708090,40a0b0c0)",
             &PopupCyclesTest::CornerEditor, [&] { MethodClick(120, 220); }, [&] { ClickAway(); }},
            {"the colour log of a colour field", "Circle(80,96,24,ff123456,200)", &PopupCyclesTest::ColourLog,
             [&] {
                 const tagRECT r = RectOf(C0());
                 RightClick(kMethodX + r.left + 10, kMethodY + r.top + 10);  // the swatch
             },
             [&] { Key(kVkEscape); }},
            {"the path popup", "DiagramA(0,0,qdxpath(Line(16,16)))", &PopupCyclesTest::PathPopup,
             [&] { MethodClick(186, 42); }, [&] { ClickAway(); }},
            {"the colour matrix", ColourMatrixFactor(), &PopupCyclesTest::ColourMatrix, [&] { MethodClick(100, 190); },
             [&] { ClickIn(ColourMatrix(), 150, 520); }},
            {"the XY matrix", TextStructureSampleText(1107), &PopupCyclesTest::XYMatrix, [&] { MethodClick(100, 440); },
             [&] { ClickIn(XYMatrix(), 150, 545); }},
            {"the radius and angle matrix", TextStructureSampleText(1108), &PopupCyclesTest::RAMatrix,
             [&] { MethodClick(100, 515); }, [&] { ClickIn(RAMatrix(), 150, 545); }},
            {"the displacement channels", "DisplacementMap(11,14,17,20,\"\",23,26,29,32,35,38,3366c2,0,0)",
             &PopupCyclesTest::Displacement, [&] { MethodClick(100, 463); },
             [&] { ClickIn(Displacement(), 135, 315); }},
            {"the grid select (Z)", "Alpha(11,12,48,40,\"Src\",100,30,200)", &PopupCyclesTest::GridSelect,
             [&] { PressKey('Z'); },
             // its close button, at the bottom right
             [&] { ClickIn(GridSelect(), GridSelect().GetWidth() - 8, GridSelect().GetHeight() - 8); }},
            {"the object list of the source name", "Alpha(11,12,48,40,\"Src\",100,30,200)",
             &PopupCyclesTest::ObjectList,
             [&] { MethodClick(100, QRKWFactorMethodWnd::ObjectRowTop(M().Factor()->Kind) + 10); },
             [&] { Key(kVkEscape); }},
        };
    }

    std::string FactorText() {
        CStr_base<1024> text;
        if (M().Factor() == nullptr || !M().Factor()->WriteText(text)) return "";
        return text.GetText();
    }
};

constexpr int32_t kCycleKinds = 15;

class PopupCycles : public PopupCyclesTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(PopupCycles, AThousandLeaveTheDirtyRectanglesAndTheHeapWhereOneLeftThem) {
    const std::vector<Cycle> cycles = Cycles();
    ASSERT_EQ(cycles.size(), size_t(kCycleKinds));
    const Cycle& c = cycles[size_t(GetParam())];
    SCOPED_TRACE(c.name);
    Bind("Cycled", c.factor);
    Frames(2);
    ASSERT_TRUE(RunCycle(c, true));
    const size_t rects = windows_test::DirtyRectCount(scene->wndMgr);
    const size_t heap = testsupport::HeapInUse();
    for (int32_t i = 1; i < kCycles; ++i) RunCycle(c, false);
    EXPECT_LE(windows_test::DirtyRectCount(scene->wndMgr), rects);
    EXPECT_LE(testsupport::HeapInUse(), heap + kHeapSlack);
}

INSTANTIATE_TEST_SUITE_P(Each, PopupCycles, ::testing::Range(0, kCycleKinds));

}  // namespace popup_cycles_test
}  // namespace editortest
