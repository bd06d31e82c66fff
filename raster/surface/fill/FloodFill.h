#pragma once
// Introspection of the flood fills' span queue, for tests and benchmarks.
#include <cstdint>

namespace raster_test {
// Largest byte size the span queue of the bound raster workspace held during
// its most recent flood fill.
uint64_t FloodFillLastPeakBytes();
// Bytes that queue keeps reserved between fills (it never shrinks).
uint64_t FloodFillStackCapacityBytes();
}  // namespace raster_test
