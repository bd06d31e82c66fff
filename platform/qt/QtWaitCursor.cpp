/*
 * Keeps count of the override cursors it has pushed, so Restore pops only its own and the
 * destructor pops any that are left.
 */
#include "platform/qt/QtWaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace platform {

QtWaitCursor::~QtWaitCursor() {
    while (m_depth > 0) Restore();
}

void QtWaitCursor::Show() {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    ++m_depth;
}

void QtWaitCursor::Restore() {
    if (m_depth == 0) return;
    --m_depth;
    QGuiApplication::restoreOverrideCursor();
}

}  // namespace platform
