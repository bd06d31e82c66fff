/*
 * Converts a UTF-8 path into CP932 bytes and reports how faithfully this was done. A path that
 * converts without loss and holds no backslash and no escape-like "%u[" text comes back Exact. A
 * lossless path that does hold one of these keeps its plain bytes but is reported
 * NotRepresentable. A lossy path is rebuilt character by character, with each character that has
 * no CP932 form written as %u[ followed by its hex code point and ]. Bad UTF-8 or a failed
 * conversion gives Invalid and an empty result.
 */
#include "platform/Cp932Path.h"

#include <cstdint>

#include "platform/Cp932.h"
#include "platform/Utf8.h"

namespace platform {
namespace {

void AppendEscape(std::string& out, uint32_t codePoint) {
    char text[16];
    char* p = text;
    int shift = 28;
    while (shift > 0 && (codePoint >> shift) == 0) shift -= 4;
    for (; shift >= 0; shift -= 4) *p++ = "0123456789ABCDEF"[(codePoint >> shift) & 0xF];
    out += "%u[";
    out.append(text, size_t(p - text));
    out += ']';
}

}  // namespace

bool HoldsEscapeLikeText(const char16_t* text, size_t length) noexcept {
    // A %% pair is stepped over as a unit, so %%u[ does not count. Only a lone % followed by u[
    // does.
    for (size_t i = 0; i + 2 < length; ++i) {
        if (text[i] != u'%') continue;
        if (text[i + 1] == u'%') {
            ++i;
            continue;
        }
        if (text[i + 1] == u'u' && text[i + 2] == u'[') return true;
    }
    return false;
}

PathConversion Cp932FromUtf8Path(const char* utf8, size_t len, std::string& out) {
    out.clear();
    std::u16string wide;
    if (!Utf8ToUtf16(utf8, len, wide)) return PathConversion::Invalid;
    std::string narrow(Utf16ToCp932MaxBytes(wide.size()), '\0');
    bool lossy = false;
    const ptrdiff_t n = Utf16ToCp932(wide.data(), wide.size(), narrow.data(), narrow.size(), &lossy);
    if (n < 0) return PathConversion::Invalid;
    narrow.resize(size_t(n));
    // A backslash is the only ASCII byte that a CP932 trail byte can take the
    // place of, so it is looked for in the UTF-16 text, not in the bytes.
    bool backslash = false;
    for (char16_t c : wide) backslash |= c == u'\\';
    if (!lossy && !backslash && !HoldsEscapeLikeText(wide.data(), wide.size())) {
        out = std::move(narrow);
        return PathConversion::Exact;
    }
    if (!lossy) {
        out = std::move(narrow);
        return PathConversion::NotRepresentable;
    }
    // Character by character: those with a form as they are, the rest escaped.
    for (size_t i = 0; i < wide.size();) {
        // A high surrogate with a unit after it is converted together with that unit.
        const size_t units = (wide[i] >= 0xD800 && wide[i] <= 0xDBFF && i + 1 < wide.size()) ? 2 : 1;
        char bytes[4];
        bool missing = false;
        const ptrdiff_t m = Utf16ToCp932(wide.data() + i, units, bytes, sizeof bytes, &missing);
        // A failure clears what has been built so far.
        if (m < 0) {
            out.clear();
            return PathConversion::Invalid;
        }
        if (missing) {
            // A surrogate pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            const uint32_t codePoint =
                units == 2 ? 0x10000u + ((uint32_t(wide[i]) - 0xD800u) << 10) + (uint32_t(wide[i + 1]) - 0xDC00u)
                           : uint32_t(wide[i]);
            AppendEscape(out, codePoint);
        } else {
            out.append(bytes, size_t(m));
        }
        i += units;
    }
    return PathConversion::NotRepresentable;
}

}  // namespace platform
