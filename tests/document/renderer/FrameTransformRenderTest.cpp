// The frame, transform and 3D kinds (DrawFrame, Transform, DiagramTransform,
// DiagramTransform2, ExInfo, HomographyTransform, 3DDraw, 3DSphere): each
// drawn with RenderFactor onto a canvas equals its kernel calls on a copy of
// that canvas; the supersampling factor follows the canvas (and for Transform
// the source) size; the failures give their messages and leave the canvas as
// it was.
//
// DrawFrame is checked against a frame built whole, at its full size, by the
// nine-part rules (stretched), or against the pixel each frame position
// takes (tiled), so a frame larger than the canvas or placed partly off it
// must come out whole where it is seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "document/model/QDXCtrl.h"
#include "document/renderer/FactorFrame.h"
#include "document/renderer/FrameTransformRender.h"
#include "document/renderer/RenderContext.h"
#include "raster/surface/sprite/DrawMode.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/Sprite.h"
#include "tests/document/renderer/RenderTestSupport.h"
#include "tests/support/Sanitizers.h"

namespace frame_transform_render_test {

using rendertest::CopyCanvas;
using rendertest::PixelsOf;

// "フレーム設定が正しくありません。\n"
const std::string kBadFrameCuts = "\x83t\x83\x8C\x81[\x83\x80\x90\xDD\x92\xE8\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x82\xA0"
                                  "\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42\n";
// "描画モードが正しく設定されていないため、描画できません\n"
const std::string kBadDrawMode = "\x95`\x89\xE6\x83\x82\x81[\x83h\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x90\xDD\x92\xE8\x82"
                                 "\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xC8\x82\xA2\x82\xBD\x82\xDF\x81\x41\x95`\x89\xE6"
                                 "\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n";

// Pixels of every kind of alpha (transparent, opaque, partial) and colour.
uint32_t MixedPixel(std::mt19937& rng) {
    const uint32_t colour = static_cast<uint32_t>(rng()) & 0xFFFFFFu;
    switch (rng() % 4) {
    case 0: return colour;
    case 1: return 0xFF000000u | colour;
    default: return static_cast<uint32_t>(rng());
    }
}

void FillMixed(CSprite& sprite, uint32_t seed) {
    std::mt19937 rng(seed);
    for (int32_t y = 0; y < sprite.GetHeight(); ++y)
        for (int32_t x = 0; x < sprite.GetWidth(); ++x) *sprite.PixelAt(x, y) = MixedPixel(rng);
}

// A document with the source object "Src" (mixed pixels, ready) and "Dst",
// whose list the factor belongs to; the canvas is a separate sprite of mixed
// pixels. The render context lives as long as the document, so that a test
// can leave something in its scratch canvases first.
class FrameDocument {
public:
    explicit FrameDocument(int32_t canvasW = 20, int32_t canvasH = 14, int32_t srcW = 12, int32_t srcH = 10,
                           const std::string& dstFactors = "Fill(0,0,1,1,0,0)") {
        EXPECT_TRUE(doc.AddObjectFromText("Src", "Render(12,10,0,array(Fill(0,0,1,1,0,0)))"));
        EXPECT_TRUE(doc.AddObjectFromText("Dst", ("Render(20,14,0,array(" + dstFactors + "))").c_str()))
            << dstFactors;
        QDXObject& src = Source();
        EXPECT_TRUE(src.CreateSurface(srcW, srcH));
        FillMixed(src.Canvas, 7);
        src.RenderState = QDXObject::kImageReady;
        EXPECT_TRUE(canvas.Create(canvasW, canvasH, false));
        FillMixed(canvas, 11);
    }
    QDXObject& Source() { return doc.Objects.Find("Src")->GetValue(); }
    QDXObject& Target() { return doc.Objects.Find("Dst")->GetValue(); }
    const CSprite& SourceCanvas() { return Source().Canvas; }

    // Draws the factor record onto the canvas.
    bool Draw(QDXFactor& factor, CStr_base<64>* error, bool fast = false, double scaleX = 1.0, double scaleY = 1.0) {
        factor.AssignName("Dst", 1);
        FactorCall call;
        call.Context = &context;
        call.Canvas = &canvas;
        call.Document = &doc;
        call.Object = &Target();
        call.Fast = fast;
        call.ErrorText = error;
        call.ScaleX = scaleX;
        call.ScaleY = scaleY;
        return RenderFactor(factor, call);
    }
    // Draws the factor written as text onto the canvas.
    bool Draw(const std::string& text, CStr_base<64>* error, bool fast = false, double scaleX = 1.0,
              double scaleY = 1.0) {
        QDXFactor factor;
        EXPECT_TRUE(factor.ParseText(text.c_str())) << text;
        return Draw(factor, error, fast, scaleX, scaleY);
    }

    CQDXCtrl doc;
    CSprite canvas;
    RenderContext context;
};

class FrameTransformRenderTest : public rendertest::RenderTest {};

// ---------------------------------------------------------------------------
// DrawFrame

struct FrameArgs {
    int32_t x0, y0, w, h, x2, y2, x3, y3;
    uint8_t opacity;
    uint32_t option;
};

std::string FrameText(const FrameArgs& a) {
    return "DrawFrame(" + std::to_string(a.x0) + "," + std::to_string(a.y0) + "," + std::to_string(a.w) + "," +
           std::to_string(a.h) + ",\"Src\"," + std::to_string(a.x2) + "," + std::to_string(a.y2) + "," +
           std::to_string(a.x3) + "," + std::to_string(a.y3) + "," + std::to_string(a.opacity) + "," +
           std::to_string(a.option) + ")";
}

// The frame built whole in a w x h sprite by the nine-part rules, then laid
// over the canvas at (x0, y0).
void ReferenceFrame(CSprite& canvas, const CSprite& src, const FrameArgs& a) {
    CSprite s;
    ASSERT_TRUE(s.Create(a.w, a.h, false));
    s.FillRect(0, 0, a.w, a.h, 0);
    const int32_t L = a.x2, cw = a.x3 - a.x2, R = src.GetWidth() - a.x3;
    const int32_t T = a.y2, ch = a.y3 - a.y2, B = src.GetHeight() - a.y3;
    const int32_t rx = a.w - R, by = a.h - B, mw = rx - L, mh = by - T;
    if (a.option != 0) {
        auto row = [&](int32_t v, int32_t sy, int32_t height) {
            s.DrawCopy(0, v, src, 0, sy, L, height);
            for (int32_t u = L; u < rx; u += cw) s.DrawCopy(u, v, src, a.x2, sy, cw, height);
            s.DrawCopy(rx, v, src, a.x3, sy, R, height);
        };
        row(0, 0, T);
        for (int32_t v = T; v < by; v += ch) row(v, a.y2, ch);
        row(by, a.y3, B);
    } else {
        s.DrawCopy(0, 0, src, 0, 0, L, T);
        if (mw > 0) s.DrawCopyStretched(L, 0, mw, T, src, a.x2, 0, cw, T);
        s.DrawCopy(rx, 0, src, a.x3, 0, R, T);
        if (mh > 0) {
            s.DrawCopyStretched(0, T, L, mh, src, 0, a.y2, L, ch);
            if (mw > 0) s.DrawCopyStretched(L, T, mw, mh, src, a.x2, a.y2, cw, ch);
            s.DrawCopyStretched(rx, T, R, mh, src, a.x3, a.y2, R, ch);
        }
        s.DrawCopy(0, by, src, 0, a.y3, L, B);
        if (mw > 0) s.DrawCopyStretched(L, by, mw, B, src, a.x2, a.y3, cw, B);
        s.DrawCopy(rx, by, src, a.x3, a.y3, R, B);
    }
    canvas.DrawAlphaOpacity(a.x0, a.y0, s, 0, 0, a.w, a.h, a.opacity);
}

TEST_F(FrameTransformRenderTest, DrawFrameEqualsTheFrameBuiltWhole) {
    // The source is 12 x 10; cuts at 3, 8 (L 3, centre 5, R 4) and 2, 7 (T 2,
    // centre 5, B 3) unless a row says otherwise.
    const FrameArgs rows[] = {
        {2, 3, 15, 9, 3, 2, 8, 7, 200, 0},     // stretched, inside the canvas
        {2, 3, 15, 9, 3, 2, 8, 7, 200, 1},     // tiled: 9 px of centre in tiles of 5, the last cut by the corner
        {1, 1, 18, 12, 3, 2, 8, 7, 255, 1},    // full opacity
        {0, 0, 5, 4, 3, 2, 8, 7, 180, 0},      // narrower than L + R, lower than T + B: the corners overlap
        {0, 0, 5, 4, 3, 2, 8, 7, 180, 1},
        {4, 2, 2, 2, 3, 2, 8, 7, 255, 0},      // narrower than the right column alone
        {3, 1, 12, 10, 1, 1, 11, 9, 120, 0},   // one-pixel corners, the centre shrunk
        {-7, -5, 60, 50, 3, 2, 8, 7, 230, 0},  // larger than the canvas, partly above and left of it
        {-7, -5, 60, 50, 3, 2, 8, 7, 230, 1},
        {-40, -30, 62, 45, 3, 2, 8, 7, 255, 1},  // only the frame's far corner is on the canvas
        {25, 3, 10, 10, 3, 2, 8, 7, 255, 0},     // wholly off the canvas: nothing drawn
        {3, 3, 0, 10, 3, 2, 8, 7, 255, 0},       // empty
    };
    for (const FrameArgs& a : rows) {
        const std::string text = FrameText(a);
        SCOPED_TRACE(text);
        FrameDocument d;
        CSprite expected;
        CopyCanvas(d.canvas, expected);
        if (a.w > 0 && a.h > 0) ReferenceFrame(expected, d.SourceCanvas(), a);
        CStr_base<64> error;
        EXPECT_TRUE(d.Draw(text, &error));
        EXPECT_STREQ(error.GetText(), "");
        EXPECT_EQ(PixelsOf(d.canvas), PixelsOf(expected));
    }
}

// What an earlier user left in the scratch canvas (larger or smaller, with a
// block opacity mask) plays no part.
TEST_F(FrameTransformRenderTest, DrawFrameIgnoresWhatTheScratchCanvasHeld) {
    const FrameArgs a{-3, 2, 30, 9, 3, 2, 8, 7, 255, 1};
    FrameDocument fresh;
    CStr_base<64> error;
    ASSERT_TRUE(fresh.Draw(FrameText(a), &error));
    for (const int32_t size : {4, 64}) {
        SCOPED_TRACE(size);
        FrameDocument d;
        CSprite& scratch = d.context.Scratch;
        ASSERT_TRUE(scratch.RecreateIfReady(size, size));
        scratch.FillRect(0, 0, size, size, 0xFF123456u);
        scratch.BuildOpacityMask();
        ASSERT_TRUE(d.Draw(FrameText(a), &error));
        EXPECT_EQ(PixelsOf(d.canvas), PixelsOf(fresh.canvas));
    }
}

// A tiled frame far beyond any sprite size is drawn where it is seen: each
// canvas pixel holds the source pixel that its frame position takes (the
// right column and bottom row cut the last tiles), laid over at the opacity.
TEST_F(FrameTransformRenderTest, HugeTiledFrameIsDrawnWhereItIsSeen) {
    const FrameArgs rows[] = {
        {-100003, -70001, 200000, 150000, 3, 2, 4, 3, 190, 1},  // centre tiles of 1 x 1, the middle of the frame
        {-199990, -149993, 200000, 150000, 3, 2, 8, 7, 190, 1},  // the bottom-right corner, then the canvas beyond
        {-1, -1, 100000, 100000, 3, 2, 8, 7, 255, 1},             // the top-left corner
    };
    for (const FrameArgs& a : rows) {
        const std::string text = FrameText(a);
        SCOPED_TRACE(text);
        FrameDocument d;
        const CSprite& src = d.SourceCanvas();
        const int64_t R = src.GetWidth() - a.x3, B = src.GetHeight() - a.y3;
        const int64_t rx = int64_t{a.w} - R, by = int64_t{a.h} - B;
        auto column = [&](int64_t u) -> int32_t {
            if (u >= rx) return int32_t(a.x3 + (u - rx));
            if (u < a.x2) return int32_t(u);
            return int32_t(a.x2 + (u - a.x2) % (a.x3 - a.x2));
        };
        auto row = [&](int64_t v) -> int32_t {
            if (v >= by) return int32_t(a.y3 + (v - by));
            if (v < a.y2) return int32_t(v);
            return int32_t(a.y2 + (v - a.y2) % (a.y3 - a.y2));
        };
        // The frame's part of the canvas.
        const int32_t left = std::max(a.x0, 0), top = std::max(a.y0, 0);
        const int32_t right = int32_t(std::min<int64_t>(int64_t{a.x0} + a.w, d.canvas.GetWidth()));
        const int32_t bottom = int32_t(std::min<int64_t>(int64_t{a.y0} + a.h, d.canvas.GetHeight()));
        ASSERT_GT(right, left);
        ASSERT_GT(bottom, top);
        CSprite seen;
        ASSERT_TRUE(seen.Create(right - left, bottom - top, false));
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = left; x < right; ++x)
                *seen.PixelAt(x - left, y - top) = *src.PixelAt(column(x - int64_t{a.x0}), row(y - int64_t{a.y0}));
        CSprite expected;
        CopyCanvas(d.canvas, expected);
        expected.DrawAlphaOpacity(left, top, seen, 0, 0, seen.GetWidth(), seen.GetHeight(), a.opacity);
        CStr_base<64> error;
        EXPECT_TRUE(d.Draw(text, &error)) << error.GetText();
        EXPECT_EQ(PixelsOf(d.canvas), PixelsOf(expected));
    }
}

TEST_F(FrameTransformRenderTest, DrawFrameWithCutsOutsideTheSourceFails) {
    // Source 12 x 10.
    const FrameArgs rows[] = {
        {0, 0, 15, 9, 0, 2, 8, 7, 255, 0},   // no left column
        {0, 0, 15, 9, 3, 2, 12, 7, 255, 0},  // x3 at the source width: no right column
        {0, 0, 15, 9, 5, 2, 5, 7, 255, 1},   // no centre column
        {0, 0, 15, 9, 3, 0, 8, 7, 255, 1},   // no top row
        {0, 0, 15, 9, 3, 2, 8, 10, 255, 0},  // y3 at the source height
        {0, 0, 15, 9, 3, 6, 8, 4, 255, 0},   // the rows crossed
        {0, 0, 15, 9, -3, 2, 8, 7, 255, 0},
    };
    for (const FrameArgs& a : rows) {
        const std::string text = FrameText(a);
        SCOPED_TRACE(text);
        FrameDocument d;
        const std::vector<uint32_t> before = PixelsOf(d.canvas);
        CStr_base<64> error;
        EXPECT_FALSE(d.Draw(text, &error));
        EXPECT_EQ(std::string(error.GetText()), kBadFrameCuts);
        EXPECT_EQ(PixelsOf(d.canvas), before);
    }
}

// ---------------------------------------------------------------------------
// ExInfo

using StretchedFn = void (CSprite::*)(int32_t, int32_t, int32_t, int32_t, const CSprite&, int32_t, int32_t, int32_t,
                                      int32_t);
using StretchedOpacityFn = void (CSprite::*)(int32_t, int32_t, int32_t, int32_t, const CSprite&, int32_t, int32_t,
                                             int32_t, int32_t, uint8_t);

TEST_F(FrameTransformRenderTest, ExInfoModesEqualTheirKernels) {
    using S = CSprite;
    const struct {
        StretchedFn plain;
        StretchedOpacityFn withOpacity;
    } kernels[10] = {
        {&S::DrawCopyStretched, nullptr},          {nullptr, &S::DrawAlphaStretchedOpacity},
        {nullptr, &S::DrawBlendStretched},         {nullptr, &S::DrawLayerStretchedOpacity},
        {nullptr, &S::DrawBackStretchedOpacity},   {&S::DrawCopyCStretched, nullptr},
        {nullptr, &S::DrawAlphaCStretchedOpacity}, {nullptr, &S::DrawBlendCStretched},
        {nullptr, &S::DrawLayerCStretchedOpacity}, {nullptr, &S::DrawBackCStretchedOpacity},
    };
    std::vector<std::vector<uint32_t>> results;
    for (uint32_t mode = 0; mode < 10; ++mode) {
        // Stretched from 12 x 10 to 17 x 7, reaching past the canvas's right edge.
        const std::string text = "ExInfo(5,3,17,7," + std::to_string(mode) + ",150,\"Src\",\"any text\")";
        SCOPED_TRACE(text);
        FrameDocument d;
        CSprite expected;
        CopyCanvas(d.canvas, expected);
        if (kernels[mode].plain != nullptr)
            (expected.*kernels[mode].plain)(5, 3, 17, 7, d.SourceCanvas(), 0, 0, 12, 10);
        else
            (expected.*kernels[mode].withOpacity)(5, 3, 17, 7, d.SourceCanvas(), 0, 0, 12, 10, 150);
        CStr_base<64> error;
        EXPECT_TRUE(d.Draw(text, &error));
        EXPECT_STREQ(error.GetText(), "");
        EXPECT_EQ(PixelsOf(d.canvas), PixelsOf(expected));
        results.push_back(PixelsOf(d.canvas));
    }
    for (size_t i = 0; i < results.size(); ++i)
        for (size_t j = i + 1; j < results.size(); ++j) EXPECT_NE(results[i], results[j]) << i << " and " << j;

    // The Copy forms take no opacity: 0 draws as 255 does.
    FrameDocument zero, full;
    CStr_base<64> error;
    EXPECT_TRUE(zero.Draw("ExInfo(5,3,17,7,0,0,\"Src\",\"\")", &error));
    EXPECT_TRUE(full.Draw("ExInfo(5,3,17,7,0,255,\"Src\",\"\")", &error));
    EXPECT_EQ(PixelsOf(zero.canvas), PixelsOf(full.canvas));
}

TEST_F(FrameTransformRenderTest, ExInfoWithAModeBeyondNineFails) {
    for (const uint32_t mode : {10u, 255u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(mode);
        FrameDocument d;
        QDXFactor factor;
        ASSERT_TRUE(factor.ParseText("ExInfo(0,0,20,14,0,255,\"Src\",\"\")"));
        factor.Options = mode;  // the text reads only 0..9
        const std::vector<uint32_t> before = PixelsOf(d.canvas);
        CStr_base<64> error;
        EXPECT_FALSE(d.Draw(factor, &error));
        EXPECT_EQ(std::string(error.GetText()), kBadDrawMode);
        EXPECT_EQ(PixelsOf(d.canvas), before);
    }
}

// ---------------------------------------------------------------------------
// The supersampling factors

TEST_F(FrameTransformRenderTest, SupersamplingFactorFollowsTheCanvas) {
    struct Row {
        bool fast;
        int32_t w, h, k;
    };
    const Row rows[] = {
        {false, 20, 14, 4},     {true, 20, 14, 1},      {false, 2048, 2048, 4},  // 0x400000 pixels exactly
        {false, 2049, 2048, 2}, {false, 4095, 1025, 2}, {false, 4095, 4095, 2},  {false, 4096, 10, 1},
        {false, 10, 4096, 1},   {false, 5000, 100, 1},  {false, 0, 0, 4},
    };
    for (const Row& r : rows)
        EXPECT_EQ(frame_transform::ProjectiveFactor(r.fast, r.w, r.h), r.k)
            << (r.fast ? "fast " : "") << r.w << " x " << r.h;

    struct TransformRow {
        int32_t srcW, srcH, w, h, m;
    };
    const TransformRow transformRows[] = {
        {100, 100, 300, 300, 4},    {2048, 2048, 20, 14, 4},  {2049, 2048, 20, 14, 2},
        {20, 14, 2049, 2048, 2},    {20, 14, 2048, 2048, 4},
        {4096, 100, 20, 14, 2},     // 16384 x 400 is refused, 8192 x 200 is not
        {4096, 10, 20, 14, 2},      // the strip 16384 x 40 passes the size rule, not the quad kernel
        {5000, 100, 20, 14, 2},     // 20000 x 400 is refused, 10000 x 200 is not
        {9000, 300, 20, 14, 1},     // neither 36000 x 1200 nor 18000 x 600
        {20, 14, 9000, 300, 1},
    };
    for (const TransformRow& r : transformRows)
        EXPECT_EQ(frame_transform::TransformFactor(r.srcW, r.srcH, r.w, r.h), r.m)
            << r.srcW << " x " << r.srcH << " onto " << r.w << " x " << r.h;
}

// ---------------------------------------------------------------------------
// 3DSphere

// The scratch canvas drawn by the sphere kernel at k times the canvas,
// reduced and laid over a copy of the canvas at the opacity.
std::vector<uint32_t> ExpectedSphere(const CSprite& canvas, const CSprite& src, int32_t k, bool polar,
                                     uint8_t opacity) {
    CSprite expected;
    CopyCanvas(canvas, expected);
    CSprite scratch;
    const int32_t sw = k * canvas.GetWidth(), sh = k * canvas.GetHeight();
    EXPECT_TRUE(scratch.Create(sw, sh, false));
    // 3DSphere("Src",9,6,2,-1,30.0,5,0.3,-0.2,0.7,400.0,0,0,12,10,...)
    const auto draw = polar ? &CSprite::Draw3DSpherePolar : &CSprite::Draw3DSphere;
    (scratch.*draw)(0, 0, sw, sh, 9 * k, 6 * k, 2.0 * k, -1.0 * k, 30.0 * k, 5.0 * k, 0.3, -0.2, 0.7, 400.0 * k, src,
                    0, 0, 12, 10);
    if (k == 4) scratch.Downsample4x4(0, 0, sw, sh);
    if (k == 2) scratch.Downsample2x2(0, 0, sw, sh);
    expected.DrawAlphaOpacity(0, 0, scratch, 0, 0, canvas.GetWidth(), canvas.GetHeight(), opacity);
    return PixelsOf(expected);
}

TEST_F(FrameTransformRenderTest, SphereEqualsItsKernelSupersampled) {
    for (const bool fast : {false, true}) {
        for (const uint32_t option : {0u, 1u}) {
            const std::string text = "3DSphere(\"Src\",9,6,2,-1,30.000000,5,0.30000000,-0.20000000,0.70000000,"
                                     "400.000000,0,0,12,10,210," +
                                     std::to_string(option) + ")";
            SCOPED_TRACE(text + (fast ? " fast" : ""));
            FrameDocument d;
            const std::vector<uint32_t> before = PixelsOf(d.canvas);
            const std::vector<uint32_t> expected =
                ExpectedSphere(d.canvas, d.SourceCanvas(), fast ? 1 : 4, option == 0, 210);
            CStr_base<64> error;
            EXPECT_TRUE(d.Draw(text, &error, fast));
            EXPECT_STREQ(error.GetText(), "");
            EXPECT_EQ(PixelsOf(d.canvas), expected);
            EXPECT_NE(PixelsOf(d.canvas), before);
        }
    }
}

// A canvas of 5000 x 100 is drawn at 1x also outside fast drawing: the
// normal and the fast picture are the same.
TEST_F(FrameTransformRenderTest, WideCanvasDrawsTheThreeDimensionalKindsAtOneX) {
    const char* const texts[] = {
        "3DSphere(\"Src\",2500,50,0,0,30.000000,40,0.30000000,-0.20000000,0.70000000,400.000000,0,0,12,10,210,1)",
        "HomographyTransform(\"Src\",2400,10,2600,20,2390,90,2620,80,190)",
        ("3DDraw(\"Src\",2490,40,8,6,10.000000,8.000000,6.000000,0.40000000,-0.30000000,0.20000000,1,-2,3,2,"
        "60.000000,220,0)"),
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        FrameDocument normal(5000, 100), fast(5000, 100);
        const std::vector<uint32_t> before = PixelsOf(normal.canvas);
        CStr_base<64> error;
        EXPECT_TRUE(normal.Draw(text, &error, false));
        EXPECT_TRUE(fast.Draw(text, &error, true));
        EXPECT_STREQ(error.GetText(), "");
        EXPECT_TRUE(PixelsOf(normal.canvas) == PixelsOf(fast.canvas));
        EXPECT_FALSE(PixelsOf(normal.canvas) == before);
        EXPECT_EQ(normal.context.Scratch.GetWidth(), 5000);
    }
}

// ---------------------------------------------------------------------------
// Transform

struct QuadArgs {
    int32_t x[4], y[4];
};

std::string QuadText(const char* keyword, const QuadArgs& q, const std::string& tail) {
    std::string text = std::string(keyword) + "(\"Src\"";
    for (int i = 0; i < 4; ++i) text += "," + std::to_string(q.x[i]) + "," + std::to_string(q.y[i]);
    return text + "," + tail + ")";
}

// The quad scaled as an object's scales scale canvas positions.
QuadArgs Scaled(const QuadArgs& q, double sx, double sy) {
    QuadArgs out{};
    for (int i = 0; i < 4; ++i) {
        out.x[i] = ScaleCoordinate(q.x[i], sx);
        out.y[i] = ScaleCoordinate(q.y[i], sy);
    }
    return out;
}

void QuadKernel(CSprite& target, const CSprite& source, const QuadArgs& q, int32_t f, uint32_t flags) {
    target.TransformToQuad(source, q.x[0] * f, q.y[0] * f, q.x[1] * f, q.y[1] * f, q.x[2] * f, q.y[2] * f,
                           q.x[3] * f, q.y[3] * f, flags);
}

// Transform's kernel calls: in fast drawing the quad drawn once into a
// cleared canvas-sized sprite; otherwise the source enlarged m times and the
// quad drawn at m times (m / 2 when an edge is longer than the source's
// side), reduced, and laid over the canvas by the Alpha rule.
std::vector<uint32_t> ExpectedTransform(const CSprite& canvas, const CSprite& src, const QuadArgs& q, uint32_t flags,
                                        int32_t m) {
    CSprite expected;
    CopyCanvas(canvas, expected);
    const int32_t cW = canvas.GetWidth(), cH = canvas.GetHeight(), W = src.GetWidth(), H = src.GetHeight();
    CSprite result;
    EXPECT_TRUE(result.Create(m * cW, m * cH, false));
    result.FillRect(0, 0, m * cW, m * cH, 0);
    if (m == 1) {
        QuadKernel(result, src, q, 1, flags);
    } else {
        CSprite enlarged;
        EXPECT_TRUE(enlarged.Create(m * W, m * H, false));
        enlarged.DrawCopyStretched(0, 0, m * W, m * H, src, 0, 0, W, H);
        auto sq = [&](int a, int b) {
            const int64_t dx = q.x[b] - q.x[a], dy = q.y[b] - q.y[a];
            return dx * dx + dy * dy;
        };
        const bool magnifies = std::max(sq(0, 1), sq(2, 3)) > int64_t{W} * W || std::max(sq(0, 2), sq(1, 3)) > int64_t{H} * H;
        if (!magnifies) {
            QuadKernel(result, enlarged, q, m, flags);
            if (m == 4) result.Downsample4x4(0, 0, m * cW, m * cH);
            else result.Downsample2x2(0, 0, m * cW, m * cH);
        } else {
            QuadKernel(result, enlarged, q, m / 2, flags);
            if (m == 4) result.Downsample2x2(0, 0, 2 * cW, 2 * cH);
        }
    }
    DrawSpriteMixAlpha(expected, 0, 0, result, 0, 0, cW, cH);
    return PixelsOf(expected);
}

TEST_F(FrameTransformRenderTest, TransformEqualsItsKernelCalls) {
    const QuadArgs shrinking{{3, 12, 2, 11}, {2, 3, 9, 10}};  // every edge shorter than the 12 x 10 source
    const QuadArgs magnifying{{1, 18, 0, 19}, {1, 2, 12, 13}};
    const QuadArgs turned{{10, 18, 2, 9}, {0, 7, 6, 13}};      // a diamond of edges about 10
    struct Row {
        const char* name;
        QuadArgs q;
        uint32_t flags;
        double scaleX, scaleY;
    };
    const Row rows[] = {
        {"shrinking", shrinking, 0, 1.0, 1.0},   {"bottom to top", shrinking, 1, 1.0, 1.0},
        {"right to left", shrinking, 2, 1.0, 1.0}, {"both", shrinking, 3, 1.0, 1.0},
        {"magnifying", magnifying, 0, 1.0, 1.0}, {"magnifying, both", magnifying, 3, 1.0, 1.0},
        {"turned", turned, 0, 1.0, 1.0},
        // A scaled object scales all four corners alike.
        {"scaled", turned, 0, 1.5, 0.5},         {"scaled down", magnifying, 0, 0.5, 1.0},
    };
    for (const Row& r : rows) {
        for (const bool fast : {false, true}) {
            const std::string text = QuadText("Transform", r.q, std::to_string(r.flags));
            SCOPED_TRACE(std::string(r.name) + ": " + text + (fast ? " fast" : ""));
            FrameDocument d;
            const std::vector<uint32_t> before = PixelsOf(d.canvas);
            const std::vector<uint32_t> expected =
                ExpectedTransform(d.canvas, d.SourceCanvas(), Scaled(r.q, r.scaleX, r.scaleY), r.flags, fast ? 1 : 4);
            CStr_base<64> error;
            EXPECT_TRUE(d.Draw(text, &error, fast, r.scaleX, r.scaleY));
            EXPECT_STREQ(error.GetText(), "");
            EXPECT_EQ(PixelsOf(d.canvas), expected);
            EXPECT_NE(PixelsOf(d.canvas), before);
        }
    }
}

// A quad that is the source's own rectangle moved lays the source over the
// canvas pixel for pixel, in fast and in normal drawing.
TEST_F(FrameTransformRenderTest, TransformOntoTheSourceRectangleIsAnAlphaDraw) {
    for (const bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "fast" : "normal");
        FrameDocument d;
        CSprite expected;
        CopyCanvas(d.canvas, expected);
        expected.DrawAlpha(5, 3, d.SourceCanvas(), 0, 0, 12, 10);
        CStr_base<64> error;
        EXPECT_TRUE(d.Draw(QuadText("Transform", {{5, 17, 5, 17}, {3, 3, 13, 13}}, "0"), &error, fast));
        EXPECT_EQ(PixelsOf(d.canvas), PixelsOf(expected));
    }
}

// A source too wide for 4 (and 2) times its size within the sprite limits
// and the quad kernel is drawn at 1x instead of failing, like fast drawing;
// one that fits 2x is drawn at 2x.
TEST_F(FrameTransformRenderTest, WideSourceStepsTheTransformDown) {
    struct Row {
        int32_t srcW, srcH, m;
    };
    for (const Row& r : {Row{9000, 300, 1}, Row{5000, 100, 2}}) {
        SCOPED_TRACE(std::to_string(r.srcW) + " x " + std::to_string(r.srcH));
        FrameDocument d(20, 14, r.srcW, r.srcH);
        const QuadArgs q{{2, 17, 1, 19}, {1, 2, 12, 11}};
        const std::vector<uint32_t> expected = ExpectedTransform(d.canvas, d.SourceCanvas(), q, 0, r.m);
        CStr_base<64> error;
        EXPECT_TRUE(d.Draw(QuadText("Transform", q, "0"), &error)) << error.GetText();
        EXPECT_EQ(PixelsOf(d.canvas), expected);
    }
}

// ---------------------------------------------------------------------------
// HomographyTransform and DrawQuadHomography

// The projective kinds' kernel calls: draw into a sprite k times the canvas,
// reduce, lay over a copy of the canvas at the opacity.
template <class Draw>
std::vector<uint32_t> ExpectedLayer(const CSprite& canvas, int32_t k, uint8_t opacity, Draw draw) {
    CSprite expected;
    CopyCanvas(canvas, expected);
    const int32_t sw = k * canvas.GetWidth(), sh = k * canvas.GetHeight();
    CSprite scratch;
    EXPECT_TRUE(scratch.Create(sw, sh, false));
    scratch.FillRect(0, 0, sw, sh, 0x12345678u);  // what a draw leaves alone shows
    draw(scratch, k, sw, sh);
    if (k == 4) scratch.Downsample4x4(0, 0, sw, sh);
    if (k == 2) scratch.Downsample2x2(0, 0, sw, sh);
    expected.DrawAlphaOpacity(0, 0, scratch, 0, 0, canvas.GetWidth(), canvas.GetHeight(), opacity);
    return PixelsOf(expected);
}

TEST_F(FrameTransformRenderTest, HomographyTransformEqualsItsKernelCalls) {
    struct Row {
        const char* name;
        QuadArgs q;
        double scaleX, scaleY;
    };
    const Row rows[] = {
        {"perspective", {{3, 15, 1, 19}, {2, 4, 12, 13}}, 1.0, 1.0},
        {"mirrored and turned", {{16, 4, 18, 2}, {1, 3, 12, 11}}, 1.0, 1.0},
        {"reaching past the canvas", {{-6, 25, -3, 22}, {-4, 0, 18, 20}}, 1.0, 1.0},
        {"scaled", {{3, 15, 1, 19}, {2, 4, 12, 13}}, 0.75, 1.25},
    };
    for (const Row& r : rows) {
        for (const bool fast : {false, true}) {
            const std::string text = QuadText("HomographyTransform", r.q, "190");
            SCOPED_TRACE(std::string(r.name) + ": " + text + (fast ? " fast" : ""));
            FrameDocument d;
            const QuadArgs q = Scaled(r.q, r.scaleX, r.scaleY);
            const std::vector<uint32_t> expected =
                ExpectedLayer(d.canvas, fast ? 1 : 4, 190, [&](CSprite& s, int32_t k, int32_t sw, int32_t sh) {
                    const double corners[8] = {double(k * q.x[0]), double(k * q.y[0]), double(k * q.x[1]),
                                               double(k * q.y[1]), double(k * q.x[2]), double(k * q.y[2]),
                                               double(k * q.x[3]), double(k * q.y[3])};
                    const double points[8] = {0, 0, 12, 0, 0, 10, 12, 10};
                    DrawQuadHomography(s, 0, 0, sw, sh, d.SourceCanvas(), 0, 0, 12, 10, corners, points);
                });
            const std::vector<uint32_t> before = PixelsOf(d.canvas);
            CStr_base<64> error;
            EXPECT_TRUE(d.Draw(text, &error, fast, r.scaleX, r.scaleY));
            EXPECT_STREQ(error.GetText(), "");
            EXPECT_EQ(PixelsOf(d.canvas), expected);
            EXPECT_NE(PixelsOf(d.canvas), before);
        }
    }
}

// The source's own rectangle moved is an Alpha draw at the opacity; four
// coinciding corners have no homography: the layer is cleared, so the canvas
// stays as it was.
TEST_F(FrameTransformRenderTest, HomographyTransformWorkedExamples) {
    for (const bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "fast" : "normal");
        FrameDocument d;
        CSprite expected;
        CopyCanvas(d.canvas, expected);
        expected.DrawAlphaOpacity(6, 2, d.SourceCanvas(), 0, 0, 12, 10, 170);
        CStr_base<64> error;
        EXPECT_TRUE(d.Draw(QuadText("HomographyTransform", {{6, 18, 6, 18}, {2, 2, 12, 12}}, "170"), &error, fast));
        EXPECT_EQ(PixelsOf(d.canvas), PixelsOf(expected));

        FrameDocument same;
        const std::vector<uint32_t> before = PixelsOf(same.canvas);
        EXPECT_TRUE(same.Draw(QuadText("HomographyTransform", {{7, 7, 7, 7}, {5, 5, 5, 5}}, "255"), &error, fast));
        EXPECT_EQ(PixelsOf(same.canvas), before);
        EXPECT_STREQ(error.GetText(), "");
    }
}

// A quad twice the source's size: each source pixel covers a 2 x 2 block;
// the box reaches one pixel past the corners (where the position falls
// outside: 0) but not past the target rectangle; the rest of the rectangle is
// cleared, and nothing outside it is touched.
TEST_F(FrameTransformRenderTest, DrawQuadHomographyDrawsTheBoxAndClearsTheRest) {
    CSprite src;
    ASSERT_TRUE(src.Create(6, 4, false));
    FillMixed(src, 3);
    CSprite target;
    ASSERT_TRUE(target.Create(16, 12, false));
    target.FillRect(0, 0, 16, 12, 0xFFABCDEFu);
    // Corners: top-left (3, 2), top-right (15, 2), bottom-left (3, 10), bottom-right (15, 10).
    const double corners[8] = {3, 2, 15, 2, 3, 10, 15, 10};
    const double points[8] = {0, 0, 6, 0, 0, 4, 6, 4};
    DrawQuadHomography(target, 1, 1, 14, 10, src, 0, 0, 6, 4, corners, points);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            uint32_t want = 0xFFABCDEFu;  // outside the target rectangle (1, 1, 14, 10)
            if (x >= 1 && x < 15 && y >= 1 && y < 11) {
                want = 0;
                if (x >= 3 && x < 15 && y >= 2 && y < 10) want = *src.PixelAt((x - 3) / 2, (y - 2) / 2);
            }
            ASSERT_EQ(*target.PixelAt(x, y), want) << x << ", " << y;
        }

    // No homography: the rectangle cleared.
    const double point[8] = {4, 4, 4, 4, 4, 4, 4, 4};
    DrawQuadHomography(target, 2, 3, 5, 4, src, 0, 0, 6, 4, point, points);
    for (int32_t y = 3; y < 7; ++y)
        for (int32_t x = 2; x < 7; ++x) ASSERT_EQ(*target.PixelAt(x, y), 0u) << x << ", " << y;
    EXPECT_EQ(*target.PixelAt(0, 0), 0xFFABCDEFu);
}

// ---------------------------------------------------------------------------
// 3DDraw and DrawProjective

std::string Draw3DText(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const char* depth, const char* scales,
                       const char* angles, int32_t x2, int32_t y2, int32_t x4, int32_t y4, const char* distance,
                       int opacity) {
    return "3DDraw(\"Src\"," + std::to_string(x0) + "," + std::to_string(y0) + "," + std::to_string(x1) + "," +
           std::to_string(y1) + "," + depth + "," + scales + "," + angles + "," + std::to_string(x2) + "," +
           std::to_string(y2) + "," + std::to_string(x4) + "," + std::to_string(y4) + "," + distance + "," +
           std::to_string(opacity) + ",0)";
}

TEST_F(FrameTransformRenderTest, Draw3DEqualsItsKernelCalls) {
    struct Row {
        const char* name;
        int32_t x0, y0, x1, y1;
        double depth, sx, sy, a, b, c;
        int32_t x2, y2, x4, y4;
        double distance;
    };
    const Row rows[] = {
        {"perspective", 2, 1, 8, 6, 10.0, 1.2, 0.9, 0.4, -0.3, 0.2, 1, -2, 3, 2, 60.0},
        {"parallel", 0, 0, 10, 7, 0.0, 1.0, 0.8, 0.5, 0.0, 0.0, 2, 1, 0, 0, 0.0},
        {"seen from behind", 3, 2, 7, 5, 5.0, 1.0, 1.0, 0.1, 0.2, 0.3, 0, 0, 1, 1, -80.0},
    };
    for (const Row& r : rows) {
        for (const bool fast : {false, true}) {
            char depth[32], scales[64], angles[96], distance[32];
            std::snprintf(depth, sizeof depth, "%f", r.depth);
            std::snprintf(scales, sizeof scales, "%f,%f", r.sx, r.sy);
            std::snprintf(angles, sizeof angles, "%.8f,%.8f,%.8f", r.a, r.b, r.c);
            std::snprintf(distance, sizeof distance, "%f", r.distance);
            const std::string text =
                Draw3DText(r.x0, r.y0, r.x1, r.y1, depth, scales, angles, r.x2, r.y2, r.x4, r.y4, distance, 220);
            SCOPED_TRACE(std::string(r.name) + ": " + text + (fast ? " fast" : ""));
            FrameDocument d;
            const std::vector<uint32_t> expected =
                ExpectedLayer(d.canvas, fast ? 1 : 4, 220, [&](CSprite& s, int32_t k, int32_t sw, int32_t sh) {
                    const double K = k;
                    const double p[20] = {K * r.x1,     K * r.y1, K * r.depth, K * 12 * r.sx, K * 10 * r.sy,
                                          r.a,          r.b,      r.c,         0,             0,
                                          12,           10,       K * r.x2,    K * r.y2,      K * r.distance,
                                          K * r.x4,     K * r.y4, 0,           0,             0};
                    DrawProjective(s, 0, 0, sw, sh, k * r.x0, k * r.y0, d.SourceCanvas(), 0, 0, 12, 10, p);
                });
            const std::vector<uint32_t> before = PixelsOf(d.canvas);
            CStr_base<64> error;
            EXPECT_TRUE(d.Draw(text, &error, fast));
            EXPECT_STREQ(error.GetText(), "");
            EXPECT_EQ(PixelsOf(d.canvas), expected);
            EXPECT_NE(PixelsOf(d.canvas), before);
        }
    }
}

// An unturned plane of the source's size in parallel projection is the
// source laid over the canvas, its centre at the origin plus the centre.
TEST_F(FrameTransformRenderTest, Draw3DOfAnUnturnedPlaneIsAnAlphaDraw) {
    for (const bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "fast" : "normal");
        FrameDocument d;
        CSprite expected;
        CopyCanvas(d.canvas, expected);
        // Origin (2, 1), centre (8, 6): the 12 x 10 plane's corner at (2 + 8 - 6, 1 + 6 - 5).
        expected.DrawAlphaOpacity(4, 2, d.SourceCanvas(), 0, 0, 12, 10, 200);
        CStr_base<64> error;
        EXPECT_TRUE(d.Draw(Draw3DText(2, 1, 8, 6, "0.000000", "1.000000,1.000000", "0.00000000,0.00000000,0.00000000",
                                      0, 0, 0, 0, "0.000000", 200),
                           &error, fast));
        EXPECT_EQ(PixelsOf(d.canvas), PixelsOf(expected));
    }
}

// A projection that cannot be made clears the clipped rectangle; the 3DDraw
// of it leaves the canvas as it was and succeeds.
TEST_F(FrameTransformRenderTest, FailedProjectionClearsTheRectangle) {
    CSprite src;
    ASSERT_TRUE(src.Create(6, 4, false));
    FillMixed(src, 5);
    CSprite target;
    ASSERT_TRUE(target.Create(10, 8, false));
    target.FillRect(0, 0, 10, 8, 0xFF00FF00u);
    const double nan = std::nan("");
    const double p[20] = {5, 4, 0, 6, 4, nan, 0, 0, 0, 0, 6, 4, 0, 0, 100, 0, 0, 0, 0, 0};
    DrawProjective(target, 8, 6, 5, 5, 0, 0, src, 0, 0, 6, 4, p);  // cut to (8, 6, 2, 2)
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 10; ++x)
            ASSERT_EQ(*target.PixelAt(x, y), x >= 8 && y >= 6 ? 0u : 0xFF00FF00u) << x << ", " << y;

    for (const bool fast : {false, true}) {
        FrameDocument d;
        QDXFactor factor;
        ASSERT_TRUE(factor.ParseText(Draw3DText(2, 1, 8, 6, "0.000000", "1.000000,1.000000",
                                                "0.00000000,0.00000000,0.00000000", 0, 0, 0, 0, "50.000000", 255)
                                         .c_str()));
        factor.Real2 = nan;  // the text reads finite numbers only
        const std::vector<uint32_t> before = PixelsOf(d.canvas);
        CStr_base<64> error;
        EXPECT_TRUE(d.Draw(factor, &error, fast));
        EXPECT_EQ(PixelsOf(d.canvas), before);
    }
}

// ---------------------------------------------------------------------------
// DiagramTransform and DiagramTransform2

// Four sides in sixteenths of a pixel: down the left, along the bottom, up
// the right, back along the top, bowed a little.
const char kWarpPath[] =
    "DiagramA(32,24,qdxpath(Line(40,200),Separator,Line(280,190),Separator,Line(300,40),Separator,Line(32,24)))";
// The region over the source (12 x 10) that DiagramTransform2 takes.
const char kSourcePath[] =
    "DiagramA(8,8,qdxpath(Line(16,150),Separator,Line(180,140),Separator,Line(170,12),Separator,Line(8,8)))";

// The warp's kernel calls: the destination outline built at k times, the
// source outline at 1x, the warp into a cleared sprite k times the canvas,
// reduced, laid over a copy of the canvas by the Alpha rule.
std::vector<uint32_t> ExpectedWarp(const CSprite& canvas, const CSprite& src, int32_t k, const char* sourcePath,
                                   int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
    CSprite expected;
    CopyCanvas(canvas, expected);
    QDXFactor path, from;
    EXPECT_TRUE(path.ParseText(kWarpPath));
    EXPECT_TRUE(path.BuildDiagram(k, k, k, nullptr));
    const int32_t sw = k * canvas.GetWidth(), sh = k * canvas.GetHeight();
    CSprite scratch;
    EXPECT_TRUE(scratch.Create(sw, sh, false));
    scratch.FillRect(0, 0, sw, sh, 0);
    if (sourcePath != nullptr) {
        EXPECT_TRUE(from.ParseText(sourcePath));
        EXPECT_TRUE(from.BuildDiagram(1.0, 1.0, 1.0, nullptr));
        scratch.DiagramTransform2(0, 0, sw, sh, path.Diagram, src, from.Diagram);
    } else {
        scratch.DiagramTransform(0, 0, sw, sh, path.Diagram, src, x2, y2, x3, y3);
    }
    if (k == 4) scratch.Downsample4x4(0, 0, sw, sh);
    if (k == 2) scratch.Downsample2x2(0, 0, sw, sh);
    expected.DrawAlphaWholeIfReady(0, 0, scratch);
    return PixelsOf(expected);
}

TEST_F(FrameTransformRenderTest, WarpsEqualTheirKernelCalls) {
    const std::string list = std::string("Fill(0,0,1,1,0,0),") + kWarpPath + "," + kSourcePath;
    struct Row {
        const char* text;
        bool two;
    };
    const Row rows[] = {
        {"DiagramTransform(1,\"Src\",2,1,9,8)", false},
        {"DiagramTransform(1,\"Src\",-2,3,16,12)", false},  // the rectangle reaching out of the source
        {"DiagramTransform2(1,\"Src\",2)", true},
    };
    for (const Row& r : rows) {
        for (const bool fast : {false, true}) {
            SCOPED_TRACE(std::string(r.text) + (fast ? " fast" : ""));
            FrameDocument d(20, 14, 12, 10, list);
            QDXFactor probe;
            ASSERT_TRUE(probe.ParseText(r.text));
            const std::vector<uint32_t> expected = ExpectedWarp(d.canvas, d.SourceCanvas(), fast ? 1 : 4,
                                                                r.two ? kSourcePath : nullptr, probe.X3, probe.Y3,
                                                                probe.X4, probe.Y4);
            const std::vector<uint32_t> before = PixelsOf(d.canvas);
            CStr_base<64> error;
            EXPECT_TRUE(d.Draw(r.text, &error, fast)) << error.GetText();
            EXPECT_STREQ(error.GetText(), "");
            EXPECT_EQ(PixelsOf(d.canvas), expected);
            EXPECT_NE(PixelsOf(d.canvas), before);
        }
    }
}

// A GhostFactor in the referenced place stands for the factor it leads to.
TEST_F(FrameTransformRenderTest, WarpOutlineThroughAGhostFactor) {
    const std::string list = std::string("Fill(0,0,1,1,0,0),GhostFactor(\"Paths\",0)");
    FrameDocument d(20, 14, 12, 10, list);
    ASSERT_TRUE(d.doc.AddObjectFromText("Paths", (std::string("Render(4,4,0,array(") + kWarpPath + "))").c_str()));
    const std::vector<uint32_t> expected = ExpectedWarp(d.canvas, d.SourceCanvas(), 4, nullptr, 2, 1, 9, 8);
    CStr_base<64> error;
    EXPECT_TRUE(d.Draw("DiagramTransform(1,\"Src\",2,1,9,8)", &error)) << error.GetText();
    EXPECT_EQ(PixelsOf(d.canvas), expected);
}

// DiagramTransform2 naming one outline twice cuts the source to it: the
// outline's coverage multiplied into the source's alpha, laid over the
// canvas at (0, 0).
TEST_F(FrameTransformRenderTest, DiagramTransform2OnOneOutlineCutsTheSource) {
    const char* const outlines[] = {kWarpPath, "BoxA(16,16,150,110,40)", "Circle(96,80,48,ff00ff)"};
    for (const char* outlineText : outlines) {
        for (const bool fast : {false, true}) {
            SCOPED_TRACE(std::string(outlineText) + (fast ? " fast" : ""));
            FrameDocument d(20, 14, 12, 10, std::string("Fill(0,0,1,1,0,0),") + outlineText);
            CSprite expected, cut;
            CopyCanvas(d.canvas, expected);
            const CSprite& src = d.SourceCanvas();
            ASSERT_TRUE(cut.Create(12, 10, false));
            cut.FillRect(0, 0, 12, 10, 0);
            QDXFactor outline;
            ASSERT_TRUE(outline.ParseText(outlineText));
            ASSERT_TRUE(outline.BuildDiagram(1.0, 1.0, 1.0, nullptr));
            if (fast) cut.FillDiagramMaskAa0(0, 0, 12, 10, outline.Diagram, 255);
            else cut.FillDiagramMaskAa16(0, 0, 12, 10, outline.Diagram, 255);
            cut.DrawCopyC(0, 0, src, 0, 0, 12, 10);
            cut.BlendMulA(0, 0, src, 0, 0, 12, 10);
            expected.DrawAlpha(0, 0, cut, 0, 0, 12, 10);
            const std::vector<uint32_t> before = PixelsOf(d.canvas);
            CStr_base<64> error;
            EXPECT_TRUE(d.Draw("DiagramTransform2(1,\"Src\",1)", &error, fast)) << error.GetText();
            EXPECT_EQ(PixelsOf(d.canvas), PixelsOf(expected));
            EXPECT_NE(PixelsOf(d.canvas), before);
        }
    }
}

// The source named "_ReplacementMap" makes the warps write map codes into
// the canvas: quarter pixels in normal drawing, whole pixels in fast.
TEST_F(FrameTransformRenderTest, ReplacementMapSourceWritesTheMap) {
    const std::string list = std::string("Fill(0,0,1,1,0,0),") + kWarpPath + "," + kSourcePath;
    for (const bool two : {false, true}) {
        for (const bool fast : {false, true}) {
            const char* text = two ? "DiagramTransform2(1,\"_ReplacementMap\",2)"
                                   : "DiagramTransform(1,\"_ReplacementMap\",3,2,9,8)";
            SCOPED_TRACE(std::string(text) + (fast ? " fast" : ""));
            FrameDocument d(20, 14, 12, 10, list);
            ASSERT_TRUE(d.doc.AddObjectFromText("_ReplacementMap", "Render(2,2,0,array(Fill(0,0,2,2,ff,0)))"));
            CSprite expected;
            CopyCanvas(d.canvas, expected);
            QDXFactor path, from;
            ASSERT_TRUE(path.ParseText(kWarpPath));
            ASSERT_TRUE(path.BuildDiagram(1.0, 1.0, 1.0, nullptr));
            ASSERT_TRUE(from.ParseText(kSourcePath));
            ASSERT_TRUE(from.BuildDiagram(1.0, 1.0, 1.0, nullptr));
            const int32_t precision = fast ? 0 : 2;
            if (two) expected.DiagramTransform2ToMap(0, 0, 20, 14, path.Diagram, from.Diagram, precision);
            else expected.DiagramTransformToMap(0, 0, 20, 14, path.Diagram, 3, 2, 9, 8, precision);
            const std::vector<uint32_t> before = PixelsOf(d.canvas);
            CStr_base<64> error;
            EXPECT_TRUE(d.Draw(text, &error, fast)) << error.GetText();
            EXPECT_EQ(PixelsOf(d.canvas), PixelsOf(expected));
            EXPECT_NE(PixelsOf(d.canvas), before);
        }
    }
    // Without an object of that name the frame fails first.
    FrameDocument d(20, 14, 12, 10, list);
    CStr_base<64> error;
    EXPECT_FALSE(d.Draw("DiagramTransform(1,\"_ReplacementMap\",3,2,9,8)", &error));
    EXPECT_EQ(std::string(error.GetText()), rendertest::FactorNames("Dst?1", "_ReplacementMap", rendertest::kNotFound));
}

// "の参照番号2が無効です。\n" and "の参照先2はベクタパス設定を持ちません。\n"
const std::string kInvalidReference2 = "\x82\xCC\x8EQ\x8F\xC6\x94\xD4\x8D\x86\x32\x82\xAA\x96\xB3\x8C\xF8\x82\xC5\x82"
                                       "\xB7\x81\x42\n";
const std::string kNoOutline2 = "\x82\xCC\x8EQ\x8F\xC6\x90\xE6\x32\x82\xCD\x83x\x83N\x83^\x83p\x83X\x90\xDD\x92\xE8"
                                "\x82\xF0\x8E\x9D\x82\xBF\x82\xDC\x82\xB9\x82\xF1\x81\x42\n";
// "の参照先はベクタパス設定を持ちません。\n"
const std::string kNoOutline = "\x82\xCC\x8EQ\x8F\xC6\x90\xE6\x82\xCD\x83x\x83N\x83^\x83p\x83X\x90\xDD\x92\xE8\x82"
                               "\xF0\x8E\x9D\x82\xBF\x82\xDC\x82\xB9\x82\xF1\x81\x42\n";

// The outline references: a number that is not a factor's, a factor without
// an outline (Square, FrameRef, the warp itself, a GhostFactor that leads
// nowhere), each named with the warp's own name; a Box has an outline.
TEST_F(FrameTransformRenderTest, WarpOutlineReferencesAreChecked) {
    // Factors: 0 Fill, 1 path, 2 Box, 3 Square, 4 FrameRef, 5 GhostFactor to nowhere, 6 BoxA.
    const std::string list = std::string("Fill(0,0,1,1,0,0),") + kWarpPath +
                             ",Box(1,1,9,7,2,ff),Square(1,1,9,7,ff),FrameRef(1,16,ff),GhostFactor(\"Nowhere\",0),"
                             "BoxA(1,1,9,7,2)";
    struct Row {
        const char* text;
        std::string message;  // empty: drawn
    };
    const std::string name = rendertest::Quoted("Dst?1");
    const Row rows[] = {
        {"DiagramTransform(2,\"Src\",0,0,12,10)", ""},
        {"DiagramTransform(6,\"Src\",0,0,12,10)", ""},
        {"DiagramTransform(7,\"Src\",0,0,12,10)", name + rendertest::kInvalidReference},
        {"DiagramTransform(-1,\"Src\",0,0,12,10)", name + rendertest::kInvalidReference},
        {"DiagramTransform(3,\"Src\",0,0,12,10)", name + kNoOutline},
        {"DiagramTransform(4,\"Src\",0,0,12,10)", name + kNoOutline},
        {"DiagramTransform(5,\"Src\",0,0,12,10)", name + kNoOutline},
        {"DiagramTransform(0,\"Src\",0,0,12,10)", name + kNoOutline},  // Fill
        {"DiagramTransform2(1,\"Src\",2)", ""},
        {"DiagramTransform2(9,\"Src\",1)", name + rendertest::kInvalidReference},
        {"DiagramTransform2(3,\"Src\",1)", name + kNoOutline},
        {"DiagramTransform2(1,\"Src\",9)", name + kInvalidReference2},
        {"DiagramTransform2(1,\"Src\",-5)", name + kInvalidReference2},
        {"DiagramTransform2(1,\"Src\",4)", name + kNoOutline2},
        {"DiagramTransform2(1,\"_ReplacementMap\",3)", name + kNoOutline2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        FrameDocument d(20, 14, 12, 10, list);
        ASSERT_TRUE(d.doc.AddObjectFromText("_ReplacementMap", "Render(2,2,0,array(Fill(0,0,2,2,ff,0)))"));
        const std::vector<uint32_t> before = PixelsOf(d.canvas);
        CStr_base<64> error;
        EXPECT_EQ(d.Draw(r.text, &error), r.message.empty());
        EXPECT_EQ(std::string(error.GetText()), r.message);
        if (!r.message.empty()) {
            EXPECT_EQ(PixelsOf(d.canvas), before);
        }
    }
}

// ---------------------------------------------------------------------------
// Failures shared by the kinds

// A source that does not exist fails in the frame, before the kind's branch.
TEST_F(FrameTransformRenderTest, MissingSourceFailsBeforeTheBranch) {
    const char* const texts[] = {
        "DrawFrame(0,0,15,9,\"Nope\",3,2,8,7,255,0)",
        "ExInfo(0,0,15,9,1,255,\"Nope\",\"\")",
        "3DSphere(\"Nope\",9,6,2,-1,30.000000,5,0.30000000,-0.20000000,0.70000000,400.000000,0,0,12,10,210,1)",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        FrameDocument d;
        const std::vector<uint32_t> before = PixelsOf(d.canvas);
        CStr_base<64> error;
        EXPECT_FALSE(d.Draw(text, &error));
        EXPECT_EQ(std::string(error.GetText()), rendertest::FactorNames("Dst?1", "Nope", rendertest::kNotFound));
        EXPECT_EQ(PixelsOf(d.canvas), before);
    }
}

#if !defined(OC_TEST_ADDRESS_SANITIZER)
// Draws factor 1 of an object whose factor 0 is a four-sided path.
int DrawWithoutScratchMemory(const char* factor) {
    CQDXCtrl doc;
    if (!doc.AddObjectFromText("Src", "Render(12,10,0,array(Fill(0,0,12,10,ff8040,0)))")) return 1;
    const std::string dst = std::string("Render(40,30,0,array(") + kWarpPath + "," + factor + "))";
    if (!doc.AddObjectFromText("Dst", dst.c_str())) return 1;
    QDXObject& object = doc.Objects.Find("Dst")->GetValue();
    if (!object.Render(false, nullptr)) return 2;
    return rendertest::RenderSecondFactorWithoutMemory(doc, object);
}
#endif

TEST(FrameTransformRender, WithoutScratchMemoryTheKindsFailWithTheMemoryMessage) {
#if defined(OC_TEST_ADDRESS_SANITIZER)
    GTEST_SKIP() << "the address sanitizer aborts on a failed allocation instead of throwing";
#else
    ASSERT_TRUE(InitRasterLibrary(1) || IsRasterReady());
    const char* const factors[] = {
        "DrawFrame(0,0,40,30,\"Src\",3,2,8,7,255,1)",
        "3DSphere(\"Src\",20,15,0,0,30.000000,40,0.30000000,-0.20000000,0.70000000,400.000000,0,0,12,10,210,1)",
        "Transform(\"Src\",3,2,30,4,2,25,33,27,0)",
        "Transform(\"Src\",3,2,12,3,2,9,11,10,0)",
        "HomographyTransform(\"Src\",3,2,30,4,2,25,33,27,190)",
        ("3DDraw(\"Src\",2,1,8,6,10.000000,1.200000,0.900000,0.40000000,-0.30000000,0.20000000,1,-2,3,2,"
        "60.000000,220,0)"),
        "DiagramTransform(0,\"Src\",2,1,9,8)",
        "DiagramTransform2(0,\"Src\",0)",
    };
    for (const char* factor : factors) {
        SCOPED_TRACE(factor);
        EXPECT_EXIT(std::_Exit(DrawWithoutScratchMemory(factor)), ::testing::ExitedWithCode(0), "");
    }
#endif
}

}  // namespace frame_transform_render_test
