// The projective draw against pixman's nearest-neighbour projective transform,
// on the same buffers (square canvases of 1024 and 2048 pixels, a source of
// the same size seen in perspective: its square mapped onto a trapezoid that
// narrows toward the top, the rest of the canvas cleared):
//   DrawHomography over the whole canvas
//     vs pixman SRC with the same matrix and the NEAREST filter
//     (one nearest sample or a 0 per pixel on both sides);   aim: speed >= 1.
//   DrawHomography with an affine matrix (the source turned by 30 degrees and
//     scaled by 0.8 about the canvas centre; the affine shortcut)
//     vs pixman SRC with the same affine matrix and the NEAREST filter;
//                                                             aim: speed >= 1.
// Each benchmark times both sides in the same iteration, taking turns at going
// first, and reports speed = pixman time / our time with both times per call.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>

#include "bench/BenchSupport.h"
#include "raster/filter/Homography.h"

namespace {

using bench::Compare;
using bench::Scene;

int32_t SideOf(const benchmark::State& state) { return state.range(0) == 0 ? 1024 : 2048; }

// The matrix taking the canvas's trapezoid to the source square.
bool Perspective(int32_t n, int64_t m[9]) {
    const double s = n;
    return ComputeHomography(0.3 * s, 0.08 * s, 0.7 * s, 0.08 * s, 0.02 * s, 0.96 * s, 0.98 * s, 0.96 * s, 0, 0, s, 0,
                             0, s, s, s, m);
}

// The same matrix for pixman (which maps destination pixel centres).
void SetPerspective(pixman_image_t* source, const int64_t m[9]) {
    pixman_f_transform f;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) f.m[r][c] = static_cast<double>(m[r * 3 + c]) / 16777216.0;
    pixman_transform t;
    pixman_transform_from_pixman_f_transform(&t, &f);
    pixman_image_set_transform(source, &t);
    pixman_image_set_filter(source, PIXMAN_FILTER_NEAREST, nullptr, 0);
}

void BM_HomographyVsPixmanNearest(benchmark::State& state) {
    const int32_t n = SideOf(state);
    Scene scene(n, n, bench::kRandom, bench::OpaqueCanvas, 1);
    int64_t m[9];
    if (!Perspective(n, m)) {
        bench::Fail(state, "no homography");
        return;
    }
    SetPerspective(scene.pixSource, m);
    Compare(
        state, scene, [&] { scene.target.DrawHomography(0, 0, n, n, 0, 0, scene.source, 0, 0, n, n, 0, 0, m); },
        [&] {
            pixman_image_composite32(PIXMAN_OP_SRC, scene.pixSource, nullptr, scene.pixTarget, 0, 0, 0, 0, 0, 0, n, n);
        });
}

// The source turned by 30 degrees and scaled by 0.8 about the canvas centre:
// destination pixel to source pixel, 2^24 = 1.0.
void Turned(int32_t n, int64_t m[9]) {
    const double c = 0.8660254037844386 / 0.8, s = 0.5 / 0.8, h = n / 2.0, one = 16777216.0;
    const double a[9] = {c, s, h - c * h - s * h, -s, c, h + s * h - c * h, 0, 0, 1};
    for (int k = 0; k < 9; ++k) m[k] = static_cast<int64_t>(a[k] * one);
}

void BM_AffineHomographyVsPixmanNearest(benchmark::State& state) {
    const int32_t n = SideOf(state);
    Scene scene(n, n, bench::kRandom, bench::OpaqueCanvas, 2);
    int64_t m[9];
    Turned(n, m);
    SetPerspective(scene.pixSource, m);
    Compare(
        state, scene, [&] { scene.target.DrawHomography(0, 0, n, n, 0, 0, scene.source, 0, 0, n, n, 0, 0, m); },
        [&] {
            pixman_image_composite32(PIXMAN_OP_SRC, scene.pixSource, nullptr, scene.pixTarget, 0, 0, 0, 0, 0, 0, n, n);
        });
}

void Sides(benchmark::internal::Benchmark* b) {
    b->ArgNames({"side"});
    b->Arg(0)->Arg(1);
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

// side 0 = 1024 x 1024, 1 = 2048 x 2048.
BENCHMARK(BM_HomographyVsPixmanNearest)->Apply(Sides);
BENCHMARK(BM_AffineHomographyVsPixmanNearest)->Apply(Sides);

OC_BENCH_MAIN();
