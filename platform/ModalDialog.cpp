#include "platform/ModalDialog.h"

namespace platform {

namespace modal_dialog {

unsigned char Folded(unsigned char c) noexcept { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }

bool IsLeadByte(unsigned char c) noexcept { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// <0, 0, >0 as a sorts before, with or after b, over the bytes each byte
// mapped by `map`; the second byte of a double-byte character is taken as
// it is (it may look like a letter). Up to a difference both texts have the
// same bytes at lead positions, so one text tells where characters start.
template <class Map>
int Compare(const char* a, const char* b, Map map) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(a);
    const auto* q = reinterpret_cast<const unsigned char*>(b);
    bool trail = false;
    for (;; ++p, ++q) {
        const unsigned char x = trail ? *p : map(*p), y = trail ? *q : map(*q);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
        trail = !trail && IsLeadByte(*p);
    }
}

}  // namespace modal_dialog

bool ListBoxSortsBefore(const char* a, const char* b) noexcept {
    using namespace modal_dialog;
    if (a == nullptr) a = "";
    if (b == nullptr) b = "";
    const int folded = Compare(a, b, Folded);
    if (folded != 0) return folded < 0;
    return Compare(a, b, [](unsigned char c) { return c; }) < 0;
}

}  // namespace platform
