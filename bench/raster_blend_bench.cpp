// Compositing kernels against references on the same buffers:
//   DrawCopy          vs memcpy of the same rows          (aim: speed >= 0.8)
//   DrawAlpha         vs pixman OVER a8r8g8b8 -> a8r8g8b8 (aim: >= 1 on every source and canvas,
//                     >= 1.2 for sources with alpha onto the random-alpha canvas)
//   DrawAlphaOpacity  vs pixman OVER with a solid mask of the same opacity (the same operation)
// Sprites of 1920 x 1080 and 4096 x 4096 (DrawAlpha also 256 x 256, whose two
// sprites stay in a core's own cache: there the kernels' arithmetic alone is
// timed, not the memory); sources opaque, with smooth alpha (a
// gradient: long runs of slowly changing alpha) or random alpha. The source
// colours never exceed their alpha, so the same bytes are valid premultiplied
// pixels for pixman. The destination is an opaque canvas (canvas 0) or a layer
// with random alpha (canvas 1, DrawAlpha only: every group of pixels needs the
// union table); it is restored before every timed call.
//
// Each benchmark times both sides in the same iteration, taking turns at going
// first, and reports speed = reference time / kernel time (above 1: the kernel
// is faster) together with both times per call. Untimed, it then checks the
// kernel's picture: DrawCopy's against the memcpy's, DrawAlpha's against the
// Alpha rule applied one pixel at a time (pixman rounds its own way, so its
// picture is no yardstick); a difference fails the benchmark.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstring>

#include "bench/BenchSupport.h"
#include "raster/blend/KernelFrame.h"

namespace {

using bench::Compare;
using bench::Scene;

const int32_t kSizes[3][2] = {{1920, 1080}, {4096, 4096}, {256, 256}};

// The source kind is the second argument; see the list below.
bench::SourceAlpha SourceArg(const benchmark::State& state) {
    return static_cast<bench::SourceAlpha>(state.range(1));
}

// The Alpha rule (DrawAlpha) and the Alpha rule at an opacity, applied one
// pixel at a time (bench::EachPixel): no row of theirs runs.
using AlphaRule = blend::AlphaMethod<blend::SourceColour, blend::Form::Full>;
using AlphaRuleAtOpacity = blend::AlphaMethodOpacity<blend::SourceColour, blend::Form::Full>;

void BM_DrawCopyVsMemcpy(benchmark::State& state) {
    const int32_t w = kSizes[state.range(0)][0], h = kSizes[state.range(0)][1];
    Scene scene(w, h, SourceArg(state), bench::OpaqueCanvas, 1);
    const auto ours = [&] { scene.target.DrawCopy(0, 0, scene.source, 0, 0, w, h); };
    const auto copy = [&] {
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(scene.target.PixelAt(0, y), scene.source.PixelAt(0, y), static_cast<size_t>(w) * 4);
    };
    Compare(state, scene, ours, copy);
    bench::CheckPicture(state, scene, ours, copy, "the memcpy");
}

void BM_DrawAlphaVsPixmanOver(benchmark::State& state) {
    const int32_t w = kSizes[state.range(0)][0], h = kSizes[state.range(0)][1];
    Scene scene(w, h, SourceArg(state), state.range(2) != 0 ? bench::LayerCanvas : bench::OpaqueCanvas, 1);
    const auto ours = [&] { scene.target.DrawAlpha(0, 0, scene.source, 0, 0, w, h); };
    Compare(state, scene, ours, [&] {
        pixman_image_composite32(PIXMAN_OP_OVER, scene.pixSource, nullptr, scene.pixTarget, 0, 0, 0, 0, 0, 0, w, h);
    });
    bench::CheckPicture(
        state, scene, ours, [&] { bench::EachPixel(scene.target, scene.source, AlphaRule{}); }, "the Alpha rule");
    bench::ReportAim(state, state.range(2) != 0 && SourceArg(state) != bench::kOpaque ? 1.2 : 1.0);
}

void BM_DrawAlphaOpacityVsPixmanOverMask(benchmark::State& state) {
    const int32_t w = kSizes[state.range(0)][0], h = kSizes[state.range(0)][1];
    Scene scene(w, h, SourceArg(state), bench::OpaqueCanvas, 1);
    constexpr uint8_t kOpacity = 180;
    const pixman_color_t level = {0, 0, 0, static_cast<uint16_t>(kOpacity * 257)};
    pixman_image_t* mask = pixman_image_create_solid_fill(&level);
    const auto ours = [&] { scene.target.DrawAlphaOpacity(0, 0, scene.source, 0, 0, w, h, kOpacity); };
    Compare(state, scene, ours, [&] {
        pixman_image_composite32(PIXMAN_OP_OVER, scene.pixSource, mask, scene.pixTarget, 0, 0, 0, 0, 0, 0, w, h);
    });
    pixman_image_unref(mask);
    bench::CheckPicture(
        state, scene, ours, [&] { bench::EachPixel(scene.target, scene.source, AlphaRuleAtOpacity{kOpacity}); },
        "the Alpha rule at the opacity");
}

void SizesAndSources(benchmark::internal::Benchmark* b) {
    b->ArgNames({"size", "source"});
    for (int size = 0; size < 2; ++size)
        for (int kind = bench::kOpaque; kind <= bench::kRandom; ++kind) b->Args({size, kind});
    b->Unit(benchmark::kMillisecond);
}

void SizesSourcesAndCanvases(benchmark::internal::Benchmark* b) {
    b->ArgNames({"size", "source", "canvas"});
    for (int canvas = 0; canvas < 2; ++canvas)
        for (int size = 0; size < 3; ++size)
            for (int kind = bench::kOpaque; kind <= bench::kRandom; ++kind) b->Args({size, kind, canvas});
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

// size 0 = 1920 x 1080, 1 = 4096 x 4096, 2 = 256 x 256 (DrawAlpha); source 0 = opaque, 1 = smooth alpha, 2 = random alpha;
// canvas 0 = opaque destination, 1 = destination with random alpha.
BENCHMARK(BM_DrawCopyVsMemcpy)->Apply(SizesAndSources);
BENCHMARK(BM_DrawAlphaVsPixmanOver)->Apply(SizesSourcesAndCanvases);
BENCHMARK(BM_DrawAlphaOpacityVsPixmanOverMask)->Apply(SizesAndSources);

OC_BENCH_MAIN();
