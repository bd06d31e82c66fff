// Animated WebP out of a sprite sheet.
//
// A sheet animation is one canvas and a rectangle that moves by a fixed step
// from frame to frame. Each frame is drawn into one work sprite of the output
// size: cleared to transparent black, then the frame's source rectangle copied
// over it, stretched by nearest neighbour (the stretched copy's clipping
// shrinks the target in proportion where the rectangle leaves the canvas, so
// those parts keep the clear). The work sprite's bytes run B, G, R, A, which
// is what WebPPictureImportBGRA reads, so one picture record is refilled from
// it for every frame and handed to libwebp's animation encoder.
//
// Timing: frame k of the sequence (ping-pong frames counted too) starts at
// k x duration; a closing call without a picture at the end gives the last
// frame its duration. The encoder gets no options and the frames no
// configuration, so the library's defaults apply: endless loop, every frame
// lossless.
//
// The assembled bytes go to the file through the atomic file: a failure at
// any step leaves an existing file as it was.
#include <webp/encode.h>
#include <webp/mux.h>
#include <webp/types.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "foundation/files/AtomicFile.h"
#include "imagefiles/ImageFiles.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/Sprite.h"

namespace animated_webp_writer {

struct EncoderDeleter {
    void operator()(WebPAnimEncoder* encoder) const noexcept { WebPAnimEncoderDelete(encoder); }
};
using EncoderPtr = std::unique_ptr<WebPAnimEncoder, EncoderDeleter>;

// The picture record; freed only once it was initialised.
struct PictureHolder {
    WebPPicture picture;
    bool initialised = false;
    ~PictureHolder() {
        if (initialised) WebPPictureFree(&picture);
    }
};

// The assembled bytes, allocated by the library.
struct AssembledBytes {
    WebPData data;
    AssembledBytes() noexcept { WebPDataInit(&data); }
    ~AssembledBytes() { WebPDataClear(&data); }
    AssembledBytes(const AssembledBytes&) = delete;
    AssembledBytes& operator=(const AssembledBytes&) = delete;
};

// Draws frame `index` of the sheet into the work sprite.
void DrawFrame(CSprite& work, const CSprite& canvas, const AnimatedWebPSheet& sheet, int32_t index) {
    work.FillRect(0, 0, work.GetWidth(), work.GetHeight(), 0);
    const int64_t sx = int64_t(sheet.baseX) + int64_t(index) * sheet.moveX;
    const int64_t sy = int64_t(sheet.baseY) + int64_t(index) * sheet.moveY;
    // A rectangle that misses the canvas draws nothing; one that meets it
    // has coordinates near the canvas, which the copy's clipping handles
    // without overflow.
    if (sx >= canvas.GetWidth() || sy >= canvas.GetHeight() || sx + sheet.sourceWidth <= 0 ||
        sy + sheet.sourceHeight <= 0) {
        return;
    }
    work.DrawCopyStretched(0, 0, work.GetWidth(), work.GetHeight(), canvas, int32_t(sx), int32_t(sy),
                           sheet.sourceWidth, sheet.sourceHeight);
}

// Encodes the whole animation into `bytes`.
AnimatedWebPStatus Assemble(const CSprite& canvas, const AnimatedWebPSheet& sheet, AssembledBytes& bytes) {
    const int32_t width = sheet.outputWidth;
    const int32_t height = sheet.outputHeight;
    if (!IsRasterReady() || width < 1 || height < 1 || !IsSpriteSizeAllowed(width, height))
        return AnimatedWebPStatus::kNoWorkSprite;
    CSprite work;
    try {
        if (!work.Create(width, height, false)) return AnimatedWebPStatus::kNoWorkSprite;
    } catch (const std::bad_alloc&) {
        return AnimatedWebPStatus::kNoWorkSprite;
    }

    // The sequence: 0 .. n-1, then with ping-pong n-2 down to 1. Every
    // timestamp, the closing one included, must fit the library's int.
    const int32_t count = sheet.frameCount;
    if (count < 1 || sheet.frameDuration < 1) return AnimatedWebPStatus::kFrameNotAdded;
    const int64_t sequence = sheet.pingPong && count > 2 ? 2 * int64_t(count) - 2 : count;
    if (sequence * sheet.frameDuration > std::numeric_limits<int>::max()) return AnimatedWebPStatus::kFrameNotAdded;

    EncoderPtr encoder(WebPAnimEncoderNew(width, height, nullptr));
    if (encoder == nullptr) return AnimatedWebPStatus::kEncoderNotCreated;
    PictureHolder holder;
    WebPPicture& picture = holder.picture;
    if (!WebPPictureInit(&picture)) return AnimatedWebPStatus::kPictureNotInitialised;
    holder.initialised = true;
    picture.use_argb = 1;
    picture.width = width;
    picture.height = height;
    if (!WebPPictureAlloc(&picture)) return AnimatedWebPStatus::kPictureNotAllocated;

    const uint8_t* pixels = reinterpret_cast<const uint8_t*>(work.GetPixels());
    const int strideBytes = work.GetStride() * 4;
    int64_t k = 0;
    const auto add = [&](int32_t index) {
        DrawFrame(work, canvas, sheet, index);
        if (!WebPPictureImportBGRA(&picture, pixels, strideBytes)) return AnimatedWebPStatus::kFrameNotImported;
        if (!WebPAnimEncoderAdd(encoder.get(), &picture, int(k * sheet.frameDuration), nullptr))
            return AnimatedWebPStatus::kFrameNotAdded;
        ++k;
        return AnimatedWebPStatus::kOk;
    };
    for (int32_t i = 0; i < count; ++i) {
        if (const AnimatedWebPStatus status = add(i); status != AnimatedWebPStatus::kOk) return status;
    }
    if (sheet.pingPong) {
        for (int32_t i = count - 2; i >= 1; --i) {
            if (const AnimatedWebPStatus status = add(i); status != AnimatedWebPStatus::kOk) return status;
        }
    }
    if (!WebPAnimEncoderAdd(encoder.get(), nullptr, int(k * sheet.frameDuration), nullptr))
        return AnimatedWebPStatus::kCloseRefused;
    if (!WebPAnimEncoderAssemble(encoder.get(), &bytes.data) || bytes.data.bytes == nullptr || bytes.data.size == 0)
        return AnimatedWebPStatus::kNotAssembled;
    return AnimatedWebPStatus::kOk;
}

}  // namespace animated_webp_writer

AnimatedWebPStatus EncodeAnimatedWebP(const CSprite& canvas, const AnimatedWebPSheet& sheet,
                                      CMemoryBlock<unsigned char>& out) {
    using namespace animated_webp_writer;
    if (out.GetBuffer() != nullptr) return AnimatedWebPStatus::kNotAssembled;
    AssembledBytes bytes;
    const AnimatedWebPStatus status = Assemble(canvas, sheet, bytes);
    if (status != AnimatedWebPStatus::kOk) return status;
    if (bytes.data.size > UINT32_MAX) return AnimatedWebPStatus::kNotAssembled;
    try {
        std::memcpy(out.Alloc(uint32_t(bytes.data.size)), bytes.data.bytes, bytes.data.size);
    } catch (const std::bad_alloc&) {
        return AnimatedWebPStatus::kNotAssembled;
    }
    return AnimatedWebPStatus::kOk;
}

AnimatedWebPStatus SaveAnimatedWebPFile(const CSprite& canvas, const AnimatedWebPSheet& sheet, const char* path) {
    using namespace animated_webp_writer;
    AssembledBytes bytes;
    const AnimatedWebPStatus status = Assemble(canvas, sheet, bytes);
    if (status != AnimatedWebPStatus::kOk) return status;
    if (path == nullptr || bytes.data.size > UINT32_MAX) return AnimatedWebPStatus::kFileNotOpened;
    CAtomicFile file;
    if (file.Open(path, "wb", IFFile::kAttributeArchive) != IFFile::kOk) return AnimatedWebPStatus::kFileNotOpened;
    if (file.Write(bytes.data.bytes, uint32_t(bytes.data.size)) != IFFile::kOk)
        return AnimatedWebPStatus::kFileNotWritten;
    return file.Commit() == IFFile::kOk ? AnimatedWebPStatus::kOk : AnimatedWebPStatus::kFileNotWritten;
}
