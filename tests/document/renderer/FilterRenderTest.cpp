// The filter and colour-space kinds (1401-1408, 1417, 5001-5006) drawn through
// a document equal their kernels called directly on a copy of the canvas with
// the arguments taken from the text by hand; a scaled object scales the
// rectangle only. The supersampled raster scrolls equal the same kernels run
// on an enlarged copy and reduced. Kernels that cannot get their memory fail
// with the out-of-memory message instead of counting as drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "document/model/QDXCtrl.h"
#include "document/renderer/FactorFrame.h"
#include "document/renderer/RenderContext.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/Sprite.h"
#include "tests/document/renderer/RenderTestSupport.h"
#include "tests/platform/image/ChildMemory.h"

namespace filter_render_test {

using rendertest::CopyCanvas;
using rendertest::PixelsOf;
using PixelFn = std::function<uint32_t(int32_t, int32_t)>;

// "Src" (a second plane), "Bg" (the canvas pixels), "Base" (Bg copied) and
// "Dst" (Bg copied, then the factor), all w x h.
class FilterDocument {
public:
    // Src and Bg each name the other in a one-pixel Copy, which makes both of them w x h objects.
    // Paint then writes their pixels directly. Base and Dst share one head, so they differ only by
    // the factor appended to Dst.
    FilterDocument(const std::string& factor, const std::string& scales, int32_t w, int32_t h, const PixelFn& bgPixel,
                   const PixelFn& srcPixel) {
        const std::string size = std::to_string(w) + "," + std::to_string(h);
        EXPECT_TRUE(doc.AddObjectFromText("Src", ("Render(" + size + ",0,array(Copy(0,0,1,1,\"Bg\",0,0)))").c_str()));
        EXPECT_TRUE(doc.AddObjectFromText("Bg", ("Render(" + size + ",0,array(Copy(0,0,1,1,\"Src\",0,0)))").c_str()));
        // scales is either empty or ends in a comma, so it splices in before array. For example,
        // size "32,20" with scales "2,3,1," gives
        // Render(32,20,0,2,3,1,array(Copy(0,0,32,20,"Bg",0,0).
        const std::string head = "Render(" + size + ",0," + scales + "array(Copy(0,0," + size + ",\"Bg\",0,0)";
        EXPECT_TRUE(doc.AddObjectFromText("Base", (head + "))").c_str()));
        EXPECT_TRUE(doc.AddObjectFromText("Dst", (head + "," + factor + "))").c_str())) << factor;
        // Src is painted before Bg, and each uses its own generator, so neither sequence depends
        // on the other.
        Paint("Src", w, h, srcPixel);
        Paint("Bg", w, h, bgPixel);
    }
    QDXObject& Object(const char* name) { return doc.Objects.Find(name)->GetValue(); }
    CQDXCtrl doc;

private:
    // Pixels are filled row by row. With a stateful generator such as RandomPixels, the same seed
    // gives the same canvas only because this order is fixed. Setting the state to kImageReady
    // goes with these hand-written pixels.
    void Paint(const char* name, int32_t w, int32_t h, const PixelFn& pixel) {
        QDXObject& object = Object(name);
        EXPECT_TRUE(object.CreateSurface(w, h));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) *object.Canvas.PixelAt(x, y) = pixel(x, y);
        object.RenderState = QDXObject::kImageReady;
    }
};

// The generator sits behind a shared_ptr, so every copy of the returned function advances one
// sequence. Each pixel consumes two draws: the value, then a choice. A quarter of pixels get alpha
// 0, a quarter get alpha 255, and half keep their random alpha.
PixelFn RandomPixels(uint32_t seed) {
    auto rng = std::make_shared<std::mt19937>(seed);
    return [rng](int32_t, int32_t) {
        const uint32_t p = static_cast<uint32_t>((*rng)());
        switch ((*rng)() % 4) {
            case 0: return p & 0x00FFFFFFu;
            case 1: return p | 0xFF000000u;
            default: return p;
        }
    };
}

// Opaque rows whose blue grey zigzags in the middle third: AntiMoire's food.
uint32_t Zigzag(int32_t x, int32_t y) {
    // Only columns 8 to 23 zigzag. Odd columns there get 150 + y and even ones get 90. Every other
    // column gets 40, and bits 16 to 23 hold the row. For example, x = 9, y = 3 gives 0xFF030099.
    // With h = 20, the largest grey is 169, which still fits a byte.
    const bool middle = x >= 8 && x < 24;
    const uint32_t grey = middle ? ((x & 1) != 0 ? 150u + uint32_t(y) : 90u) : 40u;
    return 0xFF000000u | (uint32_t(y) << 16) | grey;
}

// Cases are aggregates, so a case may stop after kernel. The default bgPixel is built afresh for
// each case, so every case that takes it starts from seed 1 and gets the same background.
struct KindCase {
    const char* name;
    std::string factor;
    std::string scales = "";  // "sx,sy,st," for a scaled object
    bool fast = false;
    // The expected canvas: the kernels on a copy of Base (null: unchanged).
    std::function<void(CSprite& canvas, const CSprite& src)> kernel;
    PixelFn bgPixel = RandomPixels(1);
    int32_t w = 32, h = 20;
};

// Each case gets a fresh document. Base and Dst render with the same fast flag and share one error
// text, which must stay empty. The expected canvas is Base's pixels with the case's kernel
// applied, and Src's canvas is passed in for the two-plane kinds.
void RunCases(const KindCase* cases, size_t count) {
    // Accepting IsRasterReady lets this run after another test has already initialised the
    // library.
    ASSERT_TRUE(InitRasterLibrary(1) || IsRasterReady());
    for (size_t i = 0; i < count; ++i) {
        const KindCase& c = cases[i];
        SCOPED_TRACE(std::string(c.name) + ": " + c.factor);
        FilterDocument d(c.factor, c.scales, c.w, c.h, c.bgPixel, RandomPixels(2));
        CStr_base<64> error;
        ASSERT_TRUE(d.Object("Base").Render(c.fast, &error));
        ASSERT_TRUE(d.Object("Dst").Render(c.fast, &error)) << error.GetText();
        EXPECT_STREQ(error.GetText(), "");
        CSprite expected;
        CopyCanvas(d.Object("Base").Canvas, expected);
        if (c.kernel) {
            c.kernel(expected, d.Object("Src").Canvas);
            // A kernel that leaves Base unchanged would let a factor that draws nothing pass, so
            // such a case is reported.
            EXPECT_NE(PixelsOf(expected), PixelsOf(d.Object("Base").Canvas)) << "the case draws nothing";
        }
        EXPECT_EQ(PixelsOf(d.Object("Dst").Canvas), PixelsOf(expected));
    }
}

TEST(FilterRender, InPlaceKindsCallTheirKernels) {
    const KindCase cases[] = {
        {"DistAlpha: reals, opacity and second byte", "DistAlpha(2,1,28,17,0.5,2.5,0,255)", "", false,
         [](CSprite& s, const CSprite&) { EXPECT_TRUE(s.DistAlpha(2, 1, 28, 17, 0.5, 2.5, 0, 255)); }},
        {"DistAlpha, equal factors", "DistAlpha(0,0,32,20,1.0,3.0,100,100)", "", false,
         [](CSprite& s, const CSprite&) { s.ScaleAlpha(0, 0, 32, 20, 100); }},
        {"Mirror 3: a half turn", "Mirror(2,2,15,10,3)", "", false,
         [](CSprite& s, const CSprite&) { s.Mirror(2, 2, 15, 10, 3); }},
        {"Mirror 0x13: half turn and blue inverted", "Mirror(2,2,15,10,19)", "", false,
         [](CSprite& s, const CSprite&) {
             // 19 is 0x13. Its low two bits, 3, choose the half turn and its high nibble, 1, is
             // the channel mask passed to InvertChannels. The mirror comes first.
             s.Mirror(2, 2, 15, 10, 3);
             s.InvertChannels(2, 2, 15, 10, 1);
         }},
        {"Mirror 0xE5: left-right, alpha red green inverted", "Mirror(0,1,9,19,229)", "", false,
         [](CSprite& s, const CSprite&) {
             // 229 is 0xE5. Its low two bits are 1, so it mirrors left-right, and its high nibble
             // 0xE gives mask 14 for the inversion. By the same rule, 0x10 only inverts, and 4 has
             // low bits 0 with no mask, so it does nothing.
             s.Mirror(0, 1, 9, 19, 1);
             s.InvertChannels(0, 1, 9, 19, 14);
         }},
        {"Mirror 0x10: blue only", "Mirror(2,2,15,10,16)", "", false,
         [](CSprite& s, const CSprite&) { s.InvertChannels(2, 2, 15, 10, 1); }},
        {"Mirror 4 mirrors nothing", "Mirror(2,2,15,10,4)", "", false, nullptr},
        {"Blur", "Blur(1,2,25,12,3,0,255)", "", false,
         [](CSprite& s, const CSprite&) { EXPECT_TRUE(s.Blur(1, 2, 25, 12, 3, 0, 255)); }},
        {"Blur, short form", "Blur(0,0,32,20,2)", "", false,
         [](CSprite& s, const CSprite&) { EXPECT_TRUE(s.Blur(0, 0, 32, 20, 2, 0, 255)); }},
        {"BlurA with a range", "BlurA(0,0,32,20,4,1,200)", "", false,
         [](CSprite& s, const CSprite&) { EXPECT_TRUE(s.BlurA(0, 0, 32, 20, 4, 1, 200)); }},
        {"BlurC at the largest radius", "BlurC(3,3,20,10,45,0,255)", "", false,
         [](CSprite& s, const CSprite&) { EXPECT_TRUE(s.BlurC(3, 3, 20, 10, 45, 0, 255)); }},
        {"Blur radius 0 draws nothing", "Blur(0,0,32,20,0,0,255)", "", false, nullptr},
        {"Blur radius 46 draws nothing", "Blur(0,0,32,20,46,0,255)", "", false, nullptr},
        {"Blur, scaled object: rectangle scaled, radius not", "Blur(1,1,5,4,2,0,255)", "2,3,1,", false,
         [](CSprite& s, const CSprite&) { EXPECT_TRUE(s.Blur(2, 3, 10, 12, 2, 0, 255)); }},
        {"Mosaic", "Mosaic(1,1,30,17,3,4)", "", false,
         [](CSprite& s, const CSprite&) { s.Mosaic(1, 1, 30, 17, 3, 4); }},
        {"Mosaic, scaled object: cells not scaled", "Mosaic(1,1,10,8,3,2)", "2,2,1,", false,
         [](CSprite& s, const CSprite&) { s.Mosaic(2, 2, 20, 16, 3, 2); }},
        {"Mosaic, cell width 65536 is 0 as 16 bits", "Mosaic(1,1,30,17,65536,4)", "", false, nullptr},
        {"AntiMoire on the whole canvas", "AntiMoire(2,10,3)", "", false,
         [](CSprite& s, const CSprite&) { s.AntiMoire(2, 10, 3); }, Zigzag},
        {"AntiMoire window 100 acts as 63: canvas too narrow", "AntiMoire(100,10,3)", "", false, nullptr, Zigzag},
    };
    // One document per case, so the cases cannot see one another's pixels.
    RunCases(cases, std::size(cases));
}

TEST(FilterRender, ColourSpaceKindsCallTheirKernels) {
    const KindCase cases[] = {
        {"RGB2ColorSpace HSL", "RGB2ColorSpace(2,2,15,10,1)", "", false,
         [](CSprite& s, const CSprite&) {
             // The conversion reads from a snapshot, because source and destination are the same
             // canvas and reading it while writing would mix converted pixels in.
             CSprite copy;
             CopyCanvas(s, copy);
             s.RGB2ColorSpaceHSL(2, 2, copy, 2, 2, 15, 10);
         }},
        {"RGB2ColorSpace HSLY past the canvas edge", "RGB2ColorSpace(-3,10,40,30,2)", "", false,
         [](CSprite& s, const CSprite&) {
             // The rectangle (-3,10,40,30) is clipped to the 32 x 20 canvas. x starts at 0 and -3
             // + 40 = 37 is cut to width 32. y starts at 10 and the height is 20 - 10 = 10.
             CSprite copy;
             CopyCanvas(s, copy);
             s.RGB2ColorSpaceHSLY(0, 10, copy, 0, 10, 32, 10);
         }},
        {"ColorSpace2RGB HSV", "ColorSpace2RGB(0,0,32,20,0)", "", false,
         [](CSprite& s, const CSprite&) {
             // Model 0 is HSV here, as 1 is HSL and 2 is HSLY above. Model 3 converts nothing.
             CSprite copy;
             CopyCanvas(s, copy);
             s.ColorSpace2RGBHSV(0, 0, copy, 0, 0, 32, 20);
         }},
        {"RGB2ColorSpace model 3 converts nothing", "RGB2ColorSpace(0,0,32,20,3)", "", false, nullptr},
        {"AddForColorSpace", "AddForColorSpace(1,1,20,15,10,-20,30)", "", false,
         [](CSprite& s, const CSprite&) { s.AddForColorSpace(1, 1, 20, 15, 10, -20, 30); }},
        {"AddForColorSpaceRange: bounds in text order", "AddForColorSpaceRange(0,0,32,20,7,9,-11,-10,100,20,200,0,180)",
         "", false,
         [](CSprite& s, const CSprite&) {
             // The bounds pass to the kernel in the same order as written in the text.
             s.AddForColorSpaceRange(0, 0, 32, 20, 7, 9, -11, -10, 100, 20, 200, 0, 180);
         }},
        {"AddForColorSpace2: source position as written", "AddForColorSpace2(1,1,20,15,\"Src\",2,3,15)", "2,2,1,",
         false, [](CSprite& s, const CSprite& src) { s.AddForColorSpace2(2, 2, src, 2, 3, 40, 30, 15); }},
        {"SubForColorSpace2", "SubForColorSpace2(0,2,30,15,\"Src\",1,0,6)", "", false,
         [](CSprite& s, const CSprite& src) { s.SubForColorSpace2(0, 2, src, 1, 0, 30, 15, 6); }},
    };
    // In the AddForColorSpace2 case, scale 2 turns the destination (1,1,20,15) into (2,2,40,30),
    // while the source position 2,3 and the amount 15 pass unscaled.
    RunCases(cases, std::size(cases));
}

// The raster scrolls: fast on the canvas; otherwise on a copy enlarged s
// times (s = 4 up to 4194304 pixels), reduced and copied back. The confined
// forms copy the rectangle alone into a cleared scratch (Create clears it).
void ScrollConfined(CSprite& canvas, int32_t x, int32_t y, int32_t w, int32_t h, int32_t s,
                    const std::function<void(CSprite&, int32_t)>& scroll) {
    // The rectangle alone is stretched s times into a scratch of w*s x h*s. The scroll runs there
    // with its pixel arguments already multiplied by the lambda. The reduced picture is then taken
    // from the scratch's top-left w x h and copied back to (x, y).
    CSprite scratch;
    // If the scratch cannot be created, only this helper returns; the test records the failure and
    // goes on to compare.
    ASSERT_TRUE(scratch.Create(w * s, h * s, false));
    scratch.DrawCopyStretched(0, 0, w * s, h * s, canvas, x, y, w, h);
    scroll(scratch, s);
    // Any s other than 4 takes the 2x2 reduction.
    if (s == 4) scratch.Downsample4x4(0, 0, w * s, h * s);
    else scratch.Downsample2x2(0, 0, w * s, h * s);
    canvas.DrawCopy(x, y, scratch, 0, 0, w, h);
}

void ScrollWhole(CSprite& canvas, int32_t s, const std::function<void(CSprite&, int32_t)>& scroll,
                 int32_t x, int32_t y, int32_t w, int32_t h) {
    // An unconfined scroll may pull in pixels from outside its rectangle, so the whole canvas is
    // enlarged. Only the rectangle is copied back, at its own place, and the rest of the canvas
    // keeps its pixels.
    const int32_t cw = canvas.GetWidth(), ch = canvas.GetHeight();
    CSprite scratch;
    ASSERT_TRUE(scratch.Create(cw * s, ch * s, false));
    scratch.DrawCopyStretched(0, 0, cw * s, ch * s, canvas, 0, 0, cw, ch);
    scroll(scratch, s);
    if (s == 4) scratch.Downsample4x4(0, 0, cw * s, ch * s);
    else scratch.Downsample2x2(0, 0, cw * s, ch * s);
    canvas.DrawCopy(x, y, scratch, x, y, w, h);
}

TEST(FilterRender, RasterScrollsSupersampleUnlessFast) {
    const KindCase cases[] = {
        {"RasterScroll fast", "RasterScroll(1,1,28,17,0.25,3,7,0.5,2,5,1)", "", true,
         [](CSprite& s, const CSprite&) { s.RasterScroll(1, 1, 28, 17, 0.25, 3, 7, 0.5, 2, 5, 1); }},
        {"RasterScroll fast, unconfined, scaled object", "RasterScroll(1,1,14,8,0.25,3,7,0.5,2,5,0)", "2,2,1,", true,
         [](CSprite& s, const CSprite&) { s.RasterScroll(2, 2, 28, 16, 0.25, 3, 7, 0.5, 2, 5, 0); }},
        {"RasterScroll confined, 4x", "RasterScroll(2,1,26,17,0.25,3,7,0.5,2,5,1)", "", false,
         [](CSprite& s, const CSprite&) {
             // The scratch holds only the rectangle, so the scroll starts at 0,0. Amplitudes and
             // periods are multiplied by k; phases are not.
             ScrollConfined(s, 2, 1, 26, 17, 4, [](CSprite& t, int32_t k) {
                 t.RasterScroll(0, 0, 26 * k, 17 * k, 0.25, 3 * k, 7 * k, 0.5, 2 * k, 5 * k, 1);
             });
         }},
        {"RasterScroll unconfined, 4x over the whole canvas", "RasterScroll(3,2,20,12,0.1,4,9,0.7,3,6,0)", "", false,
         [](CSprite& s, const CSprite&) {
             // Unlike the confined form, the rectangle keeps its canvas position, multiplied by k.
             ScrollWhole(
                 s, 4,
                 [](CSprite& t, int32_t k) {
                     t.RasterScroll(3 * k, 2 * k, 20 * k, 12 * k, 0.1, 4 * k, 9 * k, 0.7, 3 * k, 6 * k, 0);
                 },
                 3, 2, 20, 12);
         }},
        {"RasterScroll2 fast", "RasterScroll2(0,0,32,20,0.1,8,0.3,6,4353)", "", true,
         [](CSprite& s, const CSprite&) { s.RasterScroll2(0, 0, 32, 20, 0.1, 8, 0.3, 6, 4353); }},
        {"RasterScroll2 4x", "RasterScroll2(1,1,30,18,0.1,8,0.3,6,4353)", "", false,
         [](CSprite& s, const CSprite&) {
             // The flag word 4353 passes unscaled at every size.
             ScrollConfined(s, 1, 1, 30, 18, 4, [](CSprite& t, int32_t k) {
                 t.RasterScroll2(0, 0, 30 * k, 18 * k, 0.1, 8 * k, 0.3, 6 * k, 4353);
             });
         }},
        {"RasterScroll2 period 1500: 2x", "RasterScroll2(1,1,30,18,0.1,1500,0.3,6,17)", "", false,
         [](CSprite& s, const CSprite&) {
             // Period 1500 makes the expected result use 2x. The next case, with period 3000,
             // expects the kernel directly on the canvas with no enlargement.
             ScrollConfined(s, 1, 1, 30, 18, 2, [](CSprite& t, int32_t k) {
                 t.RasterScroll2(0, 0, 30 * k, 18 * k, 0.1, 1500 * k, 0.3, 6 * k, 17);
             });
         }},
        {"RasterScroll2 period 3000: direct", "RasterScroll2(1,1,30,18,0.1,3000,0.3,6,17)", "", false,
         [](CSprite& s, const CSprite&) { s.RasterScroll2(1, 1, 30, 18, 0.1, 3000, 0.3, 6, 17); }},
    };
    RunCases(cases, std::size(cases));
}

// A canvas 4100 x 70 has few pixels, so the unconfined scroll asks for 4x;
// 16400 x 280 is beyond the sprite limits, and the scale steps down to 2x
// instead of failing.
TEST(FilterRender, RasterScrollStepsDownToAFittingScale) {
    const KindCase cases[] = {
        {"RasterScroll unconfined on a long strip", "RasterScroll(10,5,200,40,0.2,3,11,0.4,2,7,0)", "", false,
         [](CSprite& s, const CSprite&) {
             // The canvas is 4100 x 70, or 287000 pixels, under the 4194304 limit. But 4x would
             // make 16400 x 280, so the reference enlarges 2x to 8200 x 140.
             ScrollWhole(
                 s, 2,
                 [](CSprite& t, int32_t k) {
                     t.RasterScroll(10 * k, 5 * k, 200 * k, 40 * k, 0.2, 3 * k, 11 * k, 0.4, 2 * k, 7 * k, 0);
                 },
                 10, 5, 200, 40);
         },
         RandomPixels(4), 4100, 70},
        {"RasterScroll confined on a long rectangle", "RasterScroll(0,0,4100,70,0.2,3,11,0.4,2,7,1)", "", false,
         [](CSprite& s, const CSprite&) {
             // Here the rectangle is the whole canvas, so the confined form meets the same limit
             // and also expects 2x.
             ScrollConfined(s, 0, 0, 4100, 70, 2, [](CSprite& t, int32_t k) {
                 t.RasterScroll(0, 0, 4100 * k, 70 * k, 0.2, 3 * k, 11 * k, 0.4, 2 * k, 7 * k, 1);
             });
         },
         RandomPixels(5), 4100, 70},
    };
    RunCases(cases, std::size(cases));
}

// A confined scroll whose rectangle reaches past the canvas enlarges only
// the part on the canvas, yet draws every canvas pixel as the enlarged whole
// rectangle did (ScrollConfined, kept here as the reference): the wave's rows
// and columns and the tiles count from the rectangle's own start. Amplitude 2
// over period 12 puts shifts exactly on whole pixels, and phase 0.1 over
// period 10 tiles exactly on a pixel two columns in, where a phase moved to
// the canvas's edge would round to the neighbour.
TEST(FilterRender, ConfinedScrollsPastTheCanvasKeepEveryCanvasPixel) {
    struct Shape {
        const char* name;
        int32_t x, y, w, h;
    };
    // The shapes cross different edges. The last one starts far outside and reaches only (0,0) to
    // (19,14) of the 32 x 20 canvas, since -300 + 320 = 20 and -200 + 215 = 15.
    const Shape shapes[] = {
        {"inside", 2, 1, 26, 17},          {"past the right and bottom", 9, 6, 40, 31},
        {"past the left and top", -7, -5, 30, 22}, {"two past the left and top", -2, -2, 30, 20},
        {"past every side", -9, -6, 50, 33},
        {"starting far up and left", -300, -200, 320, 215},
    };
    struct Wave {
        double rowPhase;
        int32_t rowAmplitude, rowPeriod;
        double columnPhase;
        int32_t columnAmplitude, columnPeriod;
    };
    // The first wave shifts by whole pixels. The others use fractional phases and a negative phase
    // and amplitude.
    const Wave waves[] = {{0.0, 2, 12, 0.0, 2, 12}, {0.25, 3, 7, 0.5, 2, 5}, {-0.3, 9, 23, 1.7, -4, 11}};
    struct Tiles {
        double phaseX;
        int32_t periodX;
        double phaseY;
        int32_t periodY;
        uint32_t flags;
    };
    // The last tile set has periodX 1500, which picks the 2x reference through the rule below.
    const Tiles tiles[] = {{0.1, 8, 0.3, 6, 4353}, {0.1, 10, 0.1, 10, 4353}, {-0.45, 7, 2.6, 13, 17},
                           {0.0, 1500, 0.7, 5, 4096}};
    std::vector<KindCase> cases;
    // std::to_string writes six decimals, so 0.25 reaches the factor text as 0.250000.
    auto number = [](double v) { return std::to_string(v); };
    for (const Shape& r : shapes) {
        // The trailing comma lets the rest of the arguments follow directly.
        const std::string rect = std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," +
                                 std::to_string(r.h) + ",";
        for (const Wave& v : waves) {
            KindCase c;
            c.name = r.name;
            c.factor = "RasterScroll(" + rect + number(v.rowPhase) + "," + std::to_string(v.rowAmplitude) + "," +
                       std::to_string(v.rowPeriod) + "," + number(v.columnPhase) + "," +
                       std::to_string(v.columnAmplitude) + "," + std::to_string(v.columnPeriod) + ",1)";
            // r and v are captured by value, so each kernel keeps its own shape and wave after the
            // loop moves on.
            c.kernel = [r, v](CSprite& canvas, const CSprite&) {
                // The reference always enlarges the full rectangle at 4x, however little of it
                // lies on the canvas.
                ScrollConfined(canvas, r.x, r.y, r.w, r.h, 4, [r, v](CSprite& t, int32_t k) {
                    t.RasterScroll(0, 0, r.w * k, r.h * k, v.rowPhase, v.rowAmplitude * k, v.rowPeriod * k,
                                   v.columnPhase, v.columnAmplitude * k, v.columnPeriod * k, 1);
                });
            };
            cases.push_back(c);
        }
        for (const Tiles& t : tiles) {
            KindCase c;
            c.name = r.name;
            c.factor = "RasterScroll2(" + rect + number(t.phaseX) + "," + std::to_string(t.periodX) + "," +
                       number(t.phaseY) + "," + std::to_string(t.periodY) + "," + std::to_string(t.flags) + ")";
            // This mirrors the expected choice: a horizontal period above 1024 is enlarged 2x, any
            // other 4x.
            const int32_t n = t.periodX > 1024 ? 2 : 4;
            c.kernel = [r, t, n](CSprite& canvas, const CSprite&) {
                ScrollConfined(canvas, r.x, r.y, r.w, r.h, n, [r, t](CSprite& s, int32_t k) {
                    s.RasterScroll2(0, 0, r.w * k, r.h * k, t.phaseX, t.periodX * k, t.phaseY, t.periodY * k,
                                    t.flags);
                });
            };
            cases.push_back(c);
        }
    }
    // Above 4194304 pixels the rectangle is enlarged 2x, whatever part of it
    // lies on the canvas.
    KindCase wide;
    // 2060 x 2070 is 4264200 pixels, above 4194304, so the reference enlarges 2x to 4120 x 4140.
    // Only a 30 x 20 corner, x 0 to 29, lies on the canvas.
    wide.name = "2x: a rectangle of more than 4194304 pixels";
    wide.factor = "RasterScroll(-2030,-2040,2060,2070,0.0,2,12,0.2,3,9,1)";
    wide.kernel = [](CSprite& canvas, const CSprite&) {
        ScrollConfined(canvas, -2030, -2040, 2060, 2070, 2, [](CSprite& t, int32_t k) {
            t.RasterScroll(0, 0, 2060 * k, 2070 * k, 0.0, 2 * k, 12 * k, 0.2, 3 * k, 9 * k, 1);
        });
    };
    cases.push_back(wide);
    RunCases(cases.data(), cases.size());
}

// A 1 x 1 object with a confined scroll of 8191 x 8191 enlarged the whole
// rectangle (1 GB) before. Each case renders in a child that reports how far
// its peak of mapped memory rose.
TEST(FilterRender, ConfinedScrollsPastASmallCanvasCostLittle) {
    ASSERT_TRUE(InitRasterLibrary(1) || IsRasterReady());
    // A file case is checked as well as the text cases.
    const std::string fixture = std::string(OC_SOURCE_DIR) + "/tests/document/data/hostile/render-rasterscroll-1x1.qdx";
    const char* const factors[] = {
        "RasterScroll(0,0,8191,8191,1.5,5,7,0.75,6,8,1)",
        "RasterScroll(-8190,-8190,8191,8191,1.5,5,7,0.75,6,8,1)",
        "RasterScroll2(0,0,8191,8191,0.1,8,0.3,6,4353)",
        "RasterScroll2(-8190,-8190,8191,8191,0.1,8,0.3,6,4353)",
    };
    // The budget is 32768 KB, far below the 8191 * 8191 * 4 bytes, about 256 MiB, of even an
    // unenlarged copy of the rectangle.
    constexpr int64_t kBudgetKb = 32 * 1024;
    // The loop runs one past the text factors; that last pass loads the fixture file, which must
    // hold an object named A.
    for (size_t i = 0; i <= std::size(factors); ++i) {
        const bool fromFile = i == std::size(factors);
        SCOPED_TRACE(fromFile ? fixture : factors[i]);
        CQDXCtrl doc;
        if (fromFile)
            ASSERT_EQ(doc.LoadFile(fixture.c_str()), 0);
        else
            ASSERT_TRUE(doc.AddObjectFromText("A", rendertest::Recipe(1, 1, factors[i], "0xFF336699").c_str()));
        QDXObject& object = doc.Objects.Find("A")->GetValue();
        // Each render runs in a child process, so its memory peak is measured on its own. The
        // child's result is true only when the render succeeds and leaves no error text.
        const testsupport::ChildOutcome outcome = testsupport::RunInChild([&object] {
            CStr_base<64> error;
            return object.Render(false, &error) && std::string(error.GetText()).empty();
        });
        ASSERT_TRUE(outcome.finished) << "the rendering child died";
        EXPECT_TRUE(outcome.result);
        EXPECT_LT(outcome.peakGrowthKb, kBudgetKb);
    }
}

// This fixture brings RenderTest's document helpers: Add, Render and the collected text.
class FilterRenderFailures : public rendertest::RenderTest {};

// The work sprite of a blur or the distance grid that cannot be had fails
// the factor with the out-of-memory message (16380 + 91 wide and 300 + 91
// high, or 16383 + 2 wide and 302 high, are beyond the limits). An empty
// conversion rectangle fails without a message.
TEST_F(FilterRenderFailures, MemoryAndEmptyRectangles) {
    struct Case {
        const char* name;
        std::string recipe;
        bool ok;
        bool memoryMessage;
    };
    // BlurC on a 100-wide part of the same 16380 x 300 canvas succeeds, which shows the size
    // failure comes from the rectangle, not the canvas. A rectangle wholly off the canvas succeeds
    // with no message.
    const Case cases[] = {
        {"Blur needs a padded copy too large", rendertest::Recipe(16380, 300, "Blur(0,0,16380,300,45,0,255)"), false,
         true},
        {"BlurC on a part that fits", rendertest::Recipe(16380, 300, "BlurC(0,0,100,300,45,0,255)"), true, false},
        {"DistAlpha grid too large", rendertest::Recipe(16383, 300, "DistAlpha(0,0,16383,300,0.0,2.0,0,255)"),
         false, true},
        {"RGB2ColorSpace with width 0", rendertest::Recipe(10, 10, "RGB2ColorSpace(0,0,0,5,0)"), false, false},
        {"ColorSpace2RGB with height -1", rendertest::Recipe(10, 10, "ColorSpace2RGB(0,0,5,-1,0)"), false, false},
        {"RGB2ColorSpace outside the canvas", rendertest::Recipe(10, 10, "RGB2ColorSpace(20,0,5,5,0)"), true, false},
    };
    // Objects stay in the fixture's document, so each case gets its own name, A0 to A5.
    int index = 0;
    for (const Case& c : cases) {
        const std::string name = "A" + std::to_string(index++);
        Add(name.c_str(), c.recipe);
        EXPECT_EQ(Render(name.c_str()), c.ok) << c.name;
        // Counting the message, rather than only checking for it, also catches it being reported
        // twice.
        EXPECT_EQ(rendertest::CountOf(text, rendertest::kNoMemoryToDraw), c.memoryMessage ? 1u : 0u)
            << c.name << ": " << text;
    }
}

// Without the raster library nothing is drawn and every kind counts as drawn.
TEST_F(FilterRenderFailures, LibraryNotReady) {
    // Each factor is parsed and drawn through RenderFactor with a bare call that holds no
    // document, only context, canvas and error text.
    const char* factors[] = {"DistAlpha(0,0,8,8,0.0,2.0,0,255)", "Mirror(0,0,8,8,19)", "Blur(0,0,8,8,2,0,255)",
                             "RasterScroll(0,0,8,8,0.1,2,5,0.2,2,5,0)", "RasterScroll2(0,0,8,8,0.1,4,0.3,4,17)",
                             "Mosaic(0,0,8,8,2,2)", "AntiMoire(2,0,0)", "RGB2ColorSpace(0,0,8,8,0)",
                             "AddForColorSpace(0,0,8,8,1,1,1)"};
    for (const char* factor : factors) {
        QDXFactor parsed;
        ASSERT_TRUE(parsed.ParseText(factor)) << factor;
        CSprite canvas;
        // The final check expects all 64 pixels still to be 0xFFFFFFFF after the draw.
        ASSERT_TRUE(canvas.Create(8, 8, true));
        RenderContext context;
        FactorCall call;
        call.Context = &context;
        call.Canvas = &canvas;
        CStr_base<64> error;
        call.ErrorText = &error;
        // The library is reset just before the draw and brought back straight after it, before any
        // expectation. A failing check therefore cannot leave the library down for later tests.
        raster_test::ResetRasterLibrary();
        const bool drawn = RenderFactor(parsed, call);
        ASSERT_TRUE(InitRasterLibrary(1));
        EXPECT_TRUE(drawn) << factor;
        EXPECT_STREQ(error.GetText(), "") << factor;
        EXPECT_EQ(rendertest::PixelsOf(canvas), std::vector<uint32_t>(64, 0xFFFFFFFFu)) << factor;
    }
}

}  // namespace filter_render_test
