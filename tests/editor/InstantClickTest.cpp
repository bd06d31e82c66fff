// A click whose press and release both reach the host before the next frame
// (a touchpad tap, a scripted click, a quick finger) does what a click held
// across a frame does: the pen paints its pixel, the fill fills, a row of the
// factor popup switches or picks, a step's row in the method editor switches
// from its icon column, the factor list's add button adds, a field's knob and
// value box begin their drag or edit, a field picks the point clicked in the
// draw area while its pick key is held, and a drag begun by such a click ends
// instead of following the pointer with no button down.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "editor/Scene.h"
#include "editor/fields/EditWnd.h"
#include "editor/panels/DrawWnd.h"
#include "editor/panels/FactorWnd.h"
#include "raster/surface/sprite/DrawMode.h"
#include "tests/editor/MethodTestSupport.h"

namespace editortest {
namespace instant_click_test {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kPen = 0xFF123456u;
// A numeric field of the test, top level above every panel.
constexpr int32_t kFieldX = 300;
constexpr int32_t kFieldY = 200;
constexpr int32_t kFieldWidth = 200;

// How the button goes down and up.
enum class Style {
    kHeld,     // down in one frame, up in the next
    kInstant,  // down and up before one frame
};

class InstantClickTest;

// One thing a click does: the scene made ready and the point to click (screen
// coordinates), then what the click must have done.
struct Case {
    const char* name;
    void (InstantClickTest::*prepare)();
    void (InstantClickTest::*check)();
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
void PrintTo(Style style, std::ostream* os) { *os << (style == Style::kHeld ? "held" : "instant"); }

class InstantClickTest : public MethodSceneTest, public ::testing::WithParamInterface<std::tuple<Case, Style>> {
public:
    void TearDown() override {
        field.reset();
        pair.reset();
        MethodSceneTest::TearDown();
    }

    // The click at `target` in the style of the case: the frame that sees the
    // release, then one more for what follows it (a drag's end).
    void ClickTarget(Style style) {
        ScreenMouseAt(target.x, target.y);
        const uintptr_t at = (uintptr_t(target.y) << 16) | uintptr_t(target.x);
        window.Send(platform::WM_LBUTTONDOWN, 1, at);
        if (style == Style::kHeld) Frames(1);
        window.Send(platform::WM_LBUTTONUP, 0, at);
        Frames(2);
    }

    // --- the draw area: a white bitmap 40 x 30 shown at 100 % from its top
    // left, the draw area focused ---
    void PrepareBitmap(int32_t tool) {
        EnterScene();
        object = ShowBitmapToPaint(*scene, "B", 40, 30, kWhite, kPen, tool);
        Frames(2);
        ASSERT_EQ(scene->drawWnd.GetShownObject(), object);
        ASSERT_TRUE(scene->drawWnd.GetScreenPos(&area));
        // A held click below the image gives the draw area the focus.
        ScreenMouseAt(area.x + 300, area.y + 400);
        Down();
        Up();
        ASSERT_TRUE(scene->drawWnd.HasFocus());
        records = Records();
        target = tagPOINT{area.x + 5, area.y + 5};
    }
    void PreparePen() { PrepareBitmap(QRKWFactorMethodWnd::kToolPen); }
    void PrepareFill() { PrepareBitmap(QRKWFactorMethodWnd::kToolFill); }
    void CheckPen() {
        EXPECT_EQ(*object->Canvas.PixelAt(5, 5), kPen);
        EXPECT_EQ(*object->Canvas.PixelAt(6, 5), kWhite) << "only the pixel under the pointer";
        ASSERT_EQ(Records(), records + 1);
        EXPECT_EQ(std::string(scene->UndoJournal().PeekNewest()->GetText()).substr(0, 9), "ModBitmap");
    }
    void CheckFill() {
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x) ASSERT_EQ(*object->Canvas.PixelAt(x, y), kPen) << x << "," << y;
        EXPECT_EQ(Records(), records + 1);
    }

    // --- the factor list: the popup of three factors open on factor 0 ---
    void PreparePopup(int32_t x) {
        EnterScene();
        object = Attach("T", "Fill(0,0,1,1,0,255),Fill(0,0,2,2,0,255),Fill(0,0,3,3,0,255)");
        scene->factorWnd.SelectFactor(0);
        ColumnSceneTest::Click(50, 15);
        ASSERT_EQ(scene->factorWnd.mode, QRKWFactorWnd::kListPopup);
        QRKWSpriteIconList& list = scene->factorWnd.listWindow.GetList();
        target = tagPOINT{kX + x, kY + 5 + list.GetAt(2)->GetTop() + list.GetAt(2)->GetHeight() / 2 - list.scrollPos};
    }
    void PrepareIconColumn() { PreparePopup(15); }
    void PrepareRowText() { PreparePopup(100); }
    void CheckIconColumn() {
        EXPECT_FALSE(object->Factors.GetAt(2)->Enabled) << "the row's factor is switched off";
        EXPECT_EQ(scene->factorWnd.mode, QRKWFactorWnd::kListPopup) << "the popup stays open";
        EXPECT_EQ(scene->methodWnd.FactorIndex(), 0);
    }
    void CheckRowText() {
        EXPECT_EQ(scene->factorWnd.mode, QRKWFactorWnd::kIdle);
        EXPECT_EQ(scene->methodWnd.FactorIndex(), 2) << "the row is picked";
        EXPECT_TRUE(object->Factors.GetAt(2)->Enabled);
    }

    // --- the method editor's rows of a path's steps: the icon column ---
    void PrepareStepSwitch() {
        EnterScene();
        Bind("P", "DiagramA(0,0,qdxpath(Line(16,0),Line(32,0),Line(32,16)))");
        SelectElement(0);
        Frames(1);
        QRKWSpriteIconList& list = M().RowList.GetList();
        ASSERT_EQ(list.GetRowCount(), 3);
        ASSERT_TRUE(list.GetScreenPos(&target));
        target.x = kMethodX + 15;
        target.y += list.GetAt(1)->GetTop() + list.GetAt(1)->GetHeight() / 2 - list.scrollPos;
        object = scene->GetCurrentObject();
        records = Records();
    }
    void CheckStepSwitch() {
        const QDXFactor& f = F();
        EXPECT_FALSE(f.Path.GetAt(1)->Enabled) << "the row's step is switched off";
        EXPECT_TRUE(f.Path.GetAt(0)->Enabled);
        EXPECT_TRUE(f.Path.GetAt(2)->Enabled);
        EXPECT_EQ(Records(), records + 1);
    }

    // --- a point field picking from the draw area while its pick key (S) is
    // held ---
    void PreparePick() {
        EnterScene();
        object = Attach("T", "Fill(0,0,1,1,0,255)");
        pair = std::make_unique<QRKWEditWnd2>(*scene);
        pair->SetUnit(3);
        ASSERT_TRUE(pair->NewWindow(kFieldX, kFieldY, kFieldWidth, 48, &scene->wndMgr, nullptr, kQRKLinkTopLevel,
                                    draw_mode::Code(draw_mode::kCopy), 0, true, 128));
        pair->BoundInt1 = &picked.x;
        pair->BoundInt2 = &picked.y;
        pair->PickInput = 43;
        ASSERT_TRUE(scene->drawWnd.GetScreenPos(&area));
        // A held click in the draw area gives it the focus.
        ScreenMouseAt(area.x + 300, area.y + 400);
        Down();
        Up();
        ASSERT_TRUE(scene->drawWnd.HasFocus());
        pair->Changed = 0;
        KeyDown('S');
        target = tagPOINT{area.x + 40, area.y + 30};
    }
    void CheckPick() {
        EXPECT_EQ(pair->Changed, 1);
        EXPECT_EQ(picked.x, (scene->drawWnd.GetScrollX() + 40) * 16);
        EXPECT_EQ(picked.y, (scene->drawWnd.GetScrollY() + 30) * 16);
    }

    // --- the factor list's add button and its move handle ---
    void PrepareAdd() {
        EnterScene();
        object = Attach("T", "Fill(0,0,1,1,0,255),Fill(0,0,2,2,0,255)");
        target = tagPOINT{kX + kAddX, kY + kButtonY};
    }
    void CheckAdd() {
        EXPECT_EQ(object->Factors.GetCount(), 3u);
        EXPECT_EQ(scene->factorWnd.GetSelectedIndex(), 2);
    }
    void PrepareHandle() {
        EnterScene();
        object = Attach("T", "Diagram(0,0,0,qdxpath(Line(1,1)))");
        SaveCursor();
        target = tagPOINT{kX + kHandleX, kY + kButtonY};
    }
    void CheckHandle() {
        EXPECT_EQ(scene->factorWnd.mode, QRKWFactorWnd::kIdle) << "the move ended with the click";
        CheckCursorGivenBack();
    }

    // --- the method editor's drag box ---
    void PrepareDragBox() {
        EnterScene();
        Bind("C", "Circle(320,512,160,ff0000,255)");
        SaveCursor();
        target = tagPOINT{kMethodX + 185, kMethodY + 15};
    }
    void CheckDragBox() {
        EXPECT_EQ(M().Interaction, QRKWFactorMethodWnd::kIdle) << "the drag ended with the click";
        CheckCursorGivenBack();
    }

    // --- a numeric field: its knob and its value box ---
    void PrepareField(bool knob) {
        EnterScene();
        field = std::make_unique<QRKWEditWnd1>(*scene);
        field->SetUnit(1);
        ASSERT_TRUE(field->NewWindow(kFieldX, kFieldY, kFieldWidth, 23, &scene->wndMgr, nullptr, kQRKLinkTopLevel,
                                     draw_mode::Code(draw_mode::kCopy), 0, true, 128));
        Frames(1);
        SaveCursor();
        target = knob ? tagPOINT{kFieldX + kFieldWidth - 8, kFieldY + 10}
                      : tagPOINT{kFieldX + field->LabelWidth + 5, kFieldY + 5};
    }
    void PrepareKnob() { PrepareField(true); }
    void PrepareValueBox() { PrepareField(false); }
    void CheckKnob() {
        EXPECT_EQ(field->Changed, 1) << "a drag began and ended";
        EXPECT_TRUE(field->State == 0 || field->State == 2) << "idle or hovering, no drag: " << field->State;
        CheckCursorGivenBack();
    }
    void CheckValueBox() {
        EXPECT_EQ(field->State, 1) << "the value's edit is open";
        EXPECT_TRUE(field->Edit.IsVisible());
        EXPECT_EQ(shell.busy, 1);
    }

    // A drag hides and pins the cursor and raises the busy count; the end
    // gives all back.
    void SaveCursor() {
        shell.cursor.x = 700;
        shell.cursor.y = 500;
    }
    void CheckCursorGivenBack() {
        EXPECT_EQ(shell.busy, 0);
        EXPECT_EQ(shell.cursor.hidden, 0);
        EXPECT_EQ(shell.cursor.x, 700);
        EXPECT_EQ(shell.cursor.y, 500);
    }

    QDXObject* object = nullptr;
    std::unique_ptr<QRKWEditWnd1> field;
    std::unique_ptr<QRKWEditWnd2> pair;
    tagPOINT picked{-1, -1};
    tagPOINT area{};
    tagPOINT target{};
    uint32_t records = 0;
};

const Case kCases[] = {
    {"Pen", &InstantClickTest::PreparePen, &InstantClickTest::CheckPen},
    {"Fill", &InstantClickTest::PrepareFill, &InstantClickTest::CheckFill},
    {"PopupIconColumn", &InstantClickTest::PrepareIconColumn, &InstantClickTest::CheckIconColumn},
    {"PopupRowText", &InstantClickTest::PrepareRowText, &InstantClickTest::CheckRowText},
    {"MethodStepSwitch", &InstantClickTest::PrepareStepSwitch, &InstantClickTest::CheckStepSwitch},
    {"AddButton", &InstantClickTest::PrepareAdd, &InstantClickTest::CheckAdd},
    {"MoveHandle", &InstantClickTest::PrepareHandle, &InstantClickTest::CheckHandle},
    {"MethodDragBox", &InstantClickTest::PrepareDragBox, &InstantClickTest::CheckDragBox},
    {"FieldKnob", &InstantClickTest::PrepareKnob, &InstantClickTest::CheckKnob},
    {"FieldValueBox", &InstantClickTest::PrepareValueBox, &InstantClickTest::CheckValueBox},
    {"FieldPick", &InstantClickTest::PreparePick, &InstantClickTest::CheckPick},
};

TEST_P(InstantClickTest, DoesWhatAHeldClickDoes) {
    const auto& [c, style] = GetParam();
    (this->*c.prepare)();
    if (HasFatalFailure()) return;
    ClickTarget(style);
    (this->*c.check)();
}

INSTANTIATE_TEST_SUITE_P(Clicks, InstantClickTest,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(Style::kHeld, Style::kInstant)),
                         [](const ::testing::TestParamInfo<std::tuple<Case, Style>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Style::kHeld ? "Held" : "Instant");
                         });

}  // namespace instant_click_test
}  // namespace editortest
