// The rows of the text and structure factors and of the filters and
// colour-space kinds, in the running editor: a value typed into a row lands
// in the factor clamped to the row's range and converted by its unit (whole
// option words from a field stepped by tenths, radians from degrees, 16.16
// matrix entries) and is shown back in those units, the kinds without
// rows leave every pooled widget hidden whatever was shown before, and the
// colour editors keep or lose their alpha field by kind.
#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "document/model/FactorFields.h"
#include "document/model/QDXFactor.h"
#include "editor/method/FactorMethodWnd.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/editor/MethodTestSupport.h"
#include "tests/editor/ShapeSamples.h"

namespace editortest {
namespace {

namespace ff = factor_fields;

constexpr uint8_t kTextStructureRowsReturnKey = 0x0D;

class TextStructureFilterRowsTest : public MethodSceneTest {
protected:
    // The factor bound and its rows laid out.
    QDXFactor& Lay(const std::string& text) {
        QDXFactor& factor = Bind(("T" + std::to_string(m_objects++)).c_str(), text);
        M().BuildParameterRows();
        Frames(1);
        return factor;
    }
    // Types text into a field's value box (row 1 or 2 of a pair field) and
    // ends the edit with Return, as the user does.
    template <class Field>
    void Type(Field& field, int32_t row, const char* text) {
        const tagRECT r = RectOf(field);
        MethodClick(r.left + field.LabelWidth + 5, r.top + (row == 1 ? 5 : 30));
        ASSERT_EQ(field.State, row) << text;
        field.Edit.core.SetText(text);
        Frames(1);
        Key(kTextStructureRowsReturnKey);
        Frames(1);
        ASSERT_EQ(field.State, 0) << text;
    }
    // The pooled row widgets shown.
    int32_t Shown() {
        int32_t n = 0;
        for (auto& w : M().EditWnd1Pool) n += w.IsVisible();
        for (auto& w : M().EditWnd2Pool) n += w.IsVisible();
        for (auto& w : M().ColorWndPool) n += w.IsVisible();
        for (auto& w : M().HSVLWndPool) n += w.IsVisible();
        return n;
    }

private:
    int32_t m_objects = 0;
};

// The value a slot of the factor holds, as a double.
double SlotValue(QDXFactor& factor, ff::FieldId id) {
    switch (ff::TypeOf(id)) {
        case ff::Type::kInt: return *ff::IntSlot(factor, id);
        case ff::Type::kByte: return *ff::ByteSlot(factor, id);
        case ff::Type::kDouble: return *ff::DoubleSlot(factor, id);
        case ff::Type::kColour: return *ff::ColourSlot(factor, id);
        case ff::Type::kNone: break;
    }
    return -1e300;
}

TEST_F(TextStructureFilterRowsTest, TypedValuesLandClampedAndConvertedByTheRow) {
    EnterScene();
    const double degree = std::numbers::pi / 180;
    const struct {
        uint32_t kind;
        bool pair;
        int32_t widget;  // pool index
        int32_t row;     // 1, or 2 for a pair's second value
        const char* typed;
        ff::FieldId field;
        double stored;
    } cases[] = {
        // Foreach: the last entry takes -1 (to the end) and -2 (the first
        // only), nothing below; the first entry starts at 0.
        {1111, false, 3, 1, "-2", ff::ForeachLast, -2},
        {1111, false, 3, 1, "-1", ff::ForeachLast, -1},
        {1111, false, 3, 1, "-7", ff::ForeachLast, -2},
        {1111, false, 2, 1, "-1", ff::ForeachFirst, 0},
        {1111, false, 0, 1, "1500", ff::RefNumber[0], 1000},
        // DrawFrame: a drawn size of 0, the right and bottom divisions at
        // least 2, the left and top at least 1.
        {1103, true, 2, 1, "0", ff::PointX[1], 0},
        {1103, true, 3, 1, "1", ff::PointX[3], 2},
        {1103, true, 3, 2, "0", ff::PointY[3], 2},
        {1103, true, 1, 2, "0", ff::PointY[2], 1},
        // The text box is at least 1 x 1; the mapping matrices' distances
        // stop at 2048; angles are kept in radians.
        {1001, true, 2, 2, "0", ff::PointY[1], 1},
        {1107, false, 0, 1, "3000", ff::PointX[4], 2048},
        {1108, false, 2, 1, "90", ff::Real[0], 90 * degree},
        {1117, false, 5, 1, "45", ff::Real[1], 45 * degree},
        {1117, false, 12, 1, "-3", ff::Real[10], 0},
        {1118, false, 2, 1, "5000", ff::Width, 4000},
        {1112, false, 5, 1, "-12", ff::Real[8], -10},
        // The filters keep their corner inside the canvas, the maps do not.
        {1402, true, 0, 1, "-5", ff::PointX[0], 0},
        {1409, true, 0, 1, "-5", ff::PointX[0], -5},
        {1409, true, 4, 2, "-5", ff::PointY[4], 0},
        // Mosaic processes an area of size 0, Mirror does not.
        {1408, true, 2, 1, "0", ff::PointX[1], 0},
        {1402, true, 2, 1, "0", ff::PointX[1], 1},
        // Periods: the second raster scroll and the mosaic stop at 4096,
        // the first raster scroll at 10000.
        {1407, false, 1, 1, "5000", ff::PointX[2], 4096},
        {1408, false, 1, 1, "5000", ff::PointY[2], 4096},
        {1406, false, 2, 1, "5000", ff::PointX[3], 5000},
        {1406, false, 0, 1, "0.257", ff::Real[3], 0.257},
        {1406, false, 3, 1, "2", ff::Real[4], 1},
        // The blurs' spread is the option word: whole, 1..45.
        {1405, false, 0, 1, "7.9", ff::Option, 7},
        {1403, false, 0, 1, "50", ff::Option, 45},
        // AntiMoire: a period of 2..63, a judged period of at most 126.
        {1417, false, 0, 1, "1", ff::Option, 2},
        {1417, false, 2, 1, "200", ff::Level[2], 126},
        // The calculations' coefficients are 16.16 entries of the matrix.
        {1412, false, 0, 1, "1.5", ff::Matrix[33], 98304},
        {1412, false, 2, 1, "-11", ff::Matrix[11], -655360},
        {1416, false, 2, 1, "-5000", ff::Matrix[8], -4096 * 65536.0},
        {1416, false, 1, 1, "0.25", ff::Matrix[11], 16384},
        // The colour-space adjustments are signed, the bounds bytes.
        {5003, false, 0, 1, "-300", ff::Param[2], -255},
        {5004, false, 11, 1, "300", ff::ColorSpaceParam[5], 255},
        {5004, false, 5, 1, "17", ff::ColorSpaceParam[1], 17},
        {5007, false, 0, 1, "99", ff::Level[0], 99},
    };
    for (const auto& c : cases) {
        const std::string text = ShapeSampleText(c.kind);
        SCOPED_TRACE(text + (c.pair ? " P" : " N") + std::to_string(c.widget) + " row " + std::to_string(c.row) +
                     " typed " + c.typed);
        QDXFactor& factor = Lay(text);
        ASSERT_EQ(factor.Kind, c.kind);
        if (c.pair) {
            QRKWEditWnd2& field = M().EditWnd2Pool[c.widget];
            ASSERT_TRUE(field.IsVisible());
            Type(field, c.row, c.typed);
        } else {
            QRKWEditWnd1& field = M().EditWnd1Pool[c.widget];
            ASSERT_TRUE(field.IsVisible());
            Type(field, c.row, c.typed);
        }
        EXPECT_NEAR(SlotValue(*M().Factor(), c.field), c.stored, 1e-9);
    }
}

// The shown values: degrees of the stored radians, 16.16 entries as values,
// Foreach's "first entry only", the colour-space bounds from their slots.
TEST_F(TextStructureFilterRowsTest, RowsShowTheirValuesInDisplayUnits) {
    EnterScene();
    const struct {
        const char* text;
        int32_t field;  // N index
        const char* shown;
    } cases[] = {
        {"3DDraw(\"\",11,14,17,20,23.5,26.5,29.5,0.7853981633974483,1.5707963267948966,3.141592653589793,44,47,50,53,"
         "56.5,141,0)",
         4, "45"},
        {"3DDraw(\"\",11,14,17,20,23.5,26.5,29.5,0.7853981633974483,1.5707963267948966,3.141592653589793,44,47,50,53,"
         "56.5,141,0)",
         6, "180"},
        {"Foreach(11,14,17,-2)", 3, "-2"},
        // The text lists red, green, blue, then alpha.
        {"DisplacementCalc(11,14,17,20,106496,-32768,131072,94208)", 1, "1.625"},
        {"DisplacementCalc(11,14,17,20,106496,-32768,131072,94208)", 2, "-0.5"},
        {"DisplacementCalc(11,14,17,20,106496,-32768,131072,94208)", 0, "1.4375"},
        {"ReplacementCalc(11,14,17,20,94208,106496,-262144,131072)", 2, "-4"},
        {"AddForColorSpace(11,14,17,20,23,-26,0)", 1, "-26"},
        // The text lists each component's lower bound, then its upper.
        {"AddForColorSpaceRange(11,14,17,20,23,26,29,32,35,38,41,44,47)", 4, "35"},
        {"AddForColorSpaceRange(11,14,17,20,23,26,29,32,35,38,41,44,47)", 6, "41"},
        {"AddForColorSpaceRange(11,14,17,20,23,26,29,32,35,38,41,44,47)", 11, "47"},
    };
    for (const auto& c : cases) {
        Lay(c.text);
        const QRKWEditWnd1& field = M().EditWnd1Pool[c.field];
        EXPECT_TRUE(field.IsVisible()) << c.text << " N" << c.field;
        EXPECT_EQ(std::string(field.ValueText.GetText()), c.shown) << c.text << " N" << c.field;
    }
}

// GhostObject and ClearMask show nothing and TargetList only its entry list,
// even right after the kinds with the most rows; AntiMoire shows no pair field
// and no canvas handles.
TEST_F(TextStructureFilterRowsTest, KindsWithoutRowsHideWhatTheLayoutBeforeShowed) {
    EnterScene();
    const struct {
        const char* text;
        int32_t shown;
        bool list;
        uint32_t rowFlags;
    } cases[] = {
        {"GhostObject(\"\",\"\",\"\",\"\",\"\")", 0, false, 0},
        {"ClearMask()", 0, false, 0},
        {"TargetList(FTI(\"a\",\"b\",\"c\",\"d\"))", 0, true, 0},
        {"AntiMoire(11,114,117)", 3, false, 0},
    };
    for (const auto& c : cases) {
        for (uint32_t before : {1117u, 1112u, 5004u}) {
            Lay(ShapeSampleText(before));
            ASSERT_GT(Shown(), 8) << before;
            Lay(c.text);
            EXPECT_EQ(Shown(), c.shown) << c.text << " after " << before;
            EXPECT_EQ(M().RowList.IsVisible(), c.list) << c.text << " after " << before;
            EXPECT_EQ(M().RowFlags, c.rowFlags) << c.text << " after " << before;
            for (const QRKWEditWnd2& pair : M().EditWnd2Pool) EXPECT_FALSE(pair.IsVisible()) << c.text;
            EXPECT_FALSE(M().EditWnd1Pool[12].IsVisible()) << c.text << " after " << before;
        }
    }
}

// The displacement map's base colour has an alpha field in C0; the
// colour-only form's sits in C8 without one, as do the text colours, whatever
// the layout before them showed.
TEST_F(TextStructureFilterRowsTest, ColourEditorsKeepTheirAlphaFieldByKind) {
    EnterScene();
    const struct {
        uint32_t kind;
        int32_t editor;
        bool alpha;
    } cases[] = {
        {1409, 0, true}, {1410, 8, false}, {1001, 0, false}, {1001, 1, false}, {1014, 1, false},
    };
    for (const auto& c : cases) {
        for (QRKWColorWnd& editor : M().ColorWndPool) editor.ShowAlphaField(!c.alpha);
        Lay(ShapeSampleText(c.kind));
        const QRKWColorWnd& editor = M().ColorWndPool[c.editor];
        EXPECT_TRUE(editor.IsVisible()) << c.kind << " C" << c.editor;
        EXPECT_EQ(editor.ShowAlpha, c.alpha) << c.kind << " C" << c.editor;
    }
    // 1410 shows C8 only: C0 stays hidden.
    Lay(ShapeSampleText(1410));
    EXPECT_FALSE(M().ColorWndPool[0].IsVisible());
}

}  // namespace
}  // namespace editortest
