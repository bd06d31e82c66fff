// Mapping-matrix draws over a 1024 x 1024 destination from a 1024 x 1024
// source of random pixels:
//   XY18Pos        an affine map (rotation 30 degrees, scale 0.8, moved): the
//                  shape and level affine factors run
//   XY18PosTiling  the same, tiling
//   XY42Full       every XY column and the alpha and colour rows
//   RA12Pos        a swirl: source angle = angle + D / 8, radius x 0.9
//   RA42Full       every radius/angle column, alpha and colour rows
// each into a scratch sprite (every pixel overwritten). Mpixel/s is the
// kernel alone.
//
// Against OpenCV's cv::remap (INTER_NEAREST, single-threaded) with maps built
// beforehand, untimed, from the positions our kernel fetches (a source whose
// pixels code their own position, drawn once), so both fetch the same pixels;
// outside the source cv::remap writes 0 (BORDER_CONSTANT) or wraps
// (BORDER_WRAP for the tiling case). speed_vs_opencv = OpenCV time / kernel
// time. cv::remap only moves pixels: for the Full cases our kernel also
// forms the alpha gain and colour offsets per pixel and the comparison shows
// what that costs. The position-only cases must agree pixel for pixel.
// Built only when OpenCV is found (see CMakeLists.txt); otherwise the kernels
// are timed alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/TimeInTurns.h"
#include "raster/filter/MappingMatrix.h"
#include "raster/filter/TrigTables.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/Sprite.h"

#if OC_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int32_t kSide = 1024;
constexpr size_t kPixels = size_t(kSide) * kSide;

enum class Case { XY18Pos, XY18PosTiling, XY42Full, RA12Pos, RA42Full };

struct Draw {
    bool ra;
    bool tiling;
    int32_t count;
    int32_t packed[42];
};

Draw MakeDraw(Case c) {
    int32_t full[42] = {};
    const bool ra = c == Case::RA12Pos || c == Case::RA42Full;
    if (ra) {
        full[1 * 7 + 2] = 0x10000;
        full[2 * 7 + 6] = 0x1000000;
        full[1 * 7 + 0] = 0x2000;  // angle turns with the radius
        if (c == Case::RA42Full) {
            full[0 * 7 + 5] = 0x4000;
            full[0 * 7 + 3] = 0x800;
            full[1 * 7 + 1] = 0x40;
            full[2 * 7 + 0] = 0x1000;
            full[3 * 7 + 2] = 0x8000;
            full[4 * 7 + 4] = 0x4000;
            full[5 * 7 + 6] = 12 * 65536;
        }
    } else {
        const double a = std::numbers::pi / 6, s = 1 / 0.8;
        full[0] = int32_t(std::cos(a) * s * 65536);
        full[1] = int32_t(std::sin(a) * s * 65536);
        full[7] = -full[1];
        full[8] = full[0];
        full[6] = 37 * 65536;
        full[13] = -21 * 65536;
        full[2 * 7 + 6] = 0x1000000;
        if (c == Case::XY42Full) {
            full[0 * 7 + 2] = 0x800;
            full[1 * 7 + 3] = 0x2000;
            full[0 * 7 + 5] = 0x1000;
            full[1 * 7 + 4] = 0x1000;
            full[2 * 7 + 0] = 0x1000;
            full[3 * 7 + 5] = 0x4000;
            full[4 * 7 + 1] = 0x800;
            full[5 * 7 + 6] = -9 * 65536;
        }
    }
    Draw d{ra, c == Case::XY18PosTiling, 0, {}};
    d.count = ra ? MappingMatrix::CompactRA(full, d.packed) : MappingMatrix::CompactXY(full, d.packed);
    return d;
}

void Run(CSprite& dst, const CSprite& src, const Draw& d) {
    const int32_t c = kSide / 2;
    if (d.ra)
        dst.RAMappingMatrixToScratch(0, 0, kSide, kSide, c, c, src, 0, 0, kSide, kSide, c, c, 0, 600, 0.0, 0.9,
                                     d.packed, d.count, 0.0, 2000.0);
    else if (d.tiling)
        dst.XYMappingMatrixToScratchOpt2(0, 0, kSide, kSide, c, c, src, 0, 0, kSide, kSide, c, c, 20, 700, 15.0,
                                         d.packed, d.count);
    else
        dst.XYMappingMatrixToScratch(0, 0, kSide, kSide, c, c, src, 0, 0, kSide, kSide, c, c, 20, 700, 15.0,
                                     d.packed, d.count);
}

struct Frames {
    CSprite source, dest;
    Frames() {
        InitTrigTables();
        if (!source.Create(kSide, kSide, false)) bench::Abandon("no sprite of the size the benchmark draws");
        if (!dest.Create(kSide, kSide, false)) bench::Abandon("no sprite of the size the benchmark draws");
        std::mt19937 rng(1107);
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) *source.PixelAt(x, y) = rng() | 0xFF000000u;
    }
};

void Report(benchmark::State& state, double ours, double theirs) {
    const double n = double(state.iterations());
    state.counters["Mpixel/s"] = ours > 0 ? n * double(kPixels) / ours / 1e6 : 0;
    state.counters["kernel_ms"] = ours / n * 1e3;
    if (theirs > 0) {
        state.counters["opencv_ms"] = theirs / n * 1e3;
        state.counters["speed_vs_opencv"] = theirs / ours;
    }
}

void BM_Mapping(benchmark::State& state, Case c) {
    static Frames f;
    const Draw d = MakeDraw(c);
#if OC_BENCH_OPENCV
    cv::setNumThreads(1);
    // Maps from the positions our kernel fetches: a source coding its own
    // position in 12 + 12 bits, alpha 255 (0 marks "outside").
    CSprite coded;
    if (!coded.Create(kSide, kSide, false)) bench::Abandon("no sprite of the size the benchmark draws");
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) *coded.PixelAt(x, y) = 0xFF000000u | (uint32_t(y) << 12) | uint32_t(x);
    Draw positions = d;
    if (!d.ra) {
        // Position rows only: the same fetch without the colour rows.
        int32_t full[42];
        const auto unpacked = mapping::Unpack(mapping::Basis::XY, d.packed, d.count);
        std::memcpy(full, unpacked.data(), sizeof full);
        for (int i = 14; i < 42; ++i) full[i] = i == 20 ? 0x1000000 : 0;
        full[2 * 7 + 6] = 0x1000000;
        positions.count = MappingMatrix::CompactXY(full, positions.packed);
    } else {
        int32_t full[42];
        const auto unpacked = mapping::Unpack(mapping::Basis::RA, d.packed, d.count);
        std::memcpy(full, unpacked.data(), sizeof full);
        for (int i = 14; i < 42; ++i) full[i] = i == 20 ? 0x1000000 : 0;
        positions.count = MappingMatrix::CompactRA(full, positions.packed);
    }
    Run(f.dest, coded, positions);
    cv::Mat mapX(kSide, kSide, CV_16SC2), mapEmpty;
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            const uint32_t v = *f.dest.PixelAt(x, y);
            cv::Vec2s& m = mapX.at<cv::Vec2s>(y, x);
            if (v == 0) {
                m = cv::Vec2s(-1, -1);
            } else {
                m = cv::Vec2s(short(v & 0xFFF), short((v >> 12) & 0xFFF));
            }
        }
    const cv::Mat src(kSide, kSide, CV_8UC4, f.source.GetPixels(), size_t(f.source.GetStride()) * 4);
    cv::Mat out(kSide, kSide, CV_8UC4);
    const int border = d.tiling ? cv::BORDER_WRAP : cv::BORDER_CONSTANT;
    cv::remap(src, out, mapX, mapEmpty, cv::INTER_NEAREST, border, cv::Scalar(0, 0, 0, 0));
    const bool positionOnly = c == Case::XY18Pos || c == Case::XY18PosTiling || c == Case::RA12Pos;
    if (positionOnly) {
        Run(f.dest, f.source, d);
        if (std::memcmp(out.data, f.dest.GetPixels(), kPixels * 4) != 0) {
            bench::Fail(state, "cv::remap does not fetch the same pixels");
            return;
        }
    }
    double ours = 0, theirs = 0;
    bench::TimeInTurns(
        state, [] {}, [&] { Run(f.dest, f.source, d); },
        [&] { cv::remap(src, out, mapX, mapEmpty, cv::INTER_NEAREST, border, cv::Scalar(0, 0, 0, 0)); }, ours,
        theirs);
    Report(state, ours, theirs);
#else
    double ours = 0;
    std::memset(f.dest.GetPixels(), 0, kPixels * 4);  // what an earlier case drew
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        Run(f.dest, f.source, d);
        benchmark::ClobberMemory();
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    // The destination starts transparent black; a draw that skipped its
    // pixels leaves it so.
    if (!bench::HoldsDrawing(f.dest, 0)) return bench::Fail(state, "the mapping drew nothing");
    Report(state, ours, 0);
#endif
}

void Register() {
    const std::pair<const char*, Case> cases[] = {{"XY18Pos", Case::XY18Pos},
                                                  {"XY18PosTiling", Case::XY18PosTiling},
                                                  {"XY42Full", Case::XY42Full},
                                                  {"RA12Pos", Case::RA12Pos},
                                                  {"RA42Full", Case::RA42Full}};
    for (const auto& [name, c] : cases)
        benchmark::RegisterBenchmark((std::string("Mapping/") + name).c_str(), BM_Mapping, c)
            ->Unit(benchmark::kMillisecond);
}

const int kRegistered = (Register(), 0);

}  // namespace

OC_BENCH_MAIN();
