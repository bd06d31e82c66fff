// Draw-mode dispatch: every code against a direct call of the kernel it names,
// mirroring, the high-quality path, empty sources, refused codes and names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "raster/surface/sprite/DrawMode.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/RasterWorkspace.h"
#include "raster/surface/sprite/Sprite.h"
#include "tests/raster/blend/BlendTestSupport.h"

namespace {

using blend_test::CopyState;
using blend_test::Fill;
using blend_test::FillRandom;
using blend_test::Make;
using blend_test::Pixels;

// Fixture for the dispatch tests: it brings up the blend kernels through the base fixture and
// calls raster_test::ResetBlitDispatch both when each test starts and when it ends, so each test
// begins from that reset and leaves it behind for the next one.
class BlitDispatchTest : public blend_test::KernelTest {
protected:
    void SetUp() override {
        KernelTest::SetUp();
        // Runs after the base SetUp, so the reset acts on the state that SetUp has just prepared.
        raster_test::ResetBlitDispatch();
    }
    void TearDown() override { raster_test::ResetBlitDispatch(); }
};

// Opacity given both to BlitByMode and to every direct kernel that takes one, so the two paths
// blend with the same strength; 100 is neither 0 nor 255, which keeps it off the special cases
// those values select.
constexpr uint8_t kOpacity = 100;
constexpr uint32_t kToneColour = 0x80C04020u;
// Red 300 (above 256: counts as 256), green 128, blue 7.
constexpr uint32_t kPacked = (300u << 18) | (128u << 9) | 7u;
// The fields of kPacked, unpacked for the direct tone kernels. The dispatcher gets kPacked and
// kOpacity instead, and derives the amount as opacity + (opacity >> 7): 100 + 0 = 100, which is
// kAm.
constexpr uint32_t kRp = 300, kGp = 128, kBp = 7, kAm = 100;

// One-to-one and stretched rectangles that lie inside the 14 x 12 source and the 16 x 12
// destination built by MakeScene, so no clipping enters the comparison.
struct Geometry {
    // Source columns 1..9 and rows 2..7 land on destination columns 2..10 and rows 1..6.
    int32_t dx = 2, dy = 1, sx = 1, sy = 2, w = 9, h = 6;            // one-to-one
    // A 7 x 8 source window drawn into 13 x 9, so it is magnified in both directions by unequal
    // factors.
    int32_t tdx = 1, tdy = 1, tdw = 13, tdh = 9, tsw = 7, tsh = 8;  // stretched (same sx, sy)
};

using KernelCall = std::function<void(CSprite&, const CSprite&, const Geometry&)>;

// One entry per mode number: how to call its one-to-one kernel and its stretched kernel directly,
// to compare with what the dispatcher does for that number.
struct Row {
    uint32_t number;
    KernelCall plain;
    KernelCall stretched;
};

// Argument list of a one-to-one kernel: destination point, the source sprite named s inside the
// lambda, source point and size.
#define PR g.dx, g.dy, s, g.sx, g.sy, g.w, g.h
// Argument list of a stretched kernel: destination rectangle, then the source s and its window.
#define SR g.tdx, g.tdy, g.tdw, g.tdh, s, g.sx, g.sy, g.tsw, g.tsh
// Tone arguments as the direct kernels take them: colour, then the unpacked red, green, blue and
// the amount.
#define TONE kToneColour, kRp, kGp, kBp, kAm
// Builds a Row whose two lambdas call the named members on the destination d. The source is marked
// maybe_unused because the FillRectA and ScaleAlpha rows never read it.
#define ROW(number, plainCall, stretchedCall)                                                              \
    Row {                                                                                                  \
        number, [](CSprite& d, [[maybe_unused]] const CSprite& s, const Geometry& g) { d.plainCall; }, \
            [](CSprite& d, [[maybe_unused]] const CSprite& s, const Geometry& g) { d.stretchedCall; } \
    }

// The table of the mode codes, written out from the list of modes: plain and
// stretched kernel of every number, with their extra arguments.
std::vector<Row> ModeTable() {
    using namespace draw_mode;
    // The order is the mode numbers' order; EveryCodeRunsItsTableKernel asserts that row i carries
    // number i + 1, so a row added or moved out of place fails there.
    return {
        ROW(kCopy, DrawCopy(PR), DrawCopyStretched(SR)),
        ROW(kAlpha, DrawAlphaC(PR), DrawAlphaCStretched(SR)),
        ROW(kBlend, DrawBlendC(PR, kOpacity), DrawBlendCStretched(SR, kOpacity)),
        ROW(kLayer, DrawLayerC(PR), DrawLayerCStretched(SR)),
        ROW(kLayerBlend, DrawLayerCOpacity(PR, kOpacity), DrawLayerCStretchedOpacity(SR, kOpacity)),
        ROW(kAlphaBlend, DrawAlphaCOpacity(PR, kOpacity), DrawAlphaCStretchedOpacity(SR, kOpacity)),
        ROW(kMixAlpha, DrawAlpha(PR), DrawAlphaStretched(SR)),
        ROW(kMixBlend, DrawBlend(PR, kOpacity), DrawBlendStretched(SR, kOpacity)),
        ROW(kMixLayer, DrawLayer(PR), DrawLayerStretched(SR)),
        ROW(kMixLayerBlend, DrawLayerOpacity(PR, kOpacity), DrawLayerStretchedOpacity(SR, kOpacity)),
        ROW(kMixAlphaBlend, DrawAlphaOpacity(PR, kOpacity), DrawAlphaStretchedOpacity(SR, kOpacity)),
        ROW(kCopyA, DrawCopyA(PR), DrawCopyAStretched(SR)),
        ROW(kMulA, BlendMulA(PR), BlendMulAStretched(SR)),
        ROW(kAddA, BlendAddA(PR), BlendAddAStretched(SR)),
        ROW(kSubA, BlendSubA(PR), BlendSubAStretched(SR)),
        ROW(kFillA, FillRectA(g.dx, g.dy, g.w, g.h, kOpacity), FillRectA(g.tdx, g.tdy, g.tdw, g.tdh, kOpacity)),
        ROW(kBlendAlpha, ScaleAlpha(g.dx, g.dy, g.w, g.h, kOpacity),
            ScaleAlpha(g.tdx, g.tdy, g.tdw, g.tdh, kOpacity)),
        ROW(kCopyTone, DrawCopyTone(PR, TONE), DrawCopyToneStretched(SR, TONE)),
        ROW(kTone, DrawBlendToneC(PR, TONE), DrawBlendToneCStretched(SR, TONE)),
        ROW(kAlphaTone, DrawAlphaToneC(PR, TONE), DrawAlphaToneCStretched(SR, TONE)),
        ROW(kLayerTone, DrawLayerToneC(PR, TONE), DrawLayerToneCStretched(SR, TONE)),
        ROW(kMixTone, DrawBlendTone(PR, TONE), DrawBlendToneStretched(SR, TONE)),
        ROW(kMixAlphaTone, DrawAlphaTone(PR, TONE), DrawAlphaToneStretched(SR, TONE)),
        ROW(kMixLayerTone, DrawLayerTone(PR, TONE), DrawLayerToneStretched(SR, TONE)),
        ROW(kMulC, BlendMulCImmediate(PR), BlendMulCImmediateStretched(SR)),
        ROW(kAddC, BlendAddCImmediate(PR), BlendAddCImmediateStretched(SR)),
        ROW(kSubC, BlendSubCImmediate(PR), BlendSubCImmediateStretched(SR)),
        ROW(kScreen, BlendScreenCAlpha(PR), BlendScreenCAlphaStretched(SR)),
        ROW(kOverlay, BlendOverlayCAlpha(PR), BlendOverlayCAlphaStretched(SR)),
        ROW(kHardLight, BlendHardLightCAlpha(PR), BlendHardLightCAlphaStretched(SR)),
        ROW(kMul, BlendMulImmediate(PR), BlendMulImmediateStretched(SR)),
        ROW(kAdd, BlendAddImmediate(PR), BlendAddImmediateStretched(SR)),
        ROW(kSub, BlendSubImmediate(PR), BlendSubImmediateStretched(SR)),
        ROW(kMixScreen, BlendScreenAlpha(PR), BlendScreenAlphaStretched(SR)),
        ROW(kMixOverlay, BlendOverlayAlpha(PR), BlendOverlayAlphaStretched(SR)),
        ROW(kMixHardLight, BlendHardLightAlpha(PR), BlendHardLightAlphaStretched(SR)),
        ROW(kScreenBlend, BlendScreenCAlphaOpacity(PR, kOpacity), BlendScreenCAlphaStretchedOpacity(SR, kOpacity)),
        ROW(kOverlayBlend, BlendOverlayCAlphaOpacity(PR, kOpacity),
            BlendOverlayCAlphaStretchedOpacity(SR, kOpacity)),
        ROW(kHardLightBlend, BlendHardLightCAlphaOpacity(PR, kOpacity),
            BlendHardLightCAlphaStretchedOpacity(SR, kOpacity)),
        ROW(kMixScreenBlend, BlendScreenAlphaOpacity(PR, kOpacity), BlendScreenAlphaStretchedOpacity(SR, kOpacity)),
        ROW(kMixOverlayBlend, BlendOverlayAlphaOpacity(PR, kOpacity),
            BlendOverlayAlphaStretchedOpacity(SR, kOpacity)),
        ROW(kMixHardLightBlend, BlendHardLightAlphaOpacity(PR, kOpacity),
            BlendHardLightAlphaStretchedOpacity(SR, kOpacity)),
        ROW(kMulBlendC, BlendMulCImmediateOpacity(PR, kOpacity), BlendMulCImmediateStretchedOpacity(SR, kOpacity)),
        ROW(kAddBlendC, BlendAddCImmediateOpacity(PR, kOpacity), BlendAddCImmediateStretchedOpacity(SR, kOpacity)),
        ROW(kSubBlendC, BlendSubCImmediateOpacity(PR, kOpacity), BlendSubCImmediateStretchedOpacity(SR, kOpacity)),
        ROW(kMulBlend, BlendMulImmediateOpacity(PR, kOpacity), BlendMulImmediateStretchedOpacity(SR, kOpacity)),
        ROW(kAddBlend, BlendAddImmediateOpacity(PR, kOpacity), BlendAddImmediateStretchedOpacity(SR, kOpacity)),
        ROW(kSubBlend, BlendSubImmediateOpacity(PR, kOpacity), BlendSubImmediateStretchedOpacity(SR, kOpacity)),
        ROW(kMixBack, DrawBack(PR), DrawBackStretched(SR)),
        ROW(kMixBackBlend, DrawBackOpacity(PR, kOpacity), DrawBackStretchedOpacity(SR, kOpacity)),
        ROW(kBack, DrawBackC(PR), DrawBackCStretched(SR)),
        ROW(kBackBlend, DrawBackCOpacity(PR, kOpacity), DrawBackCStretchedOpacity(SR, kOpacity)),
        ROW(kMixBackTone, DrawBackTone(PR, TONE), DrawBackToneStretched(SR, TONE)),
        ROW(kBackTone, DrawBackToneC(PR, TONE), DrawBackToneCStretched(SR, TONE)),
        ROW(kCopyC, DrawCopyC(PR), DrawCopyCStretched(SR)),
    };
}

#undef PR
#undef SR
#undef TONE
#undef ROW

// A random source and destination pair; each test that needs one copies the destination with
// CopyState before drawing into it.
struct Scene {
    CSprite source, destination;
};

// The same seed always gives the same pair, so a failing mode can be rerun with the same pixels;
// different seeds per mode keep one mode's scene from matching another's by chance.
void MakeScene(Scene& scene, uint32_t seed) {
    std::mt19937 rng(seed);
    Make(scene.source, 14, 12);
    Make(scene.destination, 16, 12);
    FillRandom(scene.source, rng);
    FillRandom(scene.destination, rng);
}

// Checks each mode code against the direct kernel its table row names, both for the one-to-one
// draw and for the stretched one.
TEST_F(BlitDispatchTest, EveryCodeRunsItsTableKernel) {
    const std::vector<Row> table = ModeTable();
    // 55 rows cover numbers 1..0x37, the same count of named numbers that NamesOfCodes finds.
    ASSERT_EQ(table.size(), 55u);
    const Geometry g;
    for (size_t i = 0; i < table.size(); ++i) {
        const Row& row = table[i];
        ASSERT_EQ(row.number, i + 1) << "the table lists every number once, in order";
        // Turns the bare number into a full draw code; the hex codes written out elsewhere in this
        // file, such as 0x70000001 for COPY, are codes of that form.
        const uint32_t code = draw_mode::Code(row.number);
        SCOPED_TRACE(DrawModeName(code));
        Scene scene;
        // Seed 1000 + number gives every mode its own reproducible scene.
        MakeScene(scene, 1000 + row.number);
        const std::vector<uint32_t> before = Pixels(scene.destination);

        // One-to-one; the high-quality bit is ignored there.
        for (uint32_t variant : {code, code | draw_mode::kHighQuality}) {
            // Both sprites start as copies of the same destination, so any difference after
            // drawing comes only from the two calls.
            CSprite viaDispatch, direct;
            CopyState(scene.destination, viaDispatch);
            CopyState(scene.destination, direct);
            // The dispatcher gets the packed tone and the opacity and must turn them into the same
            // extra arguments that the row passes directly.
            viaDispatch.BlitByMode(g.dx, g.dy, scene.source, g.sx, g.sy, g.w, g.h, variant, kOpacity, kToneColour,
                                   kPacked);
            row.plain(direct, scene.source, g);
            EXPECT_EQ(Pixels(viaDispatch), Pixels(direct)) << "plain, code " << std::hex << variant;
            // Without this check a mode that changed nothing would pass trivially, since two
            // untouched copies are always equal.
            EXPECT_NE(Pixels(direct), before) << "the case must show the kernel";
        }
        // Stretched.
        {
            CSprite viaDispatch, direct;
            CopyState(scene.destination, viaDispatch);
            CopyState(scene.destination, direct);
            // Only the plain code is tried here; with the high-quality bit the stretched draw
            // takes the separate averaging path tested below.
            viaDispatch.BlitByModeStretched(g.tdx, g.tdy, g.tdw, g.tdh, scene.source, g.sx, g.sy, g.tsw, g.tsh, code,
                                            kOpacity, kToneColour, kPacked);
            row.stretched(direct, scene.source, g);
            EXPECT_EQ(Pixels(viaDispatch), Pixels(direct)) << "stretched";
            EXPECT_NE(Pixels(direct), before);
        }
    }
}

// Checks that a clipped mirrored draw takes its columns from the full mirrored mapping and does
// not shift them.
TEST_F(BlitDispatchTest, MirroredOneToOneDrawShowsTheMirroredSourceWindow) {
    // A 10 x 1 source 0..9 drawn at -3 with a horizontal mirror: the clipped
    // destination columns 0..6 show what a full mirrored draw puts there.
    CSprite source, destination;
    Make(source, 10, 1);
    Make(destination, 10, 1);
    for (int32_t x = 0; x < 10; ++x) *source.PixelAt(x, 0) = 0xFF000000u | static_cast<uint32_t>(x);
    Fill(destination, 0xAAAAAAAAu);
    // 0x74000001 is COPY with mirror type 1 in the bits from 26 up (1 << 26 = 0x04000000). The
    // full draw would cover columns -3..6 and put source 9 - k at column -3 + k, so column 0 gets
    // source 6, as expected lists.
    destination.BlitByMode(-3, 0, source, 0, 0, 10, 1, 0x74000001u, 255, 0, 0);
    const std::vector<uint32_t> expected = {0xFF000006u, 0xFF000005u, 0xFF000004u, 0xFF000003u, 0xFF000002u,
                                            0xFF000001u, 0xFF000000u, 0xAAAAAAAAu, 0xAAAAAAAAu, 0xAAAAAAAAu};
    EXPECT_EQ(Pixels(destination), expected);
}

// Reference for a mirrored draw: the unmirrored draw into a scratch copy whose
// rectangle is then mirrored by hand; pixels outside the rectangle untouched.
TEST_F(BlitDispatchTest, MirrorTypesMatchAHandMirroredDraw) {
    const Geometry g;
    // Mirror types 1 to 3: as the flip lambda reads them, bit 0 mirrors left-right and bit 1
    // top-bottom, so type 3 does both.
    for (uint32_t type = 1; type <= 3; ++type) {
        // One mode of each kind: a plain copy, an alpha mix and a blend with opacity.
        for (uint32_t number : {draw_mode::kCopy, draw_mode::kMixAlpha, draw_mode::kMixBlend}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " mode " << number);
            Scene scene;
            MakeScene(scene, 7 * type + number);
            // The whole rectangle lies inside both sprites, so the mirrored
            // source window is the caller's window.
            CSprite mirrored, reference;
            CopyState(scene.destination, mirrored);
            // The type goes into bits 26 and up of the code, just as in the hand-built reference
            // below.
            mirrored.BlitByMode(g.dx, g.dy, scene.source, g.sx, g.sy, g.w, g.h,
                                draw_mode::Code(number) | (type << 26), kOpacity, 0, 0);
            // Reference: mirror the destination rectangle by hand, draw, mirror back.
            CopyState(scene.destination, reference);
            // Reads the g.w x g.h destination block, then writes it back mirrored per type;
            // applying it twice restores the block.
            auto flip = [&](CSprite& sp) {
                std::vector<uint32_t> block;
                for (int32_t y = 0; y < g.h; ++y)
                    for (int32_t x = 0; x < g.w; ++x) block.push_back(*sp.PixelAt(g.dx + x, g.dy + y));
                for (int32_t y = 0; y < g.h; ++y)
                    for (int32_t x = 0; x < g.w; ++x) {
                        const int32_t fx = (type & 1) ? g.w - 1 - x : x;
                        const int32_t fy = (type & 2) ? g.h - 1 - y : y;
                        *sp.PixelAt(g.dx + x, g.dy + y) = block[static_cast<size_t>(fy * g.w + fx)];
                    }
            };
            // Mirror, draw unmirrored, mirror back: each destination pixel then blends with the
            // source pixel at the mirrored place, which is what a mirrored draw must produce for a
            // per-pixel mode.
            flip(reference);
            reference.BlitByMode(g.dx, g.dy, scene.source, g.sx, g.sy, g.w, g.h, draw_mode::Code(number), kOpacity,
                                 0, 0);
            flip(reference);
            EXPECT_EQ(Pixels(mirrored), Pixels(reference));
        }
    }
}

// A magnified mirrored stretch must fill the whole destination and, when clipped, keep the columns
// of the full mirrored draw.
TEST_F(BlitDispatchTest, MirroredMagnifiedStretchedDrawIsNotCutShort) {
    // 4 x 1 source magnified to 8 x 1 with a horizontal mirror: the whole
    // destination shows the reversed magnified source.
    CSprite source, plain, mirrored;
    Make(source, 4, 1);
    for (int32_t x = 0; x < 4; ++x) *source.PixelAt(x, 0) = 0xFF000010u + static_cast<uint32_t>(x);
    Make(plain, 8, 1);
    Make(mirrored, 8, 1);
    Fill(plain, 0);
    Fill(mirrored, 0);
    // COPY (0x70000001) without mirroring, as the reference; each source pixel fills two
    // destination columns.
    plain.BlitByModeStretched(0, 0, 8, 1, source, 0, 0, 4, 1, 0x70000001u, 255, 0, 0);
    mirrored.BlitByModeStretched(0, 0, 8, 1, source, 0, 0, 4, 1, 0x74000001u, 255, 0, 0);
    std::vector<uint32_t> expected = Pixels(plain);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(Pixels(mirrored), expected);
    // The reversed image starts with the last source pixel, 0xFF000010 + 3.
    EXPECT_EQ(expected.front(), 0xFF000013u);

    // With the clip rectangle ending at column 6, the six visible columns are
    // those of the full mirrored draw and column 6.. stays as it was.
    Fill(mirrored, 0x11111111u);
    // The clip's right edge is exclusive, as ClippingAtEdges in the thick-line tests also shows,
    // so columns 0..5 are drawn and 6 and 7 keep 0x11111111.
    mirrored.SetClipRect(0, 0, 6, 1);
    mirrored.BlitByModeStretched(0, 0, 8, 1, source, 0, 0, 4, 1, 0x74000001u, 255, 0, 0);
    std::vector<uint32_t> clipped(expected.begin(), expected.begin() + 6);
    clipped.push_back(0x11111111u);
    clipped.push_back(0x11111111u);
    EXPECT_EQ(Pixels(mirrored), clipped);
}

// Checks which modes and opacities make the dispatcher pick the kernel that reads the source's
// opacity mask.
TEST_F(BlitDispatchTest, MaskAwareKernelsAreChosenAsTheModesSay) {
    // A stale mask shows which kernel ran: the mask says "opaque" for blocks
    // that are now transparent, so the block-mask kernel copies them while the
    // plain kernels skip them.
    CSprite source;
    Make(source, 16, 8);
    Fill(source, 0xFF336699u);
    // The mask is built while the source is fully opaque; the refill below makes every pixel
    // transparent without rebuilding it.
    source.BuildOpacityMask();
    ASSERT_NE(source.GetOpacityMask(), nullptr);
    Fill(source, 0x00112233u);
    struct Case {
        uint32_t code;
        uint8_t opacity;
        bool masked;
    };
    // Codes 2, 4, 7 and 9 take no opacity in the table, so they pick the mask kernel at any
    // opacity. Codes 5, 6, 10 and 11 do take one and pick it only at 255: 254, 200, 128 and 1 fall
    // back to the plain kernels.
    const Case cases[] = {
        {0x70000002u, 100, true},  {0x70000006u, 255, true},  {0x70000006u, 254, false},
        {0x70000007u, 7, true},    {0x7000000Bu, 255, true},  {0x7000000Bu, 128, false},
        {0x70000004u, 0, true},    {0x70000005u, 255, true},  {0x70000005u, 200, false},
        {0x70000009u, 3, true},    {0x7000000Au, 255, true},  {0x7000000Au, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code << " opacity " << std::dec << int(c.opacity));
        CSprite destination;
        Make(destination, 16, 8);
        Fill(destination, 0xFF000000u);
        destination.BlitByMode(0, 0, source, 0, 0, 16, 8, c.code, c.opacity, 0, 0);
        // A changed pixel means the stale mask let the transparent source be copied as opaque,
        // which only the mask kernel does.
        EXPECT_EQ(*destination.PixelAt(5, 5) != 0xFF000000u, c.masked);
    }
    // The ready-guarded whole and opacity wrappers make the same choice.
    CSprite destination;
    Make(destination, 16, 8);
    Fill(destination, 0xFF000000u);
    // At 254 the plain kernel skips the transparent source, leaving the black pixel.
    destination.DrawAlphaOpacityIfReady(0, 0, source, 0, 0, 16, 8, 254);
    EXPECT_EQ(*destination.PixelAt(5, 5), 0xFF000000u);
    destination.DrawAlphaOpacityIfReady(0, 0, source, 0, 0, 16, 8, 255);
    EXPECT_NE(*destination.PixelAt(5, 5), 0xFF000000u);
    Fill(destination, 0xFF000000u);
    // The whole-sprite wrapper takes no opacity and, like opacity 255, uses the mask.
    destination.DrawAlphaWholeIfReady(0, 0, source);
    EXPECT_NE(*destination.PixelAt(5, 5), 0xFF000000u);
}

// Checks that codes outside the known modes leave the destination unchanged in every entry point.
TEST_F(BlitDispatchTest, RefusedAndNameOnlyCodesDrawNothing) {
    Scene scene;
    MakeScene(scene, 5);
    const std::vector<uint32_t> before = Pixels(scene.destination);
    // Number 0, number 0x38 just past the last mode, 0x79 just below the named-only range, and two
    // codes with another top nibble.
    std::vector<uint32_t> codes = {0x70000000u, 0x70000038u, 0x70000079u, 0x60000001u, 0xF0000001u};
    // Numbers 0x7A..0x7F have names, for example EX_MIXRAMATRIX and EX_COLORMATRIX in
    // NamesOfCodes, but no kernel behind them here.
    for (uint32_t n = 0x7A; n <= 0x7F; ++n) codes.push_back(0x70000000u | n);
    // COPY with one of bits 8 to 25 set; bit 7 is the high-quality bit and bits 26 and up hold the
    // mirror type, so neither is in this range.
    for (int bit = 8; bit <= 25; ++bit) codes.push_back(0x70000001u | (1u << bit));
    const size_t plainCount = codes.size();
    // 0x0C000000 is mirror type 3, as 3 << 26.
    for (size_t i = 0; i < plainCount; ++i) codes.push_back(codes[i] | 0x0C000000u);  // mirrored: mirrors twice
    for (uint32_t code : codes) {
        SCOPED_TRACE(testing::Message() << std::hex << code);
        scene.destination.BlitByMode(1, 1, scene.source, 0, 0, 8, 8, code, 255, 0, 0);
        scene.destination.BlitByModeStretched(1, 1, 9, 7, scene.source, 0, 0, 8, 8, code, 255, 0, 0);
        // 0x80 adds the high-quality bit, so the averaging path is refused for these codes as
        // well.
        scene.destination.BlitByModeStretched(1, 1, 9, 7, scene.source, 0, 0, 8, 8, code | 0x80u, 255, 0, 0);
        // ASSERT stops at the first code that drew, since the destination is reused and later
        // codes would only repeat the failure.
        ASSERT_EQ(Pixels(scene.destination), before);
    }
}

// Checks that no draw entry point writes anything while the library is reset, including the free
// DrawSpriteMixAlpha and the ready-guarded wrapper.
TEST_F(BlitDispatchTest, NothingHappensBeforeTheLibraryIsStarted) {
    Scene scene;
    MakeScene(scene, 9);
    const std::vector<uint32_t> before = Pixels(scene.destination);
    raster_test::ResetRasterLibrary();
    scene.destination.BlitByMode(0, 0, scene.source, 0, 0, 8, 8, 0x7C000001u, 255, 0, 0);
    scene.destination.BlitByModeStretched(0, 0, 9, 9, scene.source, 0, 0, 8, 8, 0x70000081u, 255, 0, 0);
    CSprite empty;
    scene.destination.BlitByModeStretched(0, 0, 9, 9, empty, 0, 0, 8, 8, 0x70000001u, 255, 0, 0);
    DrawSpriteMixAlpha(scene.destination, 0, 0, scene.source, 0, 0, 8, 8);
    scene.destination.DrawCopyCIfReady(0, 0, scene.source);
    // Restarted before checking so the workspace can be queried; the pixels were already settled
    // by then.
    InitRasterLibrary(1);
    EXPECT_EQ(Pixels(scene.destination), before);
    // No scaling sprite was made, so the high-quality draw never got as far as enlarging the
    // source.
    EXPECT_FALSE(CurrentRasterWorkspace().ScalingSprite().HasImage());
}

// Checks how a stretched draw from a sprite with no image changes the destination, per mode: as a
// fully transparent source.
TEST_F(BlitDispatchTest, EmptySourceActsAsTransparent) {
    CSprite empty;
    struct Case {
        uint32_t code;
        uint8_t opacity;
        uint32_t expected;  // from destination 0xC8102030
    };
    // Worked alphas from 0xC8 = 200: MULBLEND at opacity 64 scales by 256 - 64 = 192, 200 x 192 >>
    // 8 = 150 = 0x96; BLENDALPHA at 128 gives 200 x 128 >> 8 = 100 = 0x64.
    const Case cases[] = {
        {0x70000001u, 0, 0x00000000u},                                // COPY: cleared
        {0x70000012u, 0, 0x00000000u},                                // COPYTONE
        {0x7C000001u, 0, 0x00000000u},                                // COPY mirrored: mirror bits ignored
        {0x7000000Cu, 0, 0x00102030u},                                // COPYA: alpha 0
        {0x7000001Fu, 0, 0x00102030u},                                // MUL
        {0x70000010u, 0x40, 0x40102030u},                             // FILLA: the opacity as alpha
        {0x7000002Eu, 64, (((0xC8u * 192) >> 8) << 24) | 0x102030u},  // MULBLEND: x 192/256
        {0x70000011u, 128, (0x64u << 24) | 0x102030u},                // BLENDALPHA: x 128/256
        {0x70000002u, 255, 0xC8102030u},                              // ALPHA: nothing
        {0x70000081u, 255, 0xC8102030u},                              // high quality: nothing
        {0x74000007u, 255, 0xC8102030u},                              // MIXALPHA mirrored: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        CSprite destination;
        Make(destination, 6, 5);
        Fill(destination, 0xC8102030u);
        // Destination rectangle columns 1..3 and rows 1..2; (2, 2) lies inside it and (0, 0) and
        // (4, 3) outside, and those two must keep their value.
        destination.BlitByModeStretched(1, 1, 3, 2, empty, 0, 0, 10, 10, c.code, c.opacity, 0, 0);
        EXPECT_EQ(*destination.PixelAt(2, 2), c.expected);
        EXPECT_EQ(*destination.PixelAt(0, 0), 0xC8102030u);
        EXPECT_EQ(*destination.PixelAt(4, 3), 0xC8102030u);
    }
}

// Checks the high-quality stretch against a mean computed by hand, then its mirrored form against
// the unmirrored result.
TEST_F(BlitDispatchTest, HighQualityAveragesTheFourTimesEnlargedSource) {
    // An 8 x 8 opaque source onto 4 x 4: the 16 x 16 nearest enlargement turns
    // every source pixel into a 2 x 2 block, so each destination pixel is the
    // truncated mean of a 2 x 2 group of source pixels.
    std::mt19937 rng(3);
    CSprite source, destination;
    Make(source, 8, 8);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) *source.PixelAt(x, y) = 0xFF000000u | (rng() & 0xFFFFFFu);
    Make(destination, 6, 6);
    Fill(destination, 0x12345678u);
    // COPY with the high-quality bit 0x80. The destination 4 x 4 becomes a 16 x 16 enlargement in
    // which each destination pixel covers a 4 x 4 block, that is, a 2 x 2 source group counted
    // four times each, so the mean equals that of the four source pixels.
    destination.BlitByModeStretched(1, 1, 4, 4, source, 0, 0, 8, 8, 0x70000081u, 255, 0, 0);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) {
            uint32_t expected = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                uint32_t sum = 0;
                for (int32_t v = 0; v < 2; ++v)
                    for (int32_t u = 0; u < 2; ++u) sum += (*source.PixelAt(2 * x + u, 2 * y + v) >> shift) & 0xFF;
                // Truncating mean per channel: values 1, 2, 3 and 5 sum to 11, and 11 / 4 gives 2.
                // Alpha stays 0xFF because every source pixel is opaque.
                expected |= (sum / 4) << shift;
            }
            EXPECT_EQ(*destination.PixelAt(1 + x, 1 + y), expected) << x << "," << y;
        }
    EXPECT_EQ(*destination.PixelAt(0, 0), 0x12345678u);
    EXPECT_EQ(*destination.PixelAt(5, 5), 0x12345678u);

    // Mirrored high quality: the same image turned left-right.
    CSprite mirrored;
    Make(mirrored, 6, 6);
    Fill(mirrored, 0x12345678u);
    // Mirror type 1 with the high-quality bit; mirrored column 1 + x must equal unmirrored column
    // 4 - x, both inside 1..4.
    mirrored.BlitByModeStretched(1, 1, 4, 4, source, 0, 0, 8, 8, 0x74000081u, 255, 0, 0);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(*mirrored.PixelAt(1 + x, 1 + y), *destination.PixelAt(4 - x, 1 + y));
}

// Checks the high-quality destination limits of 2048 x 1536 and that the scaling sprite keeps its
// storage when a later draw needs less.
TEST_F(BlitDispatchTest, HighQualitySizeLimitsAndScalingSpriteReuse) {
    CSprite source, destination;
    Make(source, 64, 48);
    Fill(source, 0xFF204080u);
    Make(destination, 2050, 1540);
    Fill(destination, 0u);
    // Too wide, too high, empty: nothing at all.
    destination.BlitByModeStretched(0, 0, 2049, 10, source, 0, 0, 64, 48, 0x70000081u, 255, 0, 0);
    // One row over the height limit.
    destination.BlitByModeStretched(0, 0, 10, 1537, source, 0, 0, 64, 48, 0x70000081u, 255, 0, 0);
    destination.BlitByModeStretched(0, 0, 0, 10, source, 0, 0, 64, 48, 0x70000081u, 255, 0, 0);
    EXPECT_EQ(*destination.PixelAt(0, 0), 0u);
    // None of the three refused draws allocated the scaling sprite.
    EXPECT_FALSE(CurrentRasterWorkspace().ScalingSprite().HasImage());

    // The largest allowed destination is drawn.
    destination.BlitByModeStretched(0, 0, 2048, 1536, source, 0, 0, 64, 48, 0x70000081u, 255, 0, 0);
    EXPECT_EQ(*destination.PixelAt(0, 0), 0xFF204080u);
    EXPECT_EQ(*destination.PixelAt(2047, 1535), 0xFF204080u);
    // Column 2048 lies just right of the drawn 2048 columns, so it keeps its zero.
    EXPECT_EQ(*destination.PixelAt(2048, 1535), 0u);
    const CSprite& scaling = CurrentRasterWorkspace().ScalingSprite();
    // The enlargement is four times the destination in each direction.
    EXPECT_GE(scaling.GetWidth(), 4 * 2048);
    EXPECT_GE(scaling.GetHeight(), 4 * 1536);
    const uint32_t block = scaling.GetStorageSize();

    // A smaller draw reuses the block.
    destination.BlitByModeStretched(0, 0, 100, 50, source, 0, 0, 64, 48, 0x70000081u, 255, 0, 0);
    EXPECT_EQ(CurrentRasterWorkspace().ScalingSprite().GetStorageSize(), block);
    EXPECT_EQ(CurrentRasterWorkspace().ScalingSprite().GetWidth(), 400);
}

// Checks how the dispatcher turns opacity into the tone strength, using code 0x17, number 23,
// whose table kernel is DrawAlphaTone.
TEST_F(BlitDispatchTest, ToneAmountFollowsTheOpacity) {
    // The strength passed to the tone kernels is opacity + (opacity >> 7).
    Scene scene;
    MakeScene(scene, 11);
    for (uint32_t opacity : {255u, 128u, 127u, 0u}) {
        SCOPED_TRACE(opacity);
        // 255 gives 256, 128 gives 129, 127 gives 127 and 0 gives 0, so only opacities from 128 up
        // gain one.
        const uint32_t amount = opacity + (opacity >> 7);
        CSprite viaDispatch, direct;
        CopyState(scene.destination, viaDispatch);
        CopyState(scene.destination, direct);
        viaDispatch.BlitByMode(0, 0, scene.source, 0, 0, 10, 10, 0x70000017u, static_cast<uint8_t>(opacity), kToneColour,
                               kPacked);
        direct.DrawAlphaTone(0, 0, scene.source, 0, 0, 10, 10, kToneColour, kRp, kGp, kBp, amount);
        EXPECT_EQ(Pixels(viaDispatch), Pixels(direct));
    }
}

TEST(DrawModeNameTest, NamesOfCodes) {
    struct Case {
        uint32_t code;
        const char* name;
    };
    const Case cases[] = {
        {0x70000001u, "COPY"},
        {0x70000006u, "ALPHABLEND"},
        {0x70000013u, "TONE"},
        {0x7000001Eu, "HARDLIGHT"},
        {0x7000002Au, "MIXHARDLIGHTBLEND"},
        {0x70000030u, "SUBBLEND"},
        {0x70000037u, "COPYC"},
        {0x70000081u, "HQ_COPY"},
        {0x700000B7u, "HQ_COPYC"},
        {0x7000007Au, "EX_MIXRAMATRIX"},
        {0x7000007Fu, "EX_COLORMATRIX"},
        {0x700000FFu, "HQ_EX_COLORMATRIX"},
        {0x70000000u, "???"},
        {0x70000038u, "???"},
        {0x70000079u, "???"},
        {0x74000001u, "???"},
        {0x70000101u, "???"},
        {0x00000001u, "???"},
    };
    for (const Case& c : cases) EXPECT_EQ(DrawModeName(c.code), c.name) << std::hex << c.code;
    int named = 0;
    // Each number from 1 to 0x37 has a name, 55 in all, the same count as the rows of ModeTable.
    for (uint32_t n = 1; n <= 0x37; ++n) named += draw_mode::NumberName(n) != nullptr;
    EXPECT_EQ(named, 55);
}

}  // namespace
