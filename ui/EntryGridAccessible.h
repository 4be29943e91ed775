// What a screen reader meets in the browse grid: a table of one column, "Cím",
// with a row for every entry of the list rather than for the rows in view. The
// current entry's row is the selected one and, while the grid has the focus, its
// cell is the focused child. A cell reads its term when asked, through the entry
// list for rows outside the window. And what the grid tells screen readers: a new
// list, and each new current entry while it has the focus.
#pragma once

class QAccessibleInterface;
class QObject;
class QString;
class TEntryGrid;

namespace EntryGridAccessible {

// For QAccessible::installFactory: the accessible table of a TEntryGrid.
QAccessibleInterface *Factory(const QString &className, QObject *object);

// The child index of an entry's cell in the grid's accessible table (0-based entry).
constexpr int ChildOfEntry(int entry)
{
    return entry + 1; // the column title comes first
}

// The number of entries a screen reader is told of: RecordCount, or one more while a new entry is made.
int EntryCount(const TEntryGrid &grid);
// The current entry, counted from 0; -1 with none.
int CurrentEntry(const TEntryGrid &grid);

} // namespace EntryGridAccessible

// The grid's news for screen readers, sent only while one listens.
class TEntryGridAnnouncer {
public:
    explicit TEntryGridAnnouncer(TEntryGrid &grid) : m_grid(grid) {}

    // Another list, or none: its cells are new, and so is its current entry, even in the same row.
    void ListReplaced();
    // The rows were set: a current entry other than the last one told is told, while the grid has the focus.
    void RowsShown();
    // The grid took the focus: its current cell takes it too, after the grid's own news of it.
    void FocusTaken();

private:
    void SendCurrentFocus();

    TEntryGrid &m_grid;
    int m_toldEntry = -1; // the current entry screen readers were last told of
};
