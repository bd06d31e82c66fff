// libFuzzer target for the stored pen palette of a bitmap object, which a
// document's metadata carries.
//
// The input (up to its first NUL) is read as a pen-palette value over the
// default pens, with a palette of a few entries. Whatever it holds, the slots
// stay within 0..49, a pen that follows the palette carries the palette's
// colour under its own alpha, and a value of any field count other than 53
// or 3 (as the reader splits them) changes nothing. A mismatch aborts; AddressSanitizer catches memory
// faults.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "document/model/QDXPalette.h"
#include "editor/method/FactorBinding.h"
#include "foundation/containers/StrArray.h"

namespace {

BitmapPens Defaults() {
    BitmapPens pens{};
    for (int32_t i = 0; i < 50; ++i) {
        pens.codes[i] = (uint32_t(i) | 0x4000u) << 16;
        pens.colours[i] = 0xFF000000u | uint32_t(i);
    }
    pens.slots[0] = 0;
    pens.slots[1] = 0;
    pens.slots[2] = 1;
    return pens;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string value(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    static QDXPalette* palette = [] {
        auto* p = new QDXPalette();
        for (uint32_t i = 0; i < 8; ++i) p->Palette1[i] = 0x123456u * (i + 1) & 0xFFFFFFu;
        return p;
    }();
    const BitmapPens before = Defaults();
    BitmapPens pens = before;
    ParseBitmapPaletteValue(value.c_str(), palette, pens);
    for (int32_t slot : pens.slots)
        if (slot < 0 || slot > 49) std::abort();
    for (int32_t i = 0; i < 50; ++i) {
        if (pens.codes[i] != 0 && pens.codes[i] != before.codes[i] &&
            (pens.colours[i] & 0xFFFFFFu) != (palette->ResolveColor(pens.codes[i]) & 0xFFFFFFu))
            std::abort();
    }
    // Fields as the reader splits them (a comma after a lead byte is that
    // character's second byte, not a separator).
    CStrArray_base<64> fields;
    const int32_t count = fields.Split(value.c_str(), ",");
    if (count != 53 && count != 3 && std::memcmp(&pens, &before, sizeof pens) != 0) std::abort();
    return 0;
}
