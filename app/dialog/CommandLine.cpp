#include "app/dialog/CommandLine.h"

#include <cstring>

#include "platform/Cp932.h"
#include "platform/Cp932Path.h"
#include "platform/Utf8.h"

namespace {

// One argument as code page 932; false when it converts only in part.
bool AppendArgument(std::string& line, const char* argument) {
    const size_t length = std::strlen(argument);
    std::u16string wide;
    if (!platform::Utf8ToUtf16(argument, length, wide)) {
        line.append(length, '?');
        return false;
    }
    std::string narrow(platform::Utf16ToCp932MaxBytes(wide.size()), '\0');
    bool lossy = false;
    const ptrdiff_t n = platform::Utf16ToCp932(wide.data(), wide.size(), narrow.data(), narrow.size(), &lossy);
    if (n < 0) {
        line.append(wide.size(), '?');
        return false;
    }
    narrow.resize(size_t(n));
    // Blanks and quotes are looked for in the UTF-16 text: in the bytes a
    // trail byte could not be told from them (none can be a quote or a blank,
    // but the rule then holds by construction).
    bool blank = wide.empty();
    bool quote = false;
    for (char16_t c : wide) {
        blank |= c == u' ' || c == u'\t';
        quote |= c == u'"';
    }
    if (blank) line += '"';
    line += narrow;
    if (blank) line += '"';
    return !lossy && !quote && !platform::HoldsEscapeLikeText(wide.data(), wide.size());
}

}  // namespace

CommandLine MakeCommandLine(int argc, const char* const* argv) {
    CommandLine result;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr) break;
        if (i > 1) result.text += ' ';
        if (!AppendArgument(result.text, argv[i])) result.exact = false;
    }
    return result;
}
