// The method editor's frame: the kind changed through the category and type
// lists, the widgets' changes merged into one commit, the value drag of the
// whole factor by its formula, and the busy count and cursor given back on
// every way an interaction ends.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/editor/MethodTestSupport.h"

namespace editortest {
namespace {

class MethodProcessTest : public MethodSceneTest {};

// Kind 1 holds sixteenths, kind 201 pixels: the category change converts the
// first four x and y values (truncating toward zero) and leaves the fifth;
// values too large for sixteenths saturate instead of wrapping.
TEST_F(MethodProcessTest, TheCategoryChangeConvertsTheGeometry) {
    EnterScene();
    QDXFactor& f = Bind("K", "DiagramA(-17,40,qdxpath(Line(16,16)))");
    ASSERT_EQ(f.Kind, 1u);
    ASSERT_EQ(M().CoordUnit, 16);
    f.X5 = -17;
    f.Options = 5;
    const uint32_t records = Records();

    MethodClick(100, 15);
    ASSERT_EQ(M().Interaction, QRKWFactorMethodWnd::kCategoryPopup);
    EXPECT_TRUE(M().CategoryList.IsVisible());
    EXPECT_EQ(M().CategoryList.GetFirstSelected(), 10) << "the row of the kind's category";
    Pick(M().CategoryList, 0);
    EXPECT_EQ(M().Interaction, QRKWFactorMethodWnd::kIdle);
    EXPECT_EQ(f.Kind, 201u);
    EXPECT_EQ(f.X1, -1) << "-17 / 16 toward zero";
    EXPECT_EQ(f.Y1, 2);
    EXPECT_EQ(f.X5, -17) << "the fifth pair stays";
    EXPECT_EQ(f.Options, 0u);
    EXPECT_EQ(M().CoordUnit, 1);
    EXPECT_EQ(Records(), records + 1);
    EXPECT_EQ(NewestTag(), "ml1");

    MethodClick(100, 15);
    Pick(M().CategoryList, 10);
    EXPECT_EQ(f.Kind, 1u);
    EXPECT_EQ(f.X1, -16);
    EXPECT_EQ(f.Y1, 32);
    EXPECT_EQ(M().CoordUnit, 16);

    // Pixels from a document up to the 32-bit limits.
    MethodClick(100, 15);
    Pick(M().CategoryList, 0);
    f.X1 = INT32_MAX;
    f.Y1 = INT32_MIN;
    f.X2 = 134217728;  // the first value that no longer fits times 16
    f.Y2 = 134217727;
    MethodClick(100, 15);
    Pick(M().CategoryList, 9);
    EXPECT_EQ(f.Kind, 101u);
    EXPECT_EQ(f.X1, INT32_MAX);
    EXPECT_EQ(f.Y1, INT32_MIN);
    EXPECT_EQ(f.X2, INT32_MAX);
    EXPECT_EQ(f.Y2, 2147483632);

    // A cancelled list changes nothing.
    const uint32_t before = Records();
    MethodClick(100, 15);
    M().CategoryList.GetList().cancelled = true;
    Frames(1);
    EXPECT_EQ(M().Interaction, QRKWFactorMethodWnd::kIdle);
    EXPECT_EQ(f.Kind, 101u);
    EXPECT_EQ(Records(), before);
}

// The kind row opens the list of the kind's family; a pick sets the kind by
// the vocabulary and the option by the list's rule, with the list's tag.
TEST_F(MethodProcessTest, TypeListPicksSetKindAndOption) {
    struct Case {
        uint32_t kind;
        uint32_t option;
        int32_t state;  // the list the kind row opens
        int32_t row;
        uint32_t newKind;
        uint32_t newOption;
        const char* tag;
    };
    const Case cases[] = {
        {246, 9, 2, 2, 233, 9, "ml2"},      // the family stays
        {246, 9, 2, 7, 248, 9, "ml2"},
        {501, 5, 5, 1, 502, 0, "ml5"},      // an option above 2 goes
        {501, 2, 5, 8, 602, 2, "ml5"},
        {961, 0, 13, 28, 931, 1, "ml13"},   // hue and saturation overwrite: model 1
        {1201, 3, 10, 20, 1252, 0, "ml10"},
        {1401, 0, 8, 2, 1403, 2, "ml8"},    // a spread outside 1..45 becomes 2
        {1401, 30, 8, 3, 1404, 30, "ml8"},
        {5001, 9, 16, 4, 5005, 7, "ml16"},
        {5001, 9, 16, 6, 5007, 0x106, "ml16"},
        {301, 4, 12, 5, 316, 0, "ml12"},
    };
    EnterScene();
    QDXFactor& f = Bind("T", "Fill(0,0,1,1,0,255)");
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.kind) + " row " + std::to_string(c.row);
        f.Kind = c.kind;
        f.Options = c.option;
        MethodClick(100, 40);
        ASSERT_EQ(M().Interaction, c.state) << name;
        const uint32_t records = Records();
        const std::string previousTag = NewestTag();
        QRKWTempListWindow<QRKWFrame>* lists[] = {&M().DrawTypeList, &M().GradientTypeList, &M().ChannelTypeList,
                                                 &M().BlendTypeList, &M().EffectTypeList, &M().ColorSpaceOpTypeList,
                                                 &M().ColorSpaceTypeList};
        QRKWTempListWindow<QRKWFrame>* shown = nullptr;
        for (auto* l : lists)
            if (l->IsVisible()) shown = l;
        ASSERT_NE(shown, nullptr) << name;
        Pick(*shown, c.row);
        EXPECT_EQ(f.Kind, c.newKind) << name;
        EXPECT_EQ(f.Options, c.newOption) << name;
        EXPECT_EQ(NewestTag(), c.tag) << name;
        EXPECT_EQ(Records(), records + (previousTag == c.tag ? 0u : 1u)) << name;
        EXPECT_EQ(M().Interaction, QRKWFactorMethodWnd::kIdle) << name;
    }
}

// Widgets that report a change in one frame make one commit tagged by the
// last in poll order; commits of one widget in a row make one undo step.
TEST_F(MethodProcessTest, WidgetChangesMergeIntoOneCommit) {
    EnterScene();
    QDXFactor& f = Bind("W", "Fill(0,0,1,1,0,255)");
    const uint32_t records = Records();
    const uint8_t alpha = f.Alpha;

    M().ColorWndPool[2].Changed = true;
    M().EditWnd1Pool[3].Changed = 1;
    M().HSVLWndPool[1].Changed = true;
    f.Alpha = 10;
    Frames(1);
    EXPECT_EQ(Records(), records + 1);
    EXPECT_EQ(NewestTag(), "ewnd1[3]") << "the field polled last";
    EXPECT_FALSE(M().ColorWndPool[2].Changed);
    EXPECT_EQ(M().EditWnd1Pool[3].Changed, 0);
    EXPECT_FALSE(M().HSVLWndPool[1].Changed);

    for (uint8_t v : {20, 30}) {
        f.Alpha = v;
        M().EditWnd1Pool[3].Changed = 1;
        Frames(1);
    }
    EXPECT_EQ(Records(), records + 1) << "the same field merges";
    M().EditWnd2Pool[1].Changed = 1;
    Frames(1);
    EXPECT_EQ(Records(), records + 2);
    EXPECT_EQ(NewestTag(), "ewnd2[1]");
    f.Alpha = 40;
    M().EditWnd1Pool[3].Changed = 1;
    Frames(1);
    EXPECT_EQ(Records(), records + 3) << "another widget in between starts a new step";

    ASSERT_TRUE(scene->Undo());
    ASSERT_TRUE(scene->Undo());
    ASSERT_TRUE(scene->Undo());
    EXPECT_EQ(scene->methodWnd.Factor()->Alpha, alpha) << "one undo for the merged run";
}

// The value drag at each zoom and sensitivity: every frame the push of the
// cursor is consumed in whole steps of s screen pixels, each moving the factor
// by u sixteenths; the rest stays on the cursor for the next frame.
TEST_F(MethodProcessTest, ValueDragFollowsTheFormula) {
    EnterScene();
    int32_t n = 0;
    for (const bool sixteenths : {true, false}) {
        for (const int32_t zoom : {100, 200, 800}) {
            for (int32_t sensitivity = 0; sensitivity < 4; ++sensitivity) {
                const bool quarter = (sensitivity & 1) != 0, eighth = (sensitivity & 2) != 0;
                const std::string name = std::string(sixteenths ? "kind 1" : "kind 201") + " at " +
                                         std::to_string(zoom) + " %, sensitivity " + std::to_string(sensitivity);
                const std::string object = "D" + std::to_string(++n);
                QDXFactor& f = Bind(object.c_str(), sixteenths ? "DiagramA(0,0,qdxpath(Line(16,16)))"
                                                             : "Fill(0,0,1,1,0,255)");
                scene->zoom = zoom;
                scene->detailCtrl = quarter ? 1 : 0;
                scene->detailCtrl2 = eighth ? 1 : 0;
                shell.cursor.x = 700;
                shell.cursor.y = 500;
                const int32_t x0 = f.X1, y0 = f.Y1;
                const uint32_t records = Records();

                MethodAt(185, 15);
                Down();
                ASSERT_EQ(M().Interaction, QRKWFactorMethodWnd::kValueDragByMouse) << name;
                EXPECT_EQ(shell.busy, 1) << name;
                EXPECT_EQ(shell.cursor.hidden, 1) << name;
                ASSERT_EQ(shell.cursor.x, QRKWFactorMethodWnd::kPinX) << name;

                const int64_t m = quarter && eighth ? 16 : eighth ? 8 : quarter ? 4 : 1;
                int64_t s = zoom * m / 100;
                if (sixteenths) s /= 16;
                s = std::max<int64_t>(s, 1);
                const int64_t u = std::max<int64_t>((1600 / zoom) / m, sixteenths ? 1 : 16);
                int64_t ex = x0, ey = y0;
                for (int32_t frame = 0; frame < 40; ++frame) {
                    shell.cursor.x += (frame * 7) % 11 - 3;
                    shell.cursor.y += (frame * 5) % 9 - 4;
                    const int64_t cx = (shell.cursor.x - QRKWFactorMethodWnd::kPinX) / s;
                    const int64_t cy = (shell.cursor.y - QRKWFactorMethodWnd::kPinY) / s;
                    const int64_t expectX = shell.cursor.x - cx * s, expectY = shell.cursor.y - cy * s;
                    ex += sixteenths ? cx * u : cx * u / 16;
                    ey += sixteenths ? cy * u : cy * u / 16;
                    Frames(1);
                    ASSERT_EQ(f.X1, ex) << name << ", frame " << frame;
                    ASSERT_EQ(f.Y1, ey) << name << ", frame " << frame;
                    ASSERT_EQ(shell.cursor.x, expectX) << name << ": only whole steps are taken back";
                    ASSERT_EQ(shell.cursor.y, expectY) << name;
                }
                Up();
                EXPECT_EQ(M().Interaction, QRKWFactorMethodWnd::kIdle) << name;
                EXPECT_EQ(shell.busy, 0) << name;
                EXPECT_EQ(shell.cursor.hidden, 0) << name;
                EXPECT_EQ(shell.cursor.x, 700) << name << ": back where the drag began";
                EXPECT_EQ(shell.cursor.y, 500) << name;
                EXPECT_LE(Records(), records + 1) << name << ": the whole drag is one undo step";
                if (ex != x0 || ey != y0) {
                    EXPECT_EQ(NewestTag(), "facmove") << name;
                }
            }
        }
    }
    scene->detailCtrl = scene->detailCtrl2 = 0;
}

// The drag's moves keep the edit cache prepared for the factor (they change
// nothing else), and what the draw area shows after them is the full render
// of the moved object: the cache stands for the factors before and after the
// dragged one, not for the dragged one itself.
TEST_F(MethodProcessTest, ValueDragKeepsTheEditCacheAndDrawsTheMovedFactor) {
    EnterScene();
    // A base factor before the circle and an opaque square after it, over
    // the circle's path, so that a stale cache or a missed move shows.
    QDXObject* object = Attach("C", "Fill(0,0,64,64,ffffff,255),Circle(320,512,160,ff0000,255),"
                                    "Fill(30,26,8,12,0000ff,255)");
    ASSERT_NE(object, nullptr);
    scene->factorWnd.SelectFactor(1);
    Frames(2);
    QDXFactor& circle = F();
    ASSERT_EQ(&circle, object->Factors.GetAt(1));
    ASSERT_EQ(scene->document.EditedFactor, &circle);
    ASSERT_TRUE(object->CacheActive);
    const uint32_t layers = object->CacheSprites.GetCount();

    PressDragBox();
    ASSERT_EQ(M().Interaction, QRKWFactorMethodWnd::kValueDragByMouse);
    for (int32_t frame = 0; frame < 6; ++frame) {
        shell.cursor.x += 5;
        shell.cursor.y += frame % 2;
        Frames(1);
        EXPECT_TRUE(object->CacheActive) << "frame " << frame;
        EXPECT_EQ(object->CacheEditIndex, 1) << "frame " << frame;
        EXPECT_EQ(object->CacheSprites.GetCount(), layers) << "frame " << frame;
    }
    Up();
    // Past the detail pass that follows a provisional render.
    Frames(QRKWDrawWnd::kDetailFrame + 2);
    ASSERT_TRUE(scene->drawWnd.errorText.IsEmpty());
    ASSERT_NE(circle.X1, 320) << "the drag moved the circle";

    // The same object, moved circle and all, drawn in full in a document of
    // its own.
    CStr_base<16384> text;
    ASSERT_TRUE(object->WriteText(text));
    CQDXCtrl twinDocument;
    ASSERT_TRUE(twinDocument.AddObjectFromText("C", text.GetText()));
    QDXObject* twin = twinDocument.FindObject("C", nullptr, "");
    ASSERT_NE(twin, nullptr);
    ASSERT_TRUE(twin->Render(false, nullptr));
    ASSERT_EQ(object->Canvas.GetWidth(), 64);
    ASSERT_EQ(object->Canvas.GetHeight(), 64);
    int32_t differing = 0;
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) differing += *object->Canvas.PixelAt(x, y) != *twin->Canvas.PixelAt(x, y);
    EXPECT_EQ(differing, 0);
}

// Arrow keys during the drag step by one screen pixel's worth, shaped by
// Shift and Ctrl, and make the mouse motion count no more.
TEST_F(MethodProcessTest, ArrowKeysDuringTheDrag) {
    struct Case {
        const char* name;
        bool sixteenths;
        bool shift, ctrl;
        int32_t delta;
    };
    // At 300 %: 1600 / 300 = 5 sixteenths.
    const Case cases[] = {
        {"kind 1", true, false, false, 5},      {"kind 1, Shift", true, true, false, 1},
        {"kind 1, Ctrl", true, false, true, 80}, {"kind 201", false, false, false, 1},
        {"kind 201, Shift", false, true, false, 1}, {"kind 201, Ctrl", false, false, true, 5},
    };
    EnterScene();
    int32_t n = 0;
    for (const Case& c : cases) {
        const std::string object = "A" + std::to_string(++n);
        QDXFactor& f = Bind(object.c_str(), c.sixteenths ? "DiagramA(0,0,qdxpath(Line(16,16)))"
                                                         : "Fill(0,0,1,1,0,255)");
        scene->zoom = 300;
        const int32_t x0 = f.X1;
        MethodAt(185, 15);
        Down();
        ASSERT_EQ(M().Interaction, QRKWFactorMethodWnd::kValueDragByMouse) << c.name;
        if (c.shift) KeyDown(kVkShift);
        if (c.ctrl) KeyDown(kVkControl);
        Key(kVkRight);
        if (c.ctrl) KeyUp(kVkControl);
        if (c.shift) KeyUp(kVkShift);
        EXPECT_EQ(M().Interaction, QRKWFactorMethodWnd::kValueDragByKeys) << c.name;
        shell.cursor.x += 40;
        Frames(1);
        EXPECT_EQ(f.X1 - x0, c.delta) << c.name;
        Up();
        EXPECT_EQ(shell.busy, 0) << c.name;
    }
}

// The drag and the text edit give the busy count and the cursor back however
// they end: the focus lost, the interaction dropped, the editor destroyed.
TEST_F(MethodProcessTest, InteractionsGiveTheCursorAndBusyCountBack) {
    EnterScene();
    Bind("B", "Fill(0,0,1,1,0,255)");
    shell.cursor.x = 10;
    shell.cursor.y = 20;

    MethodAt(185, 15);
    Down();
    ASSERT_EQ(M().Interaction, QRKWFactorMethodWnd::kValueDragByMouse);
    scene->rootWnd.SetFocus();
    Frames(1);
    EXPECT_EQ(M().Interaction, QRKWFactorMethodWnd::kIdle) << "the focus went elsewhere";
    EXPECT_EQ(shell.busy, 0);
    EXPECT_EQ(shell.cursor.hidden, 0);
    EXPECT_EQ(shell.cursor.x, 10);
    Up();

    MethodAt(185, 15);
    Down();
    ASSERT_EQ(shell.busy, 1);
    M().DropInteraction();
    EXPECT_EQ(shell.busy, 0);
    EXPECT_EQ(shell.cursor.hidden, 0);
    Up();

    ASSERT_TRUE(M().BeginTextEdit(40, 156));
    EXPECT_EQ(shell.busy, 1);
    EXPECT_TRUE(M().TextEdit.IsVisible());
    EXPECT_FALSE(M().BeginTextEdit(40, 156)) << "one interaction at a time";
    scene->rootWnd.SetFocus();
    Frames(1);
    EXPECT_EQ(M().Interaction, QRKWFactorMethodWnd::kIdle);
    EXPECT_FALSE(M().TextEdit.IsVisible());
    EXPECT_EQ(shell.busy, 0);

    // Destroyed in the middle of both kinds of interaction.
    MethodAt(185, 15);
    Down();
    ASSERT_EQ(shell.busy, 1);
    ASSERT_EQ(shell.cursor.hidden, 1);
    scene.reset();
    EXPECT_EQ(shell.busy, 0);
    EXPECT_EQ(shell.cursor.hidden, 0);
}

// While the palette editor is open neither clicks nor keys reach the factor.
TEST_F(MethodProcessTest, ThePaletteEditorMakesTheEditorInert) {
    EnterScene();
    QDXFactor& f = Bind("P", "DiagramA(0,0,qdxpath(Line(16,16)))");
    scene->paletteWnd.ShowWindow(true);
    scene->paletteWnd.SetFocus();
    if (!scene->paletteWnd.IsShown()) GTEST_SKIP() << "the palette editor cannot be shown here";
    const uint32_t records = Records();
    MethodClick(100, 15);
    // The click took the focus away, which closes the palette editor: open
    // it again for the key.
    scene->paletteWnd.ShowWindow(true);
    scene->paletteWnd.SetFocus();
    Key(' ');
    EXPECT_EQ(M().Interaction, QRKWFactorMethodWnd::kIdle);
    EXPECT_EQ(f.Path.GetCount(), 1u);
    EXPECT_EQ(Records(), records);
    scene->paletteWnd.ShowWindow(false);
}

}  // namespace
}  // namespace editortest
