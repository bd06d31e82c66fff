#pragma once
// QRKWVectorScaleWnd: the object-scale popup of the factor list (an object's
// x, y and thickness scales). Placeholder until the sub-editor lands: it is
// created and opened, edits nothing and never reports a change.
#include <cstdint>

#include "windows/Window.h"

class QDXObject;
class CQRKWndMgr;

class QRKWVectorScaleWnd : public CQRKWnd {
public:
    ~QRKWVectorScaleWnd() override = default;

    // The window (hidden) and its fields at (x, y) with w x h; false when a
    // part cannot be made.
    bool Create(int32_t x, int32_t y, int32_t w, int32_t h, CQRKWndMgr* manager, IQRKWnd* parent,
                int32_t linkType) {
        return NewWindow(x, y, w, h, manager, parent, linkType, 0x70000001u, 0, false, 128);
    }
    // Opens the popup for an object; false when it is open already.
    bool Open(QDXObject* object) {
        if (open != 0) return false;
        this->object = object;
        open = 1;
        changed = 0;
        return true;
    }
    bool IsShown() override { return open != 0; }

    uint8_t redraw = 1;
    int32_t open = 0;
    QDXObject* object = nullptr;
    // Set when a field changed the object; the factor list takes it.
    uint8_t changed = 0;
};
