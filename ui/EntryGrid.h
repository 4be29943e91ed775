// DBGrid1: the read-only, one-column grid of terms on the browse page. Its rows
// are a window onto the entry list, as many as fit; every key, click, wheel
// notch and scroll-bar move becomes a move of the list (MoveBy, First, Last,
// RecNo), and the grid follows the list back through its notifications,
// whichever view moved it. The scroll bar stands for the whole list: its range
// is RecordCount and its position the current entry's number.
#pragma once

#include "EntryGridAccessible.h"
#include "IEntryListObserver.h"

#include <QTableView>

class TEntryGridModel;
class TEntryList;

class TEntryGrid : public QTableView, public IEntryListObserver {
    Q_OBJECT

public:
    static constexpr int kTermColumnWidth = 265;

    explicit TEntryGrid(TEntryList &list, QWidget *parent = nullptr);
    ~TEntryGrid() override;

    // Whole rows that fit: the length of a page move.
    int VisibleRowCount() const;
    // The rows on show and the entry number of the first one.
    const TEntryGridModel &Rows() const { return *m_rows; }

    // The list it is a window onto, for what screen readers read of it beyond the window.
    TEntryList &List() const { return m_list; }

    // What a double-click on an entry's row does, for assistive technology: makes
    // the entry current and opens the detail window, once the caller has returned.
    void OpenEntry(int entry);

    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override;
    void EditingChanged() override;
    void RecordChanged(TEntryField field) override;

Q_SIGNALS:
    // A left double-click anywhere on the grid: a row, the title, the indicator
    // column or the empty area below the last row.
    void DblClick();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Sync(bool fromTop);
    void UpdateScrollBar();
    void ScrollBarAction(int action);
    void ScrollBarDropped(int position);
    void ClickRow(int row);
    bool AcquireFocus(const QEvent *event);
    template <typename F> void Move(F &&move);

    TEntryList &m_list;
    TEntryGridModel *m_rows;
    int m_capacity = 0;
    // Set while the grid itself sets its rows and scroll bar: the bar's value change is no user's drop.
    bool m_syncing = false;
    // A resize came while the rows were being set: they are set once more for the new height.
    bool m_resyncPending = false;
    int m_wheelDelta = 0;
    TEntryGridAnnouncer m_announcer;
};
