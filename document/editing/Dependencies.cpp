// Dependencies between objects: the reference relation, the walks over it and
// the invalidation built on them.
//
// A factor F of object O, evaluated with template arguments T (four names that
// stand for "_Template1".."_Template4" inside a ghost object; none at the top
// level), references names: the resolved SourceName of the kinds that draw
// another object, the source of another factor of O (FrameRef, FrameRefA,
// DiagramTransform, DiagramTransform2), and through the nesting kinds what other
// factors reference: a GhostFactor the ghost object's numbered factor (still
// evaluated in O with T), a GhostObject every factor of the ghost object (with
// its own template names resolved against T), a Foreach its numbered factor and
// the target-list entries it takes.
//
// The relation is written once (ReferenceRelation below) and walked two ways. The
// document's own questions use a bounded walk by nested calls; what it does
// with a name it finds is its mode:
//   - test: stop as soon as the name asked about turns up (DependsOn);
//   - gather: note (name, referring object) for every name (invalidation and the
//     dependents set, which then walk the reverse edges);
//   - collect: enter the name in a reference map and, when it is new, collect
//     the named object's references in turn (CollectReferences).
// The whole-graph walks (ReferenceGraph.h, at the end of this file) keep their
// own stacks and have no depth bound: the lists that claim to name every
// object of the graph.
//
// Bounds. A nested call that finds the walk 101 calls deep contributes nothing,
// so cyclic and very deep ghost chains end (a collection counts each factor
// step, also the steps of the objects it descends into, so it reaches 101
// objects down a chain of copies). The depth alone bounds only the
// height of the walk, not its breadth: an object with two GhostObject factors
// naming itself would be walked 2^100 times. So every walk also keeps the
// (factor, object, template arguments) triples it has expanded, with the
// depth of the shallowest expansion, and expands a nesting factor (GhostFactor,
// GhostObject, Foreach) again only when it meets the triple with more depth
// left than that: a triple met again no shallower either is being expanded
// right now (a cycle: its names are being found already) or has been (its
// names were found, and from deeper down no more could be). Met shallower, it
// may reach names that the earlier expansion, cut off by the bound, did not:
// a ghost met first at the end of a long chain and then through a short route.
// So a test, and the names gathered for an object, are those of the bounded
// walk that expands everything every time; a collection, whose map itself
// takes each name once, may differ from that walk only inside a cycle. Each
// triple is expanded at most 101 times (once per depth), so the walk stays
// polynomial. Template arguments are interned by content, so that equal
// tuples met through different ghosts are one key.
//
// Invalidation. Resetting the dependents of a name one name at a time (every
// object tested against every reset name) is quadratic on a chain of objects.
// Instead one gather pass over the drawn objects notes the names each one
// references, indexed by name; resetting then follows these reverse edges from
// the name. An object is reset only from "drawn", so the objects reset are the
// drawn objects from which a chain of references leads to the name, exactly
// those that resetting name by name reaches, whatever order the drawn objects
// are gathered in. The document keeps its drawn objects in a list (see
// QDXRenderState), so the pass looks at those alone: reading a document, or
// adding objects one by one while a few are drawn, costs nothing per object
// for the rest of the document. The dependents set walks an index of every
// object depth first, in the order the objects come in the document's map, so
// it fills the set in the order that name-by-name recursion does.
//
// The walks themselves change nothing in the document; their state (depth, visited
// triples, template tuples) lives in the walker and goes with it.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document/editing/ReferenceGraph.h"
#include "document/model/QDXCtrl.h"
#include "document/model/QDXFactor.h"
#include "document/model/QDXObject.h"
#include "document/vocabulary/FactorTable.h"

namespace {

// A nested call that finds the depth above this contributes nothing: 101
// nested calls run.
constexpr int32_t kMaxNesting = 100;

// The bits of a palette reference that select an entry: the two table bits and
// the ten entry bits.
constexpr uint32_t kPaletteEntryMask = 0xC3FF0000u;
// Palette references begin here; a smaller word refers to no palette.
constexpr uint32_t kFirstPaletteReference = 0x40000000u;


constexpr uint32_t kNone = 0xFFFFFFFFu;

using ObjectElement = CMapSingle<QDXObject, 64, 32>::Element;
using ReferenceMap = CMapSingle<const char*, 64, 32>;
using DependentsSet = CMapSingle<QDXObject*, 64, 32>;

uint64_t HashText(const char* text) noexcept {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
        hash = (hash ^ *p) * 0x100000001B3ull;
    return hash;
}

// Order matters: Mix(Mix(0, x), y) and Mix(Mix(0, y), x) differ.
uint64_t Mix(uint64_t a, uint64_t b) noexcept { return detail::HashMix(a, b); }

// Factor `number` of object, or null when the number is not a position of its list.
const QDXFactor* FactorAt(const QDXObject& object, int32_t number) {
    if (number < 0 || static_cast<uint32_t>(number) >= object.Factors.GetCount()) return nullptr;
    return object.Factors.GetAt(static_cast<uint32_t>(number));
}

// The object a resolved name names; the empty name names none.
QDXObject* FindNamed(CQDXCtrl& document, const char* name) {
    if (*name == '\0') return nullptr;
    ObjectElement* element = document.Objects.Find(name);
    return element != nullptr ? &element->GetValue() : nullptr;
}

// Every object of the document in the map's order: buckets ascending, each chain
// from its head.
template <class F>
void ForEachObject(CQDXCtrl& document, F&& fn) {
    for (uint32_t b = 0; b < CMapSingle<QDXObject, 64, 32>::kBuckets; ++b)
        for (ObjectElement* e = document.Objects.GetBucketHead(b); e != nullptr; e = e->GetNext()) fn(e->GetValue());
}

// A bitmap showing its decoded image drops its stored texts when it is itself
// the changed object: the image is about to be written from the canvas, whose
// pixels changed behind its block opacity mask.
void DropStoredImageIfNamed(QDXObject& object, const char* name) {
    if (object.Kind == QDXObject::kBitmap && object.RenderState == QDXObject::kImageReady &&
        !object.ImageText.IsEmpty() && object.Name == name) {
        object.ImageText.Free();
        object.AlphaText.Free();
        object.Canvas.DropOpacityMask();
    }
}

// Template-argument tuples by content; 0 stands for "no template arguments".
class TemplateTuples {
public:
    using Names = std::array<const char*, 4>;

    uint32_t Intern(const Names& names) {
        uint64_t hash = 0;
        for (const char* name : names) hash = Mix(hash, HashText(name));
        if ((m_tuples.size() + 1) * 2 > m_slots.size()) Grow();
        const size_t mask = m_slots.size() - 1;
        for (size_t s = hash & mask;; s = (s + 1) & mask) {
            const uint32_t id = m_slots[s];
            if (id == 0) {
                m_tuples.push_back({names, hash});
                m_slots[s] = static_cast<uint32_t>(m_tuples.size());
                return m_slots[s];
            }
            const Tuple& t = m_tuples[id - 1];
            if (t.hash == hash && Equal(t.names, names)) return id;
        }
    }

    // Name k (0..3) of tuple id (not 0). Read afresh each time: interning may
    // move the tuples.
    const char* Name(uint32_t id, int32_t k) const noexcept { return m_tuples[id - 1].names[k]; }

private:
    struct Tuple {
        Names names;
        uint64_t hash;
    };

    static bool Equal(const Names& a, const Names& b) noexcept {
        for (size_t k = 0; k < 4; ++k)
            if (a[k] != b[k] && std::strcmp(a[k], b[k]) != 0) return false;
        return true;
    }

    void Grow() {
        std::vector<uint32_t> slots(m_slots.empty() ? 16 : m_slots.size() * 2, 0);
        const size_t mask = slots.size() - 1;
        for (uint32_t id = 1; id <= m_tuples.size(); ++id) {
            size_t s = m_tuples[id - 1].hash & mask;
            while (slots[s] != 0) s = (s + 1) & mask;
            slots[s] = id;
        }
        m_slots.swap(slots);
    }

    std::vector<Tuple> m_tuples;
    std::vector<uint32_t> m_slots;
};

// The (factor, object, template tuple) triples a walk has expanded, each with
// the depth of its shallowest expansion. Clear is O(1): slots of an older
// generation count as empty.
class ExpandedSet {
public:
    // True when the triple is to be expanded at depth: it was not in the set,
    // or only at a greater depth. The set then holds it at depth.
    bool Insert(const QDXFactor* factor, const QDXObject* object, uint32_t templates, int32_t depth) {
        if ((m_count + 1) * 2 > m_slots.size()) Grow();
        const uint64_t hash = HashOf(factor, object, templates);
        const size_t mask = m_slots.size() - 1;
        for (size_t s = hash & mask;; s = (s + 1) & mask) {
            Slot& slot = m_slots[s];
            if (slot.generation != m_generation) {
                slot = {factor, object, templates, m_generation, depth};
                ++m_count;
                return true;
            }
            if (slot.factor == factor && slot.object == object && slot.templates == templates) {
                if (depth >= slot.depth) return false;
                slot.depth = depth;
                return true;
            }
        }
    }

    void Clear() noexcept {
        if (m_count == 0) return;
        m_count = 0;
        ++m_generation;
    }

private:
    struct Slot {
        const QDXFactor* factor = nullptr;
        const QDXObject* object = nullptr;
        uint32_t templates = 0;
        uint32_t generation = 0;
        int32_t depth = 0;
    };

    static uint64_t HashOf(const QDXFactor* factor, const QDXObject* object, uint32_t templates) noexcept {
        return Mix(Mix(reinterpret_cast<uintptr_t>(factor), reinterpret_cast<uintptr_t>(object)), templates);
    }

    void Grow() {
        std::vector<Slot> slots(m_slots.empty() ? 64 : m_slots.size() * 2);
        const size_t mask = slots.size() - 1;
        for (const Slot& old : m_slots) {
            if (old.generation != m_generation) continue;
            size_t s = HashOf(old.factor, old.object, old.templates) & mask;
            while (slots[s].generation == m_generation) s = (s + 1) & mask;
            slots[s] = old;
        }
        m_slots.swap(slots);
    }

    std::vector<Slot> m_slots;
    size_t m_count = 0;
    uint32_t m_generation = 1;
};

// A name some object references, noted by a gather walk.
struct ReferenceEdge {
    const char* name;  // points into the document (a factor's or entry's text)
    uint32_t referrer;
    uint32_t next = kNone;  // the next edge of the same name, in referrer order
};

// "_PrevObject" gives the empty name; a template name gives its argument when
// there are arguments; every other name stays.
const char* ResolveName(const char* name, const TemplateTuples& tuples, uint32_t templates) noexcept {
    if (IsPrevObjectName(name)) return "";
    if (templates != 0) {
        if (const int32_t k = TemplateNameIndex(name)) return tuples.Name(templates, k - 1);
    }
    return name;
}

// The reference relation itself, written once for every walk over it. One
// step is a factor evaluated as a factor of object with the template tuple; it
// hands the walk what it gives, in the order a walk meets it:
//   walk.Name(name, referrer)              a name, referrer the Name text of
//                                          the factor that gave it;
//   walk.Nested(factor, object, templates) a step taken inside this one;
//   walk.Expand(factor, object, templates) asked first by a nesting step
//                                          (GhostFactor, GhostObject, Foreach):
//                                          false passes it over;
// and reads walk.Tuples() and walk.OnlyEnabled(). Name and Nested answer true
// to stop the walk (a test that found its name), and the step then answers
// true as well.
template <class Walk>
class ReferenceRelation {
public:
    ReferenceRelation(Walk& walk, CQDXCtrl& document) noexcept : m_walk(walk), m_document(document) {}

    bool Step(const QDXFactor& factor, const QDXObject& object, uint32_t templates) {
        switch (factor.Kind) {
            case QDXFactor::kFrameRefA:
            case QDXFactor::kFrameRef:
            case QDXFactor::kDiagramTransform:
                return FrameSource(factor, object, factor.RefNumber1, templates);
            case QDXFactor::kDiagramTransform2:
                return FrameSource(factor, object, factor.RefNumber1, templates) ||
                       FrameSource(factor, object, factor.RefNumber2, templates);
            case QDXFactor::kGhostFactor:
                return GhostFactor(factor, object, templates);
            case QDXFactor::kGhostObject:
                return GhostObject(factor, object, templates);
            case QDXFactor::kForeach:
                return Foreach(factor, object, templates);
            default:
                if (!FactorKindNamesSourceObject(factor.Kind)) return false;
                return m_walk.Name(Resolve(factor.SourceName.GetText(), templates), factor.Name.GetText());
        }
    }

    // The four names of a target entry, resolved with the tuple; a disabled
    // entry gives none when only enabled ones count.
    bool Entry(const QDXForeachTargetInfo& entry, const char* referrer, uint32_t templates) {
        if (m_walk.OnlyEnabled() && !entry.Enabled) return false;
        for (const CStr_base<64>& name : entry.Names)
            if (m_walk.Name(Resolve(name.GetText(), templates), referrer)) return true;
        return false;
    }

private:
    const char* Resolve(const char* name, uint32_t templates) const noexcept {
        return ResolveName(name, m_walk.Tuples(), templates);
    }

    bool FrameSource(const QDXFactor& factor, const QDXObject& object, int32_t number, uint32_t templates) {
        const QDXFactor* source = FactorAt(object, number);
        return source != nullptr &&
               m_walk.Name(Resolve(source->SourceName.GetText(), templates), factor.Name.GetText());
    }

    bool GhostFactor(const QDXFactor& factor, const QDXObject& object, uint32_t templates) {
        if (!m_walk.Expand(factor, object, templates)) return false;
        const char* source = Resolve(factor.SourceName.GetText(), templates);
        if (m_walk.Name(source, factor.Name.GetText())) return true;
        const QDXObject* ghost = FindNamed(m_document, source);
        const QDXFactor* ghosted = ghost != nullptr ? FactorAt(*ghost, factor.RefNumber1) : nullptr;
        // Taken whether enabled or not, and evaluated where the GhostFactor is.
        return ghosted != nullptr && m_walk.Nested(*ghosted, object, templates);
    }

    bool GhostObject(const QDXFactor& factor, const QDXObject& object, uint32_t templates) {
        if (!m_walk.Expand(factor, object, templates)) return false;
        const char* source = Resolve(factor.SourceName.GetText(), templates);
        if (m_walk.Name(source, factor.Name.GetText())) return true;
        const QDXObject* ghost = FindNamed(m_document, source);
        if (ghost == nullptr) return false;
        TemplateTuples::Names names;
        for (int32_t k = 0; k < 4; ++k) names[k] = Resolve(factor.TemplateNames[k].GetText(), templates);
        const uint32_t inner = m_walk.Tuples().Intern(names);
        const uint32_t count = ghost->Factors.GetCount();
        for (uint32_t i = 0; i < count; ++i) {
            const QDXFactor& ghosted = *ghost->Factors.GetAt(i);
            if (m_walk.OnlyEnabled() && !ghosted.Enabled) continue;
            if (m_walk.Nested(ghosted, *ghost, inner)) return true;
        }
        return false;
    }

    bool Foreach(const QDXFactor& factor, const QDXObject& object, uint32_t templates) {
        if (!m_walk.Expand(factor, object, templates)) return false;
        // Without the factor it repeats a Foreach draws nothing (it fails), so
        // it uses nothing either, not even the names of its list.
        const QDXFactor* repeated = FactorAt(object, factor.RefNumber1);
        if (repeated == nullptr) return false;
        if (m_walk.Nested(*repeated, object, templates)) return true;
        // The list factor; a GhostFactor stands for the factor it ghosts (one
        // step only), after its source is taken as a name of its own.
        const QDXFactor* list = FactorAt(object, factor.RefNumber2);
        if (list != nullptr && list->Kind == QDXFactor::kGhostFactor) {
            const char* source = Resolve(list->SourceName.GetText(), templates);
            if (m_walk.Name(source, factor.Name.GetText())) return true;
            const QDXObject* ghost = FindNamed(m_document, source);
            list = ghost != nullptr ? FactorAt(*ghost, list->RefNumber1) : nullptr;
        }
        if (list == nullptr || list->Kind != QDXFactor::kTargetList) return false;

        const int64_t count = list->Targets.GetCount();
        int64_t first = 0;
        int64_t end = count;
        if (m_walk.OnlyEnabled()) {
            // The entries the Foreach runs: ForeachFirst up to ForeachLast, just
            // ForeachFirst for -2, to the end for any other negative last. A
            // negative first runs none, as the Foreach itself does.
            first = factor.ForeachFirst;
            if (first < 0) return false;
            if (factor.ForeachLast >= 0)
                end = std::min<int64_t>(int64_t{factor.ForeachLast} + 1, count);
            else if (factor.ForeachLast == -2)
                end = std::min<int64_t>(first + 1, count);
        }
        for (int64_t i = first; i < end; ++i) {
            if (Entry(*list->Targets.GetAt(static_cast<uint32_t>(i)), factor.Name.GetText(), templates)) return true;
        }
        return false;
    }

    Walk& m_walk;
    CQDXCtrl& m_document;
};

// The bounded walk, by nested calls, that the document's own questions use.
class ReferenceWalker {
public:
    enum class Mode : uint8_t { kTest, kGather, kCollect };

    ReferenceWalker(CQDXCtrl& document, Mode mode, bool onlyEnabled) noexcept
        : m_document(document), m_mode(mode), m_onlyEnabled(onlyEnabled) {}

    void SetTestName(const char* name) noexcept { m_testName = name; }
    void SetCollectMap(ReferenceMap& map) noexcept { m_map = &map; }
    void SetGatherSink(std::vector<ReferenceEdge>& edges) noexcept { m_edges = &edges; }
    // The referring object of the names the gather walk notes from now on; a new
    // referrer starts with nothing expanded.
    void SetReferrer(uint32_t referrer) noexcept {
        m_referrer = referrer;
        m_expanded.Clear();
    }

    uint32_t InternArguments(QDXTemplateArgs args) {
        if (args == nullptr) return 0;
        return m_tuples.Intern({args[0], args[1], args[2], args[3]});
    }

    // The per-factor step: factor evaluated as a factor of object with the
    // template tuple. True when a test found its name (the walk then stops).
    bool Factor(const QDXFactor& factor, const QDXObject& object, uint32_t templates) {
        if (m_depth > kMaxNesting) return false;
        DepthGuard guard(m_depth);
        return ReferenceRelation<ReferenceWalker>(*this, m_document).Step(factor, object, templates);
    }

    bool Entry(const QDXForeachTargetInfo& entry, const char* referrer, uint32_t templates) {
        return ReferenceRelation<ReferenceWalker>(*this, m_document).Entry(entry, referrer, templates);
    }

    // Every factor of the object (only the enabled ones when they alone count),
    // evaluated in it at the top level.
    bool ObjectFactors(const QDXObject& object) {
        const uint32_t count = object.Factors.GetCount();
        for (uint32_t i = 0; i < count; ++i) {
            const QDXFactor& factor = *object.Factors.GetAt(i);
            if (m_onlyEnabled && !factor.Enabled) continue;
            if (Factor(factor, object, 0)) return true;
        }
        return false;
    }

    // ---- what the relation hands over ----

    TemplateTuples& Tuples() noexcept { return m_tuples; }
    const TemplateTuples& Tuples() const noexcept { return m_tuples; }
    bool OnlyEnabled() const noexcept { return m_onlyEnabled; }
    bool Nested(const QDXFactor& factor, const QDXObject& object, uint32_t templates) {
        return Factor(factor, object, templates);
    }
    bool Expand(const QDXFactor& factor, const QDXObject& object, uint32_t templates) {
        return m_expanded.Insert(&factor, &object, templates, m_depth);
    }

    // What the mode does with a name the relation gives; referrer is the Name
    // text of the factor that gave it.
    bool Name(const char* name, const char* referrer) {
        switch (m_mode) {
            case Mode::kTest:
                return std::strcmp(name, m_testName) == 0;
            case Mode::kGather:
                m_edges->push_back({name, m_referrer});
                return false;
            case Mode::kCollect: {
                const char** value = nullptr;
                if (!m_map->Insert(name, &value)) return false;  // known: its object is being or was collected
                *value = referrer;
                if (const QDXObject* named = FindNamed(m_document, name)) ObjectFactors(*named);
                return false;
            }
        }
        return false;
    }

private:
    // Raised for one nested call, lowered on every way out.
    class DepthGuard {
    public:
        explicit DepthGuard(int32_t& depth) noexcept : m_depth(depth) { ++m_depth; }
        ~DepthGuard() { --m_depth; }
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;

    private:
        int32_t& m_depth;
    };

    CQDXCtrl& m_document;
    const Mode m_mode;
    const bool m_onlyEnabled;
    int32_t m_depth = 0;
    const char* m_testName = "";
    ReferenceMap* m_map = nullptr;
    std::vector<ReferenceEdge>* m_edges = nullptr;
    uint32_t m_referrer = 0;
    ExpandedSet m_expanded;
    TemplateTuples m_tuples;
};

// For a chosen group of objects, the names their factors reference, indexed by
// name: the referrers of a name come in the order the objects were added.
class ReverseReferences {
public:
    enum class Group : uint8_t {
        kDrawn,  // the document's drawn objects (the ones invalidation can reset), in no order
        kAll,    // every object, in the order of the document's map
    };

    ReverseReferences(CQDXCtrl& document, bool onlyEnabled, Group group)
        : m_walker(document, ReferenceWalker::Mode::kGather, onlyEnabled) {
        m_walker.SetGatherSink(m_edges);
        uint64_t looked = 0;
        auto add = [&](QDXObject& object) {
            ++looked;
            if (object.Factors.GetCount() == 0) return;
            m_walker.SetReferrer(static_cast<uint32_t>(m_referrers.size()));
            m_referrers.push_back(&object);
            m_walker.ObjectFactors(object);
        };
        if (group == Group::kDrawn)
            document.GetDrawnObjects().ForEach(add);
        else
            ForEachObject(document, add);
        document.CountObjectsWalked(looked);
        Index();
    }

    bool IsEmpty() const noexcept { return m_edges.empty(); }

    // The first edge of the name, or kNone.
    uint32_t First(const char* name) const {
        if (m_slots.empty()) return kNone;
        const uint64_t hash = HashText(name);
        const size_t mask = m_slots.size() - 1;
        for (size_t s = hash & mask;; s = (s + 1) & mask) {
            const Slot& slot = m_slots[s];
            if (slot.head == kNone) return kNone;
            if (slot.hash == hash && std::strcmp(m_edges[slot.head].name, name) == 0) return slot.head;
        }
    }
    uint32_t Next(uint32_t edge) const noexcept { return m_edges[edge].next; }
    QDXObject& Referrer(uint32_t edge) const noexcept { return *m_referrers[m_edges[edge].referrer]; }

private:
    struct Slot {
        uint64_t hash = 0;
        uint32_t head = kNone;
        uint32_t tail = kNone;
    };

    // Links the edges of each name in the order they were noted, keeping one
    // edge per (name, referrer).
    void Index() {
        if (m_edges.empty()) return;
        size_t size = 16;
        while (size < m_edges.size() * 2) size *= 2;
        m_slots.assign(size, Slot{});
        const size_t mask = size - 1;
        const uint32_t count = static_cast<uint32_t>(m_edges.size());
        for (uint32_t i = 0; i < count; ++i) {
            ReferenceEdge& edge = m_edges[i];
            const uint64_t hash = HashText(edge.name);
            for (size_t s = hash & mask;; s = (s + 1) & mask) {
                Slot& slot = m_slots[s];
                if (slot.head == kNone) {
                    slot = {hash, i, i};
                    break;
                }
                if (slot.hash != hash || std::strcmp(m_edges[slot.head].name, edge.name) != 0) continue;
                // A referrer's names are noted together, so a repeat follows its
                // own earlier edge at the tail.
                if (m_edges[slot.tail].referrer != edge.referrer) {
                    m_edges[slot.tail].next = i;
                    slot.tail = i;
                }
                break;
            }
        }
    }

    ReferenceWalker m_walker;
    std::vector<QDXObject*> m_referrers;
    std::vector<ReferenceEdge> m_edges;
    std::vector<Slot> m_slots;
};

// Resets the drawn objects that reference any of the names, and in turn theirs.
// True when any object was reset.
bool ResetReferrers(const ReverseReferences& index, std::vector<const char*>& pending) {
    bool any = false;
    while (!pending.empty()) {
        const char* name = pending.back();
        pending.pop_back();
        for (uint32_t e = index.First(name); e != kNone; e = index.Next(e)) {
            QDXObject& object = index.Referrer(e);
            if (object.RenderState != QDXObject::kDrawn) continue;
            object.RenderState = QDXObject::kNotDrawn;
            any = true;
            pending.push_back(object.Name.GetText());
        }
    }
    return any;
}

// ---- the whole graph, without a depth bound ----
//
// The walks above stop 101 nested calls deep, which suits invalidation (it
// must end fast on any document) but not a list that claims to name every
// object of the graph: a chain of a thousand copies would be listed a
// hundred long. The walks below keep their own stacks instead of nesting
// calls, so no chain is too long for them, and expand each (factor, object,
// template tuple) once: what a step gives depends on nothing else, so once
// is enough whatever route leads to it, and the work grows with the size of
// the graph, not with the number of routes through it.

// One step still to take.
struct PendingStep {
    const QDXFactor* factor;
    const QDXObject* object;
    uint32_t templates;
};

// Pushes the factors an object's walk starts with: every one, or the enabled
// ones when only they count. Last first, so that they are taken in order.
void PushObjectFactors(const QDXObject& object, bool onlyEnabled, std::vector<PendingStep>& pending) {
    for (uint32_t i = object.Factors.GetCount(); i-- > 0;) {
        const QDXFactor& factor = *object.Factors.GetAt(i);
        if (!onlyEnabled || factor.Enabled) pending.push_back({&factor, &object, 0});
    }
}

// Every name reachable from an object: the names its factors give and, for
// each name met for the first time, those of the named object in turn.
class ReachableNames {
public:
    ReachableNames(CQDXCtrl& document, bool onlyEnabled, ReferenceMap& map) noexcept
        : m_document(document), m_onlyEnabled(onlyEnabled), m_map(map) {}

    void From(const QDXObject& object) {
        PushObjectFactors(object, m_onlyEnabled, m_pending);
        ReferenceRelation<ReachableNames> relation(*this, m_document);
        while (!m_pending.empty()) {
            const PendingStep step = m_pending.back();
            m_pending.pop_back();
            relation.Step(*step.factor, *step.object, step.templates);
        }
    }

    // ---- what the relation hands over ----

    TemplateTuples& Tuples() noexcept { return m_tuples; }
    const TemplateTuples& Tuples() const noexcept { return m_tuples; }
    bool OnlyEnabled() const noexcept { return m_onlyEnabled; }
    bool Nested(const QDXFactor& factor, const QDXObject& object, uint32_t templates) {
        m_pending.push_back({&factor, &object, templates});
        return false;
    }
    bool Expand(const QDXFactor& factor, const QDXObject& object, uint32_t templates) {
        return m_expanded.Insert(&factor, &object, templates, 0);
    }
    bool Name(const char* name, const char* referrer) {
        const char** value = nullptr;
        if (!m_map.Insert(name, &value)) return false;  // known: its object's steps are taken already
        *value = referrer;
        if (const QDXObject* named = FindNamed(m_document, name)) PushObjectFactors(*named, m_onlyEnabled, m_pending);
        return false;
    }

private:
    CQDXCtrl& m_document;
    const bool m_onlyEnabled;
    ReferenceMap& m_map;
    std::vector<PendingStep> m_pending;
    ExpandedSet m_expanded;
    TemplateTuples m_tuples;
};

// The steps of every object's walk as one graph, for the way back: from a
// name to the steps that give it, from a step to the steps it is taken
// within, and from a step to the object whose walk starts with it. An object
// uses a name when a step that gives the name can be reached from one of the
// object's first steps.
class StepGraph {
public:
    StepGraph(CQDXCtrl& document, bool onlyEnabled) : m_document(document), m_onlyEnabled(onlyEnabled) {
        uint64_t looked = 0;
        ForEachObject(document, [&](QDXObject& object) {
            ++looked;
            const uint32_t count = object.Factors.GetCount();
            for (uint32_t i = 0; i < count; ++i) {
                const QDXFactor& factor = *object.Factors.GetAt(i);
                if (m_onlyEnabled && !factor.Enabled) continue;
                const uint32_t node = Node(factor, object, 0);
                m_starts[node] = &object;
            }
        });
        document.CountObjectsWalked(looked);
        ReferenceRelation<StepGraph> relation(*this, m_document);
        while (!m_unexpanded.empty()) {
            m_current = m_unexpanded.back();
            m_unexpanded.pop_back();
            const PendingStep step = m_steps[m_current];  // a copy: the steps grow meanwhile
            relation.Step(*step.factor, *step.object, step.templates);
        }
        IndexBackwards();
    }

    // Adds every object that uses the name, and in turn every object that
    // uses one of those, to set.
    void CollectDependents(const char* name, DependentsSet& set) const {
        std::vector<uint8_t> seen(m_steps.size(), 0);
        std::vector<uint32_t> back;
        std::vector<const char*> names{name};
        while (!names.empty()) {
            const char* used = names.back();
            names.pop_back();
            const auto givers = m_givers.find(std::string_view(used));
            if (givers == m_givers.end()) continue;
            for (const uint32_t giver : givers->second) {
                if (seen[giver] != 0) continue;
                seen[giver] = 1;
                back.push_back(giver);
            }
            while (!back.empty()) {
                const uint32_t node = back.back();
                back.pop_back();
                if (QDXObject* object = m_starts[node]) {
                    QDXObject** value = nullptr;
                    if (set.Insert(object->Name.GetText(), &value)) {
                        *value = object;
                        names.push_back(object->Name.GetText());
                    }
                }
                for (uint32_t p = m_parentStart[node]; p < m_parentStart[node + 1]; ++p) {
                    const uint32_t parent = m_parents[p];
                    if (seen[parent] != 0) continue;
                    seen[parent] = 1;
                    back.push_back(parent);
                }
            }
        }
    }

    // ---- what the relation hands over ----

    TemplateTuples& Tuples() noexcept { return m_tuples; }
    const TemplateTuples& Tuples() const noexcept { return m_tuples; }
    bool OnlyEnabled() const noexcept { return m_onlyEnabled; }
    // Every step is expanded once, when it is taken from the unexpanded ones.
    bool Expand(const QDXFactor&, const QDXObject&, uint32_t) noexcept { return true; }
    bool Nested(const QDXFactor& factor, const QDXObject& object, uint32_t templates) {
        const uint32_t child = Node(factor, object, templates);
        m_edges.push_back({m_current, child});
        return false;
    }
    bool Name(const char* name, const char*) {
        std::vector<uint32_t>& givers = m_givers[std::string_view(name)];
        if (givers.empty() || givers.back() != m_current) givers.push_back(m_current);
        return false;
    }

private:
    struct Edge {
        uint32_t parent, child;
    };

    // The number of a step, made (and queued for expansion) when it is new.
    uint32_t Node(const QDXFactor& factor, const QDXObject& object, uint32_t templates) {
        const Key key{&factor, &object, templates};
        const auto [it, inserted] = m_numbers.try_emplace(key, static_cast<uint32_t>(m_steps.size()));
        if (inserted) {
            m_steps.push_back({&factor, &object, templates});
            m_starts.push_back(nullptr);
            m_unexpanded.push_back(it->second);
        }
        return it->second;
    }

    // The parents of each step, packed: those of node n are
    // m_parents[m_parentStart[n] .. m_parentStart[n + 1]).
    void IndexBackwards() {
        m_parentStart.assign(m_steps.size() + 1, 0);
        for (const Edge& edge : m_edges) ++m_parentStart[edge.child + 1];
        for (size_t n = 0; n < m_steps.size(); ++n) m_parentStart[n + 1] += m_parentStart[n];
        m_parents.resize(m_edges.size());
        std::vector<uint32_t> fill(m_parentStart.begin(), m_parentStart.end() - 1);
        for (const Edge& edge : m_edges) m_parents[fill[edge.child]++] = edge.parent;
        m_edges.clear();
        m_edges.shrink_to_fit();
    }

    struct Key {
        const QDXFactor* factor;
        const QDXObject* object;
        uint32_t templates;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const noexcept {
            const uint64_t pair = Mix(reinterpret_cast<uintptr_t>(k.factor), reinterpret_cast<uintptr_t>(k.object));
            return static_cast<size_t>(Mix(pair, k.templates));
        }
    };
    struct NameHash {
        size_t operator()(std::string_view name) const noexcept {
            uint64_t hash = 0xCBF29CE484222325ull;
            for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
            return static_cast<size_t>(hash);
        }
    };

    CQDXCtrl& m_document;
    const bool m_onlyEnabled;
    TemplateTuples m_tuples;
    std::vector<PendingStep> m_steps;
    // The object whose walk starts with the step, or null.
    std::vector<QDXObject*> m_starts;
    std::unordered_map<Key, uint32_t, KeyHash> m_numbers;
    std::vector<uint32_t> m_unexpanded;
    uint32_t m_current = 0;
    std::vector<Edge> m_edges;
    std::vector<uint32_t> m_parentStart;
    std::vector<uint32_t> m_parents;
    // The steps that give each name (the names point into the document).
    std::unordered_map<std::string_view, std::vector<uint32_t>, NameHash> m_givers;
};

}  // namespace

// The kind's descriptor row says so; a code without a row names no kind, and
// no factor holds one (the parser and the editor's lists give only kinds with
// rows).
bool FactorKindNamesSourceObject(uint32_t kind) noexcept {
    const vocabulary::FactorRow* row = vocabulary::FindFactorKind(kind);
    return row != nullptr && (row->flags & vocabulary::FactorRow::kNamesSource) != 0;
}

// ---- the per-factor and per-entry steps ----

bool QDXFactor::DependsOn(const char* name, CQDXCtrl& document, QDXObject& object, bool onlyEnabled,
                          QDXTemplateArgs templateArgs) const {
    ReferenceWalker walker(document, ReferenceWalker::Mode::kTest, onlyEnabled);
    walker.SetTestName(name);
    return walker.Factor(*this, object, walker.InternArguments(templateArgs));
}

bool QDXFactor::DependsOnForInvalidate(const char* name, CQDXCtrl& document, QDXObject& object,
                                       QDXTemplateArgs templateArgs) const {
    return DependsOn(name, document, object, true, templateArgs);
}

void QDXFactor::CollectReferences(CMapSingle<const char*, 64, 32>& map, CQDXCtrl& document, QDXObject& object,
                                  bool onlyEnabled, QDXTemplateArgs templateArgs) const {
    ReferenceWalker walker(document, ReferenceWalker::Mode::kCollect, onlyEnabled);
    walker.SetCollectMap(map);
    walker.Factor(*this, object, walker.InternArguments(templateArgs));
}

void QDXForeachTargetInfo::CollectReferences(CMapSingle<const char*, 64, 32>& map, const char* referrerName,
                                             CQDXCtrl& document, bool onlyEnabled,
                                             QDXTemplateArgs templateArgs) const {
    ReferenceWalker walker(document, ReferenceWalker::Mode::kCollect, onlyEnabled);
    walker.SetCollectMap(map);
    walker.Entry(*this, referrerName, walker.InternArguments(templateArgs));
}

bool QDXForeachTargetInfo::UsesName(const char* name, QDXTemplateArgs templateArgs) const {
    for (const CStr_base<64>& entryName : Names) {
        const char* resolved = entryName.GetText();
        if (IsPrevObjectName(resolved)) {
            resolved = "";
        } else if (templateArgs != nullptr) {
            if (const int32_t k = TemplateNameIndex(resolved)) resolved = templateArgs[k - 1];
        }
        if (std::strcmp(resolved, name) == 0) return true;
    }
    return false;
}

bool QDXForeachTargetInfo::UsesNameIfEnabled(const char* name, CQDXCtrl&, QDXObject&,
                                             QDXTemplateArgs templateArgs) const {
    return Enabled && UsesName(name, templateArgs);
}

// ---- objects ----

bool QDXObject::Invalidate() {
    if (Kind == kBitmap && RenderState == kImageReady) return false;
    RenderState = kNotDrawn;
    return true;
}

bool QDXObject::DependsOn(const char* name, bool onlyEnabled) {
    if (Owner == nullptr) return false;
    // One walk for all factors: what one factor's walk expanded without
    // finding the name need not be expanded again for the next.
    ReferenceWalker walker(*Owner, ReferenceWalker::Mode::kTest, onlyEnabled);
    walker.SetTestName(name);
    return walker.ObjectFactors(*this);
}

void QDXObject::CollectReferences(CMapSingle<const char*, 64, 32>& map, bool onlyEnabled) {
    if (Owner == nullptr) return;
    ReferenceWalker walker(*Owner, ReferenceWalker::Mode::kCollect, onlyEnabled);
    walker.SetCollectMap(map);
    walker.ObjectFactors(*this);
}

bool QDXObject::InvalidateIfDependsOn(const char* name) {
    if (RenderState == kDrawn) {
        if (Owner == nullptr) return false;
        ReferenceWalker walker(*Owner, ReferenceWalker::Mode::kTest, true);
        walker.SetTestName(name);
        if (!walker.ObjectFactors(*this)) return false;
        RenderState = kNotDrawn;
        return true;
    }
    DropStoredImageIfNamed(*this, name);
    return false;
}

bool QDXObject::UsesPaletteEntry(uint32_t key) {
    if (RenderState != kDrawn) return false;
    // A key without table bits selects no entry (and would otherwise match every
    // direct colour's empty reference).
    if (key < kFirstPaletteReference) return false;
    const uint32_t count = Factors.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        const QDXFactor& f = *Factors.GetAt(i);
        for (const uint32_t reference : {uint32_t(f.ColorRef1), uint32_t(f.ColorRef2), uint32_t(f.ColorRef3), uint32_t(f.ColorRef4)}) {
            if ((reference & kPaletteEntryMask) == key) {
                RenderState = kNotDrawn;
                return true;
            }
        }
    }
    return false;
}

// ---- the document ----

void CQDXCtrl::InvalidateObjects(bool allButBitmaps) {
    CountObjectsWalked(Objects.GetCount());
    ForEachObject(*this, [allButBitmaps](QDXObject& object) {
        if (allButBitmaps ? object.Kind != QDXObject::kBitmap : object.Kind == QDXObject::kVector)
            object.RenderState = QDXObject::kNotDrawn;
    });
}

bool CQDXCtrl::InvalidateDependents(const char* name) {
    if (ObjectElement* element = Objects.Find(name)) DropStoredImageIfNamed(element->GetValue(), name);
    // Nothing drawn (as while a document is read): nothing to reset.
    if (m_drawnObjects.GetCount() == 0) return false;
    const ReverseReferences index(*this, true, ReverseReferences::Group::kDrawn);
    if (index.IsEmpty()) return false;
    std::vector<const char*> pending{name};
    return ResetReferrers(index, pending);
}

bool CQDXCtrl::InvalidatePaletteUsers(uint32_t reference) {
    const uint32_t key = reference & kPaletteEntryMask;
    std::vector<const char*> pending;
    // Only drawn objects can be users: UsesPaletteEntry answers false for the others.
    CountObjectsWalked(m_drawnObjects.GetCount());
    m_drawnObjects.ForEach([&](QDXObject& object) {
        if (object.UsesPaletteEntry(key)) pending.push_back(object.Name.GetText());
    });
    if (pending.empty()) return false;
    // The users are reset already; their drawn dependents are left.
    const ReverseReferences index(*this, true, ReverseReferences::Group::kDrawn);
    ResetReferrers(index, pending);
    return true;
}

void CQDXCtrl::CollectDependents(const char* name, CMapSingle<QDXObject*, 64, 32>& set, bool onlyEnabled,
                                 bool recursive) {
    const ReverseReferences index(*this, onlyEnabled, ReverseReferences::Group::kAll);
    if (index.IsEmpty()) return;
    // Depth first, each name's referrers in map order: the order in which
    // recursing name by name meets them.
    std::vector<uint32_t> cursors{index.First(name)};
    while (!cursors.empty()) {
        const uint32_t edge = cursors.back();
        if (edge == kNone) {
            cursors.pop_back();
            continue;
        }
        cursors.back() = index.Next(edge);
        QDXObject& object = index.Referrer(edge);
        QDXObject** value = nullptr;
        if (!set.Insert(object.Name.GetText(), &value)) continue;  // in the set already
        *value = &object;
        if (recursive) cursors.push_back(index.First(object.Name.GetText()));
    }
}

// ---- the whole graph ----

void CollectAllReferences(QDXObject& object, CMapSingle<const char*, 64, 32>& map, bool onlyEnabled) {
    if (object.Owner == nullptr) return;
    ReachableNames(*object.Owner, onlyEnabled, map).From(object);
}

void CollectAllDependents(CQDXCtrl& document, const char* name, CMapSingle<QDXObject*, 64, 32>& set,
                          bool onlyEnabled) {
    StepGraph(document, onlyEnabled).CollectDependents(name, set);
}
