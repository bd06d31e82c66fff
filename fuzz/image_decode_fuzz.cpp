// libFuzzer target over the PNG, JPEG and BMP decoder (platform::DecodeImage).
//
// Whatever decodes must be a size the program takes (the sprite's size rule)
// and one the input's bytes can describe: above kUnbackedPixels, no format
// reaches more than 8256 pixels a byte (a 1-bit PNG inflating at deflate's
// best ratio). A breach aborts; the sanitizers catch memory faults and
// undefined behaviour, and libFuzzer's -malloc_limit_mb catches a large
// allocation even when the decode then fails. The program sets that limit to
// 500 MB itself unless the command line gives one: no image an input of the
// fuzzer's size can describe needs a tenth of that, while libFuzzer's own
// default (the 2 GB RSS limit) let a 44-byte PNG whose text chunk claimed
// 1.9 GB pass.
//
// Seeds (fuzz/corpus/image_decode/): small files of every PNG colour type and
// depth, interlaced and 16-bit; baseline, progressive, greyscale and CMYK
// JPEG; BMPs of every depth and compression and header; and the hostile files
// that claimed gigapixels.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/image/ImageCodec.h"

namespace {

constexpr uint64_t kMostPixelsPerByte = 8256;

volatile uint32_t g_sink = 0;

constexpr char kMallocLimitFlag[] = "-malloc_limit_mb=";
char g_mallocLimit[] = "-malloc_limit_mb=500";

}  // namespace

// Runs before libFuzzer reads its flags: adds the malloc limit to the
// command line unless it is there already.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp((*argv)[i], kMallocLimitFlag, sizeof kMallocLimitFlag - 1) == 0) return 0;
    }
    static std::vector<char*> arguments;
    arguments.assign(*argv, *argv + *argc);
    arguments.insert(arguments.begin() + 1, g_mallocLimit);
    arguments.push_back(nullptr);
    *argc += 1;
    *argv = arguments.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::DecodedPixels image;
    if (!platform::DecodeImage(data, size, image)) {
        if (image.pixels != nullptr || image.width != 0 || image.height != 0) std::abort();
        return 0;
    }
    const uint64_t width = uint64_t(image.width);
    const uint64_t height = uint64_t(image.height);
    if (image.pixels == nullptr || !platform::IsDecodedSizeAllowed(width, height)) std::abort();
    if (width * height > platform::kUnbackedPixels && width * height > kMostPixelsPerByte * size) std::abort();
    // Every pixel was written: reading them all lets the sanitizers see the block.
    uint32_t any = 0;
    for (uint64_t i = 0, n = width * height; i < n; ++i) any |= image.pixels[i];
    g_sink = any;
    return 0;
}
