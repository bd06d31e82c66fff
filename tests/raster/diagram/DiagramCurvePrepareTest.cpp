// The outline preparation of CircleCurves against the straightforward form
// it was first written in, kept here as the reference: every turning point
// found by all its halvings and every halving decided by std::sin and
// std::cos. The preparation works the turning points out only as far as the
// curve needs them and decides most halvings from a bracketed series; what it
// writes into the element must stay the same to the bit, for curves in every
// direction, of tiny and huge radii, over every angle range.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/util/Saturate.h"
#include "raster/diagram/DiagramLevels.h"
#include "raster/surface/shape/DiagramInfo.h"
#include "raster/surface/sprite/Sprite.h"

namespace curve_prepare_reference {
namespace {

constexpr double kPreparePi = std::numbers::pi;
constexpr double kPrepareTwoPi = 2 * std::numbers::pi;

// Crossing kinds of an end point.
constexpr uint32_t kTowardSmallerY = 1;
constexpr uint32_t kTowardLargerY = 6;

// Bisection limits: 32 halvings for the turning points, at most 50 for the
// solver start.
constexpr int kTurnHalvings = 32;
constexpr int kSolverHalvings = 50;

// c + trunc(v), saturated: the y of a turning point truncated toward the
// centre. Beyond 2^40 the sum saturates whatever c is.
int32_t CentreOffset(int32_t c, double v) {
    const int64_t t = std::clamp<int64_t>(diagram::TruncToInt64(v), -(int64_t{1} << 40), int64_t{1} << 40);
    return SaturateToInt32(c + t);
}

// trunc(c + v), saturated: the y of a turning point truncated toward zero.
int32_t AbsoluteY(int32_t c, double v) { return diagram::TruncToInt32(static_cast<double>(c) + v); }

// The first angle between `from` and `limit` whose y truncates to `target`,
// by halving (at most kSolverHalvings times); y(t) rises with t on a rising
// piece and falls on a falling one. Leaves the last midpoint and its y.
struct SolverHit {
    double angle;
    double y;
};

SolverHit BisectToRow(double a, double b, double from, double limit, int64_t target, bool rising) {
    double lo = std::min(from, limit);
    double hi = std::max(from, limit);
    double mid = lo + (hi - lo) * 0.5;
    double y = diagram::SpiralY(a, b, mid);
    for (int n = 0; n < kSolverHalvings; ++n) {
        const int64_t row = diagram::TruncToInt64(y);
        if (row == target) break;
        if (rising == (target < row))
            hi = mid;
        else
            lo = mid;
        mid = lo + (hi - lo) * 0.5;
        y = diagram::SpiralY(a, b, mid);
    }
    return {mid, y};
}

class ReferencePreparation {
public:
    ReferencePreparation(int32_t step, int32_t row, int32_t rows)
        : m_step(step), m_clipTop(int64_t{16} * row), m_clipBottom(int64_t{16} * (int64_t{row} + rows)) {}
    void Curve(DiagramInfoFactor& e, int32_t x0, int32_t y0) const;

private:
    void PlaceSolver(DiagramInfoFactor& e, int k) const;

    int32_t m_step;
    int64_t m_clipTop;
    int64_t m_clipBottom;
};

void ReferencePreparation::Curve(DiagramInfoFactor& e, int32_t x0, int32_t y0) const {
    const int32_t cx = e.X2;
    const int32_t cy = e.Y2;
    const bool forward = e.CurveFlag != 0;

    // Step 1: the spiral through both ends.
    const double sdx = static_cast<double>(x0) - cx, sdy = static_cast<double>(y0) - cy;
    const double edx = static_cast<double>(e.X) - cx, edy = static_cast<double>(e.Y) - cy;
    double ts = std::atan2(sdy, sdx);
    if (ts < 0) ts += kPrepareTwoPi;
    double te = std::atan2(edy, edx);
    if (te < 0) te += kPrepareTwoPi;
    const double rs = std::sqrt(sdx * sdx + sdy * sdy);
    const double re = std::sqrt(edx * edx + edy * edy);
    const double turn = te - ts;
    if (turn >= 0 && turn <= 1e-7)
        te += 1e-7;
    else if (turn >= -1e-7 && turn < 0)
        te -= 1e-7;

    double tlo, thi, rlo, rhi;
    int32_t ylo, yhi;
    if (forward) {
        tlo = ts;
        thi = te;
        if (ts > te) thi += kPrepareTwoPi;
        rlo = rs;
        rhi = re;
        ylo = y0;
        yhi = e.Y;
    } else {
        tlo = te;
        thi = ts;
        if (te > ts) thi += kPrepareTwoPi;
        rlo = re;
        rhi = rs;
        ylo = e.Y;
        yhi = y0;
    }
    const double a = (rhi - rlo) / (thi - tlo);
    const double b = rlo - a * tlo;
    e.coefA = a;
    e.coefB = b;

    // Step 2: directions of travel at both ends.
    auto direction = [a, b](double t) {
        const double r = diagram::SpiralRadius(a, b, t);
        const double c = std::cos(t), s = std::sin(t);
        return std::atan2(r * c + a * s, a * c - r * s);
    };
    double startAngle, endAngle;
    if (forward) {
        startAngle = direction(tlo);
        endAngle = direction(thi);
    } else {
        startAngle = direction(thi) - kPreparePi;
        endAngle = direction(tlo) - kPreparePi;
    }
    while (startAngle < 0) startAngle += kPrepareTwoPi;
    while (endAngle < 0) endAngle += kPrepareTwoPi;
    e.startAngle = startAngle;
    e.endAngle = endAngle;

    // Step 3: turning points of y, roots of dy/dt = r(t) cos t + a sin t.
    auto slope = [a, b](double t) { return diagram::SpiralRadius(a, b, t) * std::cos(t) + a * std::sin(t); };
    auto root = [&slope](double lo, double hi, bool largestY) {
        double mid = lo;
        for (int n = 0; n < kTurnHalvings; ++n) {
            mid = lo + (hi - lo) * 0.5;
            const double f = slope(mid);
            if (largestY ? f > 0 : f < 0)
                lo = mid;
            else
                hi = mid;
        }
        return mid;
    };
    const double m1 = root(0, kPreparePi, true);
    const double m2 = root(kPreparePi, kPrepareTwoPi, false);
    const double m3 = root(kPrepareTwoPi, 3 * kPreparePi, true);
    const double m4 = root(3 * kPreparePi, 4 * kPreparePi, false);
    const double Y1 = diagram::SpiralY(a, b, m1);
    const double Y2 = diagram::SpiralY(a, b, m2);
    const double Y3 = diagram::SpiralY(a, b, m3);
    const double Y4 = diagram::SpiralY(a, b, m4);

    // Step 4: the y-monotonic pieces.
    bool present[4] = {false, false, false, false};
    for (int k = 0; k < 4; ++k) {
        e.pieces[k] = DiagramPiece{};
        e.pieceTop[k] = kDiagramNoY;
        e.pieceBottom[k] = kDiagramNoY;
    }
    e.startPiece = 0;
    e.endPiece = 0;
    e.startKind = 0;
    e.endKind = 0;
    auto put = [&](int k, double anchor, double step, double yAnchor, double limit, int32_t top, int32_t bottom) {
        e.pieces[k] = DiagramPiece{anchor, step, yAnchor, limit};
        e.pieceTop[k] = top;
        e.pieceBottom[k] = bottom;
        present[k] = true;
    };
    // The end at tlo is where the curve starts when it runs forward; the
    // crossing kinds below are those of travel in the curve's own direction.
    auto holdLow = [&](int k, uint32_t kindForward) {
        if (forward) {
            e.startPiece = static_cast<uint32_t>(k);
            e.startKind = kindForward;
        } else {
            e.endPiece = static_cast<uint32_t>(k);
            e.endKind = kindForward == kTowardLargerY ? kTowardSmallerY : kTowardLargerY;
        }
    };
    auto holdHigh = [&](int k, uint32_t kindForward) {
        if (forward) {
            e.endPiece = static_cast<uint32_t>(k);
            e.endKind = kindForward;
        } else {
            e.startPiece = static_cast<uint32_t>(k);
            e.startKind = kindForward == kTowardLargerY ? kTowardSmallerY : kTowardLargerY;
        }
    };
    const int32_t bottom1 = AbsoluteY(cy, Y1);
    const int32_t bottom3 = AbsoluteY(cy, Y3);

    // Slot 0: the rising piece that starts at tlo.
    if (tlo < m1 || tlo >= m2) {
        const double anchor = tlo < m1 ? 0.0 : m2;
        const double step = std::max(tlo - anchor, 0.01);
        if (tlo < m1 && m1 < thi) {
            put(0, anchor, step, diagram::SpiralY(a, b, anchor), m1, ylo, bottom1);
            holdLow(0, kTowardLargerY);
        } else if (m2 <= tlo && thi > m3) {
            put(0, anchor, step, diagram::SpiralY(a, b, anchor), m3, ylo, bottom3);
            holdLow(0, kTowardLargerY);
        } else {
            put(0, anchor, step, diagram::SpiralY(a, b, anchor), thi, ylo, yhi);
            holdLow(0, kTowardLargerY);
            holdHigh(0, kTowardLargerY);
        }
    }
    // Slot 1: the falling piece that ends at thi.
    const bool endsBeforeM2 = m1 < thi && thi <= m2;
    if (endsBeforeM2 || (m3 < thi && thi <= m4)) {
        const double anchor = endsBeforeM2 ? m2 : m4;
        const double step = std::min(thi - anchor, -0.01);
        if (tlo < m1 && thi <= m2) {
            put(1, anchor, step, diagram::SpiralY(a, b, anchor), m1, yhi, bottom1);
            holdHigh(1, kTowardSmallerY);
        } else if (thi > m3) {
            put(1, anchor, step, diagram::SpiralY(a, b, anchor), m3, yhi, bottom3);
            holdHigh(1, kTowardSmallerY);
        } else {
            put(1, anchor, step, diagram::SpiralY(a, b, anchor), tlo, yhi, ylo);
            holdLow(1, kTowardSmallerY);
            holdHigh(1, kTowardSmallerY);
        }
    }
    int32_t yMin = std::min(y0, e.Y);
    // Slots 2 and beyond: the two pieces that meet at the top of the turn m2.
    if (tlo < m2 && m2 < thi) {
        const int32_t top = CentreOffset(cy, Y2);
        if (tlo < m1) {
            put(2, m2, -0.1, Y2, m1, top, bottom1);
        } else {
            put(2, m2, -0.1, Y2, tlo, top, ylo);
            holdLow(2, kTowardSmallerY);
        }
        const int k = !present[0] ? 0 : !present[1] ? 1 : 3;
        if (thi > m3) {
            put(k, m2, 0.1, Y2, m3, top, bottom3);
        } else {
            put(k, m2, 0.1, Y2, thi, top, yhi);
            holdHigh(k, kTowardLargerY);
        }
        yMin = std::min(yMin, top);
    }
    // ... and the two that meet at the top of the next turn m4.
    if (thi > m4) {
        const int32_t top = CentreOffset(cy, Y4);
        put(3, m4, -0.1, Y4, m3, top, bottom3);
        const int k = !present[0] ? 0 : 1;
        put(k, m4, 0.1, Y4, thi, top, yhi);
        holdHigh(k, kTowardLargerY);
        yMin = std::min(yMin, top);
    }
    e.yMin = yMin;
    const int32_t ends = std::max(y0, e.Y);
    if (tlo < m1 && m1 <= thi)
        e.yMax = thi > m3 ? CentreOffset(cy, std::max(Y1, Y3)) : std::max(ends, CentreOffset(cy, Y1));
    else if (thi < m1)
        e.yMax = ends;
    else
        e.yMax = thi >= m3 ? std::max(ends, CentreOffset(cy, Y3)) : ends;

    // Step 5: every piece that meets the clip gets its solver onto the first
    // sample line inside both.
    for (int k = 0; k < 4; ++k)
        if (present[k]) PlaceSolver(e, k);
}

void ReferencePreparation::PlaceSolver(DiagramInfoFactor& e, int k) const {
    const int32_t top = diagram::SampleRow(e.pieceTop[k], m_step);
    const int32_t bottom = e.pieceBottom[k];
    e.pieceTop[k] = top;
    if (top > m_clipBottom || bottom < m_clipTop) return;

    const double a = e.coefA, b = e.coefB;
    const int64_t cy = e.Y2;
    DiagramPiece& piece = e.pieces[k];
    const bool rising = piece.step >= 0;
    const int64_t target = std::max<int64_t>(top, m_clipTop) - cy;
    if (diagram::TruncToInt64(piece.y) != target) {
        const SolverHit hit = BisectToRow(a, b, piece.angle, piece.limit, target, rising);
        piece.angle = hit.angle;
        piece.y = hit.y;
    }
    const int64_t next = target + m_step;
    if (cy + next >= top && cy + next <= bottom) {
        const SolverHit hit = BisectToRow(a, b, piece.angle, piece.limit, next, rising);
        piece.step = hit.angle - piece.angle;
    }
}

bool Prepare(int level, int32_t row, int32_t rows, DiagramInfo& record) {
    using Member = bool (CSprite::*)(int32_t, int32_t, int32_t, int32_t, DiagramInfo&);
    constexpr std::pair<int, Member> kLevels[] = {
        {0, &CSprite::PrepareDiagramAa0}, {1, &CSprite::PrepareDiagramAa1}, {2, &CSprite::PrepareDiagramAa2},
        {4, &CSprite::PrepareDiagramAa4}, {8, &CSprite::PrepareDiagramAa8}, {16, &CSprite::PrepareDiagramAa16}};
    CSprite sprite;
    for (const auto& [at, member] : kLevels)
        if (at == level) return (sprite.*member)(0, row, 0, rows, record);
    ADD_FAILURE() << "no level " << level;
    return false;
}

uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }

// Every work field a CircleCurve's preparation writes, doubles to the bit.
::testing::AssertionResult SameWork(const DiagramInfoFactor& got, const DiagramInfoFactor& want) {
    std::vector<std::string> diff;
    // Doubles compared to the bit, integers by value.
    auto same = [&diff](const std::string& name, auto g, auto w) {
        if constexpr (std::is_floating_point_v<decltype(g)>) {
            if (Bits(g) == Bits(w)) return;
            char text[120];
            std::snprintf(text, sizeof text, "%s %.17g != %.17g", name.c_str(), g, w);
            diff.push_back(text);
        } else if (g != w) {
            diff.push_back(name + " " + std::to_string(g) + " != " + std::to_string(w));
        }
    };
    same("yMin", got.yMin, want.yMin);
    same("yMax", got.yMax, want.yMax);
    same("startAngle", got.startAngle, want.startAngle);
    same("endAngle", got.endAngle, want.endAngle);
    same("coefA", got.coefA, want.coefA);
    same("coefB", got.coefB, want.coefB);
    for (int k = 0; k < 4; ++k) {
        const std::string piece = "piece " + std::to_string(k) + " ";
        same(piece + "angle", got.pieces[k].angle, want.pieces[k].angle);
        same(piece + "step", got.pieces[k].step, want.pieces[k].step);
        same(piece + "y", got.pieces[k].y, want.pieces[k].y);
        same(piece + "limit", got.pieces[k].limit, want.pieces[k].limit);
        same(piece + "top", got.pieceTop[k], want.pieceTop[k]);
        same(piece + "bottom", got.pieceBottom[k], want.pieceBottom[k]);
    }
    same("startPiece", got.startPiece, want.startPiece);
    same("endPiece", got.endPiece, want.endPiece);
    same("startKind", got.startKind, want.startKind);
    same("endKind", got.endKind, want.endKind);
    if (diff.empty()) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    for (const std::string& d : diff) failure << d << "; ";
    return failure;
}

struct Curve {
    int32_t x0, y0, x1, y1, cx, cy;
    bool forward;
};

// Prepares the curve both ways at the level and clip and compares.
void ExpectSameAsReference(const Curve& c, int level, int32_t row, int32_t rows) {
    DiagramInfo record;
    record.SetStartPoint(c.x0, c.y0);
    record.AddCircleCurve(c.x1, c.y1, c.cx, c.cy, c.forward ? 1 : 0, 1);
    ASSERT_TRUE(Prepare(level, row, rows, record));
    DiagramInfoFactor want = record[1];
    ReferencePreparation(diagram::GridStep(level), row, rows).Curve(want, c.x0, c.y0);
    EXPECT_TRUE(SameWork(record[1], want)) << "curve (" << c.x0 << ", " << c.y0 << ") to (" << c.x1 << ", " << c.y1
                                           << ") about (" << c.cx << ", " << c.cy << ") "
                                           << (c.forward ? "forward" : "backward") << ", level " << level
                                           << ", clip rows " << row << " + " << rows;
}

// A point at the distance and polar angle from the centre, saturated to 32 bits.
std::pair<int32_t, int32_t> Polar(int32_t cx, int32_t cy, double radius, double angle) {
    return {SaturateToInt32(int64_t{cx} + static_cast<int64_t>(std::llround(radius * std::cos(angle)))),
            SaturateToInt32(int64_t{cy} + static_cast<int64_t>(std::llround(radius * std::sin(angle))))};
}

}  // namespace

TEST(DiagramCurvePrepare, RandomCurvesMatchTheReferenceToTheBit) {
    std::mt19937_64 rng(20240611);
    auto uniform = [&rng](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<uint64_t>(n)); };
    constexpr double kQuarter = std::numbers::pi / 2;
    // Radii from none through sub-pixel to the coordinate range; angles
    // anywhere, or within a hair of a quarter turn, so that ranges start,
    // end and turn at 0, 90, 180 and 270 degrees.
    const double radii[] = {0, 1, 3, 40, 900, 3.0e4, 1.0e6, 6.0e8, 2.0e9};
    auto radius = [&] {
        const double r = radii[pick(std::size(radii))];
        return pick(3) == 0 ? r : r * uniform(0.5, 1.5);
    };
    auto angle = [&] {
        switch (pick(4)) {
        case 0:
            return kQuarter * pick(4);
        case 1:
            return kQuarter * pick(4) + uniform(-1e-3, 1e-3);
        default:
            return uniform(0, 4 * kQuarter);
        }
    };
    for (int n = 0; n < 40000; ++n) {
        Curve c{};
        c.cx = static_cast<int32_t>(uniform(-2e9, 2e9) * (pick(4) == 0 ? 1 : 1e-6));
        c.cy = static_cast<int32_t>(uniform(-2e9, 2e9) * (pick(4) == 0 ? 1 : 1e-6));
        c.forward = pick(2) == 0;
        const double rs = radius(), ts = angle();
        // The end: anywhere, a small turn either way, close to a full turn, or
        // the start point itself.
        double re = pick(3) == 0 ? rs : radius(), te = angle();
        switch (pick(5)) {
        case 0:
            te = ts + uniform(-0.05, 0.05);
            re = rs * uniform(0.9, 1.1);
            break;
        case 1:
            te = ts + uniform(-1e-6, 1e-6);
            break;
        case 2:
            te = ts;
            re = rs;
            break;
        default:
            break;
        }
        std::tie(c.x0, c.y0) = Polar(c.cx, c.cy, rs, ts);
        std::tie(c.x1, c.y1) = Polar(c.cx, c.cy, re, te);
        const int level = std::array{0, 1, 2, 4, 8, 16}[pick(6)];
        // The whole range, or a clip of a few rows about one of the ends.
        if (pick(2) == 0) {
            ExpectSameAsReference(c, level, -(1 << 27), 1 << 28);
        } else {
            const int32_t about = (pick(2) == 0 ? c.y0 : c.y1) / 16;
            ExpectSameAsReference(c, level, about - pick(50), 1 + pick(100));
        }
        if (HasFailure()) break;
    }
}

// Hand-picked curves at the places the searches decide by bracket edges:
// ends exactly on the axes, both ends the same point, a full turn of a
// circle, a point at the centre, a spiral over more than a turn.
TEST(DiagramCurvePrepare, CurvesOnTheAxesAndDegenerateOnesMatchTheReference) {
    const Curve curves[] = {
        {1000, 0, 0, 1000, 0, 0, true},        {1000, 0, 0, 1000, 0, 0, false},
        {0, 1000, -1000, 0, 0, 0, true},       {-1000, 0, 0, -1000, 0, 0, true},
        {0, -1000, 1000, 0, 0, 0, true},       {1000, 0, 1000, 0, 0, 0, true},
        {1000, 0, 1000, 0, 0, 0, false},       {0, 1000, 0, 1000, 0, 0, true},
        {5, 5, 5, 5, 5, 5, true},              {5, 5, 90, 5, 5, 5, false},
        {90, 5, 5, 5, 5, 5, true},             {1000, 1, 1000, -1, 0, 0, true},
        {1000, -1, 1000, 1, 0, 0, true},       {-1000, 1, -1000, -1, 0, 0, false},
        {100, 0, 2000, 1, 0, 0, true},         {2000, -1, 100, 0, 0, 0, false},
        {1, 0, 0, 1, 0, 0, true},              {1, 1, -1, -1, 0, 0, false},
        {2000000000, 0, -2000000000, 0, 0, 0, true},
        {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, 0, 0, true},
        {INT32_MIN, 0, INT32_MAX, 0, INT32_MAX, INT32_MIN, false},
    };
    for (const Curve& c : curves)
        for (int level : {0, 4, 16}) {
            ExpectSameAsReference(c, level, -(1 << 27), 1 << 28);
            ExpectSameAsReference(c, level, c.y0 / 16 - 3, 7);
        }
}

}  // namespace curve_prepare_reference
