// The mapping-matrix and affine kinds drawn through a document equal their
// kernels called directly on a copy of the canvas: in fast drawing the
// ToTarget entry points and compositing affine draws with the matrix prepared
// on a copy; in normal drawing the scratch drawn k times larger, reduced and
// laid over. The supersampling factor is held to a memory budget (a large
// rectangle draws, at a lower factor or directly, instead of failing); a
// failed allocation fails the factor with the out-of-memory message.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "document/model/QDXCtrl.h"
#include "document/renderer/MappingRender.h"
#include "raster/filter/MappingMatrix.h"
#include "raster/surface/sprite/DrawMode.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/Sprite.h"
#include "tests/document/renderer/RenderTestSupport.h"
#include "tests/support/Sanitizers.h"

namespace mapping_render_test {

using rendertest::CopyCanvas;
using rendertest::PixelsOf;

// The canvas size matches the 40 x 32 written into the Base and Dst texts. The source size is
// handed to every expected kernel call as the whole source rectangle 0, 0, kSrcW, kSrcH.
constexpr int32_t kCanvasW = 40, kCanvasH = 32;
constexpr int32_t kSrcW = 24, kSrcH = 18;
// Used only to turn the written angle from radians into the degrees the mapping entry points take.
constexpr double kPi = 3.14159265358979323846;

// "Src" (random pixels), "Bg" (random pixels), "Base" (Bg copied) and "Dst"
// (Bg copied, then the factor).
class MappingDocument {
public:
    // Src and Bg are declared as small Render objects that copy each other. Paint then gives each
    // of them its own surface and pixels and marks it kImageReady. Bg's seed is offset by 100 so
    // its pixels differ from Src's. With opaqueSource the source alpha byte is forced to FF;
    // otherwise alpha is random like the colour bytes.
    explicit MappingDocument(const std::string& factor, uint32_t seed, bool opaqueSource = false) {
        EXPECT_TRUE(doc.AddObjectFromText("Src", "Render(4,4,0,array(Copy(0,0,1,1,\"Bg\",0,0)))"));
        EXPECT_TRUE(doc.AddObjectFromText("Bg", "Render(4,4,0,array(Copy(0,0,1,1,\"Src\",0,0)))"));
        const std::string head = "Render(40,32,0,array(Copy(0,0,40,32,\"Bg\",0,0)";
        EXPECT_TRUE(doc.AddObjectFromText("Base", (head + "))").c_str()));
        EXPECT_TRUE(doc.AddObjectFromText("Dst", (head + "," + factor + "))").c_str())) << factor;
        Paint("Src", kSrcW, kSrcH, seed, opaqueSource);
        Paint("Bg", kCanvasW, kCanvasH, seed + 100, false);
    }
    // Only the four names added in the constructor are looked up through this.
    QDXObject& Object(const char* name) { return doc.Objects.Find(name)->GetValue(); }
    CQDXCtrl doc;

private:
    // One mt19937 seeded by seed fills the surface row by row, so the same seed always yields the
    // same pixels. The two tests that compare two documents rely on this.
    void Paint(const char* name, int32_t w, int32_t h, uint32_t seed, bool opaque) {
        QDXObject& object = Object(name);
        EXPECT_TRUE(object.CreateSurface(w, h));
        std::mt19937 rng(seed);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) *object.Canvas.PixelAt(x, y) = rng() | (opaque ? 0xFF000000u : 0u);
        object.RenderState = QDXObject::kImageReady;
    }
};

// Each entry is followed by a comma, so the value appended next follows directly. For example,
// {1,2} gives "1,2,".
std::string MatrixText(const std::vector<int32_t>& m) {
    std::string s;
    for (int32_t v : m) s += std::to_string(v) + ",";
    return s;
}

// Prints with %f, which gives six decimals: 0.6 becomes "0.600000" and 1e-300 becomes "0.000000".
// Draw parses this same text back with stod, so the expected kernels get the value the document
// reads from the factor text, not the unrounded double.
std::string Real(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", v);
    return buffer;
}

// A mapping factor's values as written.
struct MappingFactor {
    // The basis picks the factor name and its arguments. RA adds radiusScale after the angle and,
    // when inner >= 0, the two ring radii after the option.
    mapping::Basis basis;
    int32_t x, y, w, h, cx, cy, scx, scy, rmin, rmax;
    double angle, radiusScale;
    std::vector<int32_t> matrix;
    int32_t opacity, option;
    double inner, outer;  // RA, written only when inner >= 0

    // The field order written here is the factor's argument order: rectangle, centre, "Src",
    // source centre, radii, angle, RA radius scale, matrix, opacity, option, RA rings.
    std::string Text() const {
        const bool xy = basis == mapping::Basis::XY;
        std::string s = std::string(xy ? "XYMappingMatrix(" : "RAMappingMatrix(") + std::to_string(x) + "," +
                        std::to_string(y) + "," + std::to_string(w) + "," + std::to_string(h) + "," +
                        std::to_string(cx) + "," + std::to_string(cy) + ",\"Src\"," + std::to_string(scx) + "," +
                        std::to_string(scy) + "," + std::to_string(rmin) + "," + std::to_string(rmax) + "," +
                        Real(angle) + ",";
        if (!xy) s += Real(radiusScale) + ",";
        s += MatrixText(matrix) + std::to_string(opacity) + "," + std::to_string(option);
        if (!xy && inner >= 0) s += "," + Real(inner) + "," + Real(outer);
        return s + ")";
    }

    // The expected canvas: the entry point called on canvas (fast), or the
    // scratch drawn k times larger, reduced and laid over.
    void Draw(CSprite& canvas, const CSprite& src, int32_t k) const {
        const bool xy = basis == mapping::Basis::XY;
        // The angle is re-read from its printed form before conversion to degrees, as Real
        // explains.
        const double written = std::stod(Real(angle)), degrees = written * 180.0 / kPi;
        // XY passes 1.0. rs is handed to Prepare by address, and whatever value it holds after
        // that call is the one the RA entry points receive.
        double rs = xy ? 1.0 : std::stod(Real(radiusScale));
        // When no ring radii are written, the expected draw uses 0 and 10000 as the inner and
        // outer ring.
        const double ringIn = inner >= 0 ? inner : 0.0, ringOut = inner >= 0 ? outer : 10000.0;
        // Prepare fills packed from the matrix, option, opacity and k. The count it returns is
        // passed along with packed to the entry point.
        int32_t packed[42];
        const int32_t count =
            MappingMatrix::Prepare(basis, matrix.data(), uint32_t(option), uint8_t(opacity), k, &rs, packed);
        CSprite scratch;
        // With k 1 the entry point draws straight onto the canvas. With a larger k it draws into a
        // scratch k times wider and taller than the rectangle.
        CSprite& target = k == 1 ? canvas : scratch;
        if (k > 1) {
            ASSERT_TRUE(scratch.Create(k * w, k * h, false));
        }
        // In the scratch the rectangle starts at 0,0, so the centre is made relative to the
        // rectangle and scaled by k. For example, x 2, cx 18 and k 4 give tcx 4 * 16 = 64.
        const int32_t tx = k == 1 ? x : 0, ty = k == 1 ? y : 0;
        const int32_t tcx = k == 1 ? cx : k * (cx - x), tcy = k == 1 ? cy : k * (cy - y);
        // Option bit 2 selects the Opt2 entry points, both on the canvas and in the scratch.
        const bool tiling = option & 2;
        if (xy) {
            auto entry =
                k == 1 ? (tiling ? &CSprite::XYMappingMatrixToTargetOpt2 : &CSprite::XYMappingMatrixToTarget)
                       : (tiling ? &CSprite::XYMappingMatrixToScratchOpt2 : &CSprite::XYMappingMatrixToScratch);
            (target.*entry)(tx, ty, k * w, k * h, tcx, tcy, src, 0, 0, kSrcW, kSrcH, scx, scy, k * rmin, k * rmax,
                            degrees, packed, count);
        } else {
            // Same as the XY branch, plus rs and the ring radii, which are also multiplied by k.
            auto entry =
                k == 1 ? (tiling ? &CSprite::RAMappingMatrixToTargetOpt2 : &CSprite::RAMappingMatrixToTarget)
                       : (tiling ? &CSprite::RAMappingMatrixToScratchOpt2 : &CSprite::RAMappingMatrixToScratch);
            (target.*entry)(tx, ty, k * w, k * h, tcx, tcy, src, 0, 0, kSrcW, kSrcH, scx, scy, k * rmin, k * rmax,
                            degrees, rs, packed, count, k * ringIn, k * ringOut);
        }
        // In supersampled drawing only k 4 gets the 4x4 reduction; any other k reduces by 2x2. The
        // top-left w x h of the scratch is then laid over the canvas at x, y.
        if (k == 1) return;
        if (k == 4) scratch.Downsample4x4(0, 0, 4 * w, 4 * h);
        else scratch.Downsample2x2(0, 0, 2 * w, 2 * h);
        DrawSpriteMixAlpha(canvas, x, y, scratch, 0, 0, w, h);
    }
};

// option carries the order in its low 16 bits and the tiling choice in bit 0x10000. For example,
// 0x10005 gives order 5 with tiling.
struct AffineFactor {
    int32_t x, y, w, h, cx, cy, scx, scy, opacity;
    double sx, sy, angle, hx, hy;
    int32_t px, py;
    uint32_t option;

    std::string Text() const {
        return "AffineTransform(" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
               std::to_string(h) + "," + std::to_string(cx) + "," + std::to_string(cy) + ",\"Src\"," +
               std::to_string(scx) + "," + std::to_string(scy) + "," + std::to_string(opacity) + "," + Real(sx) + "," +
               Real(sy) + "," + Real(angle) + "," + Real(hx) + "," + Real(hy) + "," + std::to_string(px) + "," +
               std::to_string(py) + "," + std::to_string(option) + ")";
    }

    // Like MappingFactor::Draw, k 1 draws on the canvas and a larger k goes through a scratch.
    // Here the fast path uses the blending kernels, which take the opacity directly.
    void Draw(CSprite& canvas, const CSprite& src, int32_t k) const {
        const double a = std::stod(Real(angle));
        const int32_t order = int32_t(option & 0xFFFF);
        const bool tiling = option & 0x10000;
        if (k == 1) {
            auto draw = tiling ? &CSprite::DrawAffineXYMatrixBlendOpt : &CSprite::DrawAffineXYMatrixBlend;
            (canvas.*draw)(x, y, w, h, cx, cy, src, 0, 0, kSrcW, kSrcH, scx, scy, uint8_t(opacity), sx, sy, a, hx, hy,
                           px, py, order);
            return;
        }
        // The scales sx, sy and the move px, py are multiplied by k; the angle and shears hx, hy
        // are not. The opacity is applied only when the reduced scratch is laid over with
        // DrawAlphaOpacity.
        CSprite scratch;
        ASSERT_TRUE(scratch.Create(k * w, k * h, false));
        auto draw = tiling ? &CSprite::DrawAffineXYMatrixOpt : &CSprite::DrawAffineXYMatrix;
        (scratch.*draw)(0, 0, k * w, k * h, k * (cx - x), k * (cy - y), src, 0, 0, kSrcW, kSrcH, scx, scy, k * sx,
                        k * sy, a, hx, hy, k * px, k * py, order);
        if (k == 4) scratch.Downsample4x4(0, 0, 4 * w, 4 * h);
        else scratch.Downsample2x2(0, 0, 2 * w, 2 * h);
        canvas.DrawAlphaOpacity(x, y, scratch, 0, 0, w, h, uint8_t(opacity));
    }
};

// 42 entries, all zero except m[0], m[8] and m[20]. RAIdentity differs only in using m[9] in place
// of m[0] and m[8].
std::vector<int32_t> XYIdentity() {
    std::vector<int32_t> m(42, 0);
    m[0] = m[8] = 0x10000;
    m[20] = 0x1000000;
    return m;
}
std::vector<int32_t> RAIdentity() {
    std::vector<int32_t> m(42, 0);
    m[9] = 0x10000;
    m[20] = 0x1000000;
    return m;
}

// A matrix with every column in use (shape 42) and colour offsets.
std::vector<int32_t> Busy(std::vector<int32_t> m, uint32_t seed) {
    std::mt19937 rng(seed);
    for (int32_t& v : m) v += int32_t(rng() % 4001) - 2000;
    m[0] += 0x8000;
    m[8] -= 0x4000;
    m[14] += 0x2000;
    m[21] = 30 * 0x10000;
    return m;
}

// Pairs a factor's text with the drawing of its expected canvas. The drawing takes the canvas, the
// source and k.
struct Checked {
    std::string text;
    std::function<void(CSprite&, const CSprite&, int32_t)> draw;
};

// The initialisers follow the field order: basis, x, y, w, h, cx, cy, scx, scy, rmin, rmax, angle,
// radiusScale, matrix, opacity, option, inner, outer. An inner of -1 writes no rings. Options 0,
// 1, 3 and 2 cover the tiling bit both ways.
std::vector<Checked> KindCases() {
    std::vector<MappingFactor> maps = {
        {mapping::Basis::XY, 2, 3, 30, 25, 18, 15, 12, 9, 0, 20, 0.0, 1.0, XYIdentity(), 255, 0, -1, 0},
        {mapping::Basis::XY, 4, 1, 33, 28, 20, 14, 11, 8, 2, 17, 0.6, 1.0, Busy(XYIdentity(), 1), 200, 1, -1, 0},
        {mapping::Basis::XY, 0, 0, 40, 32, 21, 13, 3, 5, 0, 30, -1.2, 1.0, Busy(XYIdentity(), 2), 128, 3, -1, 0},
        {mapping::Basis::RA, 1, 2, 36, 29, 19, 16, 12, 9, 1, 15, 0.4, 1.5, Busy(RAIdentity(), 3), 255, 0, 2.0, 14.5},
        {mapping::Basis::RA, 3, 0, 34, 30, 17, 15, 10, 8, 0, 12, -0.9, 0.8, Busy(RAIdentity(), 4), 90, 1, 0.0, 11.0},
        {mapping::Basis::RA, 0, 1, 38, 30, 20, 15, 11, 9, 3, 16, 2.0, 1.0, RAIdentity(), 255, 2, -1, 0},
    };
    maps[3].matrix[21] = 0;  // no colour offsets in one case: the PosAlpha level
    // The options give orders 1, 2, 0 and 5; the last two set the tiling bit 0x10000.
    const std::vector<AffineFactor> affines = {
        {2, 3, 34, 27, 19, 16, 12, 9, 255, 1.0, 1.0, 0.0, 0.0, 0.0, 0, 0, 1},
        {0, 0, 40, 32, 20, 15, 12, 9, 180, 1.6, 0.7, 0.5, 0.2, -0.1, 2, -3, 2},
        {1, 2, 37, 29, 18, 17, 11, 8, 255, 0.8, 1.3, -2.1, 0.0, 0.3, -1, 4, 0x10000},
        {3, 1, 33, 30, 15, 15, 12, 9, 77, 2.2, 2.2, 4.0, -0.2, 0.0, 1, 1, 0x10005},
    };
    std::vector<Checked> out;
    // The lambdas capture each factor by value, so the returned Checked entries own their data
    // after maps and affines go out of scope.
    for (const MappingFactor& m : maps)
        out.push_back({m.Text(), [m](CSprite& c, const CSprite& s, int32_t k) { m.Draw(c, s, k); }});
    for (const AffineFactor& a : affines)
        out.push_back({a.Text(), [a](CSprite& c, const CSprite& s, int32_t k) { a.Draw(c, s, k); }});
    return out;
}

// Every case is drawn in fast mode (k 1) and in normal mode. The expected normal drawing uses k 4,
// since a 40 x 32 rectangle at 4 is far below the scratch budget. The seed grows for each run, so
// every run sees fresh pixels.
TEST(MappingRender, KindsEqualTheirKernelsFastAndSupersampled) {
    ASSERT_TRUE(InitRasterLibrary(1) || IsRasterReady());
    uint32_t seed = 1;
    for (const Checked& c : KindCases()) {
        for (bool fast : {true, false}) {
            SCOPED_TRACE(c.text + (fast ? " fast" : " normal"));
            MappingDocument d(c.text, ++seed);
            CStr_base<64> error;
            ASSERT_TRUE(d.Object("Base").Render(fast, &error));
            ASSERT_TRUE(d.Object("Dst").Render(fast, &error)) << error.GetText();
            EXPECT_STREQ(error.GetText(), "");
            CSprite expected;
            CopyCanvas(d.Object("Base").Canvas, expected);
            c.draw(expected, d.Object("Src").Canvas, fast ? 1 : 4);
            // Guards against a case that leaves Base unchanged, which would make the equality
            // below pass trivially.
            EXPECT_NE(PixelsOf(expected), PixelsOf(d.Object("Base").Canvas)) << "the case draws nothing";
            EXPECT_EQ(PixelsOf(d.Object("Dst").Canvas), PixelsOf(expected));
        }
    }
}

// An object drawn at scales (2, 1.5): the rectangle, the band radii (inner
// with the x scale, outer with the y scale) and the affine move are scaled,
// rounding half away from zero; the centres, the ring radii and the matrix are
// not.
TEST(MappingRender, ObjectScalesApplyToRectangleRadiiAndMoveOnly) {
    ASSERT_TRUE(InitRasterLibrary(1) || IsRasterReady());
    // The scaled twins are worked by hand at 2 and 1.5. For xy: y 3 * 1.5 = 4.5 rounds to 5, h 16
    // gives 24, rmin 2 * 2 = 4, and rmax 9 * 1.5 = 13.5 rounds to 14.
    const MappingFactor xy{mapping::Basis::XY, 2, 3, 15, 16, 18, 15, 12, 9, 2, 9, 0.6, 1.0, Busy(XYIdentity(), 5),
                           200, 1, -1, 0};
    MappingFactor xyScaled = xy;
    xyScaled.x = 4, xyScaled.y = 5, xyScaled.w = 30, xyScaled.h = 24, xyScaled.rmin = 4, xyScaled.rmax = 14;
    // For ra: y 1.5 rounds to 2, h 19 * 1.5 = 28.5 rounds to 29, rmin 1 * 2 = 2, and rmax 7 * 1.5
    // = 10.5 rounds to 11.
    const MappingFactor ra{mapping::Basis::RA, 1, 1, 17, 19, 19, 16, 12, 9, 1, 7, 0.4, 1.5, Busy(RAIdentity(), 6),
                           255, 0, 2.0, 9.5};
    MappingFactor raScaled = ra;
    raScaled.x = 2, raScaled.y = 2, raScaled.w = 34, raScaled.h = 29, raScaled.rmin = 2, raScaled.rmax = 11;
    // For the affine case: py -3 * 1.5 = -4.5 rounds away from zero to -5, and h 18 * 1.5 = 27.
    const AffineFactor affine{1, 2, 17, 18, 19, 16, 12, 9, 180, 1.3, 0.9, 0.4, 0.1, 0.0, 3, -3, 2};
    AffineFactor affineScaled = affine;
    affineScaled.x = 2, affineScaled.y = 3, affineScaled.w = 34, affineScaled.h = 27, affineScaled.px = 6,
    affineScaled.py = -5;
    const Checked cases[] = {
        {xy.Text(), [xyScaled](CSprite& c, const CSprite& s, int32_t k) { xyScaled.Draw(c, s, k); }},
        {ra.Text(), [raScaled](CSprite& c, const CSprite& s, int32_t k) { raScaled.Draw(c, s, k); }},
        {affine.Text(), [affineScaled](CSprite& c, const CSprite& s, int32_t k) { affineScaled.Draw(c, s, k); }},
    };
    for (const Checked& c : cases) {
        for (bool fast : {true, false}) {
            SCOPED_TRACE(c.text + (fast ? " fast" : " normal"));
            MappingDocument d(c.text, 21);
            QDXObject& dst = d.Object("Dst");
            CStr_base<64> error;
            ASSERT_TRUE(d.Object("Base").Render(fast, &error));
            CSprite canvas, expected;
            CopyCanvas(d.Object("Base").Canvas, canvas);
            CopyCanvas(d.Object("Base").Canvas, expected);
            // RenderFactor is called directly on Dst's factor 1, the map after the copy of Bg.
            // This lets ScaleX and ScaleY be set; Render itself takes no scales. The canvas is a
            // copy of Base, so only this factor changes it.
            RenderContext context;
            FactorCall call;
            call.Context = &context;
            call.Canvas = &canvas;
            call.Document = &d.doc;
            call.Object = &dst;
            call.Fast = fast;
            call.ErrorText = &error;
            call.ScaleX = 2.0;
            call.ScaleY = 1.5;
            ASSERT_TRUE(RenderFactor(*dst.Factors.GetAt(1), call)) << error.GetText();
            c.draw(expected, d.Object("Src").Canvas, fast ? 1 : 4);
            EXPECT_NE(PixelsOf(canvas), PixelsOf(d.Object("Base").Canvas)) << "the case draws nothing";
            EXPECT_EQ(PixelsOf(canvas), PixelsOf(expected));
        }
    }
}

// The factor: 4 while the scratch holds at most 2^24 pixels, then 2, then 1;
// never a scratch the sprite size rule refuses.
TEST(MappingRender, SupersampleFactorIsHeldToTheBudget) {
    // For example, 1024 x 1024 at 4 is 4096 x 4096 = 2^24 pixels, which is allowed. 2049 x 2048 at
    // 2 would exceed 2^24, so it falls to 1. 4096 x 100 stays under 2^24 at 4 but gets 2 from the
    // sprite size rule. Sizes are int64 so that 1e9 squared does not overflow.
    struct Row {
        int64_t w, h;
        int32_t k;
    } const rows[] = {
        {1, 1, 4},       {1024, 1024, 4}, {1025, 1024, 2}, {2048, 2048, 2},     {2049, 2048, 1},
        {4096, 100, 2},  {4095, 100, 4},  {8192, 1, 4},    {16384, 16384, 1}, {1000000000, 1000000000, 1},
        {100000, 2, 4},  {200000, 2, 2},  {0, 5, 4},
    };
    for (const Row& r : rows) {
        const int32_t k = mapping_render::SupersampleFactor(r.w, r.h);
        EXPECT_EQ(k, r.k) << r.w << " x " << r.h;
        // A zero width or height still yields 4, but there is no scratch to check.
        if (k > 1 && r.w > 0 && r.h > 0) {
            EXPECT_LE(k * r.w * k * r.h, mapping_render::kSupersampleBudgetPixels);
            EXPECT_TRUE(IsSpriteSizeAllowed(int32_t(k * r.w), int32_t(k * r.h)));
        }
    }
}

// A rectangle far larger than the canvas is supersampled over the part the
// canvas shows: the identity map then copies the source exactly, as in fast
// drawing. A 4096 x 100 draw (a 16384-wide scratch at 4) draws at 2.
TEST(MappingRender, LargeRectanglesDrawInsteadOfFailing) {
    ASSERT_TRUE(InitRasterLibrary(1) || IsRasterReady());
    // The rectangle reaches far beyond the 40 x 32 canvas. Because the centre and the source
    // centre are both 10,10, each canvas point maps to the same source point.
    const std::string identity = "XYMappingMatrix(-3000,-3000,7000,7000,10,10,\"Src\",10,10,0,0,0," +
                                 MatrixText(XYIdentity()) + "255,0)";
    const std::string affine = "AffineTransform(-3000,-3000,7000,7000,10,10,\"Src\",10,10,255,1,1,0,0,0,0,0,1)";
    for (const std::string& factor : {identity, affine}) {
        SCOPED_TRACE(factor);
        // The source is made opaque and both documents share seed 5, so normal and fast drawing
        // can be compared pixel for pixel.
        MappingDocument fast(factor, 5, true), normal(factor, 5, true);
        CStr_base<64> error;
        ASSERT_TRUE(fast.Object("Dst").Render(true, &error));
        ASSERT_TRUE(normal.Object("Dst").Render(false, &error)) << error.GetText();
        EXPECT_STREQ(error.GetText(), "");
        EXPECT_EQ(PixelsOf(normal.Object("Dst").Canvas), PixelsOf(fast.Object("Dst").Canvas));
        EXPECT_EQ(*normal.Object("Dst").Canvas.PixelAt(0, 0), *normal.Object("Src").Canvas.PixelAt(0, 0));
    }

    CQDXCtrl doc;
    // Src here is a separate document object filled with one colour. It is drawn by its own Render
    // text rather than painted.
    ASSERT_TRUE(doc.AddObjectFromText("Src", "Render(8,8,ff336699,array())"));
    ASSERT_TRUE(doc.AddObjectFromText(
        "Wide", ("Render(4096,100,0,array(XYMappingMatrix(0,0,4096,100,0,0,\"Src\",0,0,0,0,0," +
                 MatrixText(XYIdentity()) + "255,2)))")
                    .c_str()));
    CStr_base<64> error;
    QDXObject& wide = doc.Objects.Find("Wide")->GetValue();
    ASSERT_TRUE(wide.Render(false, &error)) << error.GetText();
    EXPECT_STREQ(error.GetText(), "");
    EXPECT_EQ(*wide.Canvas.PixelAt(4095, 99), 0xFF336699u);
}

// Scale 0 refuses the affine map: nothing visible in either mode. A scale of
// 100 would be held to 128 in a scratch two or four times larger (drawing as
// 64 or 32): the draw then goes direct and equals fast drawing.
TEST(MappingRender, AffineRefusedAndLargeScales) {
    ASSERT_TRUE(InitRasterLibrary(1) || IsRasterReady());
    for (bool fast : {true, false}) {
        // The sx written here is 0, which the heading comment says is refused. Dst must then equal
        // Base in both modes.
        MappingDocument d("AffineTransform(0,0,40,32,20,16,\"Src\",12,9,255,0,1,0.3,0,0,0,0,1)", 8);
        CStr_base<64> error;
        ASSERT_TRUE(d.Object("Base").Render(fast, &error));
        ASSERT_TRUE(d.Object("Dst").Render(fast, &error)) << error.GetText();
        EXPECT_EQ(PixelsOf(d.Object("Dst").Canvas), PixelsOf(d.Object("Base").Canvas));
    }
    // The move px 15 shifts the scaled source. Both documents use seed 9 and an opaque source.
    const std::string big = "AffineTransform(0,0,40,32,20,16,\"Src\",12,9,255,100,100,0,0,0,15,0,1)";
    MappingDocument fast(big, 9, true), normal(big, 9, true);
    CStr_base<64> error;
    ASSERT_TRUE(fast.Object("Dst").Render(true, &error));
    ASSERT_TRUE(normal.Object("Dst").Render(false, &error));
    EXPECT_EQ(PixelsOf(normal.Object("Dst").Canvas), PixelsOf(fast.Object("Dst").Canvas));
}

// Extreme values in every field draw (or draw nothing) without overflow and
// succeed, fast and supersampled: the geometry is saturated, the matrix
// arithmetic wraps inside the kernels, the affine map is refused or held.
TEST(MappingRender, ExtremeValuesDrawSafely) {
    ASSERT_TRUE(InitRasterLibrary(1) || IsRasterReady());
    std::vector<int32_t> wild(42);
    // The entries cycle through INT32_MIN, INT32_MAX and -7.
    for (size_t i = 0; i < wild.size(); ++i) wild[i] = i % 3 == 0 ? INT32_MIN : (i % 3 == 1 ? INT32_MAX : -7);
    // x + w here goes past the int32 range, like the centres and radii written beside it.
    const std::string big = "-2000000000,-2000000000,2100000000,2100000000,";
    const std::string factors[] = {
        "XYMappingMatrix(" + big + "-2147483648,2147483647,\"Src\",2147483647,-2147483648,-2147483648,2147483647," +
            "1000000.0," + MatrixText(wild) + "77,3)",
        "XYMappingMatrix(0,0,40,32,2147483647,-2147483648,\"Src\",-2147483648,2147483647,2147483647,-2147483648,"
        "-3.0," + MatrixText(XYIdentity()) + "255,1)",
        "RAMappingMatrix(" + big + "2147483647,-2147483648,\"Src\",-2147483648,2147483647,-2147483648,2147483647," +
            "-1000000.0,1e300," + MatrixText(wild) + "200,3,-1e300,1e300)",
        "RAMappingMatrix(0,0,40,32,20,16,\"Src\",12,9,0,2147483647,0.5,-1e-300," + MatrixText(wild) + "255,1)",
        "AffineTransform(" + big + "-2147483648,2147483647,\"Src\",2147483647,-2147483648,128,1e300,-1e300,1e300," +
            "1e300,-1e300,2147483647,-2147483648,65538)",
        "AffineTransform(0,0,40,32,20,16,\"Src\",12,9,255,1e-300,1e-300,0,0,0,-2147483648,2147483647,2)",
        "AffineTransform(0,0,40,32,20,16,\"Src\",12,9,9,0.001,-500,0.7,-1,1,5,5,-1)",
    };
    // Only success and an empty error text are checked; the pixels are not compared.
    for (const std::string& factor : factors) {
        for (bool fast : {true, false}) {
            SCOPED_TRACE(factor + (fast ? " fast" : " normal"));
            MappingDocument d(factor, 31);
            CStr_base<64> error;
            EXPECT_TRUE(d.Object("Dst").Render(fast, &error)) << error.GetText();
            EXPECT_STREQ(error.GetText(), "");
        }
    }
}

#if !defined(OC_TEST_ADDRESS_SANITIZER)
// Returns 2 when the ordinary render fails first. Otherwise it returns the result of
// RenderSecondFactorWithoutMemory, where 0 is the expected outcome.
int DrawMappingWithoutMemory(const std::string& factor) {
    MappingDocument d(factor, 3);
    QDXObject& dst = d.Object("Dst");
    if (!dst.Render(false, nullptr)) return 2;
    return rendertest::RenderSecondFactorWithoutMemory(d.doc, dst);
}
#endif

TEST(MappingRender, WithoutMemoryTheKindsFailWithTheirMessage) {
#if defined(OC_TEST_ADDRESS_SANITIZER)
    GTEST_SKIP() << "the address sanitizer aborts on a failed allocation instead of throwing";
#else
    ASSERT_TRUE(InitRasterLibrary(1) || IsRasterReady());
    for (const std::string& factor :
         {"XYMappingMatrix(0,0,40,32,20,16,\"Src\",12,9,0,0,0," + MatrixText(XYIdentity()) + "255,0)",
          "RAMappingMatrix(0,0,40,32,20,16,\"Src\",12,9,0,10,0,1," + MatrixText(RAIdentity()) + "200,0)",
          std::string("AffineTransform(0,0,40,32,20,16,\"Src\",12,9,255,1,1,0.5,0,0,0,0,1)")}) {
        SCOPED_TRACE(factor);
        // EXPECT_EXIT runs the statement in a child process, so what happens to memory there stays
        // out of the test process. _Exit hands the returned code straight to the exit status.
        EXPECT_EXIT(std::_Exit(DrawMappingWithoutMemory(factor)), ::testing::ExitedWithCode(0), "");
    }
#endif
}

}  // namespace mapping_render_test
