#pragma once
// What the palette editor and its preview editors share: the captions of the
// colour slots and of the close button, and the parts of a palette reference
// (the table in bits 30-31: 1 Palette1, 2 Palette2, 3 Palette4, 0 none; the
// entry in bits 16-25).
#include <cstdint>

namespace palette_ui {

constexpr const char* kCloseCaption = "%lc\x95\xc2\x82\xb6\x82\xe9";  // %lc閉じる
constexpr const char* kSingleColourCaption = "\x8e\x77\x92\xe8\x90\x46";  // 指定色
constexpr const char* kRampCaptions[2] = {
    "\x8d\xb6\x90\x46",  // 左色
    "\x89\x45\x90\x46",  // 右色
};
constexpr const char* kQuadCaptions[4] = {
    "\x8d\xb6\x8f\xe3\x90\x46",  // 左上色
    "\x89\x45\x8f\xe3\x90\x46",  // 右上色
    "\x8d\xb6\x89\xba\x90\x46",  // 左下色
    "\x89\x45\x89\xba\x90\x46",  // 右下色
};

inline uint32_t TableOf(uint32_t code) noexcept { return code >> 30; }
inline uint32_t EntryOf(uint32_t code) noexcept { return (code >> 16) & 0x3FFu; }

}  // namespace palette_ui
