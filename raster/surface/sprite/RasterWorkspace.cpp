/*
 * Keeps the raster workspaces of each thread. A thread-local pointer names the workspace a scope
 * has bound, and CurrentRasterWorkspace returns it, else the thread's default workspace, made on
 * first use. Each scope saves the pointer it replaces and puts it back on close, so nested binds
 * unwind in order.
 */
#include "raster/surface/sprite/RasterWorkspace.h"

#include <limits>
#include <new>

namespace {

// The workspace a RasterWorkspaceScope bound on this thread, or null.
thread_local CRasterWorkspace* t_boundWorkspace = nullptr;

// The workspace of raster work done outside any bound scope (the host's own
// drawing, tests, tools), one per thread.
CRasterWorkspace& ThreadDefaultWorkspace() {
    // A function-local thread_local: made on the thread's first call and destroyed when the thread
    // ends.
    thread_local CRasterWorkspace workspace;
    return workspace;
}

}  // namespace

CRasterWorkspace::CRasterWorkspace() = default;
CRasterWorkspace::~CRasterWorkspace() = default;

DiagramInfo& CRasterWorkspace::Record(std::unique_ptr<DiagramInfo>& record) {
    if (!record) record = std::make_unique<DiagramInfo>();
    return *record;
}

unsigned char* CRasterWorkspace::ScratchBytes(uint64_t needed, uint64_t allocate) {
    if (m_block.GetCount() >= needed && m_block.GetBuffer() != nullptr) return m_block.GetBuffer();
    if (allocate < needed) allocate = needed;
    m_block.Free();
    // Alloc takes a 32-bit count, so a larger request throws; the old buffer is already freed,
    // leaving the block empty.
    if (allocate > UINT32_MAX) throw std::bad_alloc();
    return m_block.Alloc(static_cast<uint32_t>(allocate));
}

CSprite* CRasterWorkspace::PrepareScalingSprite(int32_t w, int32_t h) {
    // 64-bit products avoid overflow: w = 600000000 gives 2400000000, above INT32_MAX, so null;
    // zero or negative sizes also give null.
    const int64_t w4 = static_cast<int64_t>(w) * 4;
    const int64_t h4 = static_cast<int64_t>(h) * 4;
    if (w4 <= 0 || h4 <= 0 || w4 > std::numeric_limits<int32_t>::max() || h4 > std::numeric_limits<int32_t>::max())
        return nullptr;
    try {
        // Creation happens only once; after that, ResizeUncleared reuses the block.
        if (!m_scaling.HasImage() && !m_scaling.Create(2560, 1920, true)) return nullptr;
        if (!m_scaling.ResizeUncleared(static_cast<int32_t>(w4), static_cast<int32_t>(h4))) return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // ResizeUncleared leaves the pixels undefined, so the area is cleared here.
    m_scaling.FillRect(0, 0, static_cast<int32_t>(w4), static_cast<int32_t>(h4), 0);
    return &m_scaling;
}

void CRasterWorkspace::Reset() {
    m_work.Release();
    m_block.Free();
    m_scaling.Release();
    m_shapeOutline.reset();
    m_strokeSegments.reset();
    m_spans.Release();
    m_warpTarget.columns.FreeAll();
    m_warpTarget.rows.FreeAll();
    m_warpSource.columns.FreeAll();
    m_warpSource.rows.FreeAll();
    BaselineVectorsOnly = false;
    ColourMatrixRowLimit = 3;
}

CRasterWorkspace& CurrentRasterWorkspace() {
    if (CRasterWorkspace* bound = t_boundWorkspace) return *bound;
    return ThreadDefaultWorkspace();
}

// The destructor restores m_previous, so scopes must close in the reverse order of opening.
RasterWorkspaceScope::RasterWorkspaceScope(CRasterWorkspace& workspace) noexcept : m_previous(t_boundWorkspace) {
    t_boundWorkspace = &workspace;
}

RasterWorkspaceScope::~RasterWorkspaceScope() { t_boundWorkspace = m_previous; }

void raster_test::ResetRasterScratch() {
    CRasterWorkspace& workspace = CurrentRasterWorkspace();
    workspace.WorkSprite().Release();
    workspace.ScratchBlock().Free();
}

void raster_test::ResetBlitDispatch() { CurrentRasterWorkspace().ReleaseScalingSprite(); }
