#pragma once
// The desktop's file dialogs (open and save), reached through an interface
// that the program's window glue answers with the toolkit and tests answer
// from a script. Paths are code page 932 in the program and UTF-8 on the file
// system; the dialog converts.
#include <cstdint>
#include <string>

namespace platform {

// Flags of a request (their Windows values).
inline constexpr uint32_t OFN_OVERWRITEPROMPT = 0x2;  // ask before replacing a chosen file
inline constexpr uint32_t OFN_HIDEREADONLY = 0x4;     // no read-only check box
inline constexpr uint32_t OFN_FILEMUSTEXIST = 0x1000; // only an existing file can be chosen

struct FileDialogRequest {
    // The save form (else the open form).
    bool save = false;
    // Appended to a typed name without an extension; empty: nothing appended.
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

class IFileDialogs {
public:
    virtual ~IFileDialogs() = default;
    // Shows the dialog modally over the program's window.
    virtual FileDialogResult Run(const FileDialogRequest& request, std::string& path) = 0;
};

}  // namespace platform
