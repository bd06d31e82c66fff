// Every kind that takes a colour-model code, with a code other than 0 (HSV),
// 1 (HSL) and 2 (HSLY): the factor succeeds without a message, in normal and
// fast drawing, and draws nothing, except the resized colour-model draws,
// which draw the resampled source unshifted (as the plain Resize kinds do).
// With model 0 the same factor does draw, so the geometry reaches the canvas.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "document/model/QDXCtrl.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "tests/document/renderer/RenderTestSupport.h"

namespace colour_model_code_test {

using rendertest::FillWithRandomPixels;
using rendertest::PixelsOf;

// "Src" 24 x 18 and "Bg" 20 x 14 of random pixels; "Base" is Bg copied,
// "Dst" Bg copied and the factor, "Ref" Bg copied and the reference factor.
class ModelDocument {
public:
    ModelDocument(const std::string& factor, const std::string& reference) {
        EXPECT_TRUE(doc.AddObjectFromText("Src", "Render(24,18,0,array(Copy(0,0,1,1,\"Bg\",0,0)))"));
        EXPECT_TRUE(doc.AddObjectFromText("Bg", "Render(20,14,0,array(Copy(0,0,1,1,\"Src\",0,0)))"));
        const std::string head = "Render(20,14,0,array(Copy(0,0,20,14,\"Bg\",0,0)";
        EXPECT_TRUE(doc.AddObjectFromText("Base", (head + "))").c_str()));
        EXPECT_TRUE(doc.AddObjectFromText("Dst", (head + "," + factor + "))").c_str())) << factor;
        if (!reference.empty()) {
            EXPECT_TRUE(doc.AddObjectFromText("Ref", (head + "," + reference + "))").c_str())) << reference;
        }
        std::mt19937 rng(931);
        FillWithRandomPixels(Object("Src"), 24, 18, rng);
        FillWithRandomPixels(Object("Bg"), 20, 14, rng);
    }
    QDXObject& Object(const char* name) { return doc.Objects.Find(name)->GetValue(); }
    CQDXCtrl doc;
};

// A factor text around its model code; `reference` (for the resized forms)
// is the plain kind that draws what the factor draws with an unknown model.
struct ModelKind {
    uint32_t kind;
    std::string head, tail;
    std::string reference;
};

std::vector<ModelKind> ModelKinds() {
    const char* const bases[] = {"", "Alpha", "Blend", "Layer", "Back"};
    std::vector<ModelKind> out;
    for (int c = 0; c < 2; ++c) {
        const std::string suffix = c == 1 ? "C" : "";
        for (uint32_t b = 0; b < 5; ++b) {
            const std::string base = bases[b];
            const std::string level = b == 0 ? ")" : ",170)";
            const uint32_t offset = 15 * uint32_t(c) + b + 1;
            const std::string plainWord = b == 0 ? "Copy" : base;
            out.push_back({300 + offset, plainWord + "ColorSpace" + suffix + "(3,2,15,10,\"Src\",-2,11,",
                           ",40,-20,30" + level, ""});
            out.push_back({330 + offset, "Resize" + base + "ColorSpace" + suffix + "(2,1,15,11,\"Src\",3,2,7,5,",
                           ",40,-20,30" + level, "Resize" + base + suffix + "(2,1,15,11,\"Src\",3,2,7,5" + level});
            out.push_back({360 + offset,
                           "Rotate" + base + "ColorSpace" + suffix +
                               "(1,2,16,11,\"Src\",1,-2,33.000000000,1.300000000,-0.800000000,2,3,11,9,",
                           ",40,-20,30" + level, ""});
        }
    }
    const std::string g = "2,1,10,8,\"Src\",12,1,";
    const std::string windows = ",0,359,0,256,0,256,";
    out.push_back({391, "ColorSpaceAlphaBlend(" + g, ",200)", ""});
    out.push_back({392, "ColorSpaceRangeAlphaBlend(" + g, windows + "255)", ""});
    out.push_back({393, "ColorSpaceAlphaBlendC(" + g, ",128)", ""});
    out.push_back({394, "ColorSpaceRangeAlphaBlendC(" + g, windows + "255)", ""});
    const std::string r = "(0,0,23,17,";
    out.push_back({505, "GradationColorSpaceH" + r, ",1,255,2,255)", ""});
    out.push_back({506, "GradationColorSpaceV" + r, ",1,255,2,255)", ""});
    out.push_back({507, "GradationColorSpaceHV" + r, ",1,255,2,255,3,255,4,255)", ""});
    out.push_back({510, "InterpolationGradationColorSpaceH" + r, ",90)", ""});
    out.push_back({511, "InterpolationGradationColorSpaceV" + r, ",90)", ""});
    out.push_back({705, "GradationColorSpaceHC" + r, ",1,2)", ""});
    out.push_back({706, "GradationColorSpaceVC" + r, ",1,2)", ""});
    out.push_back({707, "GradationColorSpaceHVC" + r, ",1,2,3,4)", ""});
    out.push_back({710, "InterpolationGradationColorSpaceHC" + r, ",90)", ""});
    out.push_back({711, "InterpolationGradationColorSpaceVC" + r, ",90)", ""});
    out.push_back({931, "Hue(2,1,10,8,", ",\"Src\",1,1)", ""});
    out.push_back({932, "Saturation(2,1,10,8,", ",\"Src\",1,1)", ""});
    out.push_back({933, "HueSaturation(2,1,10,8,", ",\"Src\",1,1)", ""});
    out.push_back({934, "Luminosity(2,1,10,8,", ",\"Src\",1,1)", ""});
    out.push_back({5001, "RGB2ColorSpace(2,2,15,10,", ")", ""});
    out.push_back({5002, "ColorSpace2RGB(2,2,15,10,", ")", ""});
    return out;
}

TEST(ColourModelCode, OutsideTheThreeModelsEveryKindDrawsNothingAndSucceeds) {
    ASSERT_TRUE(InitRasterLibrary(1) || IsRasterReady());
    const std::vector<ModelKind> kinds = ModelKinds();
    ASSERT_EQ(kinds.size(), 30u + 4u + 10u + 4u + 2u);
    for (const ModelKind& k : kinds) {
        {
            QDXFactor parsed;
            ASSERT_TRUE(parsed.ParseText((k.head + "0" + k.tail).c_str())) << k.head;
            ASSERT_EQ(parsed.Kind, k.kind) << k.head;
        }
        for (const bool fast : {false, true}) {
            // Model 0 draws something over the canvas (the reference differs).
            const char* const expected = k.reference.empty() ? "Base" : "Ref";
            ModelDocument drawn(k.head + "0" + k.tail, k.reference);
            CStr_base<64> error;
            ASSERT_TRUE(drawn.Object("Dst").Render(fast, &error)) << k.head << error.GetText();
            ASSERT_TRUE(drawn.Object(expected).Render(fast, &error));
            EXPECT_NE(PixelsOf(drawn.Object("Dst").Canvas), PixelsOf(drawn.Object(expected).Canvas))
                << k.head << "0" << k.tail;

            for (const char* model : {"3", "7", "2147483648", "4294967295", "-1"}) {
                const std::string factor = k.head + model + k.tail;
                SCOPED_TRACE(factor + (fast ? " (fast)" : " (normal)"));
                ModelDocument d(factor, k.reference);
                CStr_base<64> text;
                ASSERT_TRUE(d.Object("Base").Render(fast, &text));
                if (!k.reference.empty()) {
                    ASSERT_TRUE(d.Object("Ref").Render(fast, &text));
                }
                EXPECT_TRUE(d.Object("Dst").Render(fast, &text));
                EXPECT_STREQ(text.GetText(), "");
                EXPECT_EQ(d.Object("Dst").RenderState, QDXObject::kDrawn);
                EXPECT_EQ(PixelsOf(d.Object("Dst").Canvas), PixelsOf(d.Object(expected).Canvas));
            }
        }
    }
}

}  // namespace colour_model_code_test
