// What every benchmark program shares: its main, which starts what the
// program starts before anything is measured and fails the process when a
// benchmark's work failed; and the set-up of the raster benchmarks: filled
// sprite pairs wrapped for pixman, and timing two operations against each
// other in the same iteration.
//
// A benchmark program ends with OC_BENCH_MAIN() (bench/CMakeLists.txt links
// no other main). A benchmark whose work did not do what it should (a load,
// render or encode that failed, a set-up that did not give what it should)
// calls bench::Fail, which ends that benchmark with the message; the program
// then lists it and exits with 1, and bench/AimReport.h judges no aim. A
// benchmark that cannot run here (an optional tool missing) calls bench::Skip
// instead, which is reported but is no failure. A run that matched no
// benchmark, or measured none, exits with 1 too.
#pragma once

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/AimReport.h"
#include "bench/TimeInTurns.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/Sprite.h"

namespace bench {

// ---- starting and checking ----

// Starts what the program starts before it draws anything: the raster
// library, as the host's start-up does (its tables, and the ready flag every
// raster step tests: without it images are not made and kernels skip their
// pixels, so a timing would measure nothing). True when it is started.
inline bool StartAsTheProgramDoes() {
    InitRasterLibrary(1);
    if (IsRasterReady()) return true;
    std::fprintf(stderr, "the raster library could not be started\n");
    return false;
}

// Ends the program when a set-up shared by several benchmarks (made outside
// any one of them) did not give what it should.
[[noreturn]] inline void Abandon(const std::string& why) {
    std::fflush(stdout);
    std::fprintf(stderr, "FAILED set-up: %s\n", why.c_str());
    std::exit(1);
}

constexpr char kSkipped[] = "skipped: ";

// Ends the benchmark as failed: its work did not do what it should.
inline void Fail(benchmark::State& state, const std::string& why) { state.SkipWithError(why.c_str()); }

// Ends the benchmark as one that cannot run here (an optional tool missing):
// reported, no failure.
inline void Skip(benchmark::State& state, const std::string& why) {
    state.SkipWithError((kSkipped + why).c_str());
}

// Whether the canvas shows something drawn: at least one pixel in a thousand
// differs from the colour it was filled with (a render that skipped its
// pixels leaves none).
inline bool HoldsDrawing(const CSprite& canvas, uint32_t background) {
    uint64_t differing = 0;
    for (int32_t y = 0; y < canvas.GetHeight(); ++y) {
        const uint32_t* row = canvas.PixelAt(0, y);
        for (int32_t x = 0; x < canvas.GetWidth(); ++x) differing += row[x] != background;
    }
    return canvas.GetWidth() > 0 && differing * 1000 >= uint64_t(canvas.GetWidth()) * uint64_t(canvas.GetHeight());
}

// Passes every report on to the display reporter that the flags choose, and
// keeps the runs that failed, skipped or measured.
class CheckingReporter final : public benchmark::BenchmarkReporter {
public:
    explicit CheckingReporter(benchmark::BenchmarkReporter& shown) : m_shown(shown) {}

    bool ReportContext(const Context& context) override { return m_shown.ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (!run.error_occurred) {
                ++measured;
            } else if (run.error_message.rfind(kSkipped, 0) == 0) {
                ++skipped;
            } else {
                failures.push_back(run.benchmark_name() + ": " + run.error_message);
            }
        }
        m_shown.ReportRuns(runs);
    }
    void Finalize() override { m_shown.Finalize(); }

    std::vector<std::string> failures;
    size_t measured = 0;
    size_t skipped = 0;

private:
    benchmark::BenchmarkReporter& m_shown;
};

// The main of a benchmark program (OC_BENCH_MAIN): 0 only when every
// benchmark that ran did its work and at least one was measured.
inline int RunBenchmarks(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing |= std::strcmp(argv[i], "--benchmark_list_tests") == 0 ||
                   std::strcmp(argv[i], "--benchmark_list_tests=true") == 0;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!StartAsTheProgramDoes()) return 1;
    std::unique_ptr<benchmark::BenchmarkReporter> shown(benchmark::CreateDefaultDisplayReporter());
    CheckingReporter reporter(*shown);
    const size_t matched = benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (listing) return matched > 0 ? 0 : 1;
    std::fflush(stdout);
    for (const std::string& failure : reporter.failures) std::fprintf(stderr, "FAILED %s\n", failure.c_str());
    AimReport::Print(reporter.failures.empty());
    if (matched == 0) {
        std::fprintf(stderr, "no benchmark matched\n");
        return 1;
    }
    if (!reporter.failures.empty()) {
        std::fprintf(stderr, "%zu benchmark(s) failed\n", reporter.failures.size());
        return 1;
    }
    if (reporter.measured == 0) {
        std::fprintf(stderr, "nothing was measured (%zu benchmark(s) skipped)\n", reporter.skipped);
        return 1;
    }
    return 0;
}

// ---- the raster benchmarks' scenes ----

// How the source's alpha varies: 255 everywhere, a gradient (long runs of
// slowly changing alpha), or random per pixel.
enum SourceAlpha { kOpaque = 0, kSmooth = 1, kRandom = 2 };

// A premultiplied pixel of alpha a with random colours that never exceed it,
// so the same bytes are valid for pixman too.
inline uint32_t RandomPremultiplied(std::mt19937& rng, uint32_t a) {
    uint32_t p = a << 24;
    for (int c = 0; c < 3; ++c) p |= ((rng() & 0xFF) * a / 255) << (8 * c);
    return p;
}

// Destination fillings: each draws one pixel from rng.
inline uint32_t OpaqueCanvas(std::mt19937& rng) { return RandomPremultiplied(rng, 255); }
inline uint32_t LayerCanvas(std::mt19937& rng) { return RandomPremultiplied(rng, rng() & 0xFF); }
// Opaque with every channel below 0x80, so additive kernels do not saturate at once.
inline uint32_t DimOpaqueCanvas(std::mt19937& rng) { return 0xFF000000u | (rng() & 0x7F7F7F); }

using CanvasFill = uint32_t (*)(std::mt19937&);

inline pixman_image_t* WrapForPixman(CSprite& sprite) {
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, sprite.GetWidth(), sprite.GetHeight(), sprite.GetPixels(),
                                    sprite.GetStride() * 4);
}

// A source and a target of the same size, both also seen as pixman images;
// Reset() restores the target before each timed call.
struct Scene {
    CSprite source;
    CSprite target;
    std::vector<uint32_t> initial;
    pixman_image_t* pixSource = nullptr;
    pixman_image_t* pixTarget = nullptr;

    // Ends the process when the sprites cannot be had: every kernel would
    // then be timed on nothing.
    Scene(int32_t w, int32_t h, SourceAlpha kind, CanvasFill canvas, uint32_t seed) {
        if (!StartAsTheProgramDoes() || !source.Create(w, h, false) || !target.Create(w, h, false))
            Abandon("no sprites of " + std::to_string(w) + " x " + std::to_string(h) + " for the scene");
        std::mt19937 rng(seed);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint32_t a = 255;
                if (kind == kSmooth) a = static_cast<uint32_t>((x * 255 / w + y * 255 / h) / 2);
                if (kind == kRandom) a = rng() & 0xFF;
                *source.PixelAt(x, y) = RandomPremultiplied(rng, a);
                *target.PixelAt(x, y) = canvas(rng);
            }
        initial.assign(target.GetPixels(), target.GetPixels() + static_cast<size_t>(w) * h);
        pixSource = WrapForPixman(source);
        pixTarget = WrapForPixman(target);
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene() {
        pixman_image_unref(pixSource);
        pixman_image_unref(pixTarget);
    }
    void Reset() { std::memcpy(target.GetPixels(), initial.data(), initial.size() * 4); }
};


// Times a kernel against a reference on the scene and reports
// speed = reference time / kernel time (above 1: the kernel is faster) with
// both times per call in milliseconds. The kernel draws into the scene's
// target, or into `output` when given.
template <class Ours, class Reference>
void Compare(benchmark::State& state, Scene& scene, Ours&& ours, Reference&& reference,
             const char* referenceCounter = "reference_ms", CSprite* output = nullptr) {
    double oursSeconds = 0, referenceSeconds = 0;
    TimeInTurns(state, [&scene] { scene.Reset(); }, ours, reference, oursSeconds, referenceSeconds);
    // Ours once more, untimed: a kernel that skipped its pixels leaves what
    // it draws into as it was, and its speed would be that of doing nothing.
    scene.Reset();
    if (output != nullptr) output->FillRect(0, 0, output->GetWidth(), output->GetHeight(), 0);
    ours();
    const bool unchanged =
        output != nullptr ? !HoldsDrawing(*output, 0)
                          : std::memcmp(scene.target.GetPixels(), scene.initial.data(), scene.initial.size() * 4) == 0;
    if (unchanged) Fail(state, "the kernel changed nothing");
    const double n = static_cast<double>(state.iterations());
    state.counters["speed"] = oursSeconds > 0 ? referenceSeconds / oursSeconds : 0;
    state.counters["kernel_ms"] = oursSeconds / n * 1e3;
    state.counters[referenceCounter] = referenceSeconds / n * 1e3;
}

// Labels a comparison with its aim on the speed: "aim 1.2: met" or "missed".
inline void ReportAim(benchmark::State& state, double aim) {
    char label[48];
    std::snprintf(label, sizeof label, "aim %g: %s", aim, state.counters["speed"] >= aim ? "met" : "missed");
    state.SetLabel(label);
}

}  // namespace bench

// The main of a benchmark program: OC_BENCH_MAIN(); (the declaration after
// the definition takes the semicolon).
#define OC_BENCH_MAIN()                                                          \
    int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv); } \
    int main(int, char**)
