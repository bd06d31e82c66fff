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
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>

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
