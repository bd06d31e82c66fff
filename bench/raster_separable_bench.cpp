// Separable blend modes (Merge method, full form), 1920 x 1080, every mode of
// the family and Multiply (the Mul family's Merge member):
//   - against pixman's PDF separable operator of the same name where pixman
//     has one (SCREEN, OVERLAY, DARKEN, LIGHTEN, COLOR_DODGE, COLOR_BURN,
//     HARD_LIGHT, SOFT_LIGHT, DIFFERENCE, EXCLUSION, MULTIPLY; aim: speed >= 5);
//   - against the same per-pixel rule run as a plain loop where pixman has none
//     (LinearBurn, LinearLight, VividLight): the speed there is what the rows
//     gain over one pixel at a time.
// The source has smooth alpha (a gradient); the destination is an opaque
// canvas (canvas 0) or a layer with random alpha (canvas 1). Colours never
// exceed their alpha, so the same bytes are valid premultiplied pixels for
// pixman. The destination is restored before every timed call; both sides are
// timed in the same iteration, taking turns at going first, and the output
// reports speed = reference time / kernel time (above 1: the kernel is faster).
// Untimed, each benchmark then checks the member's picture against the mode's
// Merge rule applied one pixel at a time (pixman's formulas round their own
// way, so its picture is no yardstick); a difference fails the benchmark.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <string>

#include "bench/BenchSupport.h"
#include "raster/blend/KernelFrame.h"
#include "raster/blend/SeparableFormulas.h"

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

using MergeFn = void (CSprite::*)(int32_t, int32_t, const CSprite&, int32_t, int32_t, int32_t, int32_t);
using ScalarFn = void (*)(CSprite&, const CSprite&);
using PixelRule = uint32_t (*)(uint32_t s, uint32_t d);

// The Merge rule of a separable formula for one pixel: no row of it runs.
template <class Formula>
uint32_t MergeRule(uint32_t s, uint32_t d) {
    return blend::MergeMethod<Formula, blend::Form::Full>{}(s, d);
}

// Multiply's Merge rule (the Mul family's), written out: the destination
// composited over white, M = (S x (d x dA + 256 x (256 - dA))) >> 16 with
// S = s + (s >> 7), drawn source-over through the union table; over an opaque
// destination M = (S x d) >> 8 mixed in at weight sA; a transparent
// destination takes the source.
uint32_t MultiplyMergeRule(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24, dA = d >> 24;
    if (a == 0) return d;
    if (dA == 0) return s;
    const auto expand = [](uint32_t x) { return x + (x >> 7); };
    uint32_t product = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t m = dA == 255 ? (expand(bench::Byte(s, shift)) * bench::Byte(d, shift)) >> 8
                                     : (expand(bench::Byte(s, shift)) * (bench::Byte(d, shift) * dA + 256 * (256 - dA))) >> 16;
        product |= m << shift;
    }
    if (a == 255) return 0xFF000000u | product;
    if (dA == 255) {
        uint32_t out = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8)
            out |= ((bench::Byte(d, shift) * (256 - a) + bench::Byte(product, shift) * a) >> 8) << shift;
        return out;
    }
    const uint32_t t = pixel::Union(a, dA);
    return (blend::Mix(d, product, pixel::UnionWeight(t)) & blend::kColourBits) | (t << 24);
}

// The Merge rule of a formula one pixel at a time: the operation offers no
// Row, so the frame runs its own scalar loop.
template <class Formula>
void ScalarMerge(CSprite& target, const CSprite& source) {
    struct PixelOnly {
        uint32_t operator()(uint32_t s, uint32_t d) const noexcept {
            return blend::separable::SeparableRule<Formula, true, blend::Form::Full, false>{}(s, d);
        }
    };
    blend::DrawPlain(target, 0, 0, source, 0, 0, kWidth, kHeight, PixelOnly{});
}

struct Mode {
    const char* name;
    MergeFn member;
    pixman_op_t op;       // the pixman operator, or PIXMAN_OP_CLEAR where it has none
    ScalarFn scalarLoop;  // the reference where pixman has no operator
    PixelRule rule;       // the picture the member must draw, one pixel at a time
};

namespace sep = blend::separable;
const Mode kModes[] = {
    {"Screen", &CSprite::BlendScreenMerge, PIXMAN_OP_SCREEN, nullptr, MergeRule<sep::ScreenFormula>},
    {"Overlay", &CSprite::BlendOverlayMerge, PIXMAN_OP_OVERLAY, nullptr, MergeRule<sep::OverlayFormula>},
    {"Darken", &CSprite::BlendDarkenMerge, PIXMAN_OP_DARKEN, nullptr, MergeRule<sep::DarkenFormula>},
    {"Lighten", &CSprite::BlendLightenMerge, PIXMAN_OP_LIGHTEN, nullptr, MergeRule<sep::LightenFormula>},
    {"ColorDodge", &CSprite::BlendColorDodgeMerge, PIXMAN_OP_COLOR_DODGE, nullptr, MergeRule<sep::ColorDodgeFormula>},
    {"ColorBurn", &CSprite::BlendColorBurnMerge, PIXMAN_OP_COLOR_BURN, nullptr, MergeRule<sep::ColorBurnFormula>},
    {"HardLight", &CSprite::BlendHardLightMerge, PIXMAN_OP_HARD_LIGHT, nullptr, MergeRule<sep::HardLightFormula>},
    {"SoftLight", &CSprite::BlendSoftLightMerge, PIXMAN_OP_SOFT_LIGHT, nullptr, MergeRule<sep::SoftLightFormula>},
    {"Difference", &CSprite::BlendDifferenceMerge, PIXMAN_OP_DIFFERENCE, nullptr, MergeRule<sep::DifferenceFormula>},
    {"Exclusion", &CSprite::BlendExclusionMerge, PIXMAN_OP_EXCLUSION, nullptr, MergeRule<sep::ExclusionFormula>},
    {"Multiply", &CSprite::BlendMulMerge, PIXMAN_OP_MULTIPLY, nullptr, MultiplyMergeRule},
    {"LinearBurn", &CSprite::BlendLinearBurnMerge, PIXMAN_OP_CLEAR, &ScalarMerge<sep::LinearBurnFormula>,
     MergeRule<sep::LinearBurnFormula>},
    {"LinearLight", &CSprite::BlendLinearLightMerge, PIXMAN_OP_CLEAR, &ScalarMerge<sep::LinearLightFormula>,
     MergeRule<sep::LinearLightFormula>},
    {"VividLight", &CSprite::BlendVividLightMerge, PIXMAN_OP_CLEAR, &ScalarMerge<sep::VividLightFormula>,
     MergeRule<sep::VividLightFormula>},
};
constexpr int kModeCount = static_cast<int>(sizeof(kModes) / sizeof(kModes[0]));

void BM_SeparableMerge(benchmark::State& state) {
    const Mode& mode = kModes[state.range(0)];
    state.SetLabel(mode.scalarLoop != nullptr ? std::string(mode.name) + " vs scalar loop"
                                              : std::string(mode.name) + " vs pixman");
    bench::Scene scene(kWidth, kHeight, bench::kSmooth,
                       state.range(1) != 0 ? bench::LayerCanvas : bench::OpaqueCanvas, 7);
    auto ours = [&] { (scene.target.*mode.member)(0, 0, scene.source, 0, 0, kWidth, kHeight); };
    if (mode.scalarLoop != nullptr) {
        bench::Compare(state, scene, ours, [&] { mode.scalarLoop(scene.target, scene.source); }, "scalar_ms");
    } else {
        bench::Compare(
            state, scene, ours,
            [&] {
                pixman_image_composite32(mode.op, scene.pixSource, nullptr, scene.pixTarget, 0, 0, 0, 0, 0, 0,
                                         kWidth, kHeight);
            },
            "pixman_ms");
    }
    bench::CheckPicture(
        state, scene, ours, [&] { bench::EachPixel(scene.target, scene.source, mode.rule); },
        std::string("the ") + mode.name + " Merge rule");
}

void ModesAndCanvases(benchmark::internal::Benchmark* b) {
    b->ArgNames({"mode", "canvas"});
    for (int canvas = 0; canvas < 2; ++canvas)
        for (int mode = 0; mode < kModeCount; ++mode) b->Args({mode, canvas});
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

// mode: the row of kModes (the label names it and its reference);
// canvas 0 = opaque destination, 1 = destination with random alpha.
BENCHMARK(BM_SeparableMerge)->Apply(ModesAndCanvases);

OC_BENCH_MAIN();
