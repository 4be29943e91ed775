// What a screen reader meets in the browse grid: a table of one column, "Cím",
// with a row for every entry of the list rather than for the rows in view. The
// current entry's row is the selected one and, while the grid has the focus, its
// cell is the focused child. A cell reads its term when asked, through the entry
// list for rows outside the window.
#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace EntryGridAccessible {

// For QAccessible::installFactory: the accessible table of a TEntryGrid.
QAccessibleInterface *Factory(const QString &className, QObject *object);

// The child index of an entry's cell in the grid's accessible table (0-based entry).
constexpr int ChildOfEntry(int entry)
{
    return entry + 1; // the column title comes first
}

} // namespace EntryGridAccessible
