/*
 * Hide pushes a blank override cursor and counts it in m_hidden. Show pops one of those cursors,
 * and the destructor pops any that are left. SetPos refuses on Wayland through CanWarp.
 */
#include "platform/qt/QtCursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPoint>
#include <QString>

namespace platform {

QtCursor::~QtCursor() {
    while (m_hidden > 0) Show();
}

bool QtCursor::CanWarp() {
    // Wayland gives clients no way to move the pointer; setPos is ignored.
    return !QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

bool QtCursor::GetPos(int32_t& x, int32_t& y) {
    const QPoint p = QCursor::pos();
    x = p.x();
    y = p.y();
    return true;
}

bool QtCursor::SetPos(int32_t x, int32_t y) {
    if (!CanWarp()) return false;
    QCursor::setPos(x, y);
    return true;
}

void QtCursor::Hide() {
    QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    ++m_hidden;
}

void QtCursor::Show() {
    // A Show without a matching Hide does nothing, so it never pops an override cursor this object
    // did not push.
    if (m_hidden == 0) return;
    --m_hidden;
    QGuiApplication::restoreOverrideCursor();
}

}  // namespace platform
