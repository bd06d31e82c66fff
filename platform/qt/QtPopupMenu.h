#pragma once
// A popup menu on Qt: one QMenu whose actions carry the command ids, shown
// modally at a point of the owner's client area.
#include <QPointer>

#include "platform/HostWindow.h"

class QMenu;
class QWidget;

namespace platform {

class QtPopupMenu final : public IPopupMenu {
public:
    // clientArea: the widget whose coordinates Track takes (and the menu's parent).
    explicit QtPopupMenu(QWidget* clientArea);
    ~QtPopupMenu() override;
    QtPopupMenu(const QtPopupMenu&) = delete;
    QtPopupMenu& operator=(const QtPopupMenu&) = delete;

    bool AppendItem(uint32_t id, const char* text) override;
    bool AppendSeparator() override;
    void EnableItemAt(uint32_t position, bool enabled) override;
    uint32_t Track(int32_t clientX, int32_t clientY) override;

    QMenu* GetMenu() const noexcept { return m_menu; }

private:
    QPointer<QWidget> m_clientArea;
    QMenu* m_menu = nullptr;
};

}  // namespace platform
