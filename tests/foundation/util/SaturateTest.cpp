// The narrowing of 64-bit sums and products back into 32 bits: values in
// range pass unchanged, values beyond it stop at its ends instead of wrapping.
#include <gtest/gtest.h>

#include <cstdint>

#include "foundation/util/Saturate.h"

namespace {

static_assert(SaturateToInt32(int64_t{INT32_MAX} + 1) == INT32_MAX, "usable in constant expressions");

TEST(SaturateToInt32, KeepsTheRangeAndStopsAtItsEnds) {
    const struct {
        int64_t value;
        int32_t expected;
    } cases[] = {
        {0, 0},
        {-1, -1},
        {INT32_MAX, INT32_MAX},
        {INT32_MIN, INT32_MIN},
        {int64_t{INT32_MAX} + 1, INT32_MAX},  // would wrap to INT32_MIN
        {int64_t{INT32_MIN} - 1, INT32_MIN},  // would wrap to INT32_MAX
        {int64_t{1} << 32, INT32_MAX},        // would truncate to 0
        {INT64_MAX, INT32_MAX},
        {INT64_MIN, INT32_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(SaturateToInt32(c.value), c.expected) << c.value;
}

}  // namespace
