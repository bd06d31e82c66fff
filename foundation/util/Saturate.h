#pragma once
// Sums and products of 32-bit positions and sizes are made in 64 bits, where
// they cannot overflow, and brought back into 32 bits here: a value beyond
// the range stops at its end instead of wrapping round to the other side.
#include <cstdint>

constexpr int32_t SaturateToInt32(int64_t v) noexcept {
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}
