/*
 * A context menu kept as one QMenu parented to the client area. AppendItem stores each command id
 * in its action's data, and Track shows the menu modally at a client point and hands back the
 * chosen action's id.
 */
#include "platform/qt/QtPopupMenu.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "platform/qt/QtText.h"

namespace platform {

QtPopupMenu::QtPopupMenu(QWidget* clientArea) : m_clientArea(clientArea), m_menu(new QMenu(clientArea)) {}

// The menu is a child of the client area; it goes with it when the window
// went first.
QtPopupMenu::~QtPopupMenu() {
    if (m_clientArea != nullptr) delete m_menu;
}

bool QtPopupMenu::AppendItem(uint32_t id, const char* text) {
    // A client area that is gone has taken the menu with it, so every method checks it first.
    if (m_clientArea == nullptr || text == nullptr) return false;
    QAction* action = m_menu->addAction(QStringFromCp932(text));
    action->setData(id);
    return true;
}

bool QtPopupMenu::AppendSeparator() {
    if (m_clientArea == nullptr) return false;
    m_menu->addSeparator();
    return true;
}

void QtPopupMenu::EnableItemAt(uint32_t position, bool enabled) {
    if (m_clientArea == nullptr) return;
    const QList<QAction*> actions = m_menu->actions();
    if (position < static_cast<uint32_t>(actions.size())) actions[static_cast<qsizetype>(position)]->setEnabled(enabled);
}

uint32_t QtPopupMenu::Track(int32_t clientX, int32_t clientY) {
    if (m_clientArea == nullptr) return 0;
    const QAction* chosen = m_menu->exec(m_clientArea->mapToGlobal(QPoint(clientX, clientY)));
    // Dismissing the menu gives no action, hence 0.
    return chosen != nullptr ? chosen->data().toUInt() : 0;
}

}  // namespace platform
