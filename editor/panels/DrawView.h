#pragma once
// The draw area's view rule, one for its redraw and its single-factor
// preview, so that a factor shown alone lies exactly where the picture did:
// how many zoomed pixels an image takes, and which part of it a visible area
// of whole image pixels shows. All in 64 bits (see DrawWnd.h).
#include <algorithm>
#include <cstdint>

#include "foundation/util/Saturate.h"

namespace draw_view {

// The zoomed size of `size` image pixels at `zoom` percent. A partial zoomed
// pixel counts as a whole one, so that below 100 percent the image's last
// column and row still show.
constexpr int64_t Zoomed(int64_t size, int64_t zoom) noexcept { return (zoom * size + 99) / 100; }

// v (not negative) rounded up to a multiple of step.
constexpr int64_t RoundUp(int64_t v, int64_t step) noexcept {
    if (step <= 1) return v;
    const int64_t r = v % step;
    return r == 0 ? v : v + step - r;
}

// The image coordinate shown at window position `position` of a view scrolled
// to `scroll` zoomed pixels at `zoom` percent (a zoom below 1 counts as 1).
constexpr int32_t ImageCoordinate(int64_t scroll, int64_t position, int64_t zoom) noexcept {
    return SaturateToInt32((scroll + position) * 100 / std::max<int64_t>(zoom, 1));
}

// The part of the zoomed image a view shows: its scroll position (zoomed
// pixels) and the size of the image area in window pixels.
struct VisibleArea {
    int64_t scrollX = 0;
    int64_t scrollY = 0;
    int64_t width = 0;
    int64_t height = 0;
};

// The visible area of a zoomedWidth x zoomedHeight image at `zoom` percent
// (at least 1), for a room of `width` columns (the room beside the vertical
// bar, or the zoomed width when the image is narrower) and `height` rows,
// scrolled to (scrollX, scrollY). Above 100 percent the area holds whole
// image pixels: a width or height that is not a multiple of zoom / 100 is
// rounded up to one, and a rounded width that would run past the image ends
// at its last column instead. A position past the image's bottom starts over
// at the top; the area is no higher than what is left of the image.
constexpr VisibleArea AlignVisibleArea(int64_t zoomedWidth, int64_t zoomedHeight, int64_t zoom, int64_t width,
                                       int64_t height, int64_t scrollX, int64_t scrollY) noexcept {
    const int64_t step = zoom / 100;
    VisibleArea area{scrollX, scrollY, width, height};
    if ((area.width * 100) % zoom != 0) {
        area.width = RoundUp(area.width, step);
        if (area.scrollX + area.width > zoomedWidth) {
            area.scrollX = zoomedWidth - area.width + step;
            area.width = zoomedWidth - area.scrollX;
        }
    } else if (area.scrollX + area.width > zoomedWidth) {
        area.scrollX = zoomedWidth - area.width;
    }
    area.scrollX = std::max<int64_t>(area.scrollX, 0);
    if (area.scrollY >= zoomedHeight) area.scrollY = 0;
    area.height = area.scrollY + height > zoomedHeight ? zoomedHeight - area.scrollY : height;
    if ((area.height * 100) % zoom != 0) area.height = RoundUp(area.height, step);
    return area;
}

// The image pixels a view shows: the visible area's position and size in
// zoomed pixels times 100 / zoom, which stretched draws map onto the image
// area.
struct SourceRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

constexpr SourceRect SourceOf(const VisibleArea& area, int64_t zoom) noexcept {
    return {SaturateToInt32(area.scrollX * 100 / zoom), SaturateToInt32(area.scrollY * 100 / zoom),
            SaturateToInt32(area.width * 100 / zoom), SaturateToInt32(area.height * 100 / zoom)};
}

}  // namespace draw_view
