/*
 * Draws the program's icon with QPainter, builds a QIcon from it at 16, 32 and 48 pixels, sets
 * that on the main window, and paints it centred on the dialog background colour inside a caller's
 * pixel rows. Icon draws all three pixmaps again on every call.
 */
#include "platform/qt/QtApplicationIcon.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

namespace platform {

namespace {

// A white sheet with a blue outlined curve: a drawing made of outlines.
QPixmap DrawIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const qreal s = size;
    painter.setPen(QPen(QColor(64, 64, 64), s / 32));
    painter.setBrush(Qt::white);
    // The sheet is inset by 9% on each side, so it spans 0.09 to 0.91 of the side. Its outline pen
    // is s/32 wide, which is 1 pixel at 32.
    painter.drawRoundedRect(QRectF(s * 0.09, s * 0.09, s * 0.82, s * 0.82), s * 0.08, s * 0.08);
    QPainterPath curve(QPointF(s * 0.2, s * 0.75));
    curve.cubicTo(QPointF(s * 0.3, s * 0.15), QPointF(s * 0.7, s * 0.85), QPointF(s * 0.8, s * 0.25));
    painter.setBrush(Qt::NoBrush);
    // The curve's pen is s/10 wide: 1.6 pixels at 16, 4.8 pixels at 48.
    painter.setPen(QPen(QColor(32, 96, 200), s / 10, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(curve);
    return pixmap;
}

}  // namespace

QIcon QtApplicationIcon::Icon() {
    QIcon icon;
    for (int size : {16, 32, 48}) icon.addPixmap(DrawIcon(size));
    return icon;
}

void QtApplicationIcon::ShowOnWindow() { m_window.setWindowIcon(Icon()); }

bool QtApplicationIcon::PaintOnDialogBackground(int32_t size, uint32_t* pixels, int32_t width, int32_t height,
                                                int32_t strideWords) {
    // The QImage wraps rows of strideWords * 4 bytes, so a stride shorter than the width would
    // make rows overlap.
    if (pixels == nullptr || size <= 0 || width <= 0 || height <= 0 || strideWords < width) return false;
    // The caller's rows, painted in place.
    QImage canvas(reinterpret_cast<uchar*>(pixels), width, height, qsizetype(strideWords) * 4, QImage::Format_RGB32);
    canvas.fill(QApplication::palette().color(QPalette::Window));
    const QImage icon = Icon().pixmap(QSize(size, size), 1.0).toImage();
    QPainter painter(&canvas);
    // Centring uses the image's own size rather than `size`. For example, a 100-pixel canvas with
    // a 48-pixel icon puts it at x = 26. An icon larger than the canvas gets a negative offset and
    // is clipped.
    painter.drawImage(QPoint((width - icon.width()) / 2, (height - icon.height()) / 2), icon);
    return true;
}

}  // namespace platform
