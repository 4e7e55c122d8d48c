// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/Pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace velmora {
namespace {

// Supplies the icons and flags by painting them with QPainter, so no image files are needed. An
// icon request asks the desktop theme under the name from themeName and passes the result of drawn
// as the fallback; drawn picks one draw function and lets drawIcon run it once per size. The draw
// functions set their own pens and brushes and paint from back to front, so the order of their
// calls decides what covers what. The flags take a free size and bypass both the theme and
// drawIcon.
constexpr int kDrawnSize = 32;

// Sizes at which each picture is drawn, so that it stays sharp on screens scaled up to 3x.
constexpr int kDrawnScales[] = {1, 2, 3};

// Square transparent pixmaps of kDrawnSize and its multiples, each with a painter in a
// 32-unit coordinate space.
template <typename Draw>
QIcon drawIcon(Draw draw) {
    QIcon icon;
    for (const int scale : kDrawnScales) {
        QPixmap pixmap(kDrawnSize * scale, kDrawnSize * scale);
        // A new pixmap's content is undefined, so it is cleared before anything is drawn.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        draw(p);
        // The painter has to let go of the pixmap before the icon takes it.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// The disc spans 3 to 29 and its 2-unit outline reaches 2 to 30, which stays inside the 32 units.
void drawHelp(QPainter& p) {
    p.setPen(QPen(QColor(0x1f, 0x4e, 0x9c), 2));
    p.setBrush(QColor(0x3a, 0x7b, 0xd5));
    p.drawEllipse(QRectF(3, 3, 26, 26));
    // A question mark from strokes, so no font is needed.
    QPainterPath mark;
    mark.moveTo(11.5, 12.5);
    // The first curve arches from left to right, the second bends back to the middle and ends at
    // (16, 20).
    mark.cubicTo(11.5, 7, 20.5, 7, 20.5, 12.5);
    mark.cubicTo(20.5, 16, 16, 16, 16, 20);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mark);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The dot is centred under the stroke: 14.2 + 3.6 / 2 = 16. The stroke's round end reaches
    // 21.5, which leaves one unit free above the dot.
    p.drawEllipse(QRectF(14.2, 22.5, 3.6, 3.6));
}

void drawFolder(QPainter& p) {
    p.setPen(QPen(QColor(0x9a, 0x6b, 0x00), 1.5));
    p.setBrush(QColor(0xf0, 0xc0, 0x40));
    QPolygonF back({{3, 8}, {12, 8}, {15, 11}, {29, 11}, {29, 27}, {3, 27}});
    p.drawPolygon(back);
    // The lighter front is painted second and covers the lower part of the back, so the tab and
    // upper edge remain visible.
    p.setBrush(QColor(0xfa, 0xd8, 0x6a));
    QPolygonF front({{3, 27}, {7, 15}, {31, 15}, {28, 27}});
    p.drawPolygon(front);
}

void drawDocument(QPainter& p) {
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1.5));
    p.setBrush(Qt::white);
    QPolygonF page({{7, 3}, {20, 3}, {26, 9}, {26, 29}, {7, 29}});
    p.drawPolygon(page);
    // The page outline already cuts the corner from (20, 3) to (26, 9); these two strokes add the
    // folded flap.
    p.drawPolyline(QPolygonF({{20, 3}, {20, 9}, {26, 9}}));
    p.setPen(QPen(QColor(0x3a, 0x7b, 0xd5), 1.5));
    // Three lines of text, at y = 14, 19 and 24.
    for (int y = 14; y <= 24; y += 5) p.drawLine(QPointF(11, y), QPointF(22, y));
}

void drawMerge(QPainter& p) {
    p.setPen(QPen(QColor(0x2e, 0x7d, 0x32), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(5, 5), QPointF(16, 16));
    p.drawLine(QPointF(27, 5), QPointF(16, 16));
    p.drawLine(QPointF(16, 16), QPointF(16, 26));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2e, 0x7d, 0x32));
    // The arrowhead comes last and hides the round end of the stem, which reaches 27.5 where the
    // head is still wider than the stem.
    p.drawPolygon(QPolygonF({{10, 23}, {22, 23}, {16, 30}}));
}

void drawPurge(QPainter& p) {
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1.5));
    p.setBrush(QColor(0xc8, 0xc8, 0xc8));
    p.drawRect(QRectF(5, 6, 22, 3));
    p.drawRect(QRectF(13, 3, 6, 3));
    // The body narrows from 18 units at the top to 14 at the bottom. The three ribs, at x = 12, 16
    // and 20, stay within the narrower width.
    p.drawPolygon(QPolygonF({{7, 10}, {25, 10}, {23, 29}, {9, 29}}));
    for (int x = 12; x <= 20; x += 4) p.drawLine(QPointF(x, 13), QPointF(x, 26));
}

void drawExit(QPainter& p) {
    p.setPen(QPen(QColor(0x6d, 0x4c, 0x41), 1.5));
    p.setBrush(QColor(0xa1, 0x88, 0x7f));
    p.drawRect(QRectF(4, 3, 14, 26));
    p.setPen(QPen(QColor(0xc6, 0x28, 0x28), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The arrow starts inside the door and is painted over its right edge at x = 18, so it seems
    // to lead out.
    p.drawLine(QPointF(13, 16), QPointF(28, 16));
    p.drawPolyline(QPolygonF({{23, 11}, {28, 16}, {23, 21}}));
}

void drawWindow(QPainter& p) {
    p.setPen(QPen(QColor(0x1f, 0x4e, 0x9c), 1.5));
    p.setBrush(QColor(0xe3, 0xf2, 0xfd));
    p.drawRect(QRectF(3, 7, 26, 19));
    // The stroke from both upper corners down to (16, 18) makes the rectangle an envelope.
    p.drawPolyline(QPolygonF({{3, 7}, {16, 18}, {29, 7}}));
}

}  // namespace

// A new Picture needs a case both here and in drawn. The value after the switch serves only one
// that matches no case. The names are literals, so the pointer stays valid.
const char* Pictures::themeName(Picture picture) {
    switch (picture) {
        case Picture::Help:
            return "help-contents";
        case Picture::WorkDirectory:
            return "folder-open";
        case Picture::Destination:
            return "document-open";
        case Picture::Merge:
            return "merge";
        case Picture::Purge:
            return "edit-delete";
        case Picture::Exit:
            return "application-exit";
        case Picture::Window:
            return "mail-message";
    }
    return "";
}

// Paints all three sizes anew at each call; nothing is cached, so a caller that needs the icon
// often should keep it.
QIcon Pictures::drawn(Picture picture) {
    switch (picture) {
        case Picture::Help:
            return drawIcon(drawHelp);
        case Picture::WorkDirectory:
            return drawIcon(drawFolder);
        case Picture::Destination:
            return drawIcon(drawDocument);
        case Picture::Merge:
            return drawIcon(drawMerge);
        case Picture::Purge:
            return drawIcon(drawPurge);
        case Picture::Exit:
            return drawIcon(drawExit);
        case Picture::Window:
            return drawIcon(drawWindow);
    }
    return {};
}

QIcon Pictures::icon(Picture picture) {
    // The fallback is an argument and is therefore painted even when the theme has the icon.
    return QIcon::fromTheme(QString::fromLatin1(themeName(picture)), drawn(picture));
}

QPixmap Pictures::italianFlag(QSize size) {
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    const qreal third = size.width() / 3.0;
    p.fillRect(QRectF(0, 0, third, size.height()), QColor(0x00, 0x92, 0x46));
    p.fillRect(QRectF(third, 0, third, size.height()), QColor(0xf1, 0xf2, 0xf1));
    // The last band takes whatever width remains, so the three together cover the pixmap to its
    // right edge even when the width doesn't divide by three.
    p.fillRect(QRectF(2 * third, 0, size.width() - 2 * third, size.height()),
               QColor(0xce, 0x2b, 0x37));
    return pixmap;
}

QPixmap Pictures::englishFlag(QSize size) {
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();
    const QColor blue(0x01, 0x21, 0x69);
    const QColor red(0xc8, 0x10, 0x2e);
    // Each layer covers part of the one before: field, white diagonals, red diagonals, white
    // cross, red cross. Changing the order would let the diagonals run over the cross.
    p.fillRect(QRectF(0, 0, w, h), blue);
    // Diagonals: white, then a thinner red over them.
    const qreal unit = h / 30.0;
    // Widths are measured in thirtieths of the height, so they scale with the flag. At a height of
    // 30 the white diagonals are 6 wide and the red 2.
    p.setPen(QPen(Qt::white, 6 * unit));
    p.drawLine(QPointF(0, 0), QPointF(w, h));
    p.drawLine(QPointF(0, h), QPointF(w, 0));
    p.setPen(QPen(red, 2 * unit));
    p.drawLine(QPointF(0, 0), QPointF(w, h));
    p.drawLine(QPointF(0, h), QPointF(w, 0));
    // The upright cross: white with red inside.
    p.setPen(Qt::NoPen);
    // At a height of 30 the white bar runs from 10 to 20 and the red one from 12 to 18, leaving a
    // white edge of 2 on both sides.
    p.fillRect(QRectF(0, h / 2 - 5 * unit, w, 10 * unit), Qt::white);
    p.fillRect(QRectF(w / 2 - 5 * unit, 0, 10 * unit, h), Qt::white);
    p.fillRect(QRectF(0, h / 2 - 3 * unit, w, 6 * unit), red);
    p.fillRect(QRectF(w / 2 - 3 * unit, 0, 6 * unit, h), red);
    return pixmap;
}

}  // namespace velmora
