/*
 * Paints the tree's pictures once, when the list is built, and stores each as an icon under its
 * key. The constructor hands a Paint function to Draw, which gives it an antialiased painter on a
 * clear square image and turns the result into an icon. The coordinates are written for a kSize of
 * 16 and do not scale with it.
 */
#include "ui/ImageList.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace tarvex {

namespace {

QIcon Draw(const std::function<void(QPainter&)>& paint) {
    QImage image(ImageList::kSize, ImageList::kSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so they are cleared before anything is drawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    // Painting must be finished before the image is converted.
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

// A blue disc with a white ring: the top of the tree.
void PaintRoot(QPainter& p) {
    p.setPen(QPen(QColor(0x1f, 0x3f, 0x8f), 1.0));
    p.setBrush(QColor(0x3f, 0x6f, 0xd8));
    // Spans 1.5 to 14.5; the 1.0 pen adds half a pixel on each side, so the disc covers 1 to 15
    // and stays inside the image.
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(Qt::white, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(5, 5, 6, 6));
}

// A yellow folder with its tab.
void PaintGroup(QPainter& p) {
    p.setPen(QPen(QColor(0x9a, 0x70, 0x10), 1.0));
    p.setBrush(QColor(0xf0, 0xc0, 0x40));
    QPainterPath folder;
    folder.moveTo(1.5, 3.5);
    folder.lineTo(6.0, 3.5);
    folder.lineTo(7.5, 5.0);
    folder.lineTo(14.5, 5.0);
    folder.lineTo(14.5, 13.5);
    folder.lineTo(1.5, 13.5);
    folder.closeSubpath();
    p.drawPath(folder);
    p.setPen(QPen(QColor(0xfa, 0xe0, 0x90), 1.0));
    p.drawLine(QPointF(2.5, 7.0), QPointF(13.5, 7.0));
}

// A white sheet with a folded corner and three lines of text.
void PaintElement(QPainter& p) {
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1.0));
    p.setBrush(Qt::white);
    QPainterPath sheet;
    sheet.moveTo(3.5, 1.5);
    sheet.lineTo(9.5, 1.5);
    sheet.lineTo(12.5, 4.5);
    sheet.lineTo(12.5, 14.5);
    sheet.lineTo(3.5, 14.5);
    sheet.closeSubpath();
    p.drawPath(sheet);
    p.drawPolyline(QPolygonF({QPointF(9.5, 1.5), QPointF(9.5, 4.5), QPointF(12.5, 4.5)}));
    p.setPen(QPen(QColor(0x7f, 0x9f, 0xcf), 1.0));
    // A 1.0 pen at y 7.5 covers 7.0 to 8.0, exactly one pixel row, which keeps the lines sharp.
    for (const double y : {7.5, 9.5, 11.5}) {
        p.drawLine(QPointF(5.0, y), QPointF(11.0, y));
    }
}

}  // namespace

ImageList::ImageList() {
    images_.insert(kRoot, Draw(PaintRoot));
    images_.insert(kGroup, Draw(PaintGroup));
    images_.insert(kElement, Draw(PaintElement));
}

}  // namespace tarvex
