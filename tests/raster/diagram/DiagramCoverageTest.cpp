// A fill's coverage kept as runs and laid again: over random outlines of every
// element kind, at every level, with and without a clip rectangle, on canvases
// of random pixels, the replay leaves the same pixels as the fill itself and
// reports the same result and refusal.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "raster/diagram/DiagramCoverage.h"
#include "raster/surface/shape/DiagramInfo.h"
#include "raster/surface/sprite/Sprite.h"
#include "tests/raster/RasterTestSupport.h"
#include "tests/support/Sanitizers.h"

namespace {

class DiagramCoverageTest : public raster_test::ReadyLibraryTest {};

constexpr int32_t kW = 37, kH = 29;

// Lines, CircleCurves, Arcs (some with ends in different quadrants), Jumps,
// Returns and Tips wandering over and beyond the canvas, in sixteenths.
void RandomOutline(std::mt19937& rng, DiagramInfo& r) {
    auto coordinate = [&rng](int32_t extent) { return int32_t(rng() % uint32_t(extent * 16 + 320)) - 160; };
    r.Reset();
    r.SetStartPoint(coordinate(kW), coordinate(kH));
    const int32_t steps = 1 + int32_t(rng() % 24);
    for (int32_t i = 0; i < steps; ++i) {
        const int32_t x = coordinate(kW), y = coordinate(kH);
        switch (rng() % 10) {
        case 0:
        case 1: r.AddCircleCurve(x, y, coordinate(kW), coordinate(kH), uint8_t(rng() & 1), 1); break;
        case 2: r.AddArc(x, y, coordinate(kW), coordinate(kH), 1); break;
        case 3: r.AddJump(x, y); break;
        case 4: r.AddReturn(); break;
        case 5: r.AddTip(); break;
        default: r.AddLine(x, y, 1); break;
        }
    }
}

void RandomPixels(std::mt19937& rng, CSprite& s) {
    for (int32_t y = 0; y < s.GetHeight(); ++y)
        for (int32_t x = 0; x < s.GetWidth(); ++x) {
            uint32_t a = rng() & 0xFF;
            if ((rng() & 3) == 0) a = (rng() & 1) ? 255 : 0;
            *s.PixelAt(x, y) = (a << 24) | (rng() & 0xFFFFFFu);
        }
}

// to becomes a copy of from, pixels and clip rectangle.
void Copy(const CSprite& from, CSprite& to) {
    if (to.GetWidth() != from.GetWidth() || to.GetHeight() != from.GetHeight()) {
        to.Release();
        ASSERT_TRUE(to.Create(from.GetWidth(), from.GetHeight(), false));
    }
    for (int32_t y = 0; y < from.GetHeight(); ++y)
        for (int32_t x = 0; x < from.GetWidth(); ++x) *to.PixelAt(x, y) = *from.PixelAt(x, y);
    to.SetClipRect(from.GetClipLeft(), from.GetClipTop(), from.GetClipRight(), from.GetClipBottom());
}

using raster_test::Pixels;

TEST_F(DiagramCoverageTest, ReplayLeavesThePixelsOfTheFill) {
    using AlphaFill = bool (CSprite::*)(int32_t, int32_t, int32_t, int32_t, DiagramInfo&, uint8_t);
    using PlainFill = bool (CSprite::*)(int32_t, int32_t, int32_t, int32_t, DiagramInfo&, uint32_t, uint8_t);
    struct Level {
        int32_t level;
        AlphaFill alpha;
        PlainFill plain;
    };
    const Level levels[] = {{0, &CSprite::FillDiagramAlphaAa0, &CSprite::FillDiagramAa0},
                            {1, &CSprite::FillDiagramAlphaAa1, &CSprite::FillDiagramAa1},
                            {2, &CSprite::FillDiagramAlphaAa2, &CSprite::FillDiagramAa2},
                            {4, &CSprite::FillDiagramAlphaAa4, &CSprite::FillDiagramAa4},
                            {8, &CSprite::FillDiagramAlphaAa8, &CSprite::FillDiagramAa8},
                            {16, &CSprite::FillDiagramAlphaAa16, &CSprite::FillDiagramAa16}};
    std::mt19937 rng(5);
    CSprite base, direct, replayed;
    ASSERT_TRUE(base.Create(kW, kH, false));
    DiagramInfo outline;
    DiagramCoverage coverage;
    int32_t refusals = 0, drawn = 0, rounds = 0;
    for (int32_t round = 0; round < 400; ++round) {
        RandomOutline(rng, outline);
        RandomPixels(rng, base);
        // Now and then a clip rectangle, and a rectangle that is not the whole
        // canvas.
        const bool clipped = round % 4 == 1;
        if (clipped)
            base.SetClipRect(int32_t(rng() % 9), int32_t(rng() % 9), kW - int32_t(rng() % 9), kH - int32_t(rng() % 9));
        else
            base.SetClipRect(0, 0, kW, kH);
        const bool part = round % 3 == 2;
        const int32_t x = part ? int32_t(rng() % 12) - 4 : 0, y = part ? int32_t(rng() % 12) - 4 : 0;
        const int32_t w = part ? int32_t(rng() % 40) : kW, h = part ? int32_t(rng() % 32) : kH;
        const uint8_t opacity = round % 5 == 0 ? 255 : uint8_t(rng());
        const uint32_t colour = rng() & 0xFFFFFFu;
        // Under the sanitizers a seventh of the rounds fill (the same ones as
        // in a full run: the fills draw no random numbers).
        if (!testsupport::Swept(uint32_t(round), 400, 1)) continue;
        ++rounds;
        for (const Level& l : levels) {
            SCOPED_TRACE(testing::Message() << "round " << round << " level " << l.level);
            const bool recorded = diagram_coverage::Record(base, l.level, x, y, w, h, outline, coverage);
            const uint32_t recordedRefusal = outline.RefusedElement();
            for (const bool alpha : {true, false}) {
                Copy(base, direct);
                Copy(base, replayed);
                outline.SetRefusedElement(12345);
                const bool filled = alpha ? (direct.*l.alpha)(x, y, w, h, outline, opacity)
                                          : (direct.*l.plain)(x, y, w, h, outline, colour, opacity);
                ASSERT_EQ(recorded, filled);
                ASSERT_EQ(coverage.filled, filled);
                if (filled || outline.RefusedElement() != 12345) {
                    ASSERT_EQ(recordedRefusal, outline.RefusedElement());
                    ASSERT_EQ(coverage.refused, outline.RefusedElement());
                }
                if (alpha)
                    diagram_coverage::ReplayAlpha(coverage, replayed, opacity);
                else
                    diagram_coverage::ReplayPlain(coverage, replayed, colour, opacity);
                ASSERT_EQ(Pixels(direct), Pixels(replayed));
                drawn += Pixels(direct) != Pixels(base);
            }
            refusals += coverage.refused != DiagramInfo::kNoRefusal;
        }
    }
    EXPECT_GT(refusals, rounds / 8) << "Arcs the preparation refuses are among the outlines";
    EXPECT_GT(drawn, rounds * 5) << "most fills draw something";
}

}  // namespace
