#pragma once
// The program's icon, which the toolkit draws: shown on the main window's
// frame and painted into the About box's picture.
#include <cstdint>

namespace platform {

class IApplicationIcon {
public:
    virtual ~IApplicationIcon() = default;
    // Makes the icon the main window's own (its frame and task bar entry).
    virtual void ShowOnWindow() = 0;
    // Paints the icon, `size` pixels square, centred on a width x height
    // picture first filled with the dialogs' background colour (pictures show
    // no alpha). Pixels are 0xAARRGGBB words, rows strideWords apart. False
    // when nothing was painted.
    virtual bool PaintOnDialogBackground(int32_t size, uint32_t* pixels, int32_t width, int32_t height,
                                         int32_t strideWords) = 0;
};

}  // namespace platform
