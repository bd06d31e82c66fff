// The diffusion blurs at 1920 x 1080, radius 1 to 45: is the time per pixel
// flat in the radius? The kernel carries its sums from pixel to pixel and row
// to row, so its work per pixel should not grow with r (only the first pixel
// of each row is summed over the whole diamond, O(r^2) per row).
//
// Reported per run: ns_per_pixel, and flatness = time per pixel at r / time
// per pixel at r = 1, both timed in every iteration, alternating which runs
// first, so that a busy machine slows both alike (aim: below 1.3 for every r).
// The canvas is restored before every timed call (not timed); the padded copy
// into the work sprite is part of each call, as in the renderer.
//
// Untimed, each benchmark then blurs the canvas once more at its radius and
// checks the picture against the blur's rule written out here for one pixel at
// a time: every neighbour of the diamond summed with its weight, its
// coordinates clamped to the canvas, alpha the weighted mean alpha and colour
// the alpha-weighted mean colour, truncated. Summing the whole diamond for
// every pixel costs r^2, so beyond about 10^8 terms the check takes rows
// spread over the canvas (every pixel of each, and the rows at and next to the
// top and bottom edges and r rows in) rather than all; a pixel that differs
// fails the benchmark.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "bench/BenchSupport.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/Sprite.h"

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

using BlurFn = bool (CSprite::*)(int32_t, int32_t, int32_t, int32_t, int32_t, uint8_t, uint8_t);

struct BlurScene {
    CSprite original, canvas;
    BlurScene() {
        if (!original.Create(kWidth, kHeight, false)) bench::Abandon("no sprite of the size the benchmark draws");
        if (!canvas.Create(kWidth, kHeight, false)) bench::Abandon("no sprite of the size the benchmark draws");
        std::mt19937 rng(15101);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                const uint32_t a = (x / 64 + y / 64) % 3 == 0 ? 0 : ((x * 7 + y) & 0xFF) | 0x40;
                *original.PixelAt(x, y) = (a << 24) | (rng() & 0xFFFFFF);
            }
    }
    void Reset() {
        std::memcpy(canvas.GetPixels(), original.GetPixels(), size_t{kWidth} * kHeight * 4);
    }
};

BlurScene& Scene() {
    static BlurScene scene;
    return scene;
}

const BlurFn kVariants[] = {&CSprite::Blur, &CSprite::BlurA, &CSprite::BlurC};

// The seconds of one blur; done becomes false when the blur refused.
double TimeOnce(BlurFn fn, int32_t r, bool& done) {
    BlurScene& scene = Scene();
    scene.Reset();
    const auto start = std::chrono::steady_clock::now();
    const bool blurred = (scene.canvas.*fn)(0, 0, kWidth, kHeight, r, 0, 255);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(scene.canvas.GetPixels());
    done &= blurred;
    return seconds;
}

// The blur's rule at (x, y) of the original: the cone's sums over the
// diamond, each neighbour at its coordinates clamped to the canvas, the
// result as the variant writes it over the pixel itself.
uint32_t ConeRule(int variant, const CSprite& original, int32_t x, int32_t y, int32_t r) {
    uint64_t norm = 0, sa = 0, sr = 0, sg = 0, sb = 0;
    for (int32_t v = -r; v <= r; ++v)
        for (int32_t u = -r; u <= r; ++u) {
            const int32_t reach = (u < 0 ? -u : u) + (v < 0 ? -v : v);
            if (reach > r) continue;
            const uint64_t weight = uint64_t(r + 1 - reach);
            const uint32_t p =
                *original.PixelAt(std::clamp(x + u, 0, kWidth - 1), std::clamp(y + v, 0, kHeight - 1));
            const uint64_t a = p >> 24;
            norm += weight;
            sa += weight * a;
            sr += weight * a * ((p >> 16) & 0xFF);
            sg += weight * a * ((p >> 8) & 0xFF);
            sb += weight * a * (p & 0xFF);
        }
    const uint32_t d = *original.PixelAt(x, y);
    const uint32_t alpha = uint32_t(sa / norm) << 24;
    if (variant == 1) return alpha | (d & 0xFFFFFFu);  // BlurA: the alpha only
    if (sa == 0) return variant == 0 ? d & 0xFFFFFFu : d;  // nothing to take a colour from
    const uint32_t colour = uint32_t(sr / sa) << 16 | uint32_t(sg / sa) << 8 | uint32_t(sb / sa);
    return variant == 0 ? alpha | colour : (d & 0xFF000000u) | colour;  // BlurC keeps the alpha
}

// The rows the check computes at radius r: all of them while the diamonds'
// terms stay within about 10^8, otherwise those at and next to the edges and
// r rows in, and rows spread evenly (an odd spacing, so odd and even rows both
// come up) in between.
std::vector<int32_t> RowsChecked(int32_t r) {
    const uint64_t terms = uint64_t(2 * r) * uint64_t(r + 1) + 1;
    const uint64_t affordable = 100000000 / (terms * kWidth);
    std::vector<int32_t> rows;
    if (affordable >= uint64_t(kHeight)) {
        for (int32_t y = 0; y < kHeight; ++y) rows.push_back(y);
        return rows;
    }
    for (int32_t y : {0, 1, r - 1, r, r + 1, kHeight - r - 2, kHeight - r - 1, kHeight - r, kHeight - 2, kHeight - 1})
        rows.push_back(y);
    int32_t spacing = static_cast<int32_t>(uint64_t(kHeight) / std::max<uint64_t>(affordable, 1)) | 1;
    for (int32_t y = spacing / 2; y < kHeight; y += spacing) rows.push_back(y);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// The blur at radius r once more, untimed, against the cone rule.
void CheckBlur(benchmark::State& state, int variant, int32_t r) {
    BlurScene& scene = Scene();
    scene.Reset();
    if (!(scene.canvas.*kVariants[variant])(0, 0, kWidth, kHeight, r, 0, 255))
        return bench::Fail(state, "the blur refused");
    const std::vector<int32_t> rows = RowsChecked(r);
    std::vector<std::vector<uint32_t>> expected(rows.size(), std::vector<uint32_t>(size_t{kWidth}));
    for (size_t k = 0; k < rows.size(); ++k)
        for (int32_t x = 0; x < kWidth; ++x) expected[k][size_t(x)] = ConeRule(variant, scene.original, x, rows[k], r);
    bench::SameRows(state, scene.canvas, rows, expected, "the cone rule");
}

void BM_BlurRadius(benchmark::State& state) {
    const int variant = static_cast<int>(state.range(0));
    const int32_t r = static_cast<int32_t>(state.range(1));
    const BlurFn fn = kVariants[variant];
    Scene();
    double total = 0, reference = 0;
    int64_t calls = 0;
    bool done = true;
    for (auto _ : state) {
        state.PauseTiming();
        const bool referenceFirst = calls % 2 == 0;
        if (referenceFirst) reference += TimeOnce(fn, 1, done);
        state.ResumeTiming();
        total += TimeOnce(fn, r, done);
        state.PauseTiming();
        if (!referenceFirst) reference += TimeOnce(fn, 1, done);
        state.ResumeTiming();
        ++calls;
    }
    // The canvas holds the last blur, which must have changed the picture.
    const BlurScene& scene = Scene();
    if (!done || std::memcmp(scene.canvas.GetPixels(), scene.original.GetPixels(), size_t{kWidth} * kHeight * 4) == 0)
        return bench::Fail(state, "a blur refused or changed nothing");
    CheckBlur(state, variant, r);
    if (state.error_occurred()) return;
    state.counters["ns_per_pixel"] = total / double(calls) / (double(kWidth) * kHeight) * 1e9;
    state.counters["flatness"] = total / reference;
}

void Radii(benchmark::internal::Benchmark* b) {
    b->ArgNames({"variant", "r"});
    for (int variant = 0; variant < 3; ++variant)
        for (int r : {1, 2, 3, 5, 10, 20, 30, 45}) b->Args({variant, r});
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

// variant 0 Blur, 1 BlurA, 2 BlurC.
BENCHMARK(BM_BlurRadius)->Apply(Radii);

OC_BENCH_MAIN();
