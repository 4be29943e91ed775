// DBGrid1: the read-only, one-column grid of terms on the browse page. Its rows
// are a window onto the entry list, as many as fit; every key, click, wheel
// notch and scroll-bar move becomes a move of the list (MoveBy, First, Last,
// RecNo), and the grid follows the list back through its notifications,
// whichever view moved it. The scroll bar stands for the whole list: its range
// is RecordCount and its position the current entry's number.
#pragma once

#include "GlossaryEntry.h"
#include "IEntryListObserver.h"

#include <QTableView>

#include <optional>

class TEntryGridModel;
class TEntryList;

class TEntryGrid : public QTableView, public IEntryListObserver {
    Q_OBJECT

public:
    static constexpr int kTermColumnWidth = 265;
    static constexpr int kIndicatorWidth = 12;

    explicit TEntryGrid(TEntryList &list, QWidget *parent = nullptr);
    ~TEntryGrid() override;

    // Whole rows that fit: the length of a page move.
    int VisibleRowCount() const;
    // The rows on show and the entry number of the first one.
    const TEntryGridModel &Rows() const { return *m_rows; }

    // For screen readers, which are told of every entry, not only the rows on show.
    // The number of entries: RecordCount, or one more while a new entry is made.
    int EntryCount() const;
    // The current entry, counted from 0; -1 with none.
    int CurrentEntry() const;
    // An entry's term and description (counted from 0); outside the window they are
    // read through the list.
    QString TermOf(int entry);
    QString DescriptionOf(int entry);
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
    // An entry (counted from 0) read through the list; none when the read fails.
    std::optional<TGlossaryEntry> Read(int entry);
    void Sync(bool fromTop);
    void UpdateScrollBar();
    void ScrollBarAction(int action);
    void ScrollBarDropped(int position);
    void ClickRow(int row);
    bool AcquireFocus(const QEvent *event);
    template <typename F> void Move(F &&move);
    void AnnounceCurrent();
    void SendCurrentFocus();

    TEntryList &m_list;
    TEntryGridModel *m_rows;
    int m_capacity = 0;
    // Set while the grid itself sets its rows and scroll bar: the bar's value change is no user's drop.
    bool m_syncing = false;
    // A resize came while the rows were being set: they are set once more for the new height.
    bool m_resyncPending = false;
    int m_wheelDelta = 0;
    int m_announcedEntry = -1; // the current entry screen readers were last told of
};
