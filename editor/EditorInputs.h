#pragma once
// The logical inputs the editor's windows read, by name: the host's standard
// set (0 to 40: the mouse buttons and wheel, the arrow keys, Ctrl, Shift, the
// digits, Space ...) and the editor's own keys 41 to 69, which the scene binds
// from its key table in that order (a test checks each name against it).
#include <cstdint>

#include "host/InputMgr.h"

namespace editor_input {

// The standard set.
inline constexpr uint32_t kLeftButton = 0;
inline constexpr uint32_t kWheel = 3;
inline constexpr uint32_t kLeft = 5;
inline constexpr uint32_t kRight = 6;
inline constexpr uint32_t kUp = 7;
inline constexpr uint32_t kDown = 8;
inline constexpr uint32_t kDecide = 9;
inline constexpr uint32_t kCtrl = kQRKInputCtrl;
inline constexpr uint32_t kShift = kQRKInputShift;
// The digits 0 to 9, main row or keypad, are kDigit0 + n.
inline constexpr uint32_t kDigit0 = 17;
inline constexpr uint32_t kSpace = 38;

// The editor's keys.
inline constexpr uint32_t kA = 42;
inline constexpr uint32_t kS = 43;
inline constexpr uint32_t kD = 44;
inline constexpr uint32_t kF = 45;
inline constexpr uint32_t kZ = 51;
inline constexpr uint32_t kY = 52;
inline constexpr uint32_t kG = 53;
inline constexpr uint32_t kV = 54;
inline constexpr uint32_t kN = 55;
inline constexpr uint32_t kM = 56;
inline constexpr uint32_t kComma = 57;
inline constexpr uint32_t kPeriod = 58;
inline constexpr uint32_t kB = 59;
inline constexpr uint32_t kSlash = 60;
inline constexpr uint32_t kE = 61;
inline constexpr uint32_t kR = 62;
inline constexpr uint32_t kC = 64;
inline constexpr uint32_t kH = 65;
inline constexpr uint32_t kX = 66;
inline constexpr uint32_t kQ = 67;
inline constexpr uint32_t kSemicolon = 68;

}  // namespace editor_input
