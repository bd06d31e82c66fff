/*
 * Keeps the recorded coverage of outline fills, one entry per owner and level, so that an
 * unchanged outline is laid onto the canvas again instead of being scanned. Coverage fingerprints
 * the level, the clipped rectangle with its stride and every outline point, then checks the slot's
 * entry by hash, rectangle and points. It replays a match and records over the entry otherwise.
 * DrawPath also skips BuildDiagram when the entry remembers the same path at the same scales and
 * the factor's outline record still matches. Trim drops stale entries, then the least recently
 * used by m_tick, sparing the entry just used.
 */
#include "document/renderer/PathFillCache.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "foundation/maps/KeyIntern.h"
#include "raster/diagram/DiagramFillTable.h"
#include "raster/surface/sprite/RasterLibrary.h"

namespace {

// Only these fields of a node are compared; HoldsBuilt treats nodes equal in them as the same
// path.
bool SameNode(const QDXPath& a, const QDXPath& b) noexcept {
    return a.X == b.X && a.Y == b.Y && a.Type == b.Type && a.X2 == b.X2 && a.Y2 == b.Y2 &&
           a.CurveFlag == b.CurveFlag && a.Enabled == b.Enabled;
}

}  // namespace

size_t PathFillCache::SlotHash::operator()(const Slot& s) const noexcept {
    // Owner pointer and level together pick the slot, so one factor filled at two levels holds two
    // entries.
    return static_cast<size_t>(detail::HashMix(reinterpret_cast<uintptr_t>(s.owner), static_cast<uint32_t>(s.level)));
}

void PathFillCache::Clear() noexcept {
    m_entries.clear();
    m_bytes = 0;
}

// The stride is kept in rect[4], so a canvas of equal size but another stride never matches an
// entry.
bool PathFillCache::FillRect(const CSprite& canvas, int32_t (&rect)[5]) {
    rect[0] = 0;
    rect[1] = 0;
    rect[2] = canvas.GetWidth();
    rect[3] = canvas.GetHeight();
    rect[4] = canvas.GetStride();
    return canvas.ClipRect(rect[0], rect[1], rect[2], rect[3]) != 0;
}

// Capacities rather than sizes are counted, so the budget follows the memory the entry actually
// holds.
size_t PathFillCache::BytesOf(const Entry& entry) noexcept {
    return sizeof(Entry) + entry.points.capacity() * sizeof(Point) + entry.coverage.Bytes() +
           entry.source.nodes.capacity() * sizeof(QDXPath);
}

const DiagramCoverage* PathFillCache::Coverage(const void* owner, CSprite& canvas, int32_t level,
                                               DiagramInfo& outline) {
    // A null return sends FillAlpha and FillPlain to an uncached FillAtLevel.
    if (diagram_fill::LevelSlot(level) < 0 || !IsRasterReady()) return nullptr;
    int32_t rect[5];
    if (!FillRect(canvas, rect)) return nullptr;

    const uint32_t count = outline.GetCount();
    // m_points is reused between look-ups; resizing keeps its largest capacity.
    m_points.resize(count);
    uint64_t hash = detail::HashMix(0, static_cast<uint32_t>(level));
    for (const int32_t v : rect) hash = detail::HashMix(hash, static_cast<uint32_t>(v));
    for (uint32_t i = 0; i < count; ++i) {
        const DiagramInfoFactor& e = *outline.elements.GetAt(i);
        const Point p{e.Type, e.X, e.Y, e.X2, e.Y2, e.CurveFlag, e.Enabled};
        m_points[i] = p;
        // Each point is folded in as three 64-bit words, for example its type in the high half xor
        // x in the low half.
        hash = detail::HashMix(hash, (uint64_t{p.type} << 32) ^ static_cast<uint32_t>(p.x));
        hash = detail::HashMix(hash, (uint64_t{static_cast<uint32_t>(p.y)} << 32) ^ static_cast<uint32_t>(p.x2));
        hash = detail::HashMix(hash, (uint64_t{static_cast<uint32_t>(p.y2)} << 32) ^ (uint32_t{p.flag} << 8) ^ p.enabled);
    }

    ++m_tick;
    // A first look-up adds an empty entry; added is then true, so it is always recorded below.
    auto [it, added] = m_entries.try_emplace(Slot{owner, level});
    Entry& entry = it->second;
    // The hash only rejects quickly; rectangle and points are compared in full, so a hash
    // collision cannot replay another outline's coverage.
    if (!added && entry.hash == hash && std::equal(rect, rect + 5, entry.rect) && entry.points == m_points) {
        entry.lastUse = m_tick;
        ++m_replays;
        // The outline gets the refusal the recording fill set, as if the fill had run.
        outline.SetRefusedElement(entry.coverage.refused);
        return &entry.coverage;
    }

    // Recorded into the slot, reusing what it held.
    m_bytes -= entry.bytes;
    diagram_coverage::Record(canvas, level, rect[0], rect[1], rect[2], rect[3], outline, entry.coverage);
    entry.hash = hash;
    std::copy(rect, rect + 5, entry.rect);
    // Copied, not swapped: the look-up's buffer keeps the capacity of the
    // largest outline looked up, which this entry must not carry.
    entry.points.assign(m_points.begin(), m_points.end());
    if (entry.points.capacity() > 2 * entry.points.size()) entry.points.shrink_to_fit();
    entry.lastUse = m_tick;
    // These points came from any outline, not a known path; DrawPath sets built after its own
    // fill.
    entry.built = false;
    entry.bytes = BytesOf(entry);
    // With the default 64 MiB budget, an entry over 16 MiB is not kept: its coverage moves into
    // m_oversized and the entry is erased. m_bytes stays right because the entry's old size was
    // already subtracted.
    if (entry.bytes > m_maxBytes / 4) {
        std::swap(m_oversized, entry.coverage);
        m_entries.erase(it);
        return &m_oversized;
    }
    m_bytes += entry.bytes;
    Trim(&entry);
    return &entry.coverage;
}

// For example, with lastUse 10 an entry goes once m_tick passes 65546. The size pass scans for the
// smallest lastUse on every eviction and stops when only keep is left.
void PathFillCache::Trim(const Entry* keep) {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (&it->second != keep && it->second.lastUse + kStaleFills < m_tick) {
            m_bytes -= it->second.bytes;
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    while (m_bytes > m_maxBytes) {
        auto oldest = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (&it->second != keep && (oldest == m_entries.end() || it->second.lastUse < oldest->second.lastUse))
                oldest = it;
        if (oldest == m_entries.end()) break;
        m_bytes -= oldest->second.bytes;
        m_entries.erase(oldest);
    }
}

void PathFillCache::Replay(const DiagramCoverage& coverage, CSprite& canvas, bool alpha, uint32_t colour,
                           uint8_t opacity) {
    // An empty coverage leaves the canvas untouched.
    if (!coverage.filled) return;
    if (alpha)
        diagram_coverage::ReplayAlpha(coverage, canvas, opacity);
    else
        diagram_coverage::ReplayPlain(coverage, canvas, colour, opacity);
}

bool PathFillCache::FillAlpha(const void* owner, CSprite& canvas, int32_t level, DiagramInfo& outline,
                              uint8_t opacity) {
    const DiagramCoverage* coverage = Coverage(owner, canvas, level, outline);
    // The uncached fill gives the same pixels and result as a replay would.
    if (coverage == nullptr)
        return diagram_fill::FillAtLevel(diagram_fill::kAlpha, canvas, level, 0, 0, canvas.GetWidth(),
                                         canvas.GetHeight(), outline, opacity);
    Replay(*coverage, canvas, true, 0, opacity);
    return coverage->filled;
}

bool PathFillCache::FillPlain(const void* owner, CSprite& canvas, int32_t level, DiagramInfo& outline,
                              uint32_t colour, uint8_t opacity) {
    const DiagramCoverage* coverage = Coverage(owner, canvas, level, outline);
    if (coverage == nullptr)
        return diagram_fill::FillAtLevel(diagram_fill::kPlain, canvas, level, 0, 0, canvas.GetWidth(),
                                         canvas.GetHeight(), outline, colour, opacity);
    Replay(*coverage, canvas, false, colour, opacity);
    return coverage->filled;
}

void PathFillCache::SourceOf(const QDXFactor& factor, double scaleX, double scaleY, Source& source) {
    source.kind = factor.Kind;
    source.x1 = factor.X1;
    source.y1 = factor.Y1;
    // Scales are kept as bit patterns, so they match only when bit-identical; -0.0 and 0.0 differ.
    source.scaleX = std::bit_cast<uint64_t>(scaleX);
    source.scaleY = std::bit_cast<uint64_t>(scaleY);
    source.nodes.clear();
    for (const QDXPath* node : factor.Path) source.nodes.push_back(*node);
    if (source.nodes.capacity() > 2 * source.nodes.size()) source.nodes.shrink_to_fit();
}

bool PathFillCache::HoldsBuilt(const Entry& entry, QDXFactor& factor, const Source& source) {
    const Source& kept = entry.source;
    // Cheap fields and the node count are checked before the nodes themselves.
    if (!entry.built || kept.kind != source.kind || kept.x1 != source.x1 || kept.y1 != source.y1 ||
        kept.scaleX != source.scaleX || kept.scaleY != source.scaleY || kept.nodes.size() != factor.Path.GetCount())
        return false;
    uint32_t i = 0;
    for (const QDXPath* node : factor.Path)
        if (!SameNode(*node, kept.nodes[i++])) return false;
    // The record itself: something else may have built it since, from other
    // scales or another path.
    if (!factor.Diagram.IsMade()) return false;
    const DiagramInfo& outline = factor.Diagram.Get();
    if (outline.GetCount() != entry.points.size()) return false;
    for (uint32_t k = 0; k < entry.points.size(); ++k) {
        const DiagramInfoFactor& e = *outline.elements.GetAt(k);
        if (!(Point{e.Type, e.X, e.Y, e.X2, e.Y2, e.CurveFlag, e.Enabled} == entry.points[k])) return false;
    }
    return true;
}

bool PathFillCache::DrawPath(QDXFactor& factor, double scaleX, double scaleY, double scaleThickness,
                             CSprite& canvas, int32_t level, bool alpha, uint32_t colour, uint8_t opacity,
                             CStr_base<64>* errorText, bool& filled) {
    filled = false;
    int32_t rect[5];
    // When any of these fails, Coverage would also return null, so no entry is looked at or
    // annotated.
    const bool usable = IsRasterReady() && diagram_fill::LevelSlot(level) >= 0 && FillRect(canvas, rect);
    if (usable) {
        const auto it = m_entries.find(Slot{&factor, level});
        // A changed canvas rectangle or stride rules the entry out before the path is copied into
        // m_source.
        if (it != m_entries.end() && std::equal(rect, rect + 5, it->second.rect)) {
            SourceOf(factor, scaleX, scaleY, m_source);
            Entry& entry = it->second;
            if (HoldsBuilt(entry, factor, m_source)) {
                // m_tick is advanced here because Coverage, which normally advances it, is not
                // called.
                entry.lastUse = ++m_tick;
                ++m_replays;
                ++m_buildsSkipped;
                factor.Diagram.Get().SetRefusedElement(entry.coverage.refused);
                Replay(entry.coverage, canvas, alpha, colour, opacity);
                filled = entry.coverage.filled;
                return true;
            }
        }
    }
    if (!factor.BuildDiagram(scaleX, scaleY, scaleThickness, errorText)) return false;
    // Without the raster library only the outline is built and filled stays false.
    if (!IsRasterReady()) return true;
    DiagramInfo& outline = factor.Diagram;
    filled = alpha ? FillAlpha(&factor, canvas, level, outline, opacity)
                   : FillPlain(&factor, canvas, level, outline, colour, opacity);
    if (!usable) return true;
    const auto it = m_entries.find(Slot{&factor, level});
    // The entry is missing when its coverage was too large to keep.
    if (it == m_entries.end()) return true;
    // Kept with the path it was built from, so the next draw of the same path
    // need not build it.
    Entry& entry = it->second;
    SourceOf(factor, scaleX, scaleY, entry.source);
    entry.built = true;
    // The copied nodes add to the entry's size, so the total is recomputed and trimmed again.
    m_bytes -= entry.bytes;
    entry.bytes = BytesOf(entry);
    m_bytes += entry.bytes;
    Trim(&entry);
    return true;
}
