#pragma once
// File names between the file system (UTF-8) and the program (code page 932).
//
// The program holds every path as code page 932 text, the way documents store
// them, and reads "\" in a stored path as a folder separator. A name that
// comes from the desktop (a file dialog's choice, a dropped file) can hold
// characters that code page 932 has no form for, a backslash as an ordinary
// character of a Linux file name, or a "%u[" that the program would read as
// an escape of another character: either way no program text could
// name that file again, so such a name is reported as not representable
// instead of being passed on half converted.
#include <cstddef>
#include <string>

namespace platform {

enum class PathConversion {
    // `out` is the exact code page 932 form.
    Exact,
    // The name holds a character without a code page 932 form or a backslash:
    // `out` shows it with each character without a form written as the
    // system's escape "%u[HEX]" (HEX the code point), for messages only.
    NotRepresentable,
    // The bytes are not valid UTF-8 (or the system has no converter): `out` is
    // empty.
    Invalid,
};

// Whether a name holds a "%u[" that the program's text would read as the
// escape of another character ("%%" keeps what follows it as it is).
bool HoldsEscapeLikeText(const char16_t* text, size_t length) noexcept;

// A UTF-8 name of the file system as program text.
PathConversion Cp932FromUtf8Path(const char* utf8, size_t len, std::string& out);

}  // namespace platform
