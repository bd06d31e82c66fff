// The compositing kernels that come in a 512-bit and a 256-bit form, both forms
// on the same buffers, side by side, and the member as the program calls it:
//   SourceOver         DrawAlpha
//   SourceOverOpacity  DrawAlphaOpacity at opacity 180
//   LayOver            the source-over coverage span (ColourOverSpan::Run),
//                      colour 0x3A9CE1 at alpha 255 and 128, over whole rows
//                      and over runs of 32 pixels side by side (the interior
//                      spans of narrow shapes)
// The AVX2 form is what runs without the AVX-512 rows: the AVX2 row, then the
// SSE2 row and the rule for what it leaves. Sources opaque, with smooth alpha
// (a gradient) or with random alpha (LayOver: its alpha); canvases opaque,
// transparent, of random alpha and (LayOver) of one alpha 128; 1920 x 1080 and
// 4096 x 4096.
//
// Every case first runs the three once on the canvas and compares the whole
// results: the program ends with status 1 when any case differs. It then
// times them in rounds: in each round they take turns, each call on the canvas
// restored (untimed), a different one going first each time. Per case it
// prints the time per call of each and the ratios to the AVX2 form's time of
// the same round: the AVX-512 form's median with its lower and upper quartile
// over the rounds, and the member's median (below 1: faster than the AVX2
// form). The verdict on the AVX-512 form is "512 wins" or "512 loses" where
// three quarters of the rounds agree by 2 % or more, else "even"; a member
// that runs 2 % or more slower than the AVX2 form in three quarters of the
// rounds is marked "member slower".
//
//   raster_kernel_forms_bench [--rounds=N] [--calls=N] [filter]
//
// filter keeps the cases whose name contains it (none kept: status 1). The
// machine may be shared: pin the program to one core (taskset -c 3 ...) and
// read the quartiles. Where the build or the processor has no AVX-512 rows
// (-DOC_AVX512=OFF) the AVX-512 form is reported as skipped, no failure, and
// the AVX2 form and the member are still checked and timed; without AVX2 rows
// there is nothing to compare, which it says, ending with status 0. It has a
// main of its own: the timing in rounds and the check are not Google
// Benchmark's iterations.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "raster/blend/Avx2Rows.h"
#include "raster/blend/Avx512Rows.h"
#include "raster/blend/KernelFrame.h"
#include "raster/surface/sprite/CoverageSpans.h"
#include "raster/surface/sprite/Sprite.h"

namespace {

// A row of the kernel: n pixels of d (and s) from the start.
using RowFn = std::function<void(uint32_t* d, const uint32_t* s, int32_t n)>;

// A pixel of alpha a whose colour bytes never exceed it.
uint32_t Pixel(std::mt19937& rng, uint32_t a) {
    uint32_t p = a << 24;
    for (int c = 0; c < 3; ++c) p |= ((rng() & 0xFF) * a / 255) << (8 * c);
    return p;
}

enum class Source { kOpaque, kSmooth, kRandom };
enum class Canvas { kOpaque, kTransparent, kRandom, kHalf };

const char* Name(Source s) {
    switch (s) {
        case Source::kOpaque: return "opaque source";
        case Source::kSmooth: return "smooth-alpha source";
        case Source::kRandom: return "random-alpha source";
    }
    return "";
}
const char* Name(Canvas c) {
    switch (c) {
        case Canvas::kOpaque: return "opaque canvas";
        case Canvas::kTransparent: return "transparent canvas";
        case Canvas::kRandom: return "random-alpha canvas";
        case Canvas::kHalf: return "alpha-128 canvas";
    }
    return "";
}

struct Images {
    int32_t w, h;
    CSprite source, target;
    std::vector<uint32_t> initial;

    Images(int32_t width, int32_t height, Source sourceKind, Canvas canvas) : w(width), h(height) {
        if (!source.Create(w, h, false) || !target.Create(w, h, false)) bench::Abandon("no memory for the images");
        std::mt19937 rng(7);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint32_t a = 255;
                if (sourceKind == Source::kSmooth) a = static_cast<uint32_t>((x * 255 / w + y * 255 / h) / 2);
                if (sourceKind == Source::kRandom) a = rng() & 0xFF;
                *source.PixelAt(x, y) = Pixel(rng, a);
                uint32_t b = 255;
                if (canvas == Canvas::kRandom) b = rng() & 0xFF;
                if (canvas == Canvas::kHalf) b = 128;
                *target.PixelAt(x, y) = canvas == Canvas::kTransparent ? rng() & 0x00FFFFFFu : Pixel(rng, b);
            }
        initial = Rows();
    }

    std::vector<uint32_t> Rows() const {
        std::vector<uint32_t> out;
        out.reserve(static_cast<size_t>(w) * h);
        for (int32_t y = 0; y < h; ++y) out.insert(out.end(), target.PixelAt(0, y), target.PixelAt(0, y) + w);
        return out;
    }
    void Reset() {
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(target.PixelAt(0, y), initial.data() + static_cast<size_t>(y) * w, static_cast<size_t>(w) * 4);
    }
};

// The whole work of one contender on the images.
using Work = std::function<void(Images&)>;

// A row form over every row, in runs of `run` pixels side by side (0: whole rows).
Work OverRows(RowFn row, int32_t run) {
    return [row = std::move(row), run](Images& m) {
        for (int32_t y = 0; y < m.h; ++y) {
            uint32_t* d = m.target.PixelAt(0, y);
            const uint32_t* s = m.source.PixelAt(0, y);
            if (run == 0) {
                row(d, s, m.w);
                continue;
            }
            for (int32_t x = 0; x + run <= m.w; x += run) row(d + x, s + x, run);
        }
    };
}

// The contenders, in this order: the AVX-512 form, the AVX2 form, the member.
// A case's AVX-512 form is empty where the build or the processor has none.
constexpr int kContenders = 3;
const char* const kContenderNames[kContenders] = {"AVX-512 form", "AVX2 form", "member"};

struct Case {
    std::string name;
    int32_t w, h;
    Source source;
    Canvas canvas;
    std::array<Work, kContenders> work;
};

const int32_t kSizes[][2] = {{1920, 1080}, {4096, 4096}};

std::string SizeName(int32_t w, int32_t h) { return std::to_string(w) + "x" + std::to_string(h); }

// The AVX-512 row, where the build has it and the processor runs it.
#if defined(OC_BLEND_AVX512)
template <class Row>
RowFn Avx512(Row row) {
    return blend::avx512::Available() ? RowFn(row) : RowFn();
}
#endif

// The rows, where this build has them: without AVX2 rows there are no cases.
std::vector<Case> Cases() {
    std::vector<Case> cases;
#if defined(OC_BLEND_AVX2)
    using namespace blend;
    const Source sources[] = {Source::kOpaque, Source::kSmooth, Source::kRandom};
    const Canvas canvases[] = {Canvas::kOpaque, Canvas::kTransparent, Canvas::kRandom};
    auto twoSprite = [&](const std::string& kernel, RowFn avx512, RowFn avx2, Work member) {
        for (const auto& size : kSizes)
            for (Source s : sources)
                for (Canvas c : canvases)
                    cases.push_back({kernel + ", " + Name(s) + ", " + Name(c) + ", " + SizeName(size[0], size[1]),
                                     size[0],
                                     size[1],
                                     s,
                                     c,
                                     {avx512 ? OverRows(avx512, 0) : Work(), OverRows(avx2, 0), member}});
    };
    // The AVX-512 rows of each kernel; empty without them.
    RowFn sourceOver512, sourceOverOpacity512;
    std::function<RowFn(uint32_t)> layOver512 = [](uint32_t) { return RowFn(); };
    constexpr uint32_t kOpacity = 180;
    constexpr uint32_t kColour = 0x3A9CE1u;
#if defined(OC_BLEND_AVX512)
    sourceOver512 = Avx512([](uint32_t* d, const uint32_t* s, int32_t n) { avx512::SourceOverRow(d, s, n); });
    sourceOverOpacity512 = Avx512(
        [](uint32_t* d, const uint32_t* s, int32_t n) { avx512::SourceOverOpacityRow(d, s, n, kOpacity); });
    layOver512 = [](uint32_t a) {
        return Avx512([a](uint32_t* d, const uint32_t*, int32_t n) {
            avx512::LayOverRow(d, n, kColour, a, AlphaUnionTable + (a << 8));
        });
    };
#endif
    twoSprite(
        "SourceOver", sourceOver512,
        [](uint32_t* d, const uint32_t* s, int32_t n) {
            int32_t i = avx2::SourceOverRow(d, s, n);
            i += SourceOverRowSse2<false>(d + i, s + i, n - i, 0);
            for (const AlphaMethod<SourceColour, Form::Full> rule{}; i < n; ++i) d[i] = rule(s[i], d[i]);
        },
        [](Images& m) { m.target.DrawAlpha(0, 0, m.source, 0, 0, m.w, m.h); });
    twoSprite(
        "SourceOverOpacity", sourceOverOpacity512,
        [](uint32_t* d, const uint32_t* s, int32_t n) {
            int32_t i = avx2::SourceOverOpacityRow(d, s, n, kOpacity);
            i += SourceOverRowSse2<true>(d + i, s + i, n - i, kOpacity);
            for (const AlphaMethodOpacity<SourceColour, Form::Full> rule{kOpacity}; i < n; ++i)
                d[i] = rule(s[i], d[i]);
        },
        [](Images& m) { m.target.DrawAlphaOpacity(0, 0, m.source, 0, 0, m.w, m.h, kOpacity); });
    for (uint32_t a : {255u, 128u})
        for (int32_t run : {0, 32})
            for (const auto& size : kSizes)
                for (Canvas c : {Canvas::kOpaque, Canvas::kTransparent, Canvas::kRandom, Canvas::kHalf}) {
                    const RowFn avx512 = layOver512(a);
                    const RowFn avx2 = [a](uint32_t* d, const uint32_t*, int32_t n) {
                        const int32_t i = avx2::LayOverRow(d, n, kColour, a);
                        if (i < n) coverage::LayOverRunSse2(d + i, n - i, kColour, a);
                    };
                    // Coverage a at opacity 255 lays the colour over at alpha a.
                    const RowFn span = [a](uint32_t* d, const uint32_t*, int32_t n) {
                        coverage::ColourOverSpan(kColour, 255).Run(d, n, a);
                    };
                    cases.push_back({"LayOver, alpha " + std::to_string(a) + ", " +
                                         (run == 0 ? std::string("whole rows") : "runs of " + std::to_string(run)) +
                                         ", " + Name(c) + ", " + SizeName(size[0], size[1]),
                                     size[0],
                                     size[1],
                                     Source::kOpaque,
                                     c,
                                     {avx512 ? OverRows(avx512, run) : Work(), OverRows(avx2, run),
                                      OverRows(span, run)}});
                }
#endif
    return cases;
}

// The q-quantile of v (0 <= q <= 1), between neighbours.
double Quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    const double at = q * static_cast<double>(v.size() - 1);
    const size_t low = static_cast<size_t>(at);
    const size_t high = std::min(low + 1, v.size() - 1);
    return v[low] + (v[high] - v[low]) * (at - static_cast<double>(low));
}

int Run(int argc, char** argv) {
    int rounds = 11, calls = 0;
    std::string filter;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
            rounds = std::max(1, std::atoi(argv[i] + 9));
        } else if (std::strncmp(argv[i], "--calls=", 8) == 0) {
            calls = std::max(1, std::atoi(argv[i] + 8));
        } else {
            filter = argv[i];
        }
    }
    if (!blend::avx2::Available()) {
        std::printf("This build or processor has no AVX2 rows: nothing to compare.\n");
        return 0;
    }
    if (!bench::StartAsTheProgramDoes()) return 1;
    if (!blend::avx512::Available())
        std::printf("AVX-512 form skipped: this build (-DOC_AVX512=OFF) or processor has no AVX-512 rows; "
                    "the AVX2 form and the member are compared.\n");
    int differing = 0, matched = 0;
    std::printf("%-72s %8s %8s %8s | %6s %6s %6s %s | %6s\n", "case", "512 ms", "AVX2 ms", "member", "512/2",
                "q1", "q3", "verdict  ", "member/2");
    for (const Case& c : Cases()) {
        if (!filter.empty() && c.name.find(filter) == std::string::npos) continue;
        ++matched;
        bench::Running() = c.name;
        const bool has512 = static_cast<bool>(c.work[0]);
        const auto runs = [&](int k) { return k != 0 || has512; };
        Images images(c.w, c.h, c.source, c.canvas);
        // The work checked: every contender on the same canvas.
        std::array<std::vector<uint32_t>, kContenders> results;
        for (int k = 0; k < kContenders; ++k) {
            if (!runs(k)) continue;
            images.Reset();
            c.work[k](images);
            results[k] = images.Rows();
        }
        bool same = true;
        for (int k = 0; k < kContenders; ++k) {
            if (!runs(k) || results[k] == results[1]) continue;
            const auto at = std::mismatch(results[k].begin(), results[k].end(), results[1].begin());
            std::fflush(stdout);
            std::fprintf(stderr, "FAILED %s: the %s and the AVX2 form differ at pixel %zu: 0x%08X and 0x%08X\n",
                         c.name.c_str(), kContenderNames[k], static_cast<size_t>(at.first - results[k].begin()),
                         *at.first, *at.second);
            same = false;
        }
        if (!same) {
            ++differing;
            continue;
        }
        // About a tenth of a second of each a round, at least two calls.
        const int32_t callsPerRound =
            calls != 0 ? calls : std::max(2, static_cast<int32_t>(2e7 / (double(c.w) * c.h)));
        using Clock = std::chrono::steady_clock;
        const auto timed = [&](const Work& work) {
            images.Reset();
            const auto t0 = Clock::now();
            work(images);
            benchmark::ClobberMemory();
            return std::chrono::duration<double>(Clock::now() - t0).count();
        };
        std::array<std::vector<double>, kContenders> ratios;
        std::array<double, kContenders> total{};
        int first = 0;
        for (int r = 0; r < rounds; ++r) {
            std::array<double, kContenders> seconds{};
            for (int32_t call = 0; call < callsPerRound; ++call) {
                for (int k = 0; k < kContenders; ++k) {
                    const int which = (first + k) % kContenders;
                    if (runs(which)) seconds[which] += timed(c.work[which]);
                }
                first = (first + 1) % kContenders;
            }
            for (int k = 0; k < kContenders; ++k) {
                ratios[k].push_back(seconds[k] / seconds[1]);
                total[k] += seconds[k];
            }
        }
        const double perCall = 1e3 / (double(rounds) * callsPerRound);
        const char* memberNote = Quantile(ratios[2], 0.25) > 1.02 ? " member slower" : "";
        if (!has512) {
            std::printf("%-72s %8s %8.3f %8.3f | %6s %6s %6s %s | %6.3f%s\n", c.name.c_str(), "-", total[1] * perCall,
                        total[2] * perCall, "-", "-", "-", "skipped  ", Quantile(ratios[2], 0.5), memberNote);
            std::fflush(stdout);
            continue;
        }
        const double q1 = Quantile(ratios[0], 0.25), q3 = Quantile(ratios[0], 0.75);
        const char* verdict = q3 < 0.98 ? "512 wins " : q1 > 1.02 ? "512 loses" : "even     ";
        std::printf("%-72s %8.3f %8.3f %8.3f | %6.3f %6.3f %6.3f %s | %6.3f%s\n", c.name.c_str(), total[0] * perCall,
                    total[1] * perCall, total[2] * perCall, Quantile(ratios[0], 0.5), q1, q3, verdict,
                    Quantile(ratios[2], 0.5), memberNote);
        std::fflush(stdout);
    }
    if (matched == 0) {
        std::fprintf(stderr, "no case matches \"%s\"\n", filter.c_str());
        return 1;
    }
    if (differing != 0) {
        std::fprintf(stderr, "%d case(s) where the results differ\n", differing);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return bench::Guarded([&] { return Run(argc, argv); });
}
