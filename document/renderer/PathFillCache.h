#pragma once
// The coverage of the path kinds' fills (DiagramA, Diagram), kept from one
// render to the next in the render context the document keeps, so that a path
// that has not changed since it was last filled is only laid onto the canvas
// again: its outline is neither prepared nor scanned. An edit of one factor
// redraws every factor after it; without this each of them would be scanned
// again for the same coverage.
//
// An entry belongs to the factor (and level) that filled it and holds the
// outline's own points, the canvas rectangle after clipping and the canvas
// stride it was recorded for; it is used only when all of them are equal to
// the fill's (a hash first, then a full compare), whatever changed the
// factor. When the entry also shows that the factor's outline record still
// holds what was built from the same path at the same scales, the outline is
// not even built again. A changed factor records over its own entry. Entries
// not used for
// kStaleFills fills (of factors that are gone, or no longer drawn) are
// dropped, and the whole stays below kMaxBytes, the least recently used
// going first.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "document/model/QDXFactor.h"
#include "foundation/strings/Str.h"
#include "raster/diagram/DiagramCoverage.h"
#include "raster/surface/shape/DiagramInfo.h"
#include "raster/surface/sprite/Sprite.h"

class PathFillCache {
public:
    static constexpr size_t kMaxBytes = size_t{64} << 20;
    static constexpr uint64_t kStaleFills = uint64_t{1} << 16;

    explicit PathFillCache(size_t maxBytes = kMaxBytes) noexcept : m_maxBytes(maxBytes) {}

    // A path factor's draw (kinds 1 and 101): BuildDiagram at the scales, then
    // FillAlpha (alpha) or FillPlain over the whole canvas; false, with
    // BuildDiagram's message, when the path cannot be read. filled receives
    // the fill's result (false when the raster library is not started: then
    // only the outline is built).
    bool DrawPath(QDXFactor& factor, double scaleX, double scaleY, double scaleThickness, CSprite& canvas,
                  int32_t level, bool alpha, uint32_t colour, uint8_t opacity, CStr_base<64>* errorText,
                  bool& filled);

    // The fills of diagram_fill::FillAtLevel with the alpha and plain tables
    // over the whole canvas (false without drawing for a level not in them or
    // before the raster library starts), the coverage taken from owner's entry
    // when it matches, else recorded into it. The outline's refusal is set as
    // the fill sets it.
    bool FillAlpha(const void* owner, CSprite& canvas, int32_t level, DiagramInfo& outline, uint8_t opacity);
    bool FillPlain(const void* owner, CSprite& canvas, int32_t level, DiagramInfo& outline, uint32_t colour,
                   uint8_t opacity);

    size_t Bytes() const noexcept { return m_bytes; }
    // The fills laid from an entry, and of those the draws whose outline was
    // not built again.
    uint64_t Replays() const noexcept { return m_replays; }
    uint64_t BuildsSkipped() const noexcept { return m_buildsSkipped; }
    size_t Entries() const noexcept { return m_entries.size(); }
    void Clear() noexcept;

private:
    // What a fill reads of an outline element, and its enabled mark (which
    // only a skipped build needs).
    struct Point {
        uint32_t type;
        int32_t x, y, x2, y2;
        uint8_t flag, enabled;
        bool operator==(const Point&) const = default;
    };
    // What a path factor's outline is built from.
    struct Source {
        uint32_t kind = 0;
        int32_t x1 = 0, y1 = 0;
        uint64_t scaleX = 0, scaleY = 0;  // the bits of the scales
        std::vector<QDXPath> nodes;
    };
    struct Slot {
        const void* owner;
        int32_t level;
        bool operator==(const Slot&) const = default;
    };
    struct SlotHash {
        size_t operator()(const Slot& s) const noexcept;
    };
    struct Entry {
        uint64_t hash = 0;
        int32_t rect[5] = {};  // x, y, w, h after clipping, stride
        std::vector<Point> points;
        DiagramCoverage coverage;
        uint64_t lastUse = 0;
        size_t bytes = 0;
        // The path the points were built from, when a path factor's draw
        // recorded them (built false otherwise).
        bool built = false;
        Source source;
    };

    // The coverage of the fill (from the entry or recorded), or null when it
    // is not to be drawn through a replay (nothing left after clipping, a
    // level not in the tables).
    const DiagramCoverage* Coverage(const void* owner, CSprite& canvas, int32_t level, DiagramInfo& outline);
    void Trim(const Entry* keep);
    // The clipped rectangle and stride of a fill over the whole canvas; false
    // when nothing is left.
    static bool FillRect(const CSprite& canvas, int32_t (&rect)[5]);
    static size_t BytesOf(const Entry& entry) noexcept;
    // True when the entry holds this factor's outline as BuildDiagram at these
    // scales would make it, and the factor's outline record holds it too.
    static bool HoldsBuilt(const Entry& entry, QDXFactor& factor, const Source& source);
    static void SourceOf(const QDXFactor& factor, double scaleX, double scaleY, Source& source);
    void Replay(const DiagramCoverage& coverage, CSprite& canvas, bool alpha, uint32_t colour, uint8_t opacity);

    std::unordered_map<Slot, Entry, SlotHash> m_entries;
    std::vector<Point> m_points;   // the outline being looked up
    DiagramCoverage m_oversized;   // a fill too large to keep
    Source m_source;               // the path being looked up
    size_t m_maxBytes;
    uint64_t m_tick = 0;
    uint64_t m_replays = 0;
    uint64_t m_buildsSkipped = 0;
    size_t m_bytes = 0;
};
