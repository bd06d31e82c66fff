/*
 * Paints the application icon with QPainter, once each at 16, 32 and 48 pixels, so that pen widths
 * and corner radii scale with the size instead of one image being resized. ApplicationIcon gathers
 * the three pixmaps into one QIcon, which chooses among them by the size asked for.
 */
#include "app/dialog/AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// A white sheet with a blue outlined curve: a drawing made of outlines.
QPixmap DrawIcon(int size) {
    QPixmap pixmap(size, size);
    // A sized QPixmap starts with undefined contents; the clear fill keeps the corners outside the
    // rounded sheet see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const qreal s = size;
    // The outline width grows with the icon: 0.5 px at 16, 1.5 px at 48.
    painter.setPen(QPen(QColor(64, 64, 64), s / 32));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(s * 0.09, s * 0.09, s * 0.82, s * 0.82), s * 0.08, s * 0.08);
    QPainterPath curve(QPointF(s * 0.2, s * 0.75));
    curve.cubicTo(QPointF(s * 0.3, s * 0.15), QPointF(s * 0.7, s * 0.85), QPointF(s * 0.8, s * 0.25));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(32, 96, 200), s / 10, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(curve);
    return pixmap;
}

}  // namespace

QIcon ApplicationIcon() {
    QIcon icon;
    for (int size : {16, 32, 48}) icon.addPixmap(DrawIcon(size));
    return icon;
}
