// Mapping-matrix kernels: every member of the table against a double-precision
// model of the map (the fetched pixel is floor(exact position) wherever the
// exact position, radius and angle keep clear of a rounding boundary), the
// hand-down between levels, the identity windows, the tiling wrap (far and
// negative positions, clipped and empty tiles) and the entry points.
#include <gtest/gtest.h>

#include <array>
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
#include "tests/support/CpuTime.h"

namespace {

using mapping::Basis;
using Full = std::array<int32_t, 42>;
// How much of the matrix a member applies, as the model and ExpectedPixel read it: Pos only
// fetches through rows 0 and 1, PosAlpha also scales the fetched alpha by row 2, and Full adds
// rows 3 to 5 to the red, green and blue bytes.
enum class Level { Pos, PosAlpha, Full };

// One bundle of arguments for every member, so a single table entry type can drive all of them;
// each row lambda forwards only the fields its kernel takes, so the XY flat kernels ignore the
// band, rotation, scale and ring fields.
struct DrawArgs {
    // Destination rectangle, then the centre that the models subtract to get dx and dy for each
    // pixel.
    int32_t x, y, w, h, cx, cy;
    const CSprite* source;
    // The source rectangle that bounds (or, for tiling forms, periodically repeats) fetches, then
    // the source origin that the mapped offset is added to.
    int32_t sx, sy, sw, sh, ox, oy;
    // Band radii for the radius, complement and arc sine columns; the models take the band width
    // as max(0, outer - inner).
    int32_t inner, outer;
    double rotation, scale;
    // Packed coefficients from CompactXY or CompactRA; how many are read depends on the member's
    // shape and level.
    const int32_t* coef;
    // Ring limits in pixels, passed only to radius/angle members; pixels outside them are not
    // drawn.
    double ringIn, ringOut;
};

// One kernel of the table, identified by basis, shape count, level, group and tiling form, with a
// lambda that calls it on a destination sprite.
struct Member {
    const char* name;
    Basis basis;
    int32_t count;
    Level level;
    // Scratch members store the computed pixel, alpha included, and write 0 where nothing is
    // fetched; target members blend over what is already there and keep it where nothing is
    // fetched.
    bool scratch;
    bool tiling;
    // Adapter from DrawArgs to the kernel's own parameter list.
    void (*draw)(CSprite&, const DrawArgs&);
};

// clang-format off
#define ROW_HEAD(B, N, L, G, T) #B "Map" #N #L #G #T, Basis::B, N, Level::L, sizeof(#G) == 10, sizeof(#T) != 1
// Each row opens with ROW_HEAD: the pasted name, then flags read off the stringized group and
// tiling tokens; sizeof("ToScratch") is 10 while sizeof("ToTarget") is 9, and an empty tiling
// token stringizes to "" of size 1, so any text there means tiling.
#define XY_FLAT_ROW(B, N, L, G, T) {ROW_HEAD(B, N, L, G, T), [](CSprite& d, const DrawArgs& a) { \
    d.B##Map##N##L##G##T(a.x, a.y, a.w, a.h, a.cx, a.cy, *a.source, a.sx, a.sy, a.sw, a.sh, a.ox, a.oy, a.coef); }},
// The polar XY kernels also take the band radii and the rotation.
#define XY_POLAR_ROW(B, N, L, G, T) {ROW_HEAD(B, N, L, G, T), [](CSprite& d, const DrawArgs& a) { \
    d.B##Map##N##L##G##T(a.x, a.y, a.w, a.h, a.cx, a.cy, *a.source, a.sx, a.sy, a.sw, a.sh, a.ox, a.oy, a.inner, \
                         a.outer, a.rotation, a.coef); }},
// Radius/angle kernels add the scale and the two ring limits to the polar XY arguments.
#define RA_ROW(B, N, L, G, T) {ROW_HEAD(B, N, L, G, T), [](CSprite& d, const DrawArgs& a) { \
    d.B##Map##N##L##G##T(a.x, a.y, a.w, a.h, a.cx, a.cy, *a.source, a.sx, a.sy, a.sw, a.sh, a.ox, a.oy, a.inner, \
                         a.outer, a.rotation, a.scale, a.coef, a.ringIn, a.ringOut); }},
// Each kernel list macro calls its row macro once per kernel, so this table holds exactly what the
// three lists name, in their order.
const Member kMembers[] = {
    OC_XY_MAP_FLAT_KERNELS(XY_FLAT_ROW)
    OC_XY_MAP_POLAR_KERNELS(XY_POLAR_ROW)
    OC_RA_MAP_KERNELS(RA_ROW)
};
// clang-format on

const Member& Find(Basis basis, int32_t count, Level level, bool scratch, bool tiling) {
    // Linear search; the table is small and searched only in tests.
    for (const Member& m : kMembers)
        if (m.basis == basis && m.count == count && m.level == level && m.scratch == scratch && m.tiling == tiling)
            return m;
    // Records a failure but still returns a real member so the caller can keep running and report
    // more.
    ADD_FAILURE() << "no member";
    return kMembers[0];
}

// Guards the table itself: every combination present exactly once, and names pasted as the flags
// say.
TEST(MappingKernelTableTest, EveryCombinationOnce) {
    // 72 per basis is six shapes times three levels times two groups times two tiling forms; on XY
    // the flat list (shapes 12 to 24) and the polar list (30 to 42) hold half each.
    EXPECT_EQ(std::size(kMembers), 36u + 36u + 72u);
    for (Basis b : {Basis::XY, Basis::RA})
        for (int32_t n : mapping::kShapes)
            for (Level l : {Level::Pos, Level::PosAlpha, Level::Full})
                for (bool s : {false, true})
                    for (bool t : {false, true}) {
                        // A count of 0 means a gap in the lists and 2 or more a duplicate; both
                        // fail.
                        int found = 0;
                        for (const Member& m : kMembers)
                            found += m.basis == b && m.count == n && m.level == l && m.scratch == s && m.tiling == t;
                        EXPECT_EQ(found, 1);
                    }
    // Checks the name pasting and the sizeof flags together on one tiling member and one scratch
    // member.
    EXPECT_EQ(std::string(Find(Basis::RA, 42, Level::PosAlpha, false, true).name), "RAMap42PosAlphaToTargetTiling");
    EXPECT_EQ(std::string(Find(Basis::XY, 18, Level::Pos, true, false).name), "XYMap18PosToScratch");
}

// ---------------------------------------------------------------------------
// The double-precision model.

constexpr double kTurn18 = 262144.0;

// The model's verdict for one destination pixel: where to fetch (or that the pixel lies outside
// the ring or too near a rounding edge) and the raw sums of rows 2 to 5, which ExpectedPixel turns
// into an alpha gain and colour offsets.
struct Expect {
    bool skip = false;     // too near a rounding boundary to judge
    bool inRing = true;    // radius/angle: inside the drawn ring
    int64_t xs = 0, ys = 0;
    // The default va of 0x1000000 is a gain of 256/256, so an Expect left on defaults keeps the
    // source alpha unchanged.
    int64_t va = 0x1000000, vr = 0, vg = 0, vb = 0;  // row sums (A, R, G, B)
};

// True when v lies within tol of the nearest whole number; the models use it to skip values whose
// floor or trunc could flip under kernel rounding.
bool Near(double v, double tol) { return std::fabs(v - std::round(v)) < tol; }

// Degrees to angle units of 2^18 per turn: 2.84444444444444 x 256 is just under 2^18 / 360, and
// the cast truncates, so 90 degrees gives 65535 rather than 65536.
int64_t RotationOffset(double rho) {
    // A negative rotation first gains whole turns to become positive: -720 has trunc(-2) = -2, so
    // 3 x 360 is added, giving 360, which the remainder below takes to 0.
    if (rho < 0) rho += (1.0 - std::trunc(rho / 360.0)) * 360.0;
    return static_cast<int64_t>((rho - std::trunc(rho / 360.0) * 360.0) * 2.84444444444444 * 256.0);
}

// Angle in 2^18 units per turn with the rotation, wrapped to [-2^17, 2^17).
double Angle18(double dx, double dy, int64_t offset) {
    // The pixel's direction from the centre, as a fraction of a turn scaled to 2^18, plus the
    // rotation offset.
    double a = std::atan2(dy, dx) / (2 * std::numbers::pi) * kTurn18 + static_cast<double>(offset);
    // Shifting by half a turn, taking the remainder and shifting back wraps into [-2^17, 2^17);
    // fmod keeps the sign of its input, so a negative result needs one more turn. Straight left
    // (atan2 = pi) gives 131072, then 262144 mod 262144 = 0, then -131072.
    a = std::fmod(a + kTurn18 / 2, kTurn18);
    if (a < 0) a += kTurn18;
    return a - kTurn18 / 2;
}

// dx x dy / 1024 x k without the loss of dividing first: quotient and remainder both come from
// truncating division, so they share the sign of the product. Example dx = -33, dy = 32, k = 1600:
// n = -1056, q = -1, m = -32, giving -1600 + (-51200 / 1024 = -50) = -1650.
int64_t ProductTerm(int64_t dx, int64_t dy, int64_t k) {
    const int64_t n = dx * dy, q = n / 1024, m = n - q * 1024;
    return q * k + m * k / 1024;
}

// XY: exact source position (with the coefficients' rounding to 1/4096 px
// per unit, as small as the position tolerance) and the exact row sums.
Expect ModelXY(const Full& m, const DrawArgs& a, int64_t dx, int64_t dy) {
    Expect e;
    // The full matrix is six rows of seven columns, row-major.
    const auto at = [&](int row, int col) { return static_cast<double>(m[row * 7 + col]); };
    double rp = 0, comp = 0, theta = 0;
    // A negative band (outer below inner) counts as width 0.
    const int64_t range = std::max(0, a.outer - a.inner);
    const double r = std::sqrt(double(dx * dx + dy * dy));
    // Distance into the band: 0 inside the inner radius, the band width beyond the outer one.
    const double t = std::clamp(r - a.inner, 0.0, double(range));
    bool polar = false;
    // The matrix is polar if any row uses the radius, complement or angle column (columns 3 to 5);
    // only then can their rounding edges matter.
    for (int row = 0; row < 6; ++row)
        for (int col = 3; col < 6; ++col) polar = polar || m[row * 7 + col] != 0;
    // Inside the band the kernel floors t, so a t near a whole pixel could land either side; at
    // the clamps t is exact and needs no skip.
    if (polar && t > 0 && t < range && Near(t, 0.01)) e.skip = true;
    // The small epsilon keeps a t that should be whole, such as 3 computed as 2.9999999, from
    // flooring one pixel short.
    rp = std::floor(t + 1e-9);
    comp = double(range) - rp;
    const double a18 = Angle18(double(dx), double(dy), RotationOffset(a.rotation));
    // Skip within 6 units of a 256-unit theta step, where trunc could go either way, and within 6
    // units of the half-turn wrap, where the angle could land on either end.
    if (polar && (Near(a18 / 256, 6.0 / 256) || std::fabs(std::fabs(a18) - kTurn18 / 2) < 6)) e.skip = true;
    // Theta counts whole 256-unit steps, truncated toward zero, so both sides of 0 share the step
    // 0.
    theta = std::trunc(a18 / 256);
    // Rows 0 and 1 are 16.16 fixed point: each term in 1/65536 pixel, the product term per 1024 of
    // dx x dy, all added to the source origin.
    const double pos[2] = {
        a.ox + (at(0, 0) * dx + at(0, 1) * dy + at(0, 2) * dx * dy / 1024.0 + at(0, 3) * rp + at(0, 4) * comp +
                at(0, 5) * theta + at(0, 6)) / 65536.0,
        a.oy + (at(1, 0) * dx + at(1, 1) * dy + at(1, 2) * dx * dy / 1024.0 + at(1, 3) * rp + at(1, 4) * comp +
                at(1, 5) * theta + at(1, 6)) / 65536.0};
    // A position within 0.03 of a whole pixel could floor either way once the kernel rounds its
    // coefficients.
    for (double p : pos)
        if (Near(p, 0.03)) e.skip = true;
    e.xs = static_cast<int64_t>(std::floor(pos[0]));
    e.ys = static_cast<int64_t>(std::floor(pos[1]));
    // Only entries 2 to 5 are filled and read, indexed like the matrix rows.
    int64_t v[6];
    // The colour rows are summed in integers as the kernel is expected to, with ProductTerm
    // reproducing its truncation of the product term.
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
    // Radius in 1/256 pixel, the unit in which the ring limits are truncated.
    const double r256 = std::sqrt(double(dx * dx + dy * dy)) * 256;
    const double lo = std::trunc(a.ringIn * 256), hi = std::trunc(a.ringOut * 256);
    // Within one unit of either ring limit the kernel's own radius could fall on the other side.
    if (std::fabs(r256 - lo) < 1 || std::fabs(r256 - hi) < 1) e.skip = true;
    // Outside the ring nothing else is modelled; ExpectedPixel turns this into 0 or the
    // background.
    if (r256 < lo || r256 > hi) {
        e.inRing = false;
        return e;
    }
    const int64_t offset = RotationOffset(a.rotation);
    const double t18 = Angle18(double(dx), double(dy), offset);
    if (Near(t18 / 256, 6.0 / 256) || std::fabs(std::fabs(t18) - kTurn18 / 2) < 6) e.skip = true;
    // Band width in pixels and in 1/256 pixel.
    const double rb = std::max(0, a.outer - a.inner), rb8 = rb * 256;
    // Distance into the band in 1/256 pixel, clamped to [0, band width].
    const double d8 = std::clamp(r256 - a.inner * 256.0, 0.0, rb8);
    if (d8 > 0 && d8 < rb8 && Near(d8 / 256, 0.01)) e.skip = true;
    // The complement: what is left of the band beyond this pixel, in 1/256 pixel.
    const double id8 = rb8 - d8;
    // Whole-pixel distance and complement, and theta in whole 256-unit steps, for the colour rows.
    const double dpx = std::floor(d8 / 256 + 1e-9), idpx = rb - dpx, theta10 = std::trunc(t18 / 256);
    // Arc sine term in 2^-24 pixel, band width times asin(d / width); a zero band yields 0 here,
    // which keeps the division d8 / rb8 from being evaluated.
    const double das24 = rb > 0 ? rb * std::asin(std::min(1.0, d8 / rb8)) * 16777216.0 : 0.0;

    // True when rows 0 and 1 differ from the RA identity at most in the distance, complement and
    // arc sine columns, with unit scale and no rotation; only then can the kernel copy exactly.
    const bool identityRows = at(0, 2) == 0 && at(0, 3) == 0 && at(0, 4) == 0 && at(0, 6) == 0 &&
                              at(1, 2) == 0x10000 && at(1, 3) == 0 && at(1, 4) == 0 && at(1, 6) == 0 &&
                              a.scale == 1.0 && offset == 0;
    bool shortcut = false;
    if (identityRows) {
        // p1: a distance or arc sine term; both vanish inside the inner radius, where d8 and
        // asin(0) are 0, so the copy stays exact there.
        const bool p1 = at(0, 0) != 0 || at(1, 0) != 0 || at(0, 5) != 0 || at(1, 5) != 0;
        // p2: a complement term, which vanishes beyond the band where id8 is 0.
        const bool p2 = at(0, 1) != 0 || at(1, 1) != 0;
        if (!p1 && !p2) shortcut = true;
        // With only distance terms the exact copy holds inside the inner radius; with only
        // complement terms it holds beyond the band's outer edge.
        if (p1 && !p2) shortcut = r256 < a.inner * 256.0;
        if (!p1 && p2) shortcut = r256 > (a.inner + rb) * 256.0;
        // At either band edge the kernel's radius could put the pixel on the other side of the
        // window.
        if (std::fabs(r256 - a.inner * 256.0) < 1 || std::fabs(r256 - (a.inner + rb) * 256.0) < 1) e.skip = true;
    }
    if (shortcut) {
        // The shortcut copies the pixel at the same offset from the source origin, with no sine
        // rounding.
        e.xs = a.ox + dx;
        e.ys = a.oy + dy;
    } else {
        // One RA position row, scaled by 2^24: cartesian and constant terms scaled by 256, then
        // the arc sine, angle, complement and distance terms.
        const auto row = [&](int rw) {
            return ((dx * at(rw, 3) + dy * at(rw, 4)) + at(rw, 6)) * 256 + das24 * at(rw, 5) / 65536 +
                   t18 * at(rw, 2) + id8 * at(rw, 1) + d8 * at(rw, 0);
        };
        // Row 1 is the angle in 2^16 per angle unit; dividing by 65536 and 2^18 gives turns. With
        // the identity's 0x10000 on the angle column this is just the pixel's own angle.
        const double angle = row(1) / 65536 / kTurn18 * 2 * std::numbers::pi;
        // Row 0 plus the pixel's scaled radius, in 2^-24 pixel; the added 8 is the kernel's
        // rounding term, which can floor an exact offset one lower.
        const double radius = (row(0) + 8 + r256 * a.scale * 65536) / 16777216.0;
        const double ex = std::cos(angle) * radius, fy = std::sin(angle) * radius;
        // A component within 0.03 of a whole pixel could floor either way under the kernel's sine
        // tables.
        if (Near(ex, 0.03) || Near(fy, 0.03)) e.skip = true;
        e.xs = a.ox + static_cast<int64_t>(std::floor(ex));
        e.ys = a.oy + static_cast<int64_t>(std::floor(fy));
    }
    int64_t v[6];
    // The RA colour rows read the pixel distance, complement, theta, dx, dy and constant columns;
    // column 5 is not part of them.
    for (int rw = 2; rw < 6; ++rw) {
        const auto c = [&](int col) { return int64_t{m[rw * 7 + col]}; };
        v[rw] = c(6) + int64_t(dpx) * c(0) + int64_t(idpx) * c(1) + int64_t(theta10) * c(2) + dx * c(3) + dy * c(4);
    }
    e.va = v[2], e.vr = v[3], e.vg = v[4], e.vb = v[5];
    return e;
}

// Clamps a channel sum into 0 to 255.
uint32_t Clamp8(int64_t v) { return v < 0 ? 0u : (v > 255 ? 255u : uint32_t(v)); }

// Remainder with the sign of p: -1 mod 100 is 99, where % alone gives -1.
int64_t FloorMod(int64_t v, int64_t p) {
    const int64_t r = v % p;
    return r < 0 ? r + p : r;
}

// The pixel a member should leave, or nullopt-like flag when not judged.
struct Judged {
    bool judge;
    uint32_t value;
};
// Turns the model's verdict into the destination pixel a member should leave, given the background
// pixel before the draw.
Judged ExpectedPixel(const Member& mem, const Expect& e, const CSprite& src, int32_t sx, int32_t sy, int32_t sw,
                     int32_t sh, uint32_t before) {
    if (e.skip) return {false, 0};
    // Where nothing is fetched, scratch members leave 0 and target members keep the background.
    const uint32_t outside = mem.scratch ? 0u : before;
    if (!e.inRing) return {true, outside};
    int64_t xs = e.xs, ys = e.ys;
    // An empty source rectangle has nothing to fetch even for tiling forms, and the modulo below
    // would divide by zero.
    if (sw <= 0 || sh <= 0) return {true, outside};
    if (mem.tiling) {
        // Tiling forms wrap the position into the source rectangle; other forms treat any position
        // outside it as outside.
        xs = sx + FloorMod(xs - sx, sw);
        ys = sy + FloorMod(ys - sy, sh);
    } else if (xs < sx || xs >= sx + sw || ys < sy || ys >= sy + sh) {
        return {true, outside};
    }
    const uint32_t s = *src.PixelAt(int32_t(xs), int32_t(ys));
    uint32_t out = s;
    if (mem.level != Level::Pos) {
        // Gain first, then the source alpha: va / 65536 is the gain in 1/256, so 0x1000000 gives
        // 256 and keeps alpha, 0x800000 gives 128 and halves it; any result is clamped into a
        // byte.
        const uint32_t alpha = Clamp8((e.va / 65536) * int64_t(s >> 24) / 256);
        out = (alpha << 24) | (s & 0xFFFFFF);
        // Full adds whole-step offsets (vr / 65536 and so on) to each colour byte, clamped; the
        // colour is kept even when alpha ends at 0.
        if (mem.level == Level::Full)
            out = (alpha << 24) | (Clamp8(((s >> 16) & 0xFF) + e.vr / 65536) << 16) |
                  (Clamp8(((s >> 8) & 0xFF) + e.vg / 65536) << 8) | Clamp8((s & 0xFF) + e.vb / 65536);
    }
    // Scratch members store the result, alpha included, with no blending.
    if (mem.scratch) return {true, out};
    const uint32_t a = out >> 24;
    // A target member leaves the background alone at coverage 0, replaces it at 255 and blends
    // between.
    if (a == 0) return {true, before};
    if (a == 255) return {true, out};
    return {true, raster_test::LayOver(before, out & 0xFFFFFF, a)};
}

struct MatrixCase {
    const char* name;
    Basis basis;
    int32_t count;
    // Values written over the identity by Build after its default constants, so a set can also
    // overwrite those.
    std::vector<std::array<int32_t, 3>> sets;  // row, column, value over the identity
    // Scale is read only by the radius/angle members.
    double rotation, scale;
};

// Expands a case into the full six-by-seven matrix: the basis's identity rows, an alpha gain of
// 1.0 in row 2's constant, the default offsets, then the case's values.
Full Build(const MatrixCase& c) {
    Full m{};
    // XY identity: row 0 takes dx and row 1 takes dy, each at 0x10000, that is 1.0 in 16.16.
    if (c.basis == Basis::XY) {
        m[0] = 0x10000;
        m[8] = 0x10000;
    } else {
        // RA identity: the angle column of row 1 at 1.0; row 0 stays zero so the radius is the
        // pixel's own.
        m[9] = 0x10000;
    }
    m[20] = 0x1000000;
    // Sub-pixel constants keep exact positions off whole pixels (an exact
    // whole position cannot be judged); shape 12 keeps the identity constants.
    if (c.count != 12) {
        // In XY these are 0x1800 / 65536 = 0.09375 pixel across and -0x2C00 / 65536 = -0.171875
        // pixel down; in RA the same constants sit on the angle and radius rows the other way
        // round.
        m[c.basis == Basis::XY ? 6 : 13] = 0x1800;
        m[c.basis == Basis::XY ? 13 : 6] = -0x2C00;
    }
    // Each set is (row, column, value) into the row-major matrix.
    for (const auto& s : c.sets) m[s[0] * 7 + s[1]] = s[2];
    return m;
}

class MappingKernelTest : public raster_test::ReadyLibraryTest {
protected:
    // The ready library comes from the base fixture; the trig tables are set up as well, since the
    // angle and radius paths depend on them.
    void SetUp() override {
        ReadyLibraryTest::SetUp();
        InitTrigTables();
    }
};

// Every member of the table, each matrix of its basis and shape, against the
// model: destination partly clipped, source a sub-rectangle of a larger
// sprite, target members over a random background.
TEST_F(MappingKernelTest, EveryMemberMatchesTheModel) {
    // Cosine and sine of 30 degrees, for the rotation case.
    const double c30 = std::cos(std::numbers::pi / 6), s30 = std::sin(std::numbers::pi / 6);
    // Each case names the shape CompactXY or CompactRA must return for it, so the coefficients
    // chosen decide which members are exercised.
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
    // Fixed seed so a failure repeats exactly.
    std::mt19937 rng(1107);
    // A 48 by 36 source of which only the 40 by 30 rectangle at (3, 2) is drawn from, so a fetch
    // outside it shows as a wrong pixel.
    CSprite src = raster_test::Painted(48, 36, [&](int32_t, int32_t) { return raster_test::RandomPixel(rng); });
    const CSprite background = raster_test::Painted(64, 48, [&](int32_t, int32_t) { return raster_test::RandomPixel(rng); });
    for (const MatrixCase& mc : cases) {
        // The compacted shape must be the one the case names, or members of the wrong shape would
        // be judged.
        const Full full = Build(mc);
        int32_t packed[42];
        const int32_t count = mc.basis == Basis::XY ? MappingMatrix::CompactXY(full.data(), packed)
                                                    : MappingMatrix::CompactRA(full.data(), packed);
        ASSERT_EQ(count, mc.count) << mc.name;
        for (const Member& mem : kMembers) {
            // Only members whose basis and shape match the packed coefficients can run them.
            if (mem.basis != mc.basis || mem.count != count) continue;
            // The level's view of the matrix: rows it does not read are the identity's.
            Full seen = full;
            if (mem.level != Level::Full)
                for (int i = 21; i < 42; ++i) seen[i] = 0;
            if (mem.level == Level::Pos)
                for (int i = 14; i < 21; ++i) seen[i] = i == 20 ? 0x1000000 : 0;
            CSprite dst;
            raster_test::CopyPixels(background, dst);
            // The clip cuts the drawing rectangle off at row 40, so clipping is checked along with
            // the model.
            dst.SetClipRect(0, 0, 64, 40);
            // Destination rectangle (2, 3) to (62, 45) round the centre (30, 20); source rectangle
            // (3, 2) size 40 by 30 with origin (22, 17); band 4 to 22 and ring 2.5 to 21.3.
            DrawArgs a{2, 3, 60, 42, 30, 20, &src, 3, 2, 40, 30, 22, 17, 4, 22, mc.rotation, mc.scale, packed,
                       2.5, 21.3};
            mem.draw(dst, a);
            int judged = 0, skipped = 0, wrong = 0;
            for (int32_t y = 0; y < 48; ++y) {
                for (int32_t x = 0; x < 64; ++x) {
                    const uint32_t before = *background.PixelAt(x, y);
                    const uint32_t got = *dst.PixelAt(x, y);
                    // Pixels outside the drawing rectangle or below the clip must be left exactly
                    // as they were.
                    if (x < 2 || x >= 62 || y < 3 || y >= 40) {
                        if (got != before) ++wrong;
                        continue;
                    }
                    // Offsets are taken from the centre, as every kernel measures them.
                    const Expect e = mc.basis == Basis::XY ? ModelXY(seen, a, x - a.cx, y - a.cy)
                                                           : ModelRA(seen, a, x - a.cx, y - a.cy);
                    const Judged want = ExpectedPixel(mem, e, src, 3, 2, 40, 30, before);
                    if (!want.judge) {
                        ++skipped;
                        continue;
                    }
                    ++judged;
                    // Every wrong pixel counts, but only the first three are printed per member.
                    if (got != want.value && ++wrong <= 3)
                        ADD_FAILURE() << mc.name << " " << mem.name << " at (" << x << ", " << y << "): got " << std::hex
                                      << got << " want " << want.value;
                }
            }
            EXPECT_EQ(wrong, 0) << mc.name << " " << mem.name;
            // The model may skip pixels near rounding edges, but a member passes only when most of
            // its pixels were actually judged.
            EXPECT_GT(judged, 3 * skipped) << mc.name << " " << mem.name;
        }
    }
}


// Source pixels that name their position: alpha 255, column in the low 12
// bits, row above it.
uint32_t Code(int32_t c, int32_t r) { return 0xFF000000u | (uint32_t(r) << 12) | uint32_t(c); }
// A source whose every pixel encodes its own column and row, so each fetch can be read back as a
// position.
CSprite CodedSource(int32_t w, int32_t h) {
    return raster_test::Painted(w, h, [](int32_t x, int32_t y) { return Code(x, y); });
}

// Packed XY shape 18 with X = (cdx, cdy, c1), Y = (0, 0x10000, 0) and the
// identity alpha row.
std::array<int32_t, 42> Xy18(int32_t cdx, int32_t cdy, int32_t c1, int32_t yc1 = 0) {
    // Packed shape 18 holds three values per row (dx, dy, constant) for the X, Y and alpha rows in
    // turn: p[3..5] is the Y row and p[8] the alpha constant, a gain of 1.0.
    std::array<int32_t, 42> p{};
    p[0] = cdx, p[1] = cdy, p[2] = c1;
    p[4] = 0x10000, p[5] = yc1;
    p[8] = 0x1000000;
    return p;
}

// The 1/4096-pixel arithmetic: the start truncated, the steps rounded half
// away from zero, the position floored.
TEST_F(MappingKernelTest, XYStartTruncatesStepsRoundAndPositionsFloor) {
    // 200 columns leave room on both sides of the origin column 100; four rows let row 1 be
    // checked.
    const CSprite src = CodedSource(200, 4);
    struct Row {
        const char* name;
        int32_t cdx, x0;           // X dx coefficient; first pixel's dx
        std::vector<int32_t> cols;  // fetched columns, ox = 100
    };
    const Row rows[] = {
        // trunc(24 x -1 / 16) = -1: 1/4096 left of the origin, column 99; then +2 per pixel.
        {"24 from dx -1", 24, -1, {99, 100, 100}},
        // rnd16(-0x10008) = -4097 (trunc would give -4096 and columns 100, 99, 98).
        {"-0x10008 from dx 0", -0x10008, 0, {100, 98, 97, 96}},
        {"0x8000 magnifies", 0x8000, 0, {100, 100, 101, 101, 102}},
        {"-0x8000 from dx 1", -0x8000, 1, {99, 99, 98, 98}},
    };
    for (const Row& row : rows) {
        const auto p = Xy18(row.cdx, 0, 0);
        // A marker fill shows any pixel the kernel failed to write.
        CSprite dst = raster_test::Filled(8, 1, 0x11111111u);
        const int32_t n = static_cast<int32_t>(row.cols.size());
        // A centre of -x0 gives the first destination pixel dx = x0; the identity Y row with
        // origin row 1 keeps every fetch on source row 1.
        dst.XYMap18PosToScratch(0, 0, n, 1, -row.x0, 0, src, 0, 0, 200, 4, 100, 1, p.data());
        for (int32_t i = 0; i < n; ++i) EXPECT_EQ(*dst.PixelAt(i, 0), Code(row.cols[i], 1)) << row.name << " " << i;
    }
    // Clipping the destination keeps the true offsets of the pixels left.
    const auto p = Xy18(0x10000, 0, 0);
    // Clipping columns 0 to 2 away must not shift the others: pixel 3 keeps dx = 3 and fetches
    // column 50 + 3.
    CSprite dst = raster_test::Filled(8, 1, 0);
    dst.SetClipRect(3, 0, 8, 1);
    dst.XYMap18PosToScratch(0, 0, 8, 1, 0, 0, src, 0, 0, 200, 4, 50, 2, p.data());
    // A clipped pixel keeps its earlier value.
    EXPECT_EQ(*dst.PixelAt(2, 0), 0u);
    EXPECT_EQ(*dst.PixelAt(3, 0), Code(53, 2));
    EXPECT_EQ(*dst.PixelAt(7, 0), Code(57, 2));
}

// The tiling forms wrap by the floored remainder of the clipped source
// rectangle, at any distance, and count an empty tile as outside.
TEST_F(MappingKernelTest, TilingWrapsIntoTheClippedSource) {
    // The source rectangle passed to the kernels is the whole sprite; the clip rectangle set per
    // row narrows the tile.
    CSprite src = CodedSource(100, 50);
    struct Row {
        const char* name;
        int32_t clipL, clipT, clipR, clipB;
        int32_t xs, ys;
        int32_t col, row;
    };
    // In the clipped rows the tile is 40 by 30 at (20, 10): position (0, 0) wraps to 20 +
    // FloorMod(-20, 40) = 40 and 10 + FloorMod(-10, 30) = 30. Far left: -30000 mod 100 is 0 and
    // -30001 mod 50 is 49.
    const Row rows[] = {
        {"left of the tile", 0, 0, 100, 50, -1, 0, 99, 0},
        {"right edge", 0, 0, 100, 50, 100, 0, 0, 0},
        {"two periods right", 0, 0, 100, 50, 250, 0, 50, 0},
        {"two periods left", 0, 0, 100, 50, -250, 0, 50, 0},
        {"row above", 0, 0, 100, 50, 0, -51, 0, 49},
        {"inside unchanged", 0, 0, 100, 50, 37, 21, 37, 21},
        {"far left", 0, 0, 100, 50, -30000, -30001, 0, 49},
        {"clipped tile origin", 20, 10, 60, 40, 0, 0, 40, 30},
        {"clipped tile right edge", 20, 10, 60, 40, 60, 40, 20, 10},
        {"clipped tile minus three periods", 20, 10, 60, 40, 20 - 3 * 40 - 2, 10, 58, 10},
    };
    for (const Row& row : rows) {
        src.SetClipRect(row.clipL, row.clipT, row.clipR, row.clipB);
        const auto p = Xy18(0x10000, 0, 0);
        for (bool scratch : {true, false}) {
            CSprite dst = raster_test::Filled(1, 1, 0x22222222u);
            // With the centre at the single pixel, dx = dy = 0 and the fetch position is exactly
            // the origin (xs, ys).
            if (scratch)
                dst.XYMap18PosToScratchTiling(0, 0, 1, 1, 0, 0, src, 0, 0, 100, 50, row.xs, row.ys, p.data());
            else
                dst.XYMap18PosToTargetTiling(0, 0, 1, 1, 0, 0, src, 0, 0, 100, 50, row.xs, row.ys, p.data());
            EXPECT_EQ(*dst.PixelAt(0, 0), Code(row.col, row.row)) << row.name;
            // The radius/angle twin through the identity shortcut.
            const int32_t ra[12] = {0, 0, 0, 0x10000, 0, 0, 0, 0, 0, 0, 0, 0};
            // Refilled so the radius/angle draw cannot pass on what the XY draw left.
            dst.FillRect(0, 0, 1, 1, 0x22222222u);
            if (scratch)
                dst.RAMap12PosToScratchTiling(0, 0, 1, 1, 0, 0, src, 0, 0, 100, 50, row.xs, row.ys, 0, 0, 0.0, 1.0, ra,
                                              0.0, 1.0);
            else
                dst.RAMap12PosToTargetTiling(0, 0, 1, 1, 0, 0, src, 0, 0, 100, 50, row.xs, row.ys, 0, 0, 0.0, 1.0, ra,
                                             0.0, 1.0);
            EXPECT_EQ(*dst.PixelAt(0, 0), Code(row.col, row.row)) << row.name << " (radius/angle)";
        }
    }
    // A position some 2^31 / 16 pixels out is one remainder, not a loop per
    // period, and lands where the floored remainder says.
    src.SetClipRect(0, 0, 100, 50);
    // X and Y constants of about plus and minus 2^31 in 1/65536 pixel, putting every fetch some
    // 32768 pixels away from the origin.
    const auto far = Xy18(0x10000, 0, 0x7FFFFFF0, -0x7FFFFFF0);
    CSprite dst = raster_test::Filled(256, 256, 0);
    // A CPU-time bound catches a wrap that steps one period at a time.
    const double start = testsupport::ProcessCpuSeconds();
    dst.XYMap18PosToScratchTiling(0, 0, 256, 256, 0, 0, src, 0, 0, 100, 50, -1000000, 1000000, far.data());
    EXPECT_LT(testsupport::ProcessCpuSeconds() - start, 5.0);
    // The constant is in 1/65536 pixel, so /16 gives 1/4096 pixel and >>12 whole pixels, with the
    // shift flooring: 0x7FFFFFF0 / 16 >> 12 = 32767, x0 = -967233, which wraps to column 67.
    const int64_t x0 = -1000000 + (int64_t{0x7FFFFFF0} / 16 >> 12);
    // -0x7FFFFFF0 / 16 = -134217727, which >>12 floors to -32768, so y0 = 967232 and the row is
    // 967232 mod 50 = 32.
    const int64_t y0 = 1000000 + ((int64_t{-0x7FFFFFF0} / 16) >> 12);
    EXPECT_EQ(*dst.PixelAt(0, 0), Code(int32_t(FloorMod(x0, 100)), int32_t(FloorMod(y0, 50))));
    // Along the row and down, dx and dy add one pixel each to the far position before the wrap.
    EXPECT_EQ(*dst.PixelAt(255, 3), Code(int32_t(FloorMod(x0 + 255, 100)), int32_t(FloorMod(y0 + 3, 50))));

    // An empty tile: the scratch forms clear, the target forms keep, and
    // nothing hangs or reads the source.
    src.SetClipRect(0, 0, 100, 50);
    for (const Member& mem : kMembers) {
        if (!mem.tiling) continue;
        CSprite d = raster_test::Filled(6, 6, 0x33333333u);
        int32_t packed[42] = {};
        packed[0] = 0x10000;
        // A source rectangle at (200, 200) lies wholly outside the 100 by 50 source and its clip,
        // so the tile is empty; the ring from 0 to 100 covers every pixel.
        DrawArgs a{0, 0, 6, 6, 3, 3, &src, 200, 200, 10, 10, 0, 0, 0, 10, 0.0, 1.0, packed, 0.0, 100.0};
        mem.draw(d, a);
        for (uint32_t v : raster_test::Pixels(d)) ASSERT_EQ(v, mem.scratch ? 0u : 0x33333333u) << mem.name;
    }
}

// The identity matrix of the radius/angle basis copies the source exactly
// (no sine rounding), also beyond the polar table; the identity window of a
// lone D covers the pixels inside the inner band radius only.
TEST_F(MappingKernelTest, RadiusAngleIdentityWindows) {
    // A source wider than 3000 pixels carries the identity check beyond the polar table, as the
    // test's own comment says.
    const CSprite src = CodedSource(3100, 3);
    const int32_t identity[12] = {0, 0, 0, 0x10000, 0, 0, 0, 0, 0, 0, 0, 0};
    // 360 and -720 degrees both reduce to an offset of 0 in RotationOffset, so all three rotations
    // must copy exactly.
    for (double rotation : {0.0, 360.0, -720.0}) {
        CSprite dst = raster_test::Filled(3100, 3, 0);
        // With the centre and origin both at (5, 1), the identity maps each pixel to itself; the
        // 4000-pixel ring covers the whole width.
        dst.RAMap12PosToScratch(0, 0, 3100, 3, 5, 1, src, 0, 0, 3100, 3, 5, 1, 0, 0, rotation, 1.0, identity, 0.0,
                                4000.0);
        EXPECT_EQ(raster_test::Pixels(dst), raster_test::Pixels(src)) << rotation;
    }
    // Rotation 90: the pixel right of the centre fetches the one below the source centre.
    {
        const CSprite sq = CodedSource(21, 21);
        CSprite dst = raster_test::Filled(21, 21, 0);
        dst.RAMap12PosToScratch(0, 0, 21, 21, 10, 10, sq, 0, 0, 21, 21, 10, 10, 0, 0, 90.0, 1.0, identity, 0.0, 30.0);
        EXPECT_EQ(*dst.PixelAt(15, 10), Code(10, 15));
        // The centre maps to itself at any rotation, radius 0 having no direction.
        EXPECT_EQ(*dst.PixelAt(10, 10), Code(10, 10));
        // Y theta one half: straight left (-180 degrees after the wrap) maps to
        // -90, above the centre (not below); the radius's rounding term 8 / 2^24
        // floors the offset -6 to -7.
        const int32_t half[12] = {0, 0, 0, 0x8000, 0, 0, 0, 0, 0, 0, 0, 0};
        // An angle coefficient of 0x8000 halves every angle.
        dst.RAMap12PosToScratch(0, 0, 21, 21, 10, 10, sq, 0, 0, 21, 21, 10, 10, 0, 0, 0.0, 1.0, half, 0.0, 30.0);
        EXPECT_EQ(*dst.PixelAt(4, 10), Code(10, 3));
    }
    // X D = 1.0 beyond the inner band radius 5: inside it the copy is exact,
    // beyond it the source radius is r + D.
    {
        const CSprite sq = CodedSource(61, 61);
        const int32_t lone[12] = {0x10000, 0, 0, 0x10000, 0, 0, 0, 0, 0, 0, 0, 0};
        CSprite dst = raster_test::Filled(61, 61, 0);
        // Band from 5 to 20 pixels: the distance column at 1.0 pushes radii past the inner radius
        // outward by up to 15 pixels.
        dst.RAMap12PosToScratch(0, 0, 61, 61, 30, 30, sq, 0, 0, 61, 61, 30, 30, 5, 20, 0.0, 1.0, lone, 0.0, 100.0);
        for (int32_t y = 0; y < 61; ++y)
            for (int32_t x = 0; x < 61; ++x)
                if ((x - 30) * (x - 30) + (y - 30) * (y - 30) < 25) {
                    EXPECT_EQ(*dst.PixelAt(x, y), Code(x, y));
                }
        EXPECT_EQ(*dst.PixelAt(40, 30), Code(45, 30));  // r = 10, D = 5: radius 15
        // Straight up at radius 10, likewise 5 into the band: the source radius is 15, so source
        // row 30 - 15.
        EXPECT_EQ(*dst.PixelAt(30, 20), Code(30, 15));
    }
    // A ring of radius exactly 10: only pixels at distance 2560/256 are drawn.
    {
        const CSprite sq = CodedSource(31, 31);
        CSprite dst = raster_test::Filled(31, 31, 0x44444444u);
        // Ring limits of 10 and 10 make both limits 2560 in 1/256 pixel, so only pixels at
        // distance exactly 10 are inside: (plus or minus 10, 0), (0, plus or minus 10) and the 6-8
        // and 8-6 points.
        dst.RAMap12PosToScratch(0, 0, 31, 31, 15, 15, sq, 0, 0, 31, 31, 15, 15, 0, 0, 0.0, 1.0, identity, 10.0, 10.0);
        for (int32_t y = 0; y < 31; ++y)
            for (int32_t x = 0; x < 31; ++x) {
                const int32_t d2 = (x - 15) * (x - 15) + (y - 15) * (y - 15);
                // The scratch member clears every pixel outside the ring to 0.
                EXPECT_EQ(*dst.PixelAt(x, y), d2 == 100 ? Code(x, y) : 0u) << x << "," << y;
            }
    }
}

// Full with colour rows 0 draws what PosAlpha draws, PosAlpha with the
// identity alpha row what Pos draws, in every shape, group and tiling form.
TEST_F(MappingKernelTest, LevelsHandDownWhenTheirRowsAreTrivial) {
    std::mt19937 rng(1108);
    const CSprite src = raster_test::Painted(40, 30, [&](int32_t, int32_t) { return raster_test::RandomPixel(rng); });
    const CSprite bg = raster_test::Painted(32, 32, [&](int32_t, int32_t) { return raster_test::RandomPixel(rng); });
    for (const Member& full : kMembers) {
        if (full.level != Level::Full) continue;
        // K values per row, so the two position rows take the first 2K.
        const int32_t k = full.count / 6;
        std::vector<int32_t> packed(42, 0);
        // Random position coefficients within plus or minus 1.5 in 16.16.
        for (int32_t i = 0; i < 2 * k; ++i) packed[i] = static_cast<int32_t>(rng() % 0x30000) - 0x18000;
        // Bit 6 of the kept-column mask marks the constant column, the alpha row's last value.
        const bool hasConstant = mapping::KeptColumns(full.basis, full.count) & 0x40;
        for (bool identityAlpha : {true, false}) {
            // Row 2 is the third block of K values; the colour rows after it stay 0 throughout.
            for (int32_t i = 2 * k; i < 3 * k; ++i) packed[i] = identityAlpha ? 0 : int32_t(rng() % 0x100000);
            // The constant is set to a gain of 1.0 when the alpha row is the identity, and 0.75
            // when it is not.
            if (hasConstant) packed[3 * k - 1] = identityAlpha ? 0x1000000 : 0xC00000;
            // A trivial alpha row hands Full down to Pos, any other to PosAlpha, keeping the group
            // and tiling form.
            const Member& lower = Find(full.basis, full.count, identityAlpha ? Level::Pos : Level::PosAlpha,
                                       full.scratch, full.tiling);
            // Rotation 45, scale 0.9 and the 3 to 18 band reach the polar and radius terms; the
            // ring from 1 to 40 leaves the centre pixel out.
            DrawArgs a{1, 1, 30, 30, 15, 14, &src, 0, 0, 40, 30, 20, 15, 3, 18, 45.0, 0.9, packed.data(), 1.0, 40.0};
            CSprite d1, d2;
            raster_test::CopyPixels(bg, d1);
            raster_test::CopyPixels(bg, d2);
            full.draw(d1, a);
            lower.draw(d2, a);
            EXPECT_EQ(raster_test::Pixels(d1), raster_test::Pixels(d2)) << full.name << " vs " << lower.name;
        }
    }
}

// A member reads only the rows of its level (Pos 2K values, PosAlpha 3K,
// Full 6K): handed exactly that many (the affine draws hand the 18-value Pos
// kernel six), it reads nothing past them, and values past them change nothing.
TEST_F(MappingKernelTest, MembersReadOnlyTheRowsOfTheirLevel) {
    std::mt19937 rng(1109);
    const CSprite src = raster_test::Painted(40, 30, [&](int32_t, int32_t) { return raster_test::RandomPixel(rng); });
    const CSprite bg = raster_test::Painted(32, 32, [&](int32_t, int32_t) { return raster_test::RandomPixel(rng); });
    for (const Member& m : kMembers) {
        const int32_t k = m.count / 6;
        // Pos reads two rows of K values, PosAlpha three and Full six.
        const int32_t used = k * (m.level == Level::Pos ? 2 : (m.level == Level::PosAlpha ? 3 : 6));
        // Sized to exactly the rows read, so any read past them falls outside the vector's
        // storage.
        std::vector<int32_t> exact(static_cast<size_t>(used));  // on the heap, sized exactly
        for (int32_t& v : exact) v = static_cast<int32_t>(rng() % 0x30000) - 0x18000;
        std::vector<int32_t> padded(exact);
        padded.resize(42);
        // Random values past the level's rows, which must change nothing.
        for (size_t i = exact.size(); i < padded.size(); ++i) padded[i] = static_cast<int32_t>(rng());
        DrawArgs a{1, 1, 30, 30, 15, 14, &src, 0, 0, 40, 30, 20, 15, 3, 18, 45.0, 0.9, exact.data(), 1.0, 40.0};
        CSprite d1, d2;
        raster_test::CopyPixels(bg, d1);
        raster_test::CopyPixels(bg, d2);
        m.draw(d1, a);
        // The same draw again, now with the padded copy.
        a.coef = padded.data();
        m.draw(d2, a);
        EXPECT_EQ(raster_test::Pixels(d1), raster_test::Pixels(d2)) << m.name;
    }
}

// Gains and offsets clamp; a transparent source pixel keeps its colour in the
// scratch forms and leaves the target alone.
TEST_F(MappingKernelTest, GainAndOffsetsClamp) {
    struct Row {
        const char* name;
        int32_t gain, red;
        uint32_t source, want;
    };
    const Row rows[] = {
        {"gain 1 keeps", 0x1000000, 0, 0xC8102030u, 0xC8102030u},
        {"gain 0.5 halves", 0x800000, 0, 0xC8102030u, 0x64102030u},
        {"gain 2 saturates", 0x2000000, 0, 0xC8102030u, 0xFF102030u},
        {"negative gain gives 0, colour kept", -0x1000000, 0, 0xC8102030u, 0x00102030u},
        {"+300 steps", 0x1000000, 300 * 65536, 0xC8102030u, 0xC8FF2030u},
        {"-300 steps", 0x1000000, -300 * 65536, 0xC8102030u, 0xC8002030u},
        {"transparent source keeps its colour", 0x1000000, 5 * 65536, 0x00102030u, 0x00152030u},
    };
    for (const Row& row : rows) {
        const CSprite src = raster_test::Filled(4, 4, row.source);
        // Shape-18 rows of three values: X takes dx, Y takes dy, alpha and red carry only
        // constants. Gain 0x800000 gives 128 / 256 of 0xC8, that is 0x64; red 0x10 + 300 clamps to
        // 0xFF, and 0x10 - 300 clamps to 0.
        int32_t p[18] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, row.gain, 0, 0, row.red, 0, 0, 0, 0, 0, 0};
        CSprite dst = raster_test::Filled(4, 4, 0x5A5A5A5Au);
        dst.XYMap18FullToScratch(0, 0, 4, 4, 0, 0, src, 0, 0, 4, 4, 0, 0, p);
        EXPECT_EQ(*dst.PixelAt(2, 2), row.want) << row.name;
        // The radius/angle twin: an empty radius row and 0x10000 on the angle column form the
        // identity, with the 0 to 10 ring covering the checked pixel.
        int32_t ra[18] = {0, 0, 0, 0, 0x10000, 0, 0, 0, row.gain, 0, 0, row.red, 0, 0, 0, 0, 0, 0};
        dst.RAMap18FullToScratch(0, 0, 4, 4, 0, 0, src, 0, 0, 4, 4, 0, 0, 0, 0, 0.0, 1.0, ra, 0.0, 10.0);
        EXPECT_EQ(*dst.PixelAt(2, 2), row.want) << row.name << " (radius/angle)";
        CSprite target = raster_test::Filled(4, 4, 0x5A5A5A5Au);
        target.XYMap18FullToTarget(0, 0, 4, 4, 0, 0, src, 0, 0, 4, 4, 0, 0, p);
        const uint32_t a = row.want >> 24;
        // The target form shows the same pixel laid over the background, with coverage 0 and 255
        // handled as ExpectedPixel does.
        const uint32_t want = a == 0 ? 0x5A5A5A5Au : (a == 255 ? row.want : raster_test::LayOver(0x5A5A5A5Au, row.want & 0xFFFFFF, a));
        EXPECT_EQ(*target.PixelAt(2, 2), want) << row.name << " (target)";
    }
}

// Centres, radii, rotations and coefficients at the ends of their ranges:
// no trap, and every written pixel is a source pixel (or 0 / the background).
TEST_F(MappingKernelTest, ExtremeArgumentsNeverFetchOutsideTheSource) {
    CSprite src = CodedSource(20, 20);
    // Only the 10 by 10 rectangle from (5, 5) may be fetched.
    src.SetClipRect(5, 5, 15, 15);
    struct Row {
        int32_t cx, cy, inner, outer;
        double rotation, scale, ringOut;
        int32_t coefficient;
    };
    // Centres, band radii and coefficients at the int32 extremes, rotations and scales huge, not a
    // number or tiny, ring limits far out.
    const Row rows[] = {
        {INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, 1e300, 1e300, 1e300, INT32_MAX},
        {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, -1e300, -1e300, 1e30, INT32_MIN},
        {0, 0, -5, 2000000000, std::nan(""), std::nan(""), 1e9, 0x7FFF0000},
        {100000, -100000, 0, 1, 1e-300, 0.0, 1e18, -1},
    };
    for (const Row& row : rows) {
        // Every packed value the same, including the colour rows of Full members.
        std::vector<int32_t> packed(42, row.coefficient);
        for (const Member& mem : kMembers) {
            // Over a transparent background the target forms store colours unmixed.
            CSprite d = raster_test::Filled(9, 9, 0);
            // A negative inner ring limit, so the ring starts at the centre.
            DrawArgs a{0, 0, 9, 9, row.cx, row.cy, &src, 0, 0, 20, 20, 10, 10, row.inner, row.outer, row.rotation,
                       row.scale, packed.data(), -1.0, row.ringOut};
            mem.draw(d, a);
            for (uint32_t v : raster_test::Pixels(d)) {
                // 0 is the untouched background or a scratch clear.
                if (v == 0) continue;
                // The coded source gives the column in the low 12 bits and the row in the next 12.
                const uint32_t c = v & 0xFFF, r = (v >> 12) & 0xFFF;
                // Colour offsets may change the bytes; then only check the source rectangle.
                if (mem.level == Level::Full) continue;
                EXPECT_TRUE(c >= 5 && c < 15 && r >= 5 && r < 15) << mem.name << std::hex << " " << v;
            }
        }
    }
}

// Each public entry point must run the Full member of the given shape in its group and tiling
// form, and must draw nothing for a shape that is not 12 to 42 in steps of 6 or while the library
// is not ready.
TEST_F(MappingKernelTest, EntryPointsRunTheFullKernelOfTheCount) {
    std::mt19937 rng(27);
    const CSprite src = raster_test::Painted(30, 30, [&](int32_t, int32_t) { return raster_test::RandomPixel(rng); });
    const CSprite bg = raster_test::Painted(24, 24, [&](int32_t, int32_t) { return raster_test::RandomPixel(rng); });
    using Entry = void (CSprite::*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const CSprite&, int32_t,
                                    int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, double,
                                    const int32_t*, int32_t);
    using EntryRA = void (CSprite::*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const CSprite&, int32_t,
                                      int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, double, double,
                                      const int32_t*, int32_t, double, double);
    struct XYEntry {
        Entry fn;
        bool scratch, tiling;
    };
    struct RAEntry {
        EntryRA fn;
        bool scratch, tiling;
    };
    const XYEntry xy[] = {{&CSprite::XYMappingMatrixToScratch, true, false},
                          {&CSprite::XYMappingMatrixToTarget, false, false},
                          {&CSprite::XYMappingMatrixToScratchOpt2, true, true},
                          {&CSprite::XYMappingMatrixToTargetOpt2, false, true}};
    const RAEntry ra[] = {{&CSprite::RAMappingMatrixToScratch, true, false},
                          {&CSprite::RAMappingMatrixToTarget, false, false},
                          {&CSprite::RAMappingMatrixToScratchOpt2, true, true},
                          {&CSprite::RAMappingMatrixToTargetOpt2, false, true}};
    std::vector<int32_t> packed(42);
    for (int32_t& v : packed) v = static_cast<int32_t>(rng() % 0x20000) - 0x10000;
    for (int32_t count : {0, 6, 12, 18, 24, 30, 36, 42, 48}) {
        // 0, 6 and 48 fall outside the shapes and must draw nothing.
        const bool shape = count % 6 == 0 && count >= 12 && count <= 42;
        for (bool ready : {true, false}) {
            // With the library reset, every entry point must leave the destination unchanged.
            if (!ready) raster_test::ResetRasterLibrary();
            for (int basis = 0; basis < 2; ++basis) {
                for (int e = 0; e < 4; ++e) {
                    const bool scratch = basis == 0 ? xy[e].scratch : ra[e].scratch;
                    const bool tiling = basis == 0 ? xy[e].tiling : ra[e].tiling;
                    CSprite d1, d2;
                    raster_test::CopyPixels(bg, d1);
                    raster_test::CopyPixels(bg, d2);
                    if (basis == 0)
                        (d1.*xy[e].fn)(1, 2, 20, 20, 12, 12, src, 0, 0, 30, 30, 15, 15, 2, 14, 10.0, packed.data(),
                                       count);
                    else
                        (d1.*ra[e].fn)(1, 2, 20, 20, 12, 12, src, 0, 0, 30, 30, 15, 15, 2, 14, 10.0, 1.1,
                                       packed.data(), count, 0.0, 30.0);
                    // d2 is drawn only when a draw is expected; otherwise it stays the background,
                    // which d1 must then equal.
                    if (ready && shape) {
                        const Member& m = Find(basis == 0 ? Basis::XY : Basis::RA, count, Level::Full, scratch, tiling);
                        m.draw(d2, {1, 2, 20, 20, 12, 12, &src, 0, 0, 30, 30, 15, 15, 2, 14, 10.0, 1.1, packed.data(),
                                    0.0, 30.0});
                    }
                    EXPECT_EQ(raster_test::Pixels(d1), raster_test::Pixels(d2)) << count << " " << basis << e;
                }
            }
            // Readied again so later counts run with the library ready.
            if (!ready) InitRasterLibrary(1);
        }
    }
}

// The product term dx x dy / 1024 splits into a quotient and a remainder
// truncated toward zero (a floored split differs by one 1/4096 pixel, which
// the constant places right at a pixel edge).
TEST_F(MappingKernelTest, XYProductTermTruncatesTowardZero) {
    const CSprite src = CodedSource(100, 100);
    struct Row {
        int32_t dx, dy, constantSteps;  // X constant in 1/4096 pixel
        int32_t col;
    };
    // X dxy = 1600: k = 100 per 1024 of product.
    const Row rows[] = {
        {-33, 32, 103, 50},   // -100 + trunc(-3200 / 1024) = -103
        {-33, 32, 102, 49},
        {33, 32, -103, 50},   // 100 + trunc(3200 / 1024) = 103
        {-32, 32, 100, 50},   // exactly -k
        {-32, 32, 99, 49},
    };
    for (const Row& row : rows) {
        // Shape-24 rows of four values (dx, dy, product, constant): X has only the product at
        // 1600, 100 per 1024 of product in 1/4096 pixel, plus the constant scaled by 16 into
        // 1/65536; Y is dy alone, and alpha a constant gain of 1.0.
        int32_t p[24] = {0, 0, 1600, row.constantSteps * 16, 0, 0x10000, 0, 0, 0, 0, 0, 0x1000000};
        CSprite dst = raster_test::Filled(1, 1, 0);
        // The centre puts the single pixel at (dx, dy); the origin (50, 50) makes the expected row
        // 50 + dy. At (-33, 32) the product term is -103/4096 pixel, so constant 103 lands on 0
        // and column 50, while 102 leaves -1/4096 and floors to 49.
        dst.XYMap24PosToScratch(0, 0, 1, 1, -row.dx, -row.dy, src, 0, 0, 100, 100, 50, 50, p);
        EXPECT_EQ(*dst.PixelAt(0, 0), Code(row.col, 50 + row.dy)) << row.dx << "," << row.dy << " " << row.constantSteps;
    }
}

// The renderer's path: an opacity folded into the alpha row of the identity
// moves the draw from shape 12 (Pos) to shape 18 (PosAlpha) with the gain
// 129 x 2^16, so an opaque source pixel lands at coverage 128; the scratch
// forms leave no trace of the earlier picture, also where the map leaves the
// source.
TEST_F(MappingKernelTest, OpacityFoldThroughTheEntryPoints) {
    const CSprite src = CodedSource(16, 16);
    for (Basis basis : {Basis::XY, Basis::RA}) {
        for (uint8_t opacity : {uint8_t{255}, uint8_t{128}}) {
            Full m{};
            m[basis == Basis::XY ? 0 : 9] = 0x10000;
            if (basis == Basis::XY) m[8] = 0x10000;
            m[20] = 0x1000000;
            ASSERT_TRUE(MappingMatrix::ScaleAlphaRow(m.data(), 6, 7, opacity));
            int32_t packed[42];
            const int32_t count = basis == Basis::XY ? MappingMatrix::CompactXY(m.data(), packed)
                                                     : MappingMatrix::CompactRA(m.data(), packed);
            // Opacity 255 leaves the identity alpha row and shape 12; 128 scales the gain to 129 x
            // 2^16, which ExpectedPixel's rule turns into 129 x 255 / 256 = 128 for an opaque
            // pixel, and adds the alpha row, giving shape 18.
            EXPECT_EQ(count, opacity == 255 ? 12 : 18);
            const uint32_t under = 0xFF204060u;
            CSprite target = raster_test::Filled(24, 24, under);
            CSprite scratch = raster_test::Filled(24, 24, 0x12345678u);
            if (basis == Basis::XY) {
                // With the centre at (4, 4) and origin at (0, 0), destination (x, y) fetches
                // source (x - 4, y - 4), so the source covers (4, 4) to (20, 20).
                target.XYMappingMatrixToTarget(0, 0, 24, 24, 4, 4, src, 0, 0, 16, 16, 0, 0, 0, 0, 0.0, packed, count);
                scratch.XYMappingMatrixToScratch(0, 0, 24, 24, 4, 4, src, 0, 0, 16, 16, 0, 0, 0, 0, 0.0, packed, count);
            } else {
                target.RAMappingMatrixToTarget(0, 0, 24, 24, 4, 4, src, 0, 0, 16, 16, 0, 0, 0, 0, 0.0, 1.0, packed, count,
                                               0.0, 100.0);
                scratch.RAMappingMatrixToScratch(0, 0, 24, 24, 4, 4, src, 0, 0, 16, 16, 0, 0, 0, 0, 0.0, 1.0, packed,
                                                 count, 0.0, 100.0);
            }
            for (int32_t y = 0; y < 24; ++y)
                for (int32_t x = 0; x < 24; ++x) {
                    const bool inside = x >= 4 && x < 20 && y >= 4 && y < 20;
                    const uint32_t s = Code(x - 4, y - 4);
                    const uint32_t want = !inside ? under
                                                  : (opacity == 255 ? s : raster_test::LayOver(under, s & 0xFFFFFF, 128));
                    ASSERT_EQ(*target.PixelAt(x, y), want) << x << "," << y;
                    // Scratch holds 0 wherever the map leaves the source, none of its earlier
                    // fill, and the source colour at alpha 0x80 under opacity 128.
                    const uint32_t wantScratch = !inside ? 0u : (opacity == 255 ? s : (s & 0xFFFFFF) | 0x80000000u);
                    ASSERT_EQ(*scratch.PixelAt(x, y), wantScratch) << x << "," << y;
                }
        }
    }
}

// The angle column: the rotation offset comes from 2.84444444444444 (a hair
// below 1024 / 360), so 90 degrees adds 65535, not 65536; X theta = 256 moves
// the source one pixel per 256 angle units, telling 255 from 256.
TEST_F(MappingKernelTest, XYAngleColumnWithRotation) {
    const CSprite src = CodedSource(20, 20);
    struct Row {
        const char* name;
        double rotation;
        int32_t dx, dy;
        int32_t col;  // 10 + floor(theta x 16 / 4096)
    };
    // At 180 degrees the offset is 131071; +x (angle 0) wraps to 131071, theta trunc(131071 / 256)
    // = 511, and 511/256 pixel floors to 1, giving column 11.
    const Row rows[] = {
        {"+x at 90 degrees: theta 255", 90.0, 5, 0, 10},
        {"below without rotation: theta 255", 0.0, 0, 5, 10},
        {"centre at 90 degrees", 90.0, 0, 0, 10},
        {"+x at 180 degrees: theta 511", 180.0, 5, 0, 11},
        {"+x at -90 degrees: theta -256", -90.0, 5, 0, 9},
        {"+x at 270 degrees: as -90", 270.0, 5, 0, 9},
        {"+x at 720 degrees: as 0", 720.0, 5, 0, 10},
        {"left: -180 after the wrap", 0.0, -5, 0, 8},
    };
    // Shape-30 rows of five values: X holds only theta at 256, so each theta step moves 1/256
    // pixel; Y holds dy at 0x10000, alpha its constant at 1.0.
    const int32_t p[30] = {0, 0, 0, 256, 0, 0, 0x10000, 0, 0, 0, 0, 0, 0, 0, 0x1000000};
    for (const Row& row : rows) {
        CSprite dst = raster_test::Filled(1, 1, 0);
        // The centre puts the pixel at (dx, dy) from it; the band 0 to 100 covers it and row 10 +
        // dy checks the Y row.
        dst.XYMap30PosToScratch(0, 0, 1, 1, -row.dx, -row.dy, src, 0, 0, 20, 20, 10, 10, 0, 100, row.rotation, p);
        EXPECT_EQ(*dst.PixelAt(0, 0), Code(row.col, 10 + row.dy)) << row.name;
    }
}

}  // namespace
