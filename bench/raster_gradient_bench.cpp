// Linear and multi-point gradients over whole sprites, in Mpixel/s.
//
// GradationHV (and its C and A forms), GradationH and GradationV over
// 1920 x 1080; the four-corner form is also timed against FillRect of the same
// rectangle in the same iteration (speed_vs_fill = FillRect time / gradient
// time: 1 means the gradient costs no more than a plain fill). pixels_per_s is
// printed with SI prefixes (5.5G/s = 5500 Mpixel/s). MixGradation
// with 8 points of mixed modes over 1920 x 1080 and 480 x 270.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "raster/surface/gradient/MixGradation.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/Sprite.h"

namespace {

using Draw = void (*)(CSprite&);

// Registered as a rate, so the framework divides the total (pixels per call times iterations) by
// the elapsed time; one 1920 x 1080 call counts 2,073,600 pixels.
void ReportPixels(benchmark::State& state, const CSprite& s) {
    const double pixels = double(s.GetWidth()) * double(s.GetHeight());
    state.counters["pixels_per_s"] =
        benchmark::Counter(pixels * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Gradient(benchmark::State& state, int32_t w, int32_t h, Draw draw) {
    CSprite s;
    // The third Create argument stays true in every benchmark here, so each starts from the same
    // kind of sprite that the white check below expects.
    if (!s.Create(w, h, true)) bench::Abandon("no sprite of the size the benchmark draws");
    for (auto _ : state) {
        draw(s);
        benchmark::ClobberMemory();
    }
    // The sprite starts opaque white; a gradient that skipped its pixels
    // leaves it so.
    if (!bench::HoldsDrawing(s, 0xFFFFFFFFu)) return bench::Fail(state, "the gradient drew nothing");
    ReportPixels(state, s);
}

// One sprite serves both contenders, so each gradient turn draws over whatever the previous turn
// left, and the two timings come back through gradient and fill.
void BM_VersusFill(benchmark::State& state, int32_t w, int32_t h, Draw draw) {
    CSprite s;
    if (!s.Create(w, h, true)) bench::Abandon("no sprite of the size the benchmark draws");
    double gradient = 0, fill = 0;
    bench::TimeInTurns(
        state, [] {}, [&] { draw(s); }, [&] { s.FillRect(0, 0, w, h, 0xFF336699u); }, gradient, fill);
    // The timed turns may end on the fill, so the gradient is drawn once more; the check then asks
    // that not all pixels still hold the fill colour.
    draw(s);
    if (!bench::HoldsDrawing(s, 0xFF336699u)) return bench::Fail(state, "the gradient drew nothing");
    // With fill 2 and gradient 4 this gives 0.5, the gradient taking twice as long; a zero
    // gradient time reports 0 instead of dividing by zero.
    state.counters["speed_vs_fill"] = gradient > 0 ? fill / gradient : 0;
    state.counters["Mpixel_per_s"] = gradient > 0 ? double(w) * h * double(state.iterations()) / gradient / 1e6 : 0;
}

// Eight points spread over the sprite: discs, rings, stretched and shifting
// points, in all three modes.
std::vector<MixGradationPoint> EightPoints(int32_t w, int32_t h) {
    std::vector<MixGradationPoint> points;
    for (int k = 0; k < 8; ++k) {
        MixGradationPoint p{};
        // x steps from 0.1 w (k = 0) to 0.87 w (k = 7), left to right.
        p.x = w * (0.1 + 0.11 * k);
        // (k * 5) % 8 runs through 0, 5, 2, 7, 4, 1, 6, 3, so each of the eight heights from 0.2 h
        // to 0.76 h is used once; k = 1 sits at 0.6 h.
        p.y = h * (0.2 + 0.08 * ((k * 5) % 8));
        // Even k get a zero radius larger than the full radius (0.4 w against 0.05 w), odd k the
        // reverse (0.05 w against 0.3 w).
        p.zeroRadius = (k % 2 == 0) ? w * 0.4 : w * 0.05;
        p.fullRadius = (k % 2 == 0) ? w * 0.05 : w * 0.3;
        p.scaleUp = 1.0 + 0.25 * (k % 3);
        p.scaleDown = 1.0;
        p.scaleLeft = 0.75 + 0.5 * (k % 2);
        p.scaleRight = 1.0;
        p.alpha = 255;
        p.red = (k * 37) % 256;
        p.green = (k * 91) % 256;
        p.blue = (k * 53) % 256;
        p.strength = 0.6 + 0.05 * k;
        // Six points mix, point 6 adds and point 7 subtracts.
        p.mode = k < 6 ? kMixGradationMix : (k == 6 ? kMixGradationAdd : kMixGradationSub);
        points.push_back(p);
    }
    return points;
}

// Form picks the one call compiled into the loop: 0 plain, 1 the C form, 2 the A form, which takes
// 0x80 where the others take a colour.
template <int Form>
void BM_Mix(benchmark::State& state, int32_t w, int32_t h) {
    CSprite s;
    if (!s.Create(w, h, true)) bench::Abandon("no sprite of the size the benchmark draws");
    const std::vector<MixGradationPoint> points = EightPoints(w, h);
    for (auto _ : state) {
        // The count 8 has to match the size of the EightPoints vector.
        if constexpr (Form == 0) s.MixGradation(0, 0, w, h, points.data(), 8, 0xFF808080u);
        if constexpr (Form == 1) s.MixGradationC(0, 0, w, h, points.data(), 8, 0xFF808080u);
        if constexpr (Form == 2) s.MixGradationA(0, 0, w, h, points.data(), 8, 0x80u);
        benchmark::ClobberMemory();
    }
    if (!bench::HoldsDrawing(s, 0xFFFFFFFFu)) return bench::Fail(state, "the gradient drew nothing");
    ReportPixels(state, s);
}

void Register() {
    const int32_t w = 1920, h = 1080;
    const std::string n = "/1920x1080";
    struct Entry {
        const char* name;
        Draw draw;
    };
    // Each lambda has no capture, so it converts to the Draw function pointer; their rectangles
    // are written as 1920 x 1080 and must change along with w and h.
    const Entry entries[] = {
        {"GradationHV",
         [](CSprite& s) { s.GradationHV(0, 0, 1920, 1080, 0xFF102030u, 0xFFF0E0D0u, 0x80FF0000u, 0x2000FF7Fu); }},
        {"GradationHVC",
         [](CSprite& s) { s.GradationHVC(0, 0, 1920, 1080, 0x102030u, 0xF0E0D0u, 0xFF0000u, 0x00FF7Fu); }},
        {"GradationHVA", [](CSprite& s) { s.GradationHVA(0, 0, 1920, 1080, 0x10, 0xF0, 0x80, 0x20); }},
        {"GradationH", [](CSprite& s) { s.GradationH(0, 0, 1920, 1080, 0xFF102030u, 0x80F0E0D0u); }},
        {"GradationHC", [](CSprite& s) { s.GradationHC(0, 0, 1920, 1080, 0x102030u, 0xF0E0D0u); }},
        {"GradationHA", [](CSprite& s) { s.GradationHA(0, 0, 1920, 1080, 0x10, 0xF0); }},
        {"GradationV", [](CSprite& s) { s.GradationV(0, 0, 1920, 1080, 0xFF102030u, 0x80F0E0D0u); }},
        {"GradationVC", [](CSprite& s) { s.GradationVC(0, 0, 1920, 1080, 0x102030u, 0xF0E0D0u); }},
        {"GradationVA", [](CSprite& s) { s.GradationVA(0, 0, 1920, 1080, 0x10, 0xF0); }},
    };
    // Names join the entry name and n, as GradationHV/1920x1080.
    for (const Entry& e : entries) benchmark::RegisterBenchmark((e.name + n).c_str(), BM_Gradient, w, h, e.draw);
    // entries[0] is the four-corner GradationHV, the one compared with FillRect.
    benchmark::RegisterBenchmark(("GradationHVVersusFill" + n).c_str(), BM_VersusFill, w, h, entries[0].draw);
    benchmark::RegisterBenchmark("MixGradation8/1920x1080", BM_Mix<0>, 1920, 1080)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MixGradationC8/1920x1080", BM_Mix<1>, 1920, 1080)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MixGradationA8/1920x1080", BM_Mix<2>, 1920, 1080)->Unit(benchmark::kMillisecond);
    // The small size keeps the default time unit, unlike the millisecond rows above.
    benchmark::RegisterBenchmark("MixGradation8/480x270", BM_Mix<0>, 480, 270);
}

// The comma expression runs Register while the static is initialised, so every benchmark is
// registered before main starts.
const int kRegistered = (Register(), 0);

}  // namespace

OC_BENCH_MAIN();
