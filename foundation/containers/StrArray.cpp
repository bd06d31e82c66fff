/*
 * Searches a text for another from a byte position, moving by whole code-page-932 characters so
 * that a match never starts on a trail byte.
 */
#include "foundation/containers/StrArray.h"

#include <cstring>

namespace detail {

bool ContainsFrom(const char* haystack, int32_t haystackLength, const char* needle, int32_t position) noexcept {
    const size_t needleLength = std::strlen(needle);
    if (needleLength == 0 || position < 0 || haystackLength < 0) return false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(haystack);
    const size_t length = size_t(haystackLength);
    const unsigned char first = static_cast<unsigned char>(needle[0]);
    // The scan stops once fewer bytes remain than the needle holds: with length 5 and a 3-byte
    // needle, no start beyond 2 is tried.
    for (size_t i = size_t(position); i < length && length - i >= needleLength;) {
        if (p[i] == first && std::memcmp(p + i, needle, needleLength) == 0) return true;
        // The trail byte of a two-byte character is never a place to match.
        i += IsCp932Lead(p[i]) ? 2 : 1;
    }
    return false;
}

}  // namespace detail
