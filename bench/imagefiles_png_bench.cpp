// PNG saving of a 2048 x 2048 photo-like image with alpha: our encoder into
// memory, the whole save (encoder + atomic file replace), and decoding the
// result. ImageMagick's `convert` at the same zlib level (-quality 65: level 6,
// adaptive filters) is timed once before the loop, start-up and reading its raw
// input included, and shown as counters beside ours.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "imagefiles/GdiPlus.h"
#include "platform/Utf8.h"
#include "platform/image/ImageCodec.h"

namespace {

// 2048 x 2048 is 4,194,304 pixels, 16 MiB at 4 bytes each.
constexpr int32_t kSide = 2048;

// Gradients with mild noise, and an alpha ramp with a transparent corner.
const std::vector<uint32_t>& PhotoLike() {
    // Built once, on the first call, and shared by every benchmark. The fixed seed gives the same
    // pixels on every run, so output sizes compare across runs.
    static const std::vector<uint32_t> pixels = [] {
        std::vector<uint32_t> p(size_t(kSide) * kSide);
        std::mt19937 rng(1);
        for (int32_t y = 0; y < kSide; ++y) {
            for (int32_t x = 0; x < kSide; ++x) {
                // Noise from 0 to 7, added to each channel.
                const uint32_t n = rng() & 7;
                // Each channel ramps to 255 across the image: x >> 3 reaches 255 at x = 2047, and
                // (x + y) >> 4 reaches 4094 >> 4 = 255. The & 0xFF wraps values that the noise
                // pushes past 255, so 255 + 7 = 262 becomes 6.
                const uint32_t r = ((x >> 3) + n) & 0xFF, g = ((y >> 3) + n) & 0xFF, b = (((x + y) >> 4) + n) & 0xFF;
                // Alpha is 0 in the top-left 256 x 256 block. Elsewhere it falls with y, from 255
                // at y = 0 to 255 - 127 = 128 at y = 2047.
                const uint32_t a = x < 256 && y < 256 ? 0 : 255 - (y >> 4);
                // Packed with alpha in the top byte and blue in the low byte.
                p[size_t(y) * kSide + x] = a << 24 | r << 16 | g << 8 | b;
            }
        }
        return p;
    }();
    return pixels;
}

// A scratch file's path in the temporary folder; without that folder the
// program ends (bench::Abandon).
std::string Scratch(const char* name) {
    std::string why;
    const std::string folder = bench::TempFolder(why);
    if (folder.empty()) bench::Abandon(why);
    return folder + "/" + name;
}

// Describes the cached image in place, with no copy: rows of 8,192 bytes that point into the
// static vector, which lives until the program ends.
platform::PixelRows Rows() {
    platform::PixelRows rows;
    rows.firstRow = PhotoLike().data();
    rows.width = rows.height = kSide;
    rows.stride = ptrdiff_t(kSide) * 4;
    return rows;
}

void BM_EncodePngLevel6(benchmark::State& state) {
    std::vector<uint8_t> out;
    for (auto _ : state) {
        if (!platform::EncodePng(Rows(), 6, out)) {
            bench::Fail(state, "encode failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    // The byte count is that of the last encode; kIsRate turns the total pixels into a rate per
    // second.
    state.counters["bytes"] = double(out.size());
    state.counters["Mpixel/s"] = benchmark::Counter(double(kSide) * kSide / 1e6 * double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EncodePngLevel6)->Unit(benchmark::kMillisecond);

void BM_SavePng32VersusConvert(benchmark::State& state) {
    // ImageMagick once, outside the loop.
    const std::string raw = Scratch("oc-png-bench.rgba");
    const std::string theirs = Scratch("oc-png-bench-convert.png");
    double convertMs = -1, convertBytes = -1;
    // Probes the shell for convert. Without it, the convert counters stay at -1.
    if (std::system("command -v convert >/dev/null 2>&1") == 0) {
        if (FILE* f = std::fopen(raw.c_str(), "wb")) {
            for (uint32_t p : PhotoLike()) {
                // Reorders each packed pixel into R, G, B, A bytes, the layout that convert's
                // rgba: input reads.
                const unsigned char rgba[4] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)};
                std::fwrite(rgba, 1, 4, f);
            }
            std::fclose(f);
            const std::string command = "convert -size 2048x2048 -depth 8 rgba:'" + raw + "' -quality 65 '" + theirs + "'";
            // The time covers the whole system call, including the process start-up and the
            // reading of the raw file.
            const auto start = std::chrono::steady_clock::now();
            if (std::system(command.c_str()) == 0) {
                convertMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                convertBytes = double(std::filesystem::file_size(theirs));
            }
        }
    }
    const std::string ours = Scratch("oc-png-bench-ours.png");
    std::u16string path;
    platform::Utf8ToUtf16(ours.data(), ours.size(), path);
    for (auto _ : state) {
        // Every iteration saves over the same file.
        if (!GDIPlusDLL::SavePng32(path.c_str(), PhotoLike().data(), kSide, kSide)) {
            bench::Fail(state, "save failed");
            break;
        }
    }
    std::error_code sizeError;
    state.counters["bytes"] = double(std::filesystem::file_size(ours, sizeError));
    // The file saved must read back as the image.
    platform::DecodedPixels saved;
    std::vector<uint8_t> bytes;
    // Reads the saved file in 64 KiB chunks. If it does not open, bytes stays empty and the decode
    // check below fails.
    if (FILE* f = std::fopen(ours.c_str(), "rb")) {
        uint8_t chunk[65536];
        for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + got);
        std::fclose(f);
    }
    // Checked only when the loop itself did not fail, and only against the width and height.
    if (!state.error_occurred() && (!platform::DecodeImage(bytes.data(), bytes.size(), saved) ||
                                    saved.width != kSide || saved.height != kSide))
        bench::Fail(state, "the saved file does not read back as the image");
    state.counters["convert_ms"] = convertMs;
    state.counters["convert_bytes"] = convertBytes;
    // Each removal ignores its error, so a file that was never made, such as convert's output when
    // convert is absent, is no problem.
    std::error_code error;
    std::filesystem::remove(raw, error);
    std::filesystem::remove(theirs, error);
    std::filesystem::remove(ours, error);
}
BENCHMARK(BM_SavePng32VersusConvert)->Unit(benchmark::kMillisecond);

void BM_DecodePng(benchmark::State& state) {
    std::vector<uint8_t> file;
    // Encodes once, outside the timed loop, so only decoding is timed.
    if (!platform::EncodePng(Rows(), 6, file)) return bench::Fail(state, "encode failed");
    platform::DecodedPixels image;
    for (auto _ : state) {
        if (!platform::DecodeImage(file.data(), file.size(), image) || image.width != kSide || image.height != kSide) {
            bench::Fail(state, "decode failed");
            break;
        }
        benchmark::DoNotOptimize(image.pixels.get());
    }
    // Compares the middle row, row 1024 (8,192 bytes), with the source, which requires the decoder
    // to give pixels in the same packing as PhotoLike.
    if (!state.error_occurred() && std::memcmp(image.Row(kSide / 2), PhotoLike().data() + size_t(kSide / 2) * kSide,
                                               size_t(kSide) * 4) != 0)
        bench::Fail(state, "the decoded pixels differ from the image encoded");
    state.counters["Mpixel/s"] = benchmark::Counter(double(kSide) * kSide / 1e6 * double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodePng)->Unit(benchmark::kMillisecond);

}  // namespace

OC_BENCH_MAIN();
