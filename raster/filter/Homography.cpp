// Projective and 3D set-up in double precision.
//
// The solvers are plain Gauss-Jordan elimination in the given row order (the
// first usable pivot below, not the largest), with a cancellation rule: a
// difference far below the terms it came from is noise and becomes 0. A
// system that is singular, or so nearly singular that the solution overflows
// or the coefficients no longer fit the 64-bit fixed-point matrix, is refused,
// so that the caller draws its documented transparent fill instead of
// converting infinities to integers.
#include "raster/filter/Homography.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "foundation/util/Saturate.h"
#include "raster/surface/shape/FixedMatrix.h"

namespace {

// A diagonal entry at or below this magnitude counts as zero and triggers the search for a row
// below. A small pivot above it is kept and divided by.
constexpr double kPivotBand = 1e-15;
// SubtractProduct's ratio. With value 1.0 and product 0.99999999999, the result 1e-11 times 2^26
// is about 6.7e-4, below the product of about 1, so the result becomes 0.
constexpr double kCancellation = 67108864.0;  // 2^26
// The scale of ToFixed24: 1.0 becomes 16777216 and 0.5 becomes 8388608.
constexpr double kFixedOne = 16777216.0;      // 2^24
// Above this a coefficient times 2^24 leaves the 64-bit range.
constexpr double kMaxCoefficient = 9.2e18 / kFixedOne;

// value - product, unless the product's magnitude exceeds 2^26 times the result's. A zero product
// never triggers the rule, so SubtractProduct(x, 0) returns x unchanged.
inline double SubtractProduct(double value, double product) noexcept {
    const double result = value - product;
    return std::fabs(product) > kCancellation * std::fabs(result) ? 0.0 : result;
}

// Solves the row-major N×N system a·s = b in place: on success b holds s. Forward elimination
// makes each pivot 1 and clears the column below it. Back substitution then only needs to update
// b, because a is unit upper triangular by then. On failure a and b are left partly reduced.
template <int N>
bool SolveLinear(double* a, double* b) {
    for (int k = 0; k < N; ++k) {
        // Rows are swapped only when the pivot is unusable. The first usable row below is taken,
        // which keeps the given row order as far as possible.
        if (std::fabs(a[k * N + k]) <= kPivotBand) {
            int swap = -1;
            for (int r = k + 1; r < N; ++r) {
                if (std::fabs(a[r * N + k]) > kPivotBand) {
                    swap = r;
                    break;
                }
            }
            // No row at or below k has a usable entry in column k, so the system is singular.
            if (swap < 0) return false;
            for (int c = 0; c < N; ++c) std::swap(a[k * N + c], a[swap * N + c]);
            std::swap(b[k], b[swap]);
        }
        const double pivot = a[k * N + k];
        // Columns left of k are already zero in this row, so only the ones to the right are
        // divided. The diagonal is then set to exactly 1 rather than computed.
        for (int c = k + 1; c < N; ++c) a[k * N + c] /= pivot;
        b[k] /= pivot;
        a[k * N + k] = 1.0;
        for (int r = k + 1; r < N; ++r) {
            const double e = a[r * N + k];
            // Column k of row r is set to 0 directly afterwards, rather than left to cancellation.
            for (int c = k + 1; c < N; ++c) a[r * N + c] = SubtractProduct(a[r * N + c], e * a[k * N + c]);
            b[r] = SubtractProduct(b[r], e * b[k]);
            a[r * N + k] = 0.0;
        }
    }
    // Only b changes here. The above-diagonal entries of a are cleared as each one is used.
    for (int k = N - 1; k >= 1; --k) {
        for (int r = 0; r < k; ++r) {
            b[r] = SubtractProduct(b[r], a[r * N + k] * b[k]);
            a[r * N + k] = 0.0;
        }
    }
    // A pivot barely above the band can push the solution to infinity or NaN. Such a result is
    // refused here rather than passed on.
    for (int k = 0; k < N; ++k)
        if (!std::isfinite(b[k])) return false;
    return true;
}

// kMaxCoefficient is about 5.48e11. Any value this size or larger, and any NaN or infinity, would
// not survive ToFixed24.
inline bool FitsFixed(double v) noexcept { return std::isfinite(v) && std::fabs(v) < kMaxCoefficient; }

// Truncates toward zero: -1.5 gives -25165824. Both solver paths check FitsFixed before calling
// this.
inline int64_t ToFixed24(double v) noexcept { return static_cast<int64_t>(v * kFixedOne); }

struct Point3 {
    double x, y, z;
};

// The copy q is needed because p.x is overwritten before p.y and p.z read the old x.
inline void Turn(Point3& p, const double r[9]) noexcept {
    const Point3 q = p;
    p.x = r[0] * q.x + r[1] * q.y + r[2] * q.z;
    p.y = r[3] * q.x + r[4] * q.y + r[5] * q.z;
    p.z = r[6] * q.x + r[7] * q.y + r[8] * q.z;
}

}  // namespace

// a must hold N·N entries and b N entries. Both are overwritten.
bool SolveLinear8(double a[64], double b[8]) { return SolveLinear<8>(a, b); }
bool SolveLinear6(double a[36], double b[6]) { return SolveLinear<6>(a, b); }

// Truncates toward zero, with saturation and NaN as 0: 3e9 gives INT32_MAX and -2.7 gives -2.
int32_t TruncToInt32Saturated(double v) noexcept {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Finds h0..h7, with h8 fixed at 1, so that u = (h0·x + h1·y + h2) / (h6·x + h7·y + 1), and v
// likewise with h3..h5, for each corner (x, y) → (u, v). Each equation is multiplied out into one
// linear row. The coefficients go to out in 2^24 fixed point. out is written only on success.
bool ComputeHomography(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3,
                       double u0, double v0, double u1, double v1, double u2, double v2, double u3, double v3,
                       int64_t out[9]) {
    const double xs[4] = {x0, x1, x2, x3}, ys[4] = {y0, y1, y2, y3};
    const double us[4] = {u0, u1, u2, u3}, vs[4] = {v0, v1, v2, v3};
    double a[64] = {};
    double b[8] = {};
    // Row form of u·(h6·x + h7·y + 1) = h0·x + h1·y + h2. The v row uses columns 3..5 in place of
    // 0..2.
    const auto uRow = [&](int row, int c) {
        double* e = a + row * 8;
        e[0] = xs[c], e[1] = ys[c], e[2] = 1.0;
        e[6] = -xs[c] * us[c], e[7] = -ys[c] * us[c];
        b[row] = us[c];
    };
    const auto vRow = [&](int row, int c) {
        double* e = a + row * 8;
        e[3] = xs[c], e[4] = ys[c], e[5] = 1.0;
        e[6] = -xs[c] * vs[c], e[7] = -ys[c] * vs[c];
        b[row] = vs[c];
    };
    // The v rows have zeros in columns 0..2. While the first three pivots are cleared, their
    // multiplier is 0 and they pass through SubtractProduct unchanged.
    uRow(0, 0), uRow(1, 1), uRow(2, 2);
    vRow(3, 0), vRow(4, 1), vRow(5, 2);
    uRow(6, 3), vRow(7, 3);
    if (!SolveLinear8(a, b)) return false;
    // Every coefficient is checked before any is written, so a refusal leaves out untouched.
    for (double m : b)
        if (!FitsFixed(m)) return false;
    for (int k = 0; k < 8; ++k) out[k] = ToFixed24(b[k]);
    out[8] = int64_t{1} << 24;
    return true;
}

// Narrows [position, position + size) to the corners' extent, from the lowest corner to one past
// the highest. Example: position 0, size 100, corners 10, 50, 20, 40 give low 10 and high 51, so
// position 10 and size 41. The size is never negative.
void ClampSpanToCorners(int32_t& position, int32_t& size, int32_t c0, int32_t c1, int32_t c2, int32_t c3) {
    const int64_t p = position;
    const int64_t end = p + size;
    const int64_t low = std::min({int64_t{c0}, int64_t{c1}, int64_t{c2}, int64_t{c3}, end + 1});
    const int64_t high = std::max({p, int64_t{c0}, int64_t{c1}, int64_t{c2}, int64_t{c3}}) + 1;
    const int64_t newStart = std::max(p, low);
    const int64_t newEnd = std::min(end, high);
    position = SaturateToInt32(newStart);
    size = SaturateToInt32(std::max<int64_t>(0, newEnd - newStart));
}

// Non-finite entries of the rotation become 0 before the fixed-point conversion.
void BuildRotationMatrix3DFixed(int64_t out[9], double a, double b, double c) {
    double r[9];
    BuildRotationMatrix3D(r, a, b, c);
    for (int k = 0; k < 9; ++k) out[k] = ToFixed24(std::isfinite(r[k]) ? r[k] : 0.0);
}

// Places a rotated plane, projects its four corners onto the screen, and solves for the matrix
// taking those screen corners back to the source rectangle's corners. It then narrows dx, dw, dy,
// dh to the projected corners offset by the origin. Any refusal happens before out or the span is
// written.
bool BuildProjectionHomography(double centreX, double centreY, double depth, double planeW, double planeH,
                               double angleA, double angleB, double angleC, double srcX, double srcY, double srcW,
                               double srcH, double viewX, double viewY, double distance, double eyeX, double eyeY,
                               double pivotX, double pivotY, double pivotZ, int64_t out[9], int32_t originX,
                               int32_t originY, int32_t& dx, int32_t& dy, int32_t& dw, int32_t& dh) {
    // Only the doubles are checked. originX and originY are integers and are added later.
    const double inputs[] = {centreX, centreY, depth,   planeW,   planeH, angleA, angleB, angleC, srcX,   srcY,
                             srcW,    srcH,    viewX,   viewY,    distance, eyeX, eyeY,   pivotX, pivotY, pivotZ};
    for (double v : inputs)
        if (!std::isfinite(v)) return false;
    // The plane's corners about the pivot, turned, then placed at the centre.
    const double left = -planeW / 2 - pivotX, right = planeW / 2 - pivotX;
    // Corner order is top-left, top-right, bottom-left, bottom-right. This matches the source
    // corners given to ComputeHomography and the b vector of the affine branch.
    const double top = -planeH / 2 - pivotY, bottom = planeH / 2 - pivotY;
    // z starts at -pivotZ, so the turn below is about the pivot in all three axes.
    Point3 corner[4] = {{left, top, -pivotZ}, {right, top, -pivotZ}, {left, bottom, -pivotZ}, {right, bottom, -pivotZ}};
    double r[9];
    BuildRotationMatrix3D(r, angleA, angleB, angleC);
    for (Point3& p : corner) {
        Turn(p, r);
        // Only x and y get the pivot back. pivotZ returns later through zShift.
        p.x += centreX + pivotX;
        p.y += centreY + pivotY;
    }
    // Seen from behind: everything mirrored in x and z.
    double zShift = pivotZ;
    // A distance of -1 or less is turned into a positive one by mirroring. Distances strictly
    // between -1 and 1 take the affine branch below.
    if (distance <= -1.0) {
        distance = -distance, eyeX = -eyeX, viewX = -viewX, depth = -depth;
        for (Point3& p : corner) p.x = -p.x, p.z = -p.z;
        zShift = -pivotZ;
    }
    int64_t matrix[9];
    if (distance >= 1.0) {
        // Moves the plane by the pivot depth minus the requested depth, with both signs mirrored
        // in the behind case.
        for (Point3& p : corner) p.z += zShift - depth;
        if (viewX != 0.0 || viewY != 0.0) {
            double view[9];
            BuildRotationMatrix3D(view, 0.0, std::atan2(viewY, distance), std::atan2(-viewX, distance));
            for (Point3& p : corner) Turn(p, view);
        }
        for (Point3& p : corner) {
            // The denominator is held at 1 or more. A corner at or beyond distance - 1 is scaled
            // by distance rather than divided by zero or a negative number. Example: distance 1000
            // gives k = 1 at z = 0, k = 2 at z = 500, and k = 1000 at z = 999.5.
            const double k = distance / std::max(1.0, distance - p.z);
            p.x = (p.x - eyeX) * k + eyeX;
            p.y = (p.y - eyeY) * k + eyeY;
        }
        if (!ComputeHomography(corner[0].x, corner[0].y, corner[1].x, corner[1].y, corner[2].x, corner[2].y,
                               corner[3].x, corner[3].y, srcX, srcY, srcX + srcW, srcY, srcX, srcY + srcH,
                               srcX + srcW, srcY + srcH, matrix))
            return false;
    } else {
        // Here there is no perspective: the corners are only shifted by the view. Three corners
        // fix the affine map, and the fourth is still used for the bounds. b lists the three u
        // targets, then the three v targets.
        for (Point3& p : corner) p.x -= viewX, p.y -= viewY;
        double a[36] = {};
        double b[6] = {srcX, srcX + srcW, srcX, srcY, srcY, srcY + srcH};
        for (int c = 0; c < 3; ++c) {
            double* uRow = a + c * 6;
            uRow[0] = corner[c].x, uRow[1] = corner[c].y, uRow[2] = 1.0;
            double* vRow = a + (c + 3) * 6;
            vRow[3] = corner[c].x, vRow[4] = corner[c].y, vRow[5] = 1.0;
        }
        if (!SolveLinear6(a, b)) return false;
        for (double m : b)
            if (!FitsFixed(m)) return false;
        for (int k = 0; k < 6; ++k) matrix[k] = ToFixed24(b[k]);
        // Zero perspective terms and h8 = 1 make the matrix affine.
        matrix[6] = matrix[7] = 0;
        matrix[8] = int64_t{1} << 24;
    }
    // A corner that overflowed to infinity or NaN during projection refuses the call rather than
    // saturating into the span.
    for (const Point3& p : corner)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    int32_t cx[4], cy[4];
    for (int k = 0; k < 4; ++k) {
        // The origin is added in double before the truncation, so large origins saturate rather
        // than wrap.
        cx[k] = TruncToInt32Saturated(corner[k].x + originX);
        cy[k] = TruncToInt32Saturated(corner[k].y + originY);
    }
    ClampSpanToCorners(dx, dw, cx[0], cx[1], cx[2], cx[3]);
    ClampSpanToCorners(dy, dh, cy[0], cy[1], cy[2], cy[3]);
    std::copy(matrix, matrix + 9, out);
    return true;
}
