// The method editor's walk to the step whose point starts the selected path
// step: Returns go back, Tips and Separators are passed over.
#include "editor/method/FactorMethodWnd.h"

#include <gtest/gtest.h>

#include <string>

#include "document/model/QDXFactor.h"
#include "editor/Scene.h"
#include "tests/editor/EditorTestSupport.h"

namespace editortest {
namespace {

TEST(FactorMethodWndTest, PreviousDrawStepIndexWalksTheStepsBeforeTheSelectedOne) {
    const struct {
        const char* path;  // the items of qdxpath(...)
        int32_t selected;
        int32_t expected;
    } cases[] = {
        {"Line(1,1),Line(2,2),Return,Line(3,3)", 3, 0},   // back to where B started: A's point
        {"Line(1,1),Line(2,2),Tip,Line(3,3)", 3, 1},      // a Tip leaves the point at B
        {"Line(1,1),Separator,Line(3,3)", 2, 0},
        {"Line(1,1),Return,Line(3,3)", 2, -1},            // back to the start point
        {"Jump(1,1),Arc(2,2,1,2),CircleCurve(3,3,2,2,t),Line(4,4)", 3, 2},
        {"Line(1,1),Line(2,2),Return,Return,Line(3,3)", 4, 0},  // before-last stays
        {"Tip,Separator,Line(3,3)", 2, -1},
        {"Line(1,1),Line(2,2)", 0, -1},                   // the first step starts at the start point
        {"Line(1,1),Line(2,2)", -1, -1},                  // nothing selected
        {"Line(1,1),Line(2,2)", 2, 1},                    // one past the last: still walks the list
    };
    FakeEditorShell shell;
    SC_Main scene(shell);
    for (const auto& c : cases) {
        QDXFactor factor;
        ASSERT_TRUE(factor.ParseText(("DiagramA(0,0,qdxpath(" + std::string(c.path) + "))").c_str())) << c.path;
        EXPECT_EQ(QRKWFactorMethodWnd::PreviousDrawStepIndex(&factor, c.selected), c.expected)
            << c.path << " at " << c.selected;
    }
}

TEST(FactorMethodWndTest, PreviousDrawStepIndexThrowsTheIndexBeyondTheSteps) {
    QDXFactor factor;
    ASSERT_TRUE(factor.ParseText("DiagramA(0,0,qdxpath(Line(1,1)))"));
    FakeEditorShell shell;
    SC_Main scene(shell);
    QRKWFactorMethodWnd& method = scene.methodWnd;
    EXPECT_THROW(QRKWFactorMethodWnd::PreviousDrawStepIndex(&factor, 3), uint32_t);
    method.SelectedRow = 3;
    EXPECT_EQ(method.PreviousDrawStepIndex(), -1) << "no factor bound";
}

}  // namespace
}  // namespace editortest
