// The object renderer: one object's canvas brought up to date by its kind and
// render state, and the draw masks of a recipe object.
#include "document/renderer/ObjectRender.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "document/model/QDXCtrl.h"
#include "document/renderer/FactorFrame.h"
#include "document/renderer/RenderMessages.h"
#include "document/text/Text128Codec.h"
#include "foundation/util/Saturate.h"
#include "imagefiles/ImageFiles.h"
#include "raster/surface/sprite/RasterLibrary.h"

namespace {

// Adds in 64 bits and saturates, so a clip edge cannot wrap negative: start 2147483000 with size
// 1000 gives INT32_MAX rather than a negative int32.
int32_t ClampedEnd(int32_t start, int32_t size) noexcept {
    return SaturateToInt32(int64_t{start} + size);
}

// True when the name is "_PrevObject" (the recipe list keeps the previous
// name then).
bool IsPrevObject(const CStr_base<64>& name) noexcept { return IsPrevObjectName(name.GetText()); }

// Draws a recipe object: the canvas is cleared to the background, then each enabled factor runs in
// list order on the same canvas. Any failing step returns at once, before scope.Succeeded(), with
// the canvas partly drawn. Only a run through every factor marks the object drawn.
bool RenderRecipe(RenderContext& context, QDXObject& object, bool fast, CStr_base<64>* errorText) {
    RecipeDrawScope scope(object);
    if (IsRasterReady()) object.Canvas.FillRect(0, 0, object.Canvas.GetWidth(), object.Canvas.GetHeight(), object.Background);

    CQDXCtrl& document = *object.Owner;
    CStr_base<64> previousName;
    // One call record serves every factor of the recipe; only PreviousName is refreshed per
    // factor.
    FactorCall call;
    call.Context = &context;
    call.Canvas = &object.Canvas;
    call.Document = &document;
    call.Object = &object;
    call.Fast = fast;
    call.ErrorText = errorText;
    call.ScaleX = object.ScaleX;
    call.ScaleY = object.ScaleY;
    call.ScaleThickness = object.ScaleThickness;

    for (uint32_t i = 0; i < object.Factors.GetCount(); ++i) {
        QDXFactor* step = object.Factors.GetAt(i);
        if (!step->Enabled) continue;
        // A ghost factor runs a factor of another object by index. "_PrevObject" resolves to the
        // last source name seen in this recipe.
        if (step->Kind == QDXFactor::kGhostFactor) {
            const char* name = step->SourceName.GetText();
            if (IsPrevObject(step->SourceName)) name = previousName.GetText();
            auto* element = document.Objects.Find(name);
            if (element == nullptr) {
                AppendFactorObjectText(errorText, step->Name.GetText(), name, render_text::kNotFound);
                return false;
            }
            QDXObject& target = element->GetValue();
            // The cast turns a negative RefNumber1 into a huge index, so -1 becomes 4294967295 and
            // fails this test like any index past the end.
            if (static_cast<uint32_t>(step->RefNumber1) >= target.Factors.GetCount()) {
                AppendNamedText(errorText, step->Name.GetText(), render_text::kInvalidReference);
                return false;
            }
            QDXFactor* borrowed = target.Factors.GetAt(static_cast<uint32_t>(step->RefNumber1));
            // With option bit 1 set, a disabled borrowed factor is skipped; without it, the
            // borrowed factor runs even when disabled in its own object.
            if ((step->Options & 1u) != 0 && !borrowed->Enabled) continue;
            // From here the other object's factor is drawn onto this object's canvas with this
            // object's call and scales.
            step = borrowed;
        }
        switch (step->Kind) {
        case 1113:  // SetMask
            // SetMask renders its mask object first, so it can fail on that object's errors; it
            // then records its source as the previous name.
            if (!BeginMaskFromObject(context, object, *step, fast, previousName.GetText(), errorText)) return false;
            if (!IsPrevObject(step->SourceName)) previousName.AssignString(step->SourceName.Read());
            continue;
        case 1114:  // ClearMask
            object.EndMask();
            continue;
        case QDXFactor::kSetMaskRef:
            if (!RenderReferenceMask(context, object, *step, fast, previousName.GetText(), errorText)) return false;
            continue;
        default:
            break;
        }
        // Set per factor because SetMask and earlier sourced factors may have changed the name
        // since the last step.
        call.PreviousName = previousName.GetText();
        if (!RenderFactor(*step, call)) return false;
        // Only kinds that name a source object update the name, and a "_PrevObject" source leaves
        // it unchanged, so chained references keep pointing at the last real name.
        if (FactorKindNamesSourceObject(step->Kind) && !IsPrevObject(step->SourceName))
            previousName.AssignString(step->SourceName.Read());
    }
    // Closes a mask left open by the last SetMask, so the saved region is merged before the object
    // counts as drawn.
    object.EndMask();
    object.RenderState = QDXObject::kDrawn;
    object.DrawnFast = fast;
    // The opacity mask is built only for full-quality draws; after a fast draw it stays dropped
    // (RenderObject drops it before drawing).
    if (!fast) object.Canvas.BuildOpacityMask();
    scope.Succeeded();
    return true;
}

// Decodes a stored image text into bytes. False for an empty text, a text
// outside the alphabet and a text that yields no bytes.
bool DecodeStoredText(const CStr_base<64>& text, std::unique_ptr<uint8_t[]>& bytes, uint32_t& count) {
    if (text.IsEmpty()) return false;
    // The first call, with no buffer and zero capacity, only sizes the output; the second decodes
    // into a buffer of exactly that size.
    const uint32_t capacity = DecodeText128(text, nullptr, 0);
    bytes = std::make_unique_for_overwrite<uint8_t[]>(capacity);
    count = DecodeText128(text, bytes.get(), capacity);
    return count != kText128Failed && count != 0;
}

bool RenderBitmap(QDXObject& object, CStr_base<64>* errorText) {
    // An empty image text fails without adding a message, unlike an unreadable one.
    if (object.ImageText.IsEmpty()) return false;
    std::unique_ptr<uint8_t[]> bytes;
    uint32_t count = 0;
    if (!DecodeStoredText(object.ImageText, bytes, count)) {
        AppendNamedText(errorText, object.Name.GetText(), render_text::kImageUnreadable);
        return false;
    }
    // The old canvas and any factors are dropped before the decode, so a failed WebP decode leaves
    // the object empty rather than showing its former picture.
    object.Canvas.Release();
    object.Factors.RemoveAll();
    if (!DecodeWebP(object.Canvas, bytes.get(), count)) {
        AppendNamedText(errorText, object.Name.GetText(), render_text::kImageUnreadable);
        return false;
    }
    if (!object.AlphaText.IsEmpty()) {
        CSprite alpha;
        // The byte buffer is reused for the alpha text; the image bytes are no longer needed once
        // the canvas holds the decoded picture.
        if (!DecodeStoredText(object.AlphaText, bytes, count) || !DecodeWebP(alpha, bytes.get(), count)) {
            AppendNamedText(errorText, object.Name.GetText(), render_text::kImageUnreadable);
            return false;
        }
        if (IsRasterReady()) object.Canvas.DrawCopyA(0, 0, alpha, 0, 0, alpha.GetWidth(), alpha.GetHeight());
    }
    object.RenderState = QDXObject::kImageReady;
    object.Canvas.BuildOpacityMask();
    // The object takes the decoded picture's size, so the next RenderObject finds the canvas
    // matching Width and Height and does not recreate it.
    object.Width = object.Canvas.GetWidth();
    object.Height = object.Canvas.GetHeight();
    return true;
}

// A link whose canvas holds its picture: ready at the picture's size.
void SetLinkReady(QDXObject& object) {
    object.RenderState = QDXObject::kImageReady;
    object.Canvas.BuildOpacityMask();
    object.Width = object.Canvas.GetWidth();
    object.Height = object.Canvas.GetHeight();
}

bool RenderLink(QDXObject& object, CStr_base<64>* errorText) {
    CQDXCtrl& document = *object.Owner;
    // Failure messages come from the document's loaders; this path adds none of its own.
    const bool loaded = object.Kind == QDXObject::kImageLink
                            ? document.LoadExternalImage(object.LinkPath.GetText(), object.Canvas, errorText)
                            : document.RenderExternalObject(object.LinkPath.GetText(), object.Canvas, errorText);
    if (!loaded) return false;
    SetLinkReady(object);
    return true;
}

// Makes the saved region a copy of the canvas rectangle the clip now covers.
bool SaveMaskedRegion(QDXObject& object, bool recreate, const char* factorName, CStr_base<64>* errorText) {
    // Copies the canvas pixels under the current clip before masked drawing begins. recreate picks
    // RecreateIfReady and a message naming the factor; otherwise the buffer is resized uncleared
    // with the generic saved-region message. An empty clip releases the region and succeeds.
    CSprite& canvas = object.Canvas;
    const int32_t left = canvas.GetClipLeft();
    const int32_t top = canvas.GetClipTop();
    const int32_t width = canvas.GetClipRight() - left;
    const int32_t height = canvas.GetClipBottom() - top;
    if (width < 1 || height < 1) {
        object.SavedRegion.Release();
        return true;
    }
    const bool sized = recreate ? object.SavedRegion.RecreateIfReady(width, height)
                                : object.SavedRegion.ResizeUncleared(width, height);
    if (!sized) {
        if (recreate)
            AppendNamedText(errorText, factorName, render_text::kMemoryFor);
        else
            AppendRenderText(errorText, render_text::kSavedRegionMemory);
        return false;
    }
    object.SavedRegion.DrawCopy(0, 0, canvas, left, top, width, height);
    return true;
}

}  // namespace

bool QDXObject::TakeLinkedImage(CSprite&& image) {
    // A refused image is never moved from, so the caller still owns it after a false return.
    if (Kind != kImageLink || !image.HasImage()) return false;
    Canvas = std::move(image);
    SetLinkReady(*this);
    return true;
}

void QDXObject::ForgetLinkedImage() {
    if (Kind != kImageLink) return;
    Canvas.Release();
    Width = 0;
    Height = 0;
    // kNotDrawn makes the next RenderObject call RenderLink, which loads the picture again.
    RenderState = kNotDrawn;
}

bool RecreateObjectCanvas(CSprite& canvas, int32_t width, int32_t height, CStr_base<64>* errorText) {
    bool made = false;
    // An allocation throw counts as a plain failure, so both paths append the canvas-memory
    // message exactly once.
    try {
        made = canvas.RecreateIfReady(width, height);
    } catch (const std::bad_alloc&) {
        made = false;
    }
    if (!made) AppendRenderText(errorText, render_text::kCanvasMemory);
    return made;
}

bool RenderObject(RenderContext& context, QDXObject& object, bool fast, CStr_base<64>* errorText) {
    // Fast drawing is forced by the object's own flag or the document's; a caller cannot override
    // either.
    if (object.FastDraw || (object.Owner != nullptr && object.Owner->ForceFast)) fast = true;

    // A size change discards whatever was drawn: the canvas is recreated at Width x Height and
    // must be drawn again.
    if (object.Canvas.GetWidth() != object.Width || object.Canvas.GetHeight() != object.Height) {
        if (!RecreateObjectCanvas(object.Canvas, object.Width, object.Height, errorText)) return false;
        object.RenderState = QDXObject::kNotDrawn;
    }
    // A fast picture is redrawn when full quality is asked; a full picture also serves fast
    // requests. Drawn fast and now asked full: redrawn. Drawn full and asked fast: reused.
    if (object.RenderState == QDXObject::kDrawn && !fast && object.DrawnFast) object.RenderState = QDXObject::kNotDrawn;
    // Any state other than kNotDrawn returns without drawing: true for kDrawn and kImageReady,
    // false for the rest.
    if (object.RenderState != QDXObject::kNotDrawn)
        return object.RenderState == QDXObject::kDrawn || object.RenderState == QDXObject::kImageReady;
    // Only a draw goes deeper: an object already drawn answers at any depth.
    if (context.RenderDepth >= RenderContext::kMaxRenderDepth) {
        AppendNamedText(errorText, object.Name.GetText(), render_text::kRenderTooDeep);
        return false;
    }
    // The depth stays raised for the whole draw, so masks and sourced objects rendered from inside
    // see the deeper level.
    RenderDepthGuard depth(context.RenderDepth);
    // The mask of the previous picture must not outlive it, because a fast draw does not rebuild
    // one.
    object.Canvas.DropOpacityMask();

    switch (object.Kind) {
    case QDXObject::kVector:
        // An object with no owning document fails without a message.
        if (object.Owner == nullptr) return false;
        return RenderRecipe(context, object, fast, errorText);
    case QDXObject::kBitmap:
        try {
            return RenderBitmap(object, errorText);
        } catch (const std::bad_alloc&) {
            AppendRenderText(errorText, render_text::kNoMemoryToDraw);
            return false;
        }
    case QDXObject::kImageLink:
    case QDXObject::kDocumentLink:
        if (object.Owner == nullptr) return false;
        return RenderLink(object, errorText);
    case QDXObject::kBuiltIn:
        if (object.RenderCallback == nullptr || !object.RenderCallback(&object, fast, errorText)) return false;
        object.RenderState = QDXObject::kDrawn;
        object.DrawnFast = fast;
        if (!fast) object.Canvas.BuildOpacityMask();
        return true;
    // An unknown kind fails without a message.
    default:
        return false;
    }
}

bool BeginMask(QDXObject& object, int32_t x, int32_t y, int32_t width, int32_t height, CSprite* mask, int32_t maskX,
               int32_t maskY, CStr_base<64>* errorText) {
    // Any open mask is closed first, so its saved region is merged before the new one is taken.
    object.EndMask();
    CSprite& canvas = object.Canvas;
    // The clipping moves the rectangle's corner and the mask position
    // together; the merge at EndMask reads the mask from where the clipped
    // rectangle starts, so the origin is taken after the clipping.
    canvas.ClipBlit(x, y, *mask, maskX, maskY, width, height);
    object.MaskX = maskX;
    object.MaskY = maskY;
    object.ActiveMask.SetCanvas(*mask);
    // The clip is the rectangle as ClipBlit left it; the right and bottom edges are saturated so a
    // rectangle near INT32_MAX stays valid.
    canvas.SetClipRect(x, y, ClampedEnd(x, width), ClampedEnd(y, height));
    if (width < 1 || height < 1) {
        object.SavedRegion.Release();
        return true;
    }
    return SaveMaskedRegion(object, false, "", errorText);
}

bool BeginMaskFromObject(RenderContext& context, QDXObject& object, QDXFactor& factor, bool fast,
                         const char* previousName, CStr_base<64>* errorText) {
    const char* written = factor.SourceName.GetText();
    // The "_Template" test is a prefix match on nine characters, so any name starting with it also
    // gets a plain rectangular clip from X1, Y1, X2, Y2 with no mask image.
    if (factor.SourceName.IsEmpty() || std::strncmp(written, "_Template", 9) == 0) {
        object.EndMask();
        object.ActiveMask.SetRectangleOnly();
        object.MaskX = 0;
        object.MaskY = 0;
        int32_t x = factor.X1;
        int32_t y = factor.Y1;
        int32_t w = factor.X2;
        int32_t h = factor.Y2;
        object.Canvas.ClipRect(x, y, w, h);
        object.Canvas.SetClipRect(x, y, ClampedEnd(x, w), ClampedEnd(y, h));
        return SaveMaskedRegion(object, true, factor.Name.GetText(), errorText);
    }
    const char* name = IsPrevObjectName(written) ? previousName : written;
    auto* element = object.Owner->Objects.Find(name);
    if (element == nullptr) {
        AppendFactorObjectText(errorText, factor.Name.GetText(), name, render_text::kNotFound);
        return false;
    }
    QDXObject& maskObject = element->GetValue();
    // The mask object is drawn at this draw's fast setting and may recurse through RenderObject.
    // On failure, EndMask ensures no earlier mask stays open.
    if (!RenderObject(context, maskObject, fast, errorText)) {
        object.EndMask();
        AppendFactorObjectText(errorText, factor.Name.GetText(), name, render_text::kDrawFailed);
        return false;
    }
    return BeginMask(object, factor.X1, factor.Y1, factor.X2, factor.Y2, &maskObject.Canvas, factor.X3, factor.Y3,
                     errorText);
}

void RenderContextDeleter::operator()(RenderContext* context) const noexcept { delete context; }

namespace {

// The innermost render open on this thread, or null.
thread_local RenderScope* t_innermostRender = nullptr;

// The document's idle context is moved out, so a nested scope for the same document allocates a
// fresh context rather than sharing it. new may throw, which RenderDocumentObject catches.
KeptRenderContext TakeRenderContext(CQDXCtrl* document) {
    if (document != nullptr && document->IdleRenderContext()) return std::move(document->IdleRenderContext());
    return KeptRenderContext(new RenderContext());
}

}  // namespace

// Scopes on one thread form a chain through t_innermostRender; a nested scope borrows the fonts of
// the scope around it.
RenderScope::RenderScope(CQDXCtrl* document)
    : m_document(document),
      m_context(TakeRenderContext(document)),
      m_binding(m_context->Raster),
      m_outer(t_innermostRender) {
    m_context->BorrowFonts(m_outer != nullptr ? &m_outer->Context().Fonts() : nullptr);
    t_innermostRender = this;
}

// The outer scope is restored first. The context goes back to the document only when the document
// holds no idle one; otherwise the deleter frees it with the scope.
RenderScope::~RenderScope() {
    t_innermostRender = m_outer;
    m_context->BorrowFonts(nullptr);
    // Every counter is back at zero here (the guards saw to it), so the context
    // is fit for the document's next draw.
    if (m_document != nullptr && !m_document->IdleRenderContext()) m_document->IdleRenderContext() = std::move(m_context);
}

bool RenderDocumentObject(QDXObject& object, bool fast, CStr_base<64>* errorText) {
    // Every exception from the scope or the draw is reported as out of memory and turns into a
    // false return.
    try {
        RenderScope scope(object.Owner);
        return RenderObject(scope.Context(), object, fast, errorText);
    } catch (...) {
        // Allocation refused somewhere below (a kernel's work area, an
        // outline, the context itself): the draw ends here; the guards have
        // put every counter and render state back.
        AppendRenderText(errorText, render_text::kNoMemoryToDraw);
        return false;
    }
}
