#pragma once
// QRKWGridSelectWnd: the full-screen sub-editor that shows an object's image in
// cells and lets the user pick one cell as a factor's source rectangle.
#include <cstdint>

#include "windows/Window.h"

class QDXObject;
class QRKWEditWnd2;

class QRKWGridSelectWnd : public CQRKWnd {
public:
    ~QRKWGridSelectWnd() override = default;
    // The visible flag.
    bool IsShown() override { return m_visible; }

    // Opens the window over an object's image cut into cellWidth x
    // cellHeight cells (each clamped to 8..512); a pick writes the chosen
    // cell's corner into the field's bound integers. False, and nothing
    // shown, without an object, a field or an image.
    bool Open(QDXObject* object, QRKWEditWnd2* field, int32_t cellWidth, int32_t cellHeight);

    // The object whose image is shown (owned by the document), the pair field
    // that receives the chosen source point, and the cell size (8..512).
    QDXObject* object = nullptr;
    QRKWEditWnd2* sourceField = nullptr;
    int32_t cellWidth = 32;
    int32_t cellHeight = 32;
    uint8_t redraw = 1;
};
