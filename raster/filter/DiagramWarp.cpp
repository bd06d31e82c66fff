// Path-guided warps: a picture bent into the region between the four sides of
// a vector path.
//
// The sides are sampled at equal arc-length steps and blended into a Coons
// patch (raster/diagram/WarpPath.cpp): with m cells along sides 2 and 4 and o
// along sides 1 and 3, mesh point (i, j) is
//   M(i, j) = column[i].point + j column[i].step + row[j].point + i row[j].step,
// which passes through all four sides. The mesh is walked row by row (j outer,
// i inner); the column term is formed per point, the row term is carried along
// the row by one addition per cell, and each point is cut to whole sixteenths
// of a pixel once, so two neighbouring cells share their corners exactly and
// the quadrilateral fill leaves no gap between them.
//
// What a cell holds is the member's business: a source pixel (one per cell,
// or the one under the source mesh's matching point), or the source position
// itself as a replacement-map pixel. Cells are filled flat, unblended.
//
// Mesh density. The single-path warps take their cell counts from a source
// rectangle and so never exceed the picture they copy. The two-path warps take
// theirs from the lengths of the paths' sides, about one cell per pixel (2^k
// per pixel for the maps); a path may describe sides up to 2^28 pixels long
// whatever the canvas, so the counts are held to a limit that follows the
// sprites involved (DiagramWarp.h). The single-path map takes its counts from
// a source rectangle with no right or bottom limit, so one wider or taller
// than a map can name (or than twice the canvas, when that is more) is
// refused. Every corner is cut to the 32-bit range
// before it becomes an integer, since the blend of four in-range sides can
// leave it.
#include "raster/filter/DiagramWarp.h"

#include <algorithm>
#include <cstdint>

#include "raster/diagram/WarpPath.h"
#include "raster/surface/shape/DiagramInfo.h"
#include "raster/surface/sprite/RasterWorkspace.h"
#include "raster/surface/sprite/Sprite.h"

namespace {

constexpr uint32_t kMapCoordinateRange = 8192;  // whole pixels a map pixel can name

// Truncation toward zero into the 32-bit range, saturating (not a number: 0).
inline int32_t TruncateToInt32(double v) noexcept {
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    if (!(v == v)) return 0;
    return static_cast<int32_t>(v);
}

// A cell count: the integer part of v held to 0 .. limit.
inline uint32_t CellCount(double v, uint32_t limit) noexcept {
    if (!(v >= 0)) return 0;
    if (v >= limit) return limit;
    return static_cast<uint32_t>(v);
}

// The precision of a map: 0, 1 or 2 fraction bits; any other value is 2.
inline uint32_t MapPrecision(int32_t precision) noexcept {
    return static_cast<uint32_t>(precision) > 2 ? 2u : static_cast<uint32_t>(precision);
}

// Sets the clip rectangle for the cells and puts the caller's back on leaving.
class ClipScope {
public:
    ClipScope(CSprite& sprite, int32_t x, int32_t y, int32_t w, int32_t h) noexcept
        : m_sprite(sprite),
          m_left(sprite.GetClipLeft()),
          m_top(sprite.GetClipTop()),
          m_right(sprite.GetClipRight()),
          m_bottom(sprite.GetClipBottom()) {
        sprite.SetClipRect(x, y, x + w, y + h);
    }
    ~ClipScope() { m_sprite.SetClipRect(m_left, m_top, m_right, m_bottom); }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    CSprite& m_sprite;
    int32_t m_left, m_top, m_right, m_bottom;
};

// Walks the points of one mesh row: Begin(j), then At() and Next() for
// i = 0, 1, ... in turn.
class MeshRow {
public:
    explicit MeshRow(const WarpPathPatch& patch) noexcept
        : m_columns(patch.columns.GetIndex()), m_rows(patch.rows.GetIndex()) {}

    void Begin(uint32_t j) noexcept {
        const double* r = *m_rows[j];
        m_j = j;
        m_x = r[0];
        m_y = r[1];
        m_dx = r[2];
        m_dy = r[3];
        m_i = 0;
    }
    // M(i, j) for the current i.
    void At(double& x, double& y) const noexcept {
        const double* c = *m_columns[m_i];
        x = (c[0] + m_j * c[2]) + m_x;
        y = (c[1] + m_j * c[3]) + m_y;
    }
    void Next() noexcept {
        m_x += m_dx;
        m_y += m_dy;
        ++m_i;
    }

private:
    const double (*const* m_columns)[4];
    const double (*const* m_rows)[4];
    double m_j = 0;
    double m_x = 0, m_y = 0, m_dx = 0, m_dy = 0;
    uint32_t m_i = 0;
};

struct FixedPoint {
    int32_t x, y;
};

inline FixedPoint Fixed(const MeshRow& row) noexcept {
    double x, y;
    row.At(x, y);
    return {TruncateToInt32(x), TruncateToInt32(y)};
}

// Fills the m x o cells of the patch's mesh: cell (i, j), corners M(i, j),
// M(i, j + 1), M(i + 1, j + 1), M(i + 1, j), gets the value that
// cells.Cell(i, value) gives, after cells.BeginRow(j); Cell is called for
// every i of a row in order, also for the cells it skips (returning false).
template <class Cells>
void FillMesh(CSprite& target, const WarpPathPatch& patch, uint32_t m, uint32_t o, Cells& cells) {
    MeshRow upper(patch), lower(patch);
    for (uint32_t j = 0; j < o; ++j) {
        upper.Begin(j);
        lower.Begin(j + 1);
        cells.BeginRow(j);
        FixedPoint a = Fixed(upper), b = Fixed(lower);
        for (uint32_t i = 0; i < m; ++i) {
            upper.Next();
            lower.Next();
            const FixedPoint c = Fixed(lower), d = Fixed(upper);
            uint32_t value;
            if (cells.Cell(i, value)) target.FillQuadFixed(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y, value);
            a = d;
            b = c;
        }
    }
}

// The source mesh of the two-path warps, read point by point alongside the
// destination's cells: the source point of cell (i, j) is M(i, j), its
// coordinates cut to whole sixteenths and read as unsigned (so that anything
// left of or above 0 lies far beyond every picture and every map range).
class SourcePoints {
public:
    explicit SourcePoints(const WarpPathPatch& patch) noexcept : m_row(patch) {}
    void BeginRow(uint32_t j) noexcept { m_row.Begin(j); }
    // The point of the next cell, in sixteenths.
    void Take(uint32_t& x, uint32_t& y) noexcept {
        const FixedPoint p = Fixed(m_row);
        m_row.Next();
        x = static_cast<uint32_t>(p.x);
        y = static_cast<uint32_t>(p.y);
    }

private:
    MeshRow m_row;
};

// Cells of DiagramTransform: source pixel (i, j) of the clipped rectangle.
struct SourceRectCells {
    const CSprite& source;
    int32_t sx, sy;
    const uint32_t* row = nullptr;
    void BeginRow(uint32_t j) noexcept { row = source.PixelAt(sx, sy + static_cast<int32_t>(j)); }
    bool Cell(uint32_t i, uint32_t& value) const noexcept {
        value = row[i];
        return true;
    }
};

// Cells of DiagramTransform2: the source pixel under the source mesh point,
// when there is one.
struct SourceMeshCells {
    const CSprite& source;
    SourcePoints points;
    void BeginRow(uint32_t j) noexcept { points.BeginRow(j); }
    bool Cell(uint32_t, uint32_t& value) noexcept {
        uint32_t x, y;
        points.Take(x, y);
        x >>= 4;
        y >>= 4;
        if (x >= static_cast<uint32_t>(source.GetWidth()) || y >= static_cast<uint32_t>(source.GetHeight()))
            return false;
        value = *source.PixelAt(static_cast<int32_t>(x), static_cast<int32_t>(y));
        return true;
    }
};

// Cells of DiagramTransformToMap: the position (x0 + i, y0 + j), in 1 / 2^k
// pixel.
struct MapRectCells {
    uint64_t x0, y0;
    uint32_t k;
    uint64_t y = 0;
    void BeginRow(uint32_t j) noexcept { y = y0 + j; }
    bool Cell(uint32_t i, uint32_t& value) const noexcept {
        value = EncodeReplacementPoint(x0 + i, y, k);
        return true;
    }
};

// Cells of DiagramTransform2ToMap: the source mesh point, in 1 / 2^k pixel.
struct MapMeshCells {
    SourcePoints points;
    uint32_t k;
    void BeginRow(uint32_t j) noexcept { points.BeginRow(j); }
    bool Cell(uint32_t, uint32_t& value) noexcept {
        uint32_t x, y;
        points.Take(x, y);
        value = EncodeReplacementPoint(x >> (4 - k), y >> (4 - k), k);
        return true;
    }
};

// Cell counts of the two-path warps: one cell per `step` sixteenths of the
// longest sides 2 and 4 (m) and 1 and 3 (o) of both paths, held to `limit`.
void TwoPathCellCounts(const WarpPathPatch& a, const WarpPathPatch& b, double step, uint32_t limit, uint32_t& m,
                       uint32_t& o) noexcept {
    const double across = std::max({a.length2, a.length4, b.length2, b.length4});
    const double along = std::max({a.length1, a.length3, b.length1, b.length3});
    m = CellCount((across + 0.999999) / step, limit);
    o = CellCount((along + 0.999999) / step, limit);
}

}  // namespace

uint32_t WarpMeshLimit(const CSprite& destination, const CSprite& source) noexcept {
    const int64_t side =
        std::max({destination.GetWidth(), destination.GetHeight(), source.GetWidth(), source.GetHeight(), 1});
    return static_cast<uint32_t>(std::min<int64_t>(2 * side, UINT32_MAX - 1));
}

uint32_t WarpMapMeshLimit(const CSprite& destination, uint32_t k) noexcept {
    const int64_t side = std::max({destination.GetWidth(), destination.GetHeight(), 1});
    return static_cast<uint32_t>(std::min<int64_t>((2 * side) << k, UINT32_MAX - 1));
}

uint32_t WarpMapSourceLimit(const CSprite& destination) noexcept {
    const int64_t side = std::max(destination.GetWidth(), destination.GetHeight());
    return static_cast<uint32_t>(std::clamp<int64_t>(2 * side, kMapCoordinateRange, UINT32_MAX >> 3));
}

bool CSprite::DiagramTransform(int32_t x, int32_t y, int32_t width, int32_t height, DiagramInfo& path,
                               const CSprite& source, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
    if (ClipRect(x, y, width, height) == 0) return false;
    if (source.ClipRect(sx, sy, sw, sh) == 0) return false;
    WarpPathPatch& patch = CurrentRasterWorkspace().WarpTarget();
    const uint32_t m = static_cast<uint32_t>(sw), o = static_cast<uint32_t>(sh);
    if (!BuildDiagramSegments(patch, path)) return false;
    ResampleWarpPath(patch, path, m, o);

    const ClipScope clip(*this, x, y, width, height);
    SourceRectCells cells{source, sx, sy};
    FillMesh(*this, patch, m, o, cells);
    return true;
}

bool CSprite::DiagramTransform2(int32_t x, int32_t y, int32_t width, int32_t height, DiagramInfo& path,
                                const CSprite& source, DiagramInfo& sourcePath) {
    if (ClipRect(x, y, width, height) == 0) return false;
    CRasterWorkspace& workspace = CurrentRasterWorkspace();
    WarpPathPatch& target = workspace.WarpTarget();
    WarpPathPatch& from = workspace.WarpSource();
    if (!BuildDiagramSegments(target, path) || !BuildDiagramSegments(from, sourcePath)) return false;
    uint32_t m, o;
    TwoPathCellCounts(target, from, 16.0, WarpMeshLimit(*this, source), m, o);
    if (m == 0 || o == 0) return true;
    ResampleWarpPath(target, path, m, o);
    ResampleWarpPath(from, sourcePath, m, o);

    const ClipScope clip(*this, x, y, width, height);
    SourceMeshCells cells{source, SourcePoints(from)};
    FillMesh(*this, target, m, o, cells);
    return true;
}

bool CSprite::DiagramTransformToMap(int32_t x, int32_t y, int32_t width, int32_t height, DiagramInfo& path,
                                    int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t precision) {
    const int32_t clippedWidth = ClipRect(x, y, width, height);
    const uint32_t k = MapPrecision(precision);
    // The source rectangle is cut at 0 only; its far edges may lie anywhere.
    int64_t left = sx, top = sy, w = sw, h = sh;
    if (left < 0) {
        w += left;
        left = 0;
    }
    if (top < 0) {
        h += top;
        top = 0;
    }
    const int64_t m = w << k, o = h << k;
    if (m <= 0 || o <= 0 || clippedWidth == 0) return false;
    const int64_t limit = WarpMapSourceLimit(*this);
    if (w > limit || h > limit) return false;

    WarpPathPatch& patch = CurrentRasterWorkspace().WarpTarget();
    if (!BuildDiagramSegments(patch, path)) return false;
    ResampleWarpPath(patch, path, static_cast<uint32_t>(m), static_cast<uint32_t>(o));

    const ClipScope clip(*this, x, y, width, height);
    MapRectCells cells{static_cast<uint64_t>(left) << k, static_cast<uint64_t>(top) << k, k};
    FillMesh(*this, patch, static_cast<uint32_t>(m), static_cast<uint32_t>(o), cells);
    return true;
}

bool CSprite::DiagramTransform2ToMap(int32_t x, int32_t y, int32_t width, int32_t height, DiagramInfo& path,
                                     DiagramInfo& sourcePath, int32_t precision) {
    if (ClipRect(x, y, width, height) == 0) return false;
    const uint32_t k = MapPrecision(precision);
    CRasterWorkspace& workspace = CurrentRasterWorkspace();
    WarpPathPatch& target = workspace.WarpTarget();
    WarpPathPatch& from = workspace.WarpSource();
    if (!BuildDiagramSegments(target, path) || !BuildDiagramSegments(from, sourcePath)) return false;
    uint32_t m, o;
    TwoPathCellCounts(target, from, double(16 >> k), WarpMapMeshLimit(*this, k), m, o);
    if (m == 0 || o == 0) return true;
    ResampleWarpPath(target, path, m, o);
    ResampleWarpPath(from, sourcePath, m, o);

    const ClipScope clip(*this, x, y, width, height);
    MapMeshCells cells{SourcePoints(from), k};
    FillMesh(*this, target, m, o, cells);
    return true;
}
