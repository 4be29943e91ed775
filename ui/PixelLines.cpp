// SPDX-License-Identifier: GPL-3.0-or-later
#include "PixelLines.h"

#include <QPaintDevice>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QtMath>

namespace PixelLines {

bool Fractional(qreal ratio)
{
    // The comparison is fuzzy so that a ratio a rounding error away from 2 still counts as whole.
    return !qFuzzyCompare(ratio, qreal(qRound(ratio)));
}

// Maps the line to device coordinates, snaps it to whole pixels there, then paints it with a
// transform under which one unit is one device pixel.
void Fill(QPainter *painter, const QRect &line, const QColor &colour, TAnchor anchor, int thickness)
{
    const QTransform toDevice = painter->deviceTransform();
    const QRectF device = toDevice.mapRect(QRectF(line));
    if (thickness <= 0)
        thickness = qMax(1, qRound(painter->device()->devicePixelRatio()));
    const bool horizontal = line.height() <= line.width();
    // Along the line: from the device pixel its start falls in to the one its end does.
    const qreal from = horizontal ? device.left() : device.top();
    const qreal to = horizontal ? device.right() : device.bottom();
    const int begin = qRound(from);
    // Even a very short line keeps a length of one device pixel.
    const int end = qMax(begin + 1, qRound(to));
    // Across it: whole pixels, kept inside the edge it belongs to.
    const qreal low = horizontal ? device.top() : device.left();
    const qreal high = horizontal ? device.bottom() : device.right();
    int first = 0;
    switch (anchor) {
    case Start:
        // The 0.01 absorbs rounding errors from the mapping, so 5.0000001 gives 5, not 6. At ratio
        // 1.25 a line at 1 maps to 1.25 and starts at pixel 2.
        first = qCeil(low - 0.01);
        break;
    case End:
        // At 1.25 a line at 9 ends at 12.5, so one pixel of thickness lands on pixel 11.
        first = qFloor(high + 0.01) - thickness;
        break;
    case Middle:
        first = qRound((low + high - thickness) / 2);
        break;
    }
    const QRect pixels =
        horizontal ? QRect(begin, first, end - begin, thickness) : QRect(first, begin, thickness, end - begin);
    // The inverse of toDevice cancels the whole mapping, device scaling included; save and restore
    // give the caller back its transform and render hint.
    painter->save();
    // Device pixels as the painter's own coordinates.
    painter->setWorldTransform(toDevice.inverted() * painter->worldTransform());
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->fillRect(pixels, colour);
    painter->restore();
}

void Frame(QPainter *painter, const QRect &rect, const QColor &topLeft, const QColor &bottomRight, int thickness)
{
    // In a 10 by 10 rect the top line covers columns 0 to 8 and the bottom one 1 to 9, so the two
    // colours share no logical pixel at the corners where they meet.
    Fill(painter, QRect(rect.left(), rect.top(), rect.width() - 1, 1), topLeft, Start, thickness);
    Fill(painter, QRect(rect.left(), rect.top(), 1, rect.height() - 1), topLeft, Start, thickness);
    Fill(painter, QRect(rect.left() + 1, rect.bottom(), rect.width() - 1, 1), bottomRight, End, thickness);
    Fill(painter, QRect(rect.right(), rect.top() + 1, 1, rect.height() - 1), bottomRight, End, thickness);
}

void TableLines(QTableView &view)
{
    QStyleOptionViewItem option;
    option.initFrom(&view);
    // The style hint is an int carrying RGBA bits, hence the cast.
    const QColor colour =
        QColor::fromRgba(uint(view.style()->styleHint(QStyle::SH_Table_GridLineColor, &option, &view)));
    QWidget *viewport = view.viewport();
    // Qt lets a widget be painted during its paint event, so call this from the viewport's, after
    // the view has drawn.
    QPainter painter(viewport);
    const int columns = view.model() ? view.model()->columnCount() : 0;
    const int rows = view.model() ? view.model()->rowCount() : 0;
    int right = 0;
    for (int column = 0; column < columns; ++column) {
        // After the loop this is the last column's right edge, where the row lines stop: one
        // column 100 wide at 0 gives 99.
        right = view.columnViewportPosition(column) + view.columnWidth(column) - 1;
        Fill(&painter, QRect(right, 0, 1, viewport->height()), colour);
    }
    for (int row = 0; row < rows; ++row) {
        const int bottom = view.rowViewportPosition(row) + view.rowHeight(row) - 1;
        // Skips rows whose bottom line is scrolled out of the viewport.
        if (bottom >= 0 && bottom < viewport->height())
            Fill(&painter, QRect(0, bottom, right + 1, 1), colour);
    }
}

} // namespace PixelLines
