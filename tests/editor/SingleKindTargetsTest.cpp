// The option switches, cycles and popups of single factor kinds, clicked as a
// user clicks them: each row of the panel does exactly its own change (the
// option word with its tag, one list, popup or sub-editor opened) at every
// corner of its area and nothing a pixel outside it; the defaults a type-list
// pick gives the single kinds; the corner colour popups of the four-corner
// gradients; the font row through the font dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "document/vocabulary/FactorTable.h"
#include "editor/method/ClickTargets.h"
#include "editor/method/FactorTypeVocabulary.h"
#include "tests/editor/MethodTestSupport.h"
#include "tests/editor/ShapeSamples.h"

namespace editortest {
namespace {

// What a click on a row does.
enum class Does : uint8_t {
    kOption,      // the option word becomes after1 (first click), after2 (second), with the tag
    kCurve,       // the curve flag inverted, with the tag
    kState,       // the interaction state becomes `state` (a list, the object list or the text edit)
    kCorner,      // the popup colour editor of corner `state` (0..3)
    kCornerHSVL,  // the popup HSV/L/Y editor of corner `state`
    kFont,        // the font dialog asked (and cancelled)
    kSubEditor,   // the sub-editor `editor` opened on the factor
    kNothing,     // a row the kind lacks
};

// The sub-editors the panel's buttons open.
enum class SubEditor : uint8_t { kNone, kColourMatrix, kXYMatrix, kRAMatrix, kDisplacement };

struct Row {
    const char* name;
    std::vector<uint32_t> kinds;
    int32_t left, top, right, bottom;
    Does does;
    uint32_t before = 0, after1 = 0, after2 = 0;
    const char* tag = nullptr;
    int32_t state = 0;
    SubEditor editor = SubEditor::kNone;
    // Where the clicks inside start when the row's top lies under a row
    // widget (which takes a click there); -1: at the top.
    int32_t clickTop = -1;
};

Row SubEditorRow(const char* name, uint32_t kind, int32_t top, SubEditor editor, int32_t clickTop = -1) {
    Row row{name, {kind}, 5, top, 194, top + 24, Does::kSubEditor};
    row.editor = editor;
    row.clickTop = clickTop;
    return row;
}

// The rows as the panel lays them out, one per click area: an area in
// editor pixels, both ends included. The colour-model, operand and mix rows
// are the face the panel draws (x 55..154, y 55..77), as are the order row of
// 1112 and the corner rows (to x 194).
std::vector<Row> PanelRows() {
    std::vector<Row> rows = {
        {"ghost mode", {1101}, 5, 105, 189, 129, Does::kOption, 0, 1, 0, "ghostmode"},
        {"template 1", {1102}, 55, 80, 194, 102, Does::kState, 0, 0, 0, nullptr, 111},
        {"template 2", {1102}, 55, 105, 194, 127, Does::kState, 0, 0, 0, nullptr, 112},
        {"template 3", {1102}, 55, 130, 194, 152, Does::kState, 0, 0, 0, nullptr, 113},
        {"template 4", {1102}, 55, 155, 194, 177, Does::kState, 0, 0, 0, nullptr, 114},
        {"frame mode", {1103}, 5, 305, 189, 329, Does::kOption, 0, 1, 0, "framemode"},
        {"transform mode", {1104}, 5, 280, 189, 304, Does::kOption, 5, 0, 3, "transformmode"},
        {"xy matrix mode", {1107}, 5, 380, 189, 404, Does::kOption, 2, 3, 2, "xymatrixmode"},
        {"xy tiling", {1107}, 5, 405, 189, 429, Does::kOption, 1, 3, 1, "tiling"},
        SubEditorRow("xy matrix editor", 1107, 430, SubEditor::kXYMatrix),
        {"ra matrix mode", {1108}, 5, 455, 189, 479, Does::kOption, 0, 1, 0, "ramatrixmode"},
        {"ra tiling", {1108}, 5, 480, 189, 504, Does::kOption, 0, 2, 0, "tiling"},
        SubEditorRow("ra matrix editor", 1108, 505, SubEditor::kRAMatrix),
        {"information mode", {1109}, 50, 180, 189, 202, Does::kState, 0, 0, 0, nullptr, 401},
        {"information text", {1109}, 40, 230, 194, 252, Does::kState, 0, 0, 0, nullptr, 301},
        {"affine order", {1112}, 55, 455, 194, 477, Does::kOption, 0x10002, 0x10000, 0x10001, "affineorder"},
        {"affine tiling", {1112}, 5, 480, 189, 502, Does::kOption, 2, 0x10002, 2, "tiling"},
        {"front and back", {1118}, 5, 455, 189, 477, Does::kOption, 7, 0, 1, "texmode"},
        SubEditorRow("colour matrix 834", 834, 378, SubEditor::kColourMatrix),
        SubEditorRow("colour matrix 852", 852, 180, SubEditor::kColourMatrix),
        {"map A", {835, 837}, 5, 360, 44, 384, Does::kOption, 0x0F10, 0x0710, 0x0F10, "target"},
        {"map R", {835, 837}, 50, 360, 89, 384, Does::kOption, 0x0F10, 0x0B10, 0x0F10, "target"},
        {"map G", {835, 837}, 95, 360, 134, 384, Does::kOption, 0x0F10, 0x0D10, 0x0F10, "target"},
        {"map B", {835, 837}, 140, 360, 179, 384, Does::kOption, 0x0F10, 0x0E10, 0x0F10, "target"},
        {"map X", {835, 837}, 30, 390, 94, 414, Does::kOption, 0x0F10, 0x0F80, 0x0F40, "target"},
        {"map Y", {835, 837}, 130, 390, 194, 414, Does::kOption, 0x0F10, 0x0F18, 0x0F14, "target"},
        {"mask A", {838, 840}, 5, 205, 44, 229, Does::kOption, 0x3, 0xB, 0x3, "target"},
        {"mask R", {838, 840}, 50, 205, 89, 229, Does::kOption, 0x3, 0x7, 0x3, "target"},
        {"mask G", {838, 840}, 95, 205, 134, 229, Does::kOption, 0x3, 0x1, 0x3, "target"},
        {"mask B", {838, 840}, 140, 205, 179, 229, Does::kOption, 0x3, 0x2, 0x3, "target"},
        {"replace A", {853}, 5, 155, 44, 179, Does::kOption, 0xF, 0x7, 0xF, "target"},
        {"replace R", {853}, 50, 155, 89, 179, Does::kOption, 0xF, 0xB, 0xF, "target"},
        {"replace G", {853}, 95, 155, 134, 179, Does::kOption, 0xF, 0xD, 0xF, "target"},
        {"replace B", {853}, 140, 155, 179, 179, Does::kOption, 0xF, 0xE, 0xF, "target"},
        {"colour space 856", {856}, 60, 260, 189, 284, Does::kOption, 3, 0, 1, "target"},
        {"colour space 903", {903}, 60, 310, 189, 334, Does::kOption, 2, 3, 0, "target"},
        {"text", {1001, 1014}, 40, 155, 194, 177, Does::kState, 0, 0, 0, nullptr, 301},
        {"font", {1001, 1014}, 55, 180, 194, 252, Does::kFont},
        {"mirror h", {1402}, 5, 155, 189, 179, Does::kOption, 0, 0x1, 0, "mirror"},
        {"mirror v", {1402}, 5, 180, 189, 204, Does::kOption, 0, 0x2, 0, "mirror"},
        {"invert A", {1402}, 5, 205, 189, 229, Does::kOption, 0, 0x80, 0, "mirror"},
        {"invert R", {1402}, 5, 230, 189, 254, Does::kOption, 0, 0x40, 0, "mirror"},
        {"invert G", {1402}, 5, 255, 189, 279, Does::kOption, 0, 0x20, 0, "mirror"},
        {"invert B", {1402}, 5, 280, 189, 304, Does::kOption, 0, 0x10, 0, "mirror"},
        {"clipping", {1406}, 5, 305, 189, 329, Does::kOption, 0, 1, 0, "clipping"},
        {"graph h left", {1407}, 5, 255, 189, 279, Does::kOption, 0, 0x1000, 0, "graphmode"},
        {"graph h right", {1407}, 5, 280, 189, 304, Does::kOption, 0, 0x100, 0, "graphmode"},
        {"graph v top", {1407}, 5, 305, 189, 329, Does::kOption, 0, 0x10, 0, "graphmode"},
        {"graph v bottom", {1407}, 5, 330, 189, 354, Does::kOption, 0, 0x1, 0, "graphmode"},
        SubEditorRow("displacement 1409", 1409, 453, SubEditor::kDisplacement),
        // The colour editor "基本色" (98 high at y 330) covers the first two
        // rows of the button's area.
        SubEditorRow("displacement 1410", 1410, 426, SubEditor::kDisplacement, 428),
        SubEditorRow("displacement 1411", 1411, 355, SubEditor::kDisplacement),
        {"cs mask A", {5005, 5006}, 5, 230, 189, 254, Does::kOption, 0, 0x8, 0, "cs_mask"},
        {"cs mask H", {5005, 5006}, 5, 255, 189, 279, Does::kOption, 0, 0x4, 0, "cs_mask"},
        {"cs mask S", {5005, 5006}, 5, 280, 189, 304, Does::kOption, 0, 0x2, 0, "cs_mask"},
        {"cs mask V", {5005, 5006}, 5, 305, 189, 329, Does::kOption, 0, 0x1, 0, "cs_mask"},
        {"cs target", {5007}, 75, 305, 194, 329, Does::kOption, 0x7106, 0x806, 0x406, "cs_target"},
        {"cs replace A", {5007}, 5, 330, 189, 354, Does::kOption, 0x106, 0x10E, 0x106, "cs_mask"},
        {"cs replace H", {5007}, 5, 355, 189, 379, Does::kOption, 0x106, 0x102, 0x106, "cs_mask"},
        {"cs replace S", {5007}, 5, 380, 189, 404, Does::kOption, 0x106, 0x104, 0x106, "cs_mask"},
        {"cs replace V", {5007}, 5, 405, 189, 429, Does::kOption, 0x106, 0x107, 0x106, "cs_mask"},
        {"clockwise", {3, 103}, 5, 230, 189, 252, Does::kCurve, 0, 0, 0, "check2"},
        // A colour model row opens ColorModelList (state 14), an operand row
        // OperandModeList (15); a mix row switches between Alpha and Merge.
        {"model 931", {931, 934}, 55, 55, 154, 77, Does::kState, 0, 0, 0, nullptr, 14},
        {"model 300", {301, 394}, 55, 55, 154, 77, Does::kState, 0, 0, 0, nullptr, 14},
        {"model 510", {510, 511}, 55, 55, 154, 77, Does::kState, 0, 0, 0, nullptr, 14},
        {"model 710", {710, 711}, 55, 55, 154, 77, Does::kState, 0, 0, 0, nullptr, 14},
        {"model 5001", {5001, 5002}, 55, 55, 154, 77, Does::kState, 0, 0, 0, nullptr, 14},
        {"model 505", {505, 507}, 55, 155, 154, 177, Does::kState, 0, 0, 0, nullptr, 14},
        {"model 705", {705, 707}, 55, 155, 154, 177, Does::kState, 0, 0, 0, nullptr, 14},
        {"operand", {1201, 1203, 1214, 1251, 1253, 1264}, 55, 55, 154, 77, Does::kState, 0, 0, 0, nullptr, 15},
        {"mix", {1204, 1212, 1216, 1219, 1254, 1262, 1266, 1269}, 55, 55, 154, 77, Does::kOption, 0, 1, 0, "mixmode"},
        {"no mix on XOR", {1213}, 55, 55, 154, 77, Does::kNothing},
    };
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t top = 182 + 25 * k, bottom = 206 + 25 * k;
        rows.push_back({"corner colour", {503, 703}, 55, top, 194, bottom, Does::kCorner, 0, 0, 0, nullptr, k});
        rows.push_back({"corner hsvl", {507, 707}, 55, top, 194, bottom, Does::kCornerHSVL, 0, 0, 0, nullptr, k});
    }
    return rows;
}

// A factor text of the kinds the row tests have samples of (shapes, draws of
// another object, gradients) and of the texts; empty for the others.
std::string SingleKindSample(uint32_t kind) {
    if (kind == 3 || kind == 103) return ShapeSampleText(kind);
    if (kind >= 201 && kind <= 499) return ObjectDrawSampleText(kind);
    if (kind >= 501 && kind <= 799) return GradientSampleText(kind);
    if (kind >= 1001 && kind <= 1014) {
        const vocabulary::FactorRow* row = vocabulary::FindFactorKind(kind);
        if (row == nullptr) return "";
        return std::string(row->keyword) + "10,20,200,40,\"140;bi;MS UI Gothic\",ffffff,0,\"Master\"" +
               (kind > 1007 ? ",200)" : ")");
    }
    return "";
}

class SingleKindTargetsTest : public MethodSceneTest {
protected:
    // A current factor of `kind`: its sample text, or a fill made that kind.
    QDXFactor& BindKind(uint32_t kind) {
        const std::string name = "K" + std::to_string(kind) + "_" + std::to_string(++m_objects);
        const std::string sample = SingleKindSample(kind);
        QDXFactor& f = Bind(name.c_str(), sample.empty() ? "Fill(0,0,1,1,0,255)" : sample);
        if (f.Kind != kind) {
            f.Kind = kind;
            M().RebuildRows = true;
            Frames(1);
        }
        return f;
    }
    std::string Text(QDXFactor& f) {
        CStr_base<1024> out;
        EXPECT_TRUE(f.WriteText(out)) << f.Kind;
        return out.GetText();
    }
    // Back to idle with every popup hidden and the focus on the editor.
    void Settle() {
        M().DropInteraction();
        for (int32_t i : {6, 7}) M().ColorWndPool[i].ShowWindow(false);
        for (int32_t i : {4, 5}) M().HSVLWndPool[i].ShowWindow(false);
        M().SetFocus();
        Frames(1);
    }
    bool AnyPopupShown() {
        return M().ColorWndPool[6].IsShown() || M().ColorWndPool[7].IsShown() || M().HSVLWndPool[4].IsShown() ||
               M().HSVLWndPool[5].IsShown() || M().TextEdit.IsShown() || M().ColorModelList.IsShown() ||
               M().OperandModeList.IsShown() || M().DrawTypeList.IsShown() || scene->objectListPopup.IsShown() ||
               std::any_of(std::begin(kSubEditors), std::end(kSubEditors),
                           [&](SubEditor e) { return Popup(e).IsShown(); });
    }
    static constexpr SubEditor kSubEditors[] = {SubEditor::kColourMatrix, SubEditor::kXYMatrix, SubEditor::kRAMatrix,
                                                SubEditor::kDisplacement};
    QRKWSubEditorPopup& Popup(SubEditor e) {
        switch (e) {
        case SubEditor::kColourMatrix: return M().ColorMatrixEditor;
        case SubEditor::kXYMatrix: return M().XYMatrixEditor;
        case SubEditor::kRAMatrix: return M().RAMatrixEditor;
        default: return M().DisplacementEditor;
        }
    }
    // The factor a sub-editor was opened on.
    QDXFactor* EditedBy(SubEditor e) {
        switch (e) {
        case SubEditor::kColourMatrix: return M().ColorMatrixEditor.factor;
        case SubEditor::kXYMatrix: return M().XYMatrixEditor.factor;
        case SubEditor::kRAMatrix: return M().RAMatrixEditor.factor;
        default: return M().DisplacementEditor.factor;
        }
    }

private:
    int32_t m_objects = 0;
};

bool RowHolds(const Row& r, uint32_t kind, int32_t x, int32_t y) {
    return std::find(r.kinds.begin(), r.kinds.end(), kind) != r.kinds.end() && x >= r.left && x <= r.right &&
           y >= r.top && y <= r.bottom;
}

// The panel's rows and the table of click targets are the same rectangles:
// every target of every kind is one of the rows above, and every row of a
// kind with targets is one of them.
TEST_F(SingleKindTargetsTest, EveryClickTargetIsARowOfThePanel) {
    const std::vector<Row> rows = PanelRows();
    for (const KindTarget& t : kKindTargets) {
        const bool subEditor = t.effect == KindEffect::kColorMatrix || t.effect == KindEffect::kXYMatrix ||
                               t.effect == KindEffect::kRAMatrix || t.effect == KindEffect::kDisplacement;
        const auto same = [&](const Row& r) {
            const bool kindOf = std::any_of(r.kinds.begin(), r.kinds.end(), [&](uint32_t k) { return t.Holds(k); });
            return kindOf && r.left == t.left && r.right == t.right && r.top == t.top && r.bottom == t.bottom &&
                   (r.does == Does::kSubEditor) == subEditor;
        };
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), same))
            << "kinds " << t.firstKind << ".." << t.lastKind << ", target at " << t.left << ".." << t.right << ", "
            << t.top << ".." << t.bottom;
    }
    for (const Row& r : rows) {
        if (r.does == Does::kNothing && std::string(r.name) == "no mix on XOR") continue;
        for (const uint32_t kind : r.kinds) {
            const bool found = std::any_of(std::begin(kKindTargets), std::end(kKindTargets), [&](const KindTarget& t) {
                return t.Holds(kind) && t.left == r.left && t.right == r.right && t.top == r.top &&
                       t.bottom == r.bottom;
            });
            EXPECT_TRUE(found) << r.name << " of kind " << kind;
        }
    }
}

// Each row clicked at its top-left and bottom-right corners does its change
// and only that; a click a pixel outside any edge (where no other row of the
// kind lies) changes nothing at all.
TEST_F(SingleKindTargetsTest, EachRowActsInsideAndNotOutside) {
    EnterScene();
    const std::vector<Row> rows = PanelRows();
    std::map<uint32_t, std::vector<const Row*>> byKind;
    for (const Row& r : rows)
        for (const uint32_t kind : r.kinds) byKind[kind].push_back(&r);

    for (const auto& entry : byKind) {
        const uint32_t kind = entry.first;
        const std::vector<const Row*>& kindRows = entry.second;
        QDXFactor& f = BindKind(kind);
        ASSERT_EQ(f.Kind, kind);
        for (const Row* row : kindRows) {
            const Row& r = *row;
            const std::string name = std::string(r.name) + " of kind " + std::to_string(kind);
            f.Options = r.before;
            const bool curveBefore = f.CurveFlag;
            const size_t dialogs = shell.fontDialog.requests.size();

            if (r.clickTop >= 0) {
                QRKWColorWnd& cover = M().ColorWndPool[8];
                EXPECT_TRUE(cover.IsShown() && RectOf(cover).left <= r.left && RectOf(cover).bottom > r.top &&
                            RectOf(cover).bottom <= r.clickTop)
                    << name << ": the rows above the click lie under a row widget";
            }
            // Inside: the top-left corner, then the bottom-right one.
            const int32_t corners[2][2] = {{r.left, r.clickTop >= 0 ? r.clickTop : r.top}, {r.right, r.bottom}};
            for (int32_t c = 0; c < 2; ++c) {
                const std::string where = name + (c == 0 ? " at the top left" : " at the bottom right");
                scene->StopMerging();
                const uint32_t records = Records();
                const uint32_t option = f.Options;
                const bool curve = f.CurveFlag;
                const std::string before = Text(f);
                const int32_t busy = shell.busy;
                MethodClick(corners[c][0], corners[c][1]);
                switch (r.does) {
                case Does::kOption:
                    EXPECT_EQ(f.Options, c == 0 ? r.after1 : r.after2) << where;
                    EXPECT_EQ(Records(), records + 1) << where;
                    EXPECT_EQ(NewestTag(), r.tag) << where;
                    EXPECT_EQ(M().Interaction, QRKWFactorMethodWnd::kIdle) << where;
                    break;
                case Does::kCurve:
                    EXPECT_EQ(f.CurveFlag, !curve) << where;
                    EXPECT_EQ(Records(), records + 1) << where;
                    EXPECT_EQ(NewestTag(), r.tag) << where;
                    break;
                case Does::kState:
                    EXPECT_EQ(M().Interaction, r.state) << where;
                    EXPECT_EQ(Records(), records) << where;
                    break;
                case Does::kCorner: {
                    QRKWColorWnd& popup = M().ColorWndPool[kind == 503 ? 6 : 7];
                    EXPECT_TRUE(popup.IsShown()) << where;
                    EXPECT_EQ(popup.BoundColor, &(&f.Color1)[r.state]) << where;
                    EXPECT_EQ(Records(), records) << where;
                    break;
                }
                case Does::kCornerHSVL: {
                    QRKWHSVLWnd& popup = M().HSVLWndPool[kind == 507 ? 4 : 5];
                    EXPECT_TRUE(popup.IsShown()) << where;
                    EXPECT_EQ(popup.BoundCode, &(&f.Color1)[r.state]) << where;
                    EXPECT_EQ(Records(), records) << where;
                    break;
                }
                case Does::kFont:
                    EXPECT_EQ(shell.fontDialog.requests.size(), dialogs + size_t(c) + 1) << where;
                    EXPECT_EQ(Records(), records) << where << ": cancelled";
                    break;
                case Does::kSubEditor: {
                    QRKWSubEditorPopup& popup = Popup(r.editor);
                    EXPECT_TRUE(popup.IsShown()) << where;
                    EXPECT_TRUE(popup.HasFocus()) << where;
                    EXPECT_EQ(EditedBy(r.editor), &f) << where;
                    EXPECT_EQ(shell.busy, busy + 1) << where << ": the document commands wait while it is open";
                    for (SubEditor other : kSubEditors) {
                        if (other != r.editor) {
                            EXPECT_FALSE(Popup(other).IsShown()) << where;
                        }
                    }
                    EXPECT_EQ(Records(), records) << where << ": opening changes nothing";
                    EXPECT_EQ(M().Interaction, QRKWFactorMethodWnd::kIdle) << where;
                    break;
                }
                case Does::kNothing:
                    EXPECT_EQ(Records(), records) << where;
                    EXPECT_EQ(M().Interaction, QRKWFactorMethodWnd::kIdle) << where;
                    EXPECT_FALSE(AnyPopupShown()) << where;
                    break;
                }
                // Nothing else of the factor changed.
                const uint32_t changedOption = f.Options;
                const bool changedCurve = f.CurveFlag;
                f.Options = option;
                f.CurveFlag = curve;
                EXPECT_EQ(Text(f), before) << where;
                f.Options = changedOption;
                f.CurveFlag = changedCurve;
                Settle();
                EXPECT_FALSE(AnyPopupShown()) << where << ": closed when the editor takes the focus back";
                EXPECT_EQ(shell.busy, busy) << where;
            }
            if (r.does == Does::kCurve) {
                EXPECT_EQ(f.CurveFlag, curveBefore) << name;
            }

            // Outside, a pixel beyond each edge.
            const int32_t outside[4][2] = {
                {r.left - 1, r.top}, {r.right + 1, r.bottom}, {r.left, r.top - 1}, {r.right, r.bottom + 1}};
            for (const auto& p : outside) {
                const int32_t x = p[0], y = p[1];
                if (x < 0 || x >= M().GetWidth()) continue;
                const bool another = std::any_of(kindRows.begin(), kindRows.end(),
                                                 [&](const Row* o) { return RowHolds(*o, kind, x, y); });
                if (another) continue;
                const std::string where = name + " outside at " + std::to_string(x) + ", " + std::to_string(y);
                const uint32_t records = Records();
                const std::string before = Text(f);
                const size_t asked = shell.fontDialog.requests.size();
                MethodClick(x, y);
                EXPECT_EQ(Text(f), before) << where;
                EXPECT_EQ(Records(), records) << where;
                EXPECT_EQ(M().Interaction, QRKWFactorMethodWnd::kIdle) << where;
                EXPECT_FALSE(AnyPopupShown()) << where;
                EXPECT_EQ(shell.fontDialog.requests.size(), asked) << where;
                Settle();
            }
        }
    }
}

// The cycles walk their whole round.
TEST_F(SingleKindTargetsTest, CyclesWalkTheirRound) {
    const struct {
        const char* name;
        uint32_t kind;
        uint32_t option;
        int32_t x, y;
        std::vector<uint32_t> steps;
        const char* tag;
    } cases[] = {
        {"fill map X", 835, 0x0F10, 30, 400, {0x0F80, 0x0F40, 0x0F20, 0x0F10, 0x0F80}, "target"},
        {"fill map Y", 835, 0x0F10, 130, 400, {0x0F18, 0x0F14, 0x0F12, 0x0F11, 0x0F10, 0x0F18}, "target"},
        {"fill map X from none", 836, 0x0F05, 60, 400, {0x0F85}, "target"},
        {"fill map Y from two bits", 837, 0x0F13, 150, 400, {0x0F18}, "target"},
        {"base element", 5007, 0x106, 100, 310, {0x806, 0x406, 0x206, 0x106}, "cs_target"},
        {"base element from none", 5007, 0x3F0F, 100, 310, {0x80F}, "cs_target"},
        {"affine order", 1112, 0x10002, 100, 460, {0x10000, 0x10001, 0x10002, 0x10000}, "affineorder"},
        {"affine order from a large value", 1112, 0xFFFF, 100, 460, {0x1}, "affineorder"},
        {"colour space", 903, 0xFE, 100, 320, {0x3, 0x0, 0x1}, "target"},
        {"no mix on XOR", 1213, 0, 100, 60, {0, 0}, nullptr},
    };
    EnterScene();
    for (const auto& c : cases) {
        QDXFactor& f = BindKind(c.kind);
        f.Options = c.option;
        const uint32_t records = Records();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            MethodClick(c.x, c.y);
            EXPECT_EQ(f.Options, c.steps[i]) << c.name << ", click " << i + 1;
        }
        if (c.tag != nullptr) {
            EXPECT_EQ(NewestTag(), c.tag) << c.name;
            EXPECT_EQ(Records(), records + 1) << c.name << ": the clicks of one row make one undo step";
        } else {
            EXPECT_EQ(Records(), records) << c.name;
        }
    }
}

// A type-list pick that gives a single kind brings its option (and a
// frame's size) into the kind's range.
TEST_F(SingleKindTargetsTest, TypeListPicksGiveTheDefaultsOfSingleKinds) {
    struct Case {
        const char* name;
        uint32_t from;     // the kind before
        uint32_t option;
        uint32_t to;       // the kind picked
        uint32_t expected;
    };
    const Case cases[] = {
        {"fill map from nothing", 801, 0, 835, 0x0F10},
        {"fill map keeps its switches, one source X, a Y", 801, 0x0234, 836, 0x0214},
        {"fill map: a Y of two bits goes, higher bits stay", 801, 0xF0F8A, 837, 0xF0F80},
        {"fill map keeps a whole option", 835, 0x0148, 836, 0x0148},
        {"another fill keeps its option", 835, 0x1234, 801, 0x1234},
        {"ghost with other bits", 1105, 3, 1101, 0},
        {"ghost mode kept", 1105, 1, 1101, 1},
        {"transform other than 3", 1105, 2, 1104, 0},
        {"transform 3 kept", 1105, 3, 1104, 3},
        {"information mode above 9", 1105, 10, 1109, 1},
        {"information mode 9 kept", 1105, 9, 1109, 9},
        {"order above 2, tiling kept", 1105, 0x10005, 1112, 0x10001},
        {"order above 2", 1105, 7, 1112, 1},
        {"order 2 with tiling kept", 1105, 0x10002, 1112, 0x10002},
    };
    EnterScene();
    for (const Case& c : cases) {
        QDXFactor& f = BindKind(c.from);
        f.Options = c.option;
        const bool fill = c.from >= 801 && c.from <= 899;
        MethodClick(100, 40);
        QRKWTempListWindow<QRKWFrame>& list = fill ? M().FillTypeList : M().SpecialTypeList;
        ASSERT_EQ(M().Interaction, fill ? 7 : 11) << c.name;
        const int32_t row = FactorTypeListRow(fill ? FactorTypeList::kFill : FactorTypeList::kSpecial, c.to);
        ASSERT_GE(row, 0) << c.name;
        Pick(list, row);
        EXPECT_EQ(f.Kind, c.to) << c.name;
        EXPECT_EQ(f.Options, c.expected) << c.name;
        EXPECT_EQ(NewestTag(), fill ? "ml7" : "ml11") << c.name;
    }

    // A frame gets a size where it has none; a size it has stays.
    QDXFactor& f = BindKind(1105);
    f.X3 = 0;
    f.Y3 = -5;
    f.X4 = 70;
    f.Y4 = 0;
    MethodClick(100, 40);
    Pick(M().SpecialTypeList, FactorTypeListRow(FactorTypeList::kSpecial, 1103));
    EXPECT_EQ(f.Kind, 1103u);
    EXPECT_EQ(f.X3, 32);
    EXPECT_EQ(f.Y3, 32);
    EXPECT_EQ(f.X4, 70);
    EXPECT_EQ(f.Y4, 64);
}

// A corner row of the four-corner gradients opens the popup editor of that
// corner over the panel's top, bound to the corner; its changes are the
// editor's to commit.
TEST_F(SingleKindTargetsTest, CornerRowsOpenTheirPopupEditors) {
    EnterScene();
    QDXFactor& f = BindKind(503);
    QRKWColorWnd& colour = M().ColorWndPool[6];
    MethodClick(120, 220);  // corner 2
    EXPECT_TRUE(colour.IsShown());
    EXPECT_TRUE(colour.HasFocus());
    EXPECT_TRUE(colour.IsPopup);
    EXPECT_EQ(RectOf(colour).left, 0);
    EXPECT_EQ(RectOf(colour).top, 49);
    EXPECT_STREQ(colour.Label.GetText(), "\x89\x45\x8F\xE3\x90\x46");  // 右上色
    EXPECT_EQ(colour.Color, f.Color2);
    EXPECT_EQ(colour.BoundColor, &f.Color2);
    EXPECT_EQ(colour.BoundRef, &f.ColorRef2);
    const uint32_t records = Records();
    f.Color2 = 0xFF112233;  // as the editor writes a user's change
    colour.Changed = true;
    Frames(1);
    EXPECT_EQ(Records(), records + 1);
    EXPECT_EQ(NewestTag(), "cwnd[6]");
    Settle();

    // HSL (option 1); corner 3's code with bit 28 set holds a negative hue.
    QDXFactor& g = BindKind(707);
    g.Options = 1;
    g.Color3 = 0x80000000u | (1u << 28) | (0x3E2u << 18) | (200u << 9) | 128u;  // hue -30
    g.ByteParam2 = 77;
    QRKWHSVLWnd& hsvl = M().HSVLWndPool[5];
    MethodClick(60, 240);
    EXPECT_TRUE(hsvl.IsShown());
    EXPECT_TRUE(hsvl.HasFocus());
    EXPECT_TRUE(hsvl.IsPopup);
    EXPECT_EQ(RectOf(hsvl).left, 0);
    EXPECT_EQ(RectOf(hsvl).top, 49);
    EXPECT_STREQ(hsvl.Label.GetText(), "\x8D\xB6\x89\xBA\x90\x46");  // 左下色
    EXPECT_EQ(hsvl.Model, QRKWHSVLWnd::kModelHSY - 1);
    EXPECT_EQ(hsvl.Hue, -30);
    EXPECT_EQ(hsvl.Saturation, 200);
    EXPECT_EQ(hsvl.Level, 128);
    EXPECT_EQ(hsvl.Alpha, 77);
    EXPECT_EQ(hsvl.BoundCode, &g.Color3);
    EXPECT_EQ(hsvl.BoundAlpha, &g.ByteParam2);
    EXPECT_EQ(hsvl.BoundRef, &g.ColorRef3);
    EXPECT_EQ(hsvl.BoundColor, nullptr);
    Settle();

    // An option outside the three models leaves the editor's model.
    g.Options = 5;
    hsvl.Model = QRKWHSVLWnd::kModelHSY;
    MethodClick(60, 190);
    EXPECT_TRUE(hsvl.IsShown());
    EXPECT_EQ(hsvl.Model, QRKWHSVLWnd::kModelHSY);
    EXPECT_EQ(hsvl.BoundCode, &g.Color1);
}

// The font row: the dialog opens on the font text's font (its face as
// the desktop shows it), OK writes the chosen font back with "fonttype", the
// face as written while the user keeps it, and one undo takes it back.
TEST_F(SingleKindTargetsTest, TheFontRowEditsTheFontText) {
    EnterScene();
    QDXFactor& f = BindKind(1001);
    ASSERT_STREQ(f.FontSpec.GetText(), "140;bi;MS UI Gothic");
    testsupport::FakeFontDialog& dialog = shell.fontDialog;
    dialog.shownFaces["MS UI Gothic"] = "IPAPGothic";

    dialog.Choose("IPAPGothic", 240);
    const uint32_t records = Records();
    MethodClick(100, 200);
    ASSERT_EQ(dialog.requests.size(), 1u);
    EXPECT_EQ(dialog.requests[0].face, "IPAPGothic");
    EXPECT_EQ(dialog.requests[0].height, -19);
    EXPECT_EQ(dialog.requests[0].weight, 700);
    EXPECT_TRUE(dialog.requests[0].italic);
    EXPECT_FALSE(dialog.requests[0].underline);
    EXPECT_STREQ(f.FontSpec.GetText(), "240;Q;MS UI Gothic");
    EXPECT_EQ(Records(), records + 1);
    EXPECT_EQ(NewestTag(), "fonttype");

    dialog.Cancel();
    MethodClick(100, 200);
    EXPECT_STREQ(f.FontSpec.GetText(), "240;Q;MS UI Gothic");
    EXPECT_EQ(Records(), records + 1);

    dialog.Choose("IPAGothic", 100, 700, false, true, true);
    MethodClick(100, 250);
    EXPECT_EQ(dialog.requests.back().height, -32);
    EXPECT_STREQ(f.FontSpec.GetText(), "100;bus;IPAGothic");

    ASSERT_TRUE(scene->Undo());
    EXPECT_STREQ(scene->methodWnd.Factor()->FontSpec.GetText(), "140;bi;MS UI Gothic");
}

}  // namespace
}  // namespace editortest
