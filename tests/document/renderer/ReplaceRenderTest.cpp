// The fill, replacement, colour-matrix and region kinds of the fill family and
// every replace-copy / replace-draw kind, drawn through a document, equal
// their direct kernel call on a copy of the canvas (the 1 x 1 source cases
// included); ReplaceDataFromPixel's failure; nothing drawn, and success,
// while the raster library is not ready.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "document/model/QDXCtrl.h"
#include "document/renderer/FactorFrame.h"
#include "document/renderer/RenderContext.h"
#include "raster/colour/ColourMatrix.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/Sprite.h"
#include "tests/document/renderer/RenderTestSupport.h"

namespace replace_render_test {

using rendertest::CopyCanvas;
using rendertest::PixelsOf;

// Sizes of Bg, Base and Dst (kCanvas) and of Src (kSource). They must match the Render texts built
// in ReplaceDocument ("Render(20,14,..." and "Render(9,7,..."), and the kernels' rectangles are
// written for them: 0,0,20,14 covers the whole canvas.
constexpr int32_t kCanvasW = 20, kCanvasH = 14;
constexpr int32_t kSourceW = 9, kSourceH = 7;
// The value key written as 80102030 in the factor texts. Its alpha (0x80, written 128) and its
// colour (0x102030) serve as the alpha and colour keys of the other cases, so CrowdedPixel can hit
// every key.
constexpr uint32_t kKeyValue = 0x80102030u;

// "処理対象ピクセル座標が無効なため、描画できません\n"
const std::string kInvalidPixelPosition =
    "\x8F\x88\x97\x9D\x91\xCE\x8F\xDB\x83s\x83N\x83Z\x83\x8B\x8D\xC0\x95W\x82\xAA\x96\xB3\x8C\xF8\x82\xC8\x82\xBD\x82\xDF"
    "\x81\x41\x95`\x89\xE6\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n";

// Pixels crowded at the keys of the cases: the key value, its colour under
// other alphas, other colours under its alpha, and any pixel; runs of equal
// pixels make regions for the region fills.
uint32_t CrowdedPixel(std::mt19937& rng) {
    // Five choices, one per key family: the exact value key, the colour key at full alpha, the
    // alpha key under a random colour, fully transparent zero, and a random pixel that matches
    // keys only by chance.
    switch (rng() % 5) {
    case 0: return kKeyValue;
    case 1: return 0xFF102030u;
    case 2: return 0x80000000u | (rng() & 0xFFFFFFu);
    case 3: return 0x00000000u;
    default: return static_cast<uint32_t>(rng());
    }
}

// "Src" (the source object), "Bg" (the canvas pixels), "Base" (Bg copied)
// and "Dst" (Bg copied, then the factor).
class ReplaceDocument {
public:
    // Src and Bg get recipes, but Fill then gives them pixels and marks them ready, so Base and
    // Dst copy those pixels. Base and Dst share the same head, so Dst differs from Base only by
    // the factor appended after the Copy.
    ReplaceDocument(const std::string& factor, const std::string& scales) {
        EXPECT_TRUE(doc.AddObjectFromText("Src", "Render(9,7,0,array(Copy(0,0,1,1,\"Bg\",0,0)))"));
        EXPECT_TRUE(doc.AddObjectFromText("Bg", "Render(20,14,0,array(Copy(0,0,1,1,\"Src\",0,0)))"));
        // The scales text goes before the list: with "2,0.5,1," the head reads
        // Render(20,14,0,2,0.5,1,array(Copy(...), so Base and Dst both carry the same scaling.
        const std::string head = "Render(20,14,0," + scales + "array(Copy(0,0,20,14,\"Bg\",0,0)";
        EXPECT_TRUE(doc.AddObjectFromText("Base", (head + "))").c_str()));
        EXPECT_TRUE(doc.AddObjectFromText("Dst", (head + "," + factor + "))").c_str())) << factor;
        // The fixed seed gives every case the same pixels. Src is filled first and Bg continues
        // the same stream, so Bg's pixels depend on Src's size.
        std::mt19937 rng(13);
        Fill(Object("Src"), kSourceW, kSourceH, rng);
        Fill(Object("Bg"), kCanvasW, kCanvasH, rng);
    }
    // Answers the named object. Callers use only the four names added in the constructor.
    QDXObject& Object(const char* name) { return doc.Objects.Find(name)->GetValue(); }

    // Draws the factor (the second of Dst's list) onto canvas directly.
    bool DrawFactor(CSprite& canvas, CStr_base<64>& error) {
        // A fresh context for each call, so nothing from an earlier draw carries over. The canvas
        // is the caller's own sprite (a copy with its own clip, say), not Dst's canvas, while
        // Object is still Dst so the factor sees Dst as the object whose list it is drawn from.
        RenderContext context;
        FactorCall call;
        call.Context = &context;
        call.Canvas = &canvas;
        call.Document = &doc;
        call.Object = &Object("Dst");
        call.ErrorText = &error;
        // Index 1 is the case's factor: index 0 is the Copy of Bg that the head puts first.
        return RenderFactor(*Object("Dst").Factors.GetAt(1), call);
    }

    // Public so that a test can build its own FactorCall against this document.
    CQDXCtrl doc;

private:
    // Gives the object a w x h surface. Each pixel draws a fresh CrowdedPixel with odds 2 in 3 and
    // otherwise repeats the previous one, so equal runs form regions for the region fills. last
    // carries over from the end of one row to the start of the next, and a first pixel that does
    // not draw is 0.
    static void Fill(QDXObject& object, int32_t w, int32_t h, std::mt19937& rng) {
        EXPECT_TRUE(object.CreateSurface(w, h));
        uint32_t last = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                if (rng() % 3 != 0) last = CrowdedPixel(rng);
                *object.Canvas.PixelAt(x, y) = last;
            }
        // Ready, so drawing the object uses these pixels as they are instead of running its
        // recipe.
        object.RenderState = QDXObject::kImageReady;
    }
};

using Kernel = std::function<void(CSprite& canvas, const CSprite& src)>;

// One case: name labels the trace, factor is appended to Dst's list, scales prefixes both scaled
// objects, and kernel applies to a copy of Base's canvas what the factor should do, given Src's
// canvas.
struct KindCase {
    std::string name;
    std::string factor;
    std::string scales;  // "sx,sy,st," for a scaled object
    Kernel kernel;
};

// Builds a 36-cell matrix with the listed cells set (a later pair for the same index wins), stores
// it in out and answers it as text with a trailing comma. For example {{0, 0x8000}} gives
// "32768,0,0,..." with 36 numbers, so the opacity argument can follow directly.
std::string Cells(std::initializer_list<std::pair<int, int32_t>> nonZero, std::vector<int32_t>* out) {
    std::vector<int32_t> m(36, 0);
    for (const auto& [i, v] : nonZero) m[i] = v;
    std::string text;
    for (const int32_t v : m) text += std::to_string(v) + ",";
    *out = m;
    return text;
}

// The matrix kind's kernel: pack, fold, dispatch.
void MatrixKernel(CSprite& canvas, const std::vector<int32_t>& m, uint8_t opacity, int32_t x, int32_t y, int32_t w,
                  int32_t h) {
    // Chooses the form the same way the matrix kind must: a nonzero count from CompactSimpleForm
    // takes the simple path, and zero falls to the extended compaction. In both paths the opacity
    // is folded into the packed cells before the matrix is applied to the rectangle.
    int32_t packed[36];
    int32_t count = ColorMatrix::CompactSimpleForm(m.data(), packed);
    if (count != 0) {
        ColorMatrix::ApplyOpacity(packed, count, opacity);
        canvas.ApplyColorMatrix(x, y, w, h, packed, count);
    } else {
        count = ColorExMatrix::Compact(m.data(), packed);
        ColorExMatrix::ApplyOpacity(packed, count, opacity);
        canvas.ApplyColorExMatrix(x, y, w, h, packed, count);
    }
}

// The matrices are static because the kernels use them without capturing them, so they must
// outlive the returned cases. Each call refills them with the same values. Reading the cases: an
// argument pair such as ff3366,200 becomes the kernel colour 0xC8FF3366, with 200 = 0xC8 as alpha,
// and 128 becomes the key 0x80.
std::vector<KindCase> FillCases() {
    static std::vector<int32_t> simple, extended;
    const std::string simpleText =
        Cells({{0, 0x8000}, {2, 0x8000}, {8, 0x200000}, {11, 0x10000}, {22, 0x10000}, {33, 0x10000}}, &simple);
    const std::string extendedText = Cells({{1, 0x10000}, {12, 0x10000}, {23, 0x10000}, {33, 0x10000}}, &extended);
    return {
        {"801 Fill ignores the colour's top byte", "Fill(2,1,10,8,ff3366,200)", "",
         [](CSprite& c, const CSprite&) { c.FillRectOpacity(2, 1, 10, 8, 0xFF3366u, 200); }},
        {"811 FillC", "FillC(2,1,10,8,ff3366,100)", "",
         [](CSprite& c, const CSprite&) { c.FillRectCOpacity(2, 1, 10, 8, 0xFF3366u, 100); }},
        {"821 FillA", "FillA(-3,1,10,30,119)", "", [](CSprite& c, const CSprite&) { c.FillRectA(-3, 1, 10, 30, 119); }},
        {"802 ReplaceDataFromAlpha", "ReplaceDataFromAlpha(0,0,20,14,ff3366,200,128,100)", "",
         [](CSprite& c, const CSprite&) { c.ReplaceDataFromAlphaIfReady(0, 0, 20, 14, 0x80, 0xC8FF3366u, 100); }},
        {"802 at level 255 over alpha 0", "ReplaceDataFromAlpha(0,0,20,14,ff3366,200,0,255)", "",
         [](CSprite& c, const CSprite&) { c.ReplaceDataFromAlphaIfReady(0, 0, 20, 14, 0, 0xC8FF3366u, 255); }},
        {"803 ReplaceDataFromColor", "ReplaceDataFromColor(1,1,18,12,ff3366,200,ff102030,77)", "",
         [](CSprite& c, const CSprite&) { c.ReplaceDataFromColor(1, 1, 18, 12, 0xFF102030u, 0xC8FF3366u, 77); }},
        {"804 ReplaceData", "ReplaceData(1,1,18,12,ff3366,200,80102030,128)", "",
         [](CSprite& c, const CSprite&) { c.ReplaceDataOpacity(1, 1, 18, 12, kKeyValue, 0xC8FF3366u, 128); }},
        {"812 ReplaceColorFromAlpha: the alpha argument is the key", "ReplaceColorFromAlpha(1,1,18,12,ff3366,128,200)",
         "", [](CSprite& c, const CSprite&) { c.ReplaceColorFromAlphaIfReady(1, 1, 18, 12, 0x80, 0xFF3366u, 200); }},
        {"813 ReplaceColor", "ReplaceColor(1,1,18,12,102030,ff3366,128)", "",
         [](CSprite& c, const CSprite&) { c.ReplaceColorOpacity(1, 1, 18, 12, 0x102030u, 0xFF3366u, 128); }},
        {"814 ReplaceColorFromData", "ReplaceColorFromData(1,1,18,12,80102030,ff3366,255)", "",
         [](CSprite& c, const CSprite&) { c.ReplaceColorFromData(1, 1, 18, 12, kKeyValue, 0xFF3366u, 255); }},
        {"822 ReplaceAlpha", "ReplaceAlpha(1,1,18,12,128,10,128)", "",
         [](CSprite& c, const CSprite&) { c.ReplaceAlphaOpacity(1, 1, 18, 12, 0x80, 10, 128); }},
        {"823 ReplaceAlphaFromColor", "ReplaceAlphaFromColor(1,1,18,12,102030,10,50)", "",
         [](CSprite& c, const CSprite&) { c.ReplaceAlphaFromColorIfReady(1, 1, 18, 12, 0x102030u, 10, 50); }},
        {"824 ReplaceAlphaFromData", "ReplaceAlphaFromData(1,1,18,12,80102030,10,255)", "",
         [](CSprite& c, const CSprite&) { c.ReplaceAlphaFromDataIfReady(1, 1, 18, 12, kKeyValue, 10, 255); }},
        {"851 ReplaceDataFromPixel: the key is the canvas pixel, also outside the rectangle",
         "ReplaceDataFromPixel(3,2,12,9,0,1,ff3366,200,128)", "",
         [](CSprite& c, const CSprite&) {
             // The key is read from the canvas before the replace. (0,1) lies left of and above
             // the rectangle, which starts at (3,2), so the pixel itself is never replaced.
             c.ReplaceDataOpacity(3, 2, 12, 9, *c.PixelAt(0, 1), 0xC8FF3366u, 128);
         }},
        {"851 scaled: the rectangle scaled, the pixel position not", "ReplaceDataFromPixel(1,2,5,20,3,4,ff3366,200,255)",
         "2,0.5,1,",
         [](CSprite& c, const CSprite&) {
             // With sx = 2 and sy = 0.5 the rectangle (1,2,5,20) becomes (2,1,10,10), while the
             // pixel position (3,4) is used unscaled.
             c.ReplaceDataOpacity(2, 1, 10, 10, *c.PixelAt(3, 4), 0xC8FF3366u, 255);
         }},
        {"852 simple matrix", "ApplyColorMatrix(1,1,18,12," + simpleText + "200)", "",
         [](CSprite& c, const CSprite&) { MatrixKernel(c, simple, 200, 1, 1, 18, 12); }},
        {"852 extended matrix (complement columns)", "ApplyColorMatrix(-2,3,30,30," + extendedText + "255)", "",
         [](CSprite& c, const CSprite&) { MatrixKernel(c, extended, 255, -2, 3, 30, 30); }},
        {"854 RegionFill", "RegionFill(0,0,20,14,5,5,ff3366,200)", "",
         [](CSprite& c, const CSprite&) { c.FloodFill(0, 0, 20, 14, 5, 5, 0xC8FF3366u); }},
        {"854 scaled: the seed as written", "RegionFill(0,0,10,28,6,3,ff3366,200)", "2,0.5,1,",
         [](CSprite& c, const CSprite&) { c.FloodFill(0, 0, 20, 14, 6, 3, 0xC8FF3366u); }},
        {"855 RegionFillC", "RegionFillC(0,0,20,14,7,2,ff3366)", "",
         [](CSprite& c, const CSprite&) { c.FloodFillC(0, 0, 20, 14, 7, 2, 0xFF3366u); }},
    };
}

// The replace-copy / replace-draw kinds: keyword, key text, opacity text,
// tiled call, single call with the source pixel P.
struct ConditionalKind {
    // Name of the kind as written in the factor text.
    const char* keyword;
    const char* key;      // as written (key alpha, colour, value or threshold)
    const char* opacity;  // as written
    // Tiled call: the destination comes from KR_DST, and the four ints are the source rectangle x,
    // y, w, h.
    std::function<void(CSprite&, const CSprite&, int32_t, int32_t, int32_t, int32_t)> tiled;
    // Single call: gets the one source pixel. The alpha kinds pass only its alpha (p >> 24) to
    // their kernel.
    std::function<void(CSprite&, uint32_t)> single;
};

// Destination rectangle of every conditional case.
#define KR_DST 1, 2, 17, 11
// Each entry pairs a keyword with the tiled member the kind should use and the single-value member
// for a 1 x 1 source. Key and opacity are given once as text and once as numbers in both calls.
std::vector<ConditionalKind> ConditionalKinds() {
    using S = const CSprite&;
    // The threshold written "80808080" in the IfGE, IfLE, IfGrOr and IfLeOr kinds.
    static constexpr uint32_t t = 0x80808080u;
    return {
        {"ReplaceCopyFromAlpha", "128", "200",
         [](CSprite& c, S s, int32_t x, int32_t y, int32_t w, int32_t h) { c.ReplaceDataFromAlphaTiled(KR_DST, 0x80, s, x, y, w, h, 200); },
         [](CSprite& c, uint32_t p) { c.ReplaceDataFromAlpha(KR_DST, 0x80, p, 200); }},
        {"ReplaceCopyFromColor", "102030", "255",
         [](CSprite& c, S s, int32_t x, int32_t y, int32_t w, int32_t h) { c.ReplaceDataFromColorTiled(KR_DST, 0x102030u, s, x, y, w, h, 255); },
         [](CSprite& c, uint32_t p) { c.ReplaceDataFromColor(KR_DST, 0x102030u, p, 255); }},
        {"ReplaceCopyFromData", "80102030", "128",
         [](CSprite& c, S s, int32_t x, int32_t y, int32_t w, int32_t h) { c.ReplaceDataFromDataTiled(KR_DST, kKeyValue, s, x, y, w, h, 128); },
         [](CSprite& c, uint32_t p) { c.ReplaceDataOpacity(KR_DST, kKeyValue, p, 128); }},
        {"ReplaceCopyIfGE", "80808080", "128",
         [](CSprite& c, S s, int32_t x, int32_t y, int32_t w, int32_t h) { c.ReplaceDataIfGETiled(KR_DST, t, s, x, y, w, h, 128); },
         [](CSprite& c, uint32_t p) { c.ReplaceDataIfGE(KR_DST, t, p, 128); }},
        {"ReplaceCopyIfLE", "80808080", "255",
         [](CSprite& c, S s, int32_t x, int32_t y, int32_t w, int32_t h) { c.ReplaceDataIfLETiled(KR_DST, t, s, x, y, w, h, 255); },
         [](CSprite& c, uint32_t p) { c.ReplaceDataIfLE(KR_DST, t, p, 255); }},
        {"ReplaceCopyIfGrOr", "80808080", "90",
         [](CSprite& c, S s, int32_t x, int32_t y, int32_t w, int32_t h) { c.ReplaceDataIfGrOrTiled(KR_DST, t, s, x, y, w, h, 90); },
         [](CSprite& c, uint32_t p) { c.ReplaceDataIfGrOr(KR_DST, t, p, 90); }},
        {"ReplaceCopyIfLeOr", "80808080", "90",
         [](CSprite& c, S s, int32_t x, int32_t y, int32_t w, int32_t h) { c.ReplaceDataIfLeOrTiled(KR_DST, t, s, x, y, w, h, 90); },
         [](CSprite& c, uint32_t p) { c.ReplaceDataIfLeOr(KR_DST, t, p, 90); }},
        {"ReplaceDrawFromAlpha", "128", "200",
         [](CSprite& c, S s, int32_t x, int32_t y, int32_t w, int32_t h) { c.ReplaceColorFromAlphaTiled(KR_DST, 0x80, s, x, y, w, h, 200); },
         [](CSprite& c, uint32_t p) { c.ReplaceColorFromAlpha(KR_DST, 0x80, p, 200); }},
        {"ReplaceDrawFromColor", "102030", "128",
         [](CSprite& c, S s, int32_t x, int32_t y, int32_t w, int32_t h) { c.ReplaceColorFromColorTiled(KR_DST, 0x102030u, s, x, y, w, h, 128); },
         [](CSprite& c, uint32_t p) { c.ReplaceColorOpacity(KR_DST, 0x102030u, p, 128); }},
        {"ReplaceDrawFromData", "80102030", "255",
         [](CSprite& c, S s, int32_t x, int32_t y, int32_t w, int32_t h) { c.ReplaceColorFromDataTiled(KR_DST, kKeyValue, s, x, y, w, h, 255); },
         [](CSprite& c, uint32_t p) { c.ReplaceColorFromData(KR_DST, kKeyValue, p, 255); }},
        {"ReplaceDrawIfGE", "80808080", "128",
         [](CSprite& c, S s, int32_t x, int32_t y, int32_t w, int32_t h) { c.ReplaceColorIfGETiled(KR_DST, t, s, x, y, w, h, 128); },
         [](CSprite& c, uint32_t p) { c.ReplaceColorIfGE(KR_DST, t, p, 128); }},
        {"ReplaceDrawIfLE", "80808080", "128",
         [](CSprite& c, S s, int32_t x, int32_t y, int32_t w, int32_t h) { c.ReplaceColorIfLETiled(KR_DST, t, s, x, y, w, h, 128); },
         [](CSprite& c, uint32_t p) { c.ReplaceColorIfLE(KR_DST, t, p, 128); }},
        {"ReplaceDrawIfGrOr", "80808080", "255",
         [](CSprite& c, S s, int32_t x, int32_t y, int32_t w, int32_t h) { c.ReplaceColorIfGrOrTiled(KR_DST, t, s, x, y, w, h, 255); },
         [](CSprite& c, uint32_t p) { c.ReplaceColorIfGrOr(KR_DST, t, p, 255); }},
        {"ReplaceDrawIfLeOr", "80808080", "7",
         [](CSprite& c, S s, int32_t x, int32_t y, int32_t w, int32_t h) { c.ReplaceColorIfLeOrTiled(KR_DST, t, s, x, y, w, h, 7); },
         [](CSprite& c, uint32_t p) { c.ReplaceColorIfLeOr(KR_DST, t, p, 7); }},
        {"ReplaceDrawAlpha", "128", "128",
         [](CSprite& c, S s, int32_t x, int32_t y, int32_t w, int32_t h) { c.ReplaceAlphaFromAlphaTiled(KR_DST, 0x80, s, x, y, w, h, 128); },
         [](CSprite& c, uint32_t p) { c.ReplaceAlphaOpacity(KR_DST, 0x80, uint8_t(p >> 24), 128); }},
        {"ReplaceDrawAlphaFromColor", "102030", "128",
         [](CSprite& c, S s, int32_t x, int32_t y, int32_t w, int32_t h) { c.ReplaceAlphaFromColorTiled(KR_DST, 0x102030u, s, x, y, w, h, 128); },
         [](CSprite& c, uint32_t p) { c.ReplaceAlphaFromColor(KR_DST, 0x102030u, uint8_t(p >> 24), 128); }},
        {"ReplaceDrawAlphaFromData", "80102030", "255",
         [](CSprite& c, S s, int32_t x, int32_t y, int32_t w, int32_t h) { c.ReplaceAlphaFromDataTiled(KR_DST, kKeyValue, s, x, y, w, h, 255); },
         [](CSprite& c, uint32_t p) { c.ReplaceAlphaFromData(KR_DST, kKeyValue, uint8_t(p >> 24), 255); }},
        {"ReplaceDrawAlphaIfGE", "80808080", "128",
         [](CSprite& c, S s, int32_t x, int32_t y, int32_t w, int32_t h) { c.ReplaceAlphaIfGETiled(KR_DST, t, s, x, y, w, h, 128); },
         [](CSprite& c, uint32_t p) { c.ReplaceAlphaIfGE(KR_DST, t, uint8_t(p >> 24), 128); }},
        {"ReplaceDrawAlphaIfLE", "80808080", "128",
         [](CSprite& c, S s, int32_t x, int32_t y, int32_t w, int32_t h) { c.ReplaceAlphaIfLETiled(KR_DST, t, s, x, y, w, h, 128); },
         [](CSprite& c, uint32_t p) { c.ReplaceAlphaIfLE(KR_DST, t, uint8_t(p >> 24), 128); }},
        {"ReplaceDrawAlphaIfGrOr", "80808080", "200",
         [](CSprite& c, S s, int32_t x, int32_t y, int32_t w, int32_t h) { c.ReplaceAlphaIfGrOrTiled(KR_DST, t, s, x, y, w, h, 200); },
         [](CSprite& c, uint32_t p) { c.ReplaceAlphaIfGrOr(KR_DST, t, uint8_t(p >> 24), 200); }},
        {"ReplaceDrawAlphaIfLeOr", "80808080", "255",
         [](CSprite& c, S s, int32_t x, int32_t y, int32_t w, int32_t h) { c.ReplaceAlphaIfLeOrTiled(KR_DST, t, s, x, y, w, h, 255); },
         [](CSprite& c, uint32_t p) { c.ReplaceAlphaIfLeOr(KR_DST, t, uint8_t(p >> 24), 255); }},
    };
}
#undef KR_DST

// Each conditional kind with a 3 x 2 source (tiled), a 1 x 1 source inside the
// canvas (the single-value path), a 1 x 1 source just outside it (the tiled
// member, which then draws nothing) and in a scaled object.
std::vector<KindCase> ConditionalCases() {
    // Four cases per kind, each with the text keyword(dst,"Src",src,key,opacity). For example
    // ReplaceCopyFromAlpha(1,2,17,11,"Src",2,1,3,2,128,200).
    std::vector<KindCase> out;
    for (const ConditionalKind& k : ConditionalKinds()) {
        const auto text = [&](const char* dst, const char* src) {
            return std::string(k.keyword) + "(" + dst + ",\"Src\"," + src + "," + k.key + "," + k.opacity + ")";
        };
        // The members are copied out because the lambdas below are called after ConditionalKinds'
        // vector, which k refers into, is gone.
        const auto tiled = k.tiled;
        const auto single = k.single;
        out.push_back({std::string(k.keyword) + " tiled", text("1,2,17,11", "2,1,3,2"), "",
                       [tiled](CSprite& c, const CSprite& s) { tiled(c, s, 2, 1, 3, 2); }});
        // (4,6) is inside the 9 x 7 source, so this case expects the single-value member fed with
        // that one pixel.
        out.push_back({std::string(k.keyword) + " 1 x 1", text("1,2,17,11", "4,6,1,1"), "",
                       [single](CSprite& c, const CSprite& s) { single(c, *s.PixelAt(4, 6)); }});
        // x = 9 is one past the source's last column (width 9).
        out.push_back({std::string(k.keyword) + " 1 x 1 outside the source", text("1,2,17,11", "9,0,1,1"), "",
                       [tiled](CSprite& c, const CSprite& s) { tiled(c, s, 9, 0, 1, 1); }});
        // With sx = 0.5 the destination (2,2,34,11) scales to (1,2,17,11), the same rectangle as
        // the other cases, while the source rectangle stays the whole 9 x 7 source.
        out.push_back({std::string(k.keyword) + " scaled object", text("2,2,34,11", "0,0,9,7"), "0.5,1,1,",
                       [tiled](CSprite& c, const CSprite& s) { tiled(c, s, 0, 0, 9, 7); }});
    }
    return out;
}

// The fixture's SetUp starts the raster library. Each case builds its own ReplaceDocument rather
// than using the fixture's document.
class ReplaceRenderTest : public rendertest::RenderTest {};

// Base is rendered first so that its canvas holds Bg's pixels. The expected canvas is Base copied,
// with the case's kernel applied using Src's pixels. Dst must then match it pixel for pixel, with
// no message.
void ExpectKindEqualsKernel(const KindCase& c) {
    SCOPED_TRACE(c.name + ": " + c.factor);
    ReplaceDocument d(c.factor, c.scales);
    CStr_base<64> error;
    ASSERT_TRUE(d.Object("Base").Render(false, &error));
    ASSERT_TRUE(d.Object("Dst").Render(false, &error)) << error.GetText();
    EXPECT_STREQ(error.GetText(), "");
    CSprite expected;
    CopyCanvas(d.Object("Base").Canvas, expected);
    c.kernel(expected, d.Object("Src").Canvas);
    EXPECT_EQ(PixelsOf(d.Object("Dst").Canvas), PixelsOf(expected));
}

// The fill-family cases, including the scaled ones and the matrix forms.
TEST_F(ReplaceRenderTest, FillKindsEqualTheirKernel) {
    for (const KindCase& c : FillCases()) ExpectKindEqualsKernel(c);
}

// Tiled, 1 x 1, outside and scaled cases of every conditional kind.
TEST_F(ReplaceRenderTest, ConditionalKindsEqualTheirKernel) {
    for (const KindCase& c : ConditionalCases()) ExpectKindEqualsKernel(c);
}

// The cases draw something: a kind that drew nothing would equal a kernel
// that did nothing only by accident of the fixture.
TEST_F(ReplaceRenderTest, TheCasesChangeTheCanvas) {
    // The outside cases are left out because they are expected to draw nothing.
    std::vector<KindCase> cases = FillCases();
    for (KindCase& c : ConditionalCases())
        if (c.name.find("outside") == std::string::npos) cases.push_back(c);
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReplaceDocument d(c.factor, c.scales);
        CStr_base<64> error;
        ASSERT_TRUE(d.Object("Base").Render(false, &error));
        ASSERT_TRUE(d.Object("Dst").Render(false, &error));
        EXPECT_NE(PixelsOf(d.Object("Dst").Canvas), PixelsOf(d.Object("Base").Canvas));
    }
}

// Where the 1 x 1 path differs from the tiled one, from an opaque source of
// 0x123456 at 128: ReplaceCopyFromData over a matching opaque pixel mixes the
// alpha linearly (255) instead of by the union rule (127 + 127), and
// ReplaceDrawAlpha over alpha 0 weighs the opacity 129 (alpha 128) instead of
// 128 (alpha 127).
TEST_F(ReplaceRenderTest, OnePixelSourceTakesThePreMixingPath) {
    // The source is 2 x 1 and opaque 0x123456, and pixel (2,0) of the 3-wide destination is
    // checked. Size "1,1" takes the single-value path and "2,1" the tiled one over identical
    // pixels, so the two expected values differ only by path.
    struct Case {
        const char* background;
        const char* factor;  // %s: the source size
        const char* size;
        uint32_t expected;
    };
    const Case cases[] = {
        {"ff000000", "ReplaceCopyFromData(0,0,3,1,\"Src\",0,0,%s,ff000000,128)", "1,1", 0xFF091A2Bu},
        {"ff000000", "ReplaceCopyFromData(0,0,3,1,\"Src\",0,0,%s,ff000000,128)", "2,1", 0xFE091A2Bu},
        {"0", "ReplaceDrawAlpha(0,0,3,1,\"Src\",0,0,%s,0,128)", "1,1", 0x80000000u},
        {"0", "ReplaceDrawAlpha(0,0,3,1,\"Src\",0,0,%s,0,128)", "2,1", 0x7F000000u},
    };
    for (const Case& c : cases) {
        std::string factor = c.factor;
        // Replaces the two characters of %s with the source size, for example giving
        // ReplaceCopyFromData(0,0,3,1,"Src",0,0,1,1,ff000000,128).
        factor.replace(factor.find("%s"), 2, c.size);
        SCOPED_TRACE(factor);
        // A separate document per case, with no pixels filled by hand. Src is produced by its own
        // Fill recipe.
        CQDXCtrl doc;
        ASSERT_TRUE(doc.AddObjectFromText("Src", "Render(2,1,0,array(Fill(0,0,2,1,123456,255)))"));
        ASSERT_TRUE(doc.AddObjectFromText(
            "Dst", ("Render(3,1," + std::string(c.background) + ",array(" + factor + "))").c_str()));
        CStr_base<64> error;
        QDXObject& dst = doc.Objects.Find("Dst")->GetValue();
        ASSERT_TRUE(dst.Render(false, &error)) << error.GetText();
        EXPECT_EQ(*dst.Canvas.PixelAt(2, 0), c.expected);
    }
}

// Each position is one step past an edge: x = 20 equals the width, y = 14 equals the height, and
// -1 is before the first column or row.
TEST_F(ReplaceRenderTest, PixelPositionOutsideTheCanvasFails) {
    const char* const factors[] = {
        "ReplaceDataFromPixel(0,0,20,14,20,0,ff3366,200,255)",
        "ReplaceDataFromPixel(0,0,20,14,-1,0,ff3366,200,255)",
        "ReplaceDataFromPixel(0,0,20,14,0,14,ff3366,200,255)",
        "ReplaceDataFromPixel(0,0,20,14,0,-1,ff3366,200,255)",
    };
    for (const char* factor : factors) {
        SCOPED_TRACE(factor);
        // Checked with the library both ready and reset. The invalid position is reported, and the
        // draw fails, in both states, unlike the not-ready success of the other kinds.
        for (const bool ready : {true, false}) {
            ReplaceDocument d(factor, "");
            CSprite canvas;
            CopyCanvas(d.Object("Bg").Canvas, canvas);
            canvas.SetClipRect(2, 2, 10, 10);  // the canvas size decides, not the clip
            const std::vector<uint32_t> before = PixelsOf(canvas);
            CStr_base<64> error;
            if (!ready) raster_test::ResetRasterLibrary();
            const bool drawn = d.DrawFactor(canvas, error);
            // The library is restarted right after the draw, before the checks, so the next
            // iteration and later tests run with it ready.
            rendertest::StartRaster();
            EXPECT_FALSE(drawn);
            EXPECT_EQ(std::string(error.GetText()), kInvalidPixelPosition);
            EXPECT_EQ(PixelsOf(canvas), before);
        }
    }
    // Inside the canvas but outside its clip rectangle: a valid key.
    ReplaceDocument d("ReplaceDataFromPixel(0,0,20,14,19,13,ff3366,200,255)", "");
    // (19,13) is the canvas's last pixel and lies outside the clip (2,2,10,10), yet the draw must
    // succeed.
    CSprite canvas;
    CopyCanvas(d.Object("Bg").Canvas, canvas);
    canvas.SetClipRect(2, 2, 10, 10);
    CStr_base<64> error;
    EXPECT_TRUE(d.DrawFactor(canvas, error));
    // Without a message sink the failure is still reported.
    RenderContext context;
    FactorCall call;
    call.Context = &context;
    call.Canvas = &canvas;
    call.Document = &d.doc;
    call.Object = &d.Object("Dst");
    // A factor parsed on its own, not taken from Dst's list, with x = 20 one past the canvas
    // width.
    QDXFactor factor;
    ASSERT_TRUE(factor.ParseText("ReplaceDataFromPixel(0,0,20,14,20,0,ff3366,200,255)"));
    EXPECT_FALSE(RenderFactor(factor, call));
}

// While the raster library is not ready every kind draws nothing and succeeds.
TEST_F(ReplaceRenderTest, NotReadyDrawsNothingAndSucceeds) {
    // Every fill and conditional case, the outside ones included.
    std::vector<KindCase> cases = FillCases();
    for (KindCase& c : ConditionalCases()) cases.push_back(c);
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReplaceDocument d(c.factor, c.scales);
        CSprite canvas;
        CopyCanvas(d.Object("Bg").Canvas, canvas);
        const std::vector<uint32_t> before = PixelsOf(canvas);
        CStr_base<64> error;
        // Reset after the document is built and the canvas copied, so only the factor's draw runs
        // while the library is not ready.
        raster_test::ResetRasterLibrary();
        const bool drawn = d.DrawFactor(canvas, error);
        // Restarted before the checks, so the next case's document and later tests start with the
        // library ready.
        ASSERT_TRUE(InitRasterLibrary(1));
        EXPECT_TRUE(drawn);
        EXPECT_STREQ(error.GetText(), "");
        // Success with an empty message and an unchanged canvas.
        EXPECT_EQ(PixelsOf(canvas), before);
    }
}

}  // namespace replace_render_test
