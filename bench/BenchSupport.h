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
// benchmark, or measured none, exits with 1 too, and so does one that an
// exception ends (memory refused, a file system error): it prints a FAILED
// line naming the exception rather than aborting.
//
// A kernel's benchmark also checks its picture against the same drawing done
// another way, untimed (CheckPicture: the rule's scalar loop, or a plain
// computation of it), so a kernel that draws the wrong pixels, or only some of
// them, fails instead of printing a speed.
#pragma once

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cstdio>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>

#include "bench/AimReport.h"
#include "bench/TimeInTurns.h"
#include "platform/Cp932.h"
#include "platform/Utf8.h"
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

// A message for the terminal, in UTF-8. The renderer and the document speak
// code page 932, and their messages reach a failure as they are: text that is
// not UTF-8 is read as code page 932, and a byte that is neither is shown as
// \xNN.
inline std::string Utf8Message(const std::string& text) {
    std::u16string wide;
    if (platform::Utf8ToUtf16(text.data(), text.size(), wide)) return text;
    wide.resize(platform::Cp932DecodedLength(text.data(), text.size()));
    const ptrdiff_t units = platform::Cp932ToUtf16(text.data(), text.size(), wide.data(), wide.size());
    std::string out;
    if (units >= 0 && platform::Utf16ToUtf8(wide.data(), static_cast<size_t>(units), out)) return out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
        out += byte < 0x80 ? std::string(1, c) : std::string(escaped);
    }
    return out;
}

// Prints "FAILED <what>: <why>" on the error stream, after what the
// benchmarks printed so far.
inline void PrintFailure(const std::string& what, const std::string& why) {
    std::fflush(stdout);
    std::fprintf(stderr, "FAILED %s: %s\n", Utf8Message(what).c_str(), Utf8Message(why).c_str());
}

// Ends the program when a set-up shared by several benchmarks (made outside
// any one of them) did not give what it should.
[[noreturn]] inline void Abandon(const std::string& why) {
    PrintFailure("set-up", why);
    std::exit(1);
}

// What the program is running, for the FAILED line of an exception that ends
// it: Google Benchmark names a benchmark only once it has ended, so this is
// the benchmark after the last one reported (or a case that a program of its
// own names).
inline std::string& Running() {
    static std::string running = "the first benchmark";
    return running;
}

// What an exception says: its message, or that it had none.
inline std::string Described(const std::exception_ptr& thrown) {
    try {
        std::rethrow_exception(thrown);
    } catch (const std::exception& e) {
        return std::string("an exception ended it: ") + e.what();
    } catch (...) {
        return "an exception of no standard type ended it";
    }
}

// An exception that nothing catches (one thrown while the benchmarks are
// registered, in another thread, or through a function that may not throw)
// ends the program with a FAILED line and status 1, not with an abort.
[[noreturn]] inline void FailOnTerminate() {
    const std::exception_ptr thrown = std::current_exception();
    PrintFailure(Running(), thrown ? Described(thrown) : std::string("the program was terminated"));
    std::_Exit(1);
}
inline const bool kFailOnTerminate = (std::set_terminate(&FailOnTerminate), true);

// Runs a program's main, turning an exception into a FAILED line and status 1.
template <class Main>
int Guarded(Main&& main) {
    try {
        return main();
    } catch (...) {
        PrintFailure(Running(), Described(std::current_exception()));
        return 1;
    }
}

// The folder for scratch files: TMPDIR, or /tmp without it. Empty, with why
// set, when that is no folder.
inline std::string TempFolder(std::string& why) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (!error) return folder.string();
    const char* tmpdir = std::getenv("TMPDIR");
    why = "no folder for temporary files (TMPDIR " + (tmpdir != nullptr ? "\"" + std::string(tmpdir) + "\"" : std::string("unset")) +
          "): " + error.message();
    return {};
}

// A new folder of the program's own below the temporary folder, named from
// prefix; ends the program (Abandon) when it cannot be made.
inline std::string MakeScratchFolder(const std::string& prefix) {
    std::string why;
    const std::string folder = TempFolder(why);
    if (folder.empty()) Abandon(why);
    std::string pattern = folder + "/" + prefix + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        Abandon("cannot make a folder in " + folder + ": " + std::generic_category().message(errno));
    return pattern;
}

constexpr char kSkipped[] = "skipped: ";

// Ends the benchmark as failed: its work did not do what it should. The
// message is kept in UTF-8, so the report line shows it readably too.
inline void Fail(benchmark::State& state, const std::string& why) {
    state.SkipWithError(Utf8Message(why).c_str());
}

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
        if (!runs.empty()) Running() = "the benchmark after " + runs.back().benchmark_name();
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
inline int RunBenchmarksUnguarded(int argc, char** argv) {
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
    for (const std::string& failure : reporter.failures) std::fprintf(stderr, "FAILED %s\n", Utf8Message(failure).c_str());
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

inline int RunBenchmarks(int argc, char** argv) {
    return Guarded([&] { return RunBenchmarksUnguarded(argc, argv); });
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

// ---- checking a picture ----

// Byte `shift` / 8 of a pixel (0 blue, 8 green, 16 red, 24 alpha), for the
// rules the checks write out byte by byte.
constexpr uint32_t Byte(uint32_t p, int shift) { return (p >> shift) & 0xFFu; }

// The pixels of a sprite, rows packed.
inline std::vector<uint32_t> PixelsOf(const CSprite& sprite) {
    std::vector<uint32_t> out;
    out.reserve(size_t(sprite.GetWidth()) * size_t(sprite.GetHeight()));
    for (int32_t y = 0; y < sprite.GetHeight(); ++y)
        out.insert(out.end(), sprite.PixelAt(0, y), sprite.PixelAt(0, y) + sprite.GetWidth());
    return out;
}

namespace detail {

// Compares row rows(k) of the sprite with the whole row want(k), for k below
// count; fails the benchmark naming the first pixel that differs and how many
// of the rows' pixels do (`scope` ends that count). True when all match.
template <class Rows, class Want>
bool SameRowsAs(benchmark::State& state, const CSprite& got, size_t count, Rows&& rows, Want&& want,
                const std::string& rule, const std::string& scope) {
    const int32_t w = got.GetWidth();
    uint64_t differing = 0;
    int32_t firstX = -1, firstY = -1;
    uint32_t firstGot = 0, firstWant = 0;
    for (size_t k = 0; k < count; ++k) {
        const int32_t y = rows(k);
        const uint32_t* row = got.PixelAt(0, y);
        const uint32_t* expected = want(k);
        if (std::memcmp(row, expected, size_t(w) * 4) == 0) continue;
        for (int32_t x = 0; x < w; ++x) {
            if (row[x] == expected[x]) continue;
            if (differing++ == 0) firstX = x, firstY = y, firstGot = row[x], firstWant = expected[x];
        }
    }
    if (differing == 0) return true;
    char why[240];
    std::snprintf(why, sizeof why, "pixel (%d, %d) is 0x%08X where %s gives 0x%08X; %llu of %llu pixels differ%s",
                  firstX, firstY, firstGot, rule.c_str(), firstWant, static_cast<unsigned long long>(differing),
                  static_cast<unsigned long long>(uint64_t(count) * uint64_t(w)), scope.c_str());
    Fail(state, why);
    return false;
}

}  // namespace detail

// Fails the benchmark when the sprite does not hold `expected` (rows packed),
// naming the first pixel that differs and how many do. True when it does.
inline bool SamePicture(benchmark::State& state, const CSprite& got, const std::vector<uint32_t>& expected,
                        const std::string& rule) {
    const int32_t w = got.GetWidth(), h = got.GetHeight();
    if (expected.size() != size_t(w) * size_t(h)) {
        Fail(state, "the picture is not the size of " + rule + "'s");
        return false;
    }
    return detail::SameRowsAs(
        state, got, size_t(h), [](size_t k) { return int32_t(k); },
        [&](size_t k) { return expected.data() + k * size_t(w); }, rule, "");
}

// The same for some rows only, when the rule costs too much to compute for
// every pixel: row rows[k] of the sprite must hold expected[k] (a whole row
// each). Fails naming the first pixel that differs and how many of the rows'
// pixels do. True when they all match.
inline bool SameRows(benchmark::State& state, const CSprite& got, const std::vector<int32_t>& rows,
                     const std::vector<std::vector<uint32_t>>& expected, const std::string& rule) {
    if (expected.size() != rows.size()) {
        Fail(state, "the rows checked are not those " + rule + " gives");
        return false;
    }
    for (size_t k = 0; k < rows.size(); ++k) {
        if (rows[k] < 0 || rows[k] >= got.GetHeight() || expected[k].size() != size_t(got.GetWidth())) {
            Fail(state, "a row checked is not the size of " + rule + "'s");
            return false;
        }
    }
    return detail::SameRowsAs(
        state, got, rows.size(), [&](size_t k) { return rows[k]; }, [&](size_t k) { return expected[k].data(); },
        rule, " in the " + std::to_string(rows.size()) + " rows checked");
}

// The kernel's picture against the same picture drawn another way: prepare()
// restores what both draw into (output), rule() draws the expected picture
// and, after prepare() again, ours() the kernel's. Untimed; the benchmark
// fails where they differ (not when it has failed already).
template <class Prepare, class Ours, class Rule>
bool CheckPicture(benchmark::State& state, const CSprite& output, Prepare&& prepare, Ours&& ours, Rule&& rule,
                  const std::string& ruleName) {
    if (state.error_occurred()) return false;
    prepare();
    rule();
    const std::vector<uint32_t> expected = PixelsOf(output);
    prepare();
    ours();
    return SamePicture(state, output, expected, ruleName);
}

// The same on a scene: the target restored before each, or `output`, when
// the kernel draws there, cleared to 0.
template <class Ours, class Rule>
bool CheckPicture(benchmark::State& state, Scene& scene, Ours&& ours, Rule&& rule, const std::string& ruleName,
                  CSprite* output = nullptr) {
    const auto prepare = [&] {
        scene.Reset();
        if (output != nullptr) output->FillRect(0, 0, output->GetWidth(), output->GetHeight(), 0);
    };
    return CheckPicture(state, output != nullptr ? *output : scene.target, prepare, ours, rule, ruleName);
}

// A pixel rule over a whole target of the source's size, one pixel at a time
// (d = rule(s, d)): the plain loop a kernel's rows must agree with.
template <class Rule>
void EachPixel(CSprite& target, const CSprite& source, const Rule& rule) {
    for (int32_t y = 0; y < target.GetHeight(); ++y) {
        uint32_t* d = target.PixelAt(0, y);
        const uint32_t* s = source.PixelAt(0, y);
        for (int32_t x = 0; x < target.GetWidth(); ++x) d[x] = rule(s[x], d[x]);
    }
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
