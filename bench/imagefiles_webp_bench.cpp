// Saving a 2048 x 2048 sprite as WebP against libwebp's own cwebp with the
// same settings (lossless: quality 70, method 4, exact; lossy: the default
// preset at quality 75). Every row's time is processor time, so that a busy
// machine does not decide the comparison: ours is this thread's (EncodeWebP:
// import and encoding; SaveWebPFile: the same plus the file write), cwebp's is
// the child process's less the time it reports for reading its input. Sizes
// are reported as counters. The cwebp rows are skipped without cwebp.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/TimeInTurns.h"
#include "foundation/containers/MemoryBlock.h"
#include "imagefiles/ImageFiles.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/Sprite.h"

namespace {

// The sprite is 2048 x 2048, the size used in the comparison.
constexpr int32_t kSide = 2048;

// Smooth gradients with mild noise and a soft alpha edge: photo-like content.
void PaintPhotoLike(CSprite& s) {
    // A fixed seed gives the same pixels on every run.
    std::mt19937 rng(1);
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            // n is the noise, in 0..11.
            const uint32_t n = rng() % 12;
            // Channels wrap instead of saturating. At x = 2040, 255 + n with n = 3 gives 258 &
            // 0xFF = 2.
            const uint32_t r = (uint32_t(x) / 8 + n) & 0xFF;
            const uint32_t g = (uint32_t(y) / 8 + n) & 0xFF;
            const uint32_t b = (uint32_t(x + y) / 16 + n * 2) & 0xFF;
            // Alpha ramps 0..255 across the first 256 columns and is opaque elsewhere.
            const uint32_t a = x < 256 ? uint32_t(x) : 255u;
            *s.PixelAt(x, y) = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
}

// Owns the sprite and a PAM copy of it in a scratch folder; the destructor deletes the folder.
class Fixture {
public:
    Fixture() {
        if (!bench::StartAsTheProgramDoes()) std::exit(1);
        folder = bench::MakeScratchFolder("oc-webp-bench");
        if (!sprite.Create(kSide, kSide, false)) bench::Abandon("no sprite");
        PaintPhotoLike(sprite);
        // The same pixels as a PAM file for cwebp.
        pam = folder + "/in.pam";
        FILE* f = std::fopen(pam.c_str(), "wb");
        if (f == nullptr) bench::Abandon("cannot write " + pam);
        std::fprintf(f, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", kSide, kSide);
        std::string row(size_t(kSide) * 4, '\0');
        for (int32_t y = 0; y < kSide; ++y) {
            for (int32_t x = 0; x < kSide; ++x) {
                const uint32_t p = *sprite.PixelAt(x, y);
                // Reorders each ARGB word into the R, G, B, A bytes that RGB_ALPHA expects; the
                // char conversion keeps the low 8 bits.
                row[size_t(x) * 4 + 0] = char(p >> 16);
                row[size_t(x) * 4 + 1] = char(p >> 8);
                row[size_t(x) * 4 + 2] = char(p);
                row[size_t(x) * 4 + 3] = char(p >> 24);
            }
            if (std::fwrite(row.data(), 1, row.size(), f) != row.size()) bench::Abandon("cannot write " + pam);
        }
        // fclose is checked because buffered write errors can first show up there.
        if (std::fclose(f) != 0) bench::Abandon("cannot write " + pam);
    }
    ~Fixture() {
        std::error_code error;
        // The error_code overload reports failure instead of throwing during destruction.
        std::filesystem::remove_all(folder, error);
    }

    CSprite sprite;
    std::string folder;
    std::string pam;
};

using bench::ChildSeconds;
using bench::ThreadSeconds;

// Built on first use and destroyed at program exit, which removes the scratch folder.
Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// The output file is overwritten on every iteration. With manual time, the thread's processor time
// replaces wall time.
void SaveOurs(benchmark::State& state, float quality) {
    Fixture& fx = Shared();
    const std::string out = fx.folder + "/ours.webp";
    for (auto _ : state) {
        const double start = ThreadSeconds();
        if (!SaveWebPFile(fx.sprite, out.c_str(), quality)) {
            bench::Fail(state, "SaveWebPFile failed");
            break;
        }
        state.SetIterationTime(ThreadSeconds() - start);
    }
    std::error_code error;
    state.counters["bytes"] = double(std::filesystem::file_size(out, error));
}

void SaveCwebp(benchmark::State& state, const char* options) {
    Fixture& fx = Shared();
    // The shell reports whether cwebp is on the path. If not, the row is skipped rather than
    // failed.
    if (std::system("command -v cwebp >/dev/null 2>&1") != 0) {
        bench::Skip(state, "cwebp is not installed");
        return;
    }
    const std::string out = fx.folder + "/cwebp.webp";
    // -v makes cwebp print its timings, and 2>&1 routes them into the pipe.
    const std::string command = "cwebp -v " + std::string(options) + " '" + fx.pam + "' -o '" + out + "' 2>&1";
    for (auto _ : state) {
        // pclose waits for the child, so the child processor time includes cwebp, and the shell
        // that runs it, once the pipe closes.
        const double start = ChildSeconds();
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) {
            bench::Fail(state, "cannot run cwebp");
            return;
        }
        std::string text;
        char chunk[4096];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, got);
        const int status = pclose(pipe);
        const double used = ChildSeconds() - start;
        const size_t at = text.find("Time to read input:");
        if (status != 0 || at == std::string::npos) {
            bench::Fail(state, "cwebp failed or printed no reading time: " + text);
            return;
        }
        // 19 is the length of "Time to read input:". atof reads the seconds that follow, which are
        // subtracted so that only encoding and writing are counted.
        state.SetIterationTime(used - std::atof(text.c_str() + at + 19));
    }
    std::error_code error;
    state.counters["bytes"] = double(std::filesystem::file_size(out, error));
}

// Encodes to memory with no file write. An empty result also counts as failure.
void EncodeOurs(benchmark::State& state, float quality) {
    Fixture& fx = Shared();
    uint32_t bytes = 0;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        CMemoryBlock<unsigned char> out;
        if (!EncodeWebP(fx.sprite, out, quality) || out.GetCount() == 0) {
            bench::Fail(state, "EncodeWebP failed");
            break;
        }
        bytes = out.GetCount();
        state.SetIterationTime(ThreadSeconds() - start);
    }
    state.counters["bytes"] = double(bytes);
}

void BM_EncodeWebP_Lossless(benchmark::State& state) { EncodeOurs(state, kWebPLossless); }
void BM_SaveWebPFile_Lossless(benchmark::State& state) { SaveOurs(state, kWebPLossless); }
// These are the same settings as the lossless row in the description.
void BM_Cwebp_Lossless(benchmark::State& state) { SaveCwebp(state, "-lossless -q 70 -m 4 -exact"); }
void BM_EncodeWebP_Q75(benchmark::State& state) { EncodeOurs(state, 75.0f); }
void BM_SaveWebPFile_Q75(benchmark::State& state) { SaveOurs(state, 75.0f); }
void BM_Cwebp_Q75(benchmark::State& state) { SaveCwebp(state, "-q 75 -m 4"); }

// Iteration counts are fixed: 4 for the slower lossless rows and 8 for the lossy ones.
BENCHMARK(BM_EncodeWebP_Lossless)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);
BENCHMARK(BM_SaveWebPFile_Lossless)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);
BENCHMARK(BM_Cwebp_Lossless)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);
BENCHMARK(BM_EncodeWebP_Q75)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);
BENCHMARK(BM_SaveWebPFile_Q75)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);
BENCHMARK(BM_Cwebp_Q75)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

}  // namespace

OC_BENCH_MAIN();
