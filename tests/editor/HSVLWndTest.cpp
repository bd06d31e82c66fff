// The HSV/L/Y editor: the packed code and colour a change writes (each only
// where bound), the values set by the program that are shown but not
// committed, the rows per model, the opacity it reports, the popup's hiding,
// and the unpacking of a colour-space code.
#include "editor/fields/HSVLWnd.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "raster/colour/ColorModel.h"
#include "raster/surface/sprite/DrawMode.h"
#include "tests/editor/EditorTestSupport.h"

namespace editortest {
namespace {

// Each code unpacks as level in bits 0-8, saturation in bits 9-17 and an 11-bit signed hue in bits
// 18-28, with bit 28 as the sign; the top two model bits are ignored. For example, 0x9F899080
// gives level 0x080 = 128, saturation 0x0C8 = 200 and hue bits 0x7E2 = 2018, and 2018 - 2048 =
// -30.
TEST(UnpackColorSpaceValue, Table) {
    struct Case {
        const char* name;
        uint32_t code;
        int32_t hue;
        uint16_t saturation, level;
    };
    const Case cases[] = {
        {"HSL hue -30", 0x9F899080u, -30, 200, 128},
        {"saturation bits 0x1FF are capped at 256", 0x40000000u | (0x1FFu << 9), 0, 256, 0},
        {"level bits 0x1FF are capped at 256", 0x400001FFu, 0, 0, 256},
        {"bit 28 with hue bits 0x3FF is -1", 0x40000000u | (1u << 28) | (0x3FFu << 18), -1, 0, 0},
        {"bit 28 alone is -1024", 0x10000000u, -1024, 0, 0},
        {"hue 1023", 0xC0000000u | (0x3FFu << 18) | (256u << 9) | 256u, 1023, 256, 256},
        {"the model bits do not matter", 0x00000000u | (359u << 18), 359, 0, 0},
    };
    for (const Case& c : cases) {
        // All three outputs start at 77, so each case shows that every output is written.
        int32_t hue = 77;
        uint16_t s = 77, l = 77;
        UnpackColorSpaceValue(c.code, &hue, &s, &l);
        EXPECT_EQ(hue, c.hue) << c.name;
        EXPECT_EQ(s, c.saturation) << c.name;
        EXPECT_EQ(l, c.level) << c.name;
    }
}

// Builds a 190 x 123 editor at (100, 100) in the scene, which is where the frame-capture test
// reads it back.
class HSVLEditorTest : public EditorSceneTest {
protected:
    void SetUp() override {
        EditorSceneTest::SetUp();
        Enter();
        editor = std::make_unique<QRKWHSVLWnd>(*scene);
        ASSERT_TRUE(editor->NewWindow(100, 100, 190, 123, &scene->wndMgr, nullptr, kQRKLinkTopLevel,
                                      draw_mode::Code(draw_mode::kCopy), 0, true, 128));
    }
    // The editor is released before the scene it was built on is torn down.
    void TearDown() override {
        editor.reset();
        EditorSceneTest::TearDown();
    }
    // Plays a user edit on rows 0-3, which are hue, saturation, level and alpha. It stores the
    // value, marks the field changed and runs one frame so the editor takes up the change.
    void UserChanges(int32_t row, int32_t value) {
        int32_t* bound[4] = {&editor->Hue, &editor->Saturation, &editor->Level, &editor->Alpha};
        *bound[row] = value;
        editor->Fields[row].Changed = 1;
        Frames(1);
    }

    std::unique_ptr<QRKWHSVLWnd> editor;
};

TEST_F(HSVLEditorTest, AChangeWritesThePackedCodeAndTheColour) {
    QRKWHSVLWnd& e = *editor;
    uint32_t colour = 1, code = 1, ref = 1;
    uint8_t alpha = 1;
    e.BoundColor = &colour;
    e.BoundCode = &code;
    e.BoundRef = &ref;
    e.BoundAlpha = &alpha;
    e.Model = QRKWHSVLWnd::kModelHSL;
    // The hue stays -30 in its field but is converted as 330 when the colour is rebuilt.
    EXPECT_TRUE(e.SetValues(-30, 200, 128, 0x1C0));
    EXPECT_EQ(e.Alpha, 0xC0) << "the low 8 bits";
    EXPECT_EQ(e.Fields[0].ValueText, "-30");
    EXPECT_EQ(e.Fields[3].ValueText, "192");
    Frames(1);
    EXPECT_EQ(e.Color, 0xC0000000u | HSLToRGB(330, 200, 128)) << "the layout rebuilds the colour";
    EXPECT_FALSE(e.Changed) << "values set by the program are not committed";
    EXPECT_EQ(colour, 1u);
    EXPECT_EQ(code, 1u);

    // Only the user change commits. The code packs the HSL bits 0x80000000 with 0x7E2 << 18, 200
    // << 9 and 128 to give 0x9F899080, and holds no alpha. Alpha goes only to the colour's top
    // byte and the bound byte.
    UserChanges(3, 255);
    EXPECT_EQ(code, 0x9F899080u);
    EXPECT_EQ(colour, 0xFF000000u | HSLToRGB(330, 200, 128));
    EXPECT_EQ(alpha, 255);
    EXPECT_EQ(ref, 0u) << "a palette reference is dropped";
    EXPECT_TRUE(e.Changed);
    EXPECT_EQ(e.GetOpacity(), 255);
}

// A model changed by the program relabels the fields in the frame that takes
// it, not the one after.
TEST_F(HSVLEditorTest, AModelSetShowsInTheFrameThatTakesIt) {
    QRKWHSVLWnd& e = *editor;
    // Two frames settle the first layout, so each capture differs only by the model change.
    Frames(2);
    for (const int32_t model : {QRKWHSVLWnd::kModelHSL, QRKWHSVLWnd::kModelHSY, QRKWHSVLWnd::kModelHSV}) {
        SCOPED_TRACE("model " + std::to_string(model));
        e.Model = model;
        e.Redraw = true;
        Frames(1);
        // Captures the frame that took the model and compares it with the next, idle frame; a
        // difference means the relabelling showed a frame late.
        const std::vector<uint32_t> taken = Presented(100, 100, e.GetWidth(), e.GetHeight());
        Frames(1);
        ASSERT_FALSE(taken.empty());
        EXPECT_TRUE(taken == Presented(100, 100, e.GetWidth(), e.GetHeight()))
            << "a frame without input changed what the editor shows";
    }
}

TEST_F(HSVLEditorTest, ModelsPackAndConvert) {
    struct Case {
        int32_t model;
        uint32_t bits;
        uint32_t (*rgb)(int32_t, int32_t, int32_t);
        const char* saturationLabel;
        const char* levelLabel;
    };
    // Each model has its own top-bit pair and converter, and HSL and HSY share one saturation
    // label.
    const Case cases[] = {
        {QRKWHSVLWnd::kModelHSV, 0x40000000u, HSVToRGB, "S(\x8d\xca)", "V(\x96\xbe)"},
        {QRKWHSVLWnd::kModelHSL, 0x80000000u, HSLToRGB, "S(\x91\x4e)", "L(\x8b\x50)"},
        {QRKWHSVLWnd::kModelHSY, 0xC0000000u, HSLYToRGB, "S(\x91\x4e)", "Y(\x8b\x50)"},
    };
    for (const Case& c : cases) {
        QRKWHSVLWnd& e = *editor;
        uint32_t code = 0;
        e.BoundCode = &code;
        e.Model = c.model;
        // Hue 1023 and saturation 256 are at the top of their ranges, so the packed hue bits are
        // all ones and the saturation field holds 256.
        e.SetValues(1023, 256, 0, 255);
        Frames(1);
        EXPECT_EQ(e.Fields[1].Label, c.saturationLabel);
        EXPECT_EQ(e.Fields[2].Label, c.levelLabel);
        EXPECT_EQ(e.Fields[0].Min, -1023);
        EXPECT_EQ(e.Fields[0].Max, 1023);
        EXPECT_EQ(e.Fields[2].Max, 256);
        EXPECT_EQ(e.Fields[3].Max, 255);
        UserChanges(2, 256);
        EXPECT_EQ(code, c.bits | (0x3FFu << 18) | (256u << 9) | 256u) << c.model;
        EXPECT_EQ(e.Color, 0xFF000000u | c.rgb(1023, 256, 256)) << c.model;
        UserChanges(0, -1023);
        // The hue field holds -1023 as 1025 (-1023 + 2048), which is 0x401 in the 11 hue bits.
        EXPECT_EQ(code, c.bits | (0x401u << 18) | (256u << 9) | 256u) << "hue -1023 in 11 bits";
    }
}

TEST_F(HSVLEditorTest, NothingBoundIsNothingWritten) {
    QRKWHSVLWnd& e = *editor;
    // With no Bound pointer set, a change still updates Color and Changed. The expected colour
    // shows the defaults: HSV, hue 0, level 256 and full alpha.
    UserChanges(1, 10);
    EXPECT_TRUE(e.Changed);
    EXPECT_EQ(e.Color, 0xFF000000u | HSVToRGB(0, 10, 256));
}

TEST_F(HSVLEditorTest, AlphaRowAndPopup) {
    QRKWHSVLWnd& e = *editor;
    // Hiding an alpha row that is already hidden still returns true, and a later layout pass does
    // not show the row again.
    EXPECT_TRUE(e.ShowAlphaField(false));
    EXPECT_FALSE(e.Fields[3].IsVisible());
    EXPECT_TRUE(e.ShowAlphaField(false));
    Frames(1);
    EXPECT_FALSE(e.Fields[3].IsVisible()) << "the layout keeps it hidden";
    EXPECT_TRUE(e.ShowAlphaField(true));
    EXPECT_TRUE(e.Fields[3].IsVisible());

    // As a popup, the editor stays shown while one of its fields holds the focus and hides once
    // the focus moves to another window.
    e.IsPopup = true;
    e.Refresh();
    e.Fields[1].SetFocus();
    Frames(1);
    EXPECT_TRUE(e.IsVisible()) << "the focus is on one of its fields";
    EXPECT_EQ(e.Fields[1].GetX(), 5);
    EXPECT_EQ(e.Fields[1].GetY(), 53);
    scene->wndMgr.SetFocusWindow(&scene->methodWnd);
    Frames(1);
    EXPECT_FALSE(e.IsVisible());
}

}  // namespace
}  // namespace editortest
