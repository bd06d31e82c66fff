// The scan converter against a model written the plain way: crossings
// inserted one by one into a sorted list (positions shifting as they come),
// the resolution pass erasing from the list, and the coverage walked a
// sixteenth-run at a time. Random outlines of every element kind, at every
// level, compare every sample line's list before and after the resolution
// and every pixel's coverage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "foundation/util/Saturate.h"
#include "raster/diagram/DiagramLevels.h"
#include "raster/diagram/DiagramScan.h"
#include "raster/surface/shape/DiagramInfo.h"
#include "raster/surface/sprite/Sprite.h"
#include "tests/raster/diagram/DiagramTestSupport.h"
#include "tests/support/Sanitizers.h"

namespace {

using diagram::GridStep;
using diagram::TruncToInt32;
using diagram::TruncToInt64;
using diagram_test::Crossings;
using diagram_test::SampleLine;
using diagram_test::UnobservedCoverage;

// ---- the model ----

// Resolution of (previous kind, current kind): Both, Cur, Par, Last.
const char* const kResolutionRows[10] = {
    "----------",  // previous 0 never looks up
    "BCCLCLBLLC",  // 1
    "BBBLBLCLLC",  // 2
    "BBLBLBCLLC",  // 3
    "BBBLBLCLLC",  // 4
    "BBLBLBCLLC",  // 5
    "BBPBPBCLLC",  // 6
    "LLLLLLLLLL",  // 7
    "LLLLLLLLLL",  // 8
    "BCCCCCCLLB",  // 9
};

template <int Level>
class Model {
public:
    static constexpr int32_t kStep = GridStep(Level);

    explicit Model(DiagramInfo& info) : m_info(info) {}

    int32_t Row(int32_t y) const { return y & ~(kStep - 1); }

    Crossings Walk(int32_t v) {
        m_list.clear();
        const DiagramInfoFactor& first = *m_info.elements.GetAt(0);
        m_cx = m_px = first.X;
        m_cy = m_py = first.Y;
        m_last = -1;
        m_vertex = 0;
        const uint32_t n = m_info.GetCount();
        auto type = [&](uint32_t k) { return k < n ? m_info.elements.GetAt(k)->Type : 99u; };
        for (uint32_t i = 1; i < n;) {
            if (type(i + 1) == DiagramInfoFactor::kReturn) {
                i += 2;
                continue;
            }
            if (type(i + 1) == DiagramInfoFactor::kTip && type(i + 2) == DiagramInfoFactor::kReturn) {
                i += 3;
                continue;
            }
            DiagramInfoFactor& e = *m_info.elements.GetAt(i++);
            if (e.Type >= DiagramInfoFactor::kReturn) continue;
            if (!(Row(e.yMin) <= v && v <= e.yMax) || e.Type == DiagramInfoFactor::kStart) {
                m_cx = e.X;
                m_cy = e.Y;
                continue;
            }
            switch (e.Type) {
            case DiagramInfoFactor::kLine: Line(e, v); break;
            case DiagramInfoFactor::kCircleCurve: Curve(e, v); break;
            case DiagramInfoFactor::kArc: Arc(e, v); break;
            default: Jump(e, v); break;
            }
            m_cx = e.X;
            m_cy = e.Y;
        }
        if (m_last >= 0) EndSubPath(v);
        return m_list;
    }

    static void Resolve(Crossings& list) {
        int parity = 0;
        char decision = 'B';
        size_t i = 0;
        while (list.size() >= 2 && i + 1 < list.size() - 1) {
            const int t = list[i].kind, h = list[i + 1].kind;
            if (t == 0) {
                parity ^= 1;
                ++i;
                continue;
            }
            char a = kResolutionRows[t][h];
            if (a == 'L') {
                a = decision;
            } else if (a == 'P') {
                a = parity == 0 ? 'B' : 'C';
                decision = a;
            } else {
                decision = a;
                if (a == 'C') parity ^= 1;
            }
            if (a == 'B') {
                list.erase(list.begin() + i, list.begin() + i + 2);
            } else {
                list.erase(list.begin() + i + 1);
                ++i;
            }
        }
    }

private:
    DiagramInfo& m_info;
    Crossings m_list;
    int32_t m_cx = 0, m_cy = 0, m_px = 0, m_py = 0;
    long m_last = -1;
    int32_t m_vertex = 0;

    size_t SortedPos(int32_t x) const {
        size_t i = 0;
        while (i < m_list.size() && m_list[i].x <= x) ++i;
        return i;
    }
    size_t BeforePlainRun(size_t pos, int32_t x) const {
        while (pos > 0 && m_list[pos - 1].x == x && m_list[pos - 1].kind == 0) --pos;
        return pos;
    }
    void PutAt(size_t pos, int32_t x, int32_t kind) { m_list.insert(m_list.begin() + pos, {x, kind}); }
    void Put(int32_t x, int32_t kind) {
        const size_t pos = SortedPos(x);
        PutAt(pos, x, kind);
        m_last = long(pos);
    }
    void Settle(int32_t left, int32_t right) {
        for (DiagramCrossing& c : m_list) {
            if (c.kind == 7) c.kind = left;
            if (c.kind == 8) c.kind = right;
        }
    }
    bool Flat(const DiagramInfoFactor& e, int32_t v) const { return Row(e.yMin) == v && Row(e.yMax) == v; }
    void FlatEnds(int32_t x0, int32_t x1) {
        if (x0 == x1) return;
        const bool left = x1 < x0;
        const int32_t kind = m_vertex == 1 ? (left ? 2 : 4) : m_vertex == 6 ? (left ? 3 : 5) : (left ? 7 : 8);
        Put(x0, kind);
        Put(x1, kind);
    }

    void Line(const DiagramInfoFactor& e, int32_t v) {
        const int32_t x0 = m_cx, y0 = m_cy;
        const bool top = v == Row(e.yMin), bottom = v == Row(e.yMax);
        if (top && bottom) {
            FlatEnds(x0, e.X);
        } else if (top) {
            if (e.Y < y0) {
                Put(e.X, 1);
                m_vertex = 1;
            } else {
                Put(x0, 6);
                m_vertex = 6;
            }
        } else if (bottom) {
            if (y0 > e.Y) {
                Put(x0, 1);
                m_vertex = 1;
            } else {
                Put(e.X, 6);
                m_vertex = 6;
            }
        } else {
            Put(SaturateToInt32(TruncToInt64(double(int64_t(v) - y0) * e.coefA) + x0), 0);
        }
    }

    double Solve(DiagramInfoFactor& e, int k, int32_t v) {
        DiagramPiece& p = e.pieces[k];
        const long long T = (long long)v - e.Y2;
        const double S = T >= 0 ? double(T) + 0.5 : double(T) - 0.5;
        auto y = [&](double a) { return (e.coefA * a + e.coefB) * std::sin(a); };
        auto match = [&](double yy) {
            long long tr = TruncToInt64(yy);
            if (Level < 4) tr &= ~1LL;
            return tr == T;
        };
        const double t = p.angle, yt = p.y, L = p.limit;
        double d = p.step;
        if (match(yt) || yt > S) return t;
        const double D = S - yt;
        const bool falling = d < 0;
        auto clampStep = [&] {
            if (falling && t + d < L) d = L - t;
            if (!falling && t + d > L) d = L - t;
        };
        clampStep();
        double t2 = t, y2 = yt;
        for (int i = 0; i < 50; ++i) {
            t2 = t + d;
            y2 = y(t2);
            d = d / ((y2 - yt) / D);
            clampStep();
            if (match(y2)) break;
        }
        if (falling && d > 0) {
            d = -d;
            if (t2 + d < L) d = L - t;
        }
        if (!falling && d < 0) {
            d = -d;
            if (t2 + d > L) d = L - t;
        }
        p.angle = t2;
        p.step = d;
        p.y = y2;
        return t2;
    }

    void Curve(DiagramInfoFactor& e, int32_t v) {
        const int32_t x0 = m_cx, y0 = m_cy;
        if (Flat(e, v)) return FlatEnds(x0, e.X);
        bool endPut = false;
        for (int k = 0; k < 4; ++k) {
            if (!(e.pieceTop[k] <= v && v <= e.pieceBottom[k])) continue;
            const double t = Solve(e, k, v);
            int32_t x = TruncToInt32(std::cos(t) * (e.coefA * t + e.coefB) + double(e.X2));
            int32_t kind = 0;
            const bool startHere = v == Row(y0) && e.startPiece == uint32_t(k);
            if (startHere) {
                x = x0;
                kind = int32_t(e.startKind);
            }
            if (v == Row(e.Y) && e.endPiece == uint32_t(k)) {
                if (startHere) {
                    const size_t pos = BeforePlainRun(SortedPos(x), x);
                    PutAt(pos, x, kind);
                    m_last = long(pos);
                }
                Put(e.X, int32_t(e.endKind));
                m_vertex = int32_t(e.endKind);
                endPut = true;
            } else {
                size_t pos = SortedPos(x);
                if (endPut && x == e.X) --pos;
                if (e.startPiece == uint32_t(k)) pos = BeforePlainRun(pos, x);
                PutAt(pos, x, kind);
                if (m_last >= 0 && long(pos) <= m_last) ++m_last;
            }
        }
    }

    void Arc(const DiagramInfoFactor& e, int32_t v) {
        const int32_t x0 = m_cx, y0 = m_cy;
        if (Flat(e, v)) return FlatEnds(x0, e.X);
        const int32_t kind = e.arcShape != 0 ? int32_t(e.startKind) : 9;
        if (v == Row(y0)) {
            Put(x0, kind);
        } else if (v == Row(e.Y)) {
            Put(e.X, kind);
            if (e.arcShape != 0) m_vertex = int32_t(e.startKind);
        } else if (e.arcShape > 0) {
            int64_t x = e.X;
            if (e.arcShape != 5) {
                const int64_t half = TruncToInt64(std::cos(std::asin(double(int64_t(v) - e.Y2) / e.coefB)) * e.coefA);
                x = (e.arcShape == 2 || e.arcShape == 3) ? e.X2 - half : e.X2 + half;
            }
            Put(SaturateToInt32(x), 0);
        }
    }

    void Jump(const DiagramInfoFactor& e, int32_t v) {
        if (m_last >= 0) {
            EndSubPath(v);
            m_vertex = 0;
            m_last = -1;
        }
        m_px = e.X;
        m_py = e.Y;
    }

    void EndSubPath(int32_t v) {
        const bool same = m_px == m_cx && m_py == m_cy;
        if (Row(m_py) == v && !same) {
            size_t pos = 0;
            while (pos < m_list.size() && m_list[pos].x != m_px) ++pos;
            // No crossing at that x: the marker's sorted place (the end of
            // the list could leave it unsorted).
            if (pos == m_list.size()) pos = SortedPos(m_px);
            PutAt(pos, m_px, 9);
            m_last = long(pos);
            Settle(2, 4);
        }
        if (Row(m_cy) == v) {
            if (same) {
                size_t to = size_t(m_last);
                while (to > 0 && m_list[to - 1].x == m_list[size_t(m_last)].x) --to;
                const DiagramCrossing moved = m_list[size_t(m_last)];
                m_list.erase(m_list.begin() + m_last);
                m_list.insert(m_list.begin() + to, moved);
                if (m_vertex == 1)
                    Settle(2, 4);
                else
                    Settle(3, 5);
            } else {
                Put(m_cx, 9);
            }
        }
    }
};

bool Prepare(CSprite& s, int level, int32_t x, int32_t y, int32_t w, int32_t h, DiagramInfo& r) {
    switch (level) {
    case 0: return s.PrepareDiagramAa0(x, y, w, h, r);
    case 1: return s.PrepareDiagramAa1(x, y, w, h, r);
    case 2: return s.PrepareDiagramAa2(x, y, w, h, r);
    case 4: return s.PrepareDiagramAa4(x, y, w, h, r);
    case 8: return s.PrepareDiagramAa8(x, y, w, h, r);
    default: return s.PrepareDiagramAa16(x, y, w, h, r);
    }
}

// What the model says a fill does: its result, its sample lines and the
// coverage of every pixel (0 where none; level 0 makes any coverage 256).
struct Outcome {
    bool result = false;
    std::vector<SampleLine> lines;
    std::vector<int32_t> coverage;
};

template <int Level>
Outcome ModelFill(CSprite& sprite, int32_t x, int32_t y, int32_t w, int32_t h, DiagramInfo& info) {
    constexpr int32_t step = GridStep(Level);
    Outcome out;
    out.coverage.assign(size_t(sprite.GetWidth()) * sprite.GetHeight(), 0);
    if (sprite.ClipRect(x, y, w, h) == 0) return out;
    if (!Prepare(sprite, Level, x, y, w, h, info)) return out;
    if (info.GetCount() < 2) return out;
    out.result = true;
    int64_t lo = 16 * int64_t(y + h), hi = 16 * int64_t(y);
    for (const DiagramInfoFactor* e : info.elements) {
        lo = std::min<int64_t>(lo, e->yMin);
        hi = std::max<int64_t>(hi, e->yMax);
    }
    if (lo / 16 > y) {
        h -= int32_t(lo / 16 - y);
        y = int32_t(lo / 16);
    }
    if (h <= 0) return out;
    if ((hi + 31) / 16 < int64_t(y) + h) h = int32_t((hi + 31) / 16 - y);
    if (h <= 0) return out;

    Model<Level> model(info);
    std::vector<int32_t> cov;
    for (int32_t r = y; r < y + h; ++r) {
        cov.assign(size_t(x + w), 0);
        int64_t first = 16 * int64_t(x + w), last = 16 * int64_t(x);
        for (int32_t v = 16 * r; v < 16 * r + 16; v += step) {
            SampleLine line{v, model.Walk(v), {}};
            line.after = line.before;
            Model<Level>::Resolve(line.after);
            const Crossings& list = line.after;
            const size_t paired = list.size() & ~size_t(1);
            for (size_t i = 0; i < paired; i += 2) {
                int64_t a = std::max<int64_t>(list[i].x, 16 * int64_t(x));
                const int64_t b = std::min<int64_t>(list[i + 1].x, 16 * int64_t(x + w));
                while (a < b) {
                    const int64_t end = std::min<int64_t>(b, (a / 16 + 1) * 16);
                    cov[size_t(a / 16)] += int32_t(end - a) * step;
                    a = end;
                }
            }
            if (paired >= 2) {
                first = std::min<int64_t>(first, list[0].x);
                last = std::max<int64_t>(last, list[paired - 1].x);
            }
            out.lines.push_back(std::move(line));
        }
        const int64_t from = std::max<int64_t>(x, first / 16);
        const int64_t to = std::min<int64_t>(x + w, (last + 15) / 16);
        for (int64_t c = from; c < to; ++c) {
            const int32_t k = cov[size_t(c)];
            out.coverage[size_t(r) * sprite.GetWidth() + size_t(c)] = k == 0 ? 0 : Level == 0 ? 256 : k;
        }
    }
    return out;
}

template <int Level>
Outcome ConverterFill(CSprite& sprite, int32_t x, int32_t y, int32_t w, int32_t h, DiagramInfo& info) {
    diagram_test::Traced t = diagram_test::Trace<Level>(sprite, x, y, w, h, info);
    return {t.result, std::move(t.lines), std::move(t.coverage)};
}

// The sample lines that hold crossings (the converter passes over rows that
// no element meets).
std::vector<SampleLine> Crossed(const std::vector<SampleLine>& lines) {
    std::vector<SampleLine> out;
    for (const SampleLine& l : lines)
        if (!l.before.empty()) out.push_back(l);
    return out;
}

// ---- random outlines ----

struct Step {
    uint32_t type;
    int32_t x, y, cx, cy;
    uint8_t direction;
};

void Build(DiagramInfo& r, const std::vector<Step>& steps) {
    r.Reset();
    for (const Step& s : steps) {
        switch (s.type) {
        case DiagramInfoFactor::kStart: r.SetStartPoint(s.x, s.y); break;
        case DiagramInfoFactor::kLine: r.AddLine(s.x, s.y, 1); break;
        case DiagramInfoFactor::kCircleCurve: r.AddCircleCurve(s.x, s.y, s.cx, s.cy, s.direction, 1); break;
        case DiagramInfoFactor::kArc: r.AddArc(s.x, s.y, s.cx, s.cy, 1); break;
        case DiagramInfoFactor::kJump: r.AddJump(s.x, s.y); break;
        case DiagramInfoFactor::kReturn: r.AddReturn(); break;
        case DiagramInfoFactor::kTip: r.AddTip(); break;
        default: r.AddSeparator(); break;
        }
    }
}

// Coordinates on a coarse grid with offsets that often land on sample lines
// and on each other, so that equal x values, vertices on lines, flat
// stretches and closed sub-paths are common.
class OutlineMaker {
public:
    explicit OutlineMaker(uint32_t seed) : m_rng(seed) {}

    // tight: coordinates from a handful of values, so that crossings of
    // different elements share x values and curves start and end on lines
    // where other elements cross.
    std::vector<Step> Make(bool curves, int size, bool tight = false) {
        m_tight = tight;
        std::vector<Step> steps;
        int32_t px = Coord(size), py = Coord(size);
        int32_t sx = px, sy = py;
        steps.push_back({DiagramInfoFactor::kStart, px, py, 0, 0, 0});
        const int n = 2 + int(m_rng() % 12);
        for (int i = 0; i < n; ++i) {
            const uint32_t pick = m_rng() % 100;
            int32_t x = Coord(size), y = Coord(size);
            if (pick < 12) {  // back to the sub-path start
                x = sx;
                y = sy;
            } else if (pick < 20) {  // flat or vertical
                if (m_rng() & 1)
                    y = py;
                else
                    x = px;
            }
            if (pick < 45 || (!curves && pick < 80)) {
                steps.push_back({DiagramInfoFactor::kLine, x, y, 0, 0, 0});
            } else if (pick < 55 || !curves) {
                const uint32_t kind = pick < 50 ? DiagramInfoFactor::kJump
                                      : (m_rng() & 1) ? DiagramInfoFactor::kTip
                                                      : DiagramInfoFactor::kReturn;
                steps.push_back({kind, x, y, 0, 0, 0});
                if (kind != DiagramInfoFactor::kJump) continue;
                sx = x;
                sy = y;
            } else if (pick < 75) {
                const int32_t cx = Coord(size), cy = Coord(size);
                if (m_rng() % 3 == 0) {  // a whole turn, less or more a hair
                    x = px;
                    y = py;
                }
                steps.push_back({DiagramInfoFactor::kCircleCurve, x, y, cx, cy, uint8_t(m_rng() & 1)});
            } else {
                // An Arc whose ends lie in one quadrant about its centre
                // (now and then one that does not, which fails the fill).
                const int32_t cx = Coord(size), cy = Coord(size);
                const int32_t qx = px != cx ? (px > cx ? 1 : -1) : ((m_rng() & 1) ? 1 : -1);
                const int32_t qy = py != cy ? (py > cy ? 1 : -1) : ((m_rng() & 1) ? 1 : -1);
                x = cx + qx * int32_t(m_rng() % 120);
                y = cy + qy * int32_t(m_rng() % 120);
                if (m_rng() % 20 == 0) x = cx - qx * 40;
                steps.push_back({DiagramInfoFactor::kArc, x, y, cx, cy, 0});
            }
            px = x;
            py = y;
        }
        return steps;
    }

    std::mt19937& Rng() { return m_rng; }

private:
    int32_t Coord(int size) {
        static constexpr int32_t kTight[] = {48, 64, 64, 96, 128, 128, 160, 136, 200};
        if (m_tight) return kTight[m_rng() % 9];
        static constexpr int32_t kOffsets[] = {0, 0, 0, 8, 4, 2, 1, 15, 7};
        return int32_t(m_rng() % uint32_t(size + 2)) * 16 - 16 + kOffsets[m_rng() % 9];
    }

    std::mt19937 m_rng;
    bool m_tight = false;
};

// Random outlines of the maker filled by the model and by the converter at one
// level; under the sanitizers a seventh of them, with every level still run.
template <int Level>
void CompareOnRandomOutlines(uint32_t seed, bool curves, int outlines, bool tight = false) {
    SCOPED_TRACE(testing::Message() << "level " << Level);
    outlines = testsupport::SweepCount(outlines);
    OutlineMaker maker(seed);
    CSprite sprite;
    ASSERT_TRUE(sprite.Create(24, 20, false));
    DiagramInfo forModel, forConverter;
    int agreed = 0, drawn = 0;
    for (int i = 0; i < outlines; ++i) {
        const std::vector<Step> steps = maker.Make(curves, 22, tight);
        // Mostly the whole sprite, now and then a rectangle inside it.
        int32_t x = 0, y = 0, w = 24, h = 20;
        if (maker.Rng()() % 4 == 0) {
            x = int32_t(maker.Rng()() % 10);
            y = int32_t(maker.Rng()() % 8) - 2;
            w = int32_t(maker.Rng()() % 14) + 1;
            h = int32_t(maker.Rng()() % 14) + 1;
        }
        Build(forModel, steps);
        Build(forConverter, steps);
        const Outcome expected = ModelFill<Level>(sprite, x, y, w, h, forModel);
        const Outcome got = ConverterFill<Level>(sprite, x, y, w, h, forConverter);
        SCOPED_TRACE(testing::Message() << "outline " << i << " of seed " << seed);
        ASSERT_EQ(got.result, expected.result);
        const std::vector<SampleLine> gotLines = Crossed(got.lines), expectedLines = Crossed(expected.lines);
        ASSERT_EQ(gotLines.size(), expectedLines.size());
        for (size_t k = 0; k < gotLines.size(); ++k) ASSERT_EQ(gotLines[k], expectedLines[k]) << k;
        ASSERT_EQ(got.coverage, expected.coverage);
        ASSERT_EQ(UnobservedCoverage<Level>(sprite, x, y, w, h, forConverter), expected.coverage);
        ++agreed;
        if (std::any_of(got.coverage.begin(), got.coverage.end(), [](int32_t c) { return c != 0; })) ++drawn;
    }
    EXPECT_EQ(agreed, outlines);
    EXPECT_GT(drawn, outlines / 3) << "the outlines cover pixels often enough to test something";
}

TEST(DiagramScanModel, LinesJumpsTipsAndReturns) {
    CompareOnRandomOutlines<0>(1, false, 400);
    CompareOnRandomOutlines<1>(2, false, 400);
    CompareOnRandomOutlines<2>(3, false, 400);
    CompareOnRandomOutlines<4>(4, false, 400);
    CompareOnRandomOutlines<8>(5, false, 400);
    CompareOnRandomOutlines<16>(6, false, 400);
}

TEST(DiagramScanModel, CurvesSharingTheirLinesAndColumns) {
    CompareOnRandomOutlines<0>(21, true, 600, true);
    CompareOnRandomOutlines<2>(22, true, 600, true);
    CompareOnRandomOutlines<8>(23, true, 600, true);
    CompareOnRandomOutlines<16>(24, true, 600, true);
}

TEST(DiagramScanModel, CircleCurvesAndArcs) {
    CompareOnRandomOutlines<0>(11, true, 400);
    CompareOnRandomOutlines<1>(12, true, 400);
    CompareOnRandomOutlines<2>(13, true, 400);
    CompareOnRandomOutlines<4>(14, true, 400);
    CompareOnRandomOutlines<8>(15, true, 400);
    CompareOnRandomOutlines<16>(16, true, 400);
}

// The outline filled by the model and by the converter, with a line observer
// and without: results, crossing lists and coverage agree. `covers` tells
// whether the fill covered any pixel.
template <int Level>
void FillsAgree(CSprite& sprite, int32_t x, int32_t y, int32_t w, int32_t h, const std::vector<Step>& steps,
                DiagramInfo& forModel, DiagramInfo& forConverter, bool& covers) {
    Build(forModel, steps);
    Build(forConverter, steps);
    const Outcome expected = ModelFill<Level>(sprite, x, y, w, h, forModel);
    const Outcome got = ConverterFill<Level>(sprite, x, y, w, h, forConverter);
    ASSERT_EQ(got.result, expected.result);
    ASSERT_EQ(Crossed(got.lines), Crossed(expected.lines));
    ASSERT_EQ(got.coverage, expected.coverage);
    ASSERT_EQ(UnobservedCoverage<Level>(sprite, x, y, w, h, forConverter), expected.coverage);
    covers = std::any_of(got.coverage.begin(), got.coverage.end(), [](int32_t c) { return c != 0; });
}

// Curves of every size about centres on and off the sprite: radii from a
// sixteenth of a pixel to millions of pixels (where a crossing's cosine bracket
// is too wide to decide and the definition decides), ends on and between
// sample lines, Arcs flat or vertical (one semi-axis 0), half turns and more
// than whole turns. The converter's crossings and coverage equal the model's,
// which evaluates every point with std::sin and std::cos piece by piece.
class CurveMaker {
public:
    explicit CurveMaker(uint32_t seed) : m_rng(seed) {}

    std::vector<Step> Make(int32_t w, int32_t h) {
        std::vector<Step> steps;
        const int32_t cx = Place(w), cy = Place(h);
        const double r0 = Radius(), r1 = m_rng() % 4 == 0 ? r0 : Radius();
        const double a0 = Angle();
        const int32_t x0 = Point(cx, r0, a0, true), y0 = Point(cy, r0, a0, false);
        steps.push_back({DiagramInfoFactor::kStart, x0, y0, 0, 0, 0});
        if (m_rng() % 3 == 0) {
            // Four quarter Arcs round the centre, now and then with a
            // semi-axis of 0 or ends that do not meet.
            const int32_t rx = m_rng() % 8 == 0 ? 0 : int32_t(std::min(r0, 1e8)) + 1;
            const int32_t ry = m_rng() % 8 == 0 ? 0 : int32_t(std::min(r1, 1e8)) + 1;
            steps[0] = {DiagramInfoFactor::kStart, cx + rx, cy, 0, 0, 0};
            const int32_t sign = (m_rng() & 1) ? 1 : -1;
            steps.push_back({DiagramInfoFactor::kArc, cx, cy + sign * ry, cx, cy, 0});
            steps.push_back({DiagramInfoFactor::kArc, cx - rx, cy, cx, cy, 0});
            steps.push_back({DiagramInfoFactor::kArc, cx, cy - sign * ry, cx, cy, 0});
            steps.push_back({DiagramInfoFactor::kArc, cx + rx + int32_t(m_rng() % 3), cy, cx, cy, 0});
            return steps;
        }
        // A band between two spirals, or a lone CircleCurve closed by a Line.
        const double sweep = (m_rng() % 5 == 0 ? 6.2832 + double(m_rng() % 1000) / 1000.0
                                               : 0.1 + double(m_rng() % 6000) / 1000.0) *
                             ((m_rng() & 1) ? 1 : -1);
        const double a1 = a0 + sweep;
        const uint8_t forward = sweep > 0 ? 1 : 0;
        steps.push_back({DiagramInfoFactor::kCircleCurve, Point(cx, r1, a1, true), Point(cy, r1, a1, false), cx, cy,
                         forward});
        if (m_rng() & 1) {
            const double width = std::max(1.0, r1 * double(m_rng() % 100) / 100.0);
            steps.push_back({DiagramInfoFactor::kLine, Point(cx, r1 + width, a1, true),
                             Point(cy, r1 + width, a1, false), 0, 0, 0});
            steps.push_back({DiagramInfoFactor::kCircleCurve, Point(cx, r0 + width, a0, true),
                             Point(cy, r0 + width, a0, false), cx, cy, uint8_t(forward ^ 1)});
        }
        steps.push_back({DiagramInfoFactor::kLine, x0, y0, 0, 0, 0});
        return steps;
    }

private:
    // A coordinate in sixteenths about a sprite of `size` pixels: mostly on
    // it, sometimes well off it, often on a sample line of every level.
    int32_t Place(int32_t size) {
        const int32_t at = int32_t(m_rng() % uint32_t(3 * size)) - size;
        static constexpr int32_t kOffsets[] = {0, 0, 8, 4, 2, 1, 15, 7, 11};
        return at * 16 + kOffsets[m_rng() % 9];
    }
    double Radius() {
        // Log-uniform from 1 to 2^27 sixteenths, mostly below the sprite's size.
        const double exponent = m_rng() % 4 == 0 ? double(m_rng() % 2700) / 100.0 : double(m_rng() % 1100) / 100.0;
        return std::pow(2.0, exponent);
    }
    double Angle() { return m_rng() % 4 == 0 ? 1.5707963267948966 * double(m_rng() % 4) : double(m_rng() % 6283) / 1000.0; }
    static int32_t Point(int32_t centre, double r, double a, bool x) {
        const double v = double(centre) + r * (x ? std::cos(a) : std::sin(a));
        return int32_t(std::clamp(std::lround(v), -(1L << 30), 1L << 30));
    }

public:
    std::mt19937& Rng() { return m_rng; }

private:
    std::mt19937 m_rng;
};

// Outlines of the maker on a sprite of w x h, filled whole or (subRects) now
// and then in a rectangle inside it, through FillsAgree; at least one in
// `share` of them covers pixels. Under the sanitizers a seventh of them.
template <int Level, class Maker>
void CompareMade(uint32_t seed, int outlines, int32_t w, int32_t h, bool subRects, int share) {
    SCOPED_TRACE(testing::Message() << "level " << Level);
    outlines = testsupport::SweepCount(outlines);
    Maker maker(seed);
    CSprite sprite;
    ASSERT_TRUE(sprite.Create(w, h, false));
    DiagramInfo forModel, forConverter;
    int drawn = 0;
    for (int i = 0; i < outlines; ++i) {
        const std::vector<Step> steps = maker.Make(w, h);
        int32_t fx = 0, fy = 0, fw = w, fh = h;
        if (subRects && maker.Rng()() % 4 == 0) {
            fx = int32_t(maker.Rng()() % uint32_t(w / 2));
            fy = int32_t(maker.Rng()() % uint32_t(h / 2)) - 4;
            fw = int32_t(maker.Rng()() % uint32_t(w * 3 / 5)) + 1;
            fh = int32_t(maker.Rng()() % uint32_t(h * 3 / 5)) + 1;
        }
        SCOPED_TRACE(testing::Message() << "outline " << i << " of seed " << seed);
        bool covers = false;
        FillsAgree<Level>(sprite, fx, fy, fw, fh, steps, forModel, forConverter, covers);
        if (testing::Test::HasFatalFailure()) return;
        drawn += covers;
    }
    EXPECT_GT(drawn, outlines / share) << "the outlines cover pixels often enough to test something";
}

TEST(DiagramScanModel, CurvesOfEverySizeAndPlace) {
    CompareMade<0, CurveMaker>(31, 300, 40, 36, false, 6);
    CompareMade<2, CurveMaker>(32, 300, 40, 36, false, 6);
    CompareMade<8, CurveMaker>(33, 600, 40, 36, false, 6);
    CompareMade<16, CurveMaker>(34, 1500, 40, 36, false, 6);
}

// Larger curves, where rows of plain crossings run many pieces side by side:
// spiral bands of several turns and ellipses of every proportion, on a sprite
// of 200 x 160 pixels.
TEST(DiagramScanModel, SpiralBandsAndEllipsesOnALargerSprite) {
    std::mt19937 rng(35);
    constexpr int32_t kW = 200, kH = 160;
    CSprite sprite;
    ASSERT_TRUE(sprite.Create(kW, kH, false));
    DiagramInfo forModel, forConverter;
    for (int i = 0; i < 24; ++i) {
        const int32_t cx = 1600 + int32_t(rng() % 1600) - 800, cy = 1280 + int32_t(rng() % 1280) - 640;
        std::vector<Step> steps;
        if (i % 3 == 2) {
            const int32_t rx = 16 + int32_t(rng() % 2400), ry = 16 + int32_t(rng() % 2000);
            steps = {{DiagramInfoFactor::kStart, cx + rx, cy, 0, 0, 0},
                     {DiagramInfoFactor::kArc, cx, cy + ry, cx, cy, 0},
                     {DiagramInfoFactor::kArc, cx - rx, cy, cx, cy, 0},
                     {DiagramInfoFactor::kArc, cx, cy - ry, cx, cy, 0},
                     {DiagramInfoFactor::kArc, cx + rx, cy, cx, cy, 0}};
        } else {
            // Inner and outer spirals of up to three turns, eight CircleCurves
            // a turn, as the fill benchmark draws them.
            const int pieces = 8 + int(rng() % 17);
            const double r0 = 40 + rng() % 400, r1 = r0 + 200 + rng() % 1600, width = 48 + rng() % 400;
            const double a0 = double(rng() % 6283) / 1000.0;
            auto at = [&](int k, double extra, bool x) {
                const double a = a0 + 6.283185307179586 * k / 8, r = r0 + (r1 - r0) * k / pieces + extra;
                return int32_t(std::lround(x ? cx + r * std::cos(a) : cy + r * std::sin(a)));
            };
            steps.push_back({DiagramInfoFactor::kStart, at(0, 0, true), at(0, 0, false), 0, 0, 0});
            for (int k = 1; k <= pieces; ++k)
                steps.push_back({DiagramInfoFactor::kCircleCurve, at(k, 0, true), at(k, 0, false), cx, cy, 1});
            steps.push_back({DiagramInfoFactor::kLine, at(pieces, width, true), at(pieces, width, false), 0, 0, 0});
            for (int k = pieces - 1; k >= 0; --k)
                steps.push_back({DiagramInfoFactor::kCircleCurve, at(k, width, true), at(k, width, false), cx, cy, 0});
            steps.push_back({DiagramInfoFactor::kLine, steps[0].x, steps[0].y, 0, 0, 0});
        }
        Build(forModel, steps);
        Build(forConverter, steps);
        const Outcome expected = ModelFill<16>(sprite, 0, 0, kW, kH, forModel);
        const Outcome got = ConverterFill<16>(sprite, 0, 0, kW, kH, forConverter);
        SCOPED_TRACE(testing::Message() << "outline " << i);
        ASSERT_TRUE(got.result);
        ASSERT_EQ(Crossed(got.lines), Crossed(expected.lines));
        ASSERT_EQ(got.coverage, expected.coverage);
        ASSERT_EQ(UnobservedCoverage<16>(sprite, 0, 0, kW, kH, forConverter), expected.coverage);
    }
}

// Circles and ellipses of four quarter Arcs, radii from half a pixel to 300
// pixels, their centres at every sixteenth-pixel offset, inside the sprite,
// across its edges and corners, and far enough out that only the rim
// crosses it; drawn in both directions, alone or as a ring with a second
// ellipse inside (two pairs of crossings a line, the inner pair a hole).
// Rows of plain crossings add each Arc's crossings on the sixteen lines
// straight to the row, pixel by pixel or summed over a few pixels; the
// model adds every sixteenth on its own.
TEST(DiagramScanModel, CirclesOfEveryRadiusAtSubPixelOffsets) {
    constexpr int32_t kW = 72, kH = 60;
    static constexpr int32_t kRadii[] = {8, 9, 15, 16, 24, 31, 40, 64, 100, 163, 256, 401, 640, 1000, 1601, 2560, 4000, 4800};
    // Centres in pixels: inside, on each edge and corner, and outside.
    static constexpr int32_t kCentres[][2] = {{36, 30}, {0, 30}, {72, 30}, {36, 0}, {36, 60}, {0, 0},
                                              {72, 60}, {-20, 30}, {36, 90}, {-150, -100}, {200, 150}};
    std::mt19937 rng(91);
    CSprite sprite;
    ASSERT_TRUE(sprite.Create(kW, kH, false));
    DiagramInfo forModel, forConverter;
    int drawn = 0, cases = 0;
    auto ellipse = [](std::vector<Step>& steps, int32_t cx, int32_t cy, int32_t rx, int32_t ry, bool turn,
                      bool first) {
        const int32_t sign = turn ? 1 : -1;
        steps.push_back({first ? DiagramInfoFactor::kStart : DiagramInfoFactor::kJump, cx + rx, cy, 0, 0, 0});
        steps.push_back({DiagramInfoFactor::kArc, cx, cy + sign * ry, cx, cy, 0});
        steps.push_back({DiagramInfoFactor::kArc, cx - rx, cy, cx, cy, 0});
        steps.push_back({DiagramInfoFactor::kArc, cx, cy - sign * ry, cx, cy, 0});
        steps.push_back({DiagramInfoFactor::kArc, cx + rx, cy, cx, cy, 0});
    };
    for (const int32_t r : kRadii) {
        for (const auto& centre : kCentres) {
            const int32_t cx = centre[0] * 16 + int32_t(rng() % 16), cy = centre[1] * 16 + int32_t(rng() % 16);
            const int32_t ry = rng() % 3 == 0 ? std::max<int32_t>(8, r * int32_t(50 + rng() % 100) / 100) : r;
            const bool turn = (rng() & 1) != 0;
            std::vector<Step> steps;
            ellipse(steps, cx, cy, r, ry, turn, true);
            if (rng() % 3 == 0) ellipse(steps, cx, cy, r / 2, ry / 3, !turn, false);
            SCOPED_TRACE(testing::Message() << "radius " << r << " / " << ry << " about " << cx << ", " << cy);
            bool covers = false;
            FillsAgree<16>(sprite, 0, 0, kW, kH, steps, forModel, forConverter, covers);
            if (testing::Test::HasFatalFailure()) return;
            if (rng() % 4 == 0) {
                FillsAgree<4>(sprite, 0, 0, kW, kH, steps, forModel, forConverter, covers);
                if (testing::Test::HasFatalFailure()) return;
            }
            drawn += covers;
            ++cases;
        }
    }
    EXPECT_GT(drawn, cases / 2) << "most of the circles cover pixels";
}

// The lower half of an ellipse takes the half widths its upper half formed on
// the mirrored lines. Cases where that reuse can go wrong: radii whose widths
// land on whole numbers on some lines (the 3-4-5 circles: those lines are
// worked out again), the top cut off by the fill rectangle (the mirrors of
// the lower rows are partly or wholly missing), two ellipses side by side on
// one centre line or with different semi-axes about one centre (a row's
// widths belong to whichever ellipse formed them), the centre between sample
// lines at coarser levels (mirrors off the grid), and a centre line on a row
// boundary or inside a row.
TEST(DiagramScanModel, EllipseHalvesMirrored) {
    constexpr int32_t kW = 64, kH = 96;
    struct Ellipse {
        int32_t cx, cy, rx, ry;
    };
    struct Case {
        const char* what;
        std::vector<Ellipse> ellipses;
        int32_t top;  // the fill rectangle's first row
    };
    const std::vector<Case> cases = {
        {"3-4-5 circle", {{512, 768, 400, 400}}, 0},
        {"3-4-5 circle, centre inside a row", {{517, 773, 400, 400}}, 0},
        {"5-12-13 circle", {{500, 760, 520, 520}}, 0},
        {"flat ellipse", {{512, 768, 480, 96}}, 0},
        {"tall ellipse", {{512, 768, 96, 700}}, 0},
        {"top cut at its first rows", {{512, 768, 400, 400}}, 26},
        {"top cut to its centre", {{512, 771, 400, 400}}, 48},
        {"top cut below its centre", {{512, 768, 400, 400}}, 60},
        {"side by side", {{250, 768, 200, 300}, {760, 768, 200, 200}}, 0},
        {"side by side, equal", {{250, 765, 200, 300}, {760, 765, 200, 300}}, 0},
        {"one centre, two sizes", {{512, 768, 480, 600}, {512, 768, 200, 300}}, 0},
        {"one centre line, different ellipses crossing", {{400, 700, 300, 500}, {600, 700, 300, 400}}, 0},
    };
    CSprite sprite;
    ASSERT_TRUE(sprite.Create(kW, kH, false));
    DiagramInfo forModel, forConverter;
    for (const Case& c : cases) {
        std::vector<Step> steps;
        for (const Ellipse& e : c.ellipses) {
            steps.push_back({steps.empty() ? DiagramInfoFactor::kStart : DiagramInfoFactor::kJump, e.cx + e.rx, e.cy,
                             0, 0, 0});
            steps.push_back({DiagramInfoFactor::kArc, e.cx, e.cy + e.ry, e.cx, e.cy, 0});
            steps.push_back({DiagramInfoFactor::kArc, e.cx - e.rx, e.cy, e.cx, e.cy, 0});
            steps.push_back({DiagramInfoFactor::kArc, e.cx, e.cy - e.ry, e.cx, e.cy, 0});
            steps.push_back({DiagramInfoFactor::kArc, e.cx + e.rx, e.cy, e.cx, e.cy, 0});
        }
        SCOPED_TRACE(c.what);
        bool covers = false;
        FillsAgree<16>(sprite, 0, c.top, kW, kH - c.top, steps, forModel, forConverter, covers);
        if (testing::Test::HasFatalFailure()) return;
        EXPECT_TRUE(covers);
        FillsAgree<4>(sprite, 0, c.top, kW, kH - c.top, steps, forModel, forConverter, covers);
        if (testing::Test::HasFatalFailure()) return;
        FillsAgree<1>(sprite, 0, c.top, kW, kH - c.top, steps, forModel, forConverter, covers);
        if (testing::Test::HasFatalFailure()) return;
    }
}

// Outlines of many elements on a sprite of 96 x 80 pixels, where a row holds
// both lines on which elements start or end and runs of lines between them
// that have only plain crossings, and where rows of vertical edges repeat the
// row above: stars and random polygons of up to 300 vertices (crossing
// themselves), stacks of overlapping rectangles, polygons of sub-pixel size
// and ones that reach millions of pixels past the sprite, with ellipses and
// spiral pieces mixed in. Every level, the whole sprite or a rectangle inside
// it; the coverage without a line observer is compared too, since only that
// fill repeats rows and adds ordered lines straight to the row.
class ManyElementMaker {
public:
    explicit ManyElementMaker(uint32_t seed) : m_rng(seed) {}

    std::vector<Step> Make(int32_t w, int32_t h) {
        std::vector<Step> steps;
        const int32_t cx = int32_t(m_rng() % uint32_t(16 * w)), cy = int32_t(m_rng() % uint32_t(16 * h));
        const uint32_t kind = m_rng() % 6;
        // Sub-pixel, sprite-sized or reaching far past the sprite.
        const double scale = kind == 5 ? 1.0 : m_rng() % 6 == 0 ? 0.02 + double(m_rng() % 100) / 1000.0
                                             : m_rng() % 6 == 0 ? 1000.0 + double(m_rng() % 100000)
                                                                : 0.2 + double(m_rng() % 1000) / 1000.0;
        auto point = [&](double x, double y, bool isX) {
            const double v = isX ? cx + x * scale : cy + y * scale;
            return int32_t(std::clamp(std::llround(v), -(1LL << 30), 1LL << 30));
        };
        auto polygon = [&](const std::vector<std::pair<double, double>>& pts, bool jump) {
            for (size_t i = 0; i <= pts.size(); ++i) {
                const auto& p = pts[i % pts.size()];
                const uint32_t type = i == 0 ? (jump ? DiagramInfoFactor::kJump : DiagramInfoFactor::kStart)
                                             : DiagramInfoFactor::kLine;
                if (i == 0 && jump && steps.empty()) continue;
                steps.push_back({type, point(p.first, p.second, true), point(p.first, p.second, false), 0, 0, 0});
            }
        };
        std::vector<std::pair<double, double>> pts;
        switch (kind) {
        case 0:
        case 1: {  // a star of 8 to 300 points
            const int n = 8 + int(m_rng() % 293) * (kind == 0 ? 1 : 0) + int(m_rng() % 40);
            const double r0 = 100 + m_rng() % 900, r1 = r0 * double(m_rng() % 100) / 100.0;
            for (int i = 0; i < n; ++i) {
                const double a = 6.283185307179586 * i / n, r = i % 2 == 0 ? r0 : r1;
                pts.push_back({r * std::cos(a), r * std::sin(a)});
            }
            polygon(pts, false);
            break;
        }
        case 2: {  // a random polygon, crossing itself
            const int n = 3 + int(m_rng() % 120);
            for (int i = 0; i < n; ++i)
                pts.push_back({double(int32_t(m_rng() % 1600) - 800), double(int32_t(m_rng() % 1400) - 700)});
            polygon(pts, false);
            break;
        }
        case 3:
        case 5: {  // rectangles, some on whole pixels, sharing edges and rows
            const int n = 1 + int(m_rng() % 6);
            for (int i = 0; i < n; ++i) {
                const double snap = m_rng() % 2 == 0 ? 16 : 1;
                const double x0 = std::floor(double(int32_t(m_rng() % 1600) - 800) / snap) * snap;
                const double y0 = std::floor(double(int32_t(m_rng() % 1400) - 700) / snap) * snap;
                const double x1 = x0 + snap * (1 + m_rng() % uint32_t(1200 / snap));
                const double y1 = y0 + snap * (1 + m_rng() % uint32_t(1000 / snap));
                polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, i > 0);
            }
            break;
        }
        default: {  // a polygon with an ellipse and a spiral piece on the way
            const int n = 3 + int(m_rng() % 40);
            for (int i = 0; i < n; ++i)
                pts.push_back({double(int32_t(m_rng() % 1600) - 800), double(int32_t(m_rng() % 1400) - 700)});
            polygon(pts, false);
            const int32_t ex = point(0, 0, true), ey = point(0, 0, false);
            const int32_t rx = 16 + int32_t(m_rng() % 600), ry = 16 + int32_t(m_rng() % 600);
            steps.push_back({DiagramInfoFactor::kJump, ex + rx, ey, 0, 0, 0});
            steps.push_back({DiagramInfoFactor::kArc, ex, ey + ry, ex, ey, 0});
            steps.push_back({DiagramInfoFactor::kArc, ex - rx, ey, ex, ey, 0});
            steps.push_back({DiagramInfoFactor::kArc, ex, ey - ry, ex, ey, 0});
            steps.push_back({DiagramInfoFactor::kArc, ex + rx, ey, ex, ey, 0});
            steps.push_back({DiagramInfoFactor::kCircleCurve, ex - rx / 2, ey - ry / 3, ex, ey, uint8_t(m_rng() & 1)});
            steps.push_back({DiagramInfoFactor::kLine, ex + rx, ey, 0, 0, 0});
            break;
        }
        }
        return steps;
    }

    std::mt19937& Rng() { return m_rng; }

private:
    std::mt19937 m_rng;
};

TEST(DiagramScanModel, ManyElementsRepeatedRowsAndMixedRows) {
    CompareMade<0, ManyElementMaker>(41, 60, 96, 80, true, 3);
    CompareMade<1, ManyElementMaker>(42, 60, 96, 80, true, 3);
    CompareMade<2, ManyElementMaker>(43, 60, 96, 80, true, 3);
    CompareMade<4, ManyElementMaker>(44, 80, 96, 80, true, 3);
    CompareMade<8, ManyElementMaker>(45, 100, 96, 80, true, 3);
    CompareMade<16, ManyElementMaker>(46, 200, 96, 80, true, 3);
}

// Ten thousand crossings on one sample line, inserted far from sorted order:
// teeth whose x values come in a shuffled order, with many equal x values.
TEST(DiagramScanModel, TenThousandCrossingsOnOneLine) {
    std::mt19937 rng(77);
    std::vector<int32_t> xs(5000);
    for (size_t i = 0; i < xs.size(); ++i) xs[i] = int32_t(i % 1700) * 3;
    std::shuffle(xs.begin(), xs.end(), rng);
    std::vector<Step> steps{{DiagramInfoFactor::kStart, xs[0], 8, 0, 0, 0}};
    for (size_t i = 0; i < xs.size(); ++i) {
        // A tooth: down across line 16, up across it again at another x.
        steps.push_back({DiagramInfoFactor::kLine, xs[i], 30, 0, 0, 0});
        steps.push_back({DiagramInfoFactor::kLine, xs[(i + 1) % xs.size()], 2, 0, 0, 0});
    }
    CSprite sprite;
    ASSERT_TRUE(sprite.Create(320, 2, false));
    DiagramInfo forModel, forConverter;
    Build(forModel, steps);
    Build(forConverter, steps);
    const Outcome expected = ModelFill<1>(sprite, 0, 1, 320, 1, forModel);
    const Outcome got = ConverterFill<1>(sprite, 0, 1, 320, 1, forConverter);
    ASSERT_TRUE(got.result);
    ASSERT_EQ(got.lines.size(), 1u);
    EXPECT_EQ(got.lines[0].before.size(), 10000u);
    EXPECT_EQ(Crossed(got.lines), Crossed(expected.lines));
    EXPECT_EQ(got.coverage, expected.coverage);
}

}  // namespace
