// Rotated draws against pixman's nearest-neighbour affine transform, on the
// same buffers (square canvases of 1024 and 2048 pixels, a source of the same
// size turned by 30 degrees about its centre at scale 1):
//   fast  BlitRotated straight onto the canvas
//         vs pixman SRC with a rotation transform and the NEAREST filter
//         (the same work: one nearest sample per covered pixel);     aim: speed >= 0.8
//   full  the renderer's quality path: the canvas enlarged 4 times, BlitRotated
//         at 4 times the geometry, Downsample4x4, copied back
//         vs the same pixman call at 1x: speed is the share of the fast
//         reference the quality path costs (16 samples per pixel plus the
//         enlargement and the reduction), reported, not aimed at;
//   full-kernel  only the 4x BlitRotated of the quality path
//         vs pixman's nearest transform onto the same 4x buffer;     aim: speed >= 0.8
// Each benchmark times both sides in the same iteration, taking turns at going
// first, and reports speed = pixman time / our time with both times per call.
//
// Untimed, each then checks its picture against the draw's rule written out
// here pixel by pixel, and fails where they differ (pixman rounds positions
// on a pixel's edge its own way, so its picture is no yardstick). The rule:
// the top-left corner of destination pixel (i, j) lies at F + i I + j J,
// G + i K + j L in 16.16, the start (F, G) and the steps those of the draw's
// own set-up (rotated::Prepare); where that position lies inside
// the source the pixel takes the source pixel under it, elsewhere it keeps
// what it held. A row whose start lies within 2/65536 of 0 starts at 0, as in
// the draw. The draw's other tie-break (a walk that enters the source exactly
// on its far edge samples one step further) is meant for half and quarter
// turns and is not written out: 30 degrees never lands there in these
// geometries, and the check would show it if one did. The quality path's
// picture is the same rule at 4 times the geometry over the canvas's pixels
// enlarged 4 times (each 4 x 4 block one pixel), each block then reduced as
// Downsample4x4 does: the colour the mean over the block's pixels that are
// not transparent, the alpha the block's mean, a block with nothing visible
// its bottom-right pixel.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "bench/BenchSupport.h"
#include "raster/filter/RotatedDraw.h"

namespace {

using bench::Compare;
using bench::Scene;

constexpr double kAngle = 30.0;

// pixman maps destination points to source points: about the centre, by the
// inverse of the clockwise turn.
void SetRotation(pixman_image_t* source, int32_t w, int32_t h, double scale) {
    const double a = kAngle * std::numbers::pi / 180;
    pixman_f_transform f;
    pixman_f_transform_init_identity(&f);
    pixman_f_transform_translate(&f, nullptr, -w * scale / 2, -h * scale / 2);
    pixman_f_transform_rotate(&f, nullptr, std::cos(-a), std::sin(-a));
    pixman_f_transform_scale(&f, nullptr, 1 / scale, 1 / scale);
    pixman_f_transform_translate(&f, nullptr, w / 2.0, h / 2.0);
    pixman_transform t;
    pixman_transform_from_pixman_f_transform(&t, &f);
    pixman_image_set_transform(source, &t);
    pixman_image_set_filter(source, PIXMAN_FILTER_NEAREST, nullptr, 0);
}

int32_t SideOf(const benchmark::State& state) { return state.range(0) == 0 ? 1024 : 2048; }

// Where the draw samples: BlitRotated of the whole n x n source onto the
// dw x dw corner of `canvas` at the given scale, turned by kAngle about the
// centre (pivot 0.5, no offset). The start and the steps are the draw's own
// set-up (rotated::Prepare); what is written out here is the walk over them.
struct Placement {
    rotated::Walk w{};
    bool ready = false;

    Placement(const CSprite& canvas, const CSprite& source, int32_t dw, int32_t n, double scale) {
        const rotated::Args args{0, 0, dw, dw, 0, 0, kAngle, scale, scale, &source, 0, 0, n, n, 0.5, 0.5};
        ready = rotated::Prepare(canvas, args, w) == rotated::Setup::Draw;
    }

    // The source pixel destination pixel (i, j) takes, or null where its
    // corner lies outside the source.
    const uint32_t* Sample(const CSprite& source, int32_t i, int32_t j) const {
        int64_t q = w.Q + w.J * (j - w.cy), p = w.P + w.L * (j - w.cy);
        if (q >= -2 && q <= 2) q = 0;
        if (p >= -2 && p <= 2) p = 0;
        const int64_t x = q + w.I * (i - w.cx), y = p + w.K * (i - w.cx);
        if (!ready || x < 0 || y < 0 || x >= w.limitX || y >= w.limitY) return nullptr;
        return source.PixelAt(w.sx + static_cast<int32_t>(x >> 16), w.sy + static_cast<int32_t>(y >> 16));
    }
};

// The draw's rule over the whole dw x dw target.
void RotatedRule(CSprite& target, const CSprite& source, int32_t dw, int32_t n, double scale) {
    const Placement place(target, source, dw, n, scale);
    for (int32_t j = 0; j < dw; ++j)
        for (int32_t i = 0; i < dw; ++i)
            if (const uint32_t* s = place.Sample(source, i, j)) *target.PixelAt(i, j) = *s;
}

// The quality path's rule: each canvas pixel's 4 x 4 block of samples (the
// rotated draw at 4 times, or the pixel itself where it draws nothing)
// reduced to one pixel.
void QualityRule(CSprite& target, const CSprite& source, const CSprite& canvas4x, int32_t n) {
    const Placement place(canvas4x, source, 4 * n, n, 4.0);
    for (int32_t by = 0; by < n; ++by)
        for (int32_t bx = 0; bx < n; ++bx) {
            const uint32_t under = *target.PixelAt(bx, by);
            uint32_t a = 0, r = 0, g = 0, b = 0, visible = 0, last = 0;
            for (int32_t v = 0; v < 4; ++v)
                for (int32_t u = 0; u < 4; ++u) {
                    const uint32_t* s = place.Sample(source, 4 * bx + u, 4 * by + v);
                    last = s != nullptr ? *s : under;
                    if ((last >> 24) == 0) continue;
                    ++visible;
                    a += last >> 24;
                    r += (last >> 16) & 0xFF;
                    g += (last >> 8) & 0xFF;
                    b += last & 0xFF;
                }
            *target.PixelAt(bx, by) =
                visible == 0 ? last : (a / 16) << 24 | (r / visible) << 16 | (g / visible) << 8 | b / visible;
        }
}

void BM_RotateFastVsPixmanNearest(benchmark::State& state) {
    const int32_t n = SideOf(state);
    Scene scene(n, n, bench::kRandom, bench::OpaqueCanvas, 1);
    SetRotation(scene.pixSource, n, n, 1.0);
    const auto ours = [&] {
        scene.target.BlitRotated(0, 0, n, n, 0, 0, kAngle, 1, 1, scene.source, 0, 0, n, n, 0.5, 0.5);
    };
    Compare(state, scene, ours, [&] {
        pixman_image_composite32(PIXMAN_OP_SRC, scene.pixSource, nullptr, scene.pixTarget, 0, 0, 0, 0, 0, 0, n, n);
    });
    bench::CheckPicture(
        state, scene, ours, [&] { RotatedRule(scene.target, scene.source, n, n, 1.0); }, "the rotation rule");
}

void BM_RotateFullVsPixmanNearest(benchmark::State& state) {
    const int32_t n = SideOf(state);
    Scene scene(n, n, bench::kRandom, bench::OpaqueCanvas, 1);
    SetRotation(scene.pixSource, n, n, 1.0);
    CSprite scratch;
    scratch.ResizeUncleared(4 * n, 4 * n);
    scratch.FillRect(0, 0, 4 * n, 4 * n, 0);  // its pages touched before the timing
    const auto ours = [&] {
        scratch.DrawCopyStretched(0, 0, 4 * n, 4 * n, scene.target, 0, 0, n, n);
        scratch.BlitRotated(0, 0, 4 * n, 4 * n, 0, 0, kAngle, 4, 4, scene.source, 0, 0, n, n, 0.5, 0.5);
        scratch.Downsample4x4(0, 0, 4 * n, 4 * n);
        scene.target.DrawCopy(0, 0, scratch, 0, 0, n, n);
    };
    Compare(state, scene, ours, [&] {
        pixman_image_composite32(PIXMAN_OP_SRC, scene.pixSource, nullptr, scene.pixTarget, 0, 0, 0, 0, 0, 0, n, n);
    });
    bench::CheckPicture(
        state, scene, ours, [&] { QualityRule(scene.target, scene.source, scratch, n); }, "the supersampled rotation rule");
}

void BM_RotateFullKernelVsPixmanNearest(benchmark::State& state) {
    const int32_t n = SideOf(state);
    Scene scene(n, n, bench::kRandom, bench::OpaqueCanvas, 1);
    SetRotation(scene.pixSource, n, n, 4.0);
    CSprite scratch;
    scratch.ResizeUncleared(4 * n, 4 * n);
    scratch.FillRect(0, 0, 4 * n, 4 * n, 0);  // its pages touched before the timing
    pixman_image_t* pixScratch = bench::WrapForPixman(scratch);
    const auto ours = [&] {
        scratch.BlitRotated(0, 0, 4 * n, 4 * n, 0, 0, kAngle, 4, 4, scene.source, 0, 0, n, n, 0.5, 0.5);
    };
    Compare(
        state, scene, ours,
        [&] {
            pixman_image_composite32(PIXMAN_OP_SRC, scene.pixSource, nullptr, pixScratch, 0, 0, 0, 0, 0, 0, 4 * n,
                                     4 * n);
        },
        "reference_ms", &scratch);
    pixman_image_unref(pixScratch);
    bench::CheckPicture(
        state, scene, ours, [&] { RotatedRule(scratch, scene.source, 4 * n, n, 4.0); }, "the rotation rule",
        &scratch);
}

void Sides(benchmark::internal::Benchmark* b) {
    b->ArgNames({"side"});
    b->Arg(0)->Arg(1);
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

// side 0 = 1024 x 1024, 1 = 2048 x 2048.
BENCHMARK(BM_RotateFastVsPixmanNearest)->Apply(Sides);
BENCHMARK(BM_RotateFullVsPixmanNearest)->Apply(Sides);
BENCHMARK(BM_RotateFullKernelVsPixmanNearest)->Apply(Sides);

OC_BENCH_MAIN();
