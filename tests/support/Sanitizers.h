#pragma once
// OC_TEST_ADDRESS_SANITIZER: the test program runs under the address
// sanitizer, which aborts on a failed allocation and keeps its own reserve, so
// tests that exhaust memory on purpose step aside. GCC says so with
// __SANITIZE_ADDRESS__, clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define OC_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OC_TEST_ADDRESS_SANITIZER 1
#endif
#endif

#include <algorithm>
#include <cstdint>

namespace testsupport {

// Value sweeps. The optimised suite runs every value of a sweep: every
// colour, every pair of bytes, every radius, every random trial; that is where
// the arithmetic is checked. The sanitizers look for memory faults and
// undefined behaviour, which live on paths, not values: there a sweep still
// takes every branch, kind, row length and alignment its test loops over, and
// both ends of every range, but steps through the values between the ends.
// The step, 7, divides none of 255, 256 and 257, so that a stride through
// packed bytes or weights still meets every value of each byte.
#if defined(OC_TEST_ADDRESS_SANITIZER)
inline constexpr uint32_t kSweepStep = 7;
#else
inline constexpr uint32_t kSweepStep = 1;
#endif

// Whether a sweep over 0 .. n-1 takes i: always when every value is swept;
// else the first and last `ends` values and every kSweepStep-th one, counted
// from `phase` (an outer loop passes its own index, so that each of its turns
// meets other inner values).
constexpr bool Swept(uint32_t i, uint32_t n, uint32_t ends = 2, uint32_t phase = 0) {
    return kSweepStep == 1 || i < ends || i + ends >= n || (i + phase) % kSweepStep == 0;
}

// The value after i in a sweep over 0 .. n-1 that keeps the first and last
// `ends` values (Swept with phase 0), for loops too long to test each value:
// i + 1 when every value is swept.
constexpr uint32_t SweptNext(uint32_t i, uint32_t n, uint32_t ends = 2) {
    if (kSweepStep == 1 || i + 1 < ends || i + 1 + ends >= n) return i + 1;
    return std::min((i / kSweepStep + 1) * kSweepStep, n - ends);
}

// The bytes where the byte rules change course (the ends and the middle).
constexpr bool IsEdgeByte(uint32_t b) { return b <= 1 || b == 127 || b == 128 || b >= 254; }

// Whether a sweep over the bytes takes b: its edges and the swept values.
constexpr bool SweptByte(uint32_t b, uint32_t phase = 0) { return IsEdgeByte(b) || Swept(b, 256, 0, phase); }

// Whether a sweep over every pair of bytes (pair = high << 8 | low) takes the
// pair: every pair in which either byte is an edge, and the swept pairs.
constexpr bool SweptBytePair(uint32_t pair) {
    return IsEdgeByte(pair & 0xFF) || IsEdgeByte(pair >> 8) || Swept(pair, 65536, 0);
}

// How many of `count` random trials (seeds, shapes, edits) a test runs: all
// of them when every value is swept, else one in kSweepStep, at least `least`.
constexpr int SweepCount(int count, int least = 1) {
    if (kSweepStep == 1) return count;
    const int step = static_cast<int>(kSweepStep);
    return std::min(count, std::max(least, (count + step - 1) / step));
}

// Sanity of the sweeps themselves.
static_assert(Swept(0, 10) && Swept(9, 10) && (kSweepStep == 1 || !Swept(3, 10)));
static_assert(SweptNext(0, 100) == 1 && (kSweepStep == 1 || SweptNext(1, 100) == kSweepStep));
static_assert(kSweepStep == 1 || SweptNext(97, 100) == 98);

}  // namespace testsupport
