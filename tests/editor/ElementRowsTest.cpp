// The element rows of the method editor: where a path step starts, adding
// and stepping through steps, closing a sub-path, snapping, and the bounds
// and selection rules of gradient points and target entries.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/method/ClickTargets.h"
#include "editor/panels/PanelLists.h"
#include "tests/editor/MethodTestSupport.h"
#include "tests/editor/ShapeSamples.h"

namespace editortest {
namespace {

constexpr char16_t kListFullText[] = u"これ以上ファクター内に要素を増やせません。";
constexpr uint8_t kVkComma = 0xBC;
constexpr uint8_t kVkPeriod = 0xBE;

class ElementRowsTest : public MethodSceneTest {
protected:
    // The bottom of the element list, which the buttons under it follow.
    int32_t PathBottom() { return M().RowList.GetHeight() + 80; }  // kind 1
    int32_t ListBottom() { return M().RowList.GetY() + M().RowList.GetHeight(); }
    // The centre of a target at the list bottom `b`.
    void ClickTarget(MethodTarget id, int32_t b) {
        const MethodClickTarget& t = GetMethodClickTarget(id);
        const int32_t origin = t.base == TargetBase::kFromListBottom ? b : 0;
        MethodClick((t.left + t.right) / 2, origin + (t.top + t.bottom) / 2);
    }
    static std::vector<int32_t> Point(const QDXPath& step) { return {step.X, step.Y}; }
    static std::string Text(QDXFactor& f) {
        CStr_base<1024> out;
        EXPECT_TRUE(f.WriteText(out));
        return out.GetText();
    }
};

// A step starts where the last drawing step before it ended; a Return goes
// back to where that step started, Tip and Separator leave the point alone.
TEST_F(ElementRowsTest, WhereTheSelectedStepStarts) {
    struct Case {
        const char* steps;
        int32_t selected;
        int32_t previous;
    };
    const Case cases[] = {
        {"Line(16,0),Line(32,0),Return,Line(48,0)", 3, 0},
        {"Line(16,0),Line(32,0),Tip,Line(48,0)", 3, 1},
        {"Line(16,0),Separator,Line(48,0)", 2, 0},
        {"Return,Line(16,0)", 1, -1},
        {"Line(16,0),Line(32,0)", 0, -1},
        {"Line(16,0),Line(32,0),Line(48,0),Return,Return,Line(64,0)", 5, 1},
    };
    EnterScene();
    int32_t n = 0;
    for (const Case& c : cases) {
        const std::string name = "S" + std::to_string(++n);
        Bind(name.c_str(), std::string("DiagramA(0,0,qdxpath(") + c.steps + "))");
        SelectElement(c.selected);
        EXPECT_EQ(M().PreviousDrawStepIndex(), c.previous) << c.steps;
    }
}

// The buttons under a path's step list are measured from the list's bottom:
// its height plus the fixed top of the kind's list. A button found there
// works for every path kind.
TEST_F(ElementRowsTest, PathButtonsFollowEachKindsListTop) {
    const struct {
        uint32_t kind;
        int32_t top;
    } kinds[] = {{1, 80}, {11, 105}, {101, 178}, {111, 203}};
    EnterScene();
    for (const auto& k : kinds) {
        const std::string name = "K" + std::to_string(k.kind);
        QDXFactor& f = Bind(name.c_str(), ShapeSampleText(k.kind, "qdxpath(Line(16,0),Line(32,0))"));
        ASSERT_EQ(f.Kind, k.kind);
        SelectElement(1);
        ClickTarget(MethodTarget::kPathAppend, M().RowList.GetHeight() + k.top);
        EXPECT_EQ(f.Path.GetCount(), 3u) << k.kind;
    }
}

// A new Line starts and ends where its place in the path starts; it is
// selected and committed as a step of its own.
TEST_F(ElementRowsTest, AppendAndInsertStartAtThePathsCurrentPoint) {
    struct Case {
        const char* steps;
        int32_t insertAfter;  // -2: append
        int32_t at;
        std::vector<int32_t> point;
    };
    const Case cases[] = {
        {"Line(160,320)", -2, 1, {160, 320}},
        {"Line(160,320),Line(480,0),Return", -2, 3, {160, 320}},
        {"Line(16,0),Line(32,0)", 0, 1, {16, 0}},
        {"Line(16,0),Line(32,0)", -1, 0, {8, 8}},  // before every step: the start point
    };
    EnterScene();
    int32_t n = 0;
    for (const Case& c : cases) {
        const std::string name = "A" + std::to_string(++n);
        QDXFactor& f = Bind(name.c_str(), std::string("DiagramA(8,8,qdxpath(") + c.steps + "))");
        const uint32_t count = f.Path.GetCount();
        const uint32_t records = Records();
        ASSERT_TRUE(c.insertAfter == -2 ? M().AppendPathStep() : M().InsertPathStepAfter(c.insertAfter)) << c.steps;
        ASSERT_EQ(f.Path.GetCount(), count + 1) << c.steps;
        const QDXPath& step = *f.Path.GetAt(uint32_t(c.at));
        EXPECT_EQ(step.Type, QDXPath::kLine) << c.steps;
        EXPECT_EQ(Point(step), c.point) << c.steps;
        EXPECT_EQ((std::vector<int32_t>{step.X2, step.Y2}), c.point) << c.steps << ": the second point too";
        EXPECT_EQ(M().SelectedRow, c.at) << c.steps;
        EXPECT_EQ(Records(), records + 1) << c.steps;
        EXPECT_EQ(NewestTag(), "") << c.steps;
    }
    // A place beyond the steps inserts nothing.
    QDXFactor& f = Bind("A9", "DiagramA(8,8,qdxpath(Line(16,0)))");
    EXPECT_FALSE(M().InsertPathStepAfter(5));
    EXPECT_FALSE(M().InsertPathStepAfter(-2));
    EXPECT_EQ(f.Path.GetCount(), 1u);
}

// A path keeps to the number of steps a document may hold.
TEST_F(ElementRowsTest, AFullPathRefusesAnotherStep) {
    EnterScene();
    QDXFactor& f = Bind("F", "DiagramA(0,0,qdxpath(Line(16,0)))");
    while (f.Path.GetCount() < kMaxPathNodesPerFactor) ASSERT_TRUE(f.Path.AddNew()->ParseText("Line(16,0)"));
    const size_t boxes = Boxes().size();
    const uint32_t records = Records();
    EXPECT_FALSE(M().AppendPathStep());
    SelectElement(3);
    Key(' ');
    EXPECT_EQ(f.Path.GetCount(), kMaxPathNodesPerFactor);
    EXPECT_EQ(Records(), records);
    ASSERT_EQ(Boxes().size(), boxes + 2);
    EXPECT_EQ(Boxes().back(), kListFullText);
}

// "," and "." step through the steps and wrap round only a closed path.
TEST_F(ElementRowsTest, CommaAndPeriodWrapOnlyOnClosedPaths) {
    struct Case {
        bool closed;
        int32_t selected;
        uint8_t key;
        int32_t expected;
    };
    const Case cases[] = {
        {true, 0, kVkComma, 2},  {false, 0, kVkComma, 0},  {true, 2, kVkPeriod, 0}, {false, 2, kVkPeriod, 2},
        {false, 1, kVkComma, 0}, {false, 1, kVkPeriod, 2},
    };
    EnterScene();
    int32_t n = 0;
    for (const Case& c : cases) {
        const std::string name = "W" + std::to_string(++n);
        Bind(name.c_str(), std::string("DiagramA(0,0,qdxpath(Line(160,0),Line(160,160),") +
                               (c.closed ? "Line(0,0)" : "Line(0,160)") + "))");
        SelectElement(c.selected);
        PressKey(c.key);
        EXPECT_EQ(M().SelectedRow, c.expected) << n;
    }
}

// Whatever selects a step (a pick in the list, the buttons, the keys, a new
// type) hands the selected step to the draw area, which flashes it in the
// trail. The draw area is left without a display mode, so that it shows
// nothing and no trail takes the step back before the test reads it.
TEST_F(ElementRowsTest, EverySelectedStepIsHandedToTheDrawArea) {
    struct Case {
        const char* name;
        int32_t selected;  // before the action
        std::function<void()> act;
        int32_t expected;  // the selected step afterwards
        bool edits = true;  // the path changes
    };
    const auto click = [this](MethodTarget id) { return [this, id] { ClickTarget(id, PathBottom()); }; };
    const Case cases[] = {
        {"a row picked in the list", 0,
         [this] {
             ASSERT_TRUE(M().RowList.GetList().SelectOnly(2));
             Frames(1);
         },
         2, false},
        {"a step added", 0, click(MethodTarget::kPathAppend), 4},
        {"a step inserted", 1, click(MethodTarget::kPathInsert), 2},
        {"moved up", 2, click(MethodTarget::kPathUp), 1},
        {"moved down", 1, click(MethodTarget::kPathDown), 2},
        {"the last step deleted", 3, click(MethodTarget::kPathDelete), 2},
        {"snapped to the nearest point", 1, [this] { PressKey('N'); }, 1},
        {"a new type", 2,
         [this] {
             ClickTarget(MethodTarget::kPathType, PathBottom());
             Pick(M().StepTypeList, QDXPath::kCircleCurve - 1);
         },
         2},
        {"\",\" steps back", 2, [this] { PressKey(kVkComma); }, 1, false},
    };
    EnterScene();
    QRKWSpriteIconList& modes = scene->modeWnd.modeList.GetList();
    ASSERT_TRUE(modes.SetSelected(modes.GetFirstSelected(), false));
    ASSERT_EQ(scene->modeWnd.GetDisplayMode(), -1);
    int32_t n = 0;
    for (const Case& c : cases) {
        const std::string name = "H" + std::to_string(++n);
        QDXFactor& f = Bind(name.c_str(), "DiagramA(0,0,qdxpath(Line(160,0),Line(320,0),Line(320,160),Line(0,160)))");
        SelectElement(c.selected);
        const std::string before = Text(f);
        scene->drawWnd.highlightedStep = -1;
        c.act();
        EXPECT_EQ(Text(f) != before, c.edits) << c.name;
        EXPECT_EQ(M().SelectedRow, c.expected) << c.name;
        EXPECT_EQ(scene->drawWnd.highlightedStep, c.expected) << c.name;
    }
}

// Closing moves the end of the selected step's sub-path onto its beginning,
// only when the sub-path has at least two steps after it and ends in a
// drawing step.
TEST_F(ElementRowsTest, CloseTheSubPath) {
    struct Case {
        const char* steps;
        int32_t selected;
        int32_t changed;  // the step moved, -1: none
        std::vector<int32_t> point;
    };
    const Case cases[] = {
        {"Line(160,0),Line(160,160),Line(16,16)", 2, 2, {8, 8}},
        {"Line(160,0),Line(16,16)", 0, 1, {8, 8}},
        {"Line(160,0)", 0, -1, {}},
        {"Jump(320,320),Line(16,16)", 1, -1, {}},
        {"Jump(320,320),Line(160,0),Line(16,16),Jump(0,0),Line(5,5)", 1, 2, {320, 320}},
        {"Line(160,0),Line(160,160),Return", 0, -1, {}},
    };
    EnterScene();
    int32_t n = 0;
    for (const Case& c : cases) {
        const std::string name = "C" + std::to_string(++n);
        QDXFactor& f = Bind(name.c_str(), std::string("DiagramA(8,8,qdxpath(") + c.steps + "))");
        std::vector<std::vector<int32_t>> before;
        for (const QDXPath* step : f.Path) before.push_back(Point(*step));
        const uint32_t records = Records();
        SelectElement(c.selected);
        ClickTarget(MethodTarget::kPathClose, PathBottom());
        for (uint32_t i = 0; i < f.Path.GetCount(); ++i) {
            const bool moved = int32_t(i) == c.changed;
            EXPECT_EQ(Point(*f.Path.GetAt(i)), moved ? c.point : before[i]) << c.steps << ", step " << i;
        }
        EXPECT_EQ(Records(), records + (c.changed >= 0 ? 1u : 0u)) << c.steps;
        if (c.changed >= 0) {
            EXPECT_EQ(NewestTag(), "close") << c.steps;
        }
    }
}

// B snaps the selected step's start, N its own point, each to the nearest
// other point of the object's paths within 64 screen pixels; a point exactly
// where the snapped one is does not count.
TEST_F(ElementRowsTest, SnappingToTheNearestPoint) {
    struct Case {
        const char* name;
        const char* other;
        uint8_t key;
        int32_t zoom;
        int32_t step;  // the step that moves (-1: the start point), -2: nothing
        std::vector<int32_t> point;
    };
    const Case cases[] = {
        {"N skips its own place", "DiagramA(320,0,qdxpath(Line(336,0)))", 'N', 100, 1, {336, 0}},
        {"N, only the path itself", "Fill(0,0,1,1,0,255)", 'N', 100, 1, {160, 0}},
        {"N beyond 64 screen pixels", "Fill(0,0,1,1,0,255)", 'N', 800, -2, {}},
        {"B moves the step before", "DiagramA(170,4,qdxpath(Line(900,900)))", 'B', 100, 0, {170, 4}},
        {"a ghost stands for its factor", "GhostFactor(\"G\",0)", 'N', 100, 1, {330, 0}},
    };
    EnterScene();
    ASSERT_TRUE(scene->document.AddObjectFromText("G", "Render(64,64,0,array(DiagramA(330,0,qdxpath(Line(1,1)))))"));
    int32_t n = 0;
    for (const Case& c : cases) {
        const std::string name = "N" + std::to_string(++n);
        QDXFactor& f = Bind(name.c_str(), std::string("DiagramA(0,0,qdxpath(Line(160,0),Line(320,0))),") + c.other);
        scene->zoom = c.zoom;
        std::vector<std::vector<int32_t>> before;
        for (const QDXPath* step : f.Path) before.push_back(Point(*step));
        const uint32_t records = Records();
        SelectElement(1);
        PressKey(c.key);
        for (uint32_t i = 0; i < f.Path.GetCount(); ++i)
            EXPECT_EQ(Point(*f.Path.GetAt(i)), int32_t(i) == c.step ? c.point : before[i]) << c.name << ", step " << i;
        EXPECT_EQ(Records(), records + (c.step == -2 ? 0u : 1u)) << c.name;
    }
    scene->zoom = 100;
}

// M copies the nearest segment onto the selected one; a segment matched
// backwards runs the other way with its turning inverted, so a curve keeps
// its bulge on the same side.
TEST_F(ElementRowsTest, NearMatchCopiesTheSegment) {
    struct Case {
        const char* name;
        const char* other;
        std::vector<int32_t> start;  // step 0's point afterwards
        std::vector<int32_t> end;
        bool curveFlag;
    };
    const Case cases[] = {
        {"same direction", "DiagramA(164,0,qdxpath(CircleCurve(476,0,320,80,t)))", {164, 0}, {476, 0}, true},
        {"reversed", "DiagramA(476,0,qdxpath(CircleCurve(164,0,320,80,t)))", {164, 0}, {476, 0}, false},
        // The smallest sum of both ends' distances wins, not the nearest
        // start: one segment starts on the selected one's start, another
        // nearly does, both end far off.
        {"smallest sum", "DiagramA(160,0,qdxpath(Line(160,600))),DiagramA(164,0,qdxpath(CircleCurve(476,0,320,80,t))),"
                         "DiagramA(160,2,qdxpath(Line(900,0)))",
         {164, 0}, {476, 0}, true},
    };
    EnterScene();
    int32_t n = 0;
    for (const Case& c : cases) {
        const std::string name = "R" + std::to_string(++n);
        QDXFactor& f = Bind(name.c_str(), std::string("DiagramA(0,0,qdxpath(Line(160,0),Line(480,0))),") + c.other);
        SelectElement(1);
        PressKey('M');
        const QDXPath& step = *f.Path.GetAt(1);
        EXPECT_EQ(Point(*f.Path.GetAt(0)), c.start) << c.name;
        EXPECT_EQ(step.Type, QDXPath::kCircleCurve) << c.name;
        EXPECT_EQ(Point(step), c.end) << c.name;
        EXPECT_EQ((std::vector<int32_t>{step.X2, step.Y2}), (std::vector<int32_t>{320, 80})) << c.name;
        EXPECT_EQ(step.CurveFlag, c.curveFlag) << c.name;
        EXPECT_EQ(NewestTag(), "nearmatch") << c.name;
    }
}

// Ctrl held while adding copies the entry selected in the list; without it
// the new entry is blank.
TEST_F(ElementRowsTest, TargetEntryCopiedWithCtrl) {
    EnterScene();
    QDXFactor& f = Bind("T", "TargetList(FTI(\"a\",\"b\",\"c\",\"d\"))");
    ASSERT_EQ(f.Kind, uint32_t(QDXFactor::kTargetList));
    // The entry's row, laid out by hand while target lists have no layout.
    if (M().RowList.GetList().GetRowCount() == 0) AddTextRow(M().RowList.GetList(), "a", 21, 150, -1);
    SelectElement(0);

    KeyDown(kVkControl);
    EXPECT_TRUE(M().CopyOnAdd);
    ClickTarget(MethodTarget::kTargetAdd, ListBottom());
    LetGo(kVkControl);
    EXPECT_FALSE(M().CopyOnAdd);
    ASSERT_EQ(f.Targets.GetCount(), 2u);
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_STREQ(f.Targets.GetAt(1)->Names[k].GetText(), f.Targets.GetAt(0)->Names[k].GetText()) << k;

    ClickTarget(MethodTarget::kTargetAdd, ListBottom());
    ASSERT_EQ(f.Targets.GetCount(), 3u);
    EXPECT_TRUE(f.Targets.GetAt(2)->Names[0].IsEmpty()) << "a blank entry without Ctrl";
}

// Deleting needs a selected element: an empty list or no selection does
// nothing (and does not fail); the lists keep to the reader's bounds.
TEST_F(ElementRowsTest, DeletingWithoutASelectionAndFullLists) {
    EnterScene();
    QDXFactor& targets = Bind("T", "TargetList(FTI(\"a\",\"b\",\"c\",\"d\"))");
    uint32_t records = Records();
    SelectElement(-1);
    ClickTarget(MethodTarget::kTargetDelete, ListBottom());
    EXPECT_EQ(targets.Targets.GetCount(), 1u);
    SelectElement(0);
    ClickTarget(MethodTarget::kTargetDelete, ListBottom());
    EXPECT_EQ(targets.Targets.GetCount(), 0u);
    ClickTarget(MethodTarget::kTargetDelete, ListBottom());
    EXPECT_EQ(Records(), records + 1);

    while (targets.Targets.GetCount() < kMaxTargetsPerFactor) targets.Targets.AddNew()->Clear();
    size_t boxes = Boxes().size();
    ClickTarget(MethodTarget::kTargetAdd, ListBottom());
    ClickTarget(MethodTarget::kTargetInsert, ListBottom());
    EXPECT_EQ(targets.Targets.GetCount(), kMaxTargetsPerFactor);
    ASSERT_EQ(Boxes().size(), boxes + 2);
    EXPECT_EQ(Boxes().back(), kListFullText);

    QDXFactor& gradient = Bind("G", "MixGradation(0,0,100,100,P40010000#80,array(mixgradinfo(50,50,0,40,1,1,1,1,1,"
                                    "0,0,0,1,MIX)))");
    ASSERT_EQ(gradient.Kind, 504u);
    ASSERT_EQ(gradient.GradationCount, 1u);
    records = Records();
    SelectElement(-1);
    ClickTarget(MethodTarget::kGradientDelete, ListBottom());
    EXPECT_EQ(gradient.GradationCount, 1u);
    SelectElement(0);
    ClickTarget(MethodTarget::kGradientDelete, ListBottom());
    EXPECT_EQ(gradient.GradationCount, 0u);
    ClickTarget(MethodTarget::kGradientDelete, ListBottom());
    EXPECT_EQ(gradient.GradationCount, 0u);
    EXPECT_EQ(Records(), records + 1);

    // A new point is opaque black at full weight, with no palette word.
    ClickTarget(MethodTarget::kGradientAdd, ListBottom());
    ASSERT_EQ(gradient.GradationCount, 1u);
    const MixGradationPoint& p = gradient.GradationPoints.GetBuffer()[0];
    EXPECT_EQ(p.alpha, 255.0);
    EXPECT_EQ(p.red, 0.0);
    EXPECT_EQ(p.scaleUp, 1.0);
    EXPECT_EQ(p.strength, 1.0);
    EXPECT_EQ(p.mode, 0);
    EXPECT_EQ(*gradient.GradationColors.GetAt(0), 0u);
    EXPECT_EQ(M().SelectedRow, 0);
}

// The point's colour popup is bound to the point's palette word: undo (the
// menu's, which the popup does not keep from acting) reads the factor again,
// its point list replaced, and the popup closes, unbound, rather than staying
// on the list that is gone.
TEST_F(ElementRowsTest, UndoClosesThePointColourPopup) {
    EnterScene();
    QDXFactor& gradient = Bind("G", "MixGradation(0,0,100,100,ff,array(mixgradinfo(50,50,0,40,1,1,1,1,255,"
                                    "0,0,0,1,MIX)))");
    ClickTarget(MethodTarget::kGradientAdd, ListBottom());
    ASSERT_EQ(gradient.GradationCount, 2u);
    ClickTarget(MethodTarget::kGradientPointColor, ListBottom());
    QRKWColorWnd& popup = M().ColorWndPool[6];
    ASSERT_TRUE(popup.IsShown());
    ASSERT_EQ(popup.BoundRef, gradient.GradationColors.GetAt(1));
    ASSERT_TRUE(scene->Undo());
    EXPECT_EQ(gradient.GradationCount, 1u);
    EXPECT_FALSE(popup.IsShown());
    EXPECT_EQ(popup.BoundColor, nullptr);
    EXPECT_EQ(popup.BoundRef, nullptr);
}

// Every target lies inside the editor's width and the table lists each
// target once, in the order the frame tests them.
TEST(MethodClickTargets, TheTableIsWellFormed) {
    for (uint32_t i = 0; i < kMethodClickTargetCount; ++i) {
        const MethodClickTarget& t = kMethodClickTargets[i];
        EXPECT_EQ(uint32_t(t.id), i);
        EXPECT_LE(t.left, t.right) << i;
        EXPECT_LE(t.top, t.bottom) << i;
        EXPECT_GE(t.left, 0) << i;
        EXPECT_LT(t.right, 200) << i;
    }
    EXPECT_TRUE(HitsMethodTarget(MethodTarget::kPathAppend, 5, 300, 300));
    EXPECT_TRUE(HitsMethodTarget(MethodTarget::kPathAppend, 49, 324, 300));
    EXPECT_FALSE(HitsMethodTarget(MethodTarget::kPathAppend, 50, 310, 300));
    EXPECT_FALSE(HitsMethodTarget(MethodTarget::kPathAppend, 20, 325, 300));
}

}  // namespace
}  // namespace editortest
