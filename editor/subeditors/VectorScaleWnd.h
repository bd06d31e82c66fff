#pragma once
// QRKWVectorScaleWnd: the object-scale popup of the factor list (an object's
// x, y and thickness scales). Its fields and editing come with the sub-editor;
// until then it is a plain window, created by the factor list when it opens.
#include "windows/Window.h"

class QRKWVectorScaleWnd : public CQRKWnd {
public:
    ~QRKWVectorScaleWnd() override = default;
};
