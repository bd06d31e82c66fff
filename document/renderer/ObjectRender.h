#pragma once
// The object renderer: brings one object's canvas up to date by its kind and
// render state, and opens and closes the draw masks of a recipe object.
//
// Everything outside the renderer reaches it through QDXObject::Render, which
// calls RenderDocumentObject (or the editor-preview entries of
// PreviewCache.cpp): each is one render, with a RenderScope that lends it a
// render context of its own. Inside, the renderer calls RenderObject with that
// context, so the nesting counters follow the whole chain of draws.
#include <cstdint>

#include "document/model/ObjectRenderer.h"
#include "document/model/QDXObject.h"
#include "document/renderer/RenderContext.h"
#include "foundation/strings/Str.h"

// Draws the object as its kind requires (recipe, bitmap, links, built-in);
// fast is already forced by the document's ForceFast and the object's
// FastDraw. True when the canvas holds the finished picture (states 2, 3).
bool RenderObject(RenderContext& context, QDXObject& object, bool fast, CStr_base<64>* errorText);

// (Re)makes a canvas of an object (its own, or its mask canvas) at the size,
// cleared; when that is refused, or the memory is not there, appends
// "メモリの確保に失敗しました。" and returns false.
bool RecreateObjectCanvas(CSprite& canvas, int32_t width, int32_t height, CStr_base<64>* errorText);

// Opens a mask over the canvas rectangle (x, y, width, height) shaped by the
// alpha of mask from (maskX, maskY): what is drawn until EndMask survives only
// where the mask is opaque. Closes any mask open before.
bool BeginMask(QDXObject& object, int32_t x, int32_t y, int32_t width, int32_t height, CSprite* mask, int32_t maskX,
               int32_t maskY, CStr_base<64>* errorText);

// The SetMask factor's action: a rectangle-only mask (no object named, or a
// template name), or the named object's canvas as the mask.
bool BeginMaskFromObject(RenderContext& context, QDXObject& object, QDXFactor& factor, bool fast,
                         const char* previousName, CStr_base<64>* errorText);

// The SetMaskRef factor's action: masks the later factors with the outline of
// the factor its first reference number names.
bool RenderReferenceMask(RenderContext& context, QDXObject& object, QDXFactor& factor, bool fast,
                         const char* previousName, CStr_base<64>* errorText);

// Holds an object in render state 1 for one recipe draw. On every way out
// that is not a success (a failing factor, an exception passing through) the
// object is left not drawn, with no mask open and the whole canvas to draw on,
// so that a later draw does not find it "being drawn".
class RecipeDrawScope {
public:
    explicit RecipeDrawScope(QDXObject& object) noexcept : m_object(object) {
        m_object.RenderState = QDXObject::kDrawing;
        m_object.ActiveMask.SetNone();
        // A new picture, all of it new unless the editor preview says less.
        ++m_object.CanvasTrace.Draws;
        m_object.CanvasTrace.Partial = false;
    }
    ~RecipeDrawScope() {
        if (m_succeeded) return;
        m_object.RenderState = QDXObject::kNotDrawn;
        m_object.EndMask();
    }
    RecipeDrawScope(const RecipeDrawScope&) = delete;
    RecipeDrawScope& operator=(const RecipeDrawScope&) = delete;

    void Succeeded() noexcept { m_succeeded = true; }

private:
    QDXObject& m_object;
    bool m_succeeded = false;
};

// One render's hold on a render context: the document's kept context when it
// is free (CQDXCtrl::IdleRenderContext), else a new one (the document's first
// draw, a draw begun inside another draw of the same document, an object of no
// document). For its duration the context's raster workspace is the one bound
// to the thread, and a render begun inside it (on the same thread) borrows its
// font service; at the end the binding goes back to what it was and the
// context to the document, when the document holds none by then.
class RenderScope {
public:
    explicit RenderScope(CQDXCtrl* document);
    ~RenderScope();
    RenderScope(const RenderScope&) = delete;
    RenderScope& operator=(const RenderScope&) = delete;

    RenderContext& Context() noexcept { return *m_context; }

private:
    CQDXCtrl* m_document;
    KeptRenderContext m_context;
    RasterWorkspaceScope m_binding;
    RenderScope* m_outer;  // the render this one runs inside, or null
};

// The document's renderer, as QDXObject::Render calls it: RenderObject within
// a RenderScope of the object's document. Failures that escape a draw (an
// allocation refused deep inside a kernel) end that draw with the
// out-of-memory message instead of leaving the program.
bool RenderDocumentObject(QDXObject& object, bool fast, CStr_base<64>* errorText);
