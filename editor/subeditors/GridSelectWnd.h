#pragma once
// QRKWGridSelectWnd: the full-screen sub-editor that shows an object's image in
// cells and lets the user pick one cell as a factor's source rectangle. Its
// drawing and its choosing come with the grid select; until then it is a
// plain window that holds what it is opened with.
#include <cstdint>

#include "windows/Window.h"

class QDXObject;

class QRKWGridSelectWnd : public CQRKWnd {
public:
    ~QRKWGridSelectWnd() override = default;
    // The visible flag.
    bool IsShown() override { return m_visible; }

    // The object whose image is shown (owned by the document), the pair field
    // that receives the chosen source point, and the cell size (8..512).
    QDXObject* object = nullptr;
    void* sourceField = nullptr;
    int32_t cellWidth = 32;
    int32_t cellHeight = 32;
    uint8_t redraw = 1;
};
