#pragma once
// QRKWModelListWnd: the prediction model-list window. It lives in a framed list
// window that covers the editor (the list of model files) as a strip along the
// frame's bottom edge with its name field. The scene sizes the whole by
// resizing this window to the client area: the frame takes that rectangle and
// the strip its bottom. The list's contents and the model-list files come with
// the prediction's sub-editor.
#include <cstdint>

#include "windows/Window.h"
#include "windows/widgets/EditWidget.h"
#include "windows/widgets/ListWindow.h"

class QRKWModelListWnd : public CQRKWnd {
public:
    ~QRKWModelListWnd() override = default;

    // Reads the chosen model list from the settings; called before Create.
    bool Setup() { return true; }
    // Makes the three windows, each only when the one before it was made: the
    // framed list over (0, 0, W, H) with its list at (5, 5, W - 10, H - 35),
    // then this window as a child of the frame at (5, H - 30, W - 10, 25), then
    // the name field as its child at (1, 1, 200, 25) with a white background.
    // All hidden. When a step fails the windows made before it are closed.
    bool Create(CQRKWndMgr* manager, int32_t width, int32_t height);
    // The frame over (x, y, w, h), its list inset and laid out again
    // (SetupList), and this window along the frame's bottom: (5, h - 30,
    // w - 10, 25). Sets the redraw flag. False when a step fails.
    bool ResizeWindow(int32_t x, int32_t y, int32_t width, int32_t height) override;
    // The list's margins (left 3, right 2, top 3, bottom 2), one column per
    // 200 pixels of the list window's width, the view back at the top, and a
    // relayout. True.
    bool SetupList();
    // Every child, then the own redraw flag.
    void Refresh() override;

    uint8_t redraw = 1;

    QRKWListWindow<QRKWFrame>& GetListWindow() noexcept { return m_listWindow; }
    QRKWEdit& GetNameField() noexcept { return m_nameField; }

private:
    // Declared first so that it goes last: this window and the field are its
    // children.
    QRKWListWindow<QRKWFrame> m_listWindow;
    QRKWEdit m_nameField;
};
