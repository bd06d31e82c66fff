#pragma once
// Pixel tests against a key or a threshold, shared by the conditional
// replacements and the key bounding boxes. Each takes one pixel (uint32_t) or
// four (pixel::Pixels4) and returns a mask: all ones where the pixel passes.
//
// The threshold tests compare four unsigned bytes at once: with the channels
// spread into 16-bit lanes (B, R under 0x00FF00FF and G, A shifted down by 8),
// a + 256 - b stays within 1 .. 511 in every lane, so no lane borrows from the
// next and bit 8 of a lane is set exactly where a >= b. The threshold's lanes
// are prepared once per call.
#include <bit>
#include <cstdint>

#include "raster/surface/sprite/PixelRules.h"
#include "raster/surface/sprite/PixelVectors.h"

namespace key_replace {

using pixel::Pixels4;
using pixel::Splat;

constexpr uint32_t kAlpha = pixel::kAlphaBits;
constexpr uint32_t kColour = pixel::kColourBits;

// All ones where the condition holds, from a bool (one pixel) or a vector
// comparison (four).
template <class T, class C>
inline T MaskOf(C condition) noexcept {
    if constexpr (sizeof(T) == sizeof(uint32_t)) {
        return T{0} - static_cast<T>(condition);
    } else {
        return std::bit_cast<T>(condition);
    }
}

// ---- tests on the destination pixel ----

struct FromAlpha {
    uint32_t key;
    explicit FromAlpha(uint8_t k) noexcept : key(k) {}
    template <class T>
    T operator()(T p) const noexcept {
        return MaskOf<T>((p >> 24) == Splat<T>(key));
    }
};

struct FromColor {
    uint32_t key;
    explicit FromColor(uint32_t k) noexcept : key(k & kColour) {}
    template <class T>
    T operator()(T p) const noexcept {
        return MaskOf<T>((p & kColour) == Splat<T>(key));
    }
};

struct FromData {
    uint32_t key;
    explicit FromData(uint32_t k) noexcept : key(k) {}
    template <class T>
    T operator()(T p) const noexcept {
        return MaskOf<T>(p == Splat<T>(key));
    }
};

enum class Condition { GE, LE, GrOr, LeOr };

template <Condition C>
struct Threshold {
    static constexpr uint32_t kLaneBits = 0x01000100u;  // bit 8 of both 16-bit lanes
    uint32_t rb, ga;                                    // the threshold's lanes

    explicit Threshold(uint32_t t) noexcept : rb(t & pixel::kRB), ga((t >> 8) & pixel::kRB) {}

    // Bit 8 of each lane set where a >= b, over the four channels.
    template <class T>
    static T AtLeast(T aRB, T aGA, T bRB, T bGA) noexcept {
        return (aRB + kLaneBits - bRB) & (aGA + kLaneBits - bGA) & kLaneBits;
    }

    template <class T>
    T operator()(T p) const noexcept {
        const T pRB = p & pixel::kRB, pGA = (p >> 8) & pixel::kRB;
        const T tRB = Splat<T>(rb), tGA = Splat<T>(ga);
        const T all = Splat<T>(kLaneBits);
        if constexpr (C == Condition::GE) {
            return MaskOf<T>(AtLeast(pRB, pGA, tRB, tGA) == all);
        } else if constexpr (C == Condition::LE) {
            return MaskOf<T>(AtLeast(tRB, tGA, pRB, pGA) == all);
        } else if constexpr (C == Condition::GrOr) {
            return MaskOf<T>(AtLeast(tRB, tGA, pRB, pGA) != all);
        } else {
            return MaskOf<T>(AtLeast(pRB, pGA, tRB, tGA) != all);
        }
    }
};

using IfGE = Threshold<Condition::GE>;
using IfLE = Threshold<Condition::LE>;
using IfGrOr = Threshold<Condition::GrOr>;
using IfLeOr = Threshold<Condition::LeOr>;

// Channel equality: whether at least one byte of p equals that of the key.
// (v - 0x01010101) & ~v & 0x80808080 is non-zero exactly when v has a zero
// byte (a borrow can only start at a zero byte, and the lowest zero byte
// always shows).
template <bool kAnyEqual>
struct ByteEquality {
    uint32_t key;
    explicit ByteEquality(uint32_t k) noexcept : key(k) {}
    template <class T>
    T operator()(T p) const noexcept {
        const T v = p ^ Splat<T>(key);
        const T zeroBytes = (v - Splat<T>(0x01010101u)) & ~v & Splat<T>(0x80808080u);
        if constexpr (kAnyEqual) {
            return MaskOf<T>(zeroBytes != Splat<T>(0u));
        } else {
            return MaskOf<T>(zeroBytes == Splat<T>(0u));
        }
    }
};

// At least one channel equal; every channel different.
using IfEqOr = ByteEquality<true>;
using IfNE = ByteEquality<false>;

// The pixel differs from the key in at least one channel.
struct IfNeOr {
    uint32_t key;
    explicit IfNeOr(uint32_t k) noexcept : key(k) {}
    template <class T>
    T operator()(T p) const noexcept {
        return MaskOf<T>(p != Splat<T>(key));
    }
};

}  // namespace key_replace
