// The same-size colour-model draws (CopyColorSpace ... BackColorSpaceC): each
// kind in each model equals its shift kernel calls on a copy of the canvas,
// with the opacity and a source rectangle clipped by the source's edges; a
// model outside 0..2 draws nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "document/model/QDXCtrl.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/Sprite.h"
#include "tests/document/renderer/RenderTestSupport.h"
#include "tests/support/Sanitizers.h"

namespace {

using rendertest::CopyCanvas;
using rendertest::FillWithRandomPixels;
using rendertest::PixelsOf;

class ColourSpaceDocument {
public:
    explicit ColourSpaceDocument(const std::string& factor, const char* srcSize = "24,18") {
        EXPECT_TRUE(doc.AddObjectFromText("CsSrc", (std::string("Render(") + srcSize +
                                                    ",0,array(Copy(0,0,1,1,\"CsBg\",0,0)))").c_str()));
        EXPECT_TRUE(doc.AddObjectFromText("CsBg", "Render(20,14,0,array(Copy(0,0,1,1,\"CsSrc\",0,0)))"));
        const std::string head = "Render(20,14,0,array(Copy(0,0,20,14,\"CsBg\",0,0)";
        EXPECT_TRUE(doc.AddObjectFromText("CsBase", (head + "))").c_str()));
        EXPECT_TRUE(doc.AddObjectFromText("CsDst", (head + "," + factor + "))").c_str())) << factor;
        std::mt19937 rng(301);
        FillWithRandomPixels(Object("CsSrc"), 24, 18, rng);
        FillWithRandomPixels(Object("CsBg"), 20, 14, rng);
    }
    QDXObject& Object(const char* name) { return doc.Objects.Find(name)->GetValue(); }
    CQDXCtrl doc;
};

using S = CSprite;
using ShiftCopy = void (S::*)(int32_t, int32_t, int32_t, int32_t, const S&, int32_t, int32_t, int32_t, int32_t,
                              int32_t);
using Plain = void (S::*)(int32_t, int32_t, const S&, int32_t, int32_t, int32_t, int32_t);
using PlainOpacity = void (S::*)(int32_t, int32_t, const S&, int32_t, int32_t, int32_t, int32_t, uint8_t);

struct CsKind {
    const char* keyword;
    Plain plain;                // Copy forms: no opacity
    PlainOpacity plainOpacity;  // the others
    bool direct;                // shifted straight onto the canvas
    bool colourOnly;
};
const CsKind kCsKinds[] = {
    {"CopyColorSpace(", nullptr, nullptr, true, false},
    {"AlphaColorSpace(", nullptr, &S::DrawAlphaOpacity, false, false},
    {"BlendColorSpace(", nullptr, &S::DrawBlend, false, false},
    {"LayerColorSpace(", nullptr, &S::DrawLayerOpacity, false, false},
    {"BackColorSpace(", nullptr, &S::DrawBackOpacity, false, false},
    {"CopyColorSpaceC(", nullptr, nullptr, true, true},
    {"AlphaColorSpaceC(", nullptr, &S::DrawAlphaCOpacity, false, false},
    {"BlendColorSpaceC(", nullptr, &S::DrawBlendC, false, false},
    {"LayerColorSpaceC(", nullptr, &S::DrawLayerCOpacity, false, false},
    {"BackColorSpaceC(", nullptr, &S::DrawBackCOpacity, false, false},
};
constexpr ShiftCopy kShiftCopy[3] = {&S::AdjustHSVCopy, &S::AdjustHSLCopy, &S::AdjustHSLYCopy};
constexpr ShiftCopy kShiftColour[3] = {&S::AdjustHSVColorOnly, &S::AdjustHSLColorOnly, &S::AdjustHSLYColorOnly};

class ColourSpaceRenderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(InitRasterLibrary(1) || IsRasterReady()); }
};

// Geometry: destination (3, 2), 15 x 10, from source corner (-2, 11): the
// rectangle hangs over the source's left and bottom edges and the canvas's
// right edge. Shifts 40, -20, 30; opacity 170.
TEST_F(ColourSpaceRenderTest, EachKindAndModelEqualsItsKernelCalls) {
    const int32_t x = 3, y = 2, w = 15, h = 10, sx = -2, sy = 11;
    for (const bool fast : {false, true})
        for (const CsKind& k : kCsKinds)
            for (uint32_t model = 0; model <= 3; ++model) {
                std::string factor = std::string(k.keyword) + "3,2,15,10,\"CsSrc\",-2,11," + std::to_string(model) +
                                     ",40,-20,30";
                if (!k.direct) factor += ",170";
                factor += ")";
                SCOPED_TRACE(factor + (fast ? " (fast)" : " (normal)"));
                ColourSpaceDocument d(factor);
                CStr_base<64> error;
                ASSERT_TRUE(d.Object("CsBase").Render(fast, &error));
                ASSERT_TRUE(d.Object("CsDst").Render(fast, &error)) << error.GetText();
                EXPECT_STREQ(error.GetText(), "");
                const CSprite& source = d.Object("CsSrc").Canvas;
                CSprite expected;
                CopyCanvas(d.Object("CsBase").Canvas, expected);
                if (model <= 2) {
                    if (k.direct) {
                        (expected.*(k.colourOnly ? kShiftColour : kShiftCopy)[model])(x, y, w, h, source, sx, sy, 40,
                                                                                      -20, 30);
                    } else {
                        // The shifted source at its own place in a cleared copy, then the plain kernel.
                        CSprite shifted;
                        ASSERT_TRUE(shifted.Create(24, 18, false));
                        (shifted.*kShiftCopy[model])(sx, sy, w, h, source, sx, sy, 40, -20, 30);
                        (expected.*k.plainOpacity)(x, y, shifted, sx, sy, w, h, 170);
                    }
                }
                ASSERT_EQ(PixelsOf(d.Object("CsDst").Canvas), PixelsOf(expected));
            }
}

#if !defined(OC_TEST_ADDRESS_SANITIZER)
int DrawColourSpaceWithoutMemory(const std::string& factor) {
    ColourSpaceDocument d(factor);
    QDXObject& dst = d.Object("CsDst");
    if (!dst.Render(false, nullptr)) return 2;
    return rendertest::RenderSecondFactorWithoutMemory(d.doc, dst);
}
#endif

// The kinds that shift the source into the scratch canvas first fail with the
// out-of-memory message when it cannot be had, the canvas as it was.
TEST_F(ColourSpaceRenderTest, WithoutMemoryTheScratchKindsFailWithTheirMessage) {
#if defined(OC_TEST_ADDRESS_SANITIZER)
    GTEST_SKIP() << "the address sanitizer aborts on a failed allocation instead of throwing";
#else
    for (const char* factor : {"AlphaColorSpace(3,2,15,10,\"CsSrc\",-2,11,1,40,-20,30,170)",
                               "BackColorSpaceC(3,2,15,10,\"CsSrc\",-2,11,2,40,-20,30,170)"}) {
        SCOPED_TRACE(factor);
        EXPECT_EXIT(std::_Exit(DrawColourSpaceWithoutMemory(factor)), ::testing::ExitedWithCode(0), "");
    }
#endif
}

}  // namespace
