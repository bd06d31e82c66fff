#pragma once
// The step of a move by the arrow keys or by the mouse while an arrow key's
// move goes on, in sixteenths of a pixel, as Shift and Ctrl shape it. The
// object move and the method editor's value drag take the same steps.
#include <cstdint>

namespace editor_move {

// `d` the step before the modifiers; `sixteenths`: whether the thing moved
// may sit between pixels (else it moves by whole pixels, 16 at least). Shift
// moves by the finest step (1, or 16 on whole pixels) up to 15 (255), and by
// a sixteenth beyond; Ctrl moves sixteen times as far.
constexpr int64_t ShapeStep(int64_t d, bool shift, bool ctrl, bool sixteenths) noexcept {
    if (d == 0) return 0;
    if (shift) {
        const int64_t fine = sixteenths ? 1 : 16;
        const int64_t reach = sixteenths ? 15 : 255;
        if (d >= -reach && d <= -1) return -fine;
        if (d >= 1 && d <= reach) return fine;
        return d / 16;
    }
    if (ctrl) return d * 16;
    if (!sixteenths && d >= -15 && d <= -1) return -16;
    if (!sixteenths && d >= 1 && d <= 15) return 16;
    return d;
}

}  // namespace editor_move
