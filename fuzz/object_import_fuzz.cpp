// libFuzzer target for copying one document's objects into another under a
// group prefix, and for the walks over the reference graph.
//
// Input: up to three texts separated by NUL bytes: the document whose
// objects are copied, the document they are copied into (none, or a text
// that does not read: a new document), and the file title the prefix is
// made of (none: "doc"). The copy is the "document row" of the bulk add
// dialog (app/dialog/RenameDropDlg.cpp, BulkRun::DocumentRow with the
// overwrite answer for taken names), written here with the document layer's
// calls, as the dialog cannot be linked without Qt: for every object of the
// read document but the built-ins, MakeLinkPathAbsolute, WriteText, then
// AddObjectFromText under prefix + name and PrefixReferences, or over an
// object of that name ReplaceDefinition and PrefixReferences (a built-in of
// that name is refused), and InvalidateDependents.
//
// Afterwards every copy is drawn fast and at full quality (unless it draws
// more than 4 Mpixels), and these must hold, else the target aborts:
//   - no object is left "being drawn" and the renderer's counters are back at 0;
//   - while the prefixed objects of the second document are all copies, every
//     name a copied recipe reaches through its references starts with the
//     prefix or is a reserved name (empty, "_PrevObject", "_TemplateN"...);
//   - in both documents, for each of the first 40 objects and both answers
//     of "enabled factors only": the bounded walks (CollectReferences,
//     DependsOn, CollectDependents) list nothing the whole-graph walks leave
//     out; the whole-graph lists name objects of the document, the empty
//     name, reserved names or names written in the document's factors; a
//     name reached from an object brings the names that object reaches; and
//     CollectAllDependents of a name holds exactly the objects whose
//     CollectAllReferences hold it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "document/editing/ReferenceGraph.h"
#include "document/model/QDXCtrl.h"
#include "document/renderer/ObjectRender.h"
#include "foundation/containers/StrArray.h"
#include "raster/surface/sprite/RasterLibrary.h"

namespace object_import_fuzz {

using Names = std::set<std::string>;

constexpr int64_t kMaxPixels = int64_t{1} << 22;
// The pairwise checks look at this many objects of a document at most.
constexpr uint32_t kMaxCheckedObjects = 40;
// Where relative link names resolve: a folder that does not exist, so that
// nothing beside the input decides what a link draws.
constexpr char kNoFolder[] = "/nonexistent-object-import-fuzz";

// Says which invariant broke, for the report of a failing unit.
[[noreturn]] void Fail(const char* what, const std::string& about = std::string()) {
    std::fprintf(stderr, "object_import_fuzz: %s [%s]\n", what, about.c_str());
    std::abort();
}

bool IsReservedName(const char* name) {
    return *name == '\0' || IsPrevObjectName(name) || TemplateNameIndex(name) != 0;
}

QDXObject* Find(CQDXCtrl& doc, const char* name) {
    auto* element = doc.Objects.Find(name);
    return element != nullptr ? &element->GetValue() : nullptr;
}

// The bulk add's test for a link path its quoted text can hold.
bool IsStorableLinkPath(const char* path) { return std::strpbrk(path, "\"\n\r") == nullptr; }

std::vector<std::string> ObjectNames(CQDXCtrl& doc) {
    CStrArray_base<64> keys;
    doc.Objects.GetKeys(keys);
    std::vector<std::string> out;
    for (uint32_t i = 0; i < keys.GetCount(); ++i) out.emplace_back(keys.GetAt(i)->GetText());
    return out;
}

Names AllReferences(QDXObject& object, bool onlyEnabled) {
    CMapSingle<const char*, 64, 32> map;
    CollectAllReferences(object, map, onlyEnabled);
    Names out;
    map.ForEach([&](const char* key, const char*& referrer) {
        if (referrer == nullptr) Fail("a reference without its referrer", key);
        out.insert(key);
    });
    return out;
}

Names BoundedReferences(QDXObject& object, bool onlyEnabled) {
    CMapSingle<const char*, 64, 32> map;
    object.CollectReferences(map, onlyEnabled);
    Names out;
    map.ForEach([&](const char* key, const char*&) { out.insert(key); });
    return out;
}

// A dependents set: each entry must be the document's object of its key.
Names Dependents(CQDXCtrl& doc, const std::string& name, bool onlyEnabled, bool whole) {
    CMapSingle<QDXObject*, 64, 32> set;
    if (whole) CollectAllDependents(doc, name.c_str(), set, onlyEnabled);
    else doc.CollectDependents(name.c_str(), set, onlyEnabled, true);
    Names out;
    set.ForEach([&](const char* key, QDXObject*& object) {
        if (object == nullptr || Find(doc, key) != object || !(object->Name == key))
            Fail("a dependent that is not the object of its name", key);
        out.insert(key);
    });
    return out;
}

bool Contains(const Names& outer, const Names& inner) {
    for (const std::string& name : inner)
        if (outer.count(name) == 0) return false;
    return true;
}

// Every name written in a factor of the document where the relation reads names.
Names WrittenNames(CQDXCtrl& doc) {
    Names out;
    for (const std::string& objectName : ObjectNames(doc)) {
        QDXObject* object = Find(doc, objectName.c_str());
        for (uint32_t i = 0; i < object->Factors.GetCount(); ++i) {
            const QDXFactor& factor = *object->Factors.GetAt(i);
            out.insert(factor.SourceName.GetText());
            for (const CStr_base<64>& name : factor.TemplateNames) out.insert(name.GetText());
            for (const QDXForeachTargetInfo* entry : factor.Targets)
                for (const CStr_base<64>& name : entry->Names) out.insert(name.GetText());
        }
    }
    return out;
}

void CheckWalks(CQDXCtrl& doc) {
    std::vector<std::string> objects;
    for (const std::string& name : ObjectNames(doc)) {
        if (Find(doc, name.c_str())->Kind == QDXObject::kBuiltIn) continue;
        if (objects.size() == kMaxCheckedObjects) break;
        objects.push_back(name);
    }
    const Names written = WrittenNames(doc);
    for (const bool onlyEnabled : {false, true}) {
        std::map<std::string, Names> reached;
        Names asked(objects.begin(), objects.end());
        for (const std::string& name : objects) {
            QDXObject& object = *Find(doc, name.c_str());
            Names& all = reached[name];
            all = AllReferences(object, onlyEnabled);
            if (!Contains(all, BoundedReferences(object, onlyEnabled))) Fail("the bounded references list more", name);
            for (const std::string& used : all) {
                asked.insert(used);
                if (Find(doc, used.c_str()) == nullptr && !IsReservedName(used.c_str()) && written.count(used) == 0)
                    Fail("a reference to a name nothing writes", used);
            }
            for (const std::string& candidate : written)
                if (object.DependsOn(candidate.c_str(), onlyEnabled) && all.count(candidate) == 0)
                    Fail("DependsOn finds a name the whole walk misses", name + " -> " + candidate);
            if (object.DependsOn("", onlyEnabled) && all.count("") == 0)
                Fail("DependsOn finds the empty name, the whole walk does not", name);
        }
        for (const std::string& name : objects) {
            for (const std::string& used : reached[name]) {
                const auto named = reached.find(used);
                if (named != reached.end() && !Contains(reached[name], named->second))
                    Fail("a reached object reaches more", name + " -> " + used);
            }
        }
        for (const std::string& name : asked) {
            const Names all = Dependents(doc, name, onlyEnabled, true);
            if (!Contains(all, Dependents(doc, name, onlyEnabled, false)))
                Fail("the bounded dependents list more", name);
            // Among the objects looked at, the users are exactly those that reach the name.
            for (const std::string& object : objects)
                if ((all.count(object) != 0) != (reached[object].count(name) != 0))
                    Fail("the dependents and the references disagree", object + " -> " + name);
        }
    }
}

void CheckQuiet(CQDXCtrl& doc) {
    if (const RenderContext* context = doc.IdleRenderContext().get()) {
        if (context->GhostDepth != 0 || context->ForeachDepth != 0 || context->RenderDepth != 0)
            Fail("a render counter left raised");
    }
    for (const std::string& name : ObjectNames(doc))
        if (Find(doc, name.c_str())->RenderState == QDXObject::kDrawing) Fail("an object left being drawn", name);
}

bool TooLargeToDraw(CQDXCtrl& doc, QDXObject& object) {
    if (int64_t{object.Width} * object.Height > kMaxPixels) return true;
    for (const std::string& name : AllReferences(object, false)) {
        const QDXObject* used = Find(doc, name.c_str());
        if (used != nullptr && int64_t{used->Width} * used->Height > kMaxPixels) return true;
    }
    return false;
}

bool Load(CQDXCtrl& doc, const std::string& text) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    if (doc.LoadText(buffer.data()) != 0) return false;
    doc.BaseFolder.Assign(kNoFolder);
    return true;
}

// The copy of one object, as the bulk add's document row makes it; true when
// the object of the second document holds the copy.
bool CopyObject(QDXObject& object, CQDXCtrl& into, const char* name, const char* prefix) {
    object.MakeLinkPathAbsolute();
    QDXObject* existing = into.FindObject(name);
    if (existing != nullptr && existing->Kind == QDXObject::kBuiltIn) return false;
    CStr_base<16384> definition;
    const bool linked = object.Kind == QDXObject::kImageLink || object.Kind == QDXObject::kDocumentLink;
    if (linked && !IsStorableLinkPath(object.LinkPath.GetText())) return false;
    if (!object.WriteText(definition)) return false;
    if (existing == nullptr) {
        if (!into.AddObjectFromText(name, definition.GetText())) return false;
        QDXObject* added = into.FindObject(name);
        if (added == nullptr) Fail("an added object not found", name);
        added->PrefixReferences(prefix);
        into.InvalidateDependents(name);
        return true;
    }
    CStr_base<16384> before;
    if (!existing->WriteText(before)) return false;
    if (!existing->ReplaceDefinition(definition.GetText(), before.GetText())) return false;
    existing->PrefixReferences(prefix);
    existing->FreeCacheSprites();
    const CStr_base<64> copiedName(existing->Name);
    into.InvalidateDependents(copiedName.GetText());
    return true;
}

}  // namespace object_import_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace object_import_fuzz;
    static const bool started = InitRasterLibrary(1);
    (void)started;
    if (size > (1u << 16)) return 0;
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) parts.emplace_back();
        else parts.back().push_back(static_cast<char>(data[i]));
    }
    parts.resize(3);

    CQDXCtrl source;
    if (!Load(source, parts[0])) return 0;
    CheckWalks(source);
    // A second text that does not read leaves a new document to copy into.
    auto made = std::make_unique<CQDXCtrl>();
    if (!parts[1].empty() && !Load(*made, parts[1])) made = std::make_unique<CQDXCtrl>();
    CQDXCtrl& into = *made;
    into.BaseFolder.Assign(kNoFolder);
    std::string prefix = parts[2].empty() ? std::string("doc") : parts[2].substr(0, 64);
    prefix += '!';

    std::set<std::string> copies;
    for (const std::string& sourceName : ObjectNames(source)) {
        QDXObject* object = source.FindObject(sourceName.c_str());
        if (object == nullptr || object->Kind == QDXObject::kBuiltIn) continue;
        const std::string name = prefix + sourceName;
        if (CopyObject(*object, into, name.c_str(), prefix.c_str())) copies.insert(name);
    }

    for (const bool fast : {true, false}) {
        for (const std::string& name : copies) {
            QDXObject* object = Find(into, name.c_str());
            if (object == nullptr) Fail("a copy not found", name);
            if (TooLargeToDraw(into, *object)) continue;
            CStr_base<64> error;
            object->Render(fast, &error);
            CheckQuiet(into);
        }
    }

    bool onlyCopiesPrefixed = true;
    for (const std::string& name : ObjectNames(into))
        if (name.compare(0, prefix.size(), prefix) == 0 && copies.count(name) == 0) onlyCopiesPrefixed = false;
    if (onlyCopiesPrefixed) {
        for (const std::string& name : copies) {
            QDXObject& object = *Find(into, name.c_str());
            if (object.Kind != QDXObject::kVector) continue;
            for (const std::string& used : AllReferences(object, false))
                if (used.compare(0, prefix.size(), prefix) != 0 && !IsReservedName(used.c_str()))
                    Fail("a copy uses a name without the prefix", name + " -> " + used);
        }
    }
    CheckWalks(into);
    return 0;
}
