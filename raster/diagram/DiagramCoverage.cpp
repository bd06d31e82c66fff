// The recording fill and the replays of DiagramCoverage.h: the scan converter
// of the level feeding a span operation that keeps each run instead of
// drawing it.
#include "raster/diagram/DiagramCoverage.h"

#include "raster/diagram/DiagramScan.h"
#include "raster/surface/sprite/CoverageSpans.h"

namespace {

// Keeps every run it is handed; draws nothing.
struct RecordingSpan {
    // Pixel (0, 0) of the sprite being recorded; each run is stored as an offset from it, so a
    // replay can rebuild the pointer on another canvas of the same stride.
    const uint32_t* origin;
    std::vector<DiagramCoverageRun>* runs;

    // Reports false, so the runs reach Run. Replay makes the same test and skips every run when an
    // operation reports that it draws nothing.
    bool DrawsNothing() const noexcept { return false; }
    void Run(uint32_t* d, int32_t n, uint32_t c) const {
        // The offset is a pointer difference in pixels: with a stride of 100 pixels, a run
        // starting at (3, 2) is kept as offset 203.
        runs->push_back({static_cast<int64_t>(d - origin), n, c});
    }
};

// The level is a template argument, so each supported level instantiates its own scan converter.
template <int Level>
bool RecordAt(CSprite& sprite, int32_t x, int32_t y, int32_t w, int32_t h, DiagramInfo& outline,
              DiagramCoverage& coverage) {
    return diagram::ScanConverter<Level>(outline).Fill(sprite, x, y, w, h,
                                                       RecordingSpan{sprite.PixelAt(0, 0), &coverage.runs});
}

template <class SpanOp>
void Replay(const DiagramCoverage& coverage, CSprite& sprite, const SpanOp& op) {
    if (op.DrawsNothing()) return;
    uint32_t* const origin = sprite.PixelAt(0, 0);
    // Runs are laid in the order they were recorded, each at origin plus its offset.
    for (const DiagramCoverageRun& run : coverage.runs) op.Run(origin + run.offset, run.length, run.coverage);
}

}  // namespace

bool diagram_coverage::Record(CSprite& sprite, int32_t level, int32_t x, int32_t y, int32_t w, int32_t h,
                              DiagramInfo& outline, DiagramCoverage& coverage) {
    // Cleared first, so an unsupported level or a failed fill leaves no runs from an earlier
    // recording.
    coverage.runs.clear();
    coverage.filled = false;
    coverage.refused = outline.RefusedElement();
    switch (level) {
    case 0: coverage.filled = RecordAt<0>(sprite, x, y, w, h, outline, coverage); break;
    case 1: coverage.filled = RecordAt<1>(sprite, x, y, w, h, outline, coverage); break;
    case 2: coverage.filled = RecordAt<2>(sprite, x, y, w, h, outline, coverage); break;
    case 4: coverage.filled = RecordAt<4>(sprite, x, y, w, h, outline, coverage); break;
    case 8: coverage.filled = RecordAt<8>(sprite, x, y, w, h, outline, coverage); break;
    case 16: coverage.filled = RecordAt<16>(sprite, x, y, w, h, outline, coverage); break;
    // Any level outside 0, 1, 2, 4, 8 and 16 returns false without scanning.
    default: return false;
    }
    // Read again after the fill, so coverage holds the refusal as the fill leaves the outline.
    coverage.refused = outline.RefusedElement();
    return coverage.filled;
}

void diagram_coverage::ReplayAlpha(const DiagramCoverage& coverage, CSprite& sprite, uint8_t opacity) {
    Replay(coverage, sprite, coverage::AlphaUnionSpan(opacity));
}

void diagram_coverage::ReplayPlain(const DiagramCoverage& coverage, CSprite& sprite, uint32_t colour,
                                   uint8_t opacity) {
    Replay(coverage, sprite, coverage::ColourOverSpan(colour, opacity));
}
