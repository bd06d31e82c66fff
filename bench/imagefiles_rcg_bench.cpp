// RCG records against PNG (libpng, zlib level 6) and lossless WebP on the
// same 2048 x 2048 pixels: a photo-like image (smooth colour fields with fine
// noise) and flat art (a few flat colours in shapes). Every benchmark reports
// the coded size in bytes, the size as a share of the 4-byte pixels and the
// speed in megapixels per second, so codecs compare row by row.
#include <benchmark/benchmark.h>
#include <png.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/BenchSupport.h"
#include "imagefiles/rcg/RcgEncoder.h"
#include "imagefiles/rcg/RcgRecord.h"
#include "imagefiles/rcg/RcgStreams.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/Sprite.h"

namespace {

// The images are 2048 x 2048, so kPixels is 4,194,304; it is kept as a double for the rate and
// share arithmetic in Report.
constexpr int32_t kSide = 2048;
constexpr double kPixels = double(kSide) * kSide;

// Mixes a 32-bit value with alternating xor-shifts and multiplications, so neighbouring inputs
// give unrelated outputs; being a pure function of its input, it paints the same pixels on every
// run.
uint32_t Hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// Saturates to 0..255 and drops the fraction: -2.3 gives 0, 300 gives 255, 127.9 gives 127.
uint32_t Clamp(double v) { return v < 0 ? 0u : v > 255 ? 255u : static_cast<uint32_t>(v); }

// Smooth fields of colour with a little sensor-like noise, opaque.
void PaintPhoto(CSprite& s) {
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            // u and v are the pixel position scaled into [0, 1).
            const double u = x / 2048.0, v = y / 2048.0;
            // The low three bits of the hash of the pixel index give 0..7; subtracting 3.5 centres
            // the noise on zero, e.g. bits 101 give 5 - 3.5 = 1.5. The index stays below
            // 4,194,304, so it fits in int32_t.
            const double noise = static_cast<double>(Hash(static_cast<uint32_t>(y * kSide + x)) & 7) - 3.5;
            // Red spans 128 - 90 - 30 - 3.5 = 4.5 up to 251.5, green 6.5 to 213.5 and blue 26.5 to
            // 173.5, so Clamp here only truncates the fraction. Each pixel is packed with alpha
            // 0xFF, red in bits 16..23, green in 8..15 and blue in 0..7.
            const double r = 128 + 90 * std::sin(6.0 * u + 2.0 * v) + 30 * std::sin(23.0 * v) + noise;
            const double g = 110 + 80 * std::sin(4.0 * v - 3.0 * u + 1.0) + 20 * std::cos(31.0 * u) + noise;
            const double b = 100 + 70 * std::cos(5.0 * u * v + 9.0 * v) + noise;
            *s.PixelAt(x, y) = 0xFF000000u | Clamp(r) << 16 | Clamp(g) << 8 | Clamp(b);
        }
}

// Flat art: background, rectangles, discs, outlines and a transparent margin.
void PaintFlat(CSprite& s) {
    // Six opaque colours, all with alpha byte FF; shape k takes entry k % 6.
    static const uint32_t palette[6] = {0xFFE8402Au, 0xFF2A6FE8u, 0xFF30B050u, 0xFFF0C020u, 0xFF202020u, 0xFF9050C0u};
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            // Every pixel starts as the opaque background.
            uint32_t c = 0xFFF6F2EAu;
            // The 64-pixel strips along the left and top edges start fully transparent. Shapes
            // drawn next may still cover them.
            if (x < 64 || y < 64) c = 0x00000000u;
            // The 24 shapes are tested in order for every pixel, so a later shape overwrites an
            // earlier one. At 4,194,304 pixels this is about 100 million tests, which is why
            // painting happens once, outside any timing.
            for (int k = 0; k < 24; ++k) {
                // Hashes of k * 7 + 1, + 2 and + 3 give the centre and radius. Taking them modulo
                // kSide keeps the centres inside the image, and the radius falls in 60..259.
                const int32_t cx = static_cast<int32_t>(Hash(k * 7 + 1) % kSide);
                const int32_t cy = static_cast<int32_t>(Hash(k * 7 + 2) % kSide);
                const int32_t r = 60 + static_cast<int32_t>(Hash(k * 7 + 3) % 200);
                // The squared distance is compared with squared radii, so no square root is taken.
                const int64_t d = int64_t(x - cx) * (x - cx) + int64_t(y - cy) * (y - cy);
                // Even k draws a disc with a 3-pixel black ring. For r = 100, d < 10,000 is the
                // disc and 10,000 <= d < 10,609 is the ring. Odd k draws a rectangle r wide and r
                // / 2 high on each side of the centre.
                if (k % 2 == 0) {
                    if (d < int64_t(r) * r) c = palette[k % 6];
                    if (d >= int64_t(r) * r && d < int64_t(r + 3) * (r + 3)) c = 0xFF000000u;
                } else if (std::abs(x - cx) < r && std::abs(y - cy) < r / 2) {
                    c = palette[k % 6];
                }
            }
            *s.PixelAt(x, y) = c;
        }
}

// Holds both test images for all benchmarks. The constructor aborts the run if setup or either
// sprite fails.
struct Images {
    CSprite photo;
    CSprite flat;
    Images() {
        // Startup is checked before either Create call; the short-circuit skips the sprites if it
        // fails.
        if (!bench::StartAsTheProgramDoes() || !photo.Create(kSide, kSide, false) ||
            !flat.Create(kSide, kSide, false))
            bench::Abandon("no sprites for the images");
        PaintPhoto(photo);
        PaintFlat(flat);
    }
};

// The function-local static is built on first use. Each benchmark calls Image before its timed
// loop, so painting is never timed.
Images& TheImages() {
    static Images images;
    return images;
}

// Zero selects the photo; any other value selects the flat art.
const CSprite& Image(int64_t which) { return which == 0 ? TheImages().photo : TheImages().flat; }

// size_pct divides by the 16,777,216 raw bytes, so a 4,194,304-byte record reports 25. Mpix/s
// multiplies 4.194304 by the iteration count and divides by the elapsed time.
void Report(benchmark::State& state, uint64_t bytes) {
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["size_pct"] = 100.0 * static_cast<double>(bytes) / (kPixels * 4);
    state.counters["Mpix/s"] = benchmark::Counter(kPixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel(state.range(0) == 0 ? "photo" : "flat");
}

// DecodeRcg gets the record's buffer and byte count. A return of 0 is treated as success by every
// caller.
int32_t DecodeRecord(CSprite& sprite, const CMemoryBlock<unsigned char>& record) {
    return DecodeRcg(sprite, record.GetBuffer(), record.GetCount());
}

// range(1) is the coding level. A new record is made every iteration, so its allocation is part of
// the time. Only the last iteration's size is reported.
void RcgEncode(benchmark::State& state) {
    const CSprite& image = Image(state.range(0));
    const int32_t level = static_cast<int32_t>(state.range(1));
    uint64_t bytes = 0;
    for (auto _ : state) {
        CMemoryBlock<unsigned char> record;
        if (!RcgEncodeRecord(record, image, kRcgTypeArgb, level)) {
            bench::Fail(state, "encode failed");
            return;
        }
        bytes = record.GetCount();
        // Keeps the encoded buffer observable so the encode cannot be optimised away.
        benchmark::DoNotOptimize(record.GetBuffer());
    }
    Report(state, bytes);
}

// Encodes once outside the timing. The first decode must match the source byte for byte before any
// speed is measured, so a wrong decoder fails instead of reporting a figure.
void RcgDecode(benchmark::State& state) {
    const CSprite& image = Image(state.range(0));
    CMemoryBlock<unsigned char> record;
    if (!RcgEncodeRecord(record, image, kRcgTypeArgb, static_cast<int32_t>(state.range(1)))) {
        bench::Fail(state, "encode failed");
        return;
    }
    // out starts empty and is filled by DecodeRcg; later iterations decode into the same sprite.
    CSprite out;
    if (DecodeRecord(out, record) != 0 ||
        std::memcmp(out.GetPixels(), image.GetPixels(), static_cast<size_t>(kPixels) * 4) != 0) {
        bench::Fail(state, "decode differs");
        return;
    }
    for (auto _ : state) {
        if (DecodeRecord(out, record) != 0) {
            bench::Fail(state, "decode failed");
            break;
        }
        // Forces the decoded pixels to count as written, so the decode is not dropped.
        benchmark::ClobberMemory();
    }
    Report(state, record.GetCount());
}

// The stream container's unpack alone (levels that write a container).
void RcgUnpack(benchmark::State& state) {
    // A record whose type field lacks kRcgTypeStreamFlag has no stream container to unpack, so
    // that level fails at once.
    const CSprite& image = Image(state.range(0));
    CMemoryBlock<unsigned char> record;
    if (!RcgEncodeRecord(record, image, kRcgTypeArgb, static_cast<int32_t>(state.range(1))) ||
        (RcgGet16(record.GetBuffer() + kRcgOffsetType) & kRcgTypeStreamFlag) == 0) {
        bench::Fail(state, "no container at this level");
        return;
    }
    for (auto _ : state) {
        // The guard is made anew each iteration, so its scope covers exactly one unpack.
        RcgScratchGuard scratch;
        uint32_t innerSize = 0;
        // The unpack writes into the shared record block. A zero inner size counts as failure, as
        // does a non-zero return.
        if (RcgUnpackStreams(RcgSharedRecordBlock(), innerSize, record.GetBuffer(), record.GetCount()) != 0 ||
            innerSize == 0) {
            bench::Fail(state, "unpack failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    Report(state, record.GetCount());
}

// --- libpng, 8-bit RGBA from the BGRA words, zlib level 6 ---

struct PngBuffer {
    // libpng appends to bytes when writing. When reading, it consumes them from the read cursor.
    std::vector<uint8_t> bytes;
    size_t read = 0;
};

// libpng calls this with each piece of coded output, and the piece is appended to the vector given
// to png_set_write_fn.
void PngWrite(png_structp png, png_bytep data, png_size_t n) {
    auto* b = static_cast<PngBuffer*>(png_get_io_ptr(png));
    b->bytes.insert(b->bytes.end(), data, data + n);
}
// Output goes to memory, so there is nothing to flush.
void PngFlush(png_structp) {}
// A request past the end calls png_error, which jumps back to the setjmp in PngDecode and makes it
// return false. The copy below is therefore never made from beyond the data.
void PngRead(png_structp png, png_bytep data, png_size_t n) {
    auto* b = static_cast<PngBuffer*>(png_get_io_ptr(png));
    if (b->read + n > b->bytes.size()) png_error(png, "short");
    std::memcpy(data, b->bytes.data() + b->read, n);
    b->read += n;
}

// Any libpng error jumps back to the setjmp, which frees both structs and returns false.
bool PngEncode(const CSprite& s, PngBuffer& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    // Uses zlib level 6, the level named in the benchmark's description.
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // On a little-endian machine the ARGB words lie in memory as B, G, R, A bytes. png_set_bgr has
    // libpng take them in that order as RGBA, so rows go straight from the sprite with no
    // conversion.
    png_set_bgr(png);
    for (int32_t y = 0; y < kSide; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(s.PixelAt(0, y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Resetting read lets the same coded buffer be decoded again on every iteration. s must already be
// a kSide x kSide sprite, because rows are written straight into it.
bool PngDecode(PngBuffer& in, CSprite& s) {
    in.read = 0;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &in, PngRead);
    png_read_info(png, info);
    // The BGR swap is set before png_read_update_info so that it applies to the rows read below.
    png_set_bgr(png);
    png_read_update_info(png, info);
    for (int32_t y = 0; y < kSide; ++y) png_read_row(png, reinterpret_cast<png_bytep>(s.PixelAt(0, y)), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

void PngEncodeBench(benchmark::State& state) {
    const CSprite& image = Image(state.range(0));
    uint64_t bytes = 0;
    for (auto _ : state) {
        PngBuffer out;
        // Reserving 8 MiB (8u << 20 bytes, half the raw pixels) keeps vector regrowth from
        // dominating the encode time.
        out.bytes.reserve(8u << 20);
        if (!PngEncode(image, out)) {
            bench::Fail(state, "png encode failed");
            return;
        }
        bytes = out.bytes.size();
    }
    Report(state, bytes);
}

// Encodes once, then checks that a full decode reproduces the source before timing decodes only.
void PngDecodeBench(benchmark::State& state) {
    const CSprite& image = Image(state.range(0));
    PngBuffer coded;
    CSprite out;
    if (!PngEncode(image, coded) || !out.Create(kSide, kSide, false) || !PngDecode(coded, out) ||
        std::memcmp(out.GetPixels(), image.GetPixels(), size_t(kPixels) * 4) != 0) {
        bench::Fail(state, "png decode differs");
        return;
    }
    for (auto _ : state) {
        if (!PngDecode(coded, out)) {
            bench::Fail(state, "png decode failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    Report(state, coded.bytes.size());
}

// --- lossless WebP through the simple API ---

void WebpEncodeBench(benchmark::State& state) {
    // The row stride is kSide * 4 = 8,192 bytes. The BGRA variant matches the sprite's in-memory
    // byte order.
    const CSprite& image = Image(state.range(0));
    uint64_t bytes = 0;
    for (auto _ : state) {
        uint8_t* out = nullptr;
        bytes = WebPEncodeLosslessBGRA(reinterpret_cast<const uint8_t*>(image.GetPixels()), kSide, kSide, kSide * 4,
                                       &out);
        // The output is freed before the size is checked, so it is released on both paths. A size
        // of 0 signals failure.
        WebPFree(out);
        if (bytes == 0) {
            bench::Fail(state, "webp encode failed");
            return;
        }
    }
    Report(state, bytes);
}

// Decodes into a sprite made once beforehand. After timing, the last decode is compared with the
// source, unless an error already stopped the run.
void WebpDecodeBench(benchmark::State& state) {
    const CSprite& image = Image(state.range(0));
    uint8_t* coded = nullptr;
    const size_t size = WebPEncodeLosslessBGRA(reinterpret_cast<const uint8_t*>(image.GetPixels()), kSide, kSide,
                                               kSide * 4, &coded);
    CSprite out;
    if (size == 0 || !out.Create(kSide, kSide, false)) {
        WebPFree(coded);
        // Fail returns void, so its result can be returned directly.
        return bench::Fail(state, "webp encode failed");
    }
    uint8_t* target = reinterpret_cast<uint8_t*>(out.GetPixels());
    const size_t targetSize = size_t(kPixels) * 4;
    for (auto _ : state) {
        if (WebPDecodeBGRAInto(coded, size, target, targetSize, kSide * 4) == nullptr) {
            bench::Fail(state, "webp decode failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    WebPFree(coded);
    if (!state.error_occurred() && std::memcmp(out.GetPixels(), image.GetPixels(), targetSize) != 0)
        bench::Fail(state, "webp decode differs");
    Report(state, size);
}

// range(0): 0 photo, 1 flat art; range(1): coding level.
BENCHMARK(RcgEncode)->ArgsProduct({{0, 1}, {0, 1, 2, 3}})->Unit(benchmark::kMillisecond);
// Decoding runs over the same 2 x 4 grid of images and levels as encoding.
BENCHMARK(RcgDecode)->ArgsProduct({{0, 1}, {0, 1, 2, 3}})->Unit(benchmark::kMillisecond);
// Only levels 2 and 3 are listed, because RcgUnpack needs a level that writes a stream container.
BENCHMARK(RcgUnpack)->ArgsProduct({{0, 1}, {2, 3}})->Unit(benchmark::kMillisecond);
// The PNG and WebP rows take only the image argument; Report still reads range(0) for the label.
BENCHMARK(PngEncodeBench)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PngDecodeBench)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(WebpEncodeBench)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(WebpDecodeBench)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

OC_BENCH_MAIN();
