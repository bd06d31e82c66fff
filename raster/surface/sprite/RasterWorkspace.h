#pragma once
// The raster library's workspace: everything a raster operation keeps from one
// call to the next besides its result. The work sprite and the scratch block
// (the glyph outlines, the quarter turn, the wave warps, the eased offset
// blits, the blurs and the maps), the scaling sprite of the high-quality
// stretched draws, the outline record of the shape builders and of the stroke
// drivers when their caller passes none, the flood fills' span queue, the warp
// patches of the diagram warps, and which vector paths tests ask for.
// Every part only grows and keeps its last size; its contents mean nothing to
// the next user.
//
// The operations are sprite members whose arguments leave no room for a
// workspace, so they use the workspace bound to the calling thread: one that a
// RasterWorkspaceScope has bound (a document render binds the one its render
// context owns, for the render's duration; a render nested inside it binds its
// own and gives the outer one back when it ends), else the thread's own
// default workspace. Two workspaces never share any part, so renders that run
// inside one another never share scratch; nothing of a workspace is
// process-wide. The read-only tables built once at start-up (the alpha union
// table, the trigonometric tables) are not part of it.
#include <cstdint>
#include <memory>

#include "foundation/containers/MemoryBlock.h"
#include "raster/diagram/WarpPath.h"
#include "raster/surface/fill/SpanQueue.h"
#include "raster/surface/shape/DiagramInfo.h"
#include "raster/surface/sprite/Sprite.h"

class CRasterWorkspace {
public:
    CRasterWorkspace();
    ~CRasterWorkspace();
    CRasterWorkspace(const CRasterWorkspace&) = delete;
    CRasterWorkspace& operator=(const CRasterWorkspace&) = delete;

    // The work sprite: resized on demand (ResizeUncleared), or released and
    // made anew.
    CSprite& WorkSprite() noexcept { return m_work; }

    // The scratch block.
    CMemoryBlock<unsigned char>& ScratchBlock() noexcept { return m_block; }
    // The scratch block holding at least `needed` bytes. When it holds fewer,
    // its buffer is freed and `allocate` bytes (at least `needed`) are taken
    // instead; a failed allocation throws std::bad_alloc and leaves the block
    // empty.
    unsigned char* ScratchBytes(uint64_t needed, uint64_t allocate);

    // The scaling sprite sized for a 4x supersampled draw of w x h pixels
    // (cleared to 0), or null when it cannot be had. The first use makes the
    // initial 2560 x 1920 image; later ones reuse its block, which only grows.
    CSprite* PrepareScalingSprite(int32_t w, int32_t h);
    const CSprite& ScalingSprite() const noexcept { return m_scaling; }
    void ReleaseScalingSprite() { m_scaling.Release(); }

    // The record a shape builder builds its outline in when its caller passes
    // none. No builder calls another with a null record while its own outline
    // is in use (a pie's full turn hands over to the ellipse before it builds
    // anything), so one record serves them all.
    DiagramInfo& ShapeOutline() { return Record(m_shapeOutline); }
    // The record a stroke driver builds its segments in when its caller passes
    // none; the segments reach the builders with this record, never null.
    DiagramInfo& StrokeSegments() { return Record(m_strokeSegments); }

    // The span queue of the flood fills.
    CSpanQueue& SpanQueue() noexcept { return m_spans; }

    // The patches of the diagram warps: the target path's, and the source
    // path's for the two-path forms.
    WarpPathPatch& WarpTarget() noexcept { return m_warpTarget; }
    WarpPathPatch& WarpSource() noexcept { return m_warpSource; }

    // The vector paths tests ask for, so that they reach every path (the
    // results are the same on all): the gradients' baseline paths even where
    // the processor has AVX2, and the fastest row kind the colour matrices may
    // choose (a colour_matrix::RowKind; kAvx2 = 3, no limit).
    bool BaselineVectorsOnly = false;
    uint8_t ColourMatrixRowLimit = 3;

    // Back to the start-up state: every part empty.
    void Reset();

private:
    // The record, made on first use: a workspace is cheap to make and most
    // renders stroke nothing.
    static DiagramInfo& Record(std::unique_ptr<DiagramInfo>& record);

    CSprite m_work;
    CMemoryBlock<unsigned char> m_block;
    CSprite m_scaling;
    std::unique_ptr<DiagramInfo> m_shapeOutline;
    std::unique_ptr<DiagramInfo> m_strokeSegments;
    CSpanQueue m_spans;
    WarpPathPatch m_warpTarget;
    WarpPathPatch m_warpSource;
};

// The workspace bound to the calling thread: the innermost RasterWorkspaceScope
// still open on it, else the thread's default workspace (made on first use).
CRasterWorkspace& CurrentRasterWorkspace();

// Binds a workspace to the calling thread for the scope's duration and binds
// the previous one (or none) again when it closes, on every way out.
class RasterWorkspaceScope {
public:
    explicit RasterWorkspaceScope(CRasterWorkspace& workspace) noexcept;
    ~RasterWorkspaceScope();
    RasterWorkspaceScope(const RasterWorkspaceScope&) = delete;
    RasterWorkspaceScope& operator=(const RasterWorkspaceScope&) = delete;

private:
    CRasterWorkspace* m_previous;
};

namespace raster_test {
// Empties the bound workspace's work sprite and scratch block, as at program
// start.
void ResetRasterScratch();
// Releases the bound workspace's scaling sprite, as at program start.
void ResetBlitDispatch();
}  // namespace raster_test
