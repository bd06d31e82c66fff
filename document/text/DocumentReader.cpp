// Reading document text into a CQDXCtrl.
//
// Header, then the palette text up to "\n[QDXObject]\n", then one object line
// (name "=" definition) per line up to "\n[MetaData]\n", the metadata text, and
// in formats 1.1 and 1.2 "\n[ExtOption]\n" with the options in the settings
// text form. The text is cut in place: section markers and line feeds become
// NUL bytes and definitions are parsed straight from the buffer.
//
// Once the header is recognised the document is either read whole or cleared;
// ExtOptions keeps its content through a failure.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "document/model/QDXCtrl.h"
#include "document/text/NumberScan.h"
#include "document/text/ObjectText.h"
#include "document/text/TextLexer.h"
#include "foundation/files/SFile.h"
#include "foundation/strings/UStr.h"
#include "platform/PageMemory.h"

namespace {

constexpr char kHeader10[] = "QDXTextFormat1.0\n[Pallet]\n";
constexpr char kHeader11[] = "QDXTextFormat1.1\n[Pallet]\n";
constexpr char kHeader12[] = "QDXTextFormat1.2\n[Palette]\n";
constexpr char kObjectMarker[] = "\n[QDXObject]\n";
constexpr char kMetaDataMarker[] = "\n[MetaData]\n";
// The metadata marker at the very start of the object section: the writer's
// form of a document without objects.
constexpr char kMetaDataLine[] = "[MetaData]\n";
constexpr char kOptionsMarker[] = "\n[ExtOption]\n";

constexpr int32_t kLoaded = 0;
constexpr int32_t kCannotOpen = 1;
constexpr int32_t kNoMemory = 2;
constexpr int32_t kShortRead = 3;
constexpr int32_t kNotADocument = 4;
constexpr int32_t kRasterLibraryNotStarted = 5;

// Whether p starts a character of the text that starts at `text`: the run of
// lead-byte values right before it is even (the byte before the run, if any,
// ends a character whatever it is, and the run pairs up from there).
bool StartsCharacter(const char* text, const char* p) noexcept {
    size_t run = 0;
    while (p - run > text && IsCp932Lead(static_cast<unsigned char>(p[-1 - std::ptrdiff_t(run)]))) ++run;
    return run % 2 == 0;
}

// The first c (not NUL) of the text at a character start, or null: as FindChar,
// with the library's byte search finding the candidates. Every candidate that
// is rejected is a trail byte, and the run looked back over ends at a byte that
// is not a lead-byte value, so the whole search reads each byte a bounded
// number of times.
char* FindCharStart(char* text, char c) noexcept {
    for (char* p = text;; ++p) {
        p = std::strchr(p, c);
        if (p == nullptr || StartsCharacter(text, p)) return p;
    }
}

// The first occurrence of a pattern at a character start, or null: as
// FindSubstring. Patterns here begin with a line feed, which is no lead byte.
char* FindTextStart(char* text, const char* pattern) noexcept {
    for (char* p = text;; ++p) {
        p = std::strstr(p, pattern);
        if (p == nullptr || StartsCharacter(text, p)) return p;
    }
}

// Reads a palette text: as it is, or (older wording) with every "Pallet" read
// as "Palette"; format 1.0 reads only the replaced copy when the text came
// before an object section, and only the text itself for a palette-only
// document. neededRaster: whether a reading failed on a strip that only a
// started raster library can make.
bool ReadPalette(QDXPalette& palette, const char* text, bool tryPlain, bool tryReplaced, bool& neededRaster) {
    neededRaster = false;
    bool plainNeededRaster = false;
    if (tryPlain && palette.ParseText(text, &plainNeededRaster)) return true;
    neededRaster = plainNeededRaster;
    if (!tryReplaced) return false;
    CStr_base<16384> copy(text);
    CStr_base<16384> scratch;
    copy.ReplaceAll("Pallet", "Palette", scratch);
    bool replacedNeededRaster = false;
    if (palette.ParseText(copy.GetText(), &replacedNeededRaster)) return true;
    neededRaster = neededRaster || replacedNeededRaster;
    return false;
}

// The code of a fault after the header: a text that needed the raster library
// for an image is not said to be unreadable.
int32_t FaultCode(bool neededRaster) noexcept { return neededRaster ? kRasterLibraryNotStarted : kNotADocument; }

// Applies a document-wide switch of the options: a value that scans as a
// number v >= 0 sets the flag of every object of the kind to (v == 1).
template <class F>
void ApplySwitch(CIniExCtrl_base<32, 32, 64>& options, const char* key, CMapSingle<QDXObject, 64, 32>& objects,
                 int32_t kind, F set) {
    const auto* value = options.FindValue(key);
    int32_t v = 0;
    if (value == nullptr || !ScanInt(value->GetText(), v) || v < 0) return;
    objects.ForEach([&](const char*, QDXObject& object) {
        if (object.Kind == kind) set(object, v == 1);
    });
}

// The object lines of a section that starts at `section`: the line feeds up to
// the metadata marker's line, plus the last line. Every line feed starts a
// character (it is no trail byte), as the reader's own line search finds.
// bytes is the length of those lines, found on the same pass.
size_t CountObjectLines(const char* section, size_t& bytes) noexcept {
    size_t lines = 1;
    const char* p = section;
    for (const char* next; (next = std::strchr(p, '\n')) != nullptr; ++lines) {
        p = next + 1;
        if (KeywordPrefixMatch(p, kMetaDataLine)) {
            bytes = size_t(p - section);
            return lines;
        }
    }
    bytes = size_t(p - section) + std::strlen(p);
    return lines;
}

// Room in the map's store for the objects about to be read, made at once: the
// store otherwise grows by steps that multiply, and the last step makes (and
// constructs) up to a fifth more objects than a large document needs. Only
// for lines long enough to be objects of a document (an average of
// kBytesPerReservedObject): a text of many short lines, valid or not, grows
// the store as it is read instead of asking for room that its bytes do not
// justify.
constexpr size_t kBytesPerReservedObject = 128;

void ReserveObjects(CMapSingle<QDXObject, 64, 32>& objects, const char* section) {
    size_t bytes = 0;
    const size_t lines = CountObjectLines(section, bytes);
    auto& store = objects.GetStore();
    if (lines > bytes / kBytesPerReservedObject || lines > UINT32_MAX - store.GetCount()) return;
    store.Grow(store.GetCount() + uint32_t(lines));
    // The lookup table too: made once at its final size rather than doubled,
    // with every object placed again, on the way there.
    objects.ReserveKeys(objects.GetCount() + uint32_t(lines));
}

}  // namespace

// A file's text in pages of its own. LoadFile reads the file whole before any
// of it is parsed, so that a file that cannot be read leaves the document as
// it was; the pages the reader has passed then go back to the system while the
// objects are made, so that the text and the document made from it are never
// both held in full. From 2 MB on the buffer sits on huge pages (one page
// fault per 2 MB while the file is read into it) and goes back in whole huge
// pages.
class ReadTextPages {
public:
    // bytes of zero-filled memory; Get is null when the system has none.
    explicit ReadTextPages(size_t bytes) noexcept
        : m_bytes(bytes), m_start(static_cast<char*>(platform::CommitLargePages(bytes))) {}
    ~ReadTextPages() {
        if (m_start != nullptr) platform::ReleasePages(m_start + m_released, m_bytes - m_released);
    }
    ReadTextPages(const ReadTextPages&) = delete;
    ReadTextPages& operator=(const ReadTextPages&) = delete;

    char* Get() const noexcept { return m_start; }

    // No byte before `at` (a position in the buffer) is read again.
    void Passed(const char* at) noexcept {
        const size_t cut = size_t(at - m_start) & ~(kStep - 1);
        if (cut <= m_released) return;
        platform::ReleasePages(m_start + m_released, cut - m_released);
        m_released = cut;
    }

private:
    static constexpr size_t kStep = size_t(2) << 20;

    size_t m_bytes;
    char* m_start;
    size_t m_released = 0;  // bytes given back from the start; a multiple of kStep
};

int32_t CQDXCtrl::LoadText(char* text) { return ReadText(text, nullptr); }

int32_t CQDXCtrl::ReadText(char* text, ReadTextPages* pages) {
    int32_t format;
    const char* body;
    if (KeywordPrefixMatch(text, kHeader10)) {
        format = 10;
        body = text + sizeof kHeader10 - 1;
    } else if (KeywordPrefixMatch(text, kHeader12)) {
        format = 12;
        body = text + sizeof kHeader12 - 1;
    } else if (KeywordPrefixMatch(text, kHeader11)) {
        format = 11;
        body = text + sizeof kHeader11 - 1;
    } else {
        return kNotADocument;
    }
    const bool legacy = format == 10;
    char* const bodyText = text + (body - text);

    try {
        char* const objectMarker = FindTextStart(bodyText, kObjectMarker);
        if (objectMarker == nullptr) {
            // A palette-only document.
            bool neededRaster = false;
            if (!ReadPalette(*PaletteTables, bodyText, true, !legacy, neededRaster)) {
                Clear();
                return FaultCode(neededRaster);
            }
            RemoveAllObjects();
            MetaData.Free();
            BaseFolder.Free();
            ExtOptions.Clear();
            return kLoaded;
        }
        *objectMarker = 0;
        bool paletteNeededRaster = false;
        if (!ReadPalette(*PaletteTables, bodyText, !legacy, true, paletteNeededRaster)) {
            Clear();
            return FaultCode(paletteNeededRaster);
        }
        // The factor records of the objects read before are dead now; their
        // memory takes the records read next.
        RemoveObjectsKeepingStorage();

        char* section = objectMarker + sizeof kObjectMarker - 1;
        char* metaData = nullptr;
        if (KeywordPrefixMatch(section, kMetaDataLine)) {
            // No object lines at all, as written for a document without objects.
            metaData = section + sizeof kMetaDataLine - 1;
            *section = 0;
        } else {
            // The metadata marker is the first line feed at a character start
            // that "[MetaData]\n" follows; every such line feed ends an object
            // line (the byte before a line is a line feed, which is no lead
            // byte, so a line's characters start where the section's do), so
            // the marker is found at the end of the last object line.
            ReserveObjects(Objects, section);
            char* line = section;
            DefinitionReading reading;
            for (;;) {
                if (pages != nullptr) pages->Passed(line);
                char* const lineEnd = FindCharStart(line, '\n');
                char* next = nullptr;
                if (lineEnd != nullptr) {
                    *lineEnd = 0;
                    if (KeywordPrefixMatch(lineEnd + 1, kMetaDataLine))
                        metaData = lineEnd + sizeof kMetaDataMarker - 1;
                    else
                        next = lineEnd + 1;
                }
                char* const equals = FindCharStart(line, '=');
                if (equals == nullptr || equals - line > INT32_MAX) {
                    Clear();
                    return kNotADocument;
                }
                if (!IsStorableObjectName(line, size_t(equals - line))) {
                    Clear();
                    return kNotADocument;
                }
                // The name is read where it lies: the "=" ends it while the
                // object is made, and is put back after, so the caller's
                // text is cut only at its line ends.
                *equals = 0;
                const char* const name = line;
                auto* const element = Objects.InsertElement(name);
                if (element == nullptr) {
                    *equals = '=';
                    Clear();
                    return kNotADocument;
                }
                QDXObject* const object = &element->GetValue();
                // A name too long to be kept in the map's element is interned
                // there for the life of the process: the object's name reads
                // that text rather than a copy of its own (a change to the
                // name copies it first).
                if (element->IsInterned())
                    object->Name.ShareConstant(element->GetInternedText(), uint32_t(equals - line));
                else
                    object->Name.AssignBytesN(name, int32_t(equals - line));
                object->Owner = this;
                object->CompleteSave = true;
                char* const definition = equals + 1;
                if (!ReadObjectDefinition(*object, definition, legacy, &m_factorArena, reading)) {
                    DeleteObject(name);
                    *equals = '=';
                    Clear();
                    return FaultCode(reading.neededRaster);
                }
                *equals = '=';
                if (next == nullptr) break;
                line = next;
            }
        }

        m_factorArena.ReleaseUnused();
        BaseFolder.Free();
        if (metaData == nullptr) {
            MetaData.Free();
            ExtOptions.Clear();
            return kLoaded;
        }
        if (!legacy) {
            const int32_t optionsAt = FindSubstring(metaData, kOptionsMarker);
            if (optionsAt >= 0) {
                metaData[optionsAt] = 0;
                MetaData.Assign(metaData);
                // A malformed options text does not fail the load.
                ExtOptions.Parse(metaData + optionsAt + sizeof kOptionsMarker - 1, true);
                ExtOptions.SetCurrentSection(ExtOptions.GetRoot(), "");
                ApplySwitch(ExtOptions, "/AllVecFastDraw", Objects, QDXObject::kVector,
                            [](QDXObject& object, bool on) { object.FastDraw = on; });
                ApplySwitch(ExtOptions, "/AllBmpCompleteSave", Objects, QDXObject::kBitmap,
                            [](QDXObject& object, bool on) { object.CompleteSave = on; });
                return kLoaded;
            }
        }
        MetaData.Assign(metaData);
        ExtOptions.Clear();
        return kLoaded;
    } catch (...) {
        // Memory ran out (or a size passed a string's limit) part way: the
        // document is cleared as after any other fault.
        Clear();
        return kNotADocument;
    }
}

int32_t CQDXCtrl::LoadFile(const char* path) {
    CSFile file;
    if (file.Open(path, "rb", 32) != 0) return kCannotOpen;
    int64_t size = 0;
    if (file.GetSize(size) != 0) return kShortRead;
    if (size < 0 || size > kMaxDocumentFileSize) return kNoMemory;
    ReadTextPages pages(size_t(size) + 2);
    char* const buffer = pages.Get();
    if (buffer == nullptr) return kNoMemory;
    uint64_t total = 0;
    while (total < uint64_t(size)) {
        const uint32_t got = file.Read(buffer + total, uint32_t(uint64_t(size) - total));
        if (got == 0) break;
        total += got;
    }
    if (total != uint64_t(size)) return kShortRead;
    buffer[size_t(size)] = 0;
    buffer[size_t(size) + 1] = 0;
    file.Close();

    const int32_t result = ReadText(buffer, &pages);
    if (result == kLoaded) {
        m_textBytesHint = uint32_t(size);
        try {
            CStr_base<64> full;
            if (MakeFullPath(path, full)) {
                CutAtLastPathSeparator(full);
                BaseFolder = std::move(full);
            }
        } catch (...) {
            // Without memory for the folder the document stays loaded, with no base folder.
        }
    }
    return result;
}

int32_t CQDXCtrl::LoadString(const char* text) {
    const size_t length = std::strlen(text);
    std::unique_ptr<char[]> copy(new (std::nothrow) char[length + 1]);
    if (copy == nullptr) return kNoMemory;
    std::memcpy(copy.get(), text, length + 1);
    const int32_t result = LoadText(copy.get());
    if (result == kLoaded && length < kMaxDocumentFileSize) m_textBytesHint = uint32_t(length);
    return result;
}
