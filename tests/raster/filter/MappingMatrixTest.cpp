// Mapping matrices: packing by zero pattern (and back), the opacity fold with
// coefficients whose products pass 32 bits, and the renderer's inversion and
// supersampling steps.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "raster/filter/MappingMatrix.h"

namespace {

using mapping::Basis;
using Full = std::array<int32_t, 42>;

// Builds the 6x7 matrix stored row-major at row * 7 + col, with 1.0 in 16.16 on the basis's unit
// entries and 2^24 at row 2, column 6. While that constant stays 2^24 the identity packs to 12
// entries; any other value there keeps its column.
Full Identity(Basis basis) {
    Full m{};
    if (basis == Basis::XY) {
        m[0 * 7 + 0] = 0x10000;
        m[1 * 7 + 1] = 0x10000;
    } else {
        m[1 * 7 + 2] = 0x10000;
    }
    m[2 * 7 + 6] = 0x1000000;
    return m;
}

// Picks the packer for the basis. The return is the packed entry count, which the later checks
// treat as six rows times the number of kept columns.
int32_t Compact(Basis basis, const Full& m, int32_t* packed) {
    return basis == Basis::XY ? MappingMatrix::CompactXY(m.data(), packed) : MappingMatrix::CompactRA(m.data(), packed);
}

TEST(MappingMatrixTest, ShapeFollowsTheZeroPattern) {
    struct Set {
        int32_t row, col, value;
    };
    struct Row {
        const char* name;
        Basis basis;
        std::vector<Set> sets;
        int32_t count;
    };
    // Each count is six times the columns kept, and one entry can pull in several columns. A lone
    // value at row 5, column 5 gives 30 (five columns), while a value in column 6 gives only 18.
    // An alpha constant other than 2^24, such as 129 x 2^16, also keeps column 6.
    const Row rows[] = {
        {"XY identity", Basis::XY, {}, 12},
        {"XY translation", Basis::XY, {{0, 6, 5 << 16}}, 18},
        {"XY folded alpha constant", Basis::XY, {{2, 6, 129 * 0x10000}}, 18},
        {"XY colour constant", Basis::XY, {{4, 6, 1}}, 18},
        {"XY lone theta", Basis::XY, {{5, 5, 1}}, 30},
        {"XY lone D", Basis::XY, {{3, 3, 1}}, 30},
        {"XY lone ID", Basis::XY, {{0, 4, 1}}, 36},
        {"XY dxy alone", Basis::XY, {{1, 2, 1}}, 24},
        {"XY dxy with D", Basis::XY, {{1, 2, 1}, {2, 3, 1}}, 42},
        {"XY dxy with ID", Basis::XY, {{1, 2, 1}, {5, 4, 1}}, 42},
        {"RA identity", Basis::RA, {}, 12},
        {"RA angle shift", Basis::RA, {{1, 6, 7}}, 18},
        {"RA lone ID", Basis::RA, {{0, 1, 1}}, 24},
        {"RA lone Das", Basis::RA, {{0, 5, 1}}, 30},
        {"RA Das with dx", Basis::RA, {{0, 5, 1}, {3, 3, 1}}, 42},
        {"RA dx alone", Basis::RA, {{0, 3, 1}}, 36},
        {"RA dy with ID", Basis::RA, {{2, 4, 1}, {0, 1, 1}}, 36},
    };
    for (const Row& row : rows) {
        Full m = Identity(row.basis);
        // Sets overwrite identity entries, so a row can also replace a unit entry.
        for (const Set& s : row.sets) m[s.row * 7 + s.col] = s.value;
        int32_t packed[42];
        EXPECT_EQ(Compact(row.basis, m, packed), row.count) << row.name;
    }
}

// Packing keeps whole columns row by row; unpacking restores every entry of a
// matrix whose dropped columns were zero (or the identity constant).
TEST(MappingMatrixTest, PackedLayoutRoundTrips) {
    std::mt19937 rng(27);
    for (Basis basis : {Basis::XY, Basis::RA}) {
        for (int trial = 0; trial < 400; ++trial) {
            Full m = Identity(basis);
            // The low seven bits choose the columns that may change. Each row of a chosen column
            // changes only on a coin flip, so a chosen column can stay as the identity left it and
            // then be dropped.
            const uint32_t columns = rng() & 0x7F;
            for (int col = 0; col < 7; ++col)
                if (columns & (1u << col))
                    for (int row = 0; row < 6; ++row)
                        if (rng() & 1) m[row * 7 + col] = static_cast<int32_t>(rng());
            int32_t packed[42];
            const int32_t count = Compact(basis, m, packed);
            // The kept-column mask is recovered from basis and count alone, so each count must
            // name exactly one layout.
            const uint32_t kept = mapping::KeptColumns(basis, count);
            EXPECT_EQ(static_cast<int32_t>(__builtin_popcount(kept)) * 6, count);
            const auto back = mapping::Unpack(basis, packed, count);
            ASSERT_EQ(back, m) << "count " << count;
            for (int row = 0; row < 6; ++row)
                for (int col = 0; col < 7; ++col)
                    if (kept & (1u << col)) {
                        // Packed entries run row by row with count / 6 entries per row, and
                        // KeptSlot gives a column's place among the kept ones.
                        EXPECT_EQ(packed[row * (count / 6) + mapping::KeptSlot(kept, col)], m[row * 7 + col]);
                    }
        }
    }
    // Shape 18 (XY): the alpha constant sits at index 8.
    Full m = Identity(Basis::XY);
    // Halving the constant keeps column 6. With three columns per row, row 2, slot 2 lands at 2 *
    // 3 + 2 = 8, and row 1's unit entry at 1 * 3 + 1 = 4.
    m[2 * 7 + 6] = 0x800000;
    int32_t packed[42];
    ASSERT_EQ(MappingMatrix::CompactXY(m.data(), packed), 18);
    EXPECT_EQ(packed[8], 0x800000);
    EXPECT_EQ(packed[0], 0x10000);
    EXPECT_EQ(packed[4], 0x10000);
}

TEST(MappingMatrixTest, OpacityFoldScalesTheAlphaRowOnly) {
    struct Row {
        const char* name;
        int32_t entry, last;
        uint8_t opacity;
        int32_t entryAfter, lastAfter;
    };
    // Worked numbers in the rows: at opacity 128 the 2^24 constant becomes 129 x 2^16, a factor of
    // 129/256, and -3 truncates to -1. At 254, INT32_MAX becomes 255/256 of itself. The last
    // column divides by 256 before multiplying, so 255 at 254 gives 0 rather than 254, and -3
    // gives 0.
    const Row rows[] = {
        {"opacity 255 keeps", 0x12345, 0x1000000, 255, 0x12345, 0x1000000},
        {"opacity 0 zeroes", 0x12345, 0x1000000, 0, 0, 0},
        {"identity constant at 128", 0, 0x1000000, 128, 0, 129 * 0x10000},
        {"negative truncates toward zero", -3, -3, 128, -1, 0},
        {"last divides first", 0, 255, 254, 0, 0},
        // 129 x 2^24 leaves 32 bits; the fold must still give 129 x 2^16.
        {"gain slope past 2^23", 0x1000000, 0x1000000, 128, 129 * 0x10000, 129 * 0x10000},
        {"largest entries", INT32_MAX, INT32_MIN, 254, static_cast<int32_t>(int64_t{255} * INT32_MAX / 256),
         -(1 << 23) * 255},
    };
    for (const Row& row : rows) {
        Full m{};
        // Every other entry gets a distinct value, so a write outside row 2 shows up in the
        // whole-matrix comparison.
        for (int i = 0; i < 42; ++i) m[i] = 1000 + i;
        // Row 2 spans indices 14 to 20: columns 0 to 5 take the entry, and column 6 (index 20)
        // takes the last value.
        for (int c = 0; c < 6; ++c) m[14 + c] = row.entry;
        m[20] = row.last;
        Full want = m;
        for (int c = 0; c < 6; ++c) want[14 + c] = row.entryAfter;
        want[20] = row.lastAfter;
        EXPECT_TRUE(MappingMatrix::ScaleAlphaRow(m.data(), 6, 7, row.opacity)) << row.name;
        EXPECT_EQ(m, want) << row.name;
    }
    Full m{};
    m[14] = 77;
    // Two rows leave no row 2 and zero columns leave no row, so both calls report false and leave
    // m[14] at 77.
    EXPECT_FALSE(MappingMatrix::ScaleAlphaRow(m.data(), 2, 7, 0));
    EXPECT_FALSE(MappingMatrix::ScaleAlphaRow(m.data(), 6, 0, 0));
    EXPECT_EQ(m[14], 77);
    // Rows of other widths: row 2 starts at 2 x columns.
    int32_t wide[3 * 17];
    for (int& v : wide) v = 0x100;
    EXPECT_TRUE(MappingMatrix::ScaleAlphaRow(wide, 3, 17, 64));
    for (int i = 0; i < 34; ++i) EXPECT_EQ(wide[i], 0x100);
    // At opacity 64 the entries of 256 become 64, so the factor at 64 is exactly 64/256, while at
    // 128 it is 129/256.
    for (int i = 34; i < 50; ++i) EXPECT_EQ(wide[i], 64);
    // The last column, index 50, divides 256 by 256 first and still gives 64.
    EXPECT_EQ(wide[50], 64);
}

TEST(MappingMatrixTest, InversionForTheRenderer) {
    // XY: a block of scale 2 inverts to 0.5; other X and Y entries negate.
    Full m = Identity(Basis::XY);
    // Entries 0 and 8 are the diagonal of rows 0 and 1; 2 x 2^16 inverts to 2^15.
    m[0] = 0x20000;
    m[8] = 0x20000;
    m[2] = 5;
    m[6] = -7;
    // INT32_MIN has no negation in 32 bits, and the expected result saturates to INT32_MAX.
    m[13] = INT32_MIN;
    m[20] = 0x1000000;
    MappingMatrix::InvertXY(m.data());
    EXPECT_EQ(m[0], 0x8000);
    EXPECT_EQ(m[8], 0x8000);
    EXPECT_EQ(m[1], 0);
    EXPECT_EQ(m[7], 0);
    EXPECT_EQ(m[2], -5);
    EXPECT_EQ(m[6], 7);
    EXPECT_EQ(m[13], INT32_MAX);
    EXPECT_EQ(m[20], 0x1000000);
    // A determinant of about 1e-7 zeroes the block.
    Full s = Identity(Basis::XY);
    // Both diagonal entries are tiny fractions of 1.0: 7 and 1 units of 2^-16.
    s[0] = 7;
    s[8] = 1;
    MappingMatrix::InvertXY(s.data());
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[8], 0);

    struct Row {
        int32_t yTheta, want;
    };
    // Entry 9 (row 1, column 2) inverts to 2^32 / value, so 0x8000 gives 0x20000 and 2621 follows
    // the same formula. 2620 and -5 instead give 0x190000 (25.0) with their own sign, and 0 stays
    // 0.
    for (const Row& row : std::initializer_list<Row>{{0x8000, 0x20000},
                                                      {0x10000, 0x10000},
                                                      {-0x20000, -0x8000},
                                                      {2621, static_cast<int32_t>(65536.0 / 2621 * 65536.0)},
                                                      {2620, 0x190000},
                                                      {-5, static_cast<int32_t>(0xFFE70000u)},
                                                      {0, 0}}) {
        Full r = Identity(Basis::RA);
        r[9] = row.yTheta;
        // Row 0, column 0 negates and row 0, column 6 stays, as the checks below expect.
        r[0] = 0x300;
        r[6] = 0x400;
        double scale = 2.0;
        // The scale is replaced by its reciprocal, 2 becoming 0.5.
        MappingMatrix::InvertRA(r.data(), scale);
        EXPECT_EQ(r[9], row.want) << row.yTheta;
        EXPECT_EQ(r[0], -0x300);
        EXPECT_EQ(r[6], 0x400);  // constants stay
        EXPECT_EQ(scale, 0.5);
    }
    double tiny = 1e-7;
    Full r = Identity(Basis::RA);
    // A scale of 1e-7 is left as it is rather than inverted.
    MappingMatrix::InvertRA(r.data(), tiny);
    EXPECT_EQ(tiny, 1e-7);
}

TEST(MappingMatrixTest, SupersamplingDividesPixelColumns) {
    Full xy{};
    for (int i = 0; i < 42; ++i) xy[i] = -1601;
    // XY with factor 4 divides columns 0, 1, 3 and 4 by 4 and column 2 by 16, truncating toward
    // zero, so -1601 gives -400 and -100. Columns 5 and 6 stay, and no scale pointer is needed.
    MappingMatrix::ScaleForSupersampling(Basis::XY, xy.data(), 4, nullptr);
    const int32_t wantXY[7] = {-400, -400, -100, -400, -400, -1601, -1601};
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 7; ++col) EXPECT_EQ(xy[row * 7 + col], wantXY[col]) << row << "," << col;
    Full ra{};
    for (int i = 0; i < 42; ++i) ra[i] = 1601;
    double scale = 3.0;
    // RA with factor 2 halves columns 0, 1, 3, 4 and 5 (1601 gives 800) and halves the scale from
    // 3 to 1.5, leaving columns 2 and 6 alone.
    MappingMatrix::ScaleForSupersampling(Basis::RA, ra.data(), 2, &scale);
    const int32_t wantRA[7] = {800, 800, 1601, 800, 800, 800, 1601};
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 7; ++col) EXPECT_EQ(ra[row * 7 + col], wantRA[col]);
    EXPECT_EQ(scale, 1.5);
}

// The whole preparation: inversion, opacity, supersampling and packing in
// that order.
TEST(MappingMatrixTest, PreparationRunsTheStepsInOrder) {
    struct Row {
        const char* name;
        Basis basis;
        uint32_t options;
        uint8_t opacity;
        int32_t supersample;
        int32_t count;
        std::vector<std::pair<int32_t, int32_t>> packed;  // index, value
        double scale;
    };
    // In "RA identity inverted, by 2", option bit 1 inverts the scale 2.0 to 0.5, and a
    // supersample of 2 then halves it to 0.25. Opacity 128 or 0 changes the alpha constant, so its
    // column is kept, the count grows to 18 and the constant sits at index 8.
    const Row rows[] = {
        {"XY identity", Basis::XY, 0, 255, 1, 12, {{0, 0x10000}, {3, 0x10000}}, 1.0},
        {"XY identity at opacity 128", Basis::XY, 0, 128, 1, 18, {{8, 129 * 0x10000}}, 1.0},
        {"XY identity supersampled by 4", Basis::XY, 0, 255, 4, 12, {{0, 0x4000}, {3, 0x4000}}, 1.0},
        {"XY tiling bit alone changes nothing", Basis::XY, 2, 255, 1, 12, {{0, 0x10000}}, 1.0},
        {"RA identity inverted, by 2", Basis::RA, 1, 255, 2, 12, {{3, 0x10000}}, 0.25},
        {"RA identity at opacity 0", Basis::RA, 0, 0, 1, 18, {{8, 0}, {4, 0x10000}}, 2.0},
    };
    for (const Row& row : rows) {
        Full m = Identity(row.basis);
        // Every row starts with scale 2.0, but only RA rows read it back; the scale values given
        // for XY rows go unchecked.
        double scale = 2.0;
        int32_t packed[42];
        EXPECT_EQ(MappingMatrix::Prepare(row.basis, m.data(), row.options, row.opacity, row.supersample, &scale, packed),
                  row.count)
            << row.name;
        for (const auto& [index, value] : row.packed) EXPECT_EQ(packed[index], value) << row.name << " @" << index;
        if (row.basis == Basis::RA) {
            EXPECT_EQ(scale, row.scale) << row.name;
        }
    }
}

}  // namespace
