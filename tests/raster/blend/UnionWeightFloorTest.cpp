// The union weight as the AVX2 rows compute it (Avx2Lanes.h): floor(256 a / u)
// from one single-precision division, plus one at the single cell where the
// table's rounded-up reciprocal gives more than the floor. The rows' own bytes
// are checked over every alpha pair in VectorRowsTest and CoverageSpansTest;
// here the arithmetic itself is held against every entry of AlphaUnionTable,
// in the same float operations, so that a table change or a second exceptional
// cell shows up by name rather than as a stray pixel.
#include <gtest/gtest.h>

#include <cstdint>

#include "raster/surface/sprite/PixelRules.h"
#include "tests/raster/blend/BlendTestSupport.h"

namespace {

using blend_test::KernelTest;

class UnionWeightFloorTest : public KernelTest {};

// The quotient a / u in single precision, as _mm256_div_ps gives it (x86-64
// evaluates float expressions in float).
float Quotient(uint32_t numerator, uint32_t denominator) {
    const volatile float n = static_cast<float>(numerator);
    const volatile float d = static_cast<float>(denominator);
    return n / d;
}

// A whole number below 2^24 in single precision, times 256.
float Scaled(uint32_t x) {
    const volatile float f = static_cast<float>(x);
    return f * 256.0f;
}

TEST_F(UnionWeightFloorTest, OneDivisionGivesEveryEntryOfTheTable) {
    const float exceptional = 179.0f / 235.0f;
    int exceptionalCells = 0;
    for (uint32_t a = 1; a < 256; ++a) {
        for (uint32_t b = 0; b < 256; ++b) {
            const uint32_t entry = pixel::Union(a, b);
            const uint32_t u = pixel::UnionAlpha(entry);
            ASSERT_EQ(u, pixel::AlphaOver(a, b)) << "a " << a << " b " << b;
            // The general rows: q = a / u, weight trunc(q x 256), one more
            // where q is the exceptional cell's quotient.
            const float q = Quotient(a, u);
            const bool isExceptional = q == exceptional;
            const uint32_t w = static_cast<uint32_t>(q * 256.0f) + (isExceptional ? 1u : 0u);
            ASSERT_EQ(w, pixel::UnionWeight(entry)) << "a " << a << " b " << b << " u " << u;
            EXPECT_EQ(isExceptional, a == 179 && u == 235) << "a " << a << " u " << u;
            exceptionalCells += isExceptional ? 1 : 0;
            // The span's row: a x 2^24 over u x 2^16, the same quotient
            // scaled by powers of two.
            const uint32_t spanW = static_cast<uint32_t>(Quotient(a << 24, u << 16)) +
                                   (a == 179 && u == 235 ? 1u : 0u);
            ASSERT_EQ(spanW, pixel::UnionWeight(entry)) << "span, a " << a << " b " << b;
            // The source-over row: a in both halves of its lane, scaled by
            // 256 before the division, over the union lane u x 2^16 + a; the
            // exceptional cell is told by that lane.
            const uint32_t both = (a << 16) | a, unionLane = (u << 16) | a;
            const uint32_t overW = static_cast<uint32_t>(Scaled(both) / static_cast<float>(unionLane)) +
                                   (unionLane == ((235u << 16) | 179u) ? 1u : 0u);
            ASSERT_EQ(overW, pixel::UnionWeight(entry)) << "source over, a " << a << " b " << b;
        }
    }
    // a = 179 over every b whose union is 235.
    EXPECT_EQ(exceptionalCells, 3);
}

}  // namespace
