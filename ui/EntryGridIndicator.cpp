// SPDX-License-Identifier: GPL-3.0-or-later
#include "EntryGridIndicator.h"

#include "EntryGridModel.h"
#include "EntryList.h"

#include <QMouseEvent>
#include <QPainter>

// Holds a reference to the list, which must outlive the header, and asks it for its state at each
// painting.
TEntryGridIndicator::TEntryGridIndicator(const TEntryList &list, QWidget *parent)
    : QHeaderView(Qt::Vertical, parent), m_list(list)
{
    // Rows of the grid's fixed height, which it sets.
    setSectionResizeMode(QHeaderView::Fixed);
    // Without this the style's own minimum section size could make these rows taller than the
    // grid's.
    setMinimumSectionSize(1);
    setFixedWidth(kWidth);
    setSectionsClickable(false);
    setHighlightSections(false);
}

void TEntryGridIndicator::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // The base class paints the section's background first; the marker goes over it, and just in
    // the current row. Another kind of model gets no markers.
    QHeaderView::paintSection(painter, rect, logicalIndex);
    const auto *rows = qobject_cast<const TEntryGridModel *>(model());
    if (!rows || logicalIndex != rows->CurrentRow())
        return;
    painter->save();
    // The style may leave the painter clipped to the (empty) label of the section.
    painter->setClipRect(rect);
    painter->setRenderHint(QPainter::Antialiasing, false);
    const QColor ink = palette().color(QPalette::WindowText);
    const QPoint c = rect.center();
    // The marker follows the list's state: a text cursor while editing, a star for a new entry,
    // otherwise a triangle pointing right. The offsets count from the section's centre: with the
    // centre at (6, 9), the triangle's corners are (4, 5), (8, 9) and (4, 13).
    switch (m_list.State()) {
    case TDataSetState::dsEdit:
        painter->setPen(ink);
        painter->drawLine(c.x(), c.y() - 4, c.x(), c.y() + 4);
        painter->drawLine(c.x() - 2, c.y() - 5, c.x() - 1, c.y() - 5);
        painter->drawLine(c.x() + 1, c.y() - 5, c.x() + 2, c.y() - 5);
        painter->drawLine(c.x() - 2, c.y() + 5, c.x() - 1, c.y() + 5);
        painter->drawLine(c.x() + 1, c.y() + 5, c.x() + 2, c.y() + 5);
        break;
    case TDataSetState::dsInsert:
        painter->setPen(ink);
        painter->drawLine(c.x(), c.y() - 3, c.x(), c.y() + 3);
        painter->drawLine(c.x() - 3, c.y(), c.x() + 3, c.y());
        painter->drawLine(c.x() - 2, c.y() - 2, c.x() + 2, c.y() + 2);
        painter->drawLine(c.x() - 2, c.y() + 2, c.x() + 2, c.y() - 2);
        break;
    default:
        painter->setPen(Qt::NoPen);
        painter->setBrush(ink);
        painter->drawPolygon(QPolygon{{c.x() - 2, c.y() - 4}, {c.x() + 2, c.y()}, {c.x() - 2, c.y() + 4}});
        break;
    }
    painter->restore();
}

// The base handler isn't called, so the header starts no section handling of its own. Below the
// last row the index is -1, and the signal is sent for it too, whatever the button.
void TEntryGridIndicator::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    Q_EMIT RowPressed(logicalIndexAt(event->position().toPoint()), event);
}

// Qt delivers the second press of a double-click here instead of to mousePressEvent, so RowPressed
// is sent once for the pair.
void TEntryGridIndicator::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    Q_EMIT DoubleClicked(event);
}

// Neither selects, resizes nor drags sections: the column is only the markers.
void TEntryGridIndicator::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void TEntryGridIndicator::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
}
