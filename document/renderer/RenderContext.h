#pragma once
// Everything one render keeps while it draws, in one object passed down every
// call: the nesting counters that bound recursion, and the render's workspace
// (the scratch canvases and the stroke record the factor branches share, and
// the raster library's workspace).
//
// A render is one draw begun through QDXObject::Render or an editor-preview
// entry (RenderScope in ObjectRender.h); everything it draws on the way
// (sources drawn on demand, ghost objects, Foreach) recurses with the same
// context. A render begun inside another (a linked document's object, a
// preview drawn from inside a factor) has a context of its own, so two renders
// never share a counter or scratch. The raster operations find their
// workspace through the binding of the calling thread, which RenderScope sets
// to Raster for the render's duration. Each counter is raised by a
// RenderDepthGuard, so an exception passing through leaves it where it was
// before.
#include <cstdint>

#include "document/renderer/PathFillCache.h"
#include "platform/fonts/FontEngine.h"
#include "raster/surface/shape/DiagramInfo.h"
#include "raster/surface/sprite/RasterWorkspace.h"
#include "raster/surface/sprite/Sprite.h"

struct RenderContext {
    // GhostObject expansions now open; above kMaxGhostDepth a ghost fails.
    int32_t GhostDepth = 0;
    // Foreach repetitions now open (bounded by the Foreach branch).
    int32_t ForeachDepth = 0;
    // Object and factor draws now open, all kinds together: one bound on the
    // stack whatever mix of sources, ghosts and Foreach a document nests.
    int32_t RenderDepth = 0;

    // Intermediate images of the branches that need one (supersampled,
    // rotated and 3D draws, maps), and a second where two are needed at once.
    // Their contents mean nothing from one factor to the next; a branch sizes
    // one with ResizeUncleared or RecreateIfReady before use.
    CSprite Scratch;
    CSprite Scratch2;
    // The outline each segment of a stroked path is built in (the strokes of
    // the path and FrameRef kinds), handed to the stroke drivers explicitly.
    DiagramInfo StrokeScratch;
    // The raster library's part: the work sprite, scratch block, scaling
    // sprite, outline records, span queue and warp patches the raster
    // operations of this render use.
    CRasterWorkspace Raster;
    // The coverage of the path fills, kept across the renders of the context
    // the document keeps (a context made for one render starts empty).
    PathFillCache PathFills;
    // The font service of the text factors: the faces they open for the
    // documents' font maps. A render begun inside another uses the outer
    // render's (RenderScope lends it), so that a document drawn from inside
    // another's render does not start a service of its own; the faces keep
    // what they need of it alive.
    platform::FontEngine& Fonts() noexcept { return m_borrowedFonts != nullptr ? *m_borrowedFonts : m_fonts; }
    void BorrowFonts(platform::FontEngine* fonts) noexcept { m_borrowedFonts = fonts; }

    static constexpr int32_t kMaxGhostDepth = 100;
    // Room for the 101 nested ghost expansions a document may use (two draws
    // each) and deep chains of distinct objects, far below what the stack
    // holds.
    static constexpr int32_t kMaxRenderDepth = 1000;

private:
    // Cheap to make; fontconfig and FreeType start on the first face opened.
    platform::FontEngine m_fonts;
    platform::FontEngine* m_borrowedFonts = nullptr;
};

// Raises a counter for one scope and lowers it again on every way out.
class RenderDepthGuard {
public:
    explicit RenderDepthGuard(int32_t& counter) noexcept : m_counter(counter) { ++m_counter; }
    ~RenderDepthGuard() { --m_counter; }
    RenderDepthGuard(const RenderDepthGuard&) = delete;
    RenderDepthGuard& operator=(const RenderDepthGuard&) = delete;

private:
    int32_t& m_counter;
};
