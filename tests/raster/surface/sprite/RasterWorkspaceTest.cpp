// The raster workspace: every part of it is used through the binding of the
// calling thread, a nested binding has parts of its own and leaves the outer
// workspace exactly as it was, and the binding goes back on every way out.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

#include "raster/colour/ColourMatrix.h"
#include "raster/surface/fill/FloodFill.h"
#include "raster/surface/gradient/MixGradation.h"
#include "raster/surface/shape/DiagramInfo.h"
#include "raster/surface/sprite/DrawMode.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/RasterWorkspace.h"
#include "raster/surface/sprite/Sprite.h"

namespace {

std::vector<uint32_t> Pixels(const CSprite& s) {
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < s.GetHeight(); ++y)
        for (int32_t x = 0; x < s.GetWidth(); ++x) out.push_back(*s.PixelAt(x, y));
    return out;
}

// One round of raster work that reaches every part of the bound workspace:
// the high-quality stretched draw (scaling sprite), a flood fill (span
// queue), an ellipse without a record (shape outline), a stroke below full
// opacity without a record (stroke segments and work sprite), a blur (work
// sprite and scratch block) and a path warp (warp patch). The variant changes
// every size, so that a part another workspace had left would show.
std::vector<uint32_t> DrawRound(int variant) {
    const int32_t n = 40 + 24 * variant;
    CSprite source;
    EXPECT_TRUE(source.Create(16, 16, false));
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) *source.PixelAt(x, y) = 0xFF000000u | uint32_t(x * 16) << 16 | uint32_t(y * 16);
    CSprite canvas;
    EXPECT_TRUE(canvas.Create(n, n, false));
    canvas.FillRect(n / 3, 0, 2, n, 0xFF808080u);  // a wall the flood fill stops at
    canvas.FloodFill(0, 0, n, n, n - 1, n - 1, 0xFF123456u);
    canvas.BlitByModeStretched(0, 0, n / 2, n / 2, source, 0, 0, 16, 16,
                               draw_mode::Code(draw_mode::kCopy) | draw_mode::kHighQuality, 255, 0, 0);
    EXPECT_TRUE(canvas.FillEllipse(0, 0, n, n, 16, 16, n * 12, n * 8, n * 6, n * 4, 0x00FF00u, 4, nullptr, 200));
    DiagramInfo stroke;
    stroke.SetStartPoint(16, 16);
    stroke.AddLine(n * 16 - 16, n * 8, 1);
    stroke.AddLine(16, n * 16 - 16, 1);
    EXPECT_TRUE(canvas.StrokeDiagram(0, 0, n, n, stroke, 48, 0x0000FFu, 4, nullptr, 128));
    EXPECT_TRUE(canvas.Blur(0, 0, n, n, 2, 0, 255));
    DiagramInfo warp;
    const int32_t far = (n / 2) * 16;
    warp.SetStartPoint(0, 0);
    warp.AddLine(0, far, 1);
    warp.AddSeparator();
    warp.AddLine(far, far, 1);
    warp.AddSeparator();
    warp.AddLine(far, 0, 1);
    warp.AddSeparator();
    warp.AddLine(0, 0, 1);
    EXPECT_TRUE(canvas.DiagramTransform(n / 2, n / 2, n / 2, n / 2, warp, source, 0, 0, 8 + 8 * variant, 16));
    return Pixels(canvas);
}

// Everything of a workspace that a round of work could change.
struct Parts {
    std::vector<uint32_t> work;
    int32_t workWidth, workHeight;
    const unsigned char* block;
    uint32_t blockBytes;
    const uint32_t* scaling;
    int32_t scalingWidth, scalingHeight;
    const ScanJob* spans;
    uint64_t spanPeak, spanCapacity;
    uint32_t shapeElements, strokeElements;
    int32_t shapeLastX, strokeLastX;
    uint32_t warpRows, warpColumns;
    bool operator==(const Parts&) const = default;
};

Parts PartsOf(CRasterWorkspace& w) {
    DiagramInfo& shape = w.ShapeOutline();
    DiagramInfo& stroke = w.StrokeSegments();
    return Parts{Pixels(w.WorkSprite()),
                 w.WorkSprite().GetWidth(),
                 w.WorkSprite().GetHeight(),
                 w.ScratchBlock().GetBuffer(),
                 w.ScratchBlock().GetCount(),
                 w.ScalingSprite().GetPixels(),
                 w.ScalingSprite().GetWidth(),
                 w.ScalingSprite().GetHeight(),
                 w.SpanQueue().Storage(),
                 w.SpanQueue().PeakBytes(),
                 w.SpanQueue().CapacityBytes(),
                 shape.GetCount(),
                 stroke.GetCount(),
                 shape[shape.GetCount() - 1].X,
                 stroke[stroke.GetCount() - 1].X,
                 w.WarpTarget().rows.GetCount(),
                 w.WarpTarget().columns.GetCount()};
}

class RasterWorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (RasterPixelMode != 1) {
            ASSERT_TRUE(InitRasterLibrary(1));
        }
    }
};

TEST_F(RasterWorkspaceTest, TwoLiveWorkspacesNeverShareScratch) {
    // What each round draws with a workspace of its own.
    std::vector<uint32_t> expected[2];
    for (int variant = 0; variant < 2; ++variant) {
        CRasterWorkspace alone;
        const RasterWorkspaceScope bind(alone);
        expected[variant] = DrawRound(variant);
    }

    CRasterWorkspace outer;
    CRasterWorkspace inner;
    CRasterWorkspace& unbound = CurrentRasterWorkspace();
    {
        const RasterWorkspaceScope bindOuter(outer);
        EXPECT_EQ(&CurrentRasterWorkspace(), &outer);
        EXPECT_EQ(DrawRound(0), expected[0]);
        // Every part the round reaches is the bound workspace's.
        EXPECT_TRUE(outer.WorkSprite().HasImage());
        EXPECT_NE(outer.ScratchBlock().GetCount(), 0u);
        EXPECT_TRUE(outer.ScalingSprite().HasImage());
        EXPECT_NE(outer.SpanQueue().CapacityBytes(), 0u);
        EXPECT_GT(outer.ShapeOutline().GetCount(), 1u);
        EXPECT_GT(outer.StrokeSegments().GetCount(), 1u);
        EXPECT_NE(outer.WarpTarget().rows.GetCount(), 0u);
        const Parts before = PartsOf(outer);
        {
            // A render nested inside binds its own: its work lands there.
            const RasterWorkspaceScope bindInner(inner);
            EXPECT_EQ(&CurrentRasterWorkspace(), &inner);
            EXPECT_EQ(DrawRound(1), expected[1]);
            const Parts nested = PartsOf(inner);
            EXPECT_NE(nested.block, before.block);
            EXPECT_NE(nested.scaling, before.scaling);
            EXPECT_NE(nested.spans, before.spans);
            EXPECT_NE(inner.WorkSprite().GetPixels(), outer.WorkSprite().GetPixels());
            EXPECT_NE(nested.shapeLastX, before.shapeLastX);
            EXPECT_NE(nested.strokeLastX, before.strokeLastX);
            EXPECT_NE(nested.warpColumns, before.warpColumns);
        }
        EXPECT_EQ(&CurrentRasterWorkspace(), &outer);
        EXPECT_TRUE(PartsOf(outer) == before) << "the nested work changed the outer workspace";
        // And the outer work goes on as if nothing had happened in between.
        EXPECT_EQ(DrawRound(0), expected[0]);
    }
    EXPECT_EQ(&CurrentRasterWorkspace(), &unbound);
}

TEST_F(RasterWorkspaceTest, TheBindingGoesBackOnEveryWayOut) {
    CRasterWorkspace& unbound = CurrentRasterWorkspace();
    CRasterWorkspace a;
    CRasterWorkspace b;
    try {
        const RasterWorkspaceScope bindA(a);
        const RasterWorkspaceScope bindB(b);
        throw std::runtime_error("out");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(&CurrentRasterWorkspace(), &unbound);

    // Each thread has its own default, and a binding holds on its own thread.
    const RasterWorkspaceScope bindA(a);
    bool distinct = false;
    std::thread([&] {
        CRasterWorkspace& there = CurrentRasterWorkspace();
        distinct = &there != &unbound && &there != &a;
    }).join();
    EXPECT_TRUE(distinct);
}

TEST_F(RasterWorkspaceTest, TheVectorPathChoicesBelongToTheWorkspace) {
    CRasterWorkspace chosen;
    {
        const RasterWorkspaceScope bind(chosen);
        raster_test::UseBaselineGradientVectors(true);
        EXPECT_TRUE(chosen.BaselineVectorsOnly);
        EXPECT_FALSE(gradient_detail::UseWideVectors());
        EXPECT_EQ(colour_matrix::LimitRowKind(colour_matrix::RowKind::kScalar), colour_matrix::RowKind::kAvx2);
        EXPECT_EQ(chosen.ColourMatrixRowLimit, uint8_t(colour_matrix::RowKind::kScalar));
    }
    // No other workspace follows them.
    EXPECT_FALSE(CurrentRasterWorkspace().BaselineVectorsOnly);
    EXPECT_EQ(CurrentRasterWorkspace().ColourMatrixRowLimit, uint8_t(colour_matrix::RowKind::kAvx2));
}

}  // namespace
