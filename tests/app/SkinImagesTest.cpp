// The editor's interface images as the build installs them beside the program
// (build/app/pic/): loaded by name through the host's asset loader, as the
// editor scene loads them, and checked for what the nine-slice stretching and
// the scroll bars rely on. A tile whose middle or edges vary along a stretched
// direction smears when a frame is drawn larger than 16 pixels; a clear pixel
// in a frame drawn as a copy shows black.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "host/AssetLoader.h"
#include "host/ErrorQueue.h"
#include "host/HostContext.h"
#include "host/ShareSprite.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/Sprite.h"

namespace {

constexpr int32_t kTile = 16;

class SkinImagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitRasterLibrary(1);  // false when an earlier test started it
        m_host.pictureFolder = m_folder.c_str();
        m_host.shareSprites = &m_table;
        m_host.loader = &m_loader;
        m_host.errorQueue = &m_queue;
        m_table.SetLoader(&m_loader);
        m_previous = QRKCurrentHost();
        QRKPublishHost(&m_host);
    }
    void TearDown() override { QRKPublishHost(m_previous); }

    // Loads the image by its name; no report may come of it.
    void Load(const char* name, CSprite& sprite, int32_t width, int32_t height) {
        ASSERT_TRUE(LoadBitmapAsset(name, &sprite)) << name << " from " << m_folder;
        EXPECT_FALSE(m_queue.HasPending()) << name;
        ASSERT_EQ(sprite.GetWidth(), width) << name;
        ASSERT_EQ(sprite.GetHeight(), height) << name;
    }

    std::string m_folder = OC_BINARY_DIR "/app/pic/";
    CAsyncLoader m_loader;
    CQRKShareSpriteMgr m_table;
    CQRKErrorQueue m_queue;
    QRKHostContext m_host;
    QRKHostContext* m_previous = nullptr;
};

uint32_t At(const CSprite& sprite, int32_t x, int32_t y) { return *sprite.PixelAt(x, y); }
uint32_t Alpha(uint32_t pixel) { return pixel >> 24; }
// Dark enough to be an arrow on the light buttons.
bool Dark(uint32_t pixel) { return ((pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF)) < 3 * 0x80; }

// Inside a tile at (tx, 0) with cut lines a, b (both axes): the middle is one
// colour, and each edge piece is the same along the direction it stretches.
void ExpectStretchable(const CSprite& image, int32_t tx, int32_t a, int32_t b, const char* what) {
    for (int32_t y = a; y < b; ++y)
        for (int32_t x = a; x < b; ++x)
            EXPECT_EQ(At(image, tx + x, y), At(image, tx + a, a)) << what << " middle at " << x << "," << y;
    for (int32_t across = 0; across < kTile; ++across) {
        if (across >= a && across < b) continue;
        for (int32_t along = a; along < b; ++along) {
            EXPECT_EQ(At(image, tx + along, across), At(image, tx + a, across)) << what << " row " << across;
            EXPECT_EQ(At(image, tx + across, along), At(image, tx + across, a)) << what << " column " << across;
        }
    }
}

TEST_F(SkinImagesTest, FramesHoldThreeStretchableTiles) {
    CSprite frames;
    Load("frames", frames, 3 * kTile, kTile);
    ExpectStretchable(frames, 0, 4, 12, "list cursor frame");
    ExpectStretchable(frames, kTile, 4, 12, "window frame");
    ExpectStretchable(frames, 2 * kTile, 2, 14, "scroll-bar thumb");
    // The list cursor is drawn as a layer over its row: a visible ring, a
    // clear middle.
    EXPECT_EQ(Alpha(At(frames, 8, 8)), 0u);
    EXPECT_EQ(Alpha(At(frames, 0, 8)), 255u);
    EXPECT_EQ(Alpha(At(frames, 8, 0)), 255u);
    // The window frame and the thumb are drawn as copies: every pixel opaque.
    for (int32_t y = 0; y < kTile; ++y)
        for (int32_t x = kTile; x < 3 * kTile; ++x) EXPECT_EQ(Alpha(At(frames, x, y)), 255u) << x << "," << y;
}

TEST_F(SkinImagesTest, PartsHoldTheScrollBarPieces) {
    CSprite parts;
    Load("parts", parts, 14 * kTile, 8 * kTile);
    // The tracks are stretched along their bar: even along it.
    for (int32_t across = 0; across < kTile; ++across)
        for (int32_t along = 0; along < kTile; ++along) {
            EXPECT_EQ(At(parts, 2 * kTile + along, across), At(parts, 2 * kTile, across)) << "horizontal track";
            EXPECT_EQ(At(parts, 2 * kTile + across, kTile + along), At(parts, 2 * kTile + across, kTile))
                << "vertical track";
        }
    // The arrows: each points its own way, the pairs mirror each other and
    // the vertical ones are the horizontal ones turned. The left arrow's tip
    // is on the left: its darkest column is shorter than its base.
    int32_t darkPixels = 0, tipColumn = kTile, baseColumn = -1;
    for (int32_t y = 0; y < kTile; ++y)
        for (int32_t x = 0; x < kTile; ++x) {
            const bool dark = Dark(At(parts, x, y));
            EXPECT_EQ(dark, Dark(At(parts, kTile + kTile - 1 - x, y))) << "right arrow " << x << "," << y;
            EXPECT_EQ(dark, Dark(At(parts, y, kTile + x))) << "up arrow " << x << "," << y;
            EXPECT_EQ(dark, Dark(At(parts, kTile + y, kTile + kTile - 1 - x))) << "down arrow " << x << "," << y;
            if (dark && x > 0 && x < kTile - 1 && y > 0 && y < kTile - 1) {
                ++darkPixels;
                tipColumn = std::min(tipColumn, x);
                baseColumn = std::max(baseColumn, x);
            }
        }
    EXPECT_GE(darkPixels, 8);
    int32_t tipHeight = 0, baseHeight = 0;
    for (int32_t y = 0; y < kTile; ++y) {
        tipHeight += Dark(At(parts, tipColumn, y)) ? 1 : 0;
        baseHeight += Dark(At(parts, baseColumn, y)) ? 1 : 0;
    }
    EXPECT_LT(tipHeight, baseHeight);
}

// Every picture the editor's windows copy out of "parts", by its rectangle and
// its states (normal, under the mouse, pressed or chosen, side by side or one
// above the other): each state is drawn (not one flat colour) and the states
// differ, so a knob, a button or a tool shows what the mouse does to it.
TEST_F(SkinImagesTest, PartsHoldEveryPictureTheWindowsCopy) {
    CSprite parts;
    Load("parts", parts, 14 * kTile, 8 * kTile);
    struct Picture {
        const char* what;
        int32_t x, y, width, height;
        int32_t states, dx, dy;  // further states at (x + k dx, y + k dy)
    };
    const Picture pictures[] = {
        {"knob of a field, a pair's first value", 48, 0, 16, 16, 3, 16, 0},
        {"knob of a pair's second value", 48, 16, 16, 16, 3, 16, 0},
        {"knob of both values, move handle, drag box", 48, 32, 16, 16, 3, 16, 0},
        {"RGB button", 0, 32, 16, 16, 3, 16, 0},
        {"HSV button", 0, 48, 16, 16, 3, 16, 0},
        {"HSL button", 0, 64, 16, 16, 3, 16, 0},
        {"palette button", 48, 48, 16, 16, 3, 16, 0},
        {"check box", 48, 64, 16, 16, 2, 16, 0},
        {"list-row icons", 0, 80, 20, 22, 5, 20, 0},
        {"extra-control box", 0, 103, 16, 16, 2, 16, 0},
        {"pen tool", 119, 0, 30, 30, 3, 0, 30},
        {"fill tool", 149, 0, 30, 30, 3, 0, 30},
        {"stamp tool", 179, 0, 30, 30, 3, 0, 30},
    };
    for (const Picture& p : pictures) {
        for (int32_t k = 0; k < p.states; ++k) {
            const int32_t x0 = p.x + k * p.dx, y0 = p.y + k * p.dy;
            ASSERT_LE(x0 + p.width, parts.GetWidth()) << p.what;
            ASSERT_LE(y0 + p.height, parts.GetHeight()) << p.what;
            bool drawn = false, differs = k == 0;
            for (int32_t y = 0; y < p.height; ++y)
                for (int32_t x = 0; x < p.width; ++x) {
                    drawn |= At(parts, x0 + x, y0 + y) != At(parts, x0, y0 + p.height / 2);
                    differs |= At(parts, x0 + x, y0 + y) != At(parts, p.x + x, p.y + y);
                }
            EXPECT_TRUE(drawn) << p.what << " state " << k << " is one flat colour";
            EXPECT_TRUE(differs) << p.what << " state " << k << " looks like state 0";
        }
    }
}

}  // namespace
