// The editor's preview: while one factor of one object is edited, the object
// (and every object that uses it) is re-rendered from intermediate canvases
// instead of from its first factor.
//
// Preparing (CQDXCtrl::RenderForEditor) finds the affected objects and caches
// what cannot change while only the edited factor changes: a base canvas with
// the picture up to the first factor that depends on the edit, and
// transparent layers, each holding a run of later factors that only lay
// pixels over what lies below them (BreaksLayerCache false). Rendering
// (QDXObject::RenderEditable) copies the base canvas, runs the factors the
// cache cannot stand in for and composites each cached layer, source-over, at
// the place of its run. The layers are exact where their factors do not
// overlap; where they do, 8-bit source-over is not associative and the
// picture may differ from a full render by a unit or two per channel.
//
// Every walk here follows the previous source name ("_PrevObject") exactly as
// the object renderer does: after each enabled factor that names a source
// (a GhostFactor's target in its place), whether that factor is drawn, cached
// or left to the preview. Otherwise a "_PrevObject" met later could resolve
// to another object in the cache than in the full render.
//
// A failure inside a cached factor is never hidden behind the cache: the
// cache is left inactive, so the next render is the full one and reports it.
//
// The affected-object walk's working lists belong to the preparation (they
// live in the walk object and go with it); the renderer's nesting counters
// and scratch canvases are the render context each entry holds for its
// duration (RenderScope, ObjectRender.h).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/model/QDXCtrl.h"
#include "document/renderer/FactorFrame.h"
#include "document/renderer/ObjectRender.h"
#include "document/renderer/RenderMessages.h"
#include "raster/surface/sprite/RasterLibrary.h"

namespace {

using PreviewAffectedSet = CMapSingle<QDXObject*, 64, 32>;
using PreviewObjectMap = CMapSingle<QDXObject, 64, 32>;

constexpr uint32_t kPreviewSetMask = 1113;
constexpr uint32_t kPreviewClearMask = 1114;
// The source name with which DiagramTransform and DiagramTransform2 write
// replacement-map codes straight into the target instead of drawing.
constexpr char kPreviewReplacementMap[] = "_ReplacementMap";

QDXObject* PreviewFind(PreviewObjectMap& objects, const char* name) {
    auto* element = objects.Find(name);
    return element != nullptr ? &element->GetValue() : nullptr;
}

bool PreviewInSet(const PreviewAffectedSet& set, const char* name) { return set.Find(name) != nullptr; }

// Factor `number` of a list, or null when the number (unsigned) is not below
// its count.
QDXFactor* PreviewFactorAt(CArrayAuto<QDXFactor>& factors, int32_t number) {
    const uint32_t n = static_cast<uint32_t>(number);
    return n < factors.GetCount() ? factors.GetAt(n) : nullptr;
}

// The running previous source name of one factor list, kept as the recipe
// loop keeps it: a factor naming a source sets it, unless that name is
// "_PrevObject".
class PreviewPreviousName {
public:
    const char* Get() const noexcept { return m_name; }
    // The name as written, "_PrevObject" replaced by the previous name.
    const char* Resolve(const CStr_base<64>& written) const noexcept {
        return IsPrevObjectName(written.GetText()) ? m_name : written.GetText();
    }
    void After(const QDXFactor& factor) noexcept {
        if (FactorKindNamesSourceObject(factor.Kind) && !IsPrevObjectName(factor.SourceName.GetText()))
            m_name = factor.SourceName.GetText();
    }

private:
    const char* m_name = "";
};

// A GhostFactor on the editor path: the factor that stands in for it.
enum class PreviewGhost : uint8_t {
    kNone,        // not a GhostFactor: the factor stands for itself
    kResolved,    // the target factor stands in, its object the owner
    kPassedOver,  // option bit 0 and a disabled target: nothing happens
    kMissing,     // no object of the name: the GhostFactor stays
    kBadNumber,   // the number is not below the object's count: it stays
};

struct PreviewStep {
    QDXFactor* factor;
    QDXObject* owner;  // whose list holds factor
    PreviewGhost ghost;
};

PreviewStep PreviewResolve(PreviewObjectMap& objects, QDXObject& object, QDXFactor& factor,
                           const PreviewPreviousName& previous) {
    if (factor.Kind != QDXFactor::kGhostFactor) return {&factor, &object, PreviewGhost::kNone};
    QDXObject* target = PreviewFind(objects, previous.Resolve(factor.SourceName));
    if (target == nullptr) return {&factor, &object, PreviewGhost::kMissing};
    QDXFactor* borrowed = PreviewFactorAt(target->Factors, factor.RefNumber1);
    if (borrowed == nullptr) return {&factor, &object, PreviewGhost::kBadNumber};
    if ((factor.Options & 1u) != 0 && !borrowed->Enabled) return {&factor, &object, PreviewGhost::kPassedOver};
    return {borrowed, target, PreviewGhost::kResolved};
}

// The messages of a GhostFactor that stays in place.
void PreviewGhostMessage(const PreviewStep& step, const QDXFactor& ghost, CStr_base<64>* errorText) {
    if (step.ghost == PreviewGhost::kMissing)
        AppendFactorObjectText(errorText, ghost.Name.GetText(), ghost.SourceName.GetText(), render_text::kNotFound);
    else if (step.ghost == PreviewGhost::kBadNumber)
        AppendNamedText(errorText, ghost.Name.GetText(), render_text::kInvalidReference);
}

// Whether the factor, drawn in `drawer` and held by `owner`, uses the edited
// factor through its reference numbers. A borrowed factor's numbers index
// the list of the object that draws it (that is where the renderer looks), so
// that list is tested as well as the owner's.
bool PreviewUsesEdit(CQDXCtrl& document, const QDXFactor& factor, QDXObject& owner, QDXObject& drawer) {
    const QDXFactor* edited = document.EditedFactor;
    if (!factor.IsIndependentOf(document, edited, owner.Factors)) return true;
    return &owner != &drawer && !factor.IsIndependentOf(document, edited, drawer.Factors);
}

// Whether a factor naming a source draws an affected object.
bool PreviewSourceAffected(const QDXFactor& factor, const PreviewAffectedSet& set,
                           const PreviewPreviousName& previous) {
    return FactorKindNamesSourceObject(factor.Kind) && PreviewInSet(set, previous.Resolve(factor.SourceName));
}

// A GhostObject naming an affected object, by its source or a template name.
bool PreviewGhostObjectAffected(const QDXFactor& factor, const PreviewAffectedSet& set,
                                const PreviewPreviousName& previous) {
    if (factor.Kind != QDXFactor::kGhostObject) return false;
    if (PreviewInSet(set, previous.Resolve(factor.SourceName))) return true;
    for (const CStr_base<64>& name : std::as_const(factor.TemplateNames))
        if (PreviewInSet(set, name.GetText())) return true;
    return false;
}

// A Foreach whose repetitions draw an affected object: a target entry names
// one, or the repeated factor does. Nested repetitions count as affected.
bool PreviewForeachAffected(CQDXCtrl& document, const QDXFactor& factor, QDXObject& drawer,
                            const PreviewAffectedSet& set, const PreviewPreviousName& previous) {
    if (factor.Kind != QDXFactor::kForeach) return false;
    QDXFactor* repeated = PreviewFactorAt(drawer.Factors, factor.RefNumber1);
    QDXFactor* list = PreviewFactorAt(drawer.Factors, factor.RefNumber2);
    if (repeated == nullptr || list == nullptr) return false;  // it fails to draw
    for (QDXFactor** part : {&repeated, &list}) {
        if ((*part)->Kind != QDXFactor::kGhostFactor) continue;
        const char* name = previous.Resolve((*part)->SourceName);
        if (PreviewInSet(set, name)) return true;
        if (QDXObject* target = PreviewFind(document.Objects, name))
            if (QDXFactor* borrowed = PreviewFactorAt(target->Factors, (*part)->RefNumber1)) *part = borrowed;
    }
    if (list->Kind == QDXFactor::kTargetList) {
        for (const QDXForeachTargetInfo* const* entry = list->Targets.begin(); entry != list->Targets.end(); ++entry)
            for (const CStr_base<64>& name : (*entry)->Names)
                if (PreviewInSet(set, IsPrevObjectName(name.GetText()) ? "" : name.GetText())) return true;
    }
    if (repeated->Kind == QDXFactor::kForeach) return true;
    return PreviewSourceAffected(*repeated, set, previous) || PreviewGhostObjectAffected(*repeated, set, previous);
}

// The call every cached factor is drawn with.
FactorCall PreviewCall(RenderContext& context, QDXObject& object, bool fast, CStr_base<64>* errorText) {
    FactorCall call;
    call.Context = &context;
    call.Canvas = &object.Canvas;
    call.Document = object.Owner;
    call.Object = &object;
    call.Fast = fast;
    call.ErrorText = errorText;
    call.ScaleX = object.ScaleX;
    call.ScaleY = object.ScaleY;
    call.ScaleThickness = object.ScaleThickness;
    return call;
}

// Appends a canvas to the editor cache: the object's size (the element's
// pixels kept when its size is right already), filled with the background
// (a base canvas) or transparent (a layer).
CSprite& PreviewAllocate(QDXObject& object, bool base) {
    CSprite& canvas = *object.CacheSprites.AddNew();
    const int32_t w = object.Width;
    const int32_t h = object.Height;
    if (canvas.GetWidth() != w || canvas.GetHeight() != h || !canvas.HasImage()) {
        canvas.Release();
        const bool allowed = (w >= 0 && h >= 0 && w <= 16383 && h <= 16383) || (w >= 0 && w <= 500000 && h >= 0 && h <= 256);
        if (IsRasterReady() && allowed) canvas.Create(w, h, false);
    }
    canvas.DropOpacityMask();
    canvas.SetClipRect(0, 0, canvas.GetWidth(), canvas.GetHeight());
    if (IsRasterReady()) canvas.FillRect(0, 0, canvas.GetWidth(), canvas.GetHeight(), base ? object.Background : 0u);
    return canvas;
}

// Narrows a layer's clip rectangle to the smallest rectangle holding every
// non-zero pixel (an empty rectangle for a wholly transparent layer). The
// preview composites a layer over that rectangle only: outside it the layer
// is all zero and source-over would leave the canvas as it is. The clip
// rectangle is free for this once the layer is built; a reused layer gets
// its full clip back when it is allocated again.
void PreviewNarrowLayer(CSprite& layer) {
    if (!layer.HasImage()) return;
    const int32_t w = layer.GetWidth();
    const int32_t h = layer.GetHeight();
    int32_t left = w, right = 0, top = h, bottom = 0;
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t* row = layer.PixelAt(0, y);
        int32_t first = 0;
        while (first < w && row[first] == 0) ++first;
        if (first == w) continue;
        int32_t last = w - 1;
        while (row[last] == 0) --last;
        left = std::min(left, first);
        right = std::max(right, last + 1);
        if (top == h) top = y;
        bottom = y + 1;
    }
    if (top == h) layer.SetClipRect(0, 0, 0, 0);
    else layer.SetClipRect(left, top, right, bottom);
}

void PreviewBuildMasks(QDXObject& object) {
    for (CSprite** canvas = object.CacheSprites.begin(); canvas != object.CacheSprites.end(); ++canvas)
        (*canvas)->BuildOpacityMask();
}

// The edited object's layers (every canvas after the base canvas, or all of
// them without one) get their drawn rectangle.
void PreviewNarrowLayers(QDXObject& object, uint32_t firstLayer) {
    for (uint32_t i = firstLayer; i < object.CacheSprites.GetCount(); ++i) PreviewNarrowLayer(*object.CacheSprites.GetAt(i));
}

// Drops the cache after a failure: what it would hold is drawn in full.
void PreviewAbandon(QDXObject& object) {
    object.CacheActive = false;
    object.CacheSprites.RemoveAll();
}

// ---- the affected objects ----

// The affected-object walk. Every object's factors are read once into a list
// of events in factor order: "affected whatever the name" (it is or draws the
// edited factor), "affected when the name asked about is object t", and
// "a GhostFactor borrows the edited factor" (the ghost-reference flag). The
// walk of an object against a name then stops at the first event that makes
// the object affected, and sets the flag when a borrowing comes before that
// point (or anywhere, when nothing stops it): the answers and the order of
// the walk are those of testing every factor for every name asked, at the
// cost of one look at a few numbers.
class PreviewAffectedWalk {
public:
    explicit PreviewAffectedWalk(CQDXCtrl& document) : m_document(document) {
        for (uint32_t b = 0; b < PreviewObjectMap::kBuckets; ++b)
            for (auto* e = document.Objects.GetBucketHead(b); e != nullptr; e = e->GetNext()) {
                m_index.emplace(&e->GetValue(), static_cast<uint32_t>(m_list.size()));
                m_list.push_back(&e->GetValue());
            }
    }

    // Fills the document's set (which holds the edited object already) and
    // returns the ghost-reference flag.
    bool Run(QDXObject& edited) {
        const uint32_t n = static_cast<uint32_t>(m_list.size());
        m_unconditional.assign(n, kNever);
        m_borrowed.assign(n, kNever);
        m_stamp.assign(n, kNoObject);
        for (uint32_t x = 0; x < n; ++x)
            if (m_list[x]->Kind == QDXObject::kVector && m_list[x] != &edited) ReadEvents(x);
        IndexByName(n);

        std::vector<bool> inSet(n, false);
        bool flag = false;
        struct Frame {
            uint32_t name;    // the object whose name is asked about
            uint32_t next;    // the next entry of the walk list
            uint32_t cursor;  // into the users of that name, by object
        };
        std::vector<Frame> stack;
        const auto it = m_index.find(&edited);
        if (it == m_index.end()) return false;
        inSet[it->second] = true;
        stack.push_back({it->second, 0, m_start[it->second]});
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.next == n) {
                stack.pop_back();
                continue;
            }
            const uint32_t x = frame.next++;
            if (inSet[x]) continue;
            const uint32_t end = m_start[frame.name + 1];
            while (frame.cursor < end && m_users[frame.cursor].object < x) ++frame.cursor;
            const uint32_t named =
                frame.cursor < end && m_users[frame.cursor].object == x ? m_users[frame.cursor].at : kNever;
            const uint32_t stop = std::min(m_unconditional[x], named);
            if (m_borrowed[x] < stop) flag = true;
            if (stop == kNever) continue;
            inSet[x] = true;
            QDXObject** value = nullptr;
            if (m_document.AffectedObjects.Insert(m_list[x]->Name.GetText(), &value)) *value = m_list[x];
            stack.push_back({x, 0, m_start[x]});
        }
        return flag;
    }

private:
    static constexpr uint32_t kNever = std::numeric_limits<uint32_t>::max();
    static constexpr uint32_t kNoObject = std::numeric_limits<uint32_t>::max();

    struct Use {
        uint32_t name;    // the object named
        uint32_t object;  // the object whose factor names it
        uint32_t at;      // the event's place in that object's walk
    };

    uint32_t IndexOf(const char* name) const {
        QDXObject* object = PreviewFind(m_document.Objects, name);
        if (object == nullptr) return kNoObject;
        const auto it = m_index.find(object);
        return it != m_index.end() ? it->second : kNoObject;
    }

    // Object x is affected at event `at` when the name asked is this one; only
    // an object's first use of a name counts.
    void Named(uint32_t x, const char* name, uint32_t& at) {
        const uint32_t t = IndexOf(name);
        const uint32_t event = at++;
        if (t == kNoObject || m_stamp[t] == x) return;
        m_stamp[t] = x;
        m_uses.push_back({t, x, event});
    }

    // A GhostFactor's lookup: the flag when it borrows the edited factor, the
    // name of its object; the factor borrowed, or null.
    QDXFactor* Ghost(uint32_t x, const QDXFactor& ghost, const PreviewPreviousName& previous, uint32_t& at) {
        QDXObject* target = PreviewFind(m_document.Objects, previous.Resolve(ghost.SourceName));
        if (target == nullptr) return nullptr;
        QDXFactor* borrowed = PreviewFactorAt(target->Factors, ghost.RefNumber1);
        if (borrowed != nullptr && borrowed == m_document.EditedFactor) m_borrowed[x] = std::min(m_borrowed[x], at++);
        Named(x, target->Name.GetText(), at);
        return borrowed;
    }

    void ReadEvents(uint32_t x) {
        QDXObject& object = *m_list[x];
        PreviewPreviousName previous;
        uint32_t at = 0;
        const uint32_t count = object.Factors.GetCount();
        for (uint32_t i = 0; i < count; ++i) {
            QDXFactor* factor = object.Factors.GetAt(i);
            if (!factor->Enabled) continue;
            if (factor->Kind == QDXFactor::kGhostFactor) {
                const QDXFactor& ghost = *factor;
                if (QDXFactor* borrowed = Ghost(x, ghost, previous, at)) {
                    if ((ghost.Options & 1u) != 0 && !borrowed->Enabled) continue;
                    factor = borrowed;
                }
            }
            if (factor->Kind == QDXFactor::kGhostObject) {
                Named(x, previous.Resolve(factor->SourceName), at);
                for (const CStr_base<64>& name : std::as_const(factor->TemplateNames)) Named(x, name.GetText(), at);
            } else if (factor->Kind == QDXFactor::kForeach) {
                QDXFactor* repeated = PreviewFactorAt(object.Factors, factor->RefNumber1);
                QDXFactor* list = PreviewFactorAt(object.Factors, factor->RefNumber2);
                if (repeated != nullptr && list != nullptr) {
                    for (QDXFactor** part : {&repeated, &list}) {
                        if ((*part)->Kind != QDXFactor::kGhostFactor) continue;
                        if (QDXFactor* borrowed = Ghost(x, **part, previous, at)) *part = borrowed;
                    }
                    if (list->Kind == QDXFactor::kTargetList) {
                        for (QDXForeachTargetInfo** entry = list->Targets.begin(); entry != list->Targets.end();
                             ++entry)
                            for (const CStr_base<64>& name : (*entry)->Names)
                                Named(x, IsPrevObjectName(name.GetText()) ? "" : name.GetText(), at);
                    }
                    factor = repeated;
                }
            }
            if (factor == m_document.EditedFactor) m_unconditional[x] = std::min(m_unconditional[x], at++);
            if (FactorKindNamesSourceObject(factor->Kind)) {
                Named(x, previous.Resolve(factor->SourceName), at);
                previous.After(*factor);
            }
        }
    }

    // The uses grouped by the object named, each group in walk-list order.
    void IndexByName(uint32_t n) {
        m_start.assign(n + 2, 0);
        for (const Use& use : m_uses) ++m_start[use.name + 2];
        for (uint32_t t = 2; t < n + 2; ++t) m_start[t] += m_start[t - 1];
        m_users.resize(m_uses.size());
        for (const Use& use : m_uses) m_users[m_start[use.name + 1]++] = use;
        // m_start[t] is now the first use of name t, m_start[t + 1] its end.
    }

    CQDXCtrl& m_document;
    std::vector<QDXObject*> m_list;  // the walk list: the document's objects in map order
    std::unordered_map<const QDXObject*, uint32_t> m_index;
    std::vector<uint32_t> m_unconditional;  // per object: the first event affected whatever the name
    std::vector<uint32_t> m_borrowed;       // per object: the first borrowing of the edited factor
    std::vector<uint32_t> m_stamp;          // per name: the last object that used it
    std::vector<Use> m_uses;
    std::vector<uint32_t> m_start;
    std::vector<Use> m_users;
};

// ---- the edited object's cache ----

// Steps 7 to 11 of the preparation: the base canvas up to the first factor
// that depends on the edit, then the layer runs. False (cache inactive) when
// a cached factor fails.
bool PreviewBuildEditedCache(RenderContext& context, QDXObject& object, uint32_t position, bool fast,
                             CStr_base<64>* errorText) {
    CQDXCtrl& document = *object.Owner;
    PreviewAffectedSet& set = document.AffectedObjects;
    if (document.ForceFast || object.FastDraw) fast = true;
    object.CacheSprites.RemoveAll();
    object.CanvasTrace.PreviewKnown = false;
    object.CacheActive = true;
    object.CacheStartIndex = static_cast<int32_t>(position);
    object.CacheEditIndex = static_cast<int32_t>(position);
    const int32_t edited = static_cast<int32_t>(position);
    const char* editedName = object.Name.GetText();

    FactorCall call = PreviewCall(context, object, fast, errorText);
    PreviewPreviousName previous;
    bool failed = false;
    if (position > 0) {
        CSprite& base = PreviewAllocate(object, true);
        call.Canvas = &base;
        int32_t stop = edited;
        for (int32_t i = 0; i < edited; ++i) {
            QDXFactor& factor = *object.Factors.GetAt(static_cast<uint32_t>(i));
            if (!factor.Enabled) continue;
            const uint32_t kind = factor.Kind;
            // Factors that take the edited one by its number, or borrow it.
            const bool refersByNumber =
                ((kind == QDXFactor::kFrameRefA || kind == QDXFactor::kFrameRef ||
                  kind == QDXFactor::kDiagramTransform || kind == QDXFactor::kDiagramTransform2 ||
                  kind == QDXFactor::kForeach) &&
                 factor.RefNumber1 == edited) ||
                ((kind == QDXFactor::kDiagramTransform2 || kind == QDXFactor::kForeach) && factor.RefNumber2 == edited);
            const bool borrowsByName =
                kind == QDXFactor::kGhostFactor && factor.RefNumber1 == edited && factor.SourceName == editedName;
            if (refersByNumber || borrowsByName) {
                stop = i;
                break;
            }
            const PreviewStep step = PreviewResolve(document.Objects, object, factor, previous);
            if (step.ghost == PreviewGhost::kPassedOver) continue;
            PreviewGhostMessage(step, factor, errorText);
            QDXFactor& drawn = *step.factor;
            if (PreviewUsesEdit(document, drawn, *step.owner, object) ||
                PreviewGhostObjectAffected(drawn, set, previous) ||
                (drawn.Kind >= kPreviewSetMask && drawn.Kind <= QDXFactor::kSetMaskRef) ||
                PreviewSourceAffected(drawn, set, previous) ||
                PreviewForeachAffected(document, drawn, object, set, previous)) {
                stop = i;
                break;
            }
            call.PreviousName = previous.Get();
            if (!RenderFactor(drawn, call)) failed = true;
            previous.After(drawn);
        }
        object.CacheStartIndex = stop;
        // Nothing before the first factor that depends on the edit: no base.
        if (stop == 0) object.CacheSprites.RemoveAt(0);
    }
    if (failed) {
        PreviewAbandon(object);
        return false;
    }

    bool newLayer = true;
    const uint32_t count = object.Factors.GetCount();
    for (uint32_t i = static_cast<uint32_t>(object.CacheStartIndex) + 1; i < count; ++i) {
        QDXFactor& factor = *object.Factors.GetAt(i);
        if (!factor.Enabled) continue;
        const PreviewStep step = PreviewResolve(document.Objects, object, factor, previous);
        if (step.ghost == PreviewGhost::kPassedOver) continue;
        PreviewGhostMessage(step, factor, errorText);
        QDXFactor& drawn = *step.factor;
        if (static_cast<int32_t>(i) == edited || drawn.BreaksLayerCache() ||
            PreviewUsesEdit(document, drawn, *step.owner, object) || PreviewSourceAffected(drawn, set, previous)) {
            newLayer = true;
        } else {
            CSprite& layer = newLayer ? PreviewAllocate(object, false) : **(object.CacheSprites.end() - 1);
            newLayer = false;
            call.Canvas = &layer;
            call.PreviousName = previous.Get();
            if (!RenderFactor(drawn, call)) {
                PreviewAbandon(object);
                return false;
            }
        }
        previous.After(drawn);
    }
    PreviewBuildMasks(object);
    PreviewNarrowLayers(object, object.CacheStartIndex > 0 ? 1u : 0u);
    return true;
}

// The previous source name where the preview starts drawing: updated over the
// enabled factors before `start`, a GhostFactor resolved.
PreviewPreviousName PreviewNameAtStart(QDXObject& object, uint32_t start) {
    PreviewPreviousName previous;
    const uint32_t count = object.Factors.GetCount();
    for (uint32_t i = 0; i < start && i < count; ++i) {
        QDXFactor& factor = *object.Factors.GetAt(i);
        if (!factor.Enabled) continue;
        const PreviewStep step = PreviewResolve(object.Owner->Objects, object, factor, previous);
        if (step.ghost != PreviewGhost::kPassedOver) previous.After(*step.factor);
    }
    return previous;
}

// ---- the part of the picture an edit changes ----

// A rectangle of canvas pixels, [left, right) x [top, bottom); empty when
// either span is.
struct PreviewRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool Empty() const noexcept { return left >= right || top >= bottom; }
    bool Holds(const PreviewRect& o) const noexcept {
        return o.Empty() || (left <= o.left && top <= o.top && right >= o.right && bottom >= o.bottom);
    }
    void Unite(const PreviewRect& o) noexcept {
        if (o.Empty()) return;
        if (Empty()) {
            *this = o;
            return;
        }
        left = std::min(left, o.left);
        top = std::min(top, o.top);
        right = std::max(right, o.right);
        bottom = std::max(bottom, o.bottom);
    }
    PreviewRect Meet(const PreviewRect& o) const noexcept {
        const PreviewRect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                            std::min(bottom, o.bottom)};
        return r.Empty() ? PreviewRect{} : r;
    }
    PreviewRect Widened(int32_t by) const noexcept {
        if (Empty()) return *this;
        return Spanning(int64_t{left} - by, int64_t{top} - by, int64_t{right} + by, int64_t{bottom} + by);
    }
    PreviewRect Within(int32_t width, int32_t height) const noexcept {
        PreviewRect r{std::max(left, 0), std::max(top, 0), std::min(right, width), std::min(bottom, height)};
        return r.Empty() ? PreviewRect{} : r;
    }
    // Any 64-bit span, saturated far outside every canvas.
    static PreviewRect Spanning(int64_t l, int64_t t, int64_t r, int64_t b) noexcept {
        const auto c = [](int64_t v) {
            constexpr int64_t kFar = int64_t{1} << 30;
            return static_cast<int32_t>(std::clamp(v, -kFar, kFar));
        };
        return {c(l), c(t), c(r), c(b)};
    }
    // The pixels a shape between two points in sixteenths may touch, its
    // anti-aliased edge included, `reach` sixteenths around them.
    static PreviewRect OfSixteenths(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t reach) noexcept {
        const int64_t l = std::min(x0, x1) - reach, r = std::max(x0, x1) + reach;
        const int64_t t = std::min(y0, y1) - reach, b = std::max(y0, y1) + reach;
        const auto floor16 = [](int64_t v) { return v >= 0 ? v / 16 : -((-v + 15) / 16); };
        return Spanning(floor16(l) - 2, floor16(t) - 2, floor16(r) + 3, floor16(b) + 3);
    }
};

// The pixels factor f may change when drawn on its object's canvas: true with
// the rectangle (empty when it draws nothing) for the kinds whose reach
// follows from their numbers alone, false for every other kind. Each of these
// kinds draws a pixel from its own numbers and that pixel alone, however the
// canvas is clipped, so that drawing inside a clip rectangle gives the same
// pixels there as drawing the whole.
bool PreviewFootprint(const QDXFactor& f, const QDXObject& object, PreviewRect& out) {
    out = {};
    const auto x = [&](int32_t v) { return int64_t{ScaleCoordinate(v, object.ScaleX)}; };
    const auto y = [&](int32_t v) { return int64_t{ScaleCoordinate(v, object.ScaleY)}; };
    const int64_t w = std::abs(int64_t{ScaleWidth(f.Width, object.ScaleThickness)});
    switch (f.Kind) {
    case 2:    // LineA
    case 102:  // Line
    case 8:    // BoxA
    case 108:  // Box
        out = PreviewRect::OfSixteenths(x(f.X1), y(f.Y1), x(f.X2), y(f.Y2), w);
        return true;
    case 6:    // CircleA: radius W about the third point
    case 106:  // Circle
        out = PreviewRect::OfSixteenths(x(f.X3), y(f.Y3), x(f.X3), y(f.Y3), w);
        return true;
    case 9:    // SquareA: the sides in sixteenths
    case 109:  // Square
        if (x(f.X1) > x(f.X2) || y(f.Y1) > y(f.Y2)) return true;
        out = PreviewRect::OfSixteenths(x(f.X1), y(f.Y1), x(f.X2), y(f.Y2), 0);
        return true;
    case 801:  // Fill, FillC, FillA: a pixel rectangle
    case 811:
    case 821: {
        const int64_t l = x(f.X1), t = y(f.Y1), r = l + x(f.X2), b = t + y(f.Y2);
        out = PreviewRect::Spanning(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b));
        return true;
    }
    default:
        return false;
    }
}

// A factor drawn after the cache's base that the preview redraws within a
// clip rectangle: the fills that lay a pixel from that pixel alone, and the
// blurs, whose pixels depend on those up to their radius away.
enum class PreviewReach : uint8_t { kUnknown, kPixel, kBlur };

PreviewReach PreviewReachOf(uint32_t kind) noexcept {
    switch (kind) {
    case 811:  // FillC
    case 821:  // FillA
        return PreviewReach::kPixel;
    case 1403:  // BlurC
    case 1404:  // BlurA
    case 1405:  // Blur
        return PreviewReach::kBlur;
    default:
        return PreviewReach::kUnknown;
    }
}

// What one preview draw redraws: the canvas part that can differ from the
// previous preview picture (changed) and the part drawn again (redraw, which
// holds changed and whatever a blur reads on the way to it). Every pixel of
// changed comes out as in a whole draw; the rest of redraw may not (a blur
// near its edge reads pixels left from the previous picture) and is put back
// as it was, which is what a whole draw gives there.
struct PreviewPlan {
    bool known = false;  // false: the factors' reach is not known; draw it all
    PreviewRect edit;    // the edited factor's footprint now
    PreviewRect changed;
    PreviewRect redraw;
};

// Walks the factors the preview draws as PreviewRenderRecipe does and finds
// the edited factor's footprint and the reach of every factor the cache does
// not stand in for. The plan is known only when each of them is the edited
// factor with a known footprint or a kind of PreviewReachOf.
PreviewPlan PreviewPlanDraw(QDXObject& object, PreviewAffectedSet& set) {
    PreviewPlan plan;
    CQDXCtrl& document = *object.Owner;
    const uint32_t count = object.Factors.GetCount();
    const uint32_t start = static_cast<uint32_t>(std::max<int32_t>(object.CacheStartIndex, 0));
    PreviewPreviousName previous = PreviewNameAtStart(object, start);
    struct Blur {
        PreviewRect area;  // the rectangle it blurs
        int32_t radius;
        bool afterEdit;
    };
    constexpr uint32_t kMaxBlurs = 16;
    Blur blurs[kMaxBlurs];
    uint32_t blurCount = 0;
    bool editSeen = false;
    for (uint32_t i = start; i < count; ++i) {
        QDXFactor& factor = *object.Factors.GetAt(i);
        if (!factor.Enabled) continue;
        const PreviewStep step = PreviewResolve(document.Objects, object, factor, previous);
        if (step.ghost == PreviewGhost::kPassedOver) continue;
        if (step.ghost != PreviewGhost::kNone && step.ghost != PreviewGhost::kResolved) return plan;
        QDXFactor& drawn = *step.factor;
        const bool edited = static_cast<int32_t>(i) == object.CacheEditIndex;
        const bool sourceAffected = PreviewSourceAffected(drawn, set, previous);
        const bool usesEdit = !edited && PreviewUsesEdit(document, drawn, *step.owner, object);
        const bool covered = !edited && !sourceAffected && !drawn.BreaksLayerCache() && !usesEdit;
        previous.After(drawn);
        if (covered) continue;
        if (edited) {
            if (!PreviewFootprint(drawn, object, plan.edit)) return plan;
            editSeen = true;
            continue;
        }
        if (sourceAffected || usesEdit) return plan;
        switch (PreviewReachOf(drawn.Kind)) {
        case PreviewReach::kPixel:
            break;
        case PreviewReach::kBlur: {
            if (blurCount == kMaxBlurs) return plan;
            const int64_t l = ScaleCoordinate(drawn.X1, object.ScaleX), t = ScaleCoordinate(drawn.Y1, object.ScaleY);
            const int64_t r = l + ScaleCoordinate(drawn.X2, object.ScaleX), b = t + ScaleCoordinate(drawn.Y2, object.ScaleY);
            blurs[blurCount++] = {PreviewRect::Spanning(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)),
                                  std::clamp(static_cast<int32_t>(drawn.Options), 0, 64), editSeen};
            break;
        }
        default:
            return plan;
        }
    }
    plan.known = true;
    // What differs from the previous picture: where the edited factor lay and
    // lies, spread by every blur after it over the part of its rectangle that
    // reads any of that (a blurred pixel reads up to radius + 1 away).
    const QDXCanvasTrace& t = object.CanvasTrace;
    plan.changed = PreviewRect{t.EditLeft, t.EditTop, t.EditRight, t.EditBottom};
    plan.changed.Unite(plan.edit);
    for (uint32_t k = 0; k < blurCount; ++k)
        if (blurs[k].afterEdit)
            plan.changed.Unite(plan.changed.Widened(blurs[k].radius + 1).Meet(blurs[k].area));
    plan.changed = plan.changed.Within(object.Width, object.Height);
    // A blur's pixels within a part come out right when what it reads around
    // that part of its rectangle (the kernel reads the real pixels there,
    // whatever the clip) was drawn afresh before it. From the last blur back
    // to the first, the part that must come out right takes in what the blur
    // reads for it; the pixels so added need only be right as the blur reads
    // them, so the next blur back widens the part once, not again and again
    // for pixels whose own blurred value is put back afterwards.
    plan.redraw = plan.changed;
    for (uint32_t k = blurCount; k-- > 0;)
        plan.redraw.Unite(
            plan.redraw.Meet(blurs[k].area).Widened(blurs[k].radius + 2).Within(object.Width, object.Height));
    return plan;
}

// ---- rendering with the cache ----

// Draws within one part of a canvas for a scope, then gives it its whole clip
// back (a mask ended on the way sets the whole clip too).
class PreviewClipScope {
public:
    PreviewClipScope(CSprite& canvas, const PreviewRect& area) noexcept : m_canvas(canvas) {
        canvas.SetClipRect(area.left, area.top, area.right, area.bottom);
    }
    ~PreviewClipScope() { m_canvas.SetClipRect(0, 0, m_canvas.GetWidth(), m_canvas.GetHeight()); }
    PreviewClipScope(const PreviewClipScope&) = delete;
    PreviewClipScope& operator=(const PreviewClipScope&) = delete;

private:
    CSprite& m_canvas;
};

// The pixels of a redrawn part outside the part the edit changes, taken
// before the draw and put back after it: there the previous picture is the
// right one, and the draw may leave them wrong (see PreviewPlan).
class PreviewKeptFrame {
public:
    PreviewKeptFrame(const CSprite& canvas, const PreviewRect& redraw, const PreviewRect& changed) {
        if (changed.Empty() || !canvas.HasImage()) return;
        const PreviewRect strips[4] = {
            {redraw.left, redraw.top, redraw.right, changed.top},
            {redraw.left, changed.bottom, redraw.right, redraw.bottom},
            {redraw.left, changed.top, changed.left, changed.bottom},
            {changed.right, changed.top, redraw.right, changed.bottom},
        };
        for (const PreviewRect& strip : strips) {
            if (strip.Empty()) continue;
            m_strips[m_count++] = strip;
            for (int32_t y = strip.top; y < strip.bottom; ++y) {
                const uint32_t* row = canvas.PixelAt(strip.left, y);
                m_pixels.insert(m_pixels.end(), row, row + (strip.right - strip.left));
            }
        }
    }

    void Restore(CSprite& canvas) const noexcept {
        const uint32_t* from = m_pixels.data();
        for (uint32_t i = 0; i < m_count; ++i) {
            const PreviewRect& strip = m_strips[i];
            const size_t width = static_cast<size_t>(strip.right - strip.left);
            for (int32_t y = strip.top; y < strip.bottom; ++y, from += width)
                std::memcpy(canvas.PixelAt(strip.left, y), from, width * sizeof(uint32_t));
        }
    }

private:
    PreviewRect m_strips[4];
    uint32_t m_count = 0;
    std::vector<uint32_t> m_pixels;
};

// Whether the cache still fits the object: every canvas of its size.
bool PreviewCacheFits(QDXObject& object) {
    for (CSprite** canvas = object.CacheSprites.begin(); canvas != object.CacheSprites.end(); ++canvas)
        if ((*canvas)->GetWidth() != object.Width || (*canvas)->GetHeight() != object.Height) return false;
    return true;
}

bool PreviewRender(RenderContext& context, QDXObject& object, PreviewAffectedSet& set, bool fast,
                   CStr_base<64>* errorText);

bool PreviewRenderRecipe(RenderContext& context, QDXObject& object, PreviewAffectedSet& set, bool fast,
                         CStr_base<64>* errorText) {
    CQDXCtrl& document = *object.Owner;
    CSprite& canvas = object.Canvas;
    // The canvas holds the previous preview picture of this cache: only the
    // part the edit changes is drawn again, the rest stays as it is.
    const QDXCanvasTrace& trace = object.CanvasTrace;
    const PreviewPlan plan = PreviewPlanDraw(object, set);
    const bool partial = plan.known && trace.PreviewKnown && trace.PreviewDraws == trace.Draws &&
                         trace.PreviewFast == fast && canvas.GetWidth() == object.Width &&
                         canvas.GetHeight() == object.Height;
    const PreviewRect whole{0, 0, canvas.GetWidth(), canvas.GetHeight()};
    const PreviewRect area = partial ? plan.redraw : whole;
    const PreviewKeptFrame kept(canvas, partial ? plan.redraw : PreviewRect{}, partial ? plan.changed : PreviewRect{});
    // Declared first so that a failing draw ends its mask before the clip
    // goes back to the whole canvas.
    PreviewClipScope clip(canvas, area);
    RecipeDrawScope scope(object);
    const uint32_t cached = object.CacheSprites.GetCount();
    uint32_t nextLayer = 0;
    const int32_t areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
    if (object.CacheStartIndex > 0 && cached > 0) {
        if (IsRasterReady() && !area.Empty())
            canvas.DrawCopy(area.left, area.top, *object.CacheSprites.GetAt(0), area.left, area.top, areaWidth,
                            areaHeight);
        nextLayer = 1;
    } else if (IsRasterReady() && !area.Empty()) {
        canvas.FillRect(area.left, area.top, areaWidth, areaHeight, object.Background);
    }

    const uint32_t count = object.Factors.GetCount();
    const uint32_t start = static_cast<uint32_t>(std::max<int32_t>(object.CacheStartIndex, 0));
    PreviewPreviousName previous = PreviewNameAtStart(object, start);

    FactorCall call = PreviewCall(context, object, fast, errorText);
    bool pending = false;
    const auto flush = [&] {
        if (!pending || nextLayer >= cached) return;
        const CSprite& layer = *object.CacheSprites.GetAt(nextLayer);
        // Only the rectangle the layer's factors drew on (see
        // PreviewNarrowLayer) within the part drawn; nothing for a
        // transparent layer.
        const int32_t x = std::max(layer.GetClipLeft(), area.left);
        const int32_t y = std::max(layer.GetClipTop(), area.top);
        const int32_t w = std::min(layer.GetClipRight(), area.right) - x;
        const int32_t h = std::min(layer.GetClipBottom(), area.bottom) - y;
        if (IsRasterReady() && w > 0 && h > 0) {
            if (layer.GetOpacityMask() != nullptr)
                canvas.DrawAlphaMasked(x, y, layer, x, y, w, h);
            else
                canvas.DrawAlpha(x, y, layer, x, y, w, h);
        }
        ++nextLayer;
        pending = false;
    };

    for (uint32_t i = start; i < count; ++i) {
        QDXFactor& factor = *object.Factors.GetAt(i);
        if (!factor.Enabled) continue;
        const PreviewStep step = PreviewResolve(document.Objects, object, factor, previous);
        if (step.ghost == PreviewGhost::kPassedOver) continue;
        if (step.ghost == PreviewGhost::kMissing || step.ghost == PreviewGhost::kBadNumber) {
            PreviewGhostMessage(step, factor, errorText);
            return false;
        }
        QDXFactor& drawn = *step.factor;
        const bool sourceAffected = PreviewSourceAffected(drawn, set, previous);
        const bool covered = static_cast<int32_t>(i) != object.CacheEditIndex && !sourceAffected &&
                             !drawn.BreaksLayerCache() && !PreviewUsesEdit(document, drawn, *step.owner, object);
        if (covered) {
            pending = true;
            previous.After(drawn);
            continue;
        }
        flush();
        switch (drawn.Kind) {
        case kPreviewSetMask:
            if (!BeginMaskFromObject(context, object, drawn, fast, previous.Get(), errorText)) return false;
            break;
        case kPreviewClearMask:
            object.EndMask();
            break;
        case QDXFactor::kSetMaskRef:
            if (!RenderReferenceMask(context, object, drawn, fast, previous.Get(), errorText)) return false;
            break;
        default: {
            if (sourceAffected) {
                const char* sourceName = previous.Resolve(drawn.SourceName);
                // Drawn through the document's map (the set's pointers are only
                // as current as the last preparation); a missing object is
                // reported by the factor itself.
                QDXObject* source = PreviewFind(document.Objects, sourceName);
                if (source != nullptr && source->RenderState == QDXObject::kDrawing) {
                    AppendCyclicText(errorText, object.Name.GetText(), sourceName);
                    return false;
                }
                if (source != nullptr && !PreviewRender(context, *source, set, fast, errorText)) {
                    AppendNamedText(errorText, sourceName, render_text::kDrawFailed);
                    return false;
                }
            }
            call.PreviousName = previous.Get();
            if (!RenderFactor(drawn, call)) {
                AppendNamedText(errorText, drawn.Name.GetText(), render_text::kDrawFailed);
                return false;
            }
            break;
        }
        }
        previous.After(drawn);
    }
    flush();
    object.EndMask();
    kept.Restore(canvas);
    object.DrawnFast = fast;
    object.RenderState = QDXObject::kDrawn;
    QDXCanvasTrace& after = object.CanvasTrace;
    if (partial) {
        after.Partial = true;
        after.Left = plan.changed.left;
        after.Top = plan.changed.top;
        after.Right = plan.changed.right;
        after.Bottom = plan.changed.bottom;
    }
    after.PreviewKnown = plan.known;
    after.PreviewDraws = after.Draws;
    after.PreviewFast = fast;
    after.EditLeft = plan.edit.left;
    after.EditTop = plan.edit.top;
    after.EditRight = plan.edit.right;
    after.EditBottom = plan.edit.bottom;
    scope.Succeeded();
    return true;
}

bool PreviewRender(RenderContext& context, QDXObject& object, PreviewAffectedSet& set, bool fast,
                   CStr_base<64>* errorText) {
    if (!object.CacheActive || object.Kind != QDXObject::kVector || object.Owner == nullptr)
        return RenderObject(context, object, fast, errorText);
    if (!PreviewCacheFits(object)) {
        // Resized since the cache was made: it no longer stands for anything.
        PreviewAbandon(object);
        return RenderObject(context, object, fast, errorText);
    }
    if (object.FastDraw || object.Owner->ForceFast) fast = true;
    if (object.Canvas.GetWidth() != object.Width || object.Canvas.GetHeight() != object.Height) {
        object.CanvasTrace.PreviewKnown = false;
        if (!RecreateObjectCanvas(object.Canvas, object.Width, object.Height, errorText)) return false;
        object.RenderState = QDXObject::kNotDrawn;
    }
    if (object.RenderState == QDXObject::kDrawn && !fast && object.DrawnFast) object.RenderState = QDXObject::kNotDrawn;
    if (object.RenderState != QDXObject::kNotDrawn)
        return object.RenderState == QDXObject::kDrawn || object.RenderState == QDXObject::kImageReady;
    if (context.RenderDepth >= RenderContext::kMaxRenderDepth) {
        AppendNamedText(errorText, object.Name.GetText(), render_text::kRenderTooDeep);
        return false;
    }
    RenderDepthGuard depth(context.RenderDepth);
    object.Canvas.DropOpacityMask();
    return PreviewRenderRecipe(context, object, set, fast, errorText);
}

}  // namespace

// ---- factors ----

bool QDXFactor::BreaksLayerCache() const {
    if (FactorKindNamesSourceObject(Kind) && IsPrevObjectName(SourceName.GetText())) return true;
    if (Kind <= 99 || (Kind >= 501 && Kind <= 799) || (Kind >= 802 && Kind <= 999) || Kind >= 1201) return true;
    switch (Kind) {
    case QDXFactor::kGhostObject:
    case 1109:  // ExInfo: its draw modes include copies
    case QDXFactor::kForeach:
    case kPreviewSetMask:
    case kPreviewClearMask:
    case QDXFactor::kSetMaskRef:
        return true;
    case QDXFactor::kDiagramTransform:
    case QDXFactor::kDiagramTransform2:
        // Map mode writes map codes over the target instead of drawing on it.
        return SourceName == kPreviewReplacementMap;
    default:
        break;
    }
    if (Kind >= 201 && Kind <= 499) {
        // The rotated Alpha and Blend draws and their colour-space forms are
        // drawn at full quality on an enlarged copy of the canvas itself,
        // which is then averaged back: their edges blend with the pixels
        // below, so on a transparent layer they come out darker.
        if (Kind == 262 || Kind == 263 || Kind == 362 || Kind == 363) return true;
        // The Alpha and Blend draws (not their colour-only forms), plain or
        // resized, in their colour-space and tone forms, and the rotated tone
        // forms.
        switch (Kind % 100) {
        case 0:
        case 2:
        case 3:
        case 32:
        case 33:
        case 62:
        case 63:
            return false;
        default:
            return true;
        }
    }
    return false;
}

bool QDXFactor::IsIndependentOf(CQDXCtrl& document, const QDXFactor* editedFactor,
                                const CArrayAuto<QDXFactor>& ownerFactors) const {
    if (this == editedFactor) return false;
    // Whether the factor at that number is the edited one, or a GhostFactor
    // that (as far as can be seen) borrows it.
    const auto usesEdited = [&](int32_t number) {
        const uint32_t n = static_cast<uint32_t>(number);
        if (n >= ownerFactors.GetCount()) return false;
        const QDXFactor* referenced = ownerFactors.GetAt(n);
        if (referenced == editedFactor) return true;
        if (referenced->Kind != kGhostFactor) return false;
        QDXObject* target = PreviewFind(document.Objects, referenced->SourceName.GetText());
        if (target == nullptr) return true;
        const uint32_t k = static_cast<uint32_t>(referenced->RefNumber1);
        if (k >= target->Factors.GetCount()) return true;
        return target->Factors.GetAt(k) == editedFactor;
    };
    switch (Kind) {
    case kFrameRefA:
    case kFrameRef:
    case kDiagramTransform:
        return !usesEdited(RefNumber1);
    case kDiagramTransform2:
    case kForeach:
        return !usesEdited(RefNumber1) && !usesEdited(RefNumber2);
    default:
        return true;
    }
}

// ---- objects ----

bool QDXObject::RenderEditable(CMapSingle<QDXObject*, 64, 32>& affectedSet, bool fast, CStr_base<64>* errorText) {
    if (!CacheActive) return Render(fast, errorText);
    try {
        RenderScope scope(Owner);
        return PreviewRender(scope.Context(), *this, affectedSet, fast, errorText);
    } catch (...) {
        AppendRenderText(errorText, render_text::kNoMemoryToDraw);
        return false;
    }
}

bool QDXObject::BuildAffectedCache(CMapSingle<QDXObject*, 64, 32>& affectedSet,
                                   CMapSingle<QDXObject, 64, 32>& objectMap, bool fast, CStr_base<64>* errorText) {
    if (Kind != kVector || CacheActive || Owner == nullptr) return true;
    CQDXCtrl& document = *Owner;
    if (document.ForceFast || FastDraw) fast = true;
    CacheSprites.RemoveAll();
    CanvasTrace.PreviewKnown = false;
    CacheActive = true;
    CacheEditIndex = -1;
    CacheStartIndex = -1;
    try {
        RenderScope scope(&document);
        RenderContext& context = scope.Context();
        FactorCall call = PreviewCall(context, *this, fast, errorText);
        PreviewPreviousName previous;
        bool firstCanvas = true;
        bool newLayer = true;
        const uint32_t count = Factors.GetCount();
        for (uint32_t i = 0; i < count; ++i) {
            QDXFactor& factor = *Factors.GetAt(i);
            if (!factor.Enabled) continue;
            const PreviewStep step = PreviewResolve(objectMap, *this, factor, previous);
            if (step.ghost == PreviewGhost::kPassedOver) continue;
            QDXFactor& drawn = *step.factor;
            const bool beforeRestart = CacheStartIndex < 0;
            // Masks act on the object's canvas, never on a cache canvas: the
            // first one ends the cached beginning as a dependent factor does.
            const bool dependent =
                &drawn == document.EditedFactor || drawn.Kind == QDXFactor::kGhostObject ||
                PreviewSourceAffected(drawn, affectedSet, previous) || PreviewUsesEdit(document, drawn, *step.owner, *this) ||
                (beforeRestart && ((drawn.Kind >= kPreviewSetMask && drawn.Kind <= QDXFactor::kSetMaskRef) ||
                                   PreviewForeachAffected(document, drawn, *this, affectedSet, previous)));
            if (dependent) {
                if (beforeRestart) {
                    // With no canvas made yet there is no base canvas: the
                    // preview starts from the background and factor 0.
                    CacheStartIndex = CacheSprites.GetCount() == 0 ? 0 : static_cast<int32_t>(i);
                }
                firstCanvas = false;
                newLayer = true;
            } else if (beforeRestart || !drawn.BreaksLayerCache()) {
                CSprite& canvas = newLayer ? PreviewAllocate(*this, firstCanvas) : **(CacheSprites.end() - 1);
                firstCanvas = false;
                newLayer = false;
                call.Canvas = &canvas;
                call.PreviousName = previous.Get();
                if (!RenderFactor(drawn, call)) {
                    PreviewAbandon(*this);
                    return false;
                }
            } else {
                newLayer = true;
            }
            previous.After(drawn);
        }
        if (CacheStartIndex < 0) CacheStartIndex = static_cast<int32_t>(count);
        PreviewBuildMasks(*this);
        PreviewNarrowLayers(*this, CacheStartIndex > 0 ? 1u : 0u);
        return true;
    } catch (...) {
        PreviewAbandon(*this);
        AppendRenderText(errorText, render_text::kNoMemoryToDraw);
        return false;
    }
}

// ---- the document ----

bool CQDXCtrl::RenderForEditor(const char* name, uint32_t position, bool fast, CStr_base<64>* errorText) {
    if (errorText != nullptr) errorText->SetLength(0);
    QDXObject* object = PreviewFind(Objects, name);
    if (object == nullptr) return false;
    const uint32_t count = object->Factors.GetCount();
    if (object->Kind == QDXObject::kVector && position >= count) return false;

    EditedFactor = position < count ? object->Factors.GetAt(position) : nullptr;
    EditedFactorGhosted = false;
    AffectedObjects.RemoveAll();
    QDXObject** value = nullptr;
    if (AffectedObjects.Insert(object->Name.GetText(), &value)) *value = object;
    Objects.ForEach([](const char*, QDXObject& each) { each.CacheActive = false; });
    try {
        EditedFactorGhosted = PreviewAffectedWalk(*this).Run(*object);
        if (object->Kind != QDXObject::kVector) return true;
        RenderScope scope(this);
        return PreviewBuildEditedCache(scope.Context(), *object, position, fast, errorText);
    } catch (...) {
        PreviewAbandon(*object);
        AppendRenderText(errorText, render_text::kNoMemoryToDraw);
        return false;
    }
}

bool CQDXCtrl::RenderAffectedObject(const char* name, bool fast, CStr_base<64>* errorText) {
    auto* element = AffectedObjects.Find(name);
    if (element == nullptr) return false;
    QDXObject* object = element->GetValue();
    // The set is only as current as the last preparation: an object removed
    // since then is not drawn through a stale pointer.
    if (PreviewFind(Objects, name) != object) return false;
    return object->BuildAffectedCache(AffectedObjects, Objects, fast, errorText);
}
