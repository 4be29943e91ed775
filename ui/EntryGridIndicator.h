// SPDX-License-Identifier: GPL-3.0-or-later
// The browse grid's indicator column: a marker beside the current entry (an arrow
// while browsing, an I-beam while its description is being edited, a star for a
// new entry), and a part of the rows to the mouse: a press on a row's marker cell
// is a press on that row, a double-click one on the grid. It moves nothing itself.
#pragma once

#include <QHeaderView>

class QMouseEvent;
class TEntryList;

class TEntryGridIndicator : public QHeaderView {
    Q_OBJECT

public:
    static constexpr int kWidth = 12;

    TEntryGridIndicator(const TEntryList &list, QWidget *parent);

Q_SIGNALS:
    // A press of any button on the column; `row` is the row beside it, -1 below the last.
    void RowPressed(int row, QMouseEvent *event);
    void DoubleClicked(QMouseEvent *event);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    const TEntryList &m_list;
};
