// The rows of the fills, replacements and formulas and of the kinds that
// combine the canvas with another object, in the running editor: the formula
// and multiplier kinds show 16.16 matrix entries as values (an unstored matrix
// as the identity), the comparison replacements show their strength from the
// opacity byte, and the editors without an alpha field stay without one
// whatever the layout before them showed.
#include <gtest/gtest.h>

#include <string>

#include "document/model/QDXFactor.h"
#include "editor/method/FactorMethodWnd.h"
#include "tests/editor/MethodTestSupport.h"

namespace editortest {
namespace {

class FillChannelRowsTest : public MethodSceneTest {
protected:
    // The factor bound and its rows laid out.
    QDXFactor& Lay(const std::string& text) {
        QDXFactor& factor = Bind(("R" + std::to_string(m_objects++)).c_str(), text);
        M().BuildParameterRows();
        return factor;
    }

private:
    int32_t m_objects = 0;
};

TEST_F(FillChannelRowsTest, NumericRowsShowMatrixEntriesAndLevelsAsValues) {
    EnterScene();
    const struct {
        const char* text;
        int32_t field;  // N index
        const char* shown;
    } cases[] = {
        // ApplyFormula: x^3 .. (1-x) in N2..N7, the constant in N11, the
        // limits in N0 and N1.
        {"ApplyFormula(3,4,90,80,7,16,240,65536,-32768,16384,8192,-4096,2048,1024)", 2, "1"},
        {"ApplyFormula(3,4,90,80,7,16,240,65536,-32768,16384,8192,-4096,2048,1024)", 3, "-0.5"},
        {"ApplyFormula(3,4,90,80,7,16,240,65536,-32768,16384,8192,-4096,2048,1024)", 7, "0.03125"},
        {"ApplyFormula(3,4,90,80,7,16,240,65536,-32768,16384,8192,-4096,2048,1024)", 11, "0.015625"},
        {"ApplyFormula(3,4,90,80,7,16,240,65536,-32768,16384,8192,-4096,2048,1024)", 1, "240"},
        // MulAddBrightness: the multiplier and a whole addend, both 16.16.
        {"MulAddBrightness(3,4,90,80,98304,-655360)", 1, "1.5"},
        {"MulAddBrightness(3,4,90,80,98304,-655360)", 2, "-10"},
        // The short MulSaturation keeps the weights it had: an unstored
        // matrix, read as the identity.
        {"MulSaturation(3,4,90,80,98304)", 1, "1.5"},
        {"MulSaturation(3,4,90,80,98304)", 2, "1"},
        {"MulSaturation(3,4,90,80,98304)", 4, "1"},
        {"MulSaturation(3,4,90,80,19595,38470,7471,98304,1)", 3, "0.587006"},
        {"MulSaturationBitmap(-3,4,90,80,\"S\",5,6)", 3, "1"},
        {"MulSaturationBitmap(-3,4,90,80,\"S\",5,6,-19595,38470,7471,1)", 2, "-0.298996"},
        // The comparison replacements keep their strength in the opacity,
        // the other conditions in Level[2]; both in N2.
        {"ReplaceCopyIfGE(-3,4,90,80,\"S\",5,6,30,20,80102030,201)", 2, "201"},
        {"ReplaceDrawAlphaIfLeOr(-3,4,90,80,\"S\",5,6,30,20,80102030,202)", 2, "202"},
        {"ReplaceDrawFromAlpha(-3,4,90,80,\"S\",5,6,30,20,64,203)", 2, "203"},
        {"ReplaceDrawFromAlpha(-3,4,90,80,\"S\",5,6,30,20,64,203)", 0, "64"},
        // ChannelCopy: the four strengths A, R, G, B in N0..N3.
        {"ChannelCopy(-3,4,90,80,\"S\",5,6,10,20,30,40)", 3, "40"},
    };
    for (const auto& c : cases) {
        Lay(c.text);
        const QRKWEditWnd1& field = M().EditWnd1Pool[c.field];
        EXPECT_TRUE(field.IsVisible()) << c.text << " N" << c.field;
        EXPECT_EQ(std::string(field.ValueText.GetText()), c.shown) << c.text << " N" << c.field;
    }
}

// An entry the rows bind is the factor's own: a value written through the
// row is what the factor's text then carries, in 16.16.
TEST_F(FillChannelRowsTest, AMatrixRowWritesTheEntryTheTextCarries) {
    EnterScene();
    QDXFactor& brightness = Lay("MulAddBrightness(3,4,90,80,98304,655360)");
    ASSERT_NE(M().EditWnd1Pool[2].BoundInt, nullptr);
    *M().EditWnd1Pool[2].BoundInt = -3 * 65536;
    CStr_base<1024> text;
    ASSERT_TRUE(brightness.WriteText(text));
    EXPECT_EQ(std::string(text.GetText()), "MulAddBrightness(3,4,90,80,98304,-196608)");

    QDXFactor& saturation = Lay("MulSaturation(3,4,90,80,98304)");
    ASSERT_NE(M().EditWnd1Pool[3].BoundInt, nullptr);
    *M().EditWnd1Pool[3].BoundInt = 32768;  // the green weight
    ASSERT_TRUE(saturation.WriteText(text));
    EXPECT_EQ(std::string(text.GetText()), "MulSaturation(3,4,90,80,65536,32768,65536,98304,0)");
}

// C8 and the colour editors of the colours looked for show no alpha field
// (the rows under them count on the shorter editor), even after a layout that
// showed one.
TEST_F(FillChannelRowsTest, ColourRowsWithoutAlphaStaySoAfterAnEditorShowedIt) {
    EnterScene();
    const struct {
        const char* text;
        int32_t editor;
        bool alpha;
    } cases[] = {
        {"MaskFill(-3,4,90,80,\"S\",5,6,102030,200,128,80405060)", 8, false},
        {"MaskFill(-3,4,90,80,\"S\",5,6,102030,200,128,80405060)", 0, true},
        {"MaskFillC(-3,4,90,80,\"S\",5,6,102030,128,80405060)", 8, false},
        {"ReplaceCopyFromColor(-3,4,90,80,\"S\",5,6,30,20,102030,128)", 8, false},
        {"ReplaceDrawAlphaFromData(-3,4,90,80,\"S\",5,6,30,20,80102030,128)", 0, true},
        {"ReplaceDataFromColor(3,4,90,80,102030,200,405060,128)", 0, false},
        {"ReplaceData(3,4,90,80,102030,200,80405060,128)", 0, true},
        {"ReplaceData(3,4,90,80,102030,200,80405060,128)", 1, false},
        {"RegionFill(3,4,90,80,7,8,102030,200)", 0, false},
    };
    for (const auto& c : cases) {
        for (QRKWColorWnd& editor : M().ColorWndPool) editor.ShowAlphaField(!c.alpha);
        Lay(c.text);
        const QRKWColorWnd& editor = M().ColorWndPool[c.editor];
        EXPECT_TRUE(editor.IsVisible()) << c.text << " C" << c.editor;
        EXPECT_EQ(editor.ShowAlpha, c.alpha) << c.text << " C" << c.editor;
    }
}

}  // namespace
}  // namespace editortest
