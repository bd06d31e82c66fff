// The path popup of the method editor: opened on a path factor, driven
// through its fields' bound values and change flags and through clicks on
// its mirror boxes and close button.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/model/QDXFactor.h"
#include "tests/editor/EditorTestSupport.h"

namespace {

using editortest::EditorSceneTest;

// Angles given to the popup are in radians, so kPi / 2 is a quarter turn and kPi a half turn.
constexpr double kPi = 3.141592653589793;

// One path step as the tests write and read it; the defaulted equality lets whole vectors of steps
// be compared, curve flags included.
struct Node {
    int32_t type;
    int32_t x, y, x2, y2;
    bool curve;
    bool operator==(const Node&) const = default;
};
constexpr int32_t L = QDXPath::kLine;
constexpr int32_t C = QDXPath::kCircleCurve;
// A line step; its unused second point rides along with the point, as every
// second point is turned with it.
constexpr Node Ln(int32_t x, int32_t y) { return Node{L, x, y, x, y, false}; }

class VectorExCtrlWndTest : public EditorSceneTest {
protected:
    void SetUp() override {
        EditorSceneTest::SetUp();
        Enter();
        Frames(2);
        master = scene->GetCurrentObject();
        ASSERT_NE(master, nullptr);
        // The appended Diagram factor is taken at index 1, the index Open binds; index 0 is the
        // other factor, which the last test binds to end the popup.
        ASSERT_TRUE(master->AppendFactor("Diagram(0,0,0,qdxpath(Line(1,1)))"));
        factor = master->Factors.GetAt(1);
    }
    QRKWVectorExCtrlWnd& ex() { return scene->methodWnd.ExCtrl; }

    // Replaces the factor's start point (X1, Y1) and all of its steps, each enabled, so that the
    // popup saves this path on the next Open.
    void SetPath(int32_t sx, int32_t sy, const std::vector<Node>& nodes) {
        factor->X1 = sx;
        factor->Y1 = sy;
        factor->Path.RemoveAll();
        for (const Node& n : nodes) {
            QDXPath* p = factor->Path.AddNew();
            p->Type = n.type;
            p->X = n.x;
            p->Y = n.y;
            p->X2 = n.x2;
            p->Y2 = n.y2;
            p->CurveFlag = n.curve;
            p->Enabled = true;
        }
    }
    std::vector<Node> Path() const {
        std::vector<Node> out;
        for (const QDXPath* p : factor->Path) out.push_back(Node{p->Type, p->X, p->Y, p->X2, p->Y2, p->CurveFlag});
        return out;
    }
    // SelectedRow picks the node the second group turns around: in the cases below row 0 gives F =
    // -1, the start point, and row r gives node r - 1. The frame after Open paints the popup.
    void Open(int32_t selectedRow = 0) {
        ASSERT_TRUE(scene->Bind(master, 1));
        scene->methodWnd.SelectedRow = selectedRow;
        ASSERT_TRUE(ex().Open(factor));
        Frames(1);
    }
    // The user changes the settings: the bound values and a field's flag.
    void Apply(double angle1, double scale1, double angle2 = 0, double scale2 = 1) {
        ex().Angle1 = angle1;
        ex().Scale1 = scale1;
        ex().Angle2 = angle2;
        ex().Scale2 = scale2;
        // Only ScaleField1's flag is raised, yet the rebuild uses all four values, as the
        // second-group cases show with angle2 alone set.
        ex().ScaleField1.Changed = 1;
        Frames(1);
    }
    // A click at (x, y) of the popup.
    void Click(int32_t x, int32_t y) {
        tagPOINT at{};
        ASSERT_TRUE(ex().GetScreenPos(&at));
        window.cursorX = at.x + x;
        window.cursorY = at.y + y;
        // The cursor position is packed as in a button message, y in the high 16 bits and x in the
        // low, so (300, 200) becomes 200 << 16 | 300.
        const uintptr_t where = (uintptr_t(window.cursorY) << 16) | uintptr_t(window.cursorX);
        window.Send(platform::WM_LBUTTONDOWN, 1, where);
        Frames(1);
        window.Send(platform::WM_LBUTTONUP, 0, where);
        Frames(1);
    }

    QDXObject* master = nullptr;
    QDXFactor* factor = nullptr;
};

TEST_F(VectorExCtrlWndTest, OpeningSavesThePathAndResetsTheSettings) {
    SetPath(40, -24, {Ln(160, 0), {C, 0, 160, 80, 80, true}});
    Open();
    EXPECT_TRUE(ex().IsShown());
    EXPECT_EQ(ex().redraw, 0) << "painted on the drawing frame";
    // busy is 1 while the popup is open and back to 0 once it closes, by focus loss, its close
    // button or another factor being bound.
    EXPECT_EQ(shell.busy, 1);
    // Coordinates are shown divided by 16: 40 / 16 = 2.5 and -24 / 16 = -1.5.
    EXPECT_STREQ(ex().ReferenceField.ValueText1.GetText(), "2.5") << "the start point in pixels";
    EXPECT_STREQ(ex().ReferenceField.ValueText2.GetText(), "-1.5");
    EXPECT_FALSE(ex().Open(factor)) << "refused while open";
    EXPECT_EQ(shell.busy, 1);

    Apply(kPi / 6, 2);
    ex().FlipX1 = 1;
    // The root window takes the focus; the scale popup test notes that the draw area taking it
    // would keep this popup open.
    scene->wndMgr.SetFocusWindow(&scene->rootWnd);
    Frames(1);
    EXPECT_FALSE(ex().IsShown()) << "the focus left the popup and the draw area";
    EXPECT_FALSE(ex().IsVisible());
    EXPECT_EQ(shell.busy, 0);

    // Reopening starts from the path as it is now, with fresh settings.
    const std::vector<Node> now = Path();
    Open();
    EXPECT_EQ(ex().Angle1, 0);
    EXPECT_EQ(ex().Scale1, 1);
    EXPECT_EQ(ex().FlipX1, 0);
    EXPECT_STREQ(ex().AngleField1.ValueText.GetText(), "0");
    EXPECT_STREQ(ex().ScaleField1.ValueText.GetText(), "1");
    EXPECT_STREQ(ex().ScaleField2.ValueText.GetText(), "1");
    // Apply(0, 1) rebuilds from the saved copy, so the path equals now only if the reopening saved
    // the path as already turned, not the first opening's copy.
    Apply(0, 1);
    EXPECT_EQ(Path(), now) << "the saved copy is the path as reopened";
}

TEST_F(VectorExCtrlWndTest, EveryRebuildStartsFromTheSavedCopy) {
    const std::vector<Node> original = {Ln(160, 0), {C, 33, 47, -5, 91, false}, Ln(-77, 13)};
    SetPath(16, 16, original);
    Open();
    Apply(kPi / 6, 1);
    ASSERT_NE(Path(), original);
    // Each rebuild transforms the saved copy rather than the current path, so the rounding of the
    // 30-degree result does not carry into this one.
    Apply(0, 1);
    EXPECT_EQ(Path(), original) << "30 degrees and back to 0 is the path as opened";
    EXPECT_EQ(factor->X1, 16);

    // A quarter turn around the start point is exact.
    Apply(kPi / 2, 1);
    // The turn maps each offset (dx, dy) from the start point to (-dy, dx); the offset added back
    // to the start (16, 16) gives (32, 160).
    EXPECT_EQ(Path()[0], Ln(32, 160)) << "(144, -16) from the start point becomes (16, 144)";
    // Scale 0 puts every point on the reference point.
    Apply(kPi / 5, 0);
    // The reference point here is still the start point (16, 16), as the reference field showed on
    // opening, and the second points collapse onto it too.
    for (const Node& n : Path()) {
        EXPECT_EQ(n.x, 16);
        EXPECT_EQ(n.y, 16);
        EXPECT_EQ(n.x2, 16);
        EXPECT_EQ(n.y2, 16);
    }
    // Each rebuild is committed: the method editor keeps the factor's new
    // text for the next record.
    ASSERT_FALSE(scene->UndoJournal().IsEmpty());
    // The factor's current text, compared with what the method editor keeps as the text before the
    // next change.
    CStr_base<1024> text;
    ASSERT_TRUE(factor->WriteText(text));
    EXPECT_STREQ(scene->methodWnd.BeforeText.GetText(), text.GetText());
}

TEST_F(VectorExCtrlWndTest, MirrorsFlipTheCurvesAndAHalfTurnRestoresThem) {
    SetPath(0, 0, {Ln(32, 16), {C, 64, 48, 40, 20, true}, {C, 80, 0, 60, 10, false}});
    Open();
    // The reference point is set directly; the mirrors act about it rather than about the start
    // point.
    ex().ReferenceX = 16;
    ex().ReferenceY = 8;
    // Each x becomes 2 * 16 - x, so 32 goes to 0 and the start point 0 to 32; mirroring reverses
    // each curve's turning, so its flag flips.
    Click(20, 115);  // mirror left-right (group 1)
    EXPECT_EQ(ex().FlipX1, 1);
    EXPECT_EQ(Path(), (std::vector<Node>{Ln(0, 16), {C, -32, 48, -8, 20, false}, {C, -48, 0, -28, 10, true}}))
        << "mirrored about x = 16, every curve flag inverted";
    EXPECT_EQ(factor->X1, 32);
    // Mirroring y about 8 as well maps y to 16 - y, so (0, 16) goes to (0, 0), and the second flip
    // of the flags restores them.
    Click(20, 140);  // mirror top-bottom as well: a half turn
    EXPECT_EQ(ex().FlipY1, 1);
    EXPECT_EQ(Path(), (std::vector<Node>{Ln(0, 0), {C, -32, -32, -8, -4, true}, {C, -48, 16, -28, 6, false}}))
        << "turned about (16, 8), the curve flags as saved";
    EXPECT_TRUE(ex().IsShown()) << "clicks inside keep it open";
}

TEST_F(VectorExCtrlWndTest, AClosedPathStaysClosed) {
    // The last step returns to the start point (48, 32), closing the path.
    SetPath(48, 32, {Ln(160, 32), Ln(100, 200), Ln(48, 32)});
    Open();
    // With the reference at (0, 0) the start point moves too, so the last node must follow it
    // exactly through each rounding.
    ex().ReferenceX = 0;
    ex().ReferenceY = 0;
    for (const double angle : {0.3, 1.1, -2.5}) {
        // Both groups act, with a second turn and half scale, and the last node must still land on
        // the new start point.
        Apply(angle, 1.37, 0.7, 0.5);
        const std::vector<Node> p = Path();
        EXPECT_EQ(p.back().x, factor->X1) << angle;
        EXPECT_EQ(p.back().y, factor->Y1) << angle;
    }
}

TEST_F(VectorExCtrlWndTest, TheSecondGroupTurnsWhatFollowsTheSelectedSegment) {
    const std::vector<Node> original = {Ln(160, 0), Ln(160, 160), Ln(320, 160)};
    struct Case {
        const char* name;
        int32_t selectedRow;
        std::vector<Node> expected;
    };
    const Case cases[] = {
        {"first segment (F = -1): every node turns around the start point", 0,
         {Ln(0, 160), Ln(-160, 160), Ln(-160, 320)}},
        {"node 1 selected: nodes up to 1 follow group 1 only", 2,
         {Ln(160, 0), Ln(160, 160), Ln(160, 320)}},
        {"node 0 selected", 1, {Ln(160, 0), Ln(0, 0), Ln(0, 160)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetPath(0, 0, original);
        Open(c.selectedRow);
        // Only the second group turns, a quarter about node F: with F = 0 at (160, 0), node 2's
        // offset (160, 160) becomes (-160, 160), giving (0, 160).
        Apply(0, 1, kPi / 2, 1);
        EXPECT_EQ(Path(), c.expected);
        // Closing between cases lets the next Open through, since a second Open on an open popup
        // is refused.
        scene->wndMgr.SetFocusWindow(&scene->rootWnd);
        Frames(1);
        ASSERT_FALSE(ex().IsShown());
    }
    // Scale 0 in group 2 collapses the nodes after node F onto its point.
    SetPath(0, 0, original);
    Open(1);
    Apply(0, 1, 0, 0);
    EXPECT_EQ(Path(), (std::vector<Node>{Ln(160, 0), Ln(160, 0), Ln(160, 0)}));
}

TEST_F(VectorExCtrlWndTest, NodesTakenAwayWhileOpenAreNotWritten) {
    SetPath(0, 0, {Ln(16, 0), Ln(32, 0), Ln(48, 0), Ln(64, 0)});
    Open();
    // Removed from the end, the last first, so both indices stay valid; the saved copy still holds
    // four nodes.
    factor->Path.RemoveAt(3);
    factor->Path.RemoveAt(2);
    scene->methodWnd.SelectedRow = 0;
    // A half turn about the start point (0, 0) maps (16, 0) to (-16, 0) and (32, 0) to (-32, 0).
    Apply(kPi, 1);
    EXPECT_EQ(Path(), (std::vector<Node>{Ln(-16, 0), Ln(-32, 0)}))
        << "the two nodes both lists have are turned, nothing else is touched";
    EXPECT_TRUE(ex().IsShown());
}

TEST_F(VectorExCtrlWndTest, TheCloseButtonAndAnotherFactorEndIt) {
    SetPath(0, 0, {Ln(16, 0)});
    Open();
    // (150, 265) of the popup is its close button.
    Click(150, 265);
    EXPECT_FALSE(ex().IsShown());
    EXPECT_EQ(shell.busy, 0);

    Open();
    // Binding factor 0 while the popup is open closes it on the next frame.
    ASSERT_TRUE(scene->Bind(master, 0));
    Frames(1);
    EXPECT_FALSE(ex().IsShown()) << "the saved path is not the newly bound factor's";
    EXPECT_EQ(shell.busy, 0);
}

}  // namespace
