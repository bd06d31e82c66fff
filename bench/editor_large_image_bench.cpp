// A large PNG dropped on the editor and picked, against decoding it alone.
//   DecodePng         the platform codec reads the file and decodes it into a
//                     block of its own: the reference, the least any showing
//                     of the picture can cost.
//   DropAndFirstDraw  what the drop and the pick do in the editor, on the
//                     scene at 1920 x 1080 (draw area 1720 x 1010): the file
//                     read into a sprite (the drop reads it to know it is an
//                     image), the image-link object made with it, recorded
//                     and listed (SC_Main::AddDroppedImage), the object picked
//                     into the factor list and the first frame that draws it.
//                     Aim: no more than 2 x the decode (of_decode below 2).
// Timed in turns, each iteration both. The picture is SIDE x SIDE pixels of
// opaque colour bands, SIDE 4000 by default; OC_BENCH_IMAGE_SIDE sets another
// (e.g. 12000, a 576 MB picture: expect seconds per iteration).
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/EditorBenchSupport.h"
#include "bench/TimeInTurns.h"
#include "imagefiles/ImageFiles.h"
#include "platform/image/ImageCodec.h"

namespace {

int32_t Side() {
    const char* text = std::getenv("OC_BENCH_IMAGE_SIDE");
    const int32_t side = text != nullptr ? std::atoi(text) : 4000;
    return side >= 16 && side < 16384 ? side : 4000;
}

void PutBig32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(v >> shift));
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
    PutBig32(out, uint32_t(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    PutBig32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

// An 8-bit RGBA PNG of side x side in four horizontal colour bands, written
// straight through zlib (the encoder's filters would take longer than the
// benchmark at 12000).
bool WritePng(const std::string& path, int32_t side) {
    static const uint8_t kBands[4][4] = {{200, 40, 40, 255}, {40, 200, 40, 255}, {40, 40, 200, 255}, {200, 200, 40, 255}};
    z_stream z{};
    if (deflateInit(&z, 1) != Z_OK) return false;
    std::string idat;
    std::vector<uint8_t> row(size_t(side) * 4 + 1), out(1 << 20);
    for (int32_t y = 0; y < side; ++y) {
        const uint8_t* colour = kBands[size_t(y) * 4 / size_t(side)];
        row[0] = 0;
        for (int32_t x = 0; x < side; ++x)
            for (int c = 0; c < 4; ++c) row[1 + size_t(x) * 4 + size_t(c)] = colour[c];
        z.next_in = row.data();
        z.avail_in = uInt(row.size());
        const int flush = y + 1 == side ? Z_FINISH : Z_NO_FLUSH;
        int result = Z_OK;
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            result = deflate(&z, flush);
            idat.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
    }
    deflateEnd(&z);
    std::string png("\x89PNG\r\n\x1a\n", 8), header;
    PutBig32(header, uint32_t(side));
    PutBig32(header, uint32_t(side));
    header += std::string("\x08\x06\x00\x00\x00", 5);
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", idat);
    PutChunk(png, "IEND", "");
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    return std::fclose(f) == 0 && written;
}

// The picture, written once per process and removed when it ends.
struct Picture {
    std::string path;
    int32_t side = Side();
    bool ok = false;
    std::string why = "the picture was not written";
    Picture() {
        const std::string folder = bench::TempFolder(why);
        if (folder.empty()) return;
        path = folder + "/oc-large-image-bench-" + std::to_string(getpid()) + ".png";
        ok = WritePng(path, side);
    }
    ~Picture() {
        std::error_code error;
        if (!path.empty()) std::filesystem::remove(path, error);
    }
};

void BM_DropAndFirstDraw(benchmark::State& state) {
    static Picture picture;
    benchsupport::Editor editor;
    SC_Main& scene = *editor.scene;
    const std::string definition = "LinkPath(\"" + picture.path + "\")";
    bool shown = true;
    double decodeSeconds = 0, dropSeconds = 0;
    bench::TimeInTurns(
        state,
        [&] {
            // Untimed: the previous drop's object goes, the view back on "Master".
            if (QDXObject* old = scene.document.FindObject("Large"); old != nullptr) {
                scene.LetGoOfObject(old);
                scene.document.DeleteObject("Large");
                scene.Update();
            }
        },
        [&] {
            platform::DecodedPixels decoded;
            shown &= platform::DecodeImageFile(picture.path.c_str(), decoded);
        },
        [&] {
            CSprite image;
            shown &= LoadImageFile(picture.path.c_str(), image);
            shown &= scene.AddDroppedImage("Large", definition.c_str(), std::move(image));
            QDXObject* object = scene.document.FindObject("Large");
            shown &= object != nullptr;
            if (object == nullptr) return;
            scene.factorWnd.AttachObject(object);
            scene.Update();
            shown &= scene.drawWnd.GetShownObject() == object && scene.drawWnd.errorText.IsEmpty();
        },
        decodeSeconds, dropSeconds);
    if (!picture.ok)
        bench::Fail(state, picture.why);
    else if (!editor.ok || !shown)
        bench::Fail(state, "the picture was not dropped or shown");
    const double n = double(state.iterations());
    state.counters["side"] = picture.side;
    state.counters["decode_ms"] = decodeSeconds / n * 1e3;
    state.counters["drop_draw_ms"] = dropSeconds / n * 1e3;
    state.counters["of_decode"] = dropSeconds / decodeSeconds;
    state.counters["aim"] = 2.0;
}
BENCHMARK(BM_DropAndFirstDraw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

OC_BENCH_MAIN();
