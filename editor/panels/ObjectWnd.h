#pragma once
// QRKWObjectWnd: the panel at the top of the right-hand column that names the
// current object; the factor list and the method editor are bound to the object
// of that name. Its object list and operations menu come with the panel's
// interaction; until then it holds the name.
#include <cstdint>

#include "foundation/strings/Str.h"
#include "windows/Window.h"

class SC_Main;

class QRKWObjectWnd : public CQRKWnd {
public:
    explicit QRKWObjectWnd(SC_Main& scene) noexcept : m_scene(scene) {}
    ~QRKWObjectWnd() override = default;

    // Called once before NewWindow; true.
    bool Setup() { return true; }
    // The current object's name becomes `name` and the panel is marked for
    // redrawing.
    void SetCurrentObject(const char* name) {
        currentObject.Assign(name);
        redraw = 1;
    }

    // 0 idle, 1 operations menu open, 101 object list open.
    int32_t mode = 0;
    // The panel must be drawn again (also: the current object changed).
    uint8_t redraw = 1;
    CStr_base<64> currentObject;

private:
    [[maybe_unused]] SC_Main& m_scene;
};
