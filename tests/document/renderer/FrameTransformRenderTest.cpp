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
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "document/model/QDXCtrl.h"
#include "document/renderer/FactorFrame.h"
#include "document/renderer/FrameTransformRender.h"
#include "document/renderer/RenderContext.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/Sprite.h"
#include "tests/document/renderer/RenderTestSupport.h"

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
    explicit FrameDocument(int32_t canvasW = 20, int32_t canvasH = 14, int32_t srcW = 12, int32_t srcH = 10) {
        EXPECT_TRUE(doc.AddObjectFromText("Src", "Render(12,10,0,array(Fill(0,0,1,1,0,0)))"));
        EXPECT_TRUE(doc.AddObjectFromText("Dst", "Render(20,14,0,array(Fill(0,0,1,1,0,0)))"));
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
        {4096, 10, 20, 14, 4},      // the strip 16384 x 40 passes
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
    const std::string sphere = "3DSphere(\"Src\",2500,50,0,0,30.000000,40,0.30000000,-0.20000000,0.70000000,"
                               "400.000000,0,0,12,10,210,1)";
    FrameDocument normal(5000, 100), fast(5000, 100);
    CStr_base<64> error;
    EXPECT_TRUE(normal.Draw(sphere, &error, false));
    EXPECT_TRUE(fast.Draw(sphere, &error, true));
    EXPECT_STREQ(error.GetText(), "");
    EXPECT_TRUE(PixelsOf(normal.canvas) == PixelsOf(fast.canvas));
    EXPECT_EQ(normal.context.Scratch.GetWidth(), 5000);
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

#if !defined(__SANITIZE_ADDRESS__)
int DrawWithoutScratchMemory(const char* factor) {
    CQDXCtrl doc;
    if (!doc.AddObjectFromText("Src", "Render(12,10,0,array(Fill(0,0,12,10,ff8040,0)))")) return 1;
    const std::string dst = std::string("Render(40,30,0,array(Fill(0,0,40,30,204080,0),") + factor + "))";
    if (!doc.AddObjectFromText("Dst", dst.c_str())) return 1;
    QDXObject& object = doc.Objects.Find("Dst")->GetValue();
    if (!object.Render(false, nullptr)) return 2;
    return rendertest::RenderSecondFactorWithoutMemory(doc, object);
}
#endif

TEST(FrameTransformRender, WithoutScratchMemoryTheKindsFailWithTheMemoryMessage) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer aborts on a failed allocation instead of throwing";
#else
    ASSERT_TRUE(InitRasterLibrary(1) || IsRasterReady());
    const char* const factors[] = {
        "DrawFrame(0,0,40,30,\"Src\",3,2,8,7,255,1)",
        "3DSphere(\"Src\",20,15,0,0,30.000000,40,0.30000000,-0.20000000,0.70000000,400.000000,0,0,12,10,210,1)",
    };
    for (const char* factor : factors) {
        SCOPED_TRACE(factor);
        EXPECT_EXIT(std::_Exit(DrawWithoutScratchMemory(factor)), ::testing::ExitedWithCode(0), "");
    }
#endif
}

}  // namespace frame_transform_render_test
