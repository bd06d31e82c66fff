#pragma once
// The diagram scan converter: a prepared outline (DiagramInfo, sixteenths of a
// pixel) becomes, row by row, a coverage value 0..256 per pixel, handed to a
// span operation of CoverageSpans.h as runs of equal coverage.
//
// Sampling. Each pixel row r is cut by the sample lines v = 16r + k x step
// (k = 0 .. samples - 1; the level's grid step is 16 at levels 0 and 1, then
// 8, 4, 2, 1). On every sample line the outline crosses at points (x, kind);
// pairing the sorted crossings even-odd gives the covered spans, and every
// covered sixteenth of a pixel adds the grid step to its pixel, so a fully
// covered pixel collects 16 x step x samples = 256 at every level. Level 0
// counts any coverage as full.
//
// Crossings. An element meets a sample line v when row(yMin) <= v <= yMax,
// row(y) being the sample line at or above y. Where it passes through, the
// crossing is plain (kind 0). Where one of its ends lies on the line the
// crossing is a vertex, and its kind says which way the outline travels there:
// 1 up (toward smaller y), 6 down. A flat element (all of it on one sample
// line) gives both its ends with a flat kind: 2 / 4 (leftward / rightward)
// after an up vertex, 3 / 5 after a down vertex, 7 / 8 while no vertex has
// been seen yet on the sub-path; those settle to 2..5 when the sub-path ends.
// Ends of a sub-path that is not closed on the line get a marker (kind 9).
// The walk keeps the sub-path start, the last crossing it inserted and the
// latest vertex kind; a Jump that meets the line ends the sub-path.
//
// Resolution. A vertex where the outline only touches the line (up then up
// again, a flat stretch between two downs, ...) must not count twice, while
// one where it passes through must count once. The resolution table below
// decides, for each neighbouring pair (previous kind, current kind) of a
// sorted list, whether both go, the current one goes, or (par) which of the
// two by the parity of the crossings kept so far; what remains pairs up
// even-odd. An odd last crossing is ignored.
//
// Placement. A crossing goes after all crossings of x <= its x, with a few
// exceptions that act only among the crossings of equal x: the start point
// of a CircleCurve piece goes before a run of plain crossings at its x, a
// piece's crossing at the x of an end the element put down on this line goes
// one place earlier, a sub-path's start marker goes first among its x, and
// the crossing where a sub-path closes is moved to the front of its x. Since
// every rule stays within one x, the walk only logs what it inserts, in
// order; the log is then sorted by (x, order) once and each group of equal x
// replays its own steps, which gives exactly the list of inserting one by one
// without shifting a long list for every crossing.
//
// Coverage. A span [a, b) of one sample line adds to its end pixels directly
// and to the whole pixels between them through a difference array; a bit per
// column marks where the coverage can change. The sweep then walks the marked
// columns only: between two marks the coverage is constant, so the inside of
// a shape reaches the span operation as one run at coverage 256, which stores
// without reading.
//
// Elements are visited only on the sample lines they meet: an active list in
// outline order, fed from the elements sorted by their top line. The current
// point each element starts from does not depend on the sample line, so it is
// worked out once per fill. Rows that no element meets are passed over, and a
// row where no element starts, ends or turns flat and no sub-path ends has
// only plain crossings on each of its lines: there the walk, the log and the
// resolution pass are skipped and each line's crossings are simply sorted.
//
// An outline that is one rectangle on whole pixels (DiagramBox.h) needs none
// of this: its rows go to the span operation at full coverage directly.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/util/Saturate.h"
#include "raster/blend/Avx2Rows.h"
#include "raster/diagram/ArcRootsAvx2.h"
#include "raster/diagram/DiagramBox.h"
#include "raster/diagram/DiagramLevels.h"
#include "raster/diagram/DiagramScanWork.h"
#include "raster/diagram/RowCoverageAvx2.h"
#include "raster/surface/shape/DiagramInfo.h"
#include "raster/surface/sprite/CoverageSpans.h"
#include "raster/surface/sprite/Sprite.h"

namespace diagram {

// trunc(cos(asin(u)) x rx) for an Arc's half width rx at height u (a ratio
// -1 .. 1 of its y semi-axis), the way the crossing is defined. The same
// value comes more cheaply as sqrt((1 - u)(1 + u)) x rx: both stay within
// rx x 1.1e-15 of the true width (asin and cos within an ulp of their true
// values, the product and root within a few roundings), so wherever that
// lies further than rx x 1e-13 from a whole number it truncates the same.
// Closer to a whole number, and for any input outside the usual range, the
// definition itself decides.
//
// ArcHalfWidthFrom takes that root already formed as ArcHalfWidth forms it
// (the rows of plain crossings form two at a time).
//
// RootDecides says whether the root alone gives the half width.
inline bool RootDecides(double u, double rx, double y) noexcept {
    if (!(u >= -1 && u <= 1 && rx >= 0 && rx < 549755813888.0)) return false;
    const double whole = std::floor(y);
    const double margin = rx * 1e-13;
    return y - whole > margin && whole + 1 - y > margin;
}

inline int64_t ArcHalfWidthFrom(double u, double rx, double y) noexcept {
    if (RootDecides(u, rx, y)) return static_cast<int64_t>(std::floor(y));
    const double v = std::cos(std::asin(u)) * rx;
    constexpr double kFar = 1099511627776.0;
    if (v >= kFar) return int64_t(kFar);
    if (v <= -kFar) return -int64_t(kFar);
    return v == v ? static_cast<int64_t>(v) : 0;
}

inline int64_t ArcHalfWidth(double u, double rx) noexcept {
    return ArcHalfWidthFrom(u, rx, u >= -1 && u <= 1 ? std::sqrt((1 - u) * (1 + u)) * rx : 0);
}

// ArcHalfWidth's quotient u = dy / b and root sqrt((1 - u)(1 + u)) x a on n
// lines, for ArcHalfWidthFrom, two lines at a time (where the processor has
// AVX2, avx2::ArcWidths takes four at a time and decides most half widths
// too). IEEE division, square root and the products are rounded once
// whatever the width, so every way gives the same bits; the root of a
// quotient outside -1 .. 1 is never read.
inline void ArcRootsSse2(const double* dy, int32_t n, double a, double b, double* u, double* y) noexcept {
    int32_t l = 0;
#if defined(__SSE2__)
    const __m128d vb = _mm_set1_pd(b), va = _mm_set1_pd(a), one = _mm_set1_pd(1.0);
    for (; l + 1 < n; l += 2) {
        const __m128d q = _mm_div_pd(_mm_loadu_pd(dy + l), vb);
        _mm_storeu_pd(u + l, q);
        _mm_storeu_pd(y + l, _mm_mul_pd(_mm_sqrt_pd(_mm_mul_pd(_mm_sub_pd(one, q), _mm_add_pd(one, q))), va));
    }
#endif
    for (; l < n; ++l) {
        u[l] = dy[l] / b;
        y[l] = u[l] >= -1 && u[l] <= 1 ? std::sqrt((1 - u[l]) * (1 + u[l])) * a : 0;
    }
}

// ArcHalfWidth(dy[l] / b, a) for l = 0 .. n - 1 (n at most 32), as doubles:
// whole numbers within +-2^40, which a double holds exactly. Returns a bit
// for each line whose width the root alone did not decide (RootDecides).
inline uint32_t ArcHalfWidths(const double* dy, int32_t n, double a, double b, double* half) noexcept {
    double u[32], y[32];
    int32_t l = 0;
    uint32_t open = 0;
#if defined(OC_BLEND_AVX2)
    if (n >= 4 && blend::avx2::Available()) {
        uint32_t undecided = 0;
        l = avx2::ArcWidths(dy, n, a, b, u, y, half, &undecided);
        for (open = undecided; undecided != 0; undecided &= undecided - 1) {
            const int32_t i = __builtin_ctz(undecided);
            half[i] = static_cast<double>(ArcHalfWidthFrom(u[i], a, y[i]));
        }
    }
#endif
    ArcRootsSse2(dy + l, n - l, a, b, u + l, y + l);
    for (; l < n; ++l) {
        if (!RootDecides(u[l], a, y[l])) open |= uint32_t(1) << l;
        half[l] = static_cast<double>(ArcHalfWidthFrom(u[l], a, y[l]));
    }
    return open;
}

inline void ArcHalfWidths(const double* dy, int32_t n, double a, double b, int64_t* half) noexcept {
    double whole[32];
    ArcHalfWidths(dy, n, a, b, whole);
    for (int32_t l = 0; l < n; ++l) half[l] = static_cast<int64_t>(whole[l]);
}

// Where an inserted crossing goes among the crossings of its x.
enum Place : uint32_t {
    kAfterEqual = 0,     // after all of them
    kOneEarlier = 1,     // before the last of them
    kFirstOfX = 2,       // before all of them
    kMoveToFront = 3,    // not an insertion: the target crossing moves before all of them
    kBeforePlainRun = 4  // flag: then further before the plain crossings directly before it
};

// The resolution table: action for (previous kind, current kind).
enum Action : uint8_t { kBoth, kCur, kPar, kLast };

inline constexpr Action kResolution[10][10] = {
    // current: 0     1      2      3      4      5      6      7      8      9
    {kBoth, kBoth, kBoth, kBoth, kBoth, kBoth, kBoth, kBoth, kBoth, kBoth},  // previous 0: not looked up
    {kBoth, kCur, kCur, kLast, kCur, kLast, kBoth, kLast, kLast, kCur},      // 1
    {kBoth, kBoth, kBoth, kLast, kBoth, kLast, kCur, kLast, kLast, kCur},    // 2
    {kBoth, kBoth, kLast, kBoth, kLast, kBoth, kCur, kLast, kLast, kCur},    // 3
    {kBoth, kBoth, kBoth, kLast, kBoth, kLast, kCur, kLast, kLast, kCur},    // 4
    {kBoth, kBoth, kLast, kBoth, kLast, kBoth, kCur, kLast, kLast, kCur},    // 5
    {kBoth, kBoth, kPar, kBoth, kPar, kBoth, kCur, kLast, kLast, kCur},      // 6
    {kLast, kLast, kLast, kLast, kLast, kLast, kLast, kLast, kLast, kLast},  // 7
    {kLast, kLast, kLast, kLast, kLast, kLast, kLast, kLast, kLast, kLast},  // 8
    {kBoth, kCur, kCur, kCur, kCur, kCur, kCur, kLast, kLast, kBoth},        // 9
};

// Removes the crossings that the table resolves away, in place. The walk
// compares each crossing with the one before it and never looks at the last
// crossing as a current one. Before the first decision, "repeat the last
// decision" removes both (which leaves the parity of the rest unchanged).
inline void ResolveCrossings(DiagramBuffer<DiagramCrossing>& list) {
    const uint32_t n = list.size();
    if (n < 3) return;
    uint32_t out = 0, prev = 0, cur = 1;
    uint32_t parity = 0;
    Action decision = kBoth;
    while (cur < n - 1) {
        const int32_t t = list[prev].kind;
        if (t == 0) {
            list[out++] = list[prev];
            parity ^= 1;
            prev = cur;
            cur = prev + 1;
            continue;
        }
        const Action table = kResolution[t][list[cur].kind];
        Action act = table;
        if (table == kLast) {
            act = decision;
        } else if (table == kPar) {
            act = parity == 0 ? kBoth : kCur;
            decision = act;
        } else {
            decision = act;
            if (act == kCur) parity ^= 1;
        }
        if (act == kCur) list[out++] = list[prev];
        prev = cur + 1;
        cur = prev + 1;
    }
    for (uint32_t i = prev; i < n; ++i) list[out++] = list[i];
    list.resize(out);
}

// No observer: the fills.
struct NoScanObserver {
    void Before(int32_t, const DiagramBuffer<DiagramCrossing>&) const noexcept {}
    void After(int32_t, const DiagramBuffer<DiagramCrossing>&) const noexcept {}
};

template <int Level>
class ScanConverter {
    static_assert(Level == 0 || Level == 1 || Level == 2 || Level == 4 || Level == 8 || Level == 16);

public:
    static constexpr int32_t kStep = GridStep(Level);
    static constexpr int32_t kSamples = 16 / kStep;

    static constexpr int32_t Row(int32_t y) noexcept { return SampleRow(y, kStep); }

    explicit ScanConverter(DiagramInfo& info) : m_info(info), m_work(info.ScanWork()) {}

    // The whole fill: clip, prepare, limit the rows, then every row through the
    // span operation. The result is the fill members' result. A rectangle on
    // whole pixels is filled before the preparation, which it does not need
    // (it would only write the work fields and refuse nothing).
    template <class SpanOp, class Observer = NoScanObserver>
    bool Fill(CSprite& sprite, int32_t x, int32_t y, int32_t w, int32_t h, const SpanOp& op,
              const Observer& observer = Observer()) {
        if (sprite.ClipRect(x, y, w, h) == 0) return false;
        if constexpr (std::is_same_v<Observer, NoScanObserver>) {
            PixelBox box;
            if (WholePixelBox(m_info, box)) {
                m_info.SetRefusedElement(DiagramInfo::kNoRefusal);
                FillBox(sprite, x, y, w, h, box, op);
                return true;
            }
        }
        if (!Prepare(sprite, x, y, w, h)) return false;
        const uint32_t count = m_info.GetCount();
        if (count < 2) return false;

        int64_t lo = 16 * (int64_t(y) + h), hi = 16 * int64_t(y);
        for (const DiagramInfoFactor* e : m_info.elements) {
            lo = std::min<int64_t>(lo, e->yMin);
            hi = std::max<int64_t>(hi, e->yMax);
        }
        int64_t top = y, rows = h;
        if (lo / 16 > top) {
            rows -= lo / 16 - top;
            top = lo / 16;
        }
        if (rows <= 0) return true;
        if ((hi + 31) / 16 < top + rows) rows = (hi + 31) / 16 - top;
        if (rows <= 0) return true;
        if (op.DrawsNothing()) return true;

        Begin(x, w);
        const int64_t end = top + rows;
        for (int64_t r = top; r < end; ++r) {
            // Rows that no element meets have no crossings: go straight to the
            // row of the next element's top line (the row range counts the
            // start element, whose work fields hold 0, so it begins at the
            // top of the sprite for almost every outline).
            if (m_work.active.empty()) {
                if (m_nextTop == m_work.byTop.size()) break;
                const int64_t next = m_work.elements[m_work.byTop[m_nextTop]].rowMin;
                const int64_t row = next >= 0 ? next / 16 : -((15 - next) / 16);
                if (row > r) r = row;
                if (r >= end) break;
            }
            m_first = 16 * (int64_t(x) + w);
            m_last = 16 * int64_t(x);
            uint32_t* const pixels = sprite.PixelAt(x, static_cast<int32_t>(r));
            const int32_t v0 = static_cast<int32_t>(16 * r);
            const int32_t lastLine = v0 + (kSamples - 1) * kStep;
            // A plain row stays plain, with the same active list, down to the
            // next line where an element joins, ends or has an end.
            if (lastLine >= m_plainUntil) {
                m_replayRow = INT64_MIN;
                m_plainUntil = PlainRow(v0, kSamples) ? NextEventLine(lastLine) : INT64_MIN;
            }
            if (lastLine < m_plainUntil) {
                if constexpr (std::is_same_v<Observer, NoScanObserver>) {
                    // A row of vertical edges below one with the same active
                    // list covers its pixels alike.
                    if (m_uniform && m_replayRow + 1 == r) {
                        Replay(pixels, op);
                        m_replayRow = r;
                        continue;
                    }
                }
                bool ready = false;
                if constexpr (std::is_same_v<Observer, NoScanObserver>) {
                    // A row cut by the two sides of one ellipse only.
                    if (!m_uniform && EllipseRow(v0, pixels, op, ready)) {
                        m_replayRow = INT64_MIN;
                        continue;
                    }
                }
                PlainLines(v0, kSamples, observer, ready);
                if constexpr (std::is_same_v<Observer, NoScanObserver>) {
                    if (m_uniform) {
                        m_work.runs.clear();
                        Sweep<SpanOp, true>(pixels, op);
                        m_replayRow = r;
                        continue;
                    }
                }
            } else {
                // The lines where an element starts, ends or turns flat take
                // the walk; the runs of lines between them are plain.
                for (int32_t k = 0; k < kSamples;) {
                    const int32_t v = v0 + k * kStep;
                    const int32_t lines = PlainLinesFrom(v, kSamples - k);
                    if (lines > 0 && PlainRow(v, lines)) {
                        PlainLines(v, lines, observer);
                        k += lines;
                        continue;
                    }
                    BuildLine(v);
                    observer.Before(v, m_work.crossings);
                    if (m_work.crossings.size() > 2) ResolveCrossings(m_work.crossings);
                    observer.After(v, m_work.crossings);
                    Accumulate(m_work.crossings, kStep);
                    ++k;
                }
            }
            m_replayRow = INT64_MIN;
            if (m_edges.left.first <= m_edges.left.last) {
                SweepEdges(pixels, op);
            } else {
                Sweep(pixels, op);
            }
        }
        return true;
    }

private:
    static constexpr uint32_t kNone = UINT32_MAX;

    DiagramInfo& m_info;
    DiagramScanWork& m_work;
    int32_t m_x = 0, m_w = 0;
    int64_t m_first = 0, m_last = 0;  // the row's first and last paired crossing
    int32_t m_endX = 0, m_endY = 0;   // the current point after the last element
    int32_t m_startX = 0, m_startY = 0;
    size_t m_nextTop = 0;
    uint64_t m_activeEpoch = 0;          // raised whenever the active list changes
    uint64_t m_plainEpoch = UINT64_MAX;  // the active list the plain entries were made from
    bool m_plainSorted = false;
    bool m_ellipse = false;              // the plain entries are the two sides of one ellipse
    bool m_uniform = false;              // a plain row of vertical edges only

    // A row whose coverage is steps in two short ranges of columns, a left
    // edge then a right one with nothing between them, left unmarked for
    // SweepEdges (columns first .. last of each; left.first > left.last when
    // the row is marked as usual).
    struct EdgeColumns {
        uint32_t first = 1, last = 0;
    };
    struct TwoEdges {
        EdgeColumns left, right;
    } m_edges;
    int64_t m_plainUntil = INT64_MIN;    // the next line where the plain rows' active list changes
    int64_t m_replayRow = INT64_MIN;     // the row whose runs DiagramScanWork::runs holds

    // Walk state of one sample line.
    int32_t m_v = 0;
    int32_t m_subX = 0, m_subY = 0;  // sub-path start
    uint32_t m_lastEvent = kNone;    // the crossing inserted last for the sub-path
    int32_t m_vertex = 0;
    bool m_special = false;          // a placement other than after the equal x

    bool Prepare(CSprite& sprite, int32_t x, int32_t y, int32_t w, int32_t h) {
        if constexpr (Level == 0) return sprite.PrepareDiagramAa0(x, y, w, h, m_info);
        else if constexpr (Level == 1) return sprite.PrepareDiagramAa1(x, y, w, h, m_info);
        else if constexpr (Level == 2) return sprite.PrepareDiagramAa2(x, y, w, h, m_info);
        else if constexpr (Level == 4) return sprite.PrepareDiagramAa4(x, y, w, h, m_info);
        else if constexpr (Level == 8) return sprite.PrepareDiagramAa8(x, y, w, h, m_info);
        else return sprite.PrepareDiagramAa16(x, y, w, h, m_info);
    }

    // An outline that is one rectangle on whole pixels (DiagramBox.h): its
    // rows within the fill's rectangle at full coverage, through the same
    // Emit as the sweeps.
    template <class SpanOp>
    static void FillBox(CSprite& sprite, int32_t x, int32_t y, int32_t w, int32_t h, const PixelBox& box,
                        const SpanOp& op) {
        const int32_t left = std::max(box.left, x), right = int32_t(std::min<int64_t>(box.right, int64_t(x) + w));
        const int32_t top = std::max(box.top, y), bottom = int32_t(std::min<int64_t>(box.bottom, int64_t(y) + h));
        if (left >= right || top >= bottom || op.DrawsNothing()) return;
        const uint32_t n = uint32_t(right - left);
#if defined(OC_BLEND_AVX2)
        // The span's store of a long run at full coverage, its test made once
        // for all the rows.
        if constexpr (std::is_same_v<SpanOp, coverage::ColourOverSpan>) {
            if (StoredRun(op, n, 256)) {
                blend::avx2::FillRows(sprite.PixelAt(left, top), int32_t(n), bottom - top, sprite.GetStride(),
                                      op.colour | pixel::kAlphaBits);
                return;
            }
        }
#endif
        for (int32_t r = top; r < bottom; ++r) Emit(sprite.PixelAt(left, r), 0, n, 256, op);
    }

    // The walk's static part: which elements it meets and the current point
    // each starts from (the look-ahead skips an element followed by a Return,
    // or by a Tip and a Return, with them; markers do not move the point).
    void Begin(int32_t x, int32_t w) {
        m_x = x;
        m_w = w;
        DiagramScanWork& k = m_work;
        k.elements.clear();
        k.byTop.clear();
        k.active.clear();
        const uint32_t count = m_info.GetCount();
        const DiagramInfoFactor* first = m_info.elements.GetAt(0);
        m_startX = first->X;
        m_startY = first->Y;
        int32_t cx = m_startX, cy = m_startY;
        auto type = [&](uint32_t i) { return i < count ? m_info.elements.GetAt(i)->Type : UINT32_MAX; };
        for (uint32_t i = 1; i < count;) {
            const uint32_t next = type(i + 1);
            if (next == DiagramInfoFactor::kReturn) {
                i += 2;
                continue;
            }
            if (next == DiagramInfoFactor::kTip && type(i + 2) == DiagramInfoFactor::kReturn) {
                i += 3;
                continue;
            }
            DiagramInfoFactor* e = m_info.elements.GetAt(i);
            if (e->Type <= DiagramInfoFactor::kJump) {
                if (e->Type != DiagramInfoFactor::kStart)
                    k.elements.push_back({e, cx, cy, Row(e->yMin), e->yMax});
                cx = e->X;
                cy = e->Y;
            }
            ++i;
        }
        m_endX = cx;
        m_endY = cy;
        for (uint32_t i = 0; i < k.elements.size(); ++i) k.byTop.push_back(i);
        std::sort(k.byTop.begin(), k.byTop.end(), [&](uint32_t a, uint32_t b) {
            return k.elements[a].rowMin != k.elements[b].rowMin ? k.elements[a].rowMin < k.elements[b].rowMin
                                                                 : a < b;
        });
        m_nextTop = 0;
        m_plainEpoch = UINT64_MAX;

        const uint32_t columns = static_cast<uint32_t>(w) + 2;
        k.delta.assign(columns, 0);
        k.touched.assign((columns + 63) / 64, 0);
        k.arcWidths.half.clear();
    }

    // ---- one sample line ----

    [[gnu::always_inline]] void BuildLine(int32_t v) {
        DiagramScanWork& k = m_work;
        m_v = v;
        k.events.clear();
        k.pending.clear();
        m_special = false;

        // Elements whose top line has come join the active list in outline order.
        while (m_nextTop < k.byTop.size() && k.elements[k.byTop[m_nextTop]].rowMin <= v) {
            const uint32_t i = k.byTop[m_nextTop++];
            if (k.elements[i].yMax >= v) k.arriving.push_back(i);
        }
        if (!k.arriving.empty()) {
            std::sort(k.arriving.begin(), k.arriving.end());
            k.merged.resize(k.active.size() + k.arriving.size());
            std::merge(k.active.begin(), k.active.end(), k.arriving.begin(), k.arriving.end(), k.merged.begin());
            k.active.swap(k.merged);
            k.arriving.clear();
            ++m_activeEpoch;
        }

        m_subX = m_startX;
        m_subY = m_startY;
        m_lastEvent = kNone;
        m_vertex = 0;
        uint32_t keep = 0;
        for (uint32_t n = 0; n < k.active.size(); ++n) {
            const uint32_t i = k.active[n];
            const DiagramScanElement& e = k.elements[i];
            if (e.yMax < v) continue;
            k.active[keep++] = i;
            Visit(e);
        }
        if (keep != k.active.size()) ++m_activeEpoch;
        k.active.resize(keep);
        if (m_lastEvent != kNone) EndSubPath(m_endX, m_endY);

        Place();
    }

    // ---- rows where every crossing is plain ----

    // True when on each of the `lines` sample lines from v0 the walk would
    // only insert plain crossings in the middle of Lines, Arcs and
    // CircleCurves: no element starts, ends or lies flat there, no Jump meets
    // them, and neither the outline's start nor its last point lies on one
    // of them. Such a line's list is its crossings sorted by x (equal plain
    // crossings cannot be told apart, so the placement of a CircleCurve
    // start piece's crossing among them does not show), and the resolution
    // pass leaves it alone. Elements that ended above v0 leave the active
    // list here.
    bool PlainRow(int32_t v0, int32_t lines) {
        DiagramScanWork& k = m_work;
        const int32_t last = v0 + (lines - 1) * kStep;
        if (m_nextTop < k.byTop.size() && k.elements[k.byTop[m_nextTop]].rowMin <= last) return false;
        auto outside = [&](int32_t y) { return Row(y) < v0 || Row(y) > last; };
        if (!outside(m_startY) || !outside(m_endY)) return false;
        for (uint32_t n = 0; n < k.active.size(); ++n) {
            const DiagramScanElement& e = k.elements[k.active[n]];
            if (e.yMax < v0) continue;
            if (e.rowMin >= v0 || Row(e.yMax) <= last) return false;
            const uint32_t type = e.factor->Type;
            if (type == DiagramInfoFactor::kArc || type == DiagramInfoFactor::kCircleCurve) {
                if (!outside(e.y0) || !outside(e.factor->Y)) return false;
            } else if (type != DiagramInfoFactor::kLine) {
                return false;
            }
        }
        uint32_t keep = 0;
        m_uniform = true;
        for (uint32_t n = 0; n < k.active.size(); ++n) {
            const DiagramScanElement& e = k.elements[k.active[n]];
            if (e.yMax < v0) continue;
            k.active[keep++] = k.active[n];
            const DiagramInfoFactor& f = *e.factor;
            m_uniform &= (f.Type == DiagramInfoFactor::kLine && f.coefA == 0) ||
                         (f.Type == DiagramInfoFactor::kArc && (f.arcShape == 5 || f.arcShape <= 0));
        }
        if (keep != k.active.size()) ++m_activeEpoch;
        k.active.resize(keep);
        return true;
    }

    // The first sample line below `last`, the last line of a row that PlainRow
    // accepted, on which an element joins the active list or leaves it, an
    // Arc or CircleCurve has an end, or the outline starts or ends: until
    // then every row is plain with the same active list.
    int64_t NextEventLine(int32_t last) const {
        const DiagramScanWork& k = m_work;
        int64_t event = INT64_MAX;
        auto meet = [&](int32_t line) {
            if (line > last && line < event) event = line;
        };
        if (m_nextTop < k.byTop.size()) meet(k.elements[k.byTop[m_nextTop]].rowMin);
        meet(Row(m_startY));
        meet(Row(m_endY));
        for (uint32_t n = 0; n < k.active.size(); ++n) {
            const DiagramScanElement& e = k.elements[k.active[n]];
            meet(Row(e.yMax));
            if (e.factor->Type != DiagramInfoFactor::kLine) {
                meet(Row(e.y0));
                meet(Row(e.factor->Y));
            }
        }
        return event;
    }

    // How many of the next `most` sample lines from v (v itself first) come
    // before a line where an element joins or leaves, an Arc or CircleCurve
    // has an end, or the outline starts or ends; 0 when v is such a line or
    // a Jump is active. PlainRow then confirms the lines it gives.
    int32_t PlainLinesFrom(int32_t v, int32_t most) const {
        const DiagramScanWork& k = m_work;
        int64_t event = int64_t(v) + int64_t(most) * kStep;
        auto meet = [&](int32_t line) {
            if (line >= v && line < event) event = line;
        };
        if (m_nextTop < k.byTop.size()) meet(k.elements[k.byTop[m_nextTop]].rowMin);
        meet(Row(m_startY));
        meet(Row(m_endY));
        for (uint32_t n = 0; n < k.active.size(); ++n) {
            const DiagramScanElement& e = k.elements[k.active[n]];
            if (e.yMax < v) continue;
            const uint32_t type = e.factor->Type;
            if (e.rowMin >= v || (type != DiagramInfoFactor::kLine && type != DiagramInfoFactor::kArc &&
                                  type != DiagramInfoFactor::kCircleCurve))
                return 0;
            meet(Row(e.yMax));
            if (type != DiagramInfoFactor::kLine) {
                meet(Row(e.y0));
                meet(Row(e.factor->Y));
            }
        }
        return static_cast<int32_t>((event - v) / kStep);
    }

    // The coverage of `lines` plain sample lines from v0 (PlainRow said so),
    // added to the row; `ready` when their crossings are formed already.
    template <class Observer>
    void PlainLines(int32_t v0, int32_t lines, const Observer& observer, bool ready = false) {
        if (!ready) PlainCrossings(v0, m_uniform ? 1 : lines);
        // Without an observer no line's list is looked at, and where the
        // crossings keep their order on every line the coverage comes
        // straight from them.
        if constexpr (std::is_same_v<Observer, NoScanObserver>) {
            if (!m_uniform && AccumulateInOrder(lines)) return;
        }
        for (int32_t k = 0; k < lines; ++k) {
            const int32_t v = v0 + k * kStep;
            // Vertical edges only: every line has the list of the first.
            if (k == 0 || !m_uniform) PlainLine(k);
            observer.Before(v, m_work.crossings);
            observer.After(v, m_work.crossings);
            if (!m_uniform) {
                Accumulate(m_work.crossings, kStep);
            } else if (k == 0) {
                Accumulate(m_work.crossings, kStep * lines);
            }
        }
    }

    // The crossings of every entry with the first `lines` sample lines of the
    // row, entry by entry: the evaluations of one line do not wait for each
    // other, and a CircleCurve piece's solver moves down line by line as it
    // must.
    void PlainCrossings(int32_t v0, int32_t lines) {
        DiagramScanWork& k = m_work;
        PlainEntries();
        const uint32_t n = k.plain.size();
        k.plainX.resize(n * kSamples);
        k.plainCurves.clear();
        ArcHalves halves;
        for (uint32_t j = 0; j < n; ++j) {
            const DiagramPlainEntry& e = k.plain[j];
            const DiagramScanElement& s = k.elements[e.element];
            DiagramInfoFactor& f = *s.factor;
            int64_t* x = k.plainX.data() + size_t(e.slot) * kSamples;
            if (f.Type == DiagramInfoFactor::kLine) {
                LineRow(s, f, v0, lines, x);
            } else if (f.Type == DiagramInfoFactor::kArc) {
                ArcRow(f, v0, lines, x, halves, k.arcWidths);
            } else {
                k.plainCurves.push_back(j);
            }
        }
        // A piece's solver starts from its root on the line before, so each
        // piece is a chain of sine evaluations and divisions that wait for
        // each other. Line by line across the pieces, the chains of different
        // pieces overlap.
        const uint32_t curves = k.plainCurves.size();
        for (int32_t l = 0; l < lines && curves != 0; ++l) {
            const int32_t v = v0 + l * kStep;
            for (uint32_t c = 0; c < curves; ++c) {
                const DiagramPlainEntry& e = k.plain[k.plainCurves[c]];
                DiagramInfoFactor& f = *k.elements[e.element].factor;
                const bool meets = f.pieceTop[e.piece] <= v && v <= f.pieceBottom[e.piece];
                k.plainX[size_t(e.slot) * kSamples + l] = meets ? CurveX(f, Solve(f, e.piece, v)) : INT64_MAX;
            }
        }
    }

    // The entries of the plain rows' crossings, made again when the active
    // list has changed: one for each Line and sloping Arc, one for each piece
    // of a CircleCurve.
    void PlainEntries() {
        DiagramScanWork& k = m_work;
        if (m_plainEpoch == m_activeEpoch) return;
        k.plain.clear();
        for (uint32_t n = 0; n < k.active.size(); ++n) {
            const uint32_t i = k.active[n];
            const DiagramInfoFactor& f = *k.elements[i].factor;
            if (f.Type == DiagramInfoFactor::kLine || (f.Type == DiagramInfoFactor::kArc && f.arcShape > 0))
                k.plain.push_back({i, 0, k.plain.size(), 0});
            if (f.Type != DiagramInfoFactor::kCircleCurve) continue;
            for (uint32_t p = 0; p < 4; ++p) {
                if (f.pieceTop[p] != kDiagramNoY && f.pieceTop[p] <= f.pieceBottom[p])
                    k.plain.push_back({i, p, k.plain.size(), 0});
            }
        }
        m_plainEpoch = m_activeEpoch;
        m_plainSorted = false;
        m_ellipse = false;
        if (k.plain.size() == 2) {
            const DiagramInfoFactor& a = *k.elements[k.plain[0].element].factor;
            const DiagramInfoFactor& b = *k.elements[k.plain[1].element].factor;
            auto sloping = [](const DiagramInfoFactor& f) {
                return f.Type == DiagramInfoFactor::kArc && f.arcShape >= 1 && f.arcShape <= 4;
            };
            auto left = [](const DiagramInfoFactor& f) { return f.arcShape == 2 || f.arcShape == 3; };
            m_ellipse = sloping(a) && sloping(b) && left(a) != left(b) && a.X2 == b.X2 && ArcHalves{&a, {}}.Same(b);
        }
    }

#if defined(OC_BLEND_AVX2)
    // A plain level-16 row whose only crossings are those of the two sides of
    // one ellipse: the half widths formed once give both sides' crossings,
    // left of the right ones on every line, so the row is its left edge, the
    // inside and its right edge, as AccumulateInOrder16 and SweepEdges make
    // it, drawn here straight from the crossings. True when the row is
    // drawn; false when it is not such a row, or when its edges spread
    // wider or meet (then `ready` says its crossings are formed for
    // PlainLines).
    template <class SpanOp>
    bool EllipseRow(int32_t v0, uint32_t* pixels, const SpanOp& op, bool& ready) {
        if constexpr (kSamples != 16) {
            return false;
        } else {
            if (!blend::avx2::Available()) return false;
            PlainEntries();
            if (!m_ellipse) return false;
            DiagramScanWork& k = m_work;
            const DiagramInfoFactor& f = *k.elements[k.plain[0].element].factor;
            ArcHalves halves;
            const double* half = ArcRowHalves(f, v0, kSamples, halves, k.arcWidths);
            avx2::EllipseEdges edges;
            if (avx2::EllipseEdges16(half, f.X2, 16 * m_x, 16 * (m_x + m_w), kFewPixelsAvx2, &edges)) {
                EdgePixels(pixels, edges.leftFirst, edges.leftCount, edges.left, op);
                Emit(pixels, edges.leftFirst + edges.leftCount, std::min(edges.rightFirst, uint32_t(m_w)), 256, op);
                EdgePixels(pixels, edges.rightFirst, edges.rightCount, edges.right, op);
                return true;
            }
            k.plainX.resize(2 * kSamples);
            k.plainCurves.clear();
            for (uint32_t j = 0; j < 2; ++j) {
                const DiagramPlainEntry& e = k.plain[j];
                ArcRow(*k.elements[e.element].factor, v0, kSamples, k.plainX.data() + size_t(e.slot) * kSamples,
                       halves, k.arcWidths);
            }
            ready = true;
            return false;
        }
    }
#else
    template <class SpanOp>
    bool EllipseRow(int32_t, uint32_t*, const SpanOp&, bool&) {
        return false;
    }
#endif

    // Sample line `line` of a row of plain crossings: its crossings sorted.
    void PlainLine(int32_t line) {
        SortPlain(line);
        DiagramScanWork& k = m_work;
        const uint32_t n = k.plain.size();
        const DiagramPlainEntry* entries = k.plain.data();
        DiagramBuffer<DiagramCrossing>& list = k.crossings;
        list.clear();
        for (uint32_t j = 0; j < n && entries[j].key != INT64_MAX; ++j)
            list.push_back({static_cast<int32_t>(entries[j].key), 0});
    }

    // The coverage of a row of plain crossings whose entries all meet every
    // line, an even number of them, in one order of x on every line: then
    // each line's list is the entries in that order and pairs them alike.
    // A span [a, b) adds what a crossing at a adds from a rightward (16 - fa
    // to its pixel, fa to the next) less what a crossing at b adds, so each
    // crossing can be added on its own, the first of a pair with its weight
    // and the second against it. With both ends moved into the row's
    // columns, a span outside them or empty adds nothing, as Accumulate skips
    // it (only the marks it leaves may cut a run of equal coverage in two).
    // An entry's crossings on successive lines mostly fall in one pixel and
    // are added up before they reach the row. False, with nothing added, for
    // any other row.
    bool AccumulateInOrder(int32_t lines) {
        DiagramScanWork& k = m_work;
        const uint32_t n = k.plain.size();
        if (n == 0 || (n & 1) != 0 || !k.plainCurves.empty()) return false;
        DiagramPlainEntry* entries = k.plain.data();
        const int64_t* x = k.plainX.data();
#if defined(OC_BLEND_AVX2)
        if constexpr (kSamples == 16) {
            if (lines == 16 && blend::avx2::Available()) {
                if (n == 2) {
                    // SortPlain(0) on the usual row of one shape.
                    entries[0].key = x[size_t(entries[0].slot) * kSamples];
                    entries[1].key = x[size_t(entries[1].slot) * kSamples];
                    if (entries[0].key > entries[1].key) std::swap(entries[0], entries[1]);
                    m_plainSorted = true;
                } else {
                    SortPlain(0);
                }
                return AccumulateInOrder16();
            }
        }
#endif
        SortPlain(0);
        for (uint32_t j = 1; j < n; ++j) {
            const int64_t* a = x + size_t(entries[j - 1].slot) * kSamples;
            const int64_t* b = x + size_t(entries[j].slot) * kSamples;
            bool ordered = true;
            for (int32_t l = 1; l < lines; ++l) ordered &= a[l] <= b[l];
            if (!ordered) return false;
        }
        const int64_t* firstX = x + size_t(entries[0].slot) * kSamples;
        const int64_t* lastX = x + size_t(entries[n - 1].slot) * kSamples;
        for (int32_t l = 0; l < lines; ++l) {
            m_first = std::min(m_first, firstX[l]);
            m_last = std::max(m_last, lastX[l]);
        }
        for (uint32_t j = 0; j < n; ++j) {
            const int64_t* xs = x + size_t(entries[j].slot) * kSamples;
            const int32_t weight = (j & 1) == 0 ? kStep : -kStep;
            if (lines == kSamples)
                AddCrossings<kSamples>(xs, kSamples, weight);
            else
                AddCrossings<0>(xs, lines, weight);
        }
        return true;
    }

#if defined(OC_BLEND_AVX2)
    // AccumulateInOrder on the sixteen lines of a level-16 row, eight lines
    // at a time (RowCoverageAvx2.h): the entries' crossings hold 32-bit
    // values (a Line's and an Arc's crossings are saturated to them) and the
    // row's columns lie within 16 x 500000 sixteenths (the widest sprite).
    bool AccumulateInOrder16() {
        DiagramScanWork& k = m_work;
        const uint32_t n = k.plain.size();
        const DiagramPlainEntry* entries = k.plain.data();
        const int64_t* x = k.plainX.data();
        for (uint32_t j = 1; j < n; ++j) {
            if (!avx2::Ordered16(x + size_t(entries[j - 1].slot) * 16, x + size_t(entries[j].slot) * 16))
                return false;
        }
        const int32_t base = 16 * m_x;
        const int32_t limit = 16 * (m_x + m_w);
        int32_t* delta = k.delta.data();
        if (n == 2) {
            // The usual row of one shape: its two edges, each in a few
            // pixels, apart from each other, go to SweepEdges unmarked.
            const int64_t* xs0 = x + size_t(entries[0].slot) * 16;
            const int64_t* xs1 = x + size_t(entries[1].slot) * 16;
            const avx2::CrossingSpread s0 = avx2::AddCrossings16(xs0, base, limit, kStep, kFewPixelsAvx2, delta);
            const avx2::CrossingSpread s1 = avx2::AddCrossings16(xs1, base, limit, -kStep, kFewPixelsAvx2, delta);
            const bool few0 = s0.last - s0.first <= kFewPixelsAvx2, few1 = s1.last - s1.first <= kFewPixelsAvx2;
            m_first = std::min<int64_t>(m_first, s0.least);
            m_last = std::max<int64_t>(m_last, s1.greatest);
            if (few0 && few1 && s0.last + 1 < s1.first) {
                m_edges = {{s0.first, s0.last + 1}, {s1.first, s1.last + 1}};
                return true;
            }
            if (few0)
                MarkRange(s0.first, s0.last + 1);
            else
                AddCrossings<16>(xs0, 16, kStep);
            if (few1)
                MarkRange(s1.first, s1.last + 1);
            else
                AddCrossings<16>(xs1, 16, -kStep);
            return true;
        }
        for (uint32_t j = 0; j < n; ++j) {
            const int64_t* xs = x + size_t(entries[j].slot) * 16;
            const int32_t weight = (j & 1) == 0 ? kStep : -kStep;
            const avx2::CrossingSpread spread = avx2::AddCrossings16(xs, base, limit, weight, kFewPixelsAvx2, delta);
            if (spread.last - spread.first > kFewPixelsAvx2)
                AddCrossings<16>(xs, 16, weight);
            else
                MarkRange(spread.first, spread.last + 1);
            if (j == 0) m_first = std::min<int64_t>(m_first, spread.least);
            if (j == n - 1) m_last = std::max<int64_t>(m_last, spread.greatest);
        }
        return true;
    }
#endif

    // Adds what an entry's crossings xs on `lines` sample lines add to the row
    // as the first (weight > 0) or second (weight < 0) of pairs: a crossing
    // at c (from the row's left end, in sixteenths) adds 16 - (c & 15) to
    // pixel c >> 4 and c & 15 to the next, that is, to pixel P the growth
    // from 16P to 16(P + 1) of clamp(X - c, 0, 16). Summed over the lines,
    // R(X) = sum clamp(X - c, 0, 16) is 0 at the left end of the leftmost
    // pixel p0 that a crossing falls in and 16 x lines right of the
    // rightmost p1, so the pixels p0 .. p1 + 1 get the steps of R between
    // them. Crossings in one or a few pixels (the usual steep edge) take
    // those sums without a branch per line; a flat edge that crosses many
    // pixels adds its crossings pixel by pixel. Lines is kLines where that
    // is given.
    template <int32_t kLines>
    [[gnu::always_inline]] void AddCrossings(const int64_t* xs, int32_t lines, int32_t weight) noexcept {
        if constexpr (kLines != 0) lines = kLines;
        const int64_t base = 16 * int64_t(m_x);
        const int64_t limit = 16 * (int64_t(m_x) + m_w);
        int32_t* delta = m_work.delta.data();
        int32_t c[kSamples];
        int32_t lo = INT32_MAX, hi = 0;
        for (int32_t l = 0; l < lines; ++l) {
            c[l] = int32_t(std::clamp(xs[l], base, limit) - base);
            lo = std::min(lo, c[l]);
            hi = std::max(hi, c[l]);
        }
        const uint32_t p0 = uint32_t(lo) >> 4, p1 = uint32_t(hi) >> 4;
        const int32_t whole = 16 * lines;
        if (p1 - p0 < kFewPixels) {
            int32_t before = 0;
            for (uint32_t p = p0; p <= p1; ++p) {
                const int32_t edge = int32_t(16 * (p + 1));
                int32_t sum = 0;
                for (int32_t l = 0; l < lines; ++l) sum += std::clamp(edge - c[l], 0, 16);
                delta[p] += (sum - before) * weight;
                before = sum;
            }
            delta[p1 + 1] += (whole - before) * weight;
            MarkRange(p0, p1 + 1);
            return;
        }
        uint32_t column = p0;
        int32_t here = 0, next = 0;
        for (int32_t l = 0; l < lines; ++l) {
            const uint32_t p = uint32_t(c[l]) >> 4;
            const int32_t f = c[l] & 15;
            if (p != column) {
                delta[column] += here;
                delta[column + 1] += next;
                Mark(column);
                Mark(column + 1);
                column = p;
                here = next = 0;
            }
            here += (16 - f) * weight;
            next += f * weight;
        }
        delta[column] += here;
        delta[column + 1] += next;
        Mark(column);
        Mark(column + 1);
    }

    // The widest spread of an entry's crossings over a row, in pixels less
    // one, that AddCrossings sums without a branch per line.
    static constexpr uint32_t kFewPixels = 3;
    static constexpr uint32_t kFewPixelsAvx2 = 6;

    // The plain entries in order of x on sample line `line`. The order of the
    // line before is nearly right; from the outline's order a full sort is
    // quicker.
    void SortPlain(int32_t line) {
        DiagramScanWork& k = m_work;
        const uint32_t n = k.plain.size();
        DiagramPlainEntry* entries = k.plain.data();
        const int64_t* x = k.plainX.data();
        for (uint32_t j = 0; j < n; ++j) entries[j].key = x[size_t(entries[j].slot) * kSamples + line];
        if (!m_plainSorted && n > 16) {
            std::sort(entries, entries + n,
                      [](const DiagramPlainEntry& a, const DiagramPlainEntry& b) { return a.key < b.key; });
        } else {
            for (uint32_t i = 1; i < n; ++i) {
                const DiagramPlainEntry e = entries[i];
                uint32_t j = i;
                for (; j > 0 && entries[j - 1].key > e.key; --j) entries[j] = entries[j - 1];
                entries[j] = e;
            }
        }
        m_plainSorted = true;
    }

    // The point of a CircleCurve at angle t on the sample line,
    // trunc(cos t x r(t) + centre), with std::cos as the definition. NearCos
    // lies within 1e-14 of the true cosine and std::cos within an ulp of it,
    // so std::cos(t) lies in [c - 2^-30, c + 2^-30]. A rounded product with
    // r and a rounded sum with the centre never reverse the order of two
    // values, nor does truncation: where both ends of the bracket give the
    // same whole number, so does std::cos. Only a point within about
    // |r| x 2^-30 of a whole number (or an input outside the usual range)
    // needs the definition itself.
    static int32_t CurveX(const DiagramInfoFactor& f, double t) noexcept {
        const double r = SpiralRadius(f.coefA, f.coefB, t);
        const double centre = static_cast<double>(f.X2);
        if (std::fabs(t) <= kNearCosRange && std::fabs(r) <= 1e12) {
            constexpr double kMargin = 0x1p-30;
            const double c = NearCos(t);
            // |values| below 2^41: the conversions cannot overflow.
            const int64_t lo = static_cast<int64_t>((c - kMargin) * r + centre);
            const int64_t hi = static_cast<int64_t>((c + kMargin) * r + centre);
            if (lo == hi) return SaturateToInt32(lo);
        }
        return SaturateToInt32(TruncToInt64(SpiralX(f.coefA, f.coefB, t) + centre));
    }

    // The crossing of a Line with sample line v between its ends.
    static int32_t LineX(const DiagramScanElement& s, const DiagramInfoFactor& f, int32_t v) noexcept {
        const int64_t dx = TruncNear(static_cast<double>(int64_t(v) - s.y0) * f.coefA);
        return SaturateToInt32(dx + s.x0);
    }

    // LineX on the first `lines` sample lines from v0. Where the products at
    // the first and the last line (and so, the product growing with the
    // line, all between) and the start lie within +-2^30, truncation needs
    // no saturation and the sum fits 32 bits: two lines at a time.
    static void LineRow(const DiagramScanElement& s, const DiagramInfoFactor& f, int32_t v0, int32_t lines,
                        int64_t* x) noexcept {
        int32_t l = 0;
#if defined(__SSE2__)
        constexpr double kNear = 1073741824.0;
        const double d0 = static_cast<double>(int64_t(v0) - s.y0);
        const double a = f.coefA;
        const double p0 = d0 * a, p1 = (d0 + double((lines - 1) * kStep)) * a;
        if (std::fabs(p0) < kNear && std::fabs(p1) < kNear && s.x0 > -kNear && s.x0 < kNear) {
            const __m128d va = _mm_set1_pd(a), step2 = _mm_set1_pd(2.0 * kStep);
            __m128d d = _mm_set_pd(d0 + kStep, d0);
            const __m128i x0 = _mm_set1_epi32(s.x0);
            for (; l + 1 < lines; l += 2) {
                const __m128i sum = _mm_add_epi32(_mm_cvttpd_epi32(_mm_mul_pd(d, va)), x0);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(x + l), _mm_unpacklo_epi32(sum, _mm_srai_epi32(sum, 31)));
                d = _mm_add_pd(d, step2);
            }
        }
#endif
        for (; l < lines; ++l) x[l] = LineX(s, f, v0 + l * kStep);
    }

    // The crossing of an Arc (shape 1 .. 5) with sample line v between its ends.
    static int32_t ArcX(const DiagramInfoFactor& f, int32_t v) noexcept {
        int64_t x = f.X;
        if (f.arcShape != 5) {
            const double dy = static_cast<double>(int64_t(v) - f.Y2);
            const int64_t half = ArcHalfWidth(dy / f.coefB, f.coefA);
            x = f.arcShape == 2 || f.arcShape == 3 ? int64_t(f.X2) - half : int64_t(f.X2) + half;
        }
        return SaturateToInt32(x);
    }

    // The half widths of Arcs on the sample lines of a row. They depend only
    // on the centre's y and the semi-axes, which the two sides of an ellipse
    // share: the Arc on the other side finds them here.
    struct ArcHalves {
        const DiagramInfoFactor* from = nullptr;
        double half[kSamples];

        bool Same(const DiagramInfoFactor& f) const noexcept {
            return from != nullptr && from->Y2 == f.Y2 &&
                   std::bit_cast<uint64_t>(from->coefA) == std::bit_cast<uint64_t>(f.coefA) &&
                   std::bit_cast<uint64_t>(from->coefB) == std::bit_cast<uint64_t>(f.coefB);
        }
    };

    // ArcX on the first `lines` sample lines from v0, their half widths
    // formed together (ArcHalfWidths), taken from `halves` where an Arc
    // with the same centre y and semi-axes formed them on these lines, or
    // from `kept` where one formed them on the lines mirrored about the
    // centre line.
    static void ArcRow(const DiagramInfoFactor& f, int32_t v0, int32_t lines, int64_t* x, ArcHalves& halves,
                       DiagramArcWidths& kept) {
        if (f.arcShape == 5) {
            for (int32_t l = 0; l < lines; ++l) x[l] = f.X;
            return;
        }
        const double* half = ArcRowHalves(f, v0, lines, halves, kept);
        const bool left = f.arcShape == 2 || f.arcShape == 3;
        int32_t l = 0;
#if defined(OC_BLEND_AVX2)
        if (blend::avx2::Available()) l = avx2::ArcCrossings(half, lines, f.X2, left, x);
#endif
        for (; l < lines; ++l) {
            const int64_t h = static_cast<int64_t>(half[l]);
            x[l] = SaturateToInt32(left ? int64_t(f.X2) - h : int64_t(f.X2) + h);
        }
    }

    // The half widths of ArcRow.
    static const double* ArcRowHalves(const DiagramInfoFactor& f, int32_t v0, int32_t lines, ArcHalves& halves,
                                      DiagramArcWidths& kept) {
        const Mirror mirror = halves.Same(f) ? kMirrorNone : Mirrored(f, v0, lines, kept, halves.half);
        if (mirror == kMirrorWhole) {
            halves.from = &f;
        } else if (!halves.Same(f)) {
            // Whole numbers within 32 bits: the sums are exact.
            static constexpr auto kOffsets = [] {
                std::array<double, kSamples> offsets{};
                for (int32_t l = 0; l < kSamples; ++l) offsets[size_t(l)] = double(l * kStep);
                return offsets;
            }();
            double dy[kSamples];
            const double d0 = static_cast<double>(int64_t(v0) - f.Y2);
            for (int32_t l = 0; l < kSamples; ++l) dy[l] = d0 + kOffsets[size_t(l)];
            const uint32_t open = ArcHalfWidths(dy, lines, f.coefA, f.coefB, halves.half);
            halves.from = &f;
            // A row whose mirror is kept but not all of it goes on reading
            // the kept rows; others are kept.
            if (mirror == kMirrorNone) Keep(f, v0, lines, halves.half, open, kept);
        }
        return halves.half;
    }

    // The half width on line v is the one on line 2 Y2 - v, the other side
    // of the centre line: there dy and so the quotient change sign only,
    // the factors (1 - u) and (1 + u) swap, and the root and its
    // comparisons come out with the same bits. The lower half of an ellipse
    // takes the widths its upper half formed. Only widths the root decided
    // are kept (the others NaN): those alone follow from the IEEE operations.
    enum Mirror { kMirrorNone, kMirrorWhole, kMirrorPart };

    static Mirror Mirrored(const DiagramInfoFactor& f, int32_t v0, int32_t lines, const DiagramArcWidths& kept,
                           double* half) noexcept {
        if (kept.half.empty() || !kept.Same(f.Y2, f.coefA, f.coefB)) return kMirrorNone;
        const int64_t top = 2 * int64_t(f.Y2) - v0;  // the mirror of line v0
        const int64_t offset = top - kept.from;
        if (offset < 0 || offset % kStep != 0) return kMirrorNone;
        const int64_t at = offset / kStep;
        if (at >= int64_t(kept.half.size()) || at - (lines - 1) < 0) return kMirrorNone;
        const double* from = kept.half.data() + at;
        bool unknown = false;
        int32_t l = 0;
#if defined(OC_BLEND_AVX2)
        if (blend::avx2::Available()) l = avx2::MirrorWidths(from, lines, half, &unknown);
#endif
        for (; l < lines; ++l) {
            half[l] = from[-l];
            unknown |= half[l] != half[l];
        }
        return unknown ? kMirrorPart : kMirrorWhole;
    }

    // Keeps the half widths of `lines` lines from v0 after those already
    // kept when they go on from them, else in their place.
    static void Keep(const DiagramInfoFactor& f, int32_t v0, int32_t lines, const double* half, uint32_t open,
                     DiagramArcWidths& kept) {
        const bool same = !kept.half.empty() && kept.Same(f.Y2, f.coefA, f.coefB);
        if (!same || kept.from + int64_t(kept.half.size()) * kStep != v0) {
            kept.Reset(f.Y2, f.coefA, f.coefB, v0);
        }
        const uint32_t n = kept.half.size();
        kept.half.resize(n + uint32_t(lines));
        double* to = kept.half.data() + n;
        std::memcpy(to, half, size_t(lines) * sizeof(double));
        for (; open != 0; open &= open - 1) to[__builtin_ctz(open)] = std::numeric_limits<double>::quiet_NaN();
    }

    // ---- the walk of one sample line ----

    [[gnu::always_inline]] uint32_t Log(int32_t x, int32_t kind, uint32_t place = kAfterEqual, uint32_t target = 0) {
        const uint32_t id = static_cast<uint32_t>(m_work.events.size());
        m_work.events.push_back({x, kind, place, target});
        m_special |= place != kAfterEqual;
        if (kind == 7 || kind == 8) m_work.pending.push_back(id);
        return id;
    }

    // Flat ends not settled yet take their final kind.
    void Settle(int32_t leftKind, int32_t rightKind) {
        for (const uint32_t id : m_work.pending) {
            DiagramCrossingEvent& e = m_work.events[id];
            e.kind = e.kind == 7 ? leftKind : rightKind;
        }
        m_work.pending.clear();
    }

    static int32_t KindOf(uint32_t fieldKind) noexcept { return fieldKind > 9 ? 9 : static_cast<int32_t>(fieldKind); }

    void Flat(int32_t x0, int32_t x1) {
        if (x0 == x1) return;
        const bool left = x1 < x0;
        const int32_t kind = m_vertex == 1 ? (left ? 2 : 4) : m_vertex == 6 ? (left ? 3 : 5) : (left ? 7 : 8);
        Log(x0, kind);
        m_lastEvent = Log(x1, kind);
    }

    [[gnu::always_inline]] void Visit(const DiagramScanElement& s) {
        DiagramInfoFactor& f = *s.factor;
        const int32_t v = m_v;
        const bool flat = s.rowMin == v && Row(s.yMax) == v;
        switch (f.Type) {
        case DiagramInfoFactor::kLine: {
            if (flat) return Flat(s.x0, f.X);
            const bool top = s.rowMin == v;
            const bool bottom = Row(s.yMax) == v;
            if (top) {
                if (f.Y < s.y0) {
                    m_lastEvent = Log(f.X, 1);
                    m_vertex = 1;
                } else {
                    m_lastEvent = Log(s.x0, 6);
                    m_vertex = 6;
                }
            } else if (bottom) {
                if (s.y0 > f.Y) {
                    m_lastEvent = Log(s.x0, 1);
                    m_vertex = 1;
                } else {
                    m_lastEvent = Log(f.X, 6);
                    m_vertex = 6;
                }
            } else {
                m_lastEvent = Log(LineX(s, f, v), 0);
            }
            return;
        }
        case DiagramInfoFactor::kCircleCurve:
            if (flat) return Flat(s.x0, f.X);
            return Curve(s, f);
        case DiagramInfoFactor::kArc: {
            if (flat) return Flat(s.x0, f.X);
            const int32_t kind = f.arcShape != 0 ? KindOf(f.startKind) : 9;
            if (Row(s.y0) == v) {
                m_lastEvent = Log(s.x0, kind);
            } else if (Row(f.Y) == v) {
                m_lastEvent = Log(f.X, kind);
                if (f.arcShape != 0) m_vertex = KindOf(f.startKind);
            } else if (f.arcShape > 0) {
                m_lastEvent = Log(ArcX(f, v), 0);
            }
            return;
        }
        case DiagramInfoFactor::kJump:
            if (m_lastEvent != kNone) {
                EndSubPath(s.x0, s.y0);
                m_vertex = 0;
                m_lastEvent = kNone;
            }
            m_subX = f.X;
            m_subY = f.Y;
            return;
        default:
            return;
        }
    }

    // trunc(v) for a value that is added to a coordinate and then saturated
    // to 32 bits: beyond +-2^40 only the sign matters. NaN gives 0.
    static int64_t TruncNear(double v) noexcept {
        constexpr double kFar = 1099511627776.0;
        if (v >= kFar) return int64_t(kFar);
        if (v <= -kFar) return -int64_t(kFar);
        return v == v ? static_cast<int64_t>(v) : 0;
    }

    // Ends the sub-path whose current point is (cx, cy).
    [[gnu::always_inline]] void EndSubPath(int32_t cx, int32_t cy) {
        const bool same = cx == m_subX && cy == m_subY;
        if (Row(m_subY) == m_v && !same) {
            m_lastEvent = Log(m_subX, 9, kFirstOfX);
            Settle(2, 4);
        }
        if (Row(cy) == m_v) {
            if (same) {
                Log(m_work.events[m_lastEvent].x, 0, kMoveToFront, m_lastEvent);
                if (m_vertex == 1)
                    Settle(2, 4);
                else
                    Settle(3, 5);
            } else {
                Log(cx, 9);
            }
        }
    }

    // ---- CircleCurve ----

    static bool Match(double y, int64_t target) noexcept {
        const int64_t t = TruncToInt64(y);
        if constexpr (Level >= 4)
            return t == target;
        else
            return (t & ~int64_t(1)) == target;
    }

    // The piece's angle on sample line v: a secant search from the angle and
    // step the previous sample line left, never beyond the piece's limit.
    static double Solve(DiagramInfoFactor& f, uint32_t k, int32_t v) {
        DiagramPiece& p = f.pieces[k];
        const int64_t T = int64_t(v) - f.Y2;
        const double S = T >= 0 ? static_cast<double>(T) + 0.5 : static_cast<double>(T) - 0.5;
        const double t = p.angle, yt = p.y, L = p.limit;
        double d = p.step;
        if (Match(yt, T) || yt > S) return t;
        const double D = S - yt;
        const bool falling = d < 0;
        auto limit = [&](double& step) {
            if (falling) {
                if (t + step < L) step = L - t;
            } else if (t + step > L) {
                step = L - t;
            }
        };
        limit(d);
        double t1 = t, y1 = yt;
        for (int i = 0; i < 50; ++i) {
            t1 = t + d;
            y1 = SpiralY(f.coefA, f.coefB, t1);
            d = d / ((y1 - yt) / D);
            limit(d);
            if (Match(y1, T)) break;
        }
        if (falling && d > 0) {
            d = -d;
            if (t1 + d < L) d = L - t;
        } else if (!falling && d < 0) {
            d = -d;
            if (t1 + d > L) d = L - t;
        }
        p.angle = t1;
        p.step = d;
        p.y = y1;
        return t1;
    }

    void Curve(const DiagramScanElement& s, DiagramInfoFactor& f) {
        const int32_t v = m_v;
        const bool onStart = Row(s.y0) == v;
        const bool onEnd = Row(f.Y) == v;
        bool endPut = false;
        for (uint32_t k = 0; k < 4; ++k) {
            if (!(f.pieceTop[k] <= v && v <= f.pieceBottom[k])) continue;
            const double t = Solve(f, k, v);
            int32_t x = CurveX(f, t);
            int32_t kind = 0;
            const bool isStart = onStart && f.startPiece == k;
            if (isStart) {
                x = s.x0;
                kind = KindOf(f.startKind);
            }
            if (onEnd && f.endPiece == k) {
                if (isStart) m_lastEvent = Log(x, kind, kAfterEqual | kBeforePlainRun);
                m_lastEvent = Log(f.X, KindOf(f.endKind));
                m_vertex = KindOf(f.endKind);
                endPut = true;
            } else {
                uint32_t place = endPut && x == f.X ? kOneEarlier : kAfterEqual;
                if (f.startPiece == k) place |= kBeforePlainRun;
                Log(x, kind, place);
            }
        }
    }

    // ---- placement ----

    // The logged insertions as the sorted list of inserting them one by one.
    [[gnu::always_inline]] void Place() {
        DiagramScanWork& k = m_work;
        const DiagramBuffer<DiagramCrossingEvent>& ev = k.events;
        DiagramBuffer<DiagramCrossing>& list = k.crossings;
        list.clear();
        const uint32_t n = static_cast<uint32_t>(ev.size());
        if (n == 0) return;
        if (!m_special && n <= 16) {
            // Only plain placements: the list is the log sorted stably by x.
            for (uint32_t i = 0; i < n; ++i) {
                const DiagramCrossing item{ev[i].x, ev[i].kind};
                list.push_back(item);
                DiagramCrossing* c = list.data();
                uint32_t j = i;
                for (; j > 0 && c[j - 1].x > item.x; --j) c[j] = c[j - 1];
                c[j] = item;
            }
            return;
        }
        k.keys.resize(n);
        for (uint32_t i = 0; i < n; ++i)
            k.keys[i] = (uint64_t(uint32_t(ev[i].x) ^ 0x80000000u) << 32) | i;
        if (n <= 16) {
            // The usual few crossings of a line: an insertion sort.
            for (uint32_t i = 1; i < n; ++i) {
                const uint64_t key = k.keys[i];
                uint32_t j = i;
                for (; j > 0 && k.keys[j - 1] > key; --j) k.keys[j] = k.keys[j - 1];
                k.keys[j] = key;
            }
        } else {
            std::sort(k.keys.begin(), k.keys.end());
        }
        for (uint32_t g = 0; g < n;) {
            const uint64_t high = k.keys[g] >> 32;
            uint32_t end = g + 1;
            while (end < n && (k.keys[end] >> 32) == high) ++end;
            if (end - g == 1) {
                const DiagramCrossingEvent& e = ev[uint32_t(k.keys[g])];
                list.push_back({e.x, e.kind});
            } else {
                PlaceGroup(g, end);
            }
            g = end;
        }
    }

    void PlaceGroup(uint32_t from, uint32_t to) {
        DiagramScanWork& k = m_work;
        const DiagramBuffer<DiagramCrossingEvent>& ev = k.events;
        DiagramBuffer<uint32_t>& group = k.group;
        group.clear();
        for (uint32_t i = from; i < to; ++i) {
            const uint32_t id = uint32_t(k.keys[i]);
            const DiagramCrossingEvent& e = ev[id];
            const uint32_t where = e.place & 3u;
            if (where == kMoveToFront) {
                const auto it = std::find(group.begin(), group.end(), e.target);
                if (it != group.end()) std::rotate(group.begin(), it, it + 1);
                continue;
            }
            uint32_t at = where == kFirstOfX ? 0 : group.size();
            if (where == kOneEarlier && at > 0) --at;
            if (e.place & kBeforePlainRun)
                while (at > 0 && ev[group[at - 1]].kind == 0) --at;
            group.insert(at, id);
        }
        for (const uint32_t id : group) k.crossings.push_back({ev[id].x, ev[id].kind});
    }

    // ---- coverage ----

    [[gnu::always_inline]] void Mark(uint32_t column) noexcept {
        m_work.touched[column >> 6] |= uint64_t(1) << (column & 63);
    }

    // Marks the columns from .. to (to >= from).
    [[gnu::always_inline]] void MarkRange(uint32_t from, uint32_t to) noexcept {
        uint64_t* touched = m_work.touched.data();
        const uint32_t first = from >> 6, last = to >> 6;
        const uint64_t head = ~uint64_t(0) << (from & 63), tail = ~uint64_t(0) >> (63 - (to & 63));
        if (first == last) {
            touched[first] |= head & tail;
            return;
        }
        touched[first] |= head;
        for (uint32_t w = first + 1; w < last; ++w) touched[w] = ~uint64_t(0);
        touched[last] |= tail;
    }

    // Adds the spans of a sample line's list to the row, each covered
    // sixteenth of a pixel weighing `weight` (the grid step, or the steps of
    // all the row's lines when they have one list).
    [[gnu::always_inline]] void Accumulate(const DiagramBuffer<DiagramCrossing>& list, int32_t weight) {
        const uint32_t paired = list.size() & ~1u;
        if (paired == 0) return;
        m_first = std::min<int64_t>(m_first, list[0].x);
        m_last = std::max<int64_t>(m_last, list[paired - 1].x);
        const int64_t base = 16 * int64_t(m_x);
        const int64_t limit = 16 * (int64_t(m_x) + m_w);
        int32_t* delta = m_work.delta.data();
        for (uint32_t i = 0; i < paired; i += 2) {
            const int64_t a = std::max<int64_t>(list[i].x, base);
            const int64_t b = std::min<int64_t>(list[i + 1].x, limit);
            if (a >= b) continue;
            const int64_t s = a - base, e = b - base;
            const uint32_t ps = uint32_t(s >> 4), pe = uint32_t(e >> 4);
            const int32_t fs = int32_t(s & 15), fe = int32_t(e & 15);
            if (ps == pe) {
                const int32_t c = int32_t(e - s) * weight;
                delta[ps] += c;
                delta[ps + 1] -= c;
            } else {
                delta[ps] += (16 - fs) * weight;
                delta[ps + 1] += fs * weight;
                delta[pe] += (fe - 16) * weight;
                delta[pe + 1] -= fe * weight;
                Mark(pe);
                Mark(pe + 1);
            }
            Mark(ps);
            Mark(ps + 1);
        }
    }

    // Hands the row's coverage to the span operation as runs of equal
    // coverage within the row's column range, and leaves the work row clear;
    // with Record, also keeps the runs for Replay.
    template <class SpanOp, bool Record = false>
    void Sweep(uint32_t* row, const SpanOp& op) {
        DiagramScanWork& k = m_work;
        const int64_t from64 = std::max<int64_t>(m_x, m_first / 16) - m_x;
        const int64_t to64 = std::min<int64_t>(int64_t(m_x) + m_w, (m_last + 15) / 16) - m_x;
        const uint32_t from = uint32_t(std::max<int64_t>(from64, 0));
        const uint32_t to = uint32_t(std::max<int64_t>(to64, 0));
        int32_t* delta = k.delta.data();
        int32_t coverage = 0;
        uint32_t at = 0;
        for (uint32_t word = 0; word < k.touched.size(); ++word) {
            uint64_t bits = k.touched[word];
            if (bits == 0) continue;
            k.touched[word] = 0;
            do {
                const uint32_t column = word * 64 + uint32_t(__builtin_ctzll(bits));
                bits &= bits - 1;
                const int32_t next = coverage + delta[column];
                delta[column] = 0;
                // A mark where the coverage goes on alike does not end the
                // run: a whole row inside a shape goes out as one run, which
                // starts where the row's pixels are aligned.
                if (next == coverage) continue;
                if (coverage != 0) {
                    const uint32_t a = std::max(at, from), b = std::min(column, to);
                    Emit(row, a, b, coverage, op);
                    if constexpr (Record) {
                        if (a < b) k.runs.push_back({a, b, coverage});
                    }
                }
                coverage = next;
                at = column;
            } while (bits != 0);
        }
    }

    // Sweep for a row that AccumulateInOrder16 left as two edges: the
    // coverage of each edge's columns, the inside between them as one run.
    // Every column with coverage in the row's pixels reaches the span
    // operation with the coverage Sweep gives it (only runs may be cut
    // differently). The left edge's last column is the first inside; the
    // right edge's last has coverage 0 again. (AccumulateInOrder16 leaves
    // rows so only where the processor has AVX2.)
    template <class SpanOp>
    void SweepEdges(uint32_t* row, const SpanOp& op) {
        int32_t* delta = m_work.delta.data();
        const TwoEdges edges = m_edges;
        m_edges = {};
        int32_t left[kEdgeColumns], right[kEdgeColumns];
        int32_t coverage = 0;
        for (uint32_t column = edges.left.first; column <= edges.left.last; ++column) {
            coverage += delta[column];
            delta[column] = 0;
            left[column - edges.left.first] = coverage;
        }
        const int32_t inside = coverage;
        for (uint32_t column = edges.right.first; column <= edges.right.last; ++column) {
            coverage += delta[column];
            delta[column] = 0;
            right[column - edges.right.first] = coverage;
        }
        EdgePixels(row, edges.left.first, edges.left.last - edges.left.first, left, op);
        if (inside != 0) Emit(row, edges.left.last, std::min(edges.right.first, uint32_t(m_w)), inside, op);
        EdgePixels(row, edges.right.first, edges.right.last - edges.right.first, right, op);
    }

    // The most columns of one edge that SweepEdges takes.
    static constexpr uint32_t kEdgeColumns = kFewPixelsAvx2 + 2;

    // The n pixels from column `first` at the coverage of each, within the row.
    template <class SpanOp>
    void EdgePixels(uint32_t* row, uint32_t first, uint32_t n, const int32_t* cover, const SpanOp& op) const {
        if (first >= uint32_t(m_w)) return;
        n = std::min(n, uint32_t(m_w) - first);
#if defined(OC_BLEND_AVX2)
        if constexpr (std::is_same_v<SpanOp, coverage::ColourOverSpan> && Level != 0) {
            if (avx2::LayOverOpaque8(row + first, cover, int32_t(n), op.colour, op.weight)) return;
        }
#endif
        for (uint32_t i = 0; i < n; ++i) {
            if (cover[i] != 0) Emit(row, first + i, first + i + 1, cover[i], op);
        }
    }

    // The runs of the row above again, on this row.
    template <class SpanOp>
    void Replay(uint32_t* row, const SpanOp& op) const {
        for (const DiagramRun& run : m_work.runs) Emit(row, run.from, run.to, run.coverage, op);
    }

    template <class SpanOp>
    static void Emit(uint32_t* row, uint32_t from, uint32_t to, int32_t coverage, const SpanOp& op) {
        if (from >= to) return;
        const uint32_t c = Level == 0 ? 256u : static_cast<uint32_t>(coverage);
        op.Run(row + from, static_cast<int32_t>(to - from), c);
    }

    // The shortest rows that FillBox stores with FillRows.
    static constexpr uint32_t kLongRun = 16;

#if defined(OC_BLEND_AVX2)
    // Whether source-over draws a run of n pixels at coverage c as a plain
    // store of its colour, 32 bytes at a time: a long run at full coverage
    // and opacity.
    static bool StoredRun(const coverage::ColourOverSpan& op, uint32_t n, uint32_t c) noexcept {
        return n >= kLongRun && ((c * op.weight) >> 8) == 256 && blend::avx2::Available();
    }
#endif
};

}  // namespace diagram
