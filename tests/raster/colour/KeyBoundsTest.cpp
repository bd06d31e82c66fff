// The key bounding boxes against a brute-force box of every passing pixel,
// each test written channel by channel, over random pixels crowded around the
// key and sparse fields of few matches; clipping and the empty results.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "tests/raster/RasterTestSupport.h"

namespace key_bounds_test {

using raster_test::Filled;
using raster_test::Painted;
using Bounds = CSprite::KeyBounds;

using Member = void (CSprite::*)(int32_t, int32_t, int32_t, int32_t, uint32_t, Bounds&) const;
using ChannelTest = bool (*)(uint32_t p, uint32_t k);

// Counts the channels c of p and k (as bytes) for which test(c) holds.
template <class Test>
int CountChannels(uint32_t p, uint32_t k, Test test) {
    int n = 0;
    for (int shift = 0; shift < 32; shift += 8) n += test((p >> shift) & 0xFF, (k >> shift) & 0xFF) ? 1 : 0;
    return n;
}

struct MemberRow {
    const char* name;
    Member member;
    ChannelTest matches;
};

const MemberRow kMembers[] = {
    {"EQ", &CSprite::FindBoundsIfEQ,
     [](uint32_t p, uint32_t k) { return CountChannels(p, k, [](uint32_t a, uint32_t b) { return a == b; }) == 4; }},
    {"EqOr", &CSprite::FindBoundsIfEqOr,
     [](uint32_t p, uint32_t k) { return CountChannels(p, k, [](uint32_t a, uint32_t b) { return a == b; }) > 0; }},
    {"GE", &CSprite::FindBoundsIfGE,
     [](uint32_t p, uint32_t k) { return CountChannels(p, k, [](uint32_t a, uint32_t b) { return a >= b; }) == 4; }},
    {"GrOr", &CSprite::FindBoundsIfGrOr,
     [](uint32_t p, uint32_t k) { return CountChannels(p, k, [](uint32_t a, uint32_t b) { return a > b; }) > 0; }},
    {"LE", &CSprite::FindBoundsIfLE,
     [](uint32_t p, uint32_t k) { return CountChannels(p, k, [](uint32_t a, uint32_t b) { return a <= b; }) == 4; }},
    {"LeOr", &CSprite::FindBoundsIfLeOr,
     [](uint32_t p, uint32_t k) { return CountChannels(p, k, [](uint32_t a, uint32_t b) { return a < b; }) > 0; }},
    {"NE", &CSprite::FindBoundsIfNE,
     [](uint32_t p, uint32_t k) { return CountChannels(p, k, [](uint32_t a, uint32_t b) { return a != b; }) == 4; }},
    {"NeOr", &CSprite::FindBoundsIfNeOr,
     [](uint32_t p, uint32_t k) { return CountChannels(p, k, [](uint32_t a, uint32_t b) { return a != b; }) > 0; }},
};

// The box of every passing pixel of the clipped rectangle in sprite
// coordinates; no match: the empty box at the clipped corner.
Bounds BruteForce(const CSprite& s, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t key, ChannelTest matches) {
    s.ClipRect(x, y, w, h);
    Bounds b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int32_t j = y; j < y + h; ++j)
        for (int32_t i = x; i < x + w; ++i)
            if (matches(*s.PixelAt(i, j), key))
                b = {std::min(b.left, i), std::min(b.top, j), std::max(b.right, i + 1), std::max(b.bottom, j + 1)};
    if (b.left == INT32_MAX) return {x, y, x, y};
    return b;
}

// A byte near the key's: equal, one off either way, or anything.
uint32_t Near(uint32_t k, std::mt19937& rng) {
    switch (rng() % 4) {
        case 0: return k;
        case 1: return k == 255 ? k : k + 1;
        case 2: return k == 0 ? k : k - 1;
        default: return rng() & 0xFF;
    }
}

class KeyBoundsTest : public raster_test::ReadyLibraryTest {};

TEST_F(KeyBoundsTest, MatchesTheBoxOfEveryPassingPixel) {
    std::mt19937 rng(242);
    for (int trial = 0; trial < 400; ++trial) {
        const uint32_t key = rng();
        const int32_t sw = 1 + int32_t(rng() % 13), sh = 1 + int32_t(rng() % 11);
        // Dense fields crowded around the key, and sparse ones where most
        // pixels are the key's complement and only a few come near it.
        const bool sparse = trial % 2 == 1;
        const uint32_t odds = 1 + rng() % 12;
        CSprite s = Painted(sw, sh, [&](int32_t, int32_t) {
            if (sparse && rng() % odds != 0) return ~key;
            uint32_t p = 0;
            for (int shift = 0; shift < 32; shift += 8) p |= Near((key >> shift) & 0xFF, rng) << shift;
            return p;
        });
        if (trial % 5 == 4) s.SetClipRect(1, 1, sw - 1, sh);
        const int32_t x = int32_t(rng() % 6) - 2, y = int32_t(rng() % 6) - 2;
        const int32_t w = int32_t(rng() % 16), h = int32_t(rng() % 14);
        for (const MemberRow& row : kMembers) {
            Bounds got{-7, -7, -7, -7};
            (s.*row.member)(x, y, w, h, key, got);
            ASSERT_EQ(got, BruteForce(s, x, y, w, h, key, row.matches))
                << row.name << " trial " << trial << " rect " << x << "," << y << "," << w << "," << h;
        }
    }
}

// The worked shapes, in a rectangle whose clipped corner is (5, 7): results
// are in sprite coordinates whether or not a pixel matched.
TEST_F(KeyBoundsTest, ShapesAndCoordinates) {
    const uint32_t bg = 0xFF000000u, ink = 0xFFFFFFFFu;
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> inked;
        Bounds want;
    };
    const Case cases[] = {
        {"none", {}, {5, 7, 5, 7}},
        {"one pixel", {{9, 10}}, {9, 10, 10, 11}},
        {"one row", {{7, 8}, {12, 8}, {10, 8}}, {7, 8, 13, 9}},
        {"first row of the rectangle", {{5, 7}}, {5, 7, 6, 8}},
        {"diagonal", {{11, 8}, {6, 12}, {13, 10}, {8, 14}}, {6, 8, 14, 15}},
        {"left bound from a middle row", {{9, 8}, {5, 11}, {10, 14}}, {5, 8, 11, 15}},
    };
    for (const Case& c : cases) {
        CSprite s = Filled(16, 16, bg);
        for (auto [x, y] : c.inked) *s.PixelAt(x, y) = ink;
        *s.PixelAt(2, 3) = ink;  // outside the rectangle
        s.SetClipRect(5, 7, 16, 16);
        Bounds got;
        s.FindBoundsIfNeOr(0, 0, 14, 15, bg, got);
        EXPECT_EQ(got, c.want) << c.name;
    }
    // GE with key 0 takes everything: the clipped rectangle itself.
    CSprite s = Filled(10, 8, 0u);
    Bounds got;
    s.FindBoundsIfGE(-3, 2, 20, 4, 0u, got);
    EXPECT_EQ(got, (Bounds{0, 2, 10, 6}));
    // Nothing left after clipping: the clipped corner, written anyway.
    got = {1, 2, 3, 4};
    s.FindBoundsIfGE(12, 3, 5, 5, 0u, got);
    EXPECT_EQ(got.left, got.right);
    EXPECT_EQ(got.top, got.bottom);
}

}  // namespace key_bounds_test
