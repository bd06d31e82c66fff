#pragma once
// The program's menu bar on the window's QMenuBar: each popup a QMenu, each
// command an action whose choice reaches the window's client as WM_COMMAND
// with the item's id. Texts keep their "&" mnemonics ("&&" shows one "&") and
// the key written after "\t", which the menu shows at the right as it shows
// shortcut texts; no action has a shortcut of its own, since the editor polls
// its keys itself.
//
// The program's popups go on the bar before the menu of system items, which
// keeps its place at the end. Items are found by position in their top-level
// popup (separators and nested popups count), as IMenuBar says. The toolkit
// flips a checkable action when it is chosen; the menu bar takes that back,
// because check marks follow the program's switches, which the command sets.
#include <QPointer>

#include <cstdint>
#include <vector>

#include "platform/MenuBar.h"

class QAction;
class QMenu;
class QMenuBar;

namespace platform {

class QtHostWindow;

class QtMenuBar final : public IMenuBar {
public:
    explicit QtMenuBar(QtHostWindow& window);

    bool BeginPopup(const char* text) override;
    bool EndPopup() override;
    bool AppendItem(uint32_t id, const char* text) override;
    bool AppendSeparator() override;
    bool CheckItem(uint32_t popup, uint32_t position, bool checked) override;
    bool EnableItem(uint32_t popup, uint32_t position, bool enabled) override;
    bool IsItemChecked(uint32_t popup, uint32_t position) override;
    bool IsItemEnabled(uint32_t popup, uint32_t position) override;

    // The program's top-level popups, in order (tests look at them).
    QMenu* Popup(uint32_t index) const;
    // The command action at a position; null for separators, popups and
    // positions past the end.
    QAction* Command(uint32_t popup, uint32_t position) const;

private:
    QtHostWindow& m_window;
    std::vector<QPointer<QMenu>> m_popups;
    std::vector<QMenu*> m_open;
};

}  // namespace platform
