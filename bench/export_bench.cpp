// The rasterize dialog's export of a 4096 x 4096 canvas: the writers it calls
// for PNG (GDIPlusDLL::SavePng32) and for lossless WebP (SaveWebPFile at
// quality -1), each against a plain use of the library on the same pixels,
// timed in turns in the same iteration and written to a file of the same
// folder:
//
//   Png           libpng writing the file itself through stdio: the same
//                 zlib level (6) and filter choice (all five, adaptive),
//                 BGRA rows swapped to RGBA by libpng. of_libpng =
//                 ours / libpng.
//   WebPLossless  libwebp with the settings of `cwebp -lossless -exact`
//                 (the default configuration: quality 75, method 4;
//                 lossless, exact), the sprite's BGRA imported, the bytes
//                 written with stdio. of_libwebp = ours / libwebp.
//
//   PngSafe       Png again, with libpng's file made as safely as ours: written
//                 beside the target, synced to the device and renamed over
//                 it. of_libpng_safe = ours / that.
//
// Ours includes the safe replace of the target (a temporary file synced and
// renamed), which the plain references skip: PngSafe shows how much of the
// difference that is. The aim is a ratio of at most 1.1. The sizes of both
// files are printed beside the times.
//
// The canvas is the renderer's: a recipe of a gradient, overlapping
// anti-aliased shapes and strokes with translucent parts, drawn once.
#include <benchmark/benchmark.h>
#include <png.h>
#include <webp/encode.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/TimeInTurns.h"
#include "document/model/QDXCtrl.h"
#include "imagefiles/GdiPlus.h"
#include "imagefiles/ImageFiles.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/Sprite.h"

namespace {

constexpr int32_t kSide = 4096;

class Fixture {
public:
    Fixture() {
        folder = bench::MakeScratchFolder("oc-export-bench");
        // Coordinates of the shapes are in 1/16 pixels.
        const char* recipe =
            "Render(4096,4096,0,array(GradationH(0,0,4096,4096,80ff0000,ff00ff40),"
            "Circle(32768,32768,24000,3366cc,200),Circle(20000,44000,12000,ffcc00,160),"
            "Ellipse(4000,4000,60000,30000,32000,17000,8040c0,120),"
            "Line(0,0,65000,60000,640,cc2222,255),Line(65000,0,0,65000,320,20a040,230),"
            "Box(8000,40000,30000,62000,480,202020,255)))";
        if (!document.AddObjectFromText("Canvas", recipe)) bench::Abandon("the canvas's recipe does not parse");
        CStr_base<64> error;
        if (!document.RenderObject("Canvas", &canvas, false, &error) || canvas == nullptr ||
            canvas->GetWidth() != kSide || canvas->GetHeight() != kSide)
            bench::Abandon(std::string("the canvas does not render: ") + error.GetText());
    }
    ~Fixture() {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    CQDXCtrl document;
    CSprite* canvas = nullptr;
    std::string folder;
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The rows through libpng into an open file; false on any libpng error.
bool LibpngWriteRows(png_structp png, png_infop info, FILE* f, const CSprite& canvas) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(canvas.GetWidth()), png_uint_32(canvas.GetHeight()), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_write_info(png, info);
    png_set_bgr(png);
    for (int32_t y = 0; y < canvas.GetHeight(); ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(canvas.PixelAt(0, y)));
    png_write_end(png, info);
    return true;
}

// libpng on its own: the file through stdio, the settings of our encoder;
// with `safe`, written beside the target, synced and renamed over it.
bool LibpngSave(const CSprite& canvas, const std::string& target, bool safe) {
    const std::string path = safe ? target + ".tmp" : target;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = info != nullptr && LibpngWriteRows(png, info, f, canvas);
    png_destroy_write_struct(&png, &info);
    if (safe) ok = std::fflush(f) == 0 && fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    return ok && (!safe || std::rename(path.c_str(), target.c_str()) == 0);
}

// libwebp with what `cwebp -lossless -exact` sets.
bool LibwebpSave(const CSprite& canvas, const std::string& path) {
    WebPConfig config;
    if (!WebPConfigInit(&config)) return false;
    config.lossless = 1;
    config.exact = 1;
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) return false;
    picture.use_argb = 1;
    picture.width = canvas.GetWidth();
    picture.height = canvas.GetHeight();
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    bool ok = WebPPictureImportBGRA(&picture, reinterpret_cast<const uint8_t*>(canvas.GetPixels()),
                                    canvas.GetStride() * 4) &&
              WebPEncode(&config, &picture);
    WebPPictureFree(&picture);
    if (ok) {
        FILE* f = std::fopen(path.c_str(), "wb");
        ok = f != nullptr && std::fwrite(writer.mem, 1, writer.size, f) == writer.size;
        if (f != nullptr) ok = std::fclose(f) == 0 && ok;
    }
    WebPMemoryWriterClear(&writer);
    return ok;
}

void Report(benchmark::State& state, double ours, double reference, const char* ratio, const std::string& ourFile,
            const std::string& referenceFile) {
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n * 1e3;
    state.counters["ref_ms"] = reference / n * 1e3;
    state.counters[ratio] = ours / reference;
    std::error_code error;
    state.counters["ours_B"] = double(std::filesystem::file_size(ourFile, error));
    state.counters["ref_B"] = double(std::filesystem::file_size(referenceFile, error));
}

void Png(benchmark::State& state, bool safe) {
    Fixture& fx = Shared();
    const std::string ours = fx.folder + "/ours.png";
    const std::string reference = fx.folder + "/libpng.png";
    const std::u16string wide = Wide(ours);
    const CSprite& canvas = *fx.canvas;
    double oursSeconds = 0, referenceSeconds = 0;
    bench::TimeInTurns(
        state, [] {},
        [&] {
            if (!GDIPlusDLL::SavePng32(wide.c_str(), canvas.GetPixels(), kSide, kSide))
                bench::Fail(state, "SavePng32 failed");
        },
        [&] {
            if (!LibpngSave(canvas, reference, safe)) bench::Fail(state, "libpng failed");
        },
        oursSeconds, referenceSeconds);
    Report(state, oursSeconds, referenceSeconds, safe ? "of_libpng_safe" : "of_libpng", ours, reference);
}

void BM_Png(benchmark::State& state) { Png(state, false); }
BENCHMARK(BM_Png)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

void BM_PngSafe(benchmark::State& state) { Png(state, true); }
BENCHMARK(BM_PngSafe)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

void BM_WebPLossless(benchmark::State& state) {
    Fixture& fx = Shared();
    const std::string ours = fx.folder + "/ours.webp";
    const std::string reference = fx.folder + "/libwebp.webp";
    const CSprite& canvas = *fx.canvas;
    double oursSeconds = 0, referenceSeconds = 0;
    bench::TimeInTurns(
        state, [] {},
        [&] {
            if (!SaveWebPFile(canvas, ours.c_str(), kWebPLossless)) bench::Fail(state, "SaveWebPFile failed");
        },
        [&] {
            if (!LibwebpSave(canvas, reference)) bench::Fail(state, "libwebp failed");
        },
        oursSeconds, referenceSeconds);
    Report(state, oursSeconds, referenceSeconds, "of_libwebp", ours, reference);
}
BENCHMARK(BM_WebPLossless)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

OC_BENCH_MAIN();
