#pragma once
// A diagram fill's coverage kept as data: the runs of equal coverage the scan
// converter hands its span operation, in the order it hands them, so that the
// same fill can be laid again without preparing and scanning the outline
// again (an unchanged path over an unchanged rectangle at an unchanged level
// covers the same pixels by the same amounts every time).
//
// A run is kept as its first pixel's offset from pixel (0, 0), its length and
// its coverage (256 at level 0, which counts any coverage as full): a replay
// onto a canvas of the same stride through the same span operation makes the
// same calls the fill made, so every pixel comes out as the fill leaves it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "raster/surface/shape/DiagramInfo.h"
#include "raster/surface/sprite/Sprite.h"

struct DiagramCoverageRun {
    int64_t offset;     // from pixel (0, 0) of the canvas
    int32_t length;
    uint32_t coverage;  // 1 .. 256
};

struct DiagramCoverage {
    // The fill's result and the element its preparation refused (or
    // DiagramInfo::kNoRefusal).
    bool filled = false;
    uint32_t refused = DiagramInfo::kNoRefusal;
    std::vector<DiagramCoverageRun> runs;

    size_t Bytes() const noexcept { return sizeof(*this) + runs.capacity() * sizeof(DiagramCoverageRun); }
};

namespace diagram_coverage {

// The fill of outline at the level (0, 1, 2, 4, 8 or 16) over (x, y, w, h) of
// sprite, as the fill members make it, with nothing drawn: its result, its
// refusal and its runs go to coverage (replacing what it held). False without
// scanning for any other level.
bool Record(CSprite& sprite, int32_t level, int32_t x, int32_t y, int32_t w, int32_t h, DiagramInfo& outline,
            DiagramCoverage& coverage);

// The runs laid onto sprite as FillDiagramAlphaAa* lays them (alpha united at
// the opacity) and as FillDiagramAa* does (colour laid over). The sprite's
// stride must be the one the runs were recorded on.
void ReplayAlpha(const DiagramCoverage& coverage, CSprite& sprite, uint8_t opacity);
void ReplayPlain(const DiagramCoverage& coverage, CSprite& sprite, uint32_t colour, uint8_t opacity);

}  // namespace diagram_coverage
