/*
 * Picks, for a 6 x 7 fixed-point mapping matrix, the smallest packed shape whose kept columns
 * cover every non-zero column, and runs the per-draw preparation that feeds it. Prepare works on a
 * copy: it optionally inverts rows X and Y, folds opacity into row A, divides pixel-measured
 * coefficients for supersampling, then hands the result to CompactXY or CompactRA, which choose a
 * count and Pack it. Unpack reverses the packing.
 */
#include "raster/filter/MappingMatrix.h"

#include <algorithm>
#include <cstdlib>

#include "raster/surface/shape/FixedMatrix.h"

namespace mapping {

// Each entry is a kept column read from its packed row (count / 6 values wide), the identity
// constant when the shape drops column 6, or else 0. An unknown count gives kept 0 and an all-zero
// matrix. E.g. XY count 12 keeps columns 0 and 1, so row 2 is (p[4], p[5], 0, 0, 0, 0, 0x1000000).
std::array<int32_t, kCoefficients> Unpack(Basis basis, const int32_t* packed, int32_t count) noexcept {
    std::array<int32_t, kCoefficients> full{};
    const uint32_t kept = KeptColumns(basis, count);
    const int32_t perRow = count / kRows;
    for (int32_t row = 0; row < kRows; ++row) {
        for (int32_t col = 0; col < kColumns; ++col) {
            int32_t& v = full[row * kColumns + col];
            if (kept & (1u << col))
                v = packed[row * perRow + KeptSlot(kept, col)];
            else if (col == kConstant && kept != 0)
                v = ImpliedConstant(row);
        }
    }
    return full;
}

}  // namespace mapping

namespace {

using mapping::kColumns;
using mapping::kRows;

bool ColumnSet(const int32_t* full, int32_t col) noexcept {
    for (int32_t row = 0; row < kRows; ++row)
        if (full[row * kColumns + col] != 0) return true;
    return false;
}

// Decides between shapes 12 and 18: true only when the constant column equals what Unpack restores
// for a dropped one.
bool ConstantIsIdentity(const int32_t* full) noexcept {
    for (int32_t row = 0; row < kRows; ++row)
        if (full[row * kColumns + mapping::kConstant] != mapping::ImpliedConstant(row)) return false;
    return true;
}

// Writes the kept columns row by row in ascending column order and returns count unchanged; count
// must be one of the six shapes, since any other gives kept 0 and writes nothing.
int32_t Pack(mapping::Basis basis, const int32_t* full, int32_t* packed, int32_t count) noexcept {
    const uint32_t kept = mapping::KeptColumns(basis, count);
    int32_t out = 0;
    for (int32_t row = 0; row < kRows; ++row)
        for (int32_t col = 0; col < kColumns; ++col)
            if (kept & (1u << col)) packed[out++] = full[row * kColumns + col];
    return count;
}

// Negating INT32_MIN overflows, so it maps to INT32_MAX instead.
int32_t Negated(int32_t v) noexcept { return v == INT32_MIN ? INT32_MAX : -v; }

}  // namespace

int32_t MappingMatrix::CompactXY(const int32_t* full, int32_t* packed) noexcept {
    int32_t count;
    // Every XY shape keeps columns 0 and 1, so only columns 2 to 6 are tested. Shape 24 (columns
    // 0, 1, 2, 6) holds dxy only while D, ID and theta are all zero; otherwise all 42 are kept.
    // E.g. only dx, dy and an identity constant give 12.
    if (ColumnSet(full, 2))
        count = ColumnSet(full, 3) || ColumnSet(full, 4) || ColumnSet(full, 5) ? 42 : 24;
    else if (ColumnSet(full, 4))
        count = 36;
    else if (ColumnSet(full, 3) || ColumnSet(full, 5))
        count = 30;
    else
        count = ConstantIsIdentity(full) ? 12 : 18;
    return Pack(mapping::Basis::XY, full, packed, count);
}

int32_t MappingMatrix::CompactRA(const int32_t* full, int32_t* packed) noexcept {
    int32_t count;
    // Radius/angle shapes always keep D and theta: Das alone fits 30 (columns 0, 1, 2, 5, 6), Das
    // with dx or dy needs 42, dx or dy without Das fits 36, and ID alone fits 24.
    if (ColumnSet(full, 5))
        count = ColumnSet(full, 3) || ColumnSet(full, 4) ? 42 : 30;
    else if (ColumnSet(full, 3) || ColumnSet(full, 4))
        count = 36;
    else if (ColumnSet(full, 1))
        count = 24;
    else
        count = ConstantIsIdentity(full) ? 12 : 18;
    return Pack(mapping::Basis::RA, full, packed, count);
}

bool MappingMatrix::ScaleAlphaRow(int32_t* values, uint32_t rows, uint32_t columns, uint8_t opacity) noexcept {
    if (rows < 3 || columns == 0) return false;
    if (opacity == 255) return true;
    // k rises by one from opacity 128 upward: 127 stays 127, 128 gives 129, 254 gives 255.
    const int64_t k = opacity + (opacity >> 7);
    int32_t* row = values + size_t{2} * columns;
    for (uint32_t i = 0; i + 1 < columns; ++i) row[i] = static_cast<int32_t>(k * row[i] / 256);
    // With a constant of kAlphaOne and opacity 128: 0x1000000 / 256 = 65536, times 129 gives
    // 0x810000.
    row[columns - 1] = static_cast<int32_t>(row[columns - 1] / 256 * k);
    return true;
}

void MappingMatrix::InvertXY(int32_t* full) noexcept { InvertFixedMatrix2x2(full, kRows, kColumns); }

void MappingMatrix::InvertRA(int32_t* full, double& radiusScale) noexcept {
    if (radiusScale < -1e-6 || radiusScale > 1e-6) radiusScale = 1.0 / radiusScale;
    for (int32_t row = 0; row < 2; ++row) {
        // Column 6 and rows 2 to 5 are left unchanged.
        for (int32_t col = 0; col < mapping::kConstant; ++col) {
            int32_t& v = full[row * kColumns + col];
            if (row == 1 && col == 2) {
                // The reciprocal is 2^32 / v in doubles; the absolute value is taken in 64 bits so
                // INT32_MIN does not overflow. E.g. 0x8000 (0.5) becomes 0x20000 (2.0), and 2621
                // becomes 1638675, about 25.004, just past the 25.0 used from 2620 down.
                if (std::abs(static_cast<int64_t>(v)) > 2620)
                    v = static_cast<int32_t>(65536.0 / v * 65536.0);
                else
                    v = v < 0 ? static_cast<int32_t>(0xFFE70000u) : (v > 0 ? 0x190000 : 0);
            } else {
                v = Negated(v);
            }
        }
    }
}

void MappingMatrix::ScaleForSupersampling(mapping::Basis basis, int32_t* full, int32_t factor,
                                          double* radiusScale) noexcept {
    // Columns measured in pixels: XY dx, dy, D, ID (dxy by factor^2);
    // radius/angle D, ID, dx, dy, Das.
    const bool xy = basis == mapping::Basis::XY;
    // XY divides columns 0, 1, 3, 4 and radius/angle 0, 1, 3, 4, 5. E.g. factor 4 turns an XY dx
    // of 65536 into 16384 and a dxy of 65536 into 4096.
    const uint32_t pixelColumns = xy ? 0b0011011 : 0b0111011;
    for (int32_t row = 0; row < kRows; ++row) {
        for (int32_t col = 0; col < mapping::kConstant; ++col) {
            int32_t& v = full[row * kColumns + col];
            if (pixelColumns & (1u << col))
                v /= factor;
            else if (xy && col == 2)
                v /= factor * factor;
        }
    }
    // Any factor other than 2 multiplies the scale by 0.25.
    if (radiusScale != nullptr) *radiusScale *= factor == 2 ? 0.5 : 0.25;
}

int32_t MappingMatrix::Prepare(mapping::Basis basis, const int32_t* full, uint32_t options, uint8_t opacity,
                               int32_t supersample, double* radiusScale, int32_t* packed) noexcept {
    std::array<int32_t, mapping::kCoefficients> m;
    // The caller's matrix is left unchanged.
    std::copy(full, full + mapping::kCoefficients, m.begin());
    double unusedScale = 1.0;
    // Binding to a local when radiusScale is null lets the steps below write the scale
    // unconditionally; the local is then discarded.
    double& scale = radiusScale != nullptr ? *radiusScale : unusedScale;
    if (options & 1u) {
        if (basis == mapping::Basis::XY)
            InvertXY(m.data());
        else
            InvertRA(m.data(), scale);
    }
    // The result is not needed: with 6 rows and 7 columns it always succeeds.
    if (opacity != 255) ScaleAlphaRow(m.data(), kRows, kColumns, opacity);
    if (supersample == 2 || supersample == 4) ScaleForSupersampling(basis, m.data(), supersample, &scale);
    // Packing comes last so the shape reflects the final values. E.g. opacity 0 zeroes row A,
    // constant included, which rules out shape 12; truncating division may zero a column entirely.
    return basis == mapping::Basis::XY ? CompactXY(m.data(), packed) : CompactRA(m.data(), packed);
}
