/*
 * Checks the digit_text writers and length functions against snprintf for a large spread of 32-bit
 * values, in decimal as unsigned and as signed, and in hex. Each writer's output is compared byte
 * for byte, and the bytes just past the returned length must be left untouched.
 */
#include "foundation/strings/DigitText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Values around every digit count and pair boundary, the extremes, and a
// spread of random words.
std::vector<uint32_t> Values() {
    std::vector<uint32_t> values;
    for (uint32_t v = 0; v <= 100000; ++v) values.push_back(v);
    // p is 64-bit so that multiplying past 10^9 does not wrap before the loop test. Each power
    // gets its neighbours from p-2 to p+2.
    for (uint64_t p = 10; p <= 10000000000u; p *= 10)
        for (int64_t d = -2; d <= 2; ++d) values.push_back(uint32_t(p + d));
    for (uint32_t bit = 0; bit < 32; ++bit) {
        values.push_back(1u << bit);
        values.push_back((1u << bit) - 1);
        // Words whose high bits are all set, which read as int32 are the small negative numbers.
        values.push_back(~0u << bit);
    }
    values.push_back(uint32_t(INT32_MAX));
    values.push_back(uint32_t(INT32_MIN));
    values.push_back(UINT32_MAX);
    std::mt19937 rng(5);
    // A random shift spreads the values over every digit count instead of leaving most of them
    // with ten digits.
    for (int k = 0; k < 200000; ++k) values.push_back(rng() >> (rng() % 32));
    return values;
}

template <class F>
std::string Written(F write) {
    char buffer[16];
    // The '#' fill lets the check below see any byte written past n. Sixteen bytes hold the
    // longest output, "-2147483648", which is eleven characters.
    std::memset(buffer, '#', sizeof buffer);
    const uint32_t n = write(buffer);
    EXPECT_EQ(buffer[n], '#') << "wrote past the returned length";
    return std::string(buffer, n);
}

// Each writer gives the formatter's bytes for the same conversion.
TEST(DigitText, WritesAsTheFormatterDoes) {
    char want[16];
    for (uint32_t v : Values()) {
        std::snprintf(want, sizeof want, "%u", v);
        ASSERT_EQ(Written([v](char* p) { return digit_text::WriteDecimal(p, v); }), want) << v;
        ASSERT_EQ(digit_text::DecimalLength(v), std::strlen(want)) << v;
        // The same bits read as int32, so every word from 0x80000000 up tests the negative path.
        std::snprintf(want, sizeof want, "%d", int32_t(v));
        ASSERT_EQ(Written([v](char* p) { return digit_text::WriteDecimal(p, int32_t(v)); }), want) << int32_t(v);
        std::snprintf(want, sizeof want, "%x", v);
        ASSERT_EQ(Written([v](char* p) { return digit_text::WriteHex(p, v); }), want) << v;
        ASSERT_EQ(digit_text::HexLength(v), std::strlen(want)) << v;
    }
}

}  // namespace
