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
};

namespace sep = blend::separable;
const Mode kModes[] = {
    {"Screen", &CSprite::BlendScreenMerge, PIXMAN_OP_SCREEN, nullptr},
    {"Overlay", &CSprite::BlendOverlayMerge, PIXMAN_OP_OVERLAY, nullptr},
    {"Darken", &CSprite::BlendDarkenMerge, PIXMAN_OP_DARKEN, nullptr},
    {"Lighten", &CSprite::BlendLightenMerge, PIXMAN_OP_LIGHTEN, nullptr},
    {"ColorDodge", &CSprite::BlendColorDodgeMerge, PIXMAN_OP_COLOR_DODGE, nullptr},
    {"ColorBurn", &CSprite::BlendColorBurnMerge, PIXMAN_OP_COLOR_BURN, nullptr},
    {"HardLight", &CSprite::BlendHardLightMerge, PIXMAN_OP_HARD_LIGHT, nullptr},
    {"SoftLight", &CSprite::BlendSoftLightMerge, PIXMAN_OP_SOFT_LIGHT, nullptr},
    {"Difference", &CSprite::BlendDifferenceMerge, PIXMAN_OP_DIFFERENCE, nullptr},
    {"Exclusion", &CSprite::BlendExclusionMerge, PIXMAN_OP_EXCLUSION, nullptr},
    {"Multiply", &CSprite::BlendMulMerge, PIXMAN_OP_MULTIPLY, nullptr},
    {"LinearBurn", &CSprite::BlendLinearBurnMerge, PIXMAN_OP_CLEAR, &ScalarMerge<sep::LinearBurnFormula>},
    {"LinearLight", &CSprite::BlendLinearLightMerge, PIXMAN_OP_CLEAR, &ScalarMerge<sep::LinearLightFormula>},
    {"VividLight", &CSprite::BlendVividLightMerge, PIXMAN_OP_CLEAR, &ScalarMerge<sep::VividLightFormula>},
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
