// Diffusion blurs: a cone over a diamond, a constant amount of work per pixel
// whatever the radius.
//
// The cone sum at centre c is S(c) = sum of (r + 1 - |u| - |v|) p over the
// diamond |u| + |v| <= r. One step to the right lowers by one the weight of
// every pixel of the old diamond's left half (u <= 0, plain sum B) and raises
// by one that of every pixel of the new diamond's right half (u >= 0, plain
// sum A):
//   S(c + 1) = S(c) + A(c + 1) - B(c)
//   A(c + 1) = A(c) + rimR(c + 1) - col(c)
//   B(c + 1) = B(c) + col(c + 1) - rimL(c)
// where col is the diamond's centre column (2r + 1 pixels) and rimR / rimL its
// two right / left edges. Each edge is a diagonal segment of r + 1 pixels
// ending at the diamond's left or right tip, so for the row being written the
// kernel keeps, per column, the centre-column sum and the sums of the four
// diagonal segments that leave that column's pixel up-left, down-left,
// up-right and down-right. Going down one row adds one pixel to and drops one
// from each of them (a diagonal's sums move one column sideways with it, so
// those arrays slide by one slot per row and one new segment is summed
// directly).
//
// The first pixel of each row moves down the same way: a step down lowers by
// one the weight of every pixel of the old diamond's upper half (v <= 0,
// plain sum U) and raises by one that of the new diamond's lower half (v >= 0,
// plain sum D), and the halves, like the row's starting left and right
// halves, change by the diamond's centre row and its four edges:
//   S(c + down) = S(c) + D(c + down) - U(c)
//   D(c + down) = D(c) + edgeLowerLeft + edgeLowerRight - tipBottom - row(c)
//   U(c + down) = U(c) + row(c + down) - edgeUpperLeft - edgeUpperRight + tipTop
// (lower edges and bottom tip of the new diamond, upper ones and top tip of
// the old). So only the first row's first diamond is summed directly, and a
// row costs O(r) beyond its pixels rather than the O(r^2) of a whole diamond.
//
// A pixel contributes a, aR, aG and aB, four 32-bit lanes of one vector. The
// largest cone sum, 255 x 255 x N(45), still fits a lane; the running
// additions and subtractions are exact modulo 2^32, so every final sum equals
// the direct one exactly. BlurA keeps the alpha sums only.
//
// A row's cone sums are kept and turned into pixels once the row is summed,
// with 256-bit vectors where the processor has them (BlurAvx2.h).
#include <algorithm>
#include <cstring>
#include <type_traits>

#include "raster/blend/Avx2Rows.h"
#include "raster/filter/BlurAvx2.h"
#include "raster/filter/BlurSupport.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/RasterWorkspace.h"
#include "raster/surface/sprite/Sprite.h"

namespace {

using namespace blur_support;

// N(r) = (r + 1)(r + 2)(2r + 3) / 3 - (r + 1)^2, the sum of the weights.
constexpr uint32_t ConeNorm(uint32_t r) noexcept { return (r + 1) * (r + 2) * (2 * r + 3) / 3 - (r + 1) * (r + 1); }

template <class Sum>
constexpr int64_t kWordsPerSum = sizeof(Sum) / sizeof(uint32_t);

// A sum's 32-bit lanes as words: the vector rows work on the words of whole
// runs of sums, lane by lane, exactly as Add and Sub do.
template <class Sum>
uint32_t* Words(Sum* s) noexcept {
    return reinterpret_cast<uint32_t*>(s);
}
template <class Sum>
const uint32_t* Words(const Sum* s) noexcept {
    return reinterpret_cast<const uint32_t*>(s);
}

// dst[i] += plus[i] - minus[i] for the n sums (the arrays do not overlap).
template <class Sum>
void AddSub(Sum* dst, const Sum* plus, const Sum* minus, int64_t n) noexcept {
#if defined(OC_BLEND_AVX2)
    if (blend::avx2::Available()) {
        avx2::AddSubWords(Words(dst), Words(plus), Words(minus), n * kWordsPerSum<Sum>);
        return;
    }
#endif
    for (int64_t i = 0; i < n; ++i) {
        dst[i].Add(plus[i]);
        dst[i].Sub(minus[i]);
    }
}

// The region is clipped and trimmed: the source holds every pixel within r of
// the centres (sx .. sx + w - 1, sy .. sy + h - 1), and w, h >= 1.
template <BlurKind K, bool kRanged>
void BlurRegion(CSprite& dst, int32_t dx, int32_t dy, const CSprite& src, int32_t sx, int32_t sy, int32_t w,
                int32_t h, int32_t r, uint8_t lo, uint8_t hi) {
    using Sum = std::conditional_t<K == BlurKind::kAlpha, BlurSum1, BlurSum4>;
    static_assert(std::is_trivially_copyable_v<Sum>);
    static_assert(alignof(Sum) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "the scratch block is allocated by new[]");
    static_assert(sizeof(Sum) == (K == BlurKind::kAlpha ? 4 : 16), "the vector rows read the sums as plain words");
    const uint32_t low = uint32_t{lo} << 24;
    const uint32_t high = (uint32_t{hi} << 24) | 0x00FFFFFFu;
    const uint32_t norm = ConeNorm(static_cast<uint32_t>(r));
    [[maybe_unused]] const double invNorm = 1.0 / double(norm);

    // Centre columns, then four diagonal arrays of w + h slots each (the
    // segments of one row occupy w - 1 consecutive slots that slide by one
    // per row).
    // With the colour, each pixel is read about a dozen times and its four
    // products are worth making once: a ring of the 2r + 2 source rows a row
    // of centres reads (cy - r - 1 .. cy + r), each pixel's sums made as its
    // row comes in. The alpha alone is a shift, cheaper than the ring.
    constexpr bool kRing = K != BlurKind::kAlpha;
    const uint64_t slots = uint64_t(w) + uint64_t(h);
    const int64_t ringWidth = int64_t(w) + 2 * int64_t(r) + 1;  // columns sx - r .. sx + w + r
    const int32_t ringRows = 2 * r + 2;
    const uint64_t ringCount = kRing ? uint64_t(ringWidth) * uint64_t(ringRows) : 0;
    const uint64_t count = 3 * uint64_t(w) + 4 * slots + ringCount;
    Sum* const col = reinterpret_cast<Sum*>(CurrentRasterWorkspace().ScratchBytes(count * sizeof(Sum), count * sizeof(Sum)));
    Sum* const upLeftStore = col + w;     // keyed by the right tip: rimR's upper edge
    Sum* const downLeftStore = upLeftStore + slots;  // rimR's lower edge
    Sum* const upRightStore = downLeftStore + slots;  // keyed by the left tip: rimL's upper edge
    Sum* const downRightStore = upRightStore + slots;  // rimL's lower edge
    Sum* const ring = downRightStore + slots;
    // The row's cone sums, turned into pixels once the row is summed: the
    // divisions then run over the whole row, several pixels at a time.
    Sum* const cones = ring + ringCount;
    // The second differences of the row's cone sums (see the row loop below).
    Sum* const steps = cones + w;

    const uint32_t* const base = src.GetPixels();
    const int64_t stride = src.GetStride();
    const int32_t ringTop = sy - r;  // rows are kept in slot (y - ringTop) mod ringRows
    // Row y's ring slot, indexed by x - (sx - r); y >= ringTop - 1 (row -1
    // shares the last slot with row ringRows - 1, never both wanted at once).
    auto ringRow = [&](int32_t y) noexcept {
        const int32_t k = (y - ringTop + ringRows) % ringRows;
        return ring + int64_t(k) * ringWidth - (int64_t(sx) - r);
    };
    auto fillRing = [&](int32_t y) noexcept {
        Sum* out = ringRow(y) + (int64_t(sx) - r);
        const uint32_t* in = base + int64_t(y) * stride + (sx - r);
#if defined(OC_BLEND_AVX2)
        if constexpr (kRing) {
            if (blend::avx2::Available()) {
                avx2::PixelSums(Words(out), in, ringWidth);
                return;
            }
        }
#endif
        for (int64_t i = 0; i < ringWidth; ++i) out[i] = Sum::Of(in[i]);
    };
    auto at = [&](int32_t x, int32_t y) noexcept {
        if constexpr (kRing)
            return ringRow(y)[x];
        else
            return Sum::Of(base[int64_t(y) * stride + x]);
    };
    auto segment = [&](int32_t x, int32_t y, int32_t ax, int32_t ay) noexcept {
        Sum s;
        for (int32_t t = 0; t <= r; ++t) s.Add(at(x + ax * t, y + ay * t));
        return s;
    };

    const int32_t keys = w - 1;         // rim segments per row
    const int32_t rightTip = sx + 1 + r;  // key of slot 0 of the right-tip arrays
    const int32_t leftTip = sx - r;       // key of slot 0 of the left-tip arrays
    // The first diamond of the current row: its cone sum, its left and right
    // halves (u <= 0, u >= 0) and its upper and lower halves (v <= 0, v >= 0).
    Sum first, startRight, startLeft, upper, lower;
    for (int32_t j = 0; j < h; ++j) {
        const int32_t cy = sy + j;
        Sum* const upLeft = upLeftStore + (h - 1 - j);
        Sum* const downLeft = downLeftStore + j;
        Sum* const upRight = upRightStore + j;
        Sum* const downRight = downRightStore + (h - 1 - j);
        if constexpr (kRing) {
            if (j == 0)
                for (int32_t v = -r; v <= r; ++v) fillRing(cy + v);
            else
                fillRing(cy + r);  // over row cy - r - 2, read no more
        }
        if (j == 0) {
            for (int32_t i = 0; i < w; ++i) {
                Sum s;
                for (int32_t v = -r; v <= r; ++v) s.Add(at(sx + i, cy + v));
                col[i] = s;
            }
            for (int32_t i = 0; i < keys; ++i) {
                upLeft[i] = segment(rightTip + i, cy, -1, -1);
                downLeft[i] = segment(rightTip + i, cy, -1, 1);
                upRight[i] = segment(leftTip + i, cy, 1, -1);
                downRight[i] = segment(leftTip + i, cy, 1, 1);
            }
        } else if constexpr (kRing) {
            // The same steps as below, on whole rows of the ring.
            AddSub(col, ringRow(cy + r) + sx, ringRow(cy - r - 1) + sx, w);
            if (keys > 0) {
                AddSub(upLeft + 1, ringRow(cy) + (rightTip + 1), ringRow(cy - r - 1) + (rightTip - r), keys - 1);
                AddSub(downRight + 1, ringRow(cy + r) + (leftTip + 1 + r), ringRow(cy - 1) + leftTip, keys - 1);
                AddSub(downLeft, ringRow(cy + r) + (rightTip - r), ringRow(cy - 1) + (rightTip + 1), keys - 1);
                AddSub(upRight, ringRow(cy) + leftTip, ringRow(cy - 1 - r) + (leftTip + 1 + r), keys - 1);
                upLeft[0] = segment(rightTip, cy, -1, -1);
                downRight[0] = segment(leftTip, cy, 1, 1);
                downLeft[keys - 1] = segment(rightTip + keys - 1, cy, -1, 1);
                upRight[keys - 1] = segment(leftTip + keys - 1, cy, 1, -1);
            }
        } else {
            for (int32_t i = 0; i < w; ++i) {
                col[i].Add(at(sx + i, cy + r));
                col[i].Sub(at(sx + i, cy - r - 1));
            }
            if (keys > 0) {
                for (int32_t i = 1; i < keys; ++i) {
                    const int32_t x = rightTip + i;
                    upLeft[i].Add(at(x, cy));
                    upLeft[i].Sub(at(x - r - 1, cy - r - 1));
                    const int32_t xl = leftTip + i;
                    downRight[i].Add(at(xl + r, cy + r));
                    downRight[i].Sub(at(xl - 1, cy - 1));
                }
                for (int32_t i = 0; i + 1 < keys; ++i) {
                    const int32_t x = rightTip + i;
                    downLeft[i].Add(at(x - r, cy + r));
                    downLeft[i].Sub(at(x + 1, cy - 1));
                    const int32_t xl = leftTip + i;
                    upRight[i].Add(at(xl, cy));
                    upRight[i].Sub(at(xl + 1 + r, cy - 1 - r));
                }
                // The one segment of each array that the row before did not hold.
                upLeft[0] = segment(rightTip, cy, -1, -1);
                downRight[0] = segment(leftTip, cy, 1, 1);
                downLeft[keys - 1] = segment(rightTip + keys - 1, cy, -1, 1);
                upRight[keys - 1] = segment(leftTip + keys - 1, cy, 1, -1);
            }
        }

        // The row's first diamond: summed directly on the first row, moved down
        // one row from the row before's on the others.
        if (j == 0) {
            first = Sum();
            startRight = Sum();
            startLeft = Sum();
            upper = Sum();
            lower = Sum();
            for (int32_t v = -r; v <= r; ++v) {
                const int32_t reach = r - (v < 0 ? -v : v);
                for (int32_t u = -reach; u <= reach; ++u) {
                    const Sum p = at(sx + u, cy + v);
                    first.AddWeighted(p, static_cast<uint32_t>(reach + 1 - (u < 0 ? -u : u)));
                    if (u >= 0) startRight.Add(p);
                    if (u <= 0) startLeft.Add(p);
                    if (v <= 0) upper.Add(p);
                    if (v >= 0) lower.Add(p);
                }
            }
        } else {
            const int32_t above = cy - 1;
            const Sum upperLeft = segment(sx, above - r, -1, 1);   // top tip to left tip
            const Sum upperRight = segment(sx, above - r, 1, 1);   // top tip to right tip
            const Sum lowerLeft = segment(sx, cy + r, -1, -1);     // bottom tip to left tip
            const Sum lowerRight = segment(sx, cy + r, 1, -1);     // bottom tip to right tip
            Sum rowAbove, row;
            for (int32_t u = -r; u <= r; ++u) {
                rowAbove.Add(at(sx + u, above));
                row.Add(at(sx + u, cy));
            }
            lower.Add(lowerLeft);
            lower.Add(lowerRight);
            lower.Sub(at(sx, cy + r));
            lower.Sub(rowAbove);
            first.Add(lower);
            first.Sub(upper);
            upper.Add(row);
            upper.Sub(upperLeft);
            upper.Sub(upperRight);
            upper.Add(at(sx, above - r));
            startRight.Add(lowerRight);
            startRight.Sub(upperRight);
            startLeft.Add(lowerLeft);
            startLeft.Sub(upperLeft);
        }
        // Along the row: with the right half's step X(i) = right(i + 1) -
        // right(i) = upLeft[i] + downLeft[i] - at(x + 1 + r) - col[i] and the
        // left half's Y(i) = col[i + 1] - upRight[i] - downRight[i] +
        // at(x - r), the cone's step Z(i) = right(i + 1) - left(i) moves by
        // Z(i + 1) - Z(i) = X(i + 1) - Y(i). Those second differences hold no
        // carried sum, so they are made for the whole row at once (two
        // centres a vector step where the processor has AVX2), leaving two
        // additions a centre to the running sums.
        Sum cone = first;
        cones[0] = cone;
        if (w > 1) {
            const int32_t last = w - 2;  // steps[0 .. last - 1]
            bool made = false;
#if defined(OC_BLEND_AVX2)
            if constexpr (kRing) {
                if (blend::avx2::Available()) {
                    const uint32_t* const row = Words(ringRow(cy));
                    const avx2::SecondDifferences terms{Words(upLeft + 1), Words(downLeft + 1), Words(upRight),
                                                        Words(downRight), Words(col + 1),
                                                        row + kWordsPerSum<Sum> * (int64_t(sx) + 2 + r),
                                                        row + kWordsPerSum<Sum> * (int64_t(sx) - r)};
                    avx2::SecondDifferenceWords(Words(steps), terms, int64_t(last) * kWordsPerSum<Sum>);
                    made = true;
                }
            }
#endif
            if (!made) {
                for (int32_t i = 0; i < last; ++i) {
                    Sum d = upLeft[i + 1];
                    d.Add(downLeft[i + 1]);
                    d.Add(upRight[i]);
                    d.Add(downRight[i]);
                    d.Sub(col[i + 1]);
                    d.Sub(col[i + 1]);
                    d.Sub(at(sx + i + 2 + r, cy));
                    d.Sub(at(sx + i - r, cy));
                    steps[i] = d;
                }
            }
            Sum step = startRight;  // Z(0) = right(0) + X(0) - left(0)
            step.Add(upLeft[0]);
            step.Add(downLeft[0]);
            step.Sub(at(sx + 1 + r, cy));
            step.Sub(col[0]);
            step.Sub(startLeft);
            for (int32_t i = 1;; ++i) {
                cone.Add(step);
                cones[i] = cone;
                if (i > last) break;
                step.Add(steps[i - 1]);
            }
        }
        const uint32_t* centre = base + int64_t(cy) * stride + sx;
        uint32_t* out = dst.PixelAt(dx, dy + j);
        int32_t done = 0;
#if defined(OC_BLEND_AVX2)
        if (blend::avx2::Available()) {
            if constexpr (K == BlurKind::kAlpha)
                done = avx2::AlphaRow(out, centre, reinterpret_cast<const uint32_t*>(cones), w, invNorm, low, high);
            else if constexpr (K == BlurKind::kAll)
                done = avx2::AllRow(out, centre, reinterpret_cast<const uint64_t*>(cones), w, invNorm, low, high);
            else
                done = avx2::ColourRow(out, centre, reinterpret_cast<const uint64_t*>(cones), w, low, high);
        }
#endif
        for (int32_t i = done; i < w; ++i) out[i] = BlurResult<K, kRanged>(out[i], centre[i], cones[i], norm, low, high);
    }
}

template <BlurKind K>
void BlurFromSource(CSprite& dst, int32_t dx, int32_t dy, const CSprite& src, int32_t sx, int32_t sy, int32_t w,
                    int32_t h, int32_t r, uint8_t lo, uint8_t hi, bool ranged) {
    if (!dst.HasImage() || !src.HasImage() || &dst == &src) return;
    dst.ClipBlit(dx, dy, src, sx, sy, w, h);
    if (w <= 0 || h <= 0) return;
    if (static_cast<uint32_t>(r - 1) > 44u) return;
    if (!TrimToReach(src, dx, dy, sx, sy, w, h, r)) return;
    if (ranged && !(lo == 0 && hi == 255))
        BlurRegion<K, true>(dst, dx, dy, src, sx, sy, w, h, r, lo, hi);
    else
        BlurRegion<K, false>(dst, dx, dy, src, sx, sy, w, h, r, 0, 255);
}

template <BlurKind K>
bool BlurInPlace(CSprite& s, int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, uint8_t lo, uint8_t hi) {
    if (!s.HasImage() || s.ClipRect(x, y, w, h) == 0 || h <= 0) return true;
    if (static_cast<uint32_t>(r - 1) > 44u || !IsRasterReady()) return true;
    CSprite* const work = PaddedWorkCopy(s, x, y, w, h, r);
    if (work == nullptr) return false;
    BlurFromSource<K>(s, x, y, *work, r, r, w, h, r, lo, hi, true);
    return true;
}

}  // namespace

// work (0, 0, pw, ph) := the sprite's pixels from (ox, oy), each coordinate
// clamped to the sprite's image.
static void CopyClampedToWork(CSprite& work, const CSprite& s, int32_t ox, int32_t oy, int32_t pw, int32_t ph) {
    const int64_t width = s.GetWidth(), height = s.GetHeight();
    const int64_t left = std::clamp<int64_t>(-int64_t(ox), 0, pw);
    const int64_t end = std::clamp<int64_t>(width - ox, left, pw);
    for (int32_t j = 0; j < ph; ++j) {
        const int64_t row = std::clamp<int64_t>(int64_t(oy) + j, 0, height - 1);
        const uint32_t* in = s.PixelAt(0, static_cast<int32_t>(row));
        uint32_t* out = work.PixelAt(0, j);
        std::fill(out, out + left, in[0]);
        if (end > left) std::memcpy(out + left, in + (ox + left), static_cast<size_t>(end - left) * 4);
        std::fill(out + end, out + pw, in[width - 1]);
    }
}

CSprite* blur_support::PaddedWorkCopy(const CSprite& s, int32_t x, int32_t y, int32_t w, int32_t h, int32_t reach) {
    CSprite& work = CurrentRasterWorkspace().WorkSprite();
    if (&work == &s) return nullptr;  // it cannot hold its own padded copy
    const int64_t pw = int64_t(w) + 2 * int64_t(reach) + 1, ph = int64_t(h) + 2 * int64_t(reach) + 1;
    if (pw > INT32_MAX || ph > INT32_MAX) return nullptr;
    if (work.GetWidth() < pw || work.GetHeight() < ph) {
        if (!work.ResizeUncleared(static_cast<int32_t>(pw), static_cast<int32_t>(ph))) return nullptr;
    }
    CopyClampedToWork(work, s, x - reach, y - reach, static_cast<int32_t>(pw), static_cast<int32_t>(ph));
    return &work;
}

bool CSprite::Blur(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, uint8_t lo, uint8_t hi) {
    return BlurInPlace<BlurKind::kAll>(*this, x, y, w, h, r, lo, hi);
}
bool CSprite::BlurA(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, uint8_t lo, uint8_t hi) {
    return BlurInPlace<BlurKind::kAlpha>(*this, x, y, w, h, r, lo, hi);
}
bool CSprite::BlurC(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, uint8_t lo, uint8_t hi) {
    return BlurInPlace<BlurKind::kColour>(*this, x, y, w, h, r, lo, hi);
}

void CSprite::BlurFrom(int32_t dx, int32_t dy, const CSprite& source, int32_t sx, int32_t sy, int32_t w, int32_t h,
                       int32_t r, uint8_t lo, uint8_t hi) {
    BlurFromSource<BlurKind::kAll>(*this, dx, dy, source, sx, sy, w, h, r, lo, hi, true);
}
void CSprite::BlurAFrom(int32_t dx, int32_t dy, const CSprite& source, int32_t sx, int32_t sy, int32_t w, int32_t h,
                        int32_t r, uint8_t lo, uint8_t hi) {
    BlurFromSource<BlurKind::kAlpha>(*this, dx, dy, source, sx, sy, w, h, r, lo, hi, true);
}
void CSprite::BlurCFrom(int32_t dx, int32_t dy, const CSprite& source, int32_t sx, int32_t sy, int32_t w, int32_t h,
                        int32_t r, uint8_t lo, uint8_t hi) {
    BlurFromSource<BlurKind::kColour>(*this, dx, dy, source, sx, sy, w, h, r, lo, hi, true);
}
void CSprite::BlurFullRange(int32_t dx, int32_t dy, const CSprite& source, int32_t sx, int32_t sy, int32_t w,
                            int32_t h, int32_t r) {
    BlurFromSource<BlurKind::kAll>(*this, dx, dy, source, sx, sy, w, h, r, 0, 255, false);
}
void CSprite::BlurAFullRange(int32_t dx, int32_t dy, const CSprite& source, int32_t sx, int32_t sy, int32_t w,
                             int32_t h, int32_t r) {
    BlurFromSource<BlurKind::kAlpha>(*this, dx, dy, source, sx, sy, w, h, r, 0, 255, false);
}
void CSprite::BlurCFullRange(int32_t dx, int32_t dy, const CSprite& source, int32_t sx, int32_t sy, int32_t w,
                             int32_t h, int32_t r) {
    BlurFromSource<BlurKind::kColour>(*this, dx, dy, source, sx, sy, w, h, r, 0, 255, false);
}
