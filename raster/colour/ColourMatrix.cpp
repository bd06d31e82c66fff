// Colour matrices: the packed shapes, compaction, opacity folding and the 72
// kernels (18 shapes x 4 forms).
//
// Every shape is one table: for each packed position the index in the full
// matrix and the term it stands for (output row, input channel, value /
// complement / constant). Compaction packs through the index list, folding
// classifies by the term, and the kernels are one template over the shape
// that expands the shape's terms at compile time, so each kernel does only
// the products its shape has.
//
// The rule sums in 64 bits: document coefficients are unbounded, and a
// 32-bit sum would wrap for large ones. Most matrices cannot reach that far,
// so each call first narrows its matrix (MatrixRows.h): when every row sum
// fits in 32 bits for every input, the pixels run through 32-bit vector lanes
// with the same results, and only the other matrices take the 64-bit loop.
// Folding saturates its results to 32 bits for the same reason.
#include "raster/colour/ColourMatrix.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/util/Saturate.h"
#include "raster/blend/Avx2Rows.h"
#include "raster/colour/MatrixRows.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/RasterWorkspace.h"
#include "raster/surface/sprite/Sprite.h"

namespace colour_matrix {
namespace {

// A shape from the full-matrix indices of its packed positions; columns per
// row is 5 (simple) or 9 (extended).
constexpr Shape MakeShape(int32_t rows, int32_t columns, std::initializer_list<int> indices) {
    // Each full-matrix index becomes a term: row = i / columns and column = i % columns, and the
    // last column is the constant. In the 5-column form the column is the channel itself. In the
    // 9-column form an even column is a channel's value and an odd one its complement, for channel
    // column / 2. Example: extended index 23 gives row 2, column 5, so the complement of channel
    // 2, while 26 (column 8) is row 2's constant.
    Shape s{};
    s.rows = rows;
    s.count = 0;
    for (const int i : indices) {
        const int row = i / columns;
        const int column = i % columns;
        // The term starts as the row's constant and is replaced unless the column is the last.
        Term t{static_cast<uint8_t>(row), 0, TermKind::kConstant};
        if (column != columns - 1) {
            if (columns == 5) {
                t = {static_cast<uint8_t>(row), static_cast<uint8_t>(column), TermKind::kValue};
            } else {
                t = {static_cast<uint8_t>(row), static_cast<uint8_t>(column / 2),
                     (column & 1) != 0 ? TermKind::kComplement : TermKind::kValue};
            }
        }
        s.index[s.count] = static_cast<uint8_t>(i);
        s.terms[s.count] = t;
        ++s.count;
    }
    return s;
}

}  // namespace

// clang-format off
constexpr Shape kColorMatrix3x1 = MakeShape(3, 5, {0, 6, 12});
// A label reads rows x terms per row, so the packed count is their product. 3x2 keeps the diagonal
// (0, 6, 12) and each colour row's constant (4, 9, 14), in that interleaved order, which Shortcut
// relies on.
constexpr Shape kColorMatrix3x2 = MakeShape(3, 5, {0, 4, 6, 9, 12, 14});
constexpr Shape kColorMatrix3x3 = MakeShape(3, 5, {0, 1, 2, 5, 6, 7, 10, 11, 12});
constexpr Shape kColorMatrix3x4 = MakeShape(3, 5, {0, 1, 2, 4, 5, 6, 7, 9, 10, 11, 12, 14});
constexpr Shape kColorMatrix3x5 = MakeShape(3, 5, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
constexpr Shape kColorMatrix4x1 = MakeShape(4, 5, {0, 6, 12, 18});
constexpr Shape kColorMatrix4x2 = MakeShape(4, 5, {0, 4, 6, 9, 12, 14, 18, 19});
constexpr Shape kColorMatrix4x4 = MakeShape(4, 5, {0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13, 15, 16, 17, 18});
constexpr Shape kColorMatrix4x5 = MakeShape(4, 5, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
                                                   18, 19});
// In the nine-column form, 3x2 keeps each colour row's value and complement of its own channel (0
// and 1, 11 and 12, 22 and 23). The 4x forms add the alpha row's 33 and 34.
constexpr Shape kColorExMatrix3x2 = MakeShape(3, 9, {0, 1, 11, 12, 22, 23});
constexpr Shape kColorExMatrix3x3 = MakeShape(3, 9, {0, 1, 8, 11, 12, 17, 22, 23, 26});
constexpr Shape kColorExMatrix3x6 = MakeShape(3, 9, {0, 1, 2, 3, 4, 5, 9, 10, 11, 12, 13, 14, 18, 19, 20, 21, 22,
                                                     23});
constexpr Shape kColorExMatrix3x7 = MakeShape(3, 9, {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 14, 17, 18, 19, 20,
                                                     21, 22, 23, 26});
constexpr Shape kColorExMatrix3x9 = MakeShape(3, 9, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
                                                     18, 19, 20, 21, 22, 23, 24, 25, 26});
constexpr Shape kColorExMatrix4x2 = MakeShape(4, 9, {0, 1, 11, 12, 22, 23, 33, 34});
constexpr Shape kColorExMatrix4x3 = MakeShape(4, 9, {0, 1, 8, 11, 12, 17, 22, 23, 26, 33, 34, 35});
constexpr Shape kColorExMatrix4x8 = MakeShape(4, 9, {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19,
                                                     20, 21, 22, 23, 24, 25, 27, 28, 29, 30, 31, 32, 33, 34});
constexpr Shape kColorExMatrix4x9 = MakeShape(4, 9, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
                                                     18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
                                                     33, 34, 35});
// clang-format on

const Shape* SimpleShape(int32_t count) noexcept {
// The shape-list macros supply family, label and packed count for each shape. Each case maps a
// count to its shape constant, and a count of no shape gives null.
#define OC_SHAPE_CASE(Family, Label, Count) \
    case Count: return &k##Family##Label;
    switch (count) { OC_SIMPLE_MATRIX_SHAPES(OC_SHAPE_CASE) default : return nullptr; }
}

const Shape* ExtendedShape(int32_t count) noexcept {
    // OC_SHAPE_CASE is still defined from SimpleShape's body and is undefined only after this
    // second use.
    switch (count) { OC_EXTENDED_MATRIX_SHAPES(OC_SHAPE_CASE) default : return nullptr; }
#undef OC_SHAPE_CASE
}

namespace {

void Pack(const Shape& shape, const int32_t* matrix, int32_t* out) noexcept {
    for (int32_t k = 0; k < shape.count; ++k) out[k] = matrix[shape.index[k]];
}

// True when every listed entry is zero.
bool AllZero(const int32_t* matrix, std::initializer_list<int> indices) noexcept {
    for (const int i : indices)
        if (matrix[i] != 0) return false;
    return true;
}

// Blends the packed matrix with the identity by w / 256. Products in 64 bits
// (a channel coefficient of 128.0 or more would wrap in 32), results
// saturated to 32 bits; divisions truncate toward zero.
void Fold(const Shape* shape, int32_t* packed, uint32_t opacity) noexcept {
    // A count that names no shape leaves the packed matrix as it is.
    if (shape == nullptr) return;
    const int64_t a = opacity & 0xFFu;
    // Maps the opacity byte 0..255 to a weight 0..256, so 255 gives 256 (the matrix unchanged),
    // 127 gives 127 and 128 gives 129.
    const int64_t w = a + (a >> 7);
    for (int32_t k = 0; k < shape->count; ++k) {
        const Term& t = shape->terms[k];
        const int64_t c = packed[k];
        int64_t folded;
        if (t.kind == TermKind::kConstant) {
            // A constant is divided before it is weighted. For example, +10 levels (655360) at w =
            // 128 becomes 2560 x 128 = 327680, or 5 levels.
            folded = (c / 256) * w;
        } else if (t.kind == TermKind::kValue && t.channel == t.row) {
            // A channel's own value term moves toward 1.0 (65536) as w falls. For example, c = 0
            // at w = 128 gives 0 + 128 x 256 = 32768, half a channel. Only a value term whose
            // channel equals its row counts here, so a complement of the same channel goes to the
            // branch below.
            folded = (c * w) / 256 + (256 - w) * 256;
        } else {
            // Every other term scales toward 0 by w / 256.
            folded = (c * w) / 256;
        }
        // c x w fits easily in 64 bits (at most 2^31 x 256), and the saturation keeps the result
        // within the int32 storage.
        packed[k] = SaturateToInt32(folded);
    }
}

}  // namespace
}  // namespace colour_matrix

// Picks the smallest simple shape whose left-out entries are all zero, packs into it and returns
// its count. The matrix is 4 rows of R, G, B, A coefficients plus a constant, in 16.16 where
// 0x10000 is 1.0.
int32_t ColorMatrix::Compact(const int32_t* m, int32_t* out) noexcept {
    const colour_matrix::Shape* shape;
    // Row 3 (entries 15..19) reading exactly 0, 0, 0, 1.0, 0 means alpha passes through unchanged,
    // so a three-row shape does: TransformTerms keeps the pixel's alpha byte when rows is 3.
    const bool alphaIdentity = m[15] == 0 && m[16] == 0 && m[17] == 0 && m[18] == 0x10000 && m[19] == 0;
    if (alphaIdentity) {
        // Entries 3, 8 and 13 are the colour rows' alpha inputs. Any nonzero one needs the full
        // three-row shape.
        if (colour_matrix::AllZero(m, {3, 8, 13})) {
            const bool constants = !colour_matrix::AllZero(m, {4, 9, 14});
            // Entries 1, 2, 5, 7, 10 and 11 are the colour rows' off-diagonal colour inputs. If
            // they are all zero, the diagonal-only shapes fit. Example: a red-only scale of 0.5
            // with an identity alpha row gives 3x1, packed {0x8000, 0x10000, 0x10000}, count 3.
            if (colour_matrix::AllZero(m, {1, 2, 5, 7, 10, 11}))
                shape = constants ? &colour_matrix::kColorMatrix3x2 : &colour_matrix::kColorMatrix3x1;
            else
                shape = constants ? &colour_matrix::kColorMatrix3x4 : &colour_matrix::kColorMatrix3x3;
        } else {
            shape = &colour_matrix::kColorMatrix3x5;
        }
    } else {
        const bool constants = !colour_matrix::AllZero(m, {4, 9, 14, 19});
        // This list adds the alpha inputs 3, 8 and 13 and the alpha row's colour inputs 15, 16 and
        // 17 to the off-diagonal test.
        if (colour_matrix::AllZero(m, {1, 2, 3, 5, 7, 8, 10, 11, 13, 15, 16, 17}))
            shape = constants ? &colour_matrix::kColorMatrix4x2 : &colour_matrix::kColorMatrix4x1;
        else
            shape = constants ? &colour_matrix::kColorMatrix4x5 : &colour_matrix::kColorMatrix4x4;
    }
    colour_matrix::Pack(*shape, m, out);
    return shape->count;
}

int32_t ColorMatrix::CompactSimpleForm(const int32_t* m, int32_t* out) noexcept {
    // The listed entries are the odd columns 1, 3, 5 and 7 of each nine-column row, the
    // complements. Any nonzero one means no simple form exists, signalled by 0.
    if (!colour_matrix::AllZero(m, {1, 3, 5, 7, 10, 12, 14, 16, 19, 21, 23, 25, 28, 30, 32, 34})) return 0;
    int32_t simple[colour_matrix::kSimpleSize];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c) simple[5 * r + c] = m[9 * r + 2 * c];
    // The smallest simple count is 3, so a nonzero return always means success here.
    return Compact(simple, out);
}

// The count picks the shape back. A count of no simple shape leaves packed unchanged.
void ColorMatrix::ApplyOpacity(int32_t* packed, int32_t count, uint32_t opacity) noexcept {
    colour_matrix::Fold(colour_matrix::SimpleShape(count), packed, opacity);
}

int32_t ColorExMatrix::Compact(const int32_t* m, int32_t* out) noexcept {
    const colour_matrix::Shape* shape;
    // The alpha row is entries 27..35. It passes alpha through when only entry 33 (row 3, column
    // 6, alpha's value) is set, to 1.0.
    const bool alphaIdentity = colour_matrix::AllZero(m, {27, 28, 29, 30, 31, 32, 34, 35}) && m[33] == 0x10000;
    if (alphaIdentity) {
        // Entries 6, 7, 15, 16, 24 and 25 are the colour rows' alpha value and complement columns.
        if (colour_matrix::AllZero(m, {6, 7, 15, 16, 24, 25})) {
            const bool constants = !colour_matrix::AllZero(m, {8, 17, 26});
            // These are the colour rows' value and complement entries for the other two colour
            // channels. With them all zero, each row reads only its own channel.
            if (colour_matrix::AllZero(m, {2, 3, 4, 5, 9, 10, 13, 14, 18, 19, 20, 21}))
                shape = constants ? &colour_matrix::kColorExMatrix3x3 : &colour_matrix::kColorExMatrix3x2;
            else
                shape = constants ? &colour_matrix::kColorExMatrix3x7 : &colour_matrix::kColorExMatrix3x6;
        } else {
            shape = &colour_matrix::kColorExMatrix3x9;
        }
    } else {
        const bool constants = !colour_matrix::AllZero(m, {8, 17, 26, 35});
        // The four-row test also covers the alpha inputs of the colour rows (6, 7, 15, 16, 24, 25)
        // and the alpha row's colour entries 27..32.
        if (colour_matrix::AllZero(
                m, {2, 3, 4, 5, 6, 7, 9, 10, 13, 14, 15, 16, 18, 19, 20, 21, 24, 25, 27, 28, 29, 30, 31, 32}))
            shape = constants ? &colour_matrix::kColorExMatrix4x3 : &colour_matrix::kColorExMatrix4x2;
        else
            shape = constants ? &colour_matrix::kColorExMatrix4x9 : &colour_matrix::kColorExMatrix4x8;
    }
    colour_matrix::Pack(*shape, m, out);
    return shape->count;
}

void ColorExMatrix::ApplyOpacity(int32_t* packed, int32_t count, uint32_t opacity) noexcept {
    colour_matrix::Fold(colour_matrix::ExtendedShape(count), packed, opacity);
}

// ---- Kernels ----

namespace colour_matrix {
namespace {

// The K-th term, fixed at compile time. A constant is the coefficient itself, a value is
// coefficient x channel and a complement is coefficient x (255 - channel). The product is taken in
// 64 bits because the coefficient may be any int32.
template <const Shape& S, size_t K>
inline int64_t Product(const int32_t (&v)[4], const int32_t* m) noexcept {
    constexpr Term t = S.terms[K];
    if constexpr (t.kind == TermKind::kConstant) {
        return m[K];
    } else if constexpr (t.kind == TermKind::kValue) {
        return int64_t{m[K]} * v[t.channel];
    } else {
        return int64_t{m[K]} * (255 - v[t.channel]);
    }
}

// sum / 65536 truncated toward zero, clamped to a channel level.
inline uint32_t Level(int64_t sum) noexcept {
    // The division truncates toward zero, so a sum of -65535 gives 0. Otherwise 200 x 65536 gives
    // 200, and 300 x 65536 clamps to 255.
    const int64_t q = sum / 65536;
    return q < 0 ? 0u : q > 255 ? 255u : static_cast<uint32_t>(q);
}

template <const Shape& S, size_t... K>
inline uint32_t TransformTerms(uint32_t p, const int32_t* m, std::index_sequence<K...>) noexcept {
    // The channels are taken as R, G, B, A from 0xAARRGGBB, the order Term::channel indexes.
    const int32_t v[4] = {static_cast<int32_t>((p >> 16) & 0xFFu), static_cast<int32_t>((p >> 8) & 0xFFu),
                          static_cast<int32_t>(p & 0xFFu), static_cast<int32_t>(p >> 24)};
    int64_t sum[4] = {0, 0, 0, 0};
    ((sum[S.terms[K].row] += Product<S, K>(v, m)), ...);
    // Three-row shapes never touch sum[3] and keep the pixel's alpha byte.
    const uint32_t alpha = S.rows == 3 ? (p & 0xFF000000u) : Level(sum[3]) << 24;
    return alpha | (Level(sum[0]) << 16) | (Level(sum[1]) << 8) | Level(sum[2]);
}

template <const Shape& S>
inline uint32_t Transform(uint32_t p, const int32_t* m) noexcept {
    return TransformTerms<S>(p, m, std::make_index_sequence<static_cast<size_t>(S.count)>{});
}

// ---- The 32-bit rows ----

// The row kind limit of the test hook (the bound raster workspace's); kAvx2 is
// no limit.
static_assert(static_cast<uint8_t>(RowKind::kAvx2) == 3, "the workspace's default limit");
RowKind CurrentRowKindLimit() { return static_cast<RowKind>(CurrentRasterWorkspace().ColourMatrixRowLimit); }

// Prefers AVX2 when the machine has it at run time, then SSE2 when built with it, then the scalar
// row.
RowKind BestRowKind() noexcept {
    if (blend::avx2::Available()) return RowKind::kAvx2;
#if defined(__SSE2__)
    return RowKind::kSse2;
#else
    return RowKind::kScalar;
#endif
}

// Folds the complement terms into value coefficients and constants (in 64
// bits) and fills m when every row the shape has passes the bound; kWide
// (m unspecified) when one does not.
RowKind Narrow(const Shape& shape, const int32_t* packed, NarrowMatrix& m) noexcept {
    // A complement c x (255 - v) equals -c x v + 255c, so it folds into a negative coefficient and
    // a constant. Example: complement 0x10000 on red gives coefficient -65536 and constant 255 x
    // 65536, so red 200 becomes (255 - 200) = 55.
    int64_t coefficient[4][4] = {};
    int64_t constant[4] = {};
    for (int32_t k = 0; k < shape.count; ++k) {
        const Term& t = shape.terms[k];
        const int64_t c = packed[k];
        if (t.kind == TermKind::kConstant) {
            constant[t.row] += c;
        } else if (t.kind == TermKind::kValue) {
            coefficient[t.row][t.channel] += c;
        } else {
            coefficient[t.row][t.channel] -= c;
            constant[t.row] += 255 * c;
        }
    }
    m.keepAlpha = shape.rows == 3;
    m.anyHigh = false;
    // The reach is |constant| + 255 x sum of |coefficient|, the largest magnitude a row's sum
    // takes for channels 0..255. Example: one coefficient of 129.0 (8454144) reaches 2155806720,
    // past 2147483647, so the matrix stays wide.
    for (int r = 0; r < 4; ++r) {
        if (r < shape.rows) {
            int64_t reach = std::abs(constant[r]);
            for (int j = 0; j < 4; ++j) reach += 255 * std::abs(coefficient[r][j]);
            if (reach > std::numeric_limits<int32_t>::max()) return RowKind::kWide;
        } else {
            // Unused: the alpha of a three-row shape passes through.
            for (int j = 0; j < 4; ++j) coefficient[r][j] = 0;
            constant[r] = 0;
        }
        int32_t high[4], low[4];
        for (int j = 0; j < 4; ++j) {
            const int32_t c = static_cast<int32_t>(coefficient[r][j]);
            m.coefficient[r][j] = c;
            // Splits c into a rounded high half and a low half in -32768..32767, with c = high x
            // 65536 + low, for _mm_madd_epi16. Example: 0x18000 gives high 2 and low -32768. The
            // reach bound keeps |c| below 2^31 / 255, so c + 0x8000 cannot overflow.
            high[j] = (c + 0x8000) >> 16;
            low[j] = c - high[j] * 65536;
            // When every high half is zero, the SSE2 row skips the second pair of multiplications.
            m.anyHigh = m.anyHigh || high[j] != 0;
        }
        m.constant[r] = static_cast<int32_t>(constant[r]);
        // Channels R, G, B, A; pixel lanes hold blue with red, green with alpha.
        const auto pair = [](int32_t lower, int32_t upper) {
            return static_cast<int32_t>((static_cast<uint32_t>(upper) << 16) |
                                        (static_cast<uint32_t>(lower) & 0xFFFFu));
        };
        m.highBlueRed[r] = pair(high[2], high[0]);
        m.highGreenAlpha[r] = pair(high[1], high[3]);
        m.lowBlueRed[r] = pair(low[2], low[0]);
        m.lowGreenAlpha[r] = pair(low[1], low[3]);
    }
    // The narrowed kind is the best the machine offers, capped by the workspace's limit.
    return std::min(BestRowKind(), CurrentRowKindLimit());
}

// One pixel through the narrowed matrix: sums in 32 bits (they fit), the
// arithmetic shift exact after the clamp.
inline uint32_t NarrowPixel(const NarrowMatrix& m, uint32_t p) noexcept {
    const int32_t v[4] = {static_cast<int32_t>((p >> 16) & 0xFFu), static_cast<int32_t>((p >> 8) & 0xFFu),
                          static_cast<int32_t>(p & 0xFFu), static_cast<int32_t>(p >> 24)};
    uint32_t level[4] = {};
    for (int r = 0; r < (m.keepAlpha ? 3 : 4); ++r) {
        int32_t sum = m.constant[r];
        for (int j = 0; j < 4; ++j) sum += m.coefficient[r][j] * v[j];
        // The reach check keeps sum within int32. Floor and truncation differ only for negative
        // sums, which both clamp to 0: sum -1 shifts to -1, while /65536 gives 0.
        level[r] = static_cast<uint32_t>(std::clamp(sum >> 16, 0, 255));
    }
    const uint32_t alpha = m.keepAlpha ? (p & 0xFF000000u) : level[3] << 24;
    return alpha | (level[0] << 16) | (level[1] << 8) | level[2];
}

#if defined(__SSE2__)
// One output row's sum shifted down by 16, four pixels.
template <bool kHigh>
inline __m128i RowLevelSse2(const NarrowMatrix& m, int r, __m128i blueRed, __m128i greenAlpha) noexcept {
    // The madd pairs give low x B + low x R and low x G + low x A per pixel. The high products,
    // times 65536, rebuild c x v. 32-bit addition wraps, but the reach bound keeps the total sum
    // in range, so the result matches NarrowPixel.
    __m128i sum = _mm_add_epi32(_mm_madd_epi16(blueRed, _mm_set1_epi32(m.lowBlueRed[r])),
                                _mm_madd_epi16(greenAlpha, _mm_set1_epi32(m.lowGreenAlpha[r])));
    if constexpr (kHigh) {
        const __m128i high = _mm_add_epi32(_mm_madd_epi16(blueRed, _mm_set1_epi32(m.highBlueRed[r])),
                                           _mm_madd_epi16(greenAlpha, _mm_set1_epi32(m.highGreenAlpha[r])));
        sum = _mm_add_epi32(sum, _mm_slli_epi32(high, 16));
    }
    return _mm_srai_epi32(_mm_add_epi32(sum, _mm_set1_epi32(m.constant[r])), 16);
}

template <bool kKeepAlpha, bool kHigh>
int32_t NarrowRowSse2(const NarrowMatrix& m, uint32_t* d, const uint32_t* s, int32_t n) noexcept {
    // Keeps bytes 0 and 2 of each pixel as 16-bit words: blue and red here, and green and alpha
    // after the shift by 8.
    const __m128i lowBytes = _mm_set1_epi32(0x00FF00FF);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i blueRed = _mm_and_si128(p, lowBytes);
        const __m128i greenAlpha = _mm_and_si128(_mm_srli_epi32(p, 8), lowBytes);
        const __m128i r = RowLevelSse2<kHigh>(m, 0, blueRed, greenAlpha);
        const __m128i g = RowLevelSse2<kHigh>(m, 1, blueRed, greenAlpha);
        const __m128i b = RowLevelSse2<kHigh>(m, 2, blueRed, greenAlpha);
        // A kept alpha is the source pixel's own top byte.
        const __m128i a = kKeepAlpha ? _mm_srli_epi32(p, 24) : RowLevelSse2<kHigh>(m, 3, blueRed, greenAlpha);
        // B0-3, R0-3, G0-3, A0-3, clamped to 0..255 (|level| <= 32768), then
        // interleaved into B, G, R, A per pixel.
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(b, r), _mm_packs_epi32(g, a));
        // Interleaving the low 8 bytes with the high 8 gives B0 G0 B1 G1 ... R0 A0 ... as 16-bit
        // pairs. The 16-bit interleave below then gives B, G, R, A bytes per pixel, which is
        // 0xAARRGGBB in little-endian memory.
        const __m128i pairs = _mm_unpacklo_epi8(bytes, _mm_srli_si128(bytes, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_unpacklo_epi16(pairs, _mm_srli_si128(pairs, 8)));
    }
    // Returns the whole groups of four done; the caller finishes the rest.
    return i;
}
#endif

// d[i] = the narrowed matrix applied to s[i] for n pixels (d may be s), with
// the fastest rows the kind allows.
void NarrowRow(RowKind kind, const NarrowMatrix& m, uint32_t* d, const uint32_t* s, int32_t n) noexcept {
    // The AVX2 row returns how many pixels it did. SSE2 takes what remains if at least 4 are left,
    // and the scalar loop the rest. Example on SSE2 with n = 7: 4 vector pixels, then 3 scalar.
    // Each step reads its pixels before storing them, which lets d be s.
    int32_t i = 0;
#if defined(OC_BLEND_AVX2)
    if (kind == RowKind::kAvx2 && n >= 8) i = avx2::NarrowRow(m, d, s, n);
#endif
#if defined(__SSE2__)
    if (kind >= RowKind::kSse2 && n - i >= 4) {
        if (m.keepAlpha)
            i += m.anyHigh ? NarrowRowSse2<true, true>(m, d + i, s + i, n - i)
                           : NarrowRowSse2<true, false>(m, d + i, s + i, n - i);
        else
            i += m.anyHigh ? NarrowRowSse2<false, true>(m, d + i, s + i, n - i)
                           : NarrowRowSse2<false, false>(m, d + i, s + i, n - i);
    }
#endif
    for (; i < n; ++i) d[i] = NarrowPixel(m, s[i]);
}

// The masked forms narrow a chunk of the row into a buffer and take the
// selected pixels from it.
constexpr int32_t kMaskedChunk = 256;

void NarrowRowMasked(RowKind kind, const NarrowMatrix& m, uint32_t* d, const uint32_t* s, const uint32_t* keys,
                     uint32_t key, int32_t n) noexcept {
    // The buffer holds 256 pixels. Every pixel of the chunk is transformed, but only those whose
    // key matches are copied, so d may be the same row as s.
    uint32_t buffer[kMaskedChunk];
    for (int32_t start = 0; start < n; start += kMaskedChunk) {
        // The last chunk is shorter: n = 600 runs as 256, 256 and 88.
        const int32_t count = std::min(kMaskedChunk, n - start);
        NarrowRow(kind, m, buffer, s + start, count);
        for (int32_t i = 0; i < count; ++i)
            if (keys[start + i] == key) d[start + i] = buffer[i];
    }
}

// The cheaper whole-channel routines for the plain cases of some shapes.
// True when the call was handed over (the routine clips by itself).
template <const Shape& S>
bool Shortcut(CSprite& d, int32_t x, int32_t y, int32_t w, int32_t h, const int32_t* m) {
    // 1.0 in 16.16. The calls below pass coefficients in 8.8, so 0x10000 >> 8 is 256.
    constexpr int32_t kOne = 0x10000;
    if constexpr (&S == &kColorMatrix3x1) {
        // The 3x1 packed terms are the R, G and B diagonals. Negative ones fall back to the
        // general path.
        if (m[0] < 0 || m[1] < 0 || m[2] < 0) return false;
        d.MultiplyColor(x, y, w, h, m[0] >> 8, m[1] >> 8, m[2] >> 8);
        return true;
    } else if constexpr (&S == &kColorMatrix3x2) {
        // The 3x2 packed order is diagonal R, constant R, diagonal G, constant G, diagonal B,
        // constant B. With unit diagonals only the constants remain, passed as whole levels
        // truncated toward zero.
        if (m[0] != kOne || m[2] != kOne || m[4] != kOne) return false;
        d.AddRGBSaturating(x, y, w, h, m[1] / 65536, m[3] / 65536, m[5] / 65536);
        return true;
    } else if constexpr (&S == &kColorMatrix4x1) {
        // The 4x1 packed terms are the R, G, B and A diagonals. When the colour ones are all 1.0,
        // only alpha is scaled.
        if (m[0] < 0 || m[1] < 0 || m[2] < 0 || m[3] < 0) return false;
        if (m[0] == kOne && m[1] == kOne && m[2] == kOne)
            d.MultiplyAlpha(x, y, w, h, m[3] >> 8);
        else
            d.MultiplyChannels(x, y, w, h, m[3] >> 8, m[0] >> 8, m[1] >> 8, m[2] >> 8);
        return true;
    } else if constexpr (&S == &kColorMatrix4x2) {
        // The 4x2 packed order is diagonal then constant for R, G, B and A. Alpha's constant is
        // m[7], and when no colour constant is set, only alpha gets added.
        if (m[0] != kOne || m[2] != kOne || m[4] != kOne || m[6] != kOne) return false;
        if (m[1] != 0 || m[3] != 0 || m[5] != 0)
            d.AddARGBSaturating(x, y, w, h, m[7] / 65536, m[1] / 65536, m[3] / 65536, m[5] / 65536);
        else
            d.AddAlphaSaturating(x, y, w, h, m[7] / 65536);
        return true;
    } else if constexpr (&S == &kColorExMatrix3x2) {
        // The extended 3x2 order is value then complement for R, G and B. With the values zero,
        // each channel is c x (255 - v), handed to MultiplyColor as the negated 8.8 complements.
        if (m[0] != 0 || m[2] != 0 || m[4] != 0 || m[1] < 0 || m[3] < 0 || m[5] < 0) return false;
        d.MultiplyColor(x, y, w, h, -(m[1] >> 8), -(m[3] >> 8), -(m[5] >> 8));
        return true;
    } else if constexpr (&S == &kColorExMatrix4x2) {
        // The extended 4x2 order is value then complement for R, G, B and A. This first case keeps
        // colour unchanged and leaves only alpha's complement.
        if (m[0] == kOne && m[2] == kOne && m[4] == kOne && m[6] == 0 && m[1] == 0 && m[3] == 0 && m[5] == 0 &&
            m[7] >= 0) {
            d.MultiplyAlpha(x, y, w, h, -(m[7] >> 8));
            return true;
        }
        // In this second case every value is zero, so all four channels are complements.
        if (m[0] == 0 && m[2] == 0 && m[4] == 0 && m[6] == 0 && m[1] >= 0 && m[3] >= 0 && m[5] >= 0 && m[7] >= 0) {
            d.MultiplyChannels(x, y, w, h, -(m[7] >> 8), -(m[1] >> 8), -(m[3] >> 8), -(m[5] >> 8));
            return true;
        }
        return false;
    } else {
        return false;
    }
}

template <const Shape& S>
void ApplyInPlace(CSprite& d, int32_t x, int32_t y, int32_t w, int32_t h, const int32_t* m) {
    // The shortcut routines clip by themselves, so they run before this path's own clipping.
    if (Shortcut<S>(d, x, y, w, h, m)) return;
    d.ClipRect(x, y, w, h);
    // A rectangle left empty by the clipping changes nothing.
    if (w <= 0 || h <= 0) return;
    NarrowMatrix narrow;
    // The matrix is narrowed once per call. kWide rows use Transform's 64-bit sums instead.
    const RowKind kind = Narrow(S, m, narrow);
    for (int32_t j = 0; j < h; ++j) {
        uint32_t* row = d.PixelAt(x, y + j);
        if (kind != RowKind::kWide) {
            NarrowRow(kind, narrow, row, row, w);
            continue;
        }
        for (int32_t i = 0; i < w; ++i) row[i] = Transform<S>(row[i], m);
    }
}

template <const Shape& S>
void ApplyMasked(CSprite& d, int32_t x, int32_t y, int32_t w, int32_t h, const int32_t* m, uint32_t key,
                 const CSprite& mask, int32_t mx, int32_t my) {
    // The destination rectangle and the mask origin are clipped together so that their rows stay
    // aligned.
    d.ClipBlit(x, y, mask, mx, my, w, h);
    if (w <= 0 || h <= 0) return;
    NarrowMatrix narrow;
    const RowKind kind = Narrow(S, m, narrow);
    for (int32_t j = 0; j < h; ++j) {
        uint32_t* row = d.PixelAt(x, y + j);
        const uint32_t* keys = mask.PixelAt(mx, my + j);
        if (kind != RowKind::kWide) {
            // The narrowed path transforms whole chunks and keeps the keyed pixels. The wide path
            // below transforms only the keyed ones.
            NarrowRowMasked(kind, narrow, row, row, keys, key, w);
            continue;
        }
        for (int32_t i = 0; i < w; ++i)
            if (keys[i] == key) row[i] = Transform<S>(row[i], m);
    }
}

template <const Shape& S>
void DrawFrom(CSprite& d, int32_t dx, int32_t dy, const CSprite& source, int32_t sx, int32_t sy, int32_t w, int32_t h,
              const int32_t* m) {
    // The destination rectangle is clipped with the source origin; each destination row is written
    // from the matching source row.
    d.ClipBlit(dx, dy, source, sx, sy, w, h);
    if (w <= 0 || h <= 0) return;
    NarrowMatrix narrow;
    const RowKind kind = Narrow(S, m, narrow);
    for (int32_t j = 0; j < h; ++j) {
        uint32_t* row = d.PixelAt(dx, dy + j);
        const uint32_t* from = source.PixelAt(sx, sy + j);
        if (kind != RowKind::kWide) {
            NarrowRow(kind, narrow, row, from, w);
            continue;
        }
        for (int32_t i = 0; i < w; ++i) row[i] = Transform<S>(from[i], m);
    }
}

template <const Shape& S>
void DrawFromMasked(CSprite& d, int32_t dx, int32_t dy, const CSprite& source, int32_t sx, int32_t sy, int32_t w,
                    int32_t h, const int32_t* m, uint32_t key, const CSprite& mask, int32_t mx, int32_t my) {
    // The destination, source and mask are clipped together.
    d.ClipBlitPaired(dx, dy, source, sx, sy, mask, mx, my, w, h);
    if (w <= 0 || h <= 0) return;
    NarrowMatrix narrow;
    const RowKind kind = Narrow(S, m, narrow);
    for (int32_t j = 0; j < h; ++j) {
        uint32_t* row = d.PixelAt(dx, dy + j);
        const uint32_t* from = source.PixelAt(sx, sy + j);
        const uint32_t* keys = mask.PixelAt(mx, my + j);
        if (kind != RowKind::kWide) {
            NarrowRowMasked(kind, narrow, row, from, keys, key, w);
            continue;
        }
        for (int32_t i = 0; i < w; ++i)
            if (keys[i] == key) row[i] = Transform<S>(from[i], m);
    }
}

inline uint32_t AddLevel(uint32_t level, int64_t offset) noexcept {
    // The addition is done in 64 bits so that an extreme int32 offset cannot overflow, then
    // clamped: 250 + 10 gives 255, and 5 - 20 gives 0.
    const int64_t v = int64_t{level} + offset;
    return v < 0 ? 0u : v > 255 ? 255u : static_cast<uint32_t>(v);
}

// Adds offsets to the channels (alpha, red, green, blue); a channel whose
// offset is absent (AddAlpha / AddRGB) is left alone.
template <bool Alpha, bool Colour>
void AddSaturating(CSprite& d, int32_t x, int32_t y, int32_t w, int32_t h, int32_t a, int32_t r, int32_t g, int32_t b) {
    d.ClipRect(x, y, w, h);
    if (w <= 0 || h <= 0) return;
    for (int32_t j = 0; j < h; ++j) {
        uint32_t* row = d.PixelAt(x, y + j);
        for (int32_t i = 0; i < w; ++i) {
            const uint32_t p = row[i];
            uint32_t out = p;
            // Alpha is set first. The colour branch then keeps out's alpha byte, which may already
            // be the new one.
            if constexpr (Alpha) out = (out & 0x00FFFFFFu) | (AddLevel(p >> 24, a) << 24);
            if constexpr (Colour) {
                out = (out & 0xFF000000u) | (AddLevel((p >> 16) & 0xFFu, r) << 16) |
                      (AddLevel((p >> 8) & 0xFFu, g) << 8) | AddLevel(p & 0xFFu, b);
            }
            row[i] = out;
        }
    }
}

}  // namespace
}  // namespace colour_matrix

colour_matrix::RowKind colour_matrix::KernelRowKind(const Shape& shape, const int32_t* packed) noexcept {
    // Only Narrow's kind is wanted; the narrowed matrix is thrown away.
    NarrowMatrix narrow;
    return Narrow(shape, packed, narrow);
}

colour_matrix::RowKind colour_matrix::LimitRowKind(RowKind fastest) noexcept {
    uint8_t& limit = CurrentRasterWorkspace().ColourMatrixRowLimit;
    // Stores the new limit in the current workspace and returns the old one, so a second call
    // restores it. Example: LimitRowKind(RowKind::kScalar) returns kAvx2 under the default limit
    // and sends later matrices to scalar rows.
    return static_cast<RowKind>(std::exchange(limit, static_cast<uint8_t>(fastest)));
}

// For each shape, defines the four CSprite members (in place, in place masked, draw, draw masked),
// each instantiating the kernel template on that shape's constant.
#define OC_MATRIX_SHAPE_DEFINITIONS(Family, Label, Count)                                                            \
    void CSprite::Apply##Family##Label(int32_t x, int32_t y, int32_t w, int32_t h, const int32_t* matrix) {          \
        colour_matrix::ApplyInPlace<colour_matrix::k##Family##Label>(*this, x, y, w, h, matrix);                     \
    }                                                                                                                \
    void CSprite::Apply##Family##Masked##Label(int32_t x, int32_t y, int32_t w, int32_t h, const int32_t* matrix,    \
                                               uint32_t key, const CSprite& mask, int32_t mx, int32_t my) {          \
        colour_matrix::ApplyMasked<colour_matrix::k##Family##Label>(*this, x, y, w, h, matrix, key, mask, mx, my);   \
    }                                                                                                                \
    void CSprite::Draw##Family##Label(int32_t dx, int32_t dy, const CSprite& source, int32_t sx, int32_t sy,         \
                                      int32_t w, int32_t h, const int32_t* matrix) {                                 \
        colour_matrix::DrawFrom<colour_matrix::k##Family##Label>(*this, dx, dy, source, sx, sy, w, h, matrix);       \
    }                                                                                                                \
    void CSprite::Draw##Family##Masked##Label(int32_t dx, int32_t dy, const CSprite& source, int32_t sx, int32_t sy, \
                                              int32_t w, int32_t h, const int32_t* matrix, uint32_t key,             \
                                              const CSprite& mask, int32_t mx, int32_t my) {                         \
        colour_matrix::DrawFromMasked<colour_matrix::k##Family##Label>(*this, dx, dy, source, sx, sy, w, h, matrix,  \
                                                                       key, mask, mx, my);                           \
    }
OC_SIMPLE_MATRIX_SHAPES(OC_MATRIX_SHAPE_DEFINITIONS)
OC_EXTENDED_MATRIX_SHAPES(OC_MATRIX_SHAPE_DEFINITIONS)
#undef OC_MATRIX_SHAPE_DEFINITIONS

#define OC_MATRIX_CASE(Family, Label, Count)      \
    case Count:                                   \
        Apply##Family##Label(x, y, w, h, matrix); \
        return;
#define OC_MATRIX_MASKED_CASE(Family, Label, Count) \
    case Count: Apply##Family##Masked##Label(x, y, w, h, matrix, key, mask, mx, my); return;

void CSprite::ApplyColorMatrix(int32_t x, int32_t y, int32_t w, int32_t h, const int32_t* matrix, int32_t count) {
    // An unready raster changes nothing. The count, as Compact returns it, picks the shape, and a
    // count of no shape returns silently.
    if (!IsRasterReady()) return;
    switch (count) { OC_SIMPLE_MATRIX_SHAPES(OC_MATRIX_CASE) default : return; }
}

void CSprite::ApplyColorExMatrix(int32_t x, int32_t y, int32_t w, int32_t h, const int32_t* matrix, int32_t count) {
    if (!IsRasterReady()) return;
    // The same dispatch over the extended shapes.
    switch (count) { OC_EXTENDED_MATRIX_SHAPES(OC_MATRIX_CASE) default : return; }
}

void CSprite::ApplyColorMatrixMasked(int32_t x, int32_t y, int32_t w, int32_t h, const int32_t* matrix, int32_t count,
                                     uint32_t key, const CSprite& mask, int32_t mx, int32_t my) {
    if (!IsRasterReady()) return;
    // The same dispatch over the simple shapes, with a mask and key.
    switch (count) { OC_SIMPLE_MATRIX_SHAPES(OC_MATRIX_MASKED_CASE) default : return; }
}

void CSprite::ApplyColorExMatrixMasked(int32_t x, int32_t y, int32_t w, int32_t h, const int32_t* matrix, int32_t count,
                                       uint32_t key, const CSprite& mask, int32_t mx, int32_t my) {
    if (!IsRasterReady()) return;
    // The same dispatch over the extended shapes, with a mask and key.
    switch (count) { OC_EXTENDED_MATRIX_SHAPES(OC_MATRIX_MASKED_CASE) default : return; }
}
#undef OC_MATRIX_CASE
#undef OC_MATRIX_MASKED_CASE

void CSprite::AddARGBSaturating(int32_t x, int32_t y, int32_t w, int32_t h, int32_t a, int32_t r, int32_t g,
                                int32_t b) {
    // Both alpha and colour get offsets.
    colour_matrix::AddSaturating<true, true>(*this, x, y, w, h, a, r, g, b);
}

void CSprite::AddAlphaSaturating(int32_t x, int32_t y, int32_t w, int32_t h, int32_t a) {
    // Only alpha changes; the colour offsets are ignored.
    colour_matrix::AddSaturating<true, false>(*this, x, y, w, h, a, 0, 0, 0);
}

void CSprite::AddRGBSaturating(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b) {
    // Only colour changes; alpha keeps its byte.
    colour_matrix::AddSaturating<false, true>(*this, x, y, w, h, 0, r, g, b);
}
