// Mapping-matrix kernels: every member of the table against a double-precision
// model of the map (the fetched pixel is floor(exact position) wherever the
// exact position, radius and angle keep clear of a rounding boundary), the
// hand-down between levels, the identity windows, the tiling wrap (far and
// negative positions, clipped and empty tiles) and the entry points.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "raster/filter/MappingMatrix.h"
#include "raster/filter/TrigTables.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/Sprite.h"
#include "tests/raster/RasterTestSupport.h"

namespace {

using mapping::Basis;
using Full = std::array<int32_t, 42>;
enum class Level { Pos, PosAlpha, Full };

struct DrawArgs {
    int32_t x, y, w, h, cx, cy;
    const CSprite* source;
    int32_t sx, sy, sw, sh, ox, oy;
    int32_t inner, outer;
    double rotation, scale;
    const int32_t* coef;
    double ringIn, ringOut;
};

struct Member {
    const char* name;
    Basis basis;
    int32_t count;
    Level level;
    bool scratch;
    bool tiling;
    void (*draw)(CSprite&, const DrawArgs&);
};

// clang-format off
#define ROW_HEAD(B, N, L, G, T) #B "Map" #N #L #G #T, Basis::B, N, Level::L, sizeof(#G) == 10, sizeof(#T) != 1
#define XY_FLAT_ROW(B, N, L, G, T) {ROW_HEAD(B, N, L, G, T), [](CSprite& d, const DrawArgs& a) { \
    d.B##Map##N##L##G##T(a.x, a.y, a.w, a.h, a.cx, a.cy, *a.source, a.sx, a.sy, a.sw, a.sh, a.ox, a.oy, a.coef); }},
#define XY_POLAR_ROW(B, N, L, G, T) {ROW_HEAD(B, N, L, G, T), [](CSprite& d, const DrawArgs& a) { \
    d.B##Map##N##L##G##T(a.x, a.y, a.w, a.h, a.cx, a.cy, *a.source, a.sx, a.sy, a.sw, a.sh, a.ox, a.oy, a.inner, \
                         a.outer, a.rotation, a.coef); }},
#define RA_ROW(B, N, L, G, T) {ROW_HEAD(B, N, L, G, T), [](CSprite& d, const DrawArgs& a) { \
    d.B##Map##N##L##G##T(a.x, a.y, a.w, a.h, a.cx, a.cy, *a.source, a.sx, a.sy, a.sw, a.sh, a.ox, a.oy, a.inner, \
                         a.outer, a.rotation, a.scale, a.coef, a.ringIn, a.ringOut); }},
const Member kMembers[] = {
    OC_XY_MAP_FLAT_KERNELS(XY_FLAT_ROW)
    OC_XY_MAP_POLAR_KERNELS(XY_POLAR_ROW)
    OC_RA_MAP_KERNELS(RA_ROW)
};
// clang-format on

const Member& Find(Basis basis, int32_t count, Level level, bool scratch, bool tiling) {
    for (const Member& m : kMembers)
        if (m.basis == basis && m.count == count && m.level == level && m.scratch == scratch && m.tiling == tiling)
            return m;
    ADD_FAILURE() << "no member";
    return kMembers[0];
}

TEST(MappingKernelTableTest, EveryCombinationOnce) {
    EXPECT_EQ(std::size(kMembers), 36u + 36u + 72u);
    for (Basis b : {Basis::XY, Basis::RA})
        for (int32_t n : mapping::kShapes)
            for (Level l : {Level::Pos, Level::PosAlpha, Level::Full})
                for (bool s : {false, true})
                    for (bool t : {false, true}) {
                        int found = 0;
                        for (const Member& m : kMembers)
                            found += m.basis == b && m.count == n && m.level == l && m.scratch == s && m.tiling == t;
                        EXPECT_EQ(found, 1);
                    }
    EXPECT_EQ(std::string(Find(Basis::RA, 42, Level::PosAlpha, false, true).name), "RAMap42PosAlphaToTargetTiling");
    EXPECT_EQ(std::string(Find(Basis::XY, 18, Level::Pos, true, false).name), "XYMap18PosToScratch");
}

// ---------------------------------------------------------------------------
// The double-precision model.

constexpr double kTurn18 = 262144.0;

struct Expect {
    bool skip = false;     // too near a rounding boundary to judge
    bool inRing = true;    // radius/angle: inside the drawn ring
    int64_t xs = 0, ys = 0;
    int64_t va = 0x1000000, vr = 0, vg = 0, vb = 0;  // row sums (A, R, G, B)
};

bool Near(double v, double tol) { return std::fabs(v - std::round(v)) < tol; }

int64_t RotationOffset(double rho) {
    if (rho < 0) rho += (1.0 - std::trunc(rho / 360.0)) * 360.0;
    return static_cast<int64_t>((rho - std::trunc(rho / 360.0) * 360.0) * 2.84444444444444 * 256.0);
}

// Angle in 2^18 units per turn with the rotation, wrapped to [-2^17, 2^17).
double Angle18(double dx, double dy, int64_t offset) {
    double a = std::atan2(dy, dx) / (2 * std::numbers::pi) * kTurn18 + static_cast<double>(offset);
    a = std::fmod(a + kTurn18 / 2, kTurn18);
    if (a < 0) a += kTurn18;
    return a - kTurn18 / 2;
}

int64_t ProductTerm(int64_t dx, int64_t dy, int64_t k) {
    const int64_t n = dx * dy, q = n / 1024, m = n - q * 1024;
    return q * k + m * k / 1024;
}

// XY: exact source position (with the coefficients' rounding to 1/4096 px
// per unit, as small as the position tolerance) and the exact row sums.
Expect ModelXY(const Full& m, const DrawArgs& a, int64_t dx, int64_t dy) {
    Expect e;
    const auto at = [&](int row, int col) { return static_cast<double>(m[row * 7 + col]); };
    double rp = 0, comp = 0, theta = 0;
    const int64_t range = std::max(0, a.outer - a.inner);
    const double r = std::sqrt(double(dx * dx + dy * dy));
    const double t = std::clamp(r - a.inner, 0.0, double(range));
    bool polar = false;
    for (int row = 0; row < 6; ++row)
        for (int col = 3; col < 6; ++col) polar = polar || m[row * 7 + col] != 0;
    if (polar && t > 0 && t < range && Near(t, 0.01)) e.skip = true;
    rp = std::floor(t + 1e-9);
    comp = double(range) - rp;
    const double a18 = Angle18(double(dx), double(dy), RotationOffset(a.rotation));
    if (polar && (Near(a18 / 256, 6.0 / 256) || std::fabs(std::fabs(a18) - kTurn18 / 2) < 6)) e.skip = true;
    theta = std::trunc(a18 / 256);
    const double pos[2] = {
        a.ox + (at(0, 0) * dx + at(0, 1) * dy + at(0, 2) * dx * dy / 1024.0 + at(0, 3) * rp + at(0, 4) * comp +
                at(0, 5) * theta + at(0, 6)) / 65536.0,
        a.oy + (at(1, 0) * dx + at(1, 1) * dy + at(1, 2) * dx * dy / 1024.0 + at(1, 3) * rp + at(1, 4) * comp +
                at(1, 5) * theta + at(1, 6)) / 65536.0};
    for (double p : pos)
        if (Near(p, 0.03)) e.skip = true;
    e.xs = static_cast<int64_t>(std::floor(pos[0]));
    e.ys = static_cast<int64_t>(std::floor(pos[1]));
    int64_t v[6];
    for (int row = 2; row < 6; ++row) {
        const auto c = [&](int col) { return int64_t{m[row * 7 + col]}; };
        v[row] = c(6) + dx * c(0) + dy * c(1) + ProductTerm(dx, dy, c(2)) + int64_t(rp) * c(3) +
                 int64_t(comp) * c(4) + int64_t(theta) * c(5);
    }
    e.va = v[2], e.vr = v[3], e.vg = v[4], e.vb = v[5];
    return e;
}

// Radius/angle: exact radius and angle, the rows evaluated in double, the
// source offset by cos / sin of the source angle.
Expect ModelRA(const Full& m, const DrawArgs& a, int64_t dx, int64_t dy) {
    Expect e;
    const auto at = [&](int row, int col) { return static_cast<double>(m[row * 7 + col]); };
    const double r256 = std::sqrt(double(dx * dx + dy * dy)) * 256;
    const double lo = std::trunc(a.ringIn * 256), hi = std::trunc(a.ringOut * 256);
    if (std::fabs(r256 - lo) < 1 || std::fabs(r256 - hi) < 1) e.skip = true;
    if (r256 < lo || r256 > hi) {
        e.inRing = false;
        return e;
    }
    const int64_t offset = RotationOffset(a.rotation);
    const double t18 = Angle18(double(dx), double(dy), offset);
    if (Near(t18 / 256, 6.0 / 256) || std::fabs(std::fabs(t18) - kTurn18 / 2) < 6) e.skip = true;
    const double rb = std::max(0, a.outer - a.inner), rb8 = rb * 256;
    const double d8 = std::clamp(r256 - a.inner * 256.0, 0.0, rb8);
    if (d8 > 0 && d8 < rb8 && Near(d8 / 256, 0.01)) e.skip = true;
    const double id8 = rb8 - d8;
    const double dpx = std::floor(d8 / 256 + 1e-9), idpx = rb - dpx, theta10 = std::trunc(t18 / 256);
    const double das24 = rb > 0 ? rb * std::asin(std::min(1.0, d8 / rb8)) * 16777216.0 : 0.0;

    const bool identityRows = at(0, 2) == 0 && at(0, 3) == 0 && at(0, 4) == 0 && at(0, 6) == 0 &&
                              at(1, 2) == 0x10000 && at(1, 3) == 0 && at(1, 4) == 0 && at(1, 6) == 0 &&
                              a.scale == 1.0 && offset == 0;
    bool shortcut = false;
    if (identityRows) {
        const bool p1 = at(0, 0) != 0 || at(1, 0) != 0 || at(0, 5) != 0 || at(1, 5) != 0;
        const bool p2 = at(0, 1) != 0 || at(1, 1) != 0;
        if (!p1 && !p2) shortcut = true;
        if (p1 && !p2) shortcut = r256 < a.inner * 256.0;
        if (!p1 && p2) shortcut = r256 > (a.inner + rb) * 256.0;
        if (std::fabs(r256 - a.inner * 256.0) < 1 || std::fabs(r256 - (a.inner + rb) * 256.0) < 1) e.skip = true;
    }
    if (shortcut) {
        e.xs = a.ox + dx;
        e.ys = a.oy + dy;
    } else {
        const auto row = [&](int rw) {
            return ((dx * at(rw, 3) + dy * at(rw, 4)) + at(rw, 6)) * 256 + das24 * at(rw, 5) / 65536 +
                   t18 * at(rw, 2) + id8 * at(rw, 1) + d8 * at(rw, 0);
        };
        const double angle = row(1) / 65536 / kTurn18 * 2 * std::numbers::pi;
        const double radius = (row(0) + 8 + r256 * a.scale * 65536) / 16777216.0;
        const double ex = std::cos(angle) * radius, fy = std::sin(angle) * radius;
        if (Near(ex, 0.03) || Near(fy, 0.03)) e.skip = true;
        e.xs = a.ox + static_cast<int64_t>(std::floor(ex));
        e.ys = a.oy + static_cast<int64_t>(std::floor(fy));
    }
    int64_t v[6];
    for (int rw = 2; rw < 6; ++rw) {
        const auto c = [&](int col) { return int64_t{m[rw * 7 + col]}; };
        v[rw] = c(6) + int64_t(dpx) * c(0) + int64_t(idpx) * c(1) + int64_t(theta10) * c(2) + dx * c(3) + dy * c(4);
    }
    e.va = v[2], e.vr = v[3], e.vg = v[4], e.vb = v[5];
    return e;
}

uint32_t Clamp8(int64_t v) { return v < 0 ? 0u : (v > 255 ? 255u : uint32_t(v)); }

int64_t FloorMod(int64_t v, int64_t p) {
    const int64_t r = v % p;
    return r < 0 ? r + p : r;
}

// The pixel a member should leave, or nullopt-like flag when not judged.
struct Judged {
    bool judge;
    uint32_t value;
};
Judged ExpectedPixel(const Member& mem, const Expect& e, const CSprite& src, int32_t sx, int32_t sy, int32_t sw,
                     int32_t sh, uint32_t before) {
    if (e.skip) return {false, 0};
    const uint32_t outside = mem.scratch ? 0u : before;
    if (!e.inRing) return {true, outside};
    int64_t xs = e.xs, ys = e.ys;
    if (sw <= 0 || sh <= 0) return {true, outside};
    if (mem.tiling) {
        xs = sx + FloorMod(xs - sx, sw);
        ys = sy + FloorMod(ys - sy, sh);
    } else if (xs < sx || xs >= sx + sw || ys < sy || ys >= sy + sh) {
        return {true, outside};
    }
    const uint32_t s = *src.PixelAt(int32_t(xs), int32_t(ys));
    uint32_t out = s;
    if (mem.level != Level::Pos) {
        const uint32_t alpha = Clamp8((e.va / 65536) * int64_t(s >> 24) / 256);
        out = (alpha << 24) | (s & 0xFFFFFF);
        if (mem.level == Level::Full)
            out = (alpha << 24) | (Clamp8(((s >> 16) & 0xFF) + e.vr / 65536) << 16) |
                  (Clamp8(((s >> 8) & 0xFF) + e.vg / 65536) << 8) | Clamp8((s & 0xFF) + e.vb / 65536);
    }
    if (mem.scratch) return {true, out};
    const uint32_t a = out >> 24;
    if (a == 0) return {true, before};
    if (a == 255) return {true, out};
    return {true, raster_test::LayOver(before, out & 0xFFFFFF, a)};
}

struct MatrixCase {
    const char* name;
    Basis basis;
    int32_t count;
    std::vector<std::array<int32_t, 3>> sets;  // row, column, value over the identity
    double rotation, scale;
};

Full Build(const MatrixCase& c) {
    Full m{};
    if (c.basis == Basis::XY) {
        m[0] = 0x10000;
        m[8] = 0x10000;
    } else {
        m[9] = 0x10000;
    }
    m[20] = 0x1000000;
    // Sub-pixel constants keep exact positions off whole pixels (an exact
    // whole position cannot be judged); shape 12 keeps the identity constants.
    if (c.count != 12) {
        m[c.basis == Basis::XY ? 6 : 13] = 0x1800;
        m[c.basis == Basis::XY ? 13 : 6] = -0x2C00;
    }
    for (const auto& s : c.sets) m[s[0] * 7 + s[1]] = s[2];
    return m;
}

class MappingKernelTest : public raster_test::ReadyLibraryTest {
protected:
    void SetUp() override {
        ReadyLibraryTest::SetUp();
        InitTrigTables();
    }
};

// Every member of the table, each matrix of its basis and shape, against the
// model: destination partly clipped, source a sub-rectangle of a larger
// sprite, target members over a random background.
TEST_F(MappingKernelTest, EveryMemberMatchesTheModel) {
    const double c30 = std::cos(std::numbers::pi / 6), s30 = std::sin(std::numbers::pi / 6);
    const MatrixCase cases[] = {
        {"XY 12 shear with gain and colour slopes", Basis::XY, 12,
         {{0, 0, 0x8000}, {0, 1, 0x1234}, {1, 0, -0x2000}, {2, 0, 0x40000}, {2, 1, -0x30000}, {3, 1, 0x30000},
          {5, 0, -0x50000}},
         0, 1},
        {"XY 18 rotation and translation", Basis::XY, 18,
         {{0, 0, int32_t(c30 * 65536)}, {0, 1, int32_t(s30 * 65536)}, {1, 0, -int32_t(s30 * 65536)},
          {1, 1, int32_t(c30 * 65536)}, {0, 6, 5 * 65536 + 1234}, {1, 6, -3 * 65536}, {2, 6, 0xC00000},
          {4, 6, -40 * 65536}},
         0, 1},
        {"XY 24 bilinear", Basis::XY, 24,
         {{0, 2, 0x4000}, {1, 2, -0x2010}, {2, 2, 0x100000}, {2, 6, 0x900000}, {3, 2, 0x8000}}, 0, 1},
        {"XY 30 radial zoom and swirl", Basis::XY, 30,
         {{0, 3, 0x8000}, {1, 5, 0x800}, {2, 5, 0x4000}, {2, 3, 0x80000}, {5, 3, 0x40000}}, 30, 1},
        {"XY 36 band complement", Basis::XY, 36,
         {{0, 4, 0x3000}, {1, 3, -0x2000}, {5, 4, 0x20000}, {2, 4, -0x10000}}, -100, 1},
        {"XY 42 everything", Basis::XY, 42,
         {{0, 2, 0x1000}, {0, 3, 0x4000}, {0, 4, -0x1000}, {1, 5, 0x200}, {2, 2, 0x10000}, {2, 4, 0x20000},
          {3, 5, 0x1000}, {4, 3, -0x80000}, {5, 6, 20 * 65536}},
         400, 1},
        {"RA 12 radius and angle", Basis::RA, 12, {{0, 0, 0x8000}, {2, 2, 0x1000}, {5, 0, 0x50000}}, 20, 0.75},
        {"RA 18 angle shift", Basis::RA, 18,
         {{1, 6, 0x100}, {0, 6, 0x30000}, {2, 6, 0xA00000}, {3, 6, 30 * 65536}, {1, 0, 0x200}}, 0, 1.25},
        {"RA 24 inner complement", Basis::RA, 24, {{0, 1, -0x4000}, {2, 1, 0x40000}, {4, 1, -0x100000}}, -45, 1},
        {"RA 30 arc sine", Basis::RA, 30, {{0, 5, 0x8000}, {1, 5, 0x400}, {2, 6, 0x1400000}}, 0, 0.5},
        {"RA 36 cartesian terms", Basis::RA, 36, {{0, 3, 0x2000}, {1, 4, 0x100}, {2, 3, 0x40000}}, 90, 1},
        {"RA 42 everything", Basis::RA, 42,
         {{0, 5, 0x4000}, {0, 3, -0x1000}, {1, 1, 0x80}, {0, 0, 0x2000}, {2, 4, -0x30000}, {3, 2, 0x10000},
          {4, 0, 0x200000}, {5, 6, -10 * 65536}},
         33.5, 1},
    };
    std::mt19937 rng(1107);
    CSprite src = raster_test::Painted(48, 36, [&](int32_t, int32_t) { return raster_test::RandomPixel(rng); });
    const CSprite background = raster_test::Painted(64, 48, [&](int32_t, int32_t) { return raster_test::RandomPixel(rng); });
    for (const MatrixCase& mc : cases) {
        const Full full = Build(mc);
        int32_t packed[42];
        const int32_t count = mc.basis == Basis::XY ? MappingMatrix::CompactXY(full.data(), packed)
                                                    : MappingMatrix::CompactRA(full.data(), packed);
        ASSERT_EQ(count, mc.count) << mc.name;
        for (const Member& mem : kMembers) {
            if (mem.basis != mc.basis || mem.count != count) continue;
            // The level's view of the matrix: rows it does not read are the identity's.
            Full seen = full;
            if (mem.level != Level::Full)
                for (int i = 21; i < 42; ++i) seen[i] = 0;
            if (mem.level == Level::Pos)
                for (int i = 14; i < 21; ++i) seen[i] = i == 20 ? 0x1000000 : 0;
            CSprite dst;
            raster_test::CopyPixels(background, dst);
            dst.SetClipRect(0, 0, 64, 40);
            DrawArgs a{2, 3, 60, 42, 30, 20, &src, 3, 2, 40, 30, 22, 17, 4, 22, mc.rotation, mc.scale, packed,
                       2.5, 21.3};
            mem.draw(dst, a);
            int judged = 0, skipped = 0, wrong = 0;
            for (int32_t y = 0; y < 48; ++y) {
                for (int32_t x = 0; x < 64; ++x) {
                    const uint32_t before = *background.PixelAt(x, y);
                    const uint32_t got = *dst.PixelAt(x, y);
                    if (x < 2 || x >= 62 || y < 3 || y >= 40) {
                        if (got != before) ++wrong;
                        continue;
                    }
                    const Expect e = mc.basis == Basis::XY ? ModelXY(seen, a, x - a.cx, y - a.cy)
                                                           : ModelRA(seen, a, x - a.cx, y - a.cy);
                    const Judged want = ExpectedPixel(mem, e, src, 3, 2, 40, 30, before);
                    if (!want.judge) {
                        ++skipped;
                        continue;
                    }
                    ++judged;
                    if (got != want.value && ++wrong <= 3)
                        ADD_FAILURE() << mc.name << " " << mem.name << " at (" << x << ", " << y << "): got " << std::hex
                                      << got << " want " << want.value;
                }
            }
            EXPECT_EQ(wrong, 0) << mc.name << " " << mem.name;
            EXPECT_GT(judged, 3 * skipped) << mc.name << " " << mem.name;
        }
    }
}

}  // namespace
