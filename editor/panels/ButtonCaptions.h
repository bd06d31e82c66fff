#pragma once
// The captions of the element buttons that the factor list and the method
// editor's path, point and target bars share (code page 932).
namespace button_captions {

inline constexpr char kAdd[] = "\x92\xC7\x89\xC1";              // 追加
inline constexpr char kDelete[] = "\x8D\xED\x8F\x9C";           // 削除
inline constexpr char kInsert[] = "\x91}\x93\xFC";              // 挿入
inline constexpr char kDuplicate[] = "\x95\xA1\x90\xBB";        // 複製 (add, with Ctrl)
inline constexpr char kDuplicateInsert[] = "\x95\xA1\x91}";     // 複挿 (insert, with Ctrl)
inline constexpr char kUp[] = "\x81\xAA";                       // ↑
inline constexpr char kDown[] = "\x81\xAB";                     // ↓

}  // namespace button_captions
