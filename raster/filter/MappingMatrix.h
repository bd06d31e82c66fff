#pragma once
// Mapping matrices: six rows (source X, source Y, alpha gain, red, green and
// blue offsets) by seven columns of fixed-point coefficients over a basis of
// per-pixel values, and their packing into the shape a kernel is built for.
//
//   column   XY basis   radius/angle basis
//   0        dx         D    (radius past the inner band edge, held to the band)
//   1        dy         ID   (band range - D)
//   2        dx*dy/1024 theta
//   3        D          dx
//   4        ID         dy
//   5        theta      Das  (band range x asin(D / band range))
//   6        1          1
//
// Rows X and Y and the colour rows are 16.16, row A 8.24 (0x1000000 keeps the
// alpha). A packed matrix keeps whole columns (all six rows of each), row by
// row, each row's kept columns in ascending order: the value of row r at kept
// slot p sits at r x (count / 6) + p. The shape is chosen by which columns can
// be non-zero, so a draw runs the kernel that evaluates the fewest terms.
#include <array>
#include <cstdint>

namespace mapping {

enum class Basis { XY, RA };

constexpr int32_t kRows = 6;
constexpr int32_t kColumns = 7;
constexpr int32_t kCoefficients = kRows * kColumns;
constexpr int32_t kConstant = 6;                 // the constant column
constexpr int32_t kAlphaOne = 0x1000000;         // gain 1.0 in row A
constexpr int32_t kShapes[6] = {12, 18, 24, 30, 36, 42};

// The columns a shape keeps, as a bit set over the seven columns.
constexpr uint32_t KeptColumns(Basis basis, int32_t count) noexcept {
    if (basis == Basis::XY) {
        switch (count) {
            case 12: return 0b0000011;
            case 18: return 0b1000011;
            case 24: return 0b1000111;
            case 30: return 0b1101011;
            case 36: return 0b1111011;
            case 42: return 0b1111111;
            default: return 0;
        }
    }
    switch (count) {
        case 12: return 0b0000101;
        case 18: return 0b1000101;
        case 24: return 0b1000111;
        case 30: return 0b1100111;
        case 36: return 0b1011111;
        case 42: return 0b1111111;
        default: return 0;
    }
}

// Slot of a kept column within its packed row.
constexpr int32_t KeptSlot(uint32_t kept, int32_t column) noexcept {
    return __builtin_popcount(kept & ((1u << column) - 1));
}

// Whether the shape's implied constants hold: shape 12 drops the constant
// column only when it is (0, 0, 0x1000000, 0, 0, 0).
constexpr int32_t ImpliedConstant(int32_t row) noexcept { return row == 2 ? kAlphaOne : 0; }

// The full 6 x 7 matrix of a packed one: dropped columns 0, a dropped constant
// column the identity's.
std::array<int32_t, kCoefficients> Unpack(Basis basis, const int32_t* packed, int32_t count) noexcept;

}  // namespace mapping

struct MappingMatrix {
    // Packs a full XY / radius-angle matrix (42 values) into packed (room for
    // 42) and returns the count 12, 18, 24, 30, 36 or 42.
    static int32_t CompactXY(const int32_t* full, int32_t* packed) noexcept;
    static int32_t CompactRA(const int32_t* full, int32_t* packed) noexcept;

    // Folds an opacity (0..255) into row 2 of a rows x columns matrix: with
    // k = opacity + (opacity >> 7), every entry but the last becomes
    // trunc(k x v / 256) and the last trunc(v / 256) x k. The product is taken
    // in 64 bits: coefficients of 2^23 and above are ordinary in the 8.24 row.
    // False (nothing changed) when rows < 3 or columns = 0; 255 changes nothing.
    static bool ScaleAlphaRow(int32_t* values, uint32_t rows, uint32_t columns, uint8_t opacity) noexcept;

    // The renderer's preparation of a factor's full matrix.
    // XY inversion: the dx/dy block of rows X and Y becomes its inverse (each
    // entry held to -128..128, back to 16.16 by truncation; a determinant within
    // 1e-6 of 0 zeroes the block), every other entry of rows X and Y is negated.
    static void InvertXY(int32_t* full) noexcept;
    // Radius/angle inversion: s becomes 1 / s unless it lies within 1e-6 of 0;
    // columns 0..5 of rows X and Y are negated except Y theta, which becomes its
    // 16.16 reciprocal (+-25.0 for |v| <= 2620, 0 stays 0).
    static void InvertRA(int32_t* full, double& radiusScale) noexcept;
    // Supersampling by factor (2 or 4): columns measured in pixels divided by
    // it (dxy by its square), truncating; the radius scale times 1 / factor.
    static void ScaleForSupersampling(mapping::Basis basis, int32_t* full, int32_t factor,
                                      double* radiusScale) noexcept;

    // One draw's preparation of a factor's matrix, in order: copy, invert when
    // option bit 0 is set, fold the opacity (below 255), divide for the
    // supersampling factor (2 or 4; 1 draws directly), pack. Writes the packed
    // matrix (room for 42) and returns its count; radiusScale (radius/angle
    // only) is updated in place.
    static int32_t Prepare(mapping::Basis basis, const int32_t* full, uint32_t options, uint8_t opacity,
                           int32_t supersample, double* radiusScale, int32_t* packed) noexcept;
};
