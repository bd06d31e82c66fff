// Mapping-matrix kernels: one pixel loop over (basis, shape, level, group,
// tiling), each combination instantiated once (see MappingMembers.inc).
//
// Per destination pixel (dx, dy) = (x - cx, y - cy):
//   XY     rows X and Y run in 1/4096 source pixel: the dx, dy and constant
//          terms as running sums (start truncated from the first pixel, steps
//          the coefficients / 16 rounded half away from zero), the product,
//          radius and angle terms added per pixel; source = sum >> 12 plus
//          (ox, oy). Rows A, R, G, B sum their coefficients exactly.
//   RA     radius r (1/256 px) and angle (2^18 per turn, plus the rotation)
//          from the polar table (far offsets in double); pixels outside the
//          ring are skipped; source angle A18 = P_Y >> 16 and radius R24 =
//          P_X + 8 + r x s16 (24 fraction bits) give the source offset through
//          the sine table. Exact identity rows skip the sine rounding.
// Sums that 32 bits cannot hold for far centres or large coefficients are
// carried in 64 bits (products of absurd sizes wrap, never trap), and the
// source bounds test is made on the 64-bit position, so no fetch can leave the
// clipped source. Tiling wraps by the floored remainder (one division, not a
// loop per period); an empty clipped source counts as outside.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "raster/filter/MappingMatrix.h"
#include "raster/filter/TrigTables.h"
#include "raster/surface/sprite/PixelRules.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/Sprite.h"

namespace {

using mapping::Basis;
// Holds the sine-table entry times R24 in RunRA, which can exceed 64 bits before the >> 48.
__extension__ typedef __int128 MapInt128;

// Pos copies the fetched pixel. PosAlpha also scales its alpha by row A. Full also offsets R, G
// and B. Run moves down a level when the packed rows allow it.
enum class Level { Pos, PosAlpha, Full };
// ToScratch writes every clipped pixel, 0 where nothing is fetched. ToTarget lays the result over
// the destination and leaves skipped pixels unchanged.
enum class Group { ToScratch, ToTarget };

// ox and oy carry sx0 and sy0 for the RA entries. The flat XY kernels pass zero radii and
// rotation, scale 1.0 and zero ring bounds. Only RunRA reads radiusScale and the ring.
struct MapArgs {
    int32_t x, y, w, h, cx, cy;
    const CSprite* source;
    int32_t sx, sy, sw, sh, ox, oy;
    int32_t inner, outer;
    double rotation, radiusScale;
    const int32_t* c;
    double ringInner, ringOuter;
};

// Products whose operands can be of any size: wrap instead of trapping.
inline int64_t MulWrap(int64_t a, int64_t b) noexcept {
    // The multiply is done in unsigned arithmetic, so it wraps modulo 2^64 instead of overflowing
    // a signed type.
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}
template <class... T>
inline int64_t SumWrap(T... v) noexcept {
    // Each operand is widened to int64_t first, then added modulo 2^64.
    uint64_t s = 0;
    ((s += static_cast<uint64_t>(static_cast<int64_t>(v))), ...);
    return static_cast<int64_t>(s);
}

// A double to a 64-bit integer, truncating; saturating at +-2^62, NaN gives 0.
int64_t TruncTo64(double v) noexcept {
    // The comparison is false only for NaN. The limit is 2^62 on both sides.
    if (!(v == v)) return 0;
    constexpr double kLimit = 4611686018427387904.0;
    if (v >= kLimit) return INT64_C(4611686018427387904);
    if (v <= -kLimit) return -INT64_C(4611686018427387904);
    return static_cast<int64_t>(v);
}

// c / 16 rounded half away from zero.
constexpr int64_t Rnd16(int64_t c) noexcept { return c >= 0 ? (c + 8) / 16 : (c - 8) / 16; }

// The rotation in 2^18 units per turn: rho brought into [0, 360) by whole
// quotients, times 2.84444444444444 (as written, a hair below 1024 / 360) and
// 256, truncated. Also reports K == 0 exactly.
int64_t RotationOffset(double rho, bool* whole) noexcept {
    // Non-finite or huge rotations count as none.
    if (!std::isfinite(rho) || std::fabs(rho) > 1e15) rho = 0.0;
    // One step lifts a negative rho above zero: -90 becomes 270, and -450 becomes 720, which the
    // next line brings to 270.
    if (rho < 0) rho += (1.0 - std::trunc(rho / 360.0)) * 360.0;
    // 270 degrees, three quarters of a turn, lands near 196608, which is 3/4 of 2^18.
    const double k = (rho - std::trunc(rho / 360.0) * 360.0) * 2.84444444444444;
    // True only for rho a multiple of 360 after folding. RunRA requires this for its identity
    // shortcut.
    if (whole != nullptr) *whole = k == 0.0;
    return TruncTo64(k * 256.0);
}

// Radius (1/256 px) and the angle (2^18 per turn, rotation added, wrapped to
// -2^17 .. 2^17 - 1) of an offset.
struct PolarPoint {
    int64_t r;
    int64_t a;
};
// Offsets within ±2047 on both axes use the precomputed table. Farther ones use sqrt and atan2 in
// double, with the radius scaled by 256 and atan2's radians scaled into the same 2^18-per-turn
// units.
inline PolarPoint Polar(const uint32_t* table, int64_t dx, int64_t dy, int64_t offset) noexcept {
    int64_t r, a;
    if (dx >= -2047 && dx <= 2047 && dy >= -2047 && dy <= 2047) {
        const trig::PolarValue p = trig::PolarLookup(table, static_cast<int32_t>(dx), static_cast<int32_t>(dy));
        r = p.radius;
        a = p.angle + offset;
    } else {
        const double fx = static_cast<double>(dx), fy = static_cast<double>(dy);
        r = TruncTo64(std::sqrt(fx * fx + fy * fy) * 256.0);
        a = TruncTo64(std::atan2(fy, fx) * 41721.51340188186 + static_cast<double>(offset));
    }
    // Keeps the low 18 bits, sign-extended from bit 17: 0x30000 becomes -65536 and 0x10000 stays
    // 65536.
    a = ((a & 0x3FFFF) ^ 0x20000) - 0x20000;
    return {r, a};
}

// p's alpha scaled by gain g (8.24), held to 0..255: trunc(trunc(g / 2^16) x a / 256).
inline uint32_t GainAlpha(int64_t g, uint32_t p) noexcept {
    // With g = 2^24 (1.0) the alpha is unchanged. With g = 2^23 and alpha 200 the result is 128 ·
    // 200 / 256 = 100. Negative gains give 0.
    const int64_t a = (g / 65536) * static_cast<int64_t>(p >> 24) / 256;
    return a < 0 ? 0u : (a > 255 ? 255u : static_cast<uint32_t>(a));
}
inline uint32_t OffsetChannel(uint32_t channel, int64_t v) noexcept {
    // v carries 16 fraction bits, truncated toward zero: channel 250 plus 10 · 65536 clamps to
    // 255.
    const int64_t c = static_cast<int64_t>(channel) + v / 65536;
    return c < 0 ? 0u : (c > 255 ? 255u : static_cast<uint32_t>(c));
}

// Floored remainder into [origin, origin + period).
inline int64_t Wrap(int64_t v, int64_t origin, int64_t period) noexcept {
    // period must be positive, which SourceTile checks. Example: v = -3, origin 0, period 10 gives
    // 7.
    int64_t m = (v - origin) % period;
    if (m < 0) m += period;
    return origin + m;
}

// The pieces of one call that every pixel shares.
template <Basis B, int N>
struct Coefs {
    // kept is a bitmask of the columns this basis and count carry. m is the unpacked matrix,
    // row-major with kColumns entries per row.
    static constexpr uint32_t kept = mapping::KeptColumns(B, N);
    static constexpr bool Has(int col) { return (kept >> col) & 1u; }
    std::array<int32_t, mapping::kCoefficients> m;
    int32_t At(int row, int col) const noexcept { return m[row * mapping::kColumns + col]; }
};

// The level tests on the packed coefficients.
template <Basis B, int N>
bool ColourRowsZero(const int32_t* c) noexcept {
    // The packed layout has K = N / 6 entries per row for six rows. Entries 3K..6K-1 are rows R, G
    // and B.
    constexpr int K = N / 6;
    for (int i = 3 * K; i < 6 * K; ++i)
        if (c[i] != 0) return false;
    return true;
}
template <Basis B, int N>
bool AlphaRowIdentity(const int32_t* c) noexcept {
    constexpr int K = N / 6;
    constexpr bool hasConstant = (mapping::KeptColumns(B, N) >> mapping::kConstant) & 1u;
    for (int i = 0; i < K; ++i) {
        // Row A counts as identity when it is the constant kAlphaOne alone, or all zero if no
        // constant column is kept.
        const int32_t want = hasConstant && i == K - 1 ? mapping::kAlphaOne : 0;
        if (c[2 * K + i] != want) return false;
    }
    return true;
}

// Stores a computed pixel by the group's rule.
template <Group G, Level L>
inline void Store(uint32_t* d, uint32_t out) noexcept {
    // Scratch stores raw. The target skips fully transparent results, copies opaque ones, and
    // blends the rest.
    if constexpr (G == Group::ToScratch) {
        *d = out;
    } else {
        const uint32_t a = out >> 24;
        if (a == 0) return;
        if (a == 255) {
            *d = out;
            return;
        }
        *d = pixel::LayOver(*d, out & pixel::kColourBits, a);
    }
}

// The source fetch after the bounds test or the wrap; null when outside.
struct SourceTile {
    const uint32_t* pixels;
    int64_t stride, sx, sy, sw, sh;
    template <bool Tiling>
    const uint32_t* Fetch(int64_t xs, int64_t ys) const noexcept {
        // An empty clipped source fetches nothing in either mode, which also keeps Wrap from
        // dividing by zero.
        if (sw <= 0 || sh <= 0) return nullptr;
        if constexpr (Tiling) {
            // The modulo is paid only on the axis that is outside. Inside positions pass
            // unchanged.
            if (xs < sx || xs >= sx + sw) xs = Wrap(xs, sx, sw);
            if (ys < sy || ys >= sy + sh) ys = Wrap(ys, sy, sh);
        } else {
            if (xs < sx || xs >= sx + sw || ys < sy || ys >= sy + sh) return nullptr;
        }
        // The offset is computed in 64 bits, so large strides times rows cannot overflow.
        return pixels + ys * stride + xs;
    }
};

// The value of the level from source pixel s and the sums of rows A, R, G, B.
template <Level L>
inline uint32_t Value(uint32_t s, int64_t va, int64_t vr, int64_t vg, int64_t vb) noexcept {
    if constexpr (L == Level::Pos) {
        return s;
    } else if constexpr (L == Level::PosAlpha) {
        return (GainAlpha(va, s) << 24) | (s & pixel::kColourBits);
    } else {
        return (GainAlpha(va, s) << 24) | (OffsetChannel((s >> 16) & 0xFF, vr) << 16) |
               (OffsetChannel((s >> 8) & 0xFF, vg) << 8) | OffsetChannel(s & 0xFF, vb);
    }
}

template <Basis B, int N, Level L, Group G, bool Tiling>
void Run(CSprite& dst, MapArgs a);

// ---------------------------------------------------------------------------
// XY basis.

template <int N, Level L, Group G, bool Tiling>
void RunXY(CSprite& dst, MapArgs a) {
    using C = Coefs<Basis::XY, N>;
    // Counts of 30 and up carry the radius and angle columns, which need the polar table. Column 2
    // is the dx·dy product term.
    constexpr bool polar = N >= 30;
    constexpr bool product = C::Has(2);
    // Position rows X and Y come first, then A, then R, G, B. Lower levels compute only the rows
    // they use.
    constexpr int rows = L == Level::Pos ? 2 : (L == Level::PosAlpha ? 3 : 6);
    C k{mapping::Unpack(Basis::XY, a.c, N)};

    int64_t offset = 0, inner256 = 0, range = 0;
    const uint32_t* table = nullptr;
    if constexpr (polar) {
        InitTrigTables();
        table = TrigTables().Polar();
        offset = RotationOffset(a.rotation, nullptr);
        inner256 = int64_t{a.inner} * 256;
        // The ring width in whole pixels, held at zero or more. A negative width would otherwise
        // invert the clamp below.
        range = std::max<int64_t>(0, int64_t{a.outer} - a.inner);
    }
    const int64_t range256 = range * 256;

    // The destination is clipped first so that the start values below use its clipped corner. An
    // empty clipped source is left for Fetch to treat as outside.
    dst.ClipRect(a.x, a.y, a.w, a.h);
    a.source->ClipRect(a.sx, a.sy, a.sw, a.sh);
    if (a.w <= 0 || a.h <= 0) return;
    const SourceTile tile{a.source->GetPixels(), a.source->GetStride(), a.sx, a.sy, a.sw, a.sh};

    // Per-row coefficients: rows X, Y rounded to 1/4096 steps, the others exact.
    int64_t cdx[6], cdy[6], cp[6], cr[6], cc[6], ct[6], start[6];
    // Offsets of the first clipped pixel from the centre.
    const int64_t dx0 = int64_t{a.x} - a.cx, dy0 = int64_t{a.y} - a.cy;
    #pragma GCC unroll 6
    for (int row = 0; row < rows; ++row) {
        const bool pos = row < 2;
        const auto q = [&](int col) -> int64_t {
            // Dropped columns read as 0, except the constant, which is always taken. Only the
            // position rows' non-constant columns are rounded by Rnd16.
            const int64_t v = C::Has(col) || col == mapping::kConstant ? k.At(row, col) : 0;
            return pos && col != mapping::kConstant ? Rnd16(v) : v;
        };
        cdx[row] = q(0);
        cdy[row] = q(1);
        cp[row] = C::Has(2) ? q(2) : 0;
        cr[row] = C::Has(3) ? q(3) : 0;
        cc[row] = C::Has(4) ? q(4) : 0;
        ct[row] = C::Has(5) ? q(5) : 0;
        const int64_t c1 = k.At(row, mapping::kConstant);
        if (pos) {
            // The start uses the unrounded coefficients divided by 16, truncating toward zero.
            // Example: ox 5, dx0 2, dx coefficient 65536 and nothing else give 20480 + 8192 =
            // 28672, so source x 7. The step 4096 then gives 8 at the next pixel.
            const int64_t sum = SumWrap(MulWrap(dx0, k.At(row, 0)), MulWrap(dy0, k.At(row, 1)), c1);
            start[row] = int64_t{row == 0 ? a.ox : a.oy} * 4096 + sum / 16;
        } else {
            // Colour rows use exact coefficients, so the start is the plain sum.
            start[row] = SumWrap(c1, MulWrap(dx0, cdx[row]), MulWrap(dy0, cdy[row]));
        }
    }

    for (int32_t j = 0; j < a.h; ++j) {
        const int64_t dy = dy0 + j;
        uint32_t* d = dst.GetPixels() + int64_t{a.y + j} * dst.GetStride() + a.x;
        int64_t run[6];
        #pragma GCC unroll 6
        // Each row restarts from start plus j steps in y, so errors do not build up across rows.
        for (int row = 0; row < rows; ++row) run[row] = SumWrap(start[row], MulWrap(j, cdy[row]));
        for (int32_t i = 0; i < a.w; ++i, ++d) {
            const int64_t dx = dx0 + i;
            int64_t v[6];
            #pragma GCC unroll 6
            // Pixel i reads run before it is advanced at the end of the body.
            for (int row = 0; row < rows; ++row) v[row] = run[row];
            if constexpr (product) {
                const int64_t n = MulWrap(dx, dy);
                // The product term is cp per 1024 units of dx·dy. dx·dy is split as qd·1024 + m to
                // avoid forming dx·dy·cp. Example: n = 3000 gives qd 2 and m 952, so 2·cp +
                // 952·cp/1024. For negative n, both parts are negative.
                const int64_t qd = n / 1024, m = n - qd * 1024;
                #pragma GCC unroll 6
                for (int row = 0; row < rows; ++row) v[row] = SumWrap(v[row], MulWrap(qd, cp[row]), MulWrap(m, cp[row]) / 1024);
            }
            if constexpr (polar) {
                const PolarPoint p = Polar(table, dx, dy, offset);
                int64_t t = p.r - inner256;
                t = t < 0 ? 0 : (t > range256 ? range256 : t);
                // rp is the whole-pixel distance past the inner radius, clamped to the ring. comp
                // is the distance from the outer edge. theta is the angle in 2^10 per turn.
                const int64_t rp = t / 256, comp = range - rp, theta = p.a / 256;
                #pragma GCC unroll 6
                for (int row = 0; row < rows; ++row)
                    v[row] = SumWrap(v[row], MulWrap(rp, cr[row]), MulWrap(comp, cc[row]), MulWrap(theta, ct[row]));
            }
            #pragma GCC unroll 6
            for (int row = 0; row < rows; ++row) run[row] = SumWrap(run[row], cdx[row]);
            // The shift removes the 12 fraction bits, flooring negative positions.
            const uint32_t* s = tile.template Fetch<Tiling>(v[0] >> 12, v[1] >> 12);
            if (s == nullptr) {
                if constexpr (G == Group::ToScratch) *d = 0;
                continue;
            }
            if constexpr (L == Level::Pos)
                Store<G, L>(d, *s);
            else if constexpr (L == Level::PosAlpha)
                Store<G, L>(d, Value<L>(*s, v[2], 0, 0, 0));
            else
                Store<G, L>(d, Value<L>(*s, v[2], v[3], v[4], v[5]));
        }
    }
}

// ---------------------------------------------------------------------------
// Radius/angle basis.

template <int N, Level L, Group G, bool Tiling>
void RunRA(CSprite& dst, MapArgs a) {
    using C = Coefs<Basis::RA, N>;
    // Column 5 adds the arc-sine term. Column 3 brings in the Cartesian dx and dy terms of columns
    // 3 and 4.
    constexpr bool das = C::Has(5);
    constexpr bool cartesian = C::Has(3);
    constexpr int rows = L == Level::Pos ? 2 : (L == Level::PosAlpha ? 3 : 6);
    C k{mapping::Unpack(Basis::RA, a.c, N)};

    InitTrigTables();
    const uint32_t* table = TrigTables().Polar();
    const int32_t* sine = TrigTables().Sine();
    const int32_t* arcsine = TrigTables().Arcsine();

    bool wholeTurn = false;
    const int64_t offset = RotationOffset(a.rotation, &wholeTurn);
    // The inner radius and ring width in 1/256 px, with rb in whole pixels, held at zero or more.
    const int64_t n256 = int64_t{a.inner} * 256;
    const int64_t rb = std::max<int64_t>(int64_t{a.outer} - a.inner, 0);
    const int64_t rb8 = rb * 256;
    const int64_t lo = TruncTo64(a.ringInner * 256.0), hi = TruncTo64(a.ringOuter * 256.0);
    // The radius scale in 16.16 form.
    const int64_t s16 = TruncTo64(a.radiusScale * 65536.0);
    // 2^48 / Rb, so that (D8 x kd) >> 38 indexes the arc sine table 0..2^18.
    const int64_t kd = das && rb > 0 ? TruncTo64(281474976710656.0 / static_cast<double>(rb)) : 0;

    // Identity window: pixels with r < lo_id or r > hi_id take (E, F) = (dx, dy).
    int64_t idLow = 0, idHigh = INT32_MAX;
    // True when row X has no angle, Cartesian or constant terms, row Y has exactly 0x10000 on the
    // angle and nothing else in those columns, the scale is 1 and the rotation is a whole number
    // of turns.
    const bool identityRows = k.At(0, 2) == 0 && k.At(0, 3) == 0 && k.At(0, 4) == 0 && k.At(0, 6) == 0 &&
                              k.At(1, 2) == 0x10000 && k.At(1, 3) == 0 && k.At(1, 4) == 0 && k.At(1, 6) == 0 &&
                              a.radiusScale == 1.0 && wholeTurn;
    if (identityRows) {
        const bool p1 = k.At(0, 0) != 0 || k.At(1, 0) != 0 || k.At(0, 5) != 0 || k.At(1, 5) != 0;
        const bool p2 = k.At(0, 1) != 0 || k.At(1, 1) != 0;
        // Neither radius column set: idLow exceeds idHigh, so nearly every pixel takes the
        // identity. Only columns 0 or 5 set: pixels inside the inner radius, where d8 clamps to 0.
        // Only column 1 set: pixels past the outer radius, where id8 is 0.
        if (!p1 && !p2) {
            idLow = INT32_MAX;
            idHigh = 0;
        } else if (p1 && !p2) {
            idLow = n256;
        } else if (!p1 && p2) {
            idHigh = n256 + rb8;
        }
    }

    dst.ClipRect(a.x, a.y, a.w, a.h);
    a.source->ClipRect(a.sx, a.sy, a.sw, a.sh);
    if (a.w <= 0 || a.h <= 0) return;
    const SourceTile tile{a.source->GetPixels(), a.source->GetStride(), a.sx, a.sy, a.sw, a.sh};

    for (int32_t j = 0; j < a.h; ++j) {
        const int64_t dy = int64_t{a.y} + j - a.cy;
        uint32_t* d = dst.GetPixels() + int64_t{a.y + j} * dst.GetStride() + a.x;
        for (int32_t i = 0; i < a.w; ++i, ++d) {
            const int64_t dx = int64_t{a.x} + i - a.cx;
            const PolarPoint p = Polar(table, dx, dy, offset);
            // Pixels outside the ring bounds lo..hi are never fetched.
            if (p.r < lo || p.r > hi) {
                if constexpr (G == Group::ToScratch) *d = 0;
                continue;
            }
            // d8 is the 1/256 px distance past the inner radius, clamped to the ring. id8 is its
            // complement from the outer edge.
            int64_t d8 = p.r - n256;
            d8 = d8 < 0 ? 0 : (d8 > rb8 ? rb8 : d8);
            const int64_t id8 = rb8 - d8, dpx = d8 / 256, idpx = rb - dpx, theta10 = p.a / 256;
            int64_t das24 = 0;
            // The arc-sine entry is scaled by the ring width in whole pixels.
            if constexpr (das) das24 = rb * arcsine[static_cast<uint64_t>(d8 * kd) >> 38];

            int64_t e, f;
            if (p.r < idLow || p.r > idHigh) {
                e = dx;
                f = dy;
            } else {
                const auto positionRow = [&](int row) {
                    int64_t lin = k.At(row, 6);
                    if constexpr (cartesian) lin = SumWrap(lin, MulWrap(dx, k.At(row, 3)), MulWrap(dy, k.At(row, 4)));
                    // The Cartesian and constant part is multiplied by 256 to share units with the
                    // radius terms. Row Y shifted by 16 gives the angle A18, and row X plus 8 plus
                    // r·s16 gives R24.
                    int64_t sum = SumWrap(MulWrap(lin, 256), MulWrap(p.a, k.At(row, 2)), MulWrap(d8, k.At(row, 0)));
                    if constexpr (C::Has(1)) sum = SumWrap(sum, MulWrap(id8, k.At(row, 1)));
                    if constexpr (das) sum = SumWrap(sum, MulWrap(das24, k.At(row, 5)) >> 16);
                    return sum;
                };
                const int64_t a18 = positionRow(1) >> 16;
                const int64_t r24 = SumWrap(positionRow(0), 8, MulWrap(p.r, s16));
                // Adding 0x10000, a quarter of the 2^18 turn, reads the cosine from the sine
                // table. The 128-bit product keeps R24 from overflowing.
                e = static_cast<int64_t>((MapInt128{sine[(a18 + 0x10000) & 0x3FFFF]} * r24) >> 48);
                f = static_cast<int64_t>((MapInt128{sine[a18 & 0x3FFFF]} * r24) >> 48);
            }
            // The source offset is relative to (sx0, sy0).
            const uint32_t* s = tile.template Fetch<Tiling>(int64_t{a.ox} + e, int64_t{a.oy} + f);
            if (s == nullptr) {
                if constexpr (G == Group::ToScratch) *d = 0;
                continue;
            }
            if constexpr (L == Level::Pos) {
                Store<G, L>(d, *s);
            } else {
                int64_t v[6] = {};
                #pragma GCC unroll 6
                for (int row = 2; row < rows; ++row) {
                    // The A, R, G, B rows use whole-pixel radius and 2^10 angle units. Their
                    // arc-sine term is shifted by 24, not the 16 used in the position rows.
                    int64_t sum = SumWrap(k.At(row, 6), MulWrap(dpx, k.At(row, 0)), MulWrap(theta10, k.At(row, 2)));
                    if constexpr (C::Has(1)) sum = SumWrap(sum, MulWrap(idpx, k.At(row, 1)));
                    if constexpr (cartesian) sum = SumWrap(sum, MulWrap(dx, k.At(row, 3)), MulWrap(dy, k.At(row, 4)));
                    if constexpr (das) sum = SumWrap(sum, MulWrap(das24, k.At(row, 5)) >> 24);
                    v[row] = sum;
                }
                Store<G, L>(d, Value<L>(*s, v[2], v[3], v[4], v[5]));
            }
        }
    }
}

template <Basis B, int N, Level L, Group G, bool Tiling>
void Run(CSprite& dst, MapArgs a) {
    // The demotions are tested on the packed coefficients at run time. A Full call with zero
    // colour rows and an identity alpha row runs as Pos.
    if constexpr (L == Level::Full) {
        if (ColourRowsZero<B, N>(a.c)) return Run<B, N, Level::PosAlpha, G, Tiling>(dst, a);
    } else if constexpr (L == Level::PosAlpha) {
        if (AlphaRowIdentity<B, N>(a.c)) return Run<B, N, Level::Pos, G, Tiling>(dst, a);
    }
    if constexpr (B == Basis::XY)
        RunXY<N, L, G, Tiling>(dst, a);
    else
        RunRA<N, L, G, Tiling>(dst, a);
}

// The Full kernel of the count; other counts draw nothing.
template <Basis B, Group G, bool Tiling>
void RunShape(CSprite& dst, const MapArgs& a, int32_t count) {
    // Valid counts are 12 to 42 in steps of 6, that is K = 2 to 7 entries per row.
    switch (count) {
        case 12: return Run<B, 12, Level::Full, G, Tiling>(dst, a);
        case 18: return Run<B, 18, Level::Full, G, Tiling>(dst, a);
        case 24: return Run<B, 24, Level::Full, G, Tiling>(dst, a);
        case 30: return Run<B, 30, Level::Full, G, Tiling>(dst, a);
        case 36: return Run<B, 36, Level::Full, G, Tiling>(dst, a);
        case 42: return Run<B, 42, Level::Full, G, Tiling>(dst, a);
        default: return;
    }
}

}  // namespace

// clang-format off
#define OC_MAP_RUN(B, N, L, G, T) Run<Basis::B, N, Level::L, Group::G, sizeof(#T) != 1>
// OC_MAP_RUN tiles exactly when T is non-empty: an empty T stringizes to "", whose size is 1. The
// flat kernels fill the polar and ring fields with neutral values.
#define OC_XY_MAP_FLAT_DEF(B, N, L, G, T)                                                                           \
    void CSprite::B##Map##N##L##G##T(int32_t x, int32_t y, int32_t w, int32_t h, int32_t cx, int32_t cy,              \
                                     const CSprite& source, int32_t sx, int32_t sy, int32_t sw, int32_t sh,           \
                                     int32_t ox, int32_t oy, const int32_t* coefficients) {                           \
        OC_MAP_RUN(B, N, L, G, T)(*this, {x, y, w, h, cx, cy, &source, sx, sy, sw, sh, ox, oy, 0, 0, 0.0, 1.0,       \
                                          coefficients, 0.0, 0.0});                                                   \
    }
// The XY kernels pass scale 1.0 and zero ring bounds, which RunXY never reads.
#define OC_XY_MAP_POLAR_DEF(B, N, L, G, T)                                                                          \
    void CSprite::B##Map##N##L##G##T(int32_t x, int32_t y, int32_t w, int32_t h, int32_t cx, int32_t cy,              \
                                     const CSprite& source, int32_t sx, int32_t sy, int32_t sw, int32_t sh,           \
                                     int32_t ox, int32_t oy, int32_t innerRadius, int32_t outerRadius,                \
                                     double rotation, const int32_t* coefficients) {                                  \
        OC_MAP_RUN(B, N, L, G, T)(*this, {x, y, w, h, cx, cy, &source, sx, sy, sw, sh, ox, oy, innerRadius,           \
                                          outerRadius, rotation, 1.0, coefficients, 0.0, 0.0});                       \
    }
// The sx0 and sy0 parameters fill the ox and oy fields that RunRA adds to each source offset.
#define OC_RA_MAP_DEF(B, N, L, G, T)                                                                                \
    void CSprite::B##Map##N##L##G##T(int32_t x, int32_t y, int32_t w, int32_t h, int32_t cx, int32_t cy,              \
                                     const CSprite& source, int32_t sx, int32_t sy, int32_t sw, int32_t sh,           \
                                     int32_t sx0, int32_t sy0, int32_t innerRadius, int32_t outerRadius,              \
                                     double rotation, double radiusScale, const int32_t* coefficients,                \
                                     double ringInner, double ringOuter) {                                            \
        OC_MAP_RUN(B, N, L, G, T)(*this, {x, y, w, h, cx, cy, &source, sx, sy, sw, sh, sx0, sy0, innerRadius,         \
                                          outerRadius, rotation, radiusScale, coefficients, ringInner, ringOuter});   \
    }
// clang-format on
OC_XY_MAP_FLAT_KERNELS(OC_XY_MAP_FLAT_DEF)
OC_XY_MAP_POLAR_KERNELS(OC_XY_MAP_POLAR_DEF)
OC_RA_MAP_KERNELS(OC_RA_MAP_DEF)

#define OC_XY_MAP_ENTRY_DEF(Name, G, Tiling)                                                                         \
    void CSprite::Name(int32_t x, int32_t y, int32_t w, int32_t h, int32_t cx, int32_t cy, const CSprite& source,     \
                       int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t ox, int32_t oy, int32_t innerRadius,    \
                       int32_t outerRadius, double rotation, const int32_t* packed, int32_t count) {                  \
        if (!IsRasterReady()) return;                                                                                \
        RunShape<Basis::XY, Group::G, Tiling>(*this, {x, y, w, h, cx, cy, &source, sx, sy, sw, sh, ox, oy,            \
                                                      innerRadius, outerRadius, rotation, 1.0, packed, 0.0, 0.0},     \
                                              count);                                                                 \
    }
#define OC_RA_MAP_ENTRY_DEF(Name, G, Tiling)                                                                         \
    void CSprite::Name(int32_t x, int32_t y, int32_t w, int32_t h, int32_t cx, int32_t cy, const CSprite& source,     \
                       int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t sx0, int32_t sy0, int32_t innerRadius,  \
                       int32_t outerRadius, double rotation, double radiusScale, const int32_t* packed,               \
                       int32_t count, double ringInner, double ringOuter) {                                           \
        if (!IsRasterReady()) return;                                                                                \
        RunShape<Basis::RA, Group::G, Tiling>(*this, {x, y, w, h, cx, cy, &source, sx, sy, sw, sh, sx0, sy0,          \
                                                      innerRadius, outerRadius, rotation, radiusScale, packed,       \
                                                      ringInner, ringOuter},                                          \
                                              count);                                                                 \
    }
OC_XY_MAP_ENTRY_DEF(XYMappingMatrixToScratch, ToScratch, false)
OC_XY_MAP_ENTRY_DEF(XYMappingMatrixToTarget, ToTarget, false)
OC_XY_MAP_ENTRY_DEF(XYMappingMatrixToScratchOpt2, ToScratch, true)
OC_XY_MAP_ENTRY_DEF(XYMappingMatrixToTargetOpt2, ToTarget, true)
OC_RA_MAP_ENTRY_DEF(RAMappingMatrixToScratch, ToScratch, false)
OC_RA_MAP_ENTRY_DEF(RAMappingMatrixToTarget, ToTarget, false)
OC_RA_MAP_ENTRY_DEF(RAMappingMatrixToScratchOpt2, ToScratch, true)
OC_RA_MAP_ENTRY_DEF(RAMappingMatrixToTargetOpt2, ToTarget, true)
