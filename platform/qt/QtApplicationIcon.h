#pragma once
// The program's icon on Qt: a white sheet with a blue outlined curve, drawn in
// code at the sizes the desktop asks for.
#include <QIcon>

#include "platform/ApplicationIcon.h"

class QWidget;

namespace platform {

class QtApplicationIcon final : public IApplicationIcon {
public:
    // `window` is the main window the icon is shown on.
    explicit QtApplicationIcon(QWidget& window) noexcept : m_window(window) {}

    // The icon at 16, 32 and 48 pixels.
    static QIcon Icon();

    void ShowOnWindow() override;
    bool PaintOnDialogBackground(int32_t size, uint32_t* pixels, int32_t width, int32_t height,
                                 int32_t strideWords) override;

private:
    QWidget& m_window;
};

}  // namespace platform
