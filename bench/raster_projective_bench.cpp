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
// Untimed, it then checks the draw's picture against its rule written out here
// pixel by pixel, and fails where they differ (pixman rounds positions that
// fall on a pixel's edge its own way, so its picture is no yardstick):
//   projective  the source pixel at (floor(X / W), floor(Y / W)), the
//               quotients exact (in 128 bits), 0 outside the source or where
//               W = 0;
//   affine      the draw's affine shortcut: the matrix's entries shifted right
//               by 8 (16.16), positions in 1/4096 pixel starting from the
//               constant / 16 and stepped by the coefficients / 16 rounded
//               half away from zero, the source pixel at the position >> 12
//               or 0 outside it.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>

#include "bench/BenchSupport.h"
#include "raster/filter/Homography.h"

namespace {

using bench::Compare;
using bench::Scene;

__extension__ typedef __int128 Int128;

int32_t SideOf(const benchmark::State& state) { return state.range(0) == 0 ? 1024 : 2048; }

// floor(n / d), d != 0.
Int128 FloorDiv(Int128 n, Int128 d) {
    const Int128 q = n / d;
    return q * d != n && (n < 0) != (d < 0) ? q - 1 : q;
}

// The source pixel at (u, v) of the n x n source, or 0 outside it.
uint32_t SampleOrClear(const CSprite& source, int32_t n, Int128 u, Int128 v) {
    return u >= 0 && v >= 0 && u < n && v < n ? *source.PixelAt(int32_t(u), int32_t(v)) : 0u;
}

// DrawHomography's rule over the whole n x n canvas, pixel by pixel.
void ProjectiveRule(CSprite& target, const CSprite& source, int32_t n, const int64_t m[9]) {
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x) {
            const Int128 X = Int128{m[0]} * x + Int128{m[1]} * y + m[2];
            const Int128 Y = Int128{m[3]} * x + Int128{m[4]} * y + m[5];
            const Int128 W = Int128{m[6]} * x + Int128{m[7]} * y + m[8];
            *target.PixelAt(x, y) = W == 0 ? 0u : SampleOrClear(source, n, FloorDiv(X, W), FloorDiv(Y, W));
        }
}

// c / 16 rounded half away from zero.
int64_t StepOf(int64_t c) { return c >= 0 ? (c + 8) / 16 : (c - 8) / 16; }

// The affine shortcut's rule over the whole n x n canvas (origins 0), pixel by
// pixel from its closed form rather than the kernel's running sums.
void AffineRule(CSprite& target, const CSprite& source, int32_t n, const int64_t m[9]) {
    int64_t c[6];
    for (int k = 0; k < 6; ++k) c[k] = m[k] >> 8;
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x) {
            const int64_t X = c[2] / 16 + x * StepOf(c[0]) + y * StepOf(c[1]);
            const int64_t Y = c[5] / 16 + x * StepOf(c[3]) + y * StepOf(c[4]);
            *target.PixelAt(x, y) = SampleOrClear(source, n, X >> 12, Y >> 12);
        }
}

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
    const auto ours = [&] { scene.target.DrawHomography(0, 0, n, n, 0, 0, scene.source, 0, 0, n, n, 0, 0, m); };
    Compare(state, scene, ours, [&] {
        pixman_image_composite32(PIXMAN_OP_SRC, scene.pixSource, nullptr, scene.pixTarget, 0, 0, 0, 0, 0, 0, n, n);
    });
    bench::CheckPicture(
        state, scene, ours, [&] { ProjectiveRule(scene.target, scene.source, n, m); }, "the projective rule");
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
    const auto ours = [&] { scene.target.DrawHomography(0, 0, n, n, 0, 0, scene.source, 0, 0, n, n, 0, 0, m); };
    Compare(state, scene, ours, [&] {
        pixman_image_composite32(PIXMAN_OP_SRC, scene.pixSource, nullptr, scene.pixTarget, 0, 0, 0, 0, 0, 0, n, n);
    });
    bench::CheckPicture(
        state, scene, ours, [&] { AffineRule(scene.target, scene.source, n, m); }, "the affine rule");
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
