// The animated WebP export: 60 frames of 1920 x 1080 cut out of a sprite
// sheet (a 16-pixel pan across a 2864 x 1080 canvas of flat shapes over
// gradients, as drawn artwork looks), against libwebp's own img2webp
// -lossless on the same frames as PAM files. Ours is the whole export
// (drawing every frame, encoding, assembling, the atomic file write) in this
// thread's processor time; img2webp's is the child process's processor time,
// reading its 60 input files included. Both encode every frame losslessly
// with the library's default animation settings, so the ratios should sit
// near 1: the aim is that the frame drawing and the file write add little
// (time ratio below 1.1) and the file is no larger (size ratio near 1). The
// img2webp row is skipped when it is not installed.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/TimeInTurns.h"
#include "imagefiles/ImageFiles.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/Sprite.h"

namespace {

constexpr int32_t kFrames = 60;
constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int32_t kStep = 16;
constexpr int32_t kDurationMs = 32;

// Gradient sky and ground with flat discs and bars: long runs and repeated
// colours, the content lossless WebP meets in sprite sheets.
void PaintArtwork(CSprite& s) {
    const int32_t w = s.GetWidth(), h = s.GetHeight();
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint32_t p = y < h * 2 / 3 ? 0xFF000000u | uint32_t(40 + y / 8) << 16 | uint32_t(90 + y / 10) << 8 | 220u
                                       : 0xFF000000u | uint32_t(60 + (x / 64) % 4 * 10) << 16 | 140u << 8 | 40u;
            const int32_t cx = x % 300 - 150, cy = y % 270 - 135;
            if (cx * cx + cy * cy < 70 * 70) p = 0xFF000000u | uint32_t((x / 300 * 37) & 0xFF) << 16 | 0x30C0u;
            if ((x / 40 + y / 90) % 17 == 0) p = 0xFFF0E0D0u;
            *s.PixelAt(x, y) = p;
        }
    }
}

using bench::ChildSeconds;
using bench::ThreadSeconds;

class Fixture {
public:
    Fixture() {
        folder = bench::MakeScratchFolder("oc-anim-bench");
        if (!canvas.Create(kWidth + (kFrames - 1) * kStep, kHeight, false)) bench::Abandon("no canvas");
        PaintArtwork(canvas);
        sheet.sourceWidth = sheet.outputWidth = kWidth;
        sheet.sourceHeight = sheet.outputHeight = kHeight;
        sheet.moveX = kStep;
        sheet.frameCount = kFrames;
        sheet.frameDuration = kDurationMs;
    }
    ~Fixture() {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    // The frames as PAM files and img2webp's argument list (made once).
    const std::string& Img2WebPArguments() {
        if (!arguments.empty()) return arguments;
        std::string row(size_t(kWidth) * 4, '\0');
        for (int32_t i = 0; i < kFrames; ++i) {
            const std::string path = folder + "/frame" + std::to_string(i) + ".pam";
            FILE* f = std::fopen(path.c_str(), "wb");
            if (f == nullptr) bench::Abandon("cannot write " + path);
            std::fprintf(f, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", kWidth,
                         kHeight);
            for (int32_t y = 0; y < kHeight; ++y) {
                const uint32_t* pixels = canvas.PixelAt(i * kStep, y);
                for (int32_t x = 0; x < kWidth; ++x) {
                    row[size_t(x) * 4 + 0] = char(pixels[x] >> 16);
                    row[size_t(x) * 4 + 1] = char(pixels[x] >> 8);
                    row[size_t(x) * 4 + 2] = char(pixels[x]);
                    row[size_t(x) * 4 + 3] = char(pixels[x] >> 24);
                }
                if (std::fwrite(row.data(), 1, row.size(), f) != row.size()) bench::Abandon("cannot write " + path);
            }
            if (std::fclose(f) != 0) bench::Abandon("cannot write " + path);
            arguments += " '" + path + "'";
        }
        return arguments;
    }

    CSprite canvas;
    AnimatedWebPSheet sheet;
    std::string folder;
    std::string arguments;
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// Our export and img2webp in turn, each once per iteration.
void BM_AnimatedWebP_AgainstImg2WebP(benchmark::State& state) {
    Fixture& fx = Shared();
    if (std::system("command -v img2webp >/dev/null 2>&1") != 0) {
        bench::Skip(state, "img2webp is not installed");
        return;
    }
    const std::string ours = fx.folder + "/ours.webp";
    const std::string theirs = fx.folder + "/img2webp.webp";
    const std::string command = "img2webp -lossless -d " + std::to_string(kDurationMs) + fx.Img2WebPArguments() +
                                " -o '" + theirs + "' >/dev/null 2>&1";
    double oursSeconds = 0, theirsSeconds = 0;
    bool oursFirst = true;
    const auto runOurs = [&] {
        const double start = ThreadSeconds();
        if (SaveAnimatedWebPFile(fx.canvas, fx.sheet, ours.c_str()) != AnimatedWebPStatus::kOk)
            bench::Fail(state, "SaveAnimatedWebPFile failed");
        oursSeconds += ThreadSeconds() - start;
    };
    const auto runTheirs = [&] {
        const double start = ChildSeconds();
        if (std::system(command.c_str()) != 0) bench::Fail(state, "img2webp failed");
        theirsSeconds += ChildSeconds() - start;
    };
    for (auto _ : state) {
        const double oursBefore = oursSeconds;
        if (oursFirst) {
            runOurs();
            runTheirs();
        } else {
            runTheirs();
            runOurs();
        }
        oursFirst = !oursFirst;
        state.SetIterationTime(oursSeconds - oursBefore);
        if (state.error_occurred()) break;
    }
    // No ratios, and no aims, from a run whose export or reference failed.
    if (state.error_occurred()) return;
    const double n = double(state.iterations());
    std::error_code error;
    const double oursBytes = double(std::filesystem::file_size(ours, error));
    const double theirBytes = double(std::filesystem::file_size(theirs, error));
    state.counters["ours_s"] = oursSeconds / n;
    state.counters["img2webp_s"] = theirsSeconds / n;
    state.counters["time_ratio"] = oursSeconds / theirsSeconds;
    state.counters["size_ratio"] = oursBytes / theirBytes;
    std::printf("animated WebP, %d frames of %d x %d: ours %.2f s, img2webp %.2f s (time ratio %.3f, aim < 1.1); "
                "%.0f bytes against %.0f (size ratio %.3f, aim <= 1.02)\n",
                kFrames, kWidth, kHeight, oursSeconds / n, theirsSeconds / n, oursSeconds / theirsSeconds,
                oursBytes, theirBytes, oursBytes / theirBytes);
}

// Our export alone (for runs without img2webp).
void BM_SaveAnimatedWebPFile(benchmark::State& state) {
    Fixture& fx = Shared();
    const std::string ours = fx.folder + "/alone.webp";
    for (auto _ : state) {
        const double start = ThreadSeconds();
        if (SaveAnimatedWebPFile(fx.canvas, fx.sheet, ours.c_str()) != AnimatedWebPStatus::kOk) {
            bench::Fail(state, "SaveAnimatedWebPFile failed");
            break;
        }
        state.SetIterationTime(ThreadSeconds() - start);
    }
    std::error_code error;
    state.counters["bytes"] = double(std::filesystem::file_size(ours, error));
}

BENCHMARK(BM_AnimatedWebP_AgainstImg2WebP)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_SaveAnimatedWebPFile)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

}  // namespace

OC_BENCH_MAIN();
