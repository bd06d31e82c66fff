// Animated WebP out of a sprite sheet: the frame sequence and its timing, the
// frames' pixels (read back with libwebp's animation decoder and, when it is
// installed, checked with webpinfo), clipping at the canvas edge, the
// smallest output and the atomic file write.
#include <gtest/gtest.h>
#include <webp/demux.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/containers/MemoryBlock.h"
#include "imagefiles/ImageFiles.h"
#include "tests/imagefiles/ImageFilesTestSupport.h"

namespace animated_webp_writer_test {
namespace {

using imagefiles_test::ImageFilesTest;
using imagefiles_test::Painted;
using imagefiles_test::Pixels;

class AnimatedWebPWriterTest : public ImageFilesTest {};

// What libwebp's animation decoder makes of a file: the canvas, the loop
// count, and per frame its whole canvas (0xAARRGGBB, a pixel of alpha 0 taken
// as 0: the lossless encoder may change the colour under it) and duration.
struct Decoded {
    bool ok = false;
    uint32_t width = 0, height = 0, loops = 99;
    std::vector<std::vector<uint32_t>> frames;
    std::vector<int> durations;
};

Decoded DecodeAnimation(const std::string& bytes) {
    Decoded result;
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return result;
    options.color_mode = MODE_BGRA;
    const WebPData data = {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (decoder == nullptr) return result;
    WebPAnimInfo info;
    if (WebPAnimDecoderGetInfo(decoder, &info)) {
        result.ok = true;
        result.width = info.canvas_width;
        result.height = info.canvas_height;
        result.loops = info.loop_count;
        int previous = 0;
        while (WebPAnimDecoderHasMoreFrames(decoder)) {
            uint8_t* frame = nullptr;
            int timestamp = 0;
            if (!WebPAnimDecoderGetNext(decoder, &frame, &timestamp)) {
                result.ok = false;
                break;
            }
            std::vector<uint32_t> pixels(size_t(info.canvas_width) * info.canvas_height);
            for (size_t i = 0; i < pixels.size(); ++i) {
                const uint8_t* p = frame + 4 * i;
                const uint32_t argb = uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
                pixels[i] = (argb >> 24) == 0 ? 0u : argb;
            }
            result.frames.push_back(std::move(pixels));
            result.durations.push_back(timestamp - previous);
            previous = timestamp;
        }
    }
    WebPAnimDecoderDelete(decoder);
    return result;
}

std::string Encode(const CSprite& canvas, const AnimatedWebPSheet& sheet) {
    CMemoryBlock<unsigned char> out;
    EXPECT_EQ(EncodeAnimatedWebP(canvas, sheet, out), AnimatedWebPStatus::kOk);
    return std::string(reinterpret_cast<const char*>(out.GetBuffer()), out.GetCount());
}

// A sheet of 8 cells of 4 x 3 side by side, every pixel telling its cell and
// place (opaque, a few half transparent).
uint32_t SheetPixel(int32_t x, int32_t y) {
    const uint32_t cell = uint32_t(x / 4), cx = uint32_t(x % 4), cy = uint32_t(y);
    const uint32_t alpha = (cx + cy) % 5 == 0 ? 0x80u : 0xFFu;
    return alpha << 24 | (cell * 30 + 10) << 16 | (cx * 60) << 8 | (cy * 70 + 5);
}
CSprite Sheet() { return Painted(32, 3, SheetPixel); }

// Cell `cell` of the sheet doubled in both directions (8 x 6), as a
// nearest-neighbour scale by two shows it.
std::vector<uint32_t> CellDoubled(int32_t cell) {
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 8; ++x) out.push_back(SheetPixel(cell * 4 + x / 2, y / 2));
    return out;
}

AnimatedWebPSheet Doubling(int32_t frames, int32_t duration, bool pingPong) {
    AnimatedWebPSheet sheet;
    sheet.sourceWidth = 4;
    sheet.sourceHeight = 3;
    sheet.moveX = 4;
    sheet.outputWidth = 8;
    sheet.outputHeight = 6;
    sheet.frameCount = frames;
    sheet.frameDuration = duration;
    sheet.pingPong = pingPong;
    return sheet;
}

TEST_F(AnimatedWebPWriterTest, FramesFollowTheSheetForwardAndBackWithEqualDurations) {
    struct Row {
        const char* name;
        int32_t frames, duration;
        bool pingPong;
        std::vector<int32_t> cells;
    };
    const Row rows[] = {
        {"one frame", 1, 480, false, {0}},
        {"one frame, ping-pong", 1, 480, true, {0}},
        {"two frames, ping-pong adds nothing", 2, 16, true, {0, 1}},
        {"three frames", 3, 480, false, {0, 1, 2}},
        {"three frames, ping-pong", 3, 480, true, {0, 1, 2, 1}},
        {"four frames of 16 ms, ping-pong", 4, 16, true, {0, 1, 2, 3, 2, 1}},
    };
    const CSprite sheet = Sheet();
    for (const Row& row : rows) {
        const Decoded decoded = DecodeAnimation(Encode(sheet, Doubling(row.frames, row.duration, row.pingPong)));
        ASSERT_TRUE(decoded.ok) << row.name;
        EXPECT_EQ(decoded.width, 8u) << row.name;
        EXPECT_EQ(decoded.height, 6u) << row.name;
        ASSERT_EQ(decoded.frames.size(), row.cells.size()) << row.name;
        for (size_t k = 0; k < row.cells.size(); ++k)
            EXPECT_EQ(decoded.frames[k], CellDoubled(row.cells[k])) << row.name << ", frame " << k;
        // The library stores a lone frame as a still picture when that is
        // smaller, which has neither loop count nor duration.
        if (row.cells.size() == 1) continue;
        EXPECT_EQ(decoded.loops, 0u) << row.name;  // endless
        EXPECT_EQ(decoded.durations, std::vector<int>(row.cells.size(), row.duration)) << row.name;
    }
}

TEST_F(AnimatedWebPWriterTest, FramesEqualTheStretchedCopyOfTheirRectangle) {
    // An odd scale (7 x 5 onto 10 x 13), a vertical step and a rectangle
    // that ends past the canvas in the last frame.
    const CSprite canvas = Painted(23, 17, [](int32_t x, int32_t y) {
        return 0xFF000000u | uint32_t(x * 11) << 16 | uint32_t(y * 15) << 8 | uint32_t((x * y) & 0xFF);
    });
    AnimatedWebPSheet sheet;
    sheet.baseX = 3;
    sheet.baseY = 1;
    sheet.sourceWidth = 7;
    sheet.sourceHeight = 5;
    sheet.moveX = 5;
    sheet.moveY = 4;
    sheet.outputWidth = 10;
    sheet.outputHeight = 13;
    sheet.frameCount = 4;
    sheet.frameDuration = 32;
    const Decoded decoded = DecodeAnimation(Encode(canvas, sheet));
    ASSERT_TRUE(decoded.ok);
    ASSERT_EQ(decoded.frames.size(), 4u);
    for (int32_t i = 0; i < 4; ++i) {
        CSprite expected;
        ASSERT_TRUE(expected.Create(10, 13, false));
        expected.FillRect(0, 0, 10, 13, 0);
        expected.DrawCopyStretched(0, 0, 10, 13, canvas, 3 + 5 * i, 1 + 4 * i, 7, 5);
        EXPECT_EQ(decoded.frames[size_t(i)], Pixels(expected)) << "frame " << i;
    }
}

TEST_F(AnimatedWebPWriterTest, TheCanvasEdgeLeavesTransparentBlack) {
    // The rectangle starts 2 pixels left of the canvas: those 2 source
    // columns, 4 output columns, stay clear; the rest is cell 0's first two
    // columns doubled.
    AnimatedWebPSheet sheet = Doubling(1, 16, false);
    sheet.baseX = -2;
    const Decoded decoded = DecodeAnimation(Encode(Sheet(), sheet));
    ASSERT_TRUE(decoded.ok);
    ASSERT_EQ(decoded.frames.size(), 1u);
    std::vector<uint32_t> expected;
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 8; ++x) expected.push_back(x < 4 ? 0u : SheetPixel((x - 4) / 2, y / 2));
    EXPECT_EQ(decoded.frames[0], expected);

    // Entirely off the canvas (far away, no overflow): a clear frame.
    sheet.baseX = 2'000'000'000;
    sheet.baseY = -2'000'000'000;
    const Decoded empty = DecodeAnimation(Encode(Sheet(), sheet));
    ASSERT_EQ(empty.frames.size(), 1u);
    EXPECT_EQ(empty.frames[0], std::vector<uint32_t>(48, 0u));
}

TEST_F(AnimatedWebPWriterTest, OneByOneOutputIsAValidAnimation) {
    AnimatedWebPSheet sheet = Doubling(2, 48, false);
    sheet.outputWidth = 1;
    sheet.outputHeight = 1;
    const std::string bytes = Encode(Sheet(), sheet);
    const Decoded decoded = DecodeAnimation(bytes);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.width, 1u);
    EXPECT_EQ(decoded.height, 1u);
    ASSERT_EQ(decoded.frames.size(), 2u);
    // The nearest neighbour of the single output pixel is each cell's centre.
    EXPECT_EQ(decoded.frames[0], std::vector<uint32_t>{SheetPixel(2, 1)});
    EXPECT_EQ(decoded.frames[1], std::vector<uint32_t>{SheetPixel(6, 1)});
    EXPECT_EQ(decoded.durations, (std::vector<int>{48, 48}));
}

TEST_F(AnimatedWebPWriterTest, WebPInfoReadsTheAnimationFile) {
    if (!imagefiles_test::HaveTool("webpinfo")) GTEST_SKIP() << "webpinfo is not installed";
    const std::string path = Path("walk.webp");
    ASSERT_EQ(SaveAnimatedWebPFile(Sheet(), Doubling(3, 480, true), path.c_str()), AnimatedWebPStatus::kOk);
    std::string info;
    ASSERT_EQ(imagefiles_test::RunTool("webpinfo '" + path + "'", &info), 0) << info;
    EXPECT_NE(info.find("No error detected"), std::string::npos) << info;
    EXPECT_NE(info.find("Canvas size 8 x 6"), std::string::npos) << info;
    int frames = 0;
    for (size_t at = info.find("Duration: "); at != std::string::npos; at = info.find("Duration: ", at + 1)) {
        ++frames;
        EXPECT_EQ(std::atoi(info.c_str() + at + 10), 480) << info;
    }
    EXPECT_EQ(frames, 4) << info;
    EXPECT_EQ(info.find("VP8 "), std::string::npos) << info;  // every frame lossless
    EXPECT_NE(info.find("VP8L"), std::string::npos) << info;
}

TEST_F(AnimatedWebPWriterTest, AFailedWriteLeavesTheOldFileAndNoOther) {
    const std::string path = Path("kept.webp");
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("old content", f);
        std::fclose(f);
    }
    const CSprite canvas = imagefiles_test::NoiseWithAlpha(64, 64, 3);
    AnimatedWebPSheet sheet;
    sheet.sourceWidth = sheet.outputWidth = 64;
    sheet.sourceHeight = sheet.outputHeight = 64;
    {
        // Noise does not compress: the file cannot fit 64 bytes.
        imagefiles_test::FileSizeLimit limit(64);
        EXPECT_EQ(SaveAnimatedWebPFile(canvas, sheet, path.c_str()), AnimatedWebPStatus::kFileNotWritten);
    }
    EXPECT_EQ(testsupport::ReadText(path), "old content");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder), {}), 1);

    const std::string nowhere = Path("missing/folder.webp");
    EXPECT_EQ(SaveAnimatedWebPFile(canvas, sheet, nowhere.c_str()), AnimatedWebPStatus::kFileNotOpened);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder), {}), 1);

    ASSERT_EQ(SaveAnimatedWebPFile(canvas, sheet, path.c_str()), AnimatedWebPStatus::kOk);
    const Decoded decoded = DecodeAnimation(testsupport::ReadText(path));
    ASSERT_EQ(decoded.frames.size(), 1u);
    std::vector<uint32_t> expected = Pixels(canvas);
    for (uint32_t& p : expected)
        if ((p >> 24) == 0) p = 0;
    EXPECT_EQ(decoded.frames[0], expected);
}

TEST_F(AnimatedWebPWriterTest, NothingIsEncodedWithoutAWorkSpriteOrFrames) {
    CMemoryBlock<unsigned char> out;
    AnimatedWebPSheet sheet = Doubling(1, 16, false);
    sheet.outputWidth = 0;
    EXPECT_EQ(EncodeAnimatedWebP(Sheet(), sheet, out), AnimatedWebPStatus::kNoWorkSprite);
    sheet = Doubling(0, 16, false);
    EXPECT_EQ(EncodeAnimatedWebP(Sheet(), sheet, out), AnimatedWebPStatus::kFrameNotAdded);
    EXPECT_EQ(out.GetBuffer(), nullptr);

    const CSprite sheetImage = Sheet();
    RasterPixelMode = 0;  // the library not started (the fixture starts it again)
    EXPECT_EQ(SaveAnimatedWebPFile(sheetImage, Doubling(1, 16, false), Path("x.webp").c_str()),
              AnimatedWebPStatus::kNoWorkSprite);
    RasterPixelMode = 1;
    EXPECT_FALSE(std::filesystem::exists(Path("x.webp")));
}

}  // namespace
}  // namespace animated_webp_writer_test
