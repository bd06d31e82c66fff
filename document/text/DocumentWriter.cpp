// Writing a CQDXCtrl as document text, always in format 1.2:
//
//   "QDXTextFormat1.2\n[Palette]\n" palette "\n[QDXObject]\n"
//   name "=" definition "\n"   (every object but the built-ins, in map order)
//   "[MetaData]\n" metadata ["\n[ExtOption]\n" options]
//
// A file is written through CAtomicFile: the old file is replaced only once the
// whole new text is on disk, so a failure anywhere leaves it as it was.
//
// Link paths in a file. A link path below the file's folder is written relative
// to it. A relative link path names a file from the document's present folder;
// when the file goes to another folder (Save As) and the same name would there
// name another file, the link is written as the full path it names now, or
// relative to the new folder when that lies below it. Once the file is written
// the links in memory take the written text, so that the document goes on
// resolving every link to the file it resolved to before.
#include <cstring>
#include <utility>
#include <vector>

#include "document/links/LinkPaths.h"
#include "document/model/QDXCtrl.h"
#include "document/text/ObjectText.h"
#include "document/text/TextLexer.h"
#include "foundation/files/AtomicFile.h"
#include "foundation/strings/UStr.h"

namespace {

constexpr char kHeader[] = "QDXTextFormat1.2\n[Palette]\n";
constexpr char kObjectMarker[] = "\n[QDXObject]\n";
constexpr char kMetaDataLine[] = "[MetaData]\n";
constexpr char kOptionsMarker[] = "\n[ExtOption]\n";
// Room made before a vector object's definition is appended in place.
constexpr size_t kDefinitionRoom = 64 * 1024;

// Collects the text in a string; a file sink hands it on in large blocks.
class TextSink {
public:
    explicit TextSink(CStr_base<16384>& text, IFFile* file) : m_text(text), m_file(file) {}

    void Append(const char* text) { Put(text, std::strlen(text)); }
    template <unsigned N>
    void Append(const CStr_base<N>& text) {
        Put(text.GetText(), size_t(text.GetLength()));
    }
    // An object's name and "=": the name's bytes as they are, with the room
    // for both made once.
    void AppendName(const char* name) {
        const size_t length = std::strlen(name);
        Reserve(length + 1);
        if (uint64_t(m_text.GetLength()) + length + 2 > m_text.GetCapacity()) {
            // No room to be had: Put grows or fails as it does for any text.
            Put(name, length);
            Put("=", 1);
            return;
        }
        char* const at = m_text.GetBuffer() + m_text.GetLength();
        std::memcpy(at, name, length);
        at[length] = '=';
        m_text.SetLength(m_text.GetLength() + int32_t(length) + 1);
        Written();
    }
    // The collected text, for a writer that appends to it in place; Reserve
    // first. Then Written.
    CStr_base<16384>& Text() noexcept { return m_text; }
    // Makes room for at least n more bytes, doubling as Put does.
    void Reserve(size_t n) {
        const uint64_t needed = uint64_t(m_text.GetLength()) + n + 2;
        if (needed > m_text.GetCapacity()) {
            const uint64_t doubled = uint64_t(m_text.GetCapacity()) * 2;
            const uint64_t size = doubled > needed ? doubled : needed;
            if (size < detail::kMaxStrCapacity) m_text.Reserve(uint32_t(size));
        }
    }
    // After an append to Text().
    void Written() {
        if (m_file != nullptr && m_text.GetLength() >= kBlock) Flush();
    }
    // Hands the collected text to the file; false when a write failed (then
    // and ever after).
    bool Flush() {
        if (m_file == nullptr || m_failed) return !m_failed;
        if (m_text.GetLength() != 0 && m_file->Write(m_text.GetText(), uint32_t(m_text.GetLength())) != 0)
            m_failed = true;
        m_text.SetLength(0);
        return !m_failed;
    }

private:
    static constexpr int32_t kBlock = 1 << 20;

    void Put(const char* text, size_t length) {
        // The string takes a whole document when no file is written: it grows
        // by doubling, since the strings' own steps (at most 16 MB) would copy
        // a large document's text dozens of times over, into new pages each
        // time.
        Reserve(length);
        m_text.AppendBytesN(text, int32_t(length));
        Written();
    }

    CStr_base<16384>& m_text;
    IFFile* m_file;
    bool m_failed = false;
};

// The objects in the map's iteration order, with the memory each one's text
// is written from requested several objects ahead. Writing a small object
// takes little time next to reaching it: its map element, its list of factor
// records and the records lie apart from those of the object before, and
// each is found through the one before it. So the order is taken first, all
// chains stepped side by side (one chain alone is a walk of one miss after
// another), and then each kind of memory is requested at its own distance
// ahead: the element, then what its fields point at, then the records.
class ObjectWalk {
public:
    using Map = decltype(CQDXCtrl::Objects);
    using Element = Map::Element;

    explicit ObjectWalk(const Map& map) {
        CollectOrder(map);
        while (m_requested < kElementAhead) RequestNext();
    }

    // The next element, or null past the last.
    Element* Next() {
        if (m_position >= m_order.size()) return nullptr;
        RequestNext();
        return m_order[m_position++];
    }

private:
    // Distances ahead, in objects, of the three requests.
    static constexpr size_t kElementAhead = 12;
    static constexpr size_t kListAhead = 6;
    static constexpr size_t kRecordsAhead = 3;
    // Records of an object requested ahead; a long list's later records are
    // reached while its first ones are written.
    static constexpr uint32_t kRecordsRequested = 16;

    // The requests for the next element in turn, and the later steps for the
    // elements whose memory was requested before. (It counts as it goes: a
    // function that only requested memory could be dropped as doing nothing.)
    void RequestNext() {
        const size_t i = m_requested++;
        const size_t count = m_order.size();
        if (i < count) {
            const Element* element = m_order[i];
            __builtin_prefetch(element);
            const QDXObject& object = element->GetValue();
            __builtin_prefetch(&object.Kind);
            __builtin_prefetch(&object.Factors);
        }
        const size_t list = i - (kElementAhead - kListAhead);
        if (list < count) {
            const Element* element = m_order[list];
            const QDXObject& object = element->GetValue();
            if (object.Factors.GetCount() != 0) __builtin_prefetch(object.Factors.GetIndex());
            if (element->IsInterned()) __builtin_prefetch(element->GetInternedText());
        }
        const size_t records = i - (kElementAhead - kRecordsAhead);
        if (records < count) {
            const QDXObject& object = m_order[records]->GetValue();
            if (object.Kind == QDXObject::kVector) {
                const uint32_t n = object.Factors.GetCount();
                const QDXFactor* const* index = object.Factors.GetIndex();
                for (uint32_t k = 0; k < n && k < kRecordsRequested; ++k) RequestRecord(index[k]);
            }
        }
    }

    // Every line of a record: the writer reads its kind, its values and its
    // names, wherever the record keeps them.
    static void RequestRecord(const QDXFactor* record) {
        const char* bytes = reinterpret_cast<const char*>(record);
        for (size_t offset = 0; offset < sizeof(QDXFactor); offset += 64) __builtin_prefetch(bytes + offset);
        __builtin_prefetch(bytes + sizeof(QDXFactor) - 1);
    }

    // Every element in iteration order: the chains are stepped in turn, one
    // element each, and the elements then placed chain after chain.
    void CollectOrder(const Map& map) {
        constexpr uint32_t kBuckets = Map::kBuckets;
        Element* at[kBuckets];
        uint32_t live[kBuckets];
        uint32_t start[kBuckets + 1] = {};
        uint32_t liveCount = 0;
        for (uint32_t b = 0; b < kBuckets; ++b) {
            at[b] = map.GetBucketHead(b);
            if (at[b] != nullptr) live[liveCount++] = b;
        }
        std::vector<std::pair<uint32_t, Element*>> met;
        met.reserve(map.GetCount());
        while (liveCount != 0) {
            for (uint32_t k = 0; k < liveCount;) {
                const uint32_t b = live[k];
                Element* element = at[b];
                met.emplace_back(b, element);
                ++start[b + 1];
                at[b] = element->GetNext();
                if (at[b] == nullptr)
                    live[k] = live[--liveCount];
                else
                    ++k;
            }
        }
        for (uint32_t b = 0; b < kBuckets; ++b) start[b + 1] += start[b];
        m_order.resize(met.size());
        for (const auto& [b, element] : met) m_order[start[b]++] = element;
    }

    std::vector<Element*> m_order;
    size_t m_position = 0;
    size_t m_requested = 0;
};

// The rest of path after folder and one separator, or null when the path is
// not below the folder. "/" and "\" count as the same separator.
const char* PathBelow(const char* path, const char* folder) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(path);
    const auto* f = reinterpret_cast<const unsigned char*>(folder);
    auto isSeparator = [](unsigned char c) { return c == '/' || c == '\\'; };
    while (*f != 0) {
        if (*p != *f && !(isSeparator(*p) && isSeparator(*f))) return nullptr;
        if (IsCp932Lead(*f) && f[1] != 0) {
            if (p[1] != f[1]) return nullptr;
            ++p;
            ++f;
        }
        ++p;
        ++f;
    }
    if (!isSeparator(*p)) return nullptr;
    return reinterpret_cast<const char*>(p + 1);
}

// Relative links whose text in the written file differs from their text in
// memory, with the written text.
using MovedLinks = std::vector<std::pair<QDXObject*, CStr_base<64>>>;

// The link path of object as a file in folder holds it. moved receives the
// relative links whose text changes.
const char* LinkPathForFolder(CQDXCtrl& document, QDXObject& object, const char* folder, MovedLinks& moved) {
    const char* stored = object.LinkPath.GetText();
    if (IsRootedLinkPath(stored)) {
        const char* relative = PathBelow(stored, folder);
        return relative != nullptr ? relative : stored;
    }
    CStr_base<64> named, fromNewFolder;
    if (!document.ResolveExternalPath(stored, named, nullptr)) return stored;
    if (ResolveLinkPathIn(folder, stored, fromNewFolder) && fromNewFolder == named.GetText()) return stored;
    CStr_base<64> written;
    const char* relative = PathBelow(named.GetText(), folder);
    written.Assign(relative != nullptr ? relative : named.GetText());
    moved.emplace_back(&object, std::move(written));
    return moved.back().second.GetText();
}

// The whole document into the sink; linkFolder (or null) is the folder of the
// file written, for which link paths are placed (moved receives the links
// whose text changes). False when a section cannot be produced; the sink then
// ends with the header, or with the failing object's name and "=".
bool WriteDocument(CQDXCtrl& document, TextSink& sink, const char* linkFolder, MovedLinks* moved) {
    sink.Append(kHeader);
    CStr_base<16384> scratch;
    if (!document.PaletteTables->WriteText(scratch)) return false;
    sink.Append(scratch);
    sink.Append(kObjectMarker);

    ObjectWalk walk(document.Objects);
    for (auto* element = walk.Next(); element != nullptr; element = walk.Next()) {
        QDXObject& object = element->GetValue();
        if (object.Kind == QDXObject::kBuiltIn) continue;
        sink.AppendName(element->GetKey());
        if (object.Kind == QDXObject::kVector) {
            // Straight into the text: a document of many small objects would
            // otherwise copy each definition once more. Room for the usual
            // definition keeps the text growing by doubling.
            sink.Reserve(kDefinitionRoom);
            CStr_base<16384>& text = sink.Text();
            const int32_t start = text.GetLength();
            if (!AppendVectorDefinition(object, text)) {
                text.SetLength(start);
                return false;
            }
            text.AppendChar('\n');
            sink.Written();
            continue;
        }
        const bool isLink = object.Kind == QDXObject::kImageLink || object.Kind == QDXObject::kDocumentLink;
        const bool written =
            isLink && linkFolder != nullptr
                ? WriteLinkDefinition(object.Kind, LinkPathForFolder(document, object, linkFolder, *moved), scratch)
                : object.WriteText(scratch);
        if (!written) return false;
        sink.Append(scratch);
        sink.Append("\n");
    }

    sink.Append(kMetaDataLine);
    sink.Append(document.MetaData);
    CStr_base<1024> options;
    document.ExtOptions.WriteSectionToString(options, document.ExtOptions.GetRoot(), 0, true);
    if (!options.IsEmpty()) {
        sink.Append(kOptionsMarker);
        sink.Append(options);
    }
    return true;
}

}  // namespace

bool CQDXCtrl::SaveString(CStr_base<16384>& text) {
    text.SetLength(0);
    // Room for a text as long as the one last read or written, with a little
    // over for edits since; only the pages written to are ever touched.
    const uint64_t expected = uint64_t(m_textBytesHint) + m_textBytesHint / 16 + 2;
    if (m_textBytesHint != 0 && expected < detail::kMaxStrCapacity) text.Reserve(uint32_t(expected));
    TextSink sink(text, nullptr);
    if (!WriteDocument(*this, sink, nullptr, nullptr)) return false;
    m_textBytesHint = uint32_t(text.GetLength());
    BaseFolder.Free();
    return true;
}

bool CQDXCtrl::SaveFile(const char* path) {
    CAtomicFile file;
    if (file.Open(path, "wb", 32) != 0) return false;

    // The folder of the target, without a trailing separator.
    CStr_base<64> folder;
    if (MakeFullPath(path, folder)) CutAtLastPathSeparator(folder);

    CStr_base<16384> pending;
    TextSink sink(pending, &file);
    MovedLinks moved;
    if (!WriteDocument(*this, sink, folder.IsEmpty() ? nullptr : folder.GetText(), &moved)) return false;
    if (!sink.Flush() || file.Commit() != 0) return false;
    for (auto& [object, written] : moved) object->LinkPath = std::move(written);
    BaseFolder = std::move(folder);
    return true;
}
