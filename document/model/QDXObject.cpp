#include "document/model/QDXObject.h"

#include "document/model/ObjectRenderer.h"
#include "document/model/QDXCtrl.h"
#include "document/renderer/ObjectRender.h"

#include <cstddef>

// The rare members hold nothing and sit in the first bytes of
// QDXObjectRareSlots, whose start is the holder of their block; the members
// of one type tell themselves apart by their offsets.
#define QDX_OBJECT_RARE_AT(name, offset) static_assert(offsetof(QDXObjectRareSlots, name) == offset);
QDX_OBJECT_RARE_AT(CacheSprites, 0)
QDX_OBJECT_RARE_AT(CanvasTrace, 0)
QDX_OBJECT_RARE_AT(LinkPath, 0)
QDX_OBJECT_RARE_AT(ImageText, 1)
QDX_OBJECT_RARE_AT(AlphaText, 2)
QDX_OBJECT_RARE_AT(RenderCallback, 0)
QDX_OBJECT_RARE_AT(CallbackContext, 0)
QDX_OBJECT_RARE_AT(Canvas, 0)
QDX_OBJECT_RARE_AT(MaskCanvas, 1)
QDX_OBJECT_RARE_AT(SavedRegion, 2)
QDX_OBJECT_RARE_AT(ActiveMask, 0)
QDX_OBJECT_RARE_AT(MaskX, 0)
QDX_OBJECT_RARE_AT(MaskY, 0)
QDX_OBJECT_RARE_AT(CacheStartIndex, 0)
QDX_OBJECT_RARE_AT(CacheEditIndex, 0)
QDX_OBJECT_RARE_AT(CacheActive, 0)
QDX_OBJECT_RARE_AT(Rare, 0)
#undef QDX_OBJECT_RARE_AT
static_assert(sizeof(QDXObjectRareSlots) == sizeof(QDXObjectRareBlock*) &&
                  alignof(QDXObjectRareSlots) == alignof(QDXObjectRareBlock*),
              "one pointer, at an address whose low bits the members' offsets fill");

bool QDXObject::Render(bool fast, CStr_base<64>* errorText) {
    if (FastDraw || (Owner != nullptr && Owner->ForceFast)) fast = true;
    if (Owner != nullptr) {
        if (IObjectRenderer* renderer = Owner->GetObjectRenderer()) return renderer->Render(*this, fast, errorText);
    }
    return RenderDocumentObject(*this, fast, errorText);
}

bool QDXObject::EndMask() {
    if (!ActiveMask.IsActive()) return true;
    if (CSprite* mask = ActiveMask.Sprite) {
        // The clip rectangle is the masked rectangle; SavedRegion holds what it
        // covered before the masked drawing began.
        const int32_t left = Canvas.GetClipLeft();
        const int32_t top = Canvas.GetClipTop();
        const int32_t width = Canvas.GetClipRight() - left;
        const int32_t height = Canvas.GetClipBottom() - top;
        Canvas.DrawCopyByInverseMaskAlpha(left, top, SavedRegion, 0, 0, width, height, *mask, MaskX, MaskY, width,
                                          height);
    }
    Canvas.SetClipRect(0, 0, Canvas.GetWidth(), Canvas.GetHeight());
    ActiveMask.SetNone();
    return true;
}

bool QDXObject::CreateSurface(int32_t width, int32_t height) {
    if (!Canvas.RecreateIfReady(width, height)) return false;
    Width = width;
    Height = height;
    RenderState = kNotDrawn;
    // A new canvas: no earlier picture is on it.
    ++CanvasTrace.Draws;
    CanvasTrace.Partial = false;
    return true;
}

void QDXObject::FreeCacheSprites() {
    CacheSprites.FreeAll();
    CacheActive = false;
    CacheStartIndex = -1;
    CacheEditIndex = -1;
}

void QDXObject::ReleaseAll() {
    EndMask();
    ImageText.Free();
    AlphaText.Free();
    Canvas.Release();
    FreeCacheSprites();
    MaskCanvas.Free();
    SavedRegion.Free();
    Factors.FreeAll();
    Factors.SetGrowthStep(10);

    // The values of a new object, for the map's next insertion of this element.
    Width = 0;
    Height = 0;
    LinkPath.Free();
    Kind = 0;
    Background = 0;
    ScaleX = ScaleY = ScaleThickness = 1.0;
    FastDraw = false;
    Name.Free();
    Owner = nullptr;
    RenderState = kNotDrawn;
    DrawnFast = false;
    RenderCallback = nullptr;
    CallbackContext = nullptr;
    CompleteSave = false;
    MaskX = 0;
    MaskY = 0;
}

// ---- the drawn-object list ----

// The state is a member of a QDXObject and of nothing else (its constructor
// is QDXObject's alone), so the object lies at a fixed distance before it.
// The object is not of standard layout, for which offsetof is only
// conditionally supported; the compilers this builds with give the member's
// offset, and the checks below hold it to the layout it relies on.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
QDXObject& QDXRenderState::Object() noexcept {
    return *reinterpret_cast<QDXObject*>(reinterpret_cast<char*>(this) - offsetof(QDXObject, RenderState));
}
static_assert(offsetof(QDXObject, Width) < offsetof(QDXObject, RenderState) + sizeof(QDXRenderState),
              "Width in the state's tail padding");
#pragma GCC diagnostic pop
static_assert(sizeof(QDXRenderState) == 32);

void QDXRenderState::Enter() noexcept {
    CQDXCtrl* const owner = Object().Owner;
    if (owner == nullptr) return;
    QDXDrawnList& list = owner->m_drawnObjects;
    m_list = &list;
    m_previous = nullptr;
    m_next = list.m_head;
    if (m_next != nullptr) m_next->m_previous = this;
    list.m_head = this;
    ++list.m_count;
}

void QDXRenderState::Leave() noexcept {
    if (m_list == nullptr) return;
    if (m_previous != nullptr)
        m_previous->m_next = m_next;
    else
        m_list->m_head = m_next;
    if (m_next != nullptr) m_next->m_previous = m_previous;
    --m_list->m_count;
    m_list = nullptr;
    m_previous = m_next = nullptr;
}

QDXDrawnList::~QDXDrawnList() {
    for (QDXRenderState* state = m_head; state != nullptr;) {
        QDXRenderState* const next = state->m_next;
        state->m_list = nullptr;
        state->m_previous = state->m_next = nullptr;
        state = next;
    }
}
