#include "platform/qt/QtMenuBar.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "platform/qt/QtHostWindow.h"
#include "platform/qt/QtText.h"

namespace platform {

QtMenuBar::QtMenuBar(QtHostWindow& window) : m_window(window) {}

bool QtMenuBar::BeginPopup(const char* text) {
    QMenu* menu = nullptr;
    if (m_open.empty()) {
        QMenuBar* bar = m_window.MenuBar();
        menu = new QMenu(QStringFromCp932(text), bar);
        // Before the system items' menu, which stays last on the bar.
        QMenu* system = m_window.SystemMenu();
        if (system != nullptr)
            bar->insertMenu(system->menuAction(), menu);
        else
            bar->addMenu(menu);
        m_popups.emplace_back(menu);
    } else {
        menu = m_open.back()->addMenu(QStringFromCp932(text));
    }
    m_open.push_back(menu);
    return true;
}

bool QtMenuBar::EndPopup() {
    if (m_open.empty()) return false;
    m_open.pop_back();
    // The bar may need another row or a new height once a popup is complete.
    if (m_open.empty()) m_window.LayOutMenu();
    return true;
}

bool QtMenuBar::AppendItem(uint32_t id, const char* text) {
    if (m_open.empty()) return false;
    QAction* action = m_open.back()->addAction(QStringFromCp932(text));
    action->setData(id);
    QtHostWindow* window = &m_window;
    QObject::connect(action, &QAction::triggered, action, [window, action, id](bool checked) {
        // The toolkit has flipped the mark; the command sets it itself.
        if (action->isCheckable()) action->setChecked(!checked);
        window->Deliver(WindowMessage{WM_COMMAND, id, 0, nullptr, nullptr, 0});
    });
    return true;
}

bool QtMenuBar::AppendSeparator() {
    if (m_open.empty()) return false;
    m_open.back()->addSeparator();
    return true;
}

QMenu* QtMenuBar::Popup(uint32_t index) const {
    return index < m_popups.size() ? m_popups[index].data() : nullptr;
}

QAction* QtMenuBar::Command(uint32_t popup, uint32_t position) const {
    QMenu* menu = Popup(popup);
    if (menu == nullptr) return nullptr;
    const QList<QAction*> actions = menu->actions();
    if (position >= static_cast<uint32_t>(actions.size())) return nullptr;
    QAction* action = actions[static_cast<qsizetype>(position)];
    return action->isSeparator() || action->menu() != nullptr ? nullptr : action;
}

bool QtMenuBar::CheckItem(uint32_t popup, uint32_t position, bool checked) {
    QAction* action = Command(popup, position);
    if (action == nullptr) return false;
    // Only a checked item is checkable, so that an unchecked one shows no
    // empty box (as a plain menu item shows nothing).
    if (checked) action->setCheckable(true);
    action->setChecked(checked);
    if (!checked) action->setCheckable(false);
    return true;
}

bool QtMenuBar::EnableItem(uint32_t popup, uint32_t position, bool enabled) {
    QAction* action = Command(popup, position);
    if (action == nullptr) return false;
    action->setEnabled(enabled);
    return true;
}

bool QtMenuBar::IsItemChecked(uint32_t popup, uint32_t position) {
    QAction* action = Command(popup, position);
    return action != nullptr && action->isChecked();
}

bool QtMenuBar::IsItemEnabled(uint32_t popup, uint32_t position) {
    QAction* action = Command(popup, position);
    return action != nullptr && action->isEnabled();
}

}  // namespace platform
