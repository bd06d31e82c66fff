#pragma once
// The desktop's file dialogs (open and save), reached through an interface
// that the program's window glue answers with the toolkit and tests answer
// from a script. Paths are code page 932 in the program and UTF-8 on the file
// system; the dialog converts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Flags of a request (their Windows values).
inline constexpr uint32_t OFN_OVERWRITEPROMPT = 0x2;  // ask before replacing a chosen file
inline constexpr uint32_t OFN_HIDEREADONLY = 0x4;     // no read-only check box
inline constexpr uint32_t OFN_FILEMUSTEXIST = 0x1000; // only an existing file can be chosen

struct FileDialogRequest {
    // The save form (else the open form).
    bool save = false;
    // Appended to a typed name without an extension; empty: nothing appended
    // by the open form. The save form appends the extension of the filter the
    // user has selected instead, and this one only under a filter of every
    // file (see SaveExtension).
    const char* defaultExtension = "";
    // The file name shown at first (code page 932).
    const char* initialName = "";
    // The folder the dialog starts in, as the file system names it (UTF-8);
    // empty: the desktop's choice (the process's working folder).
    const char* initialFolder = "";
    uint32_t flags = 0;
    // Pairs of a shown name and its patterns, each part ended by "|", the
    // whole ended by "||" ("Text(*.txt)|*.txt|All(*.*)|*.*||"), code page 932.
    const char* filter = "";
    // The title bar's text (code page 932); empty: the desktop's own.
    const char* title = "";
};

enum class FileDialogResult {
    // The user closed the dialog without a choice.
    Cancelled,
    // path holds the chosen file's full path, code page 932.
    Chosen,
    // The chosen file's name has characters that code page 932 cannot hold:
    // no program text could name it. path holds it with those characters in
    // the system's escape form, for messages only.
    NotRepresentable,
};

// One pair of a request's filter: the shown name and its patterns ("*.qdx"),
// code page 932.
struct FileFilter {
    std::string name;
    std::vector<std::string> patterns;
};

// The pairs of a request's filter, in order. The text is split at "|" and the
// patterns at ";" between characters, never inside a two-byte one (0x7C is a
// trail byte); an empty part (the closing "||") ends the list; a pair without
// patterns is left out, so that the index of a filter the user selects is its
// index here.
std::vector<FileFilter> ParseFileFilter(const char* filter);

// The extension the save form appends to a name typed without one while the
// filter at `filterIndex` is selected: that filter's first pattern that names
// one extension ("*.qdx" -> "qdx", "*.jpg;*.jpeg" -> "jpg"), as the desktop's
// save dialog follows the file type the user picks. A filter of every file
// ("*.*", "*") names none: then the request's own default extension, which a
// typed name keeps as it is when that is empty ("foo" saves as "foo").
std::string SaveExtension(const FileDialogRequest& request, size_t filterIndex);
// The same for a filter already split (ParseFileFilter of the request's).
std::string SaveExtension(const std::vector<FileFilter>& filters, size_t filterIndex, const char* defaultExtension);

// `typed` (a path) as the save form answers it: with "." and `extension`
// appended when its last part has no "." and the extension is not empty.
std::string WithExtension(const std::string& typed, const std::string& extension);

class IFileDialogs {
public:
    virtual ~IFileDialogs() = default;
    // Shows the dialog modally over the program's window.
    virtual FileDialogResult Run(const FileDialogRequest& request, std::string& path) = 0;
};

}  // namespace platform
