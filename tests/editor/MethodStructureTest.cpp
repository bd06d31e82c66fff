// The method editor as the scene creates it: every child made hidden at its
// starting place, the pair fields with their pick keys and tints, the popup
// colour editors with and without their alpha row, the lists filled from the
// vocabulary, and a resize that only asks for the rows to be laid out again.
#include <gtest/gtest.h>

#include <string>

#include "editor/Scene.h"
#include "editor/method/FactorTypeVocabulary.h"
#include "tests/editor/EditorTestSupport.h"

namespace editortest {
namespace {

class MethodStructureTest : public EditorSceneTest {
protected:
    QRKWFactorMethodWnd& M() { return scene->methodWnd; }
    static std::string RowText(QRKWTempListWindow<QRKWFrame>& list, int32_t row) {
        return list.GetItem(row)->content.Text().GetText();
    }
};

TEST_F(MethodStructureTest, TheEditorSitsUnderTheFactorListWithEveryChildHidden) {
    Enter("", 800, 625);
    QRKWFactorMethodWnd& m = M();
    EXPECT_EQ(m.GetX(), 600);
    EXPECT_EQ(m.GetY(), 95);
    EXPECT_EQ(m.GetWidth(), 200);
    EXPECT_EQ(m.GetHeight(), 625 - 95);

    struct Place {
        const char* name;
        IQRKWnd* window;
        int32_t x, y, w, h;
    };
    const Place places[] = {
        {"C0", &m.ColorWndPool[0], 5, 0, 190, 123},   {"C4", &m.ColorWndPool[4], 5, 0, 170, 123},
        {"C6", &m.ColorWndPool[6], 0, 0, 200, 133},   {"C7", &m.ColorWndPool[7], 0, 0, 200, 108},
        {"C8", &m.ColorWndPool[8], 0, 0, 190, 98},    {"N0", &m.EditWnd1Pool[0], 5, 0, 190, 23},
        {"N8", &m.EditWnd1Pool[8], 5, 0, 170, 23},    {"N10", &m.EditWnd1Pool[10], 5, 0, 140, 23},
        {"N12", &m.EditWnd1Pool[12], 5, 0, 190, 23},  {"P4", &m.EditWnd2Pool[4], 5, 0, 190, 48},
        {"H2", &m.HSVLWndPool[2], 5, 0, 170, 123},    {"H5", &m.HSVLWndPool[5], 0, 0, 200, 108},
        {"rows", &m.RowList, 0, 0, 190, 199},         {"categories", &m.CategoryList, 20, 5, 175, 469},
        {"draw types", &m.DrawTypeList, 40, 30, 155, 280}, {"step types", &m.StepTypeList, 50, 281, 145, 199},
        {"gradients", &m.GradientTypeList, 20, 30, 180, 496}, {"point modes", &m.PointModeList, 70, 0, 125, 91},
        {"operands", &m.OperandModeList, 50, 55, 155, 91}, {"text edit", &m.TextEdit, 0, 1, 150, 23},
        {"path popup", &m.ExCtrl, 0, 30, 200, 285},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(p.window->GetX(), p.x);
        EXPECT_EQ(p.window->GetY(), p.y);
        EXPECT_EQ(p.window->GetWidth(), p.w);
        EXPECT_EQ(p.window->GetHeight(), p.h);
        EXPECT_FALSE(p.window->IsVisible());
        EXPECT_TRUE(p.window->IsDescendantOf(&m));
    }
    EXPECT_FALSE(m.IsDescendantOf(&m)) << "the walk starts at the parent";

    // The pair fields follow the mouse with A, S, D, F and G, each in its tint.
    const int32_t inputs[] = {42, 43, 44, 45, 53};
    const uint32_t tints[] = {0xE0A8A8, 0xA8A8E0, 0xA8E0A8, 0xE0A8E0, 0xA8E0E0};
    for (int32_t i = 0; i < QRKWFactorMethodWnd::kEditWnd2Count; ++i) {
        EXPECT_EQ(m.EditWnd2Pool[i].PickInput, inputs[i]) << i;
        EXPECT_EQ(m.EditWnd2Pool[i].BackColor, tints[i]) << i;
    }
    // The popup editors without alpha have no fourth row; the others do.
    EXPECT_TRUE(m.ColorWndPool[6].ShowAlpha);
    EXPECT_FALSE(m.ColorWndPool[7].ShowAlpha);
    EXPECT_FALSE(m.ColorWndPool[8].ShowAlpha);
    EXPECT_FALSE(m.HSVLWndPool[5].ShowAlpha);
    EXPECT_TRUE(m.HSVLWndPool[4].ShowAlpha);
}

TEST_F(MethodStructureTest, TheListsHoldTheVocabulary) {
    Enter("", 800, 625);
    QRKWFactorMethodWnd& m = M();
    ASSERT_EQ(m.CategoryList.GetList().GetRowCount(), 17);
    EXPECT_EQ(RowText(m.CategoryList, 9), GetFactorCategory(9)->name);
    struct Rows {
        const char* name;
        QRKWTempListWindow<QRKWFrame>* list;
        int32_t count;
    };
    const Rows rows[] = {{"draw", &m.DrawTypeList, 10},         {"shape", &m.ShapeTypeList, 12},
                         {"shape alpha", &m.ShapeAlphaTypeList, 12}, {"steps", &m.StepTypeList, 7},
                         {"gradient", &m.GradientTypeList, 28},  {"point modes", &m.PointModeList, 3},
                         {"fill", &m.FillTypeList, 29},          {"effect", &m.EffectTypeList, 16},
                         {"text", &m.TextTypeList, 14},          {"blend", &m.BlendTypeList, 38},
                         {"special", &m.SpecialTypeList, 18},    {"colour space", &m.ColorSpaceTypeList, 14},
                         {"channel", &m.ChannelTypeList, 36},    {"colour models", &m.ColorModelList, 3},
                         {"operands", &m.OperandModeList, 3},    {"colour-space ops", &m.ColorSpaceOpTypeList, 7}};
    for (const Rows& r : rows) EXPECT_EQ(r.list->GetList().GetRowCount(), r.count) << r.name;
    // A type row is the kind's colour mark and name; an option row its text.
    EXPECT_EQ(RowText(m.DrawTypeList, 0), std::string(FactorTypeColorMark(201)) + FactorTypeDisplayName(201));
    EXPECT_EQ(RowText(m.DrawTypeList, 5), std::string(FactorTypeColorMark(216)) + FactorTypeDisplayName(216));
    EXPECT_EQ(RowText(m.ColorModelList, 2), "HSLY");
    EXPECT_EQ(RowText(m.OperandModeList, 1), "Alpha");
}

TEST_F(MethodStructureTest, AResizeOnlyAsksForTheRowsAgain) {
    Enter("", 800, 625);
    Frames(1);
    QRKWFactorMethodWnd& m = M();
    m.RebuildRows = false;
    ResizeClient(900, 700);
    Frames(1);
    EXPECT_TRUE(m.RebuildRows);
    EXPECT_EQ(m.GetX(), 700);
    EXPECT_EQ(m.GetHeight(), 700 - 95);
}

}  // namespace
}  // namespace editortest
