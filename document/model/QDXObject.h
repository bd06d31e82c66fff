#pragma once
// QDXObject: one named object of a document, and the canvas that holds its last
// rendering.
//
// Kinds: 1 a vector recipe (Factors drawn into the canvas over Background, with
// the three scales and FastDraw), 2 a bitmap (the canvas is the image; ImageText
// and AlphaText keep its stored text), 3 a link to an image file and 4 a link to
// an object of another document (LinkPath), 5 a built-in placeholder that draws
// itself through RenderCallback. Fields a kind does not use keep the values of a
// new object (empty lists and texts, scales 1.0, flags false).
//
// Render states: 0 stale (draw before use), 1 being drawn (a reference back to
// the object now is a cycle), 2 drawn from factors or links, 3 the canvas is the
// decoded image that is the object's content.
//
// Objects live as values in the document's map, which recycles the value of a
// removed element for a later insertion: ReleaseAll puts an object back to the
// state of a new one, so every insertion starts from the same place.
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

#include "document/model/QDXFactor.h"
#include "foundation/containers/ArrayAuto.h"
#include "foundation/strings/Str.h"
#include "raster/surface/sprite/Sprite.h"

class CQDXCtrl;
class QDXObject;
class QDXDrawnList;

// An object's render state (QDXObject::kNotDrawn .. kImageReady), read and
// written as the int32_t it is. Entering state 2 (drawn) also puts the object
// in its owner document's list of drawn objects, and leaving it takes the
// object out again: invalidation resets drawn objects only, and the list lets
// it look at those alone instead of at every object of the document. An
// object that enters state 2 without an owner is listed the next time it
// enters it with one. It exists only as an object's RenderState member and
// finds its object from its own address: a large document holds a hundred
// thousand of them.
class QDXRenderState {
public:
    ~QDXRenderState() { Leave(); }
    QDXRenderState(const QDXRenderState&) = delete;

    // Takes the other object's state, not its place in a list.
    QDXRenderState& operator=(const QDXRenderState& other) noexcept { return *this = other.m_state; }
    QDXRenderState& operator=(int32_t state) noexcept {
        m_state = state;
        if (state == kDrawnState) {
            if (m_list == nullptr) Enter();
        } else if (m_list != nullptr) {
            Leave();
        }
        return *this;
    }
    operator int32_t() const noexcept { return m_state; }

private:
    friend class QDXDrawnList;
    friend class QDXObject;
    static constexpr int32_t kDrawnState = 2;

    QDXRenderState() noexcept = default;

    // The object whose RenderState this is.
    QDXObject& Object() noexcept;

    void Enter() noexcept;  // into the owner's list, when there is an owner
    void Leave() noexcept;  // out of the list it is in, if any

    QDXDrawnList* m_list = nullptr;  // the list holding the object, or null
    QDXRenderState* m_previous = nullptr;
    QDXRenderState* m_next = nullptr;
    int32_t m_state = 0;
};

// A document's objects in render state 2, in no particular order; kept by
// QDXRenderState, with no allocation, so that a state change never fails.
class QDXDrawnList {
public:
    QDXDrawnList() = default;
    // The objects still listed stay where they are, listed nowhere.
    ~QDXDrawnList();
    QDXDrawnList(const QDXDrawnList&) = delete;
    QDXDrawnList& operator=(const QDXDrawnList&) = delete;

    uint32_t GetCount() const noexcept { return m_count; }

    // fn(QDXObject&) for every listed object; fn may change the render state of
    // the object it was given, and of no other.
    template <class F>
    void ForEach(F&& fn) const {
        for (QDXRenderState* state = m_head; state != nullptr;) {
            QDXRenderState* const next = state->m_next;
            fn(state->Object());
            state = next;
        }
    }

private:
    friend class QDXRenderState;

    QDXRenderState* m_head = nullptr;
    uint32_t m_count = 0;
};

// How a built-in object draws itself: (object, fast flag, error text or null).
using QDXRenderCallback = bool (*)(QDXObject* object, bool fast, CStr_base<64>* errorText);

// ---- the out-of-line part of an object ----
//
// A loaded document holds a hundred thousand objects, and nearly all of them
// are vector recipes that are never masked, linked, previewed or built in.
// The members only those need (the canvas trace, the link path, the stored
// image texts, the mask canvases and the active mask, the built-in's
// callback, the editor preview's canvases) therefore keep their contents in
// one block, QDXObjectRareBlock, made on the first write of any of them; an
// object without it carries one null pointer for all of them. The members
// themselves hold nothing: they sit in the first bytes of QDXObjectRareSlots
// and find its block through their own address (QDXBlockHolder), each reads
// as its value in a new object while the block is absent, and each reads and
// writes like the plain member it stands for.

// Everything in here is absent (null, zero, false; the preview cache's
// indices -1) until written.
struct QDXObjectRareBlock {
    std::unique_ptr<CArrayAuto<CSprite>> cacheSprites;
    std::unique_ptr<CStr_base<64>> texts[3];  // LinkPath, ImageText, AlphaText
    std::unique_ptr<CSprite> sprites[3];      // Canvas, MaskCanvas, SavedRegion
    CSprite* maskSprite = nullptr;
    bool maskRectangleOnly = false;
    int32_t maskX = 0;
    int32_t maskY = 0;
    QDXRenderCallback renderCallback = nullptr;
    void* callbackContext = nullptr;
    // The canvas trace (QDXCanvasTrace).
    uint32_t draws = 0;
    bool partial = false;
    bool previewKnown = false;
    bool previewFast = false;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    uint32_t previewDraws = 0;
    int32_t editLeft = 0;
    int32_t editTop = 0;
    int32_t editRight = 0;
    int32_t editBottom = 0;
    // The editor preview's cache (QDXObject::CacheActive and its indices).
    int32_t cacheStartIndex = -1;
    int32_t cacheEditIndex = -1;
    bool cacheActive = false;
};
using QDXObjectRareHolder = QDXBlockHolder<QDXObjectRareBlock>;

template <class M>
struct QDXBlockMemberType;
template <class T, class C>
struct QDXBlockMemberType<T C::*> {
    using Type = T;
};

// A scalar member kept in the block: it reads as its Default (zero, null,
// false unless given; the block's member starts at the same value) while the
// block is absent, and a write of that value then stores nothing. It reads
// and writes like the plain member of its type; it holds nothing and cannot
// be copied (take the value type: `int32_t x = object.MaskX`).
template <auto Field,
          typename QDXBlockMemberType<decltype(Field)>::Type Default = typename QDXBlockMemberType<decltype(Field)>::Type()>
class QDXObjectRareValue {
public:
    using Type = typename QDXBlockMemberType<decltype(Field)>::Type;

    QDXObjectRareValue() noexcept = default;
    QDXObjectRareValue(const QDXObjectRareValue&) = delete;
    QDXObjectRareValue& operator=(const QDXObjectRareValue& other) { return *this = other.Get(); }

    Type Get() const noexcept {
        const QDXObjectRareBlock* block = QDXObjectRareHolder::Of(this).Peek();
        return block != nullptr ? block->*Field : Default;
    }
    void Set(Type value) {
        QDXObjectRareHolder& holder = QDXObjectRareHolder::Of(this);
        if (holder.Peek() != nullptr || value != Default) holder.Make().*Field = value;
    }
    operator Type() const noexcept { return Get(); }
    // An untyped pointer converts explicitly to the pointer it stands for,
    // as the plain member does under static_cast.
    template <class U>
        requires std::is_same_v<Type, void*>
    explicit operator U*() const noexcept {
        return static_cast<U*>(Get());
    }
    QDXObjectRareValue& operator=(Type value) {
        Set(value);
        return *this;
    }
    QDXObjectRareValue& operator++() {
        Set(Type(Get() + 1));
        return *this;
    }
};

// What the renderer notes about an object's canvas (document/renderer): a
// count of its recipe draws and the part of the canvas the latest one
// changed, so that a viewer that showed the picture of the draw before can
// bring only that part up to date; and the editor preview's note of the
// picture it left, so that its next draw can redraw only what the edit moves.
// Its members live in the object's block.
struct QDXCanvasTrace {
    QDXCanvasTrace() noexcept = default;
    QDXCanvasTrace(const QDXCanvasTrace&) = delete;
    QDXCanvasTrace& operator=(const QDXCanvasTrace&) = delete;

    // Recipe draws so far (wrapping).
    [[no_unique_address]] QDXObjectRareValue<&QDXObjectRareBlock::draws> Draws;
    // The latest draw changed only [Left, Right) x [Top, Bottom) (maybe
    // nothing); false: the whole canvas.
    [[no_unique_address]] QDXObjectRareValue<&QDXObjectRareBlock::partial> Partial;
    [[no_unique_address]] QDXObjectRareValue<&QDXObjectRareBlock::left> Left;
    [[no_unique_address]] QDXObjectRareValue<&QDXObjectRareBlock::top> Top;
    [[no_unique_address]] QDXObjectRareValue<&QDXObjectRareBlock::right> Right;
    [[no_unique_address]] QDXObjectRareValue<&QDXObjectRareBlock::bottom> Bottom;
    // The editor preview's latest picture: known while Draws still equals
    // PreviewDraws; drawn fast or not; the edited factor's footprint in it.
    [[no_unique_address]] QDXObjectRareValue<&QDXObjectRareBlock::previewKnown> PreviewKnown;
    [[no_unique_address]] QDXObjectRareValue<&QDXObjectRareBlock::previewFast> PreviewFast;
    [[no_unique_address]] QDXObjectRareValue<&QDXObjectRareBlock::previewDraws> PreviewDraws;
    [[no_unique_address]] QDXObjectRareValue<&QDXObjectRareBlock::editLeft> EditLeft;
    [[no_unique_address]] QDXObjectRareValue<&QDXObjectRareBlock::editTop> EditTop;
    [[no_unique_address]] QDXObjectRareValue<&QDXObjectRareBlock::editRight> EditRight;
    [[no_unique_address]] QDXObjectRareValue<&QDXObjectRareBlock::editBottom> EditBottom;
};

// The draw mask in force while an object is drawn: none, a mask canvas (the
// drawing survives where the mask is opaque), or the rectangle-only marker (the
// canvas's clip rectangle alone limits the drawing). Kept in the object's
// block; none while the block is absent.
struct QDXActiveMask {
    QDXActiveMask() noexcept = default;
    QDXActiveMask(const QDXActiveMask&) = delete;
    QDXActiveMask& operator=(const QDXActiveMask&) = delete;

    [[no_unique_address]] QDXObjectRareValue<&QDXObjectRareBlock::maskSprite> Sprite;
    [[no_unique_address]] QDXObjectRareValue<&QDXObjectRareBlock::maskRectangleOnly> RectangleOnly;

    bool IsActive() const noexcept { return Sprite.Get() != nullptr || RectangleOnly.Get(); }
    void SetNone() noexcept {
        if (QDXObjectRareBlock* block = QDXObjectRareHolder::Of(this).Peek()) {
            block->maskSprite = nullptr;
            block->maskRectangleOnly = false;
        }
    }
    void SetCanvas(CSprite& mask) {
        QDXObjectRareBlock& block = QDXObjectRareHolder::Of(this).Make();
        block.maskSprite = &mask;
        block.maskRectangleOnly = false;
    }
    void SetRectangleOnly() {
        QDXObjectRareBlock& block = QDXObjectRareHolder::Of(this).Make();
        block.maskSprite = nullptr;
        block.maskRectangleOnly = true;
    }
};

// A canvas of an object, made in the object's block on first use: the
// object's own canvas (which only a drawn object needs: a loaded document of
// many objects would otherwise carry an empty canvas for each), the mask a
// SetMaskRef factor draws and the pixels saved under an active mask. Until
// made it reads as a canvas without an image. It converts to the CSprite it
// stands for (which makes it), &slot gives its address the same way, and the
// canvas operations are forwarded (those that only read never make it), so
// it reads and writes like the member it replaces. A canvas once made stays
// where it is until Free. The three slots tell themselves apart by their
// offsets from the holder.
class QDXSpriteSlot {
public:
    QDXSpriteSlot() noexcept = default;
    QDXSpriteSlot(const QDXSpriteSlot&) = delete;
    QDXSpriteSlot& operator=(const QDXSpriteSlot&) = delete;

    // The canvas, made (without an image) when there is none yet.
    CSprite& Get() {
        std::unique_ptr<CSprite>& sprite = QDXObjectRareHolder::Of(this).Make().sprites[Which()];
        if (sprite == nullptr) sprite = std::make_unique<CSprite>();
        return *sprite;
    }
    // Read-only: a canvas not made is one without an image.
    const CSprite& Read() const noexcept {
        if (const CSprite* sprite = Peek()) return *sprite;
        static const CSprite empty;
        return empty;
    }
    operator CSprite&() { return Get(); }
    operator const CSprite&() const noexcept { return Read(); }
    CSprite* operator&() { return &Get(); }
    bool IsMade() const noexcept { return Peek() != nullptr; }

    const CSprite* operator&() const noexcept { return &Read(); }
    // Takes the canvas of other.
    QDXSpriteSlot& operator=(CSprite&& other) {
        Get() = std::move(other);
        return *this;
    }

    // The image goes; the canvas itself stays (a mask in use may point at it).
    void Release() {
        if (CSprite* sprite = Peek()) sprite->Release();
    }
    void DropOpacityMask() noexcept {
        if (CSprite* sprite = Peek()) sprite->DropOpacityMask();
    }
    // The canvas goes with its image: only when nothing points at it.
    void Free() noexcept {
        if (QDXObjectRareBlock* block = QDXObjectRareHolder::Of(this).Peek()) block->sprites[Which()].reset();
    }

#define QDX_SPRITE_READ(name)                              \
    template <class... A>                                  \
    decltype(auto) name(A&&... a) const {                  \
        return Read().name(std::forward<A>(a)...);         \
    }
#define QDX_SPRITE_WRITE(name)                             \
    template <class... A>                                  \
    decltype(auto) name(A&&... a) {                        \
        return Get().name(std::forward<A>(a)...);          \
    }
    // Reading: a canvas not made reads as one without an image.
    QDX_SPRITE_READ(HasImage)
    QDX_SPRITE_READ(GetWidth)
    QDX_SPRITE_READ(GetHeight)
    QDX_SPRITE_READ(GetStride)
    QDX_SPRITE_READ(GetClipLeft)
    QDX_SPRITE_READ(GetClipTop)
    QDX_SPRITE_READ(GetClipRight)
    QDX_SPRITE_READ(GetClipBottom)
    QDX_SPRITE_READ(ClipRect)
    QDX_SPRITE_READ(GetOpacityMask)
    QDX_SPRITE_READ(GetPixelRGB)
    // Pixels, read-only on a const slot, writable (the canvas made) otherwise.
    QDX_SPRITE_READ(GetPixels)
    QDX_SPRITE_WRITE(GetPixels)
    QDX_SPRITE_READ(PixelAt)
    QDX_SPRITE_WRITE(PixelAt)
    // Writing: the canvas is made first.
    QDX_SPRITE_WRITE(Create)
    QDX_SPRITE_WRITE(CreateWithinLimits)
    QDX_SPRITE_WRITE(RecreateIfReady)
    QDX_SPRITE_WRITE(ResizeUncleared)
    QDX_SPRITE_WRITE(SetClipRect)
    QDX_SPRITE_WRITE(BuildOpacityMask)
    QDX_SPRITE_WRITE(FillRect)
    QDX_SPRITE_WRITE(FillAllIfReady)
    QDX_SPRITE_WRITE(DrawCopy)
    QDX_SPRITE_WRITE(DrawCopyA)
    QDX_SPRITE_WRITE(DrawAlpha)
    QDX_SPRITE_WRITE(DrawCopyByInverseMaskAlpha)
    QDX_SPRITE_WRITE(GlyphShadowOutline1)
#undef QDX_SPRITE_READ
#undef QDX_SPRITE_WRITE

private:
    uint32_t Which() const noexcept { return QDXObjectRareHolder::OffsetOf(this); }
    CSprite* Peek() const noexcept {
        const QDXObjectRareBlock* block = QDXObjectRareHolder::Of(this).Peek();
        return block != nullptr ? block->sprites[Which()].get() : nullptr;
    }
};

// A text only some kinds of object hold (a link's path, a bitmap's stored
// image), made in the object's block on first non-empty write: until then it
// is absent and reads as the empty string. It reads and writes like the
// CStr_base<64> it stands for through the operations the document uses;
// Read() (or the const conversion) gives the string for anything that takes a
// const CStr_base<64>&, and Free gives the string itself back. The three
// slots tell themselves apart by their offsets from the holder.
class QDXTextSlot {
public:
    using String = CStr_base<64>;

    QDXTextSlot() noexcept = default;
    QDXTextSlot(const QDXTextSlot&) = delete;
    QDXTextSlot& operator=(const QDXTextSlot&) = delete;

    // Takes the text of other (which is left empty); an empty one frees this.
    QDXTextSlot& operator=(String&& other) {
        if (other.IsEmpty())
            Free();
        else
            Get() = std::move(other);
        return *this;
    }

    bool IsMade() const noexcept { return Peek() != nullptr; }
    // The string, made (empty) when there is none yet.
    String& Get() {
        std::unique_ptr<String>& string = QDXObjectRareHolder::Of(this).Make().texts[Which()];
        if (string == nullptr) string = std::make_unique<String>();
        return *string;
    }
    const String& Read() const noexcept {
        if (const String* string = Peek()) return *string;
        static const String empty;
        return empty;
    }
    operator const String&() const noexcept { return Read(); }

    // ---- reading ----
    const char* GetText() const noexcept { return Read().GetText(); }
    int32_t GetLength() const noexcept { return Read().GetLength(); }
    bool IsEmpty() const noexcept { return Read().IsEmpty(); }
    uint32_t GetCapacity() const noexcept { return Read().GetCapacity(); }

    // ---- writing: an empty text leaves an absent string absent ----
    QDXTextSlot& Assign(const char* text) {
        if (IsMade() || *text != 0) Get().Assign(text);
        return *this;
    }
    QDXTextSlot& AssignBytesN(const char* text, int32_t n) {
        if (IsMade() || (n != 0 && *text != 0)) Get().AssignBytesN(text, n);
        return *this;
    }
    QDXTextSlot& AppendN(const char* text, int32_t n) {
        if (IsMade() || (n != 0 && *text != 0)) Get().AppendN(text, n);
        return *this;
    }
    void SetLength(int32_t length) {
        if (IsMade() || length != 0) Get().SetLength(length);
    }
    int32_t ReplaceAll(const char* pattern, const char* replacement, String& scratch) {
        String* string = Peek();
        return string != nullptr ? string->ReplaceAll(pattern, replacement, scratch) : 0;
    }
    // The string goes, buffer and all.
    void Free() noexcept {
        if (QDXObjectRareBlock* block = QDXObjectRareHolder::Of(this).Peek()) block->texts[Which()].reset();
    }

private:
    uint32_t Which() const noexcept { return QDXObjectRareHolder::OffsetOf(this); }
    String* Peek() const noexcept {
        const QDXObjectRareBlock* block = QDXObjectRareHolder::Of(this).Peek();
        return block != nullptr ? block->texts[Which()].get() : nullptr;
    }
};

// A list of canvases made in the object's block on first addition (the editor
// preview's cached canvases, which only an edited object and its users hold).
// Until then it is absent and reads as an empty list; it reads and changes
// like the CArrayAuto<CSprite> it stands for, and FreeAll gives the list
// itself back.
class QDXSpriteListSlot {
public:
    using Array = CArrayAuto<CSprite>;

    QDXSpriteListSlot() noexcept = default;
    QDXSpriteListSlot(const QDXSpriteListSlot&) = delete;
    QDXSpriteListSlot& operator=(const QDXSpriteListSlot&) = delete;

    bool IsMade() const noexcept { return Peek() != nullptr; }
    uint32_t GetCount() const noexcept { return IsMade() ? Peek()->GetCount() : 0; }
    uint32_t GetReserved() const noexcept { return IsMade() ? Peek()->GetReserved() : 0; }
    CSprite* GetAt(uint32_t i) { return Made(i).GetAt(i); }
    const CSprite* GetAt(uint32_t i) const { return Made(i).GetAt(i); }
    CSprite** begin() noexcept { return IsMade() ? Peek()->begin() : nullptr; }
    CSprite** end() noexcept { return IsMade() ? Peek()->end() : nullptr; }
    const CSprite* const* begin() const noexcept { return IsMade() ? Peek()->begin() : nullptr; }
    const CSprite* const* end() const noexcept { return IsMade() ? Peek()->end() : nullptr; }

    CSprite* AddNew() {
        std::unique_ptr<Array>& array = QDXObjectRareHolder::Of(this).Make().cacheSprites;
        if (array == nullptr) array = std::make_unique<Array>();
        return array->AddNew();
    }
    uint32_t RemoveAt(uint32_t i) { return Made(i).RemoveAt(i); }
    void RemoveAll() {
        if (Array* array = Peek()) array->RemoveAll();
    }
    // Every canvas and the list go.
    void FreeAll() noexcept {
        if (QDXObjectRareBlock* block = QDXObjectRareHolder::Of(this).Peek()) block->cacheSprites.reset();
    }

private:
    Array* Peek() const noexcept {
        const QDXObjectRareBlock* block = QDXObjectRareHolder::Of(this).Peek();
        return block != nullptr ? block->cacheSprites.get() : nullptr;
    }
    Array& Made(uint32_t i) const {
        Array* array = Peek();
        if (array == nullptr) throw static_cast<uint32_t>(i);
        return *array;
    }
};

// The rarely used members of an object under their member names: empty
// members in the first bytes of this class, over the holder of the one block
// they keep their contents in (checked in QDXObject.cpp).
class QDXObjectRareSlots {
public:
    QDXObjectRareSlots() noexcept = default;
    QDXObjectRareSlots(const QDXObjectRareSlots&) = delete;
    QDXObjectRareSlots& operator=(const QDXObjectRareSlots&) = delete;

    // The editor preview's intermediate canvases: with CacheStartIndex above 0
    // the first is the picture up to that factor, the others transparent
    // layers, one per run of cached factors, in factor order.
    [[no_unique_address]] QDXSpriteListSlot CacheSprites;  // made on first addition
    [[no_unique_address]] QDXCanvasTrace CanvasTrace;
    [[no_unique_address]] QDXTextSlot LinkPath;   // kinds 3 and 4 (made on first write)
    [[no_unique_address]] QDXTextSlot ImageText;  // kind 2: the stored image as text; empty when the canvas is the only copy
    [[no_unique_address]] QDXTextSlot AlphaText;  // kind 2, two-image form: the alpha image as text
    [[no_unique_address]] QDXObjectRareValue<&QDXObjectRareBlock::renderCallback> RenderCallback;  // kind 5 only
    [[no_unique_address]] QDXObjectRareValue<&QDXObjectRareBlock::callbackContext> CallbackContext;
    [[no_unique_address]] QDXSpriteSlot Canvas;  // the object's picture (made on first use)
    [[no_unique_address]] QDXSpriteSlot MaskCanvas;  // a SetMaskRef factor rasterises its mask here (made on first use)
    [[no_unique_address]] QDXSpriteSlot SavedRegion;  // canvas pixels saved under the active mask (made on first use)
    [[no_unique_address]] QDXActiveMask ActiveMask;
    [[no_unique_address]] QDXObjectRareValue<&QDXObjectRareBlock::maskX> MaskX;  // origin of the active mask canvas
    [[no_unique_address]] QDXObjectRareValue<&QDXObjectRareBlock::maskY> MaskY;
    // The editor preview's cache: first factor it redraws (-1 unused), the
    // factor being edited (-1 unused), and whether it is in use.
    [[no_unique_address]] QDXObjectRareValue<&QDXObjectRareBlock::cacheStartIndex, -1> CacheStartIndex;
    [[no_unique_address]] QDXObjectRareValue<&QDXObjectRareBlock::cacheEditIndex, -1> CacheEditIndex;
    [[no_unique_address]] QDXObjectRareValue<&QDXObjectRareBlock::cacheActive> CacheActive;

    // The block the members above keep their contents in.
    QDXObjectRareHolder Rare;
};

class QDXObject : public QDXObjectRareSlots {
public:
    enum : int32_t { kVector = 1, kBitmap = 2, kImageLink = 3, kDocumentLink = 4, kBuiltIn = 5 };
    enum : int32_t { kNotDrawn = 0, kDrawing = 1, kDrawn = 2, kImageReady = 3 };
    // A bitmap whose pixels are decoded and may be edited in place.
    bool IsReadyBitmap() const noexcept { return Kind == kBitmap && RenderState == kImageReady; }

    QDXObject() = default;
    QDXObject(const QDXObject&) = delete;
    QDXObject& operator=(const QDXObject&) = delete;
    // Members go in reverse order; no mask is ended, nothing is drawn.
    ~QDXObject() = default;

    // Draws the object into its canvas (see ObjectRenderer.h); fast is forced on
    // by the document's ForceFast or the object's FastDraw. A built-in calls its
    // callback and is drawn (state 2) when that returns true.
    bool Render(bool fast, CStr_base<64>* errorText);

    // The picture of an image link read by its caller (a drop that read the
    // file to know it is an image): the canvas takes it, and the object is
    // ready (state 3) at its size as after a render that read the file, so
    // that the first draw does not read it again. False, nothing changed, for
    // another kind of object or an empty picture.
    bool TakeLinkedImage(CSprite&& image);
    // An image link's picture read ahead of need goes again: the object is
    // as a new link is (no canvas, size 0, not drawn) and reads its file when
    // it is next drawn. Nothing for another kind of object.
    void ForgetLinkedImage();

    // Closes the active mask: a mask canvas has SavedRegion merged back through it
    // over the clip rectangle (so what was drawn survives only where the mask is
    // opaque); the rectangle-only marker merges nothing; then the clip rectangle
    // is the whole canvas and no mask is active. Nothing without an active mask.
    // Always true.
    bool EndMask();

    // (Re)makes the canvas at width x height, cleared. On success Width and
    // Height take the size and RenderState 0; on failure (library not started,
    // size refused) nothing changes.
    bool CreateSurface(int32_t width, int32_t height);

    // Releases everything the object holds (the active mask ended first) and
    // puts every field back to its value in a new object.
    void ReleaseAll();

    // Frees the editor preview's cached canvases and marks the cache unused.
    void FreeCacheSprites();

    // ---- editor preview (document/renderer/PreviewCache.cpp) ----

    // Render, taking what the editor cache holds instead of drawing it again
    // while the cache is active (CQDXCtrl::RenderForEditor); exactly Render
    // otherwise. affectedSet is the document's affected-object set.
    bool RenderEditable(CMapSingle<QDXObject*, 64, 32>& affectedSet, bool fast, CStr_base<64>* errorText);
    // Caches the factors of an object that uses the edited object: everything
    // before its first factor that depends on the edit in one canvas, and the
    // later independent runs that can be laid over the picture in layers.
    // False, the cache left inactive (Render then draws everything), when a
    // cached factor fails to draw; true otherwise.
    bool BuildAffectedCache(CMapSingle<QDXObject*, 64, 32>& affectedSet, CMapSingle<QDXObject, 64, 32>& objectMap,
                            bool fast, CStr_base<64>* errorText);

    // ---- definition text (the part of an object line after "=") ----

    // Reads a definition of the current vocabulary ("Render(", "Bitmap(",
    // "WebP(", "WebPA(", "LinkPath(", "QDXLinkPath(") into this object, which is
    // already in its document with Name and Owner set. False for a malformed
    // text; the object may then be partly changed and the caller discards it.
    bool ParseText(const char* text);
    // ParseText that never leaves the object half-read: on a refusal the
    // object reads `before` again (its definition as WriteText gave it; null:
    // written here first) and false is returned. A built-in, whose
    // definition cannot be written, is refused unchanged.
    bool ReplaceDefinition(const char* text, const char* before = nullptr);
    // The same for a format-1.0 definition: no "WebP(" forms, no flags item, and
    // the factor texts go to the legacy factor parser.
    bool ParseLegacyText(const char* text);
    // Replaces out with the definition (a vector object always in the
    // eight-argument form). A bitmap whose stored text is empty, or whose stored
    // form no longer matches CompleteSave, is encoded from its canvas first and
    // the text kept for later writes. False for a built-in, an unknown kind, a
    // factor that cannot be written or an image that cannot be encoded.
    bool WriteText(CStr_base<16384>& out);

    // When the object is drawn (state 2) and one of its enabled factors depends
    // on name (QDXFactor::DependsOnForInvalidate): state 0 and true. A
    // bitmap showing its decoded image (state 3) under that very name drops its
    // stored texts (false). Otherwise false.
    bool InvalidateIfDependsOn(const char* name);

    // ---- dependencies ----

    // Back to stale (state 0), true; a bitmap showing its decoded image keeps
    // it (false).
    bool Invalidate();
    // Whether one of the factors (only enabled ones with onlyEnabled) references
    // name.
    bool DependsOn(const char* name, bool onlyEnabled);
    // Adds every name the object references, transitively, to map.
    void CollectReferences(CMapSingle<const char*, 64, 32>& map, bool onlyEnabled);
    // When drawn and some factor's palette reference selects the entry key
    // (reference AND 0xC3FF0000): state 0 and true.
    bool UsesPaletteEntry(uint32_t key);

    // ---- factor list editing (vector objects only) ----
    // Positions are kept consistent: factor names and every factor number that
    // points into this list (here and in ghost factors of other objects) follow
    // the moved factors. A change sends the object and its dependents to stale.

    bool AppendFactor(const char* text);
    bool InsertFactor(uint32_t n, const char* text);
    bool DeleteFactor(uint32_t n);
    bool SwapFactorWithNext(uint32_t a);
    bool SwapFactorWithPrevious(uint32_t a);
    bool MoveFactor(uint32_t from, uint32_t to);
    bool RemoveLastFactor();
    // Parses text into factor n in place (its name kept).
    bool ReplaceFactorText(uint32_t n, const char* text);
    // Puts prefix in front of every object name the factors reference (the
    // reserved names stay), as when a whole document's objects are copied in
    // under a group prefix; the object goes back to stale and its editor
    // cache is dropped. A vector object only: any other kind is left alone
    // and false returned.
    bool PrefixReferences(const char* prefix);

    // ---- links ----

    // A link object's LinkPath becomes the full path its document resolves it
    // to (a document link keeps its "?object" part). Always true.
    bool MakeLinkPathAbsolute();

    // ---- fields ----
    // Besides those of QDXObjectRareSlots (CacheSprites, CanvasTrace,
    // LinkPath, ImageText, AlphaText, RenderCallback, CallbackContext,
    // Canvas, MaskCanvas, SavedRegion, ActiveMask, MaskX, MaskY,
    // CacheStartIndex, CacheEditIndex, CacheActive), in an order that leaves
    // no padding between them.
    CArrayAuto<QDXFactor> Factors;  // kind 1 only; at most 2000 from text
    CStr_base<64> Name;         // equal to the object's key in the document's map
    CQDXCtrl* Owner = nullptr;  // not owned
    // kNotDrawn; an int32_t to read and write. Width takes the bytes after
    // its state.
    [[no_unique_address]] QDXRenderState RenderState;
    int32_t Width = 0;  // requested canvas size
    double ScaleX = 1.0;
    double ScaleY = 1.0;
    double ScaleThickness = 1.0;
    int32_t Height = 0;
    int32_t Kind = 0;
    uint32_t Background = 0;  // colour code
    bool FastDraw = false;
    bool DrawnFast = false;
    bool CompleteSave = false;  // kind 2: written as colour and alpha images
};
