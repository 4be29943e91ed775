/*
 * Builds the accessible table of the grid and sends its focus and reset events. Factory makes a
 * table object for a grid; the table creates its title and cells when asked, registers them with
 * QAccessible and keeps their ids. A cell holds just an entry number and works out text, position
 * and state at each question, from the rows on show or through the list. Entries count from 0
 * here, while Top and the list count from 1, hence the conversions. The announcer compares the
 * current entry with the last one told, so ListReplaced must come before the RowsShown that
 * follows a new list.
 */
#include "EntryGridAccessible.h"

#include "AccessiblePart.h"
#include "EntryGrid.h"
#include "EntryGridModel.h"
#include "EntryList.h"
#include "StoredText.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHeaderView>

#include <algorithm>
#include <exception>
#include <optional>
#include <unordered_map>

namespace {

// An entry (counted from 0) read through the list; none when the read fails.
std::optional<TGlossaryEntry> Read(const TEntryGrid &grid, int entry)
{
    try {
        // The list numbers entries from 1, so entry 0 here is asked for as 1.
        return grid.List().Entry(entry + 1);
    } catch (const std::exception &) {
        return std::nullopt; // a screen reader's question is no place for an error box
    }
}

// An entry's term: from the rows on show, or read through the list outside them.
QString TermOf(const TEntryGrid &grid, int entry)
{
    const TEntryGridModel &rows = grid.Rows();
    // Turns the entry into a row of the window: with Top at 11, entry 12 is row 12 - 10 = 2. An
    // entry above the window gives a negative row and one below it a row past the count; both are
    // read through the list instead.
    const int row = entry - (rows.Top() - 1);
    if (row >= 0 && row < rows.rowCount())
        return rows.index(row, 0).data().toString();
    const std::optional<TGlossaryEntry> found = Read(grid, entry);
    return found ? StoredText::Shown(found->KIF) : QString();
}

// The description always goes through the list, even for a row on show, so each question costs a
// read. A failed read gives an empty text, as it does for the term.
QString DescriptionOf(const TEntryGrid &grid, int entry)
{
    const std::optional<TGlossaryEntry> found = Read(grid, entry);
    return found ? StoredText::Shown(found->LEIRAS) : QString();
}

// The screen rectangle of an entry's row, empty when the row is not in view.
QRect EntryRect(const TEntryGrid &grid, int entry)
{
    const TEntryGridModel &rows = grid.Rows();
    const int row = entry - (rows.Top() - 1);
    if (row < 0 || row >= rows.rowCount())
        return {};
    // Clipping to the viewport leaves the visible part of a row that is cut off at the edge. A row
    // scrolled wholly out gives an empty rectangle, which the cell's state reports as offscreen.
    const QRect cell = grid.visualRect(rows.index(row, 0)).intersected(grid.viewport()->rect());
    return cell.isEmpty() ? QRect() : QRect(grid.viewport()->mapToGlobal(cell.topLeft()), cell.size());
}

// Shared by the title and the cells.
class TGridPartAccessible : public TAccessiblePart<TEntryGrid> {
public:
    using TAccessiblePart::TAccessiblePart;

    bool isValid() const override { return !m_owner.isNull(); }
};

// The one column's title, "Cím".
class TGridTitleAccessible : public TGridPartAccessible {
public:
    using TGridPartAccessible::TGridPartAccessible;

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !m_owner)
            return {};
        return m_owner->Rows().headerData(0, Qt::Horizontal).toString();
    }
    QRect rect() const override
    {
        if (!m_owner)
            return {};
        const QHeaderView *title = m_owner->horizontalHeader();
        // The section's left edge is in the header viewport's coordinates and moves with
        // horizontal scrolling, so the same viewport has to map it to the screen.
        const QRect section(title->sectionViewportPosition(0), 0, title->sectionSize(0), title->height());
        return QRect(title->viewport()->mapToGlobal(section.topLeft()), section.size());
    }
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !m_owner || !m_owner->isVisible();
        return state;
    }
};

// Serves as both the action's key and its visible name: doAction compares with this very text, so
// the two can't be changed apart.
const QString kOpenAction = QStringLiteral("Megtekintés");

// The cell of one entry of the list, named by its term and described by the
// entry's description, both read when asked, so that a screen reader says the
// description after the term at every move without leaving the grid. Its one
// action opens the detail window on the entry, as a double-click does.
class TGridCellAccessible : public TGridPartAccessible,
                            public QAccessibleTableCellInterface,
                            public QAccessibleActionInterface {
public:
    // Keeps the number and no copy of the entry's text, so scrolling the window or editing the
    // entry leaves the cell usable.
    TGridCellAccessible(TEntryGrid *grid, int entry) : TGridPartAccessible(grid), m_entry(entry) {}

    int Entry() const { return m_entry; }

    // The count is asked afresh: with 5 entries the cell of entry 4 is valid, and once the list
    // shrinks to 4 it no longer is, even though its object still exists.
    bool isValid() const override { return m_owner && m_entry < EntryGridAccessible::EntryCount(*m_owner); }
    QString text(QAccessible::Text t) const override
    {
        if (!m_owner)
            return {};
        switch (t) {
        case QAccessible::Name:
            return TermOf(*m_owner, m_entry);
        case QAccessible::Description:
            return DescriptionOf(*m_owner, m_entry);
        default:
            return {};
        }
    }
    QRect rect() const override { return m_owner ? EntryRect(*m_owner, m_entry) : QRect(); }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!m_owner) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        // Focus is reported for the current entry's cell alone, and just while the grid has it, in
        // agreement with the table's focusChild.
        if (isSelected()) {
            state.selected = true;
            state.focused = m_owner->hasFocus();
        }
        state.invisible = !m_owner->isVisible();
        state.offscreen = rect().isEmpty(); // a row outside the window
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface *>(this);
        // The cast is needed because the class has several bases: each interface lies at its own
        // address within the object, and a void pointer to the object itself would be misread by
        // the caller.
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    QStringList actionNames() const override { return {kOpenAction}; }
    QString localizedActionName(const QString &name) const override { return name; }
    QString localizedActionDescription(const QString &name) const override
    {
        return name == kOpenAction ? QStringLiteral("Az aktuális tétel megtekintése") : QString();
    }
    void doAction(const QString &name) override
    {
        // Other action names are ignored. OpenEntry does its work after this call has returned, so
        // the screen reader isn't kept waiting while the detail window is open.
        if (name == kOpenAction && m_owner)
            m_owner->OpenEntry(m_entry);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    bool isSelected() const override { return m_owner && m_entry == EntryGridAccessible::CurrentEntry(*m_owner); }
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override { return m_entry; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

private:
    int m_entry;
};

class TGridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TGridAccessible(TEntryGrid *grid) : QAccessibleWidget(grid, QAccessible::Table) {}

    // The title and cells are registered with QAccessible, which owns them, so they are released
    // by id and not with delete.
    ~TGridAccessible() override
    {
        DropCells();
        if (m_title)
            QAccessible::deleteAccessibleInterface(m_title);
    }

    TEntryGrid *Grid() const { return static_cast<TEntryGrid *>(widget()); }

    QAccessibleInterface *Title() const
    {
        // Made at the first question; id 0 means not yet made. Later calls look up the same
        // object, so its identity stays stable for the screen reader.
        if (!m_title)
            m_title = QAccessible::registerAccessibleInterface(new TGridTitleAccessible(Grid()));
        return QAccessible::accessibleInterface(m_title);
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        // Other interfaces, such as the widget's actions, still come from the base class.
        return QAccessibleWidget::interface_cast(type);
    }

    // The title, then a cell for each entry.
    int childCount() const override { return 1 + rowCount(); }
    // Child 0 is the title, so child 1 is entry 0. An index out of range ends in cellAt, which
    // returns null for it.
    QAccessibleInterface *child(int index) const override { return index == 0 ? Title() : cellAt(index - 1, 0); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        // A cell knows its entry, so its index needs no search through the cells made so far. The
        // parent check turns away a cell that belongs to another grid.
        if (const auto *cell = dynamic_cast<const TGridCellAccessible *>(child))
            return cell->parent() == this ? EntryGridAccessible::ChildOfEntry(cell->Entry()) : -1;
        // While no title has been made, the lookup of id 0 gives null, which can't equal the child
        // already checked above.
        return child == QAccessible::accessibleInterface(m_title) ? 0 : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const TEntryGrid *grid = Grid();
        const QPoint global(x, y);
        const QHeaderView *title = grid->horizontalHeader();
        // The title lies outside the grid's viewport, so it is tested first, in its own
        // coordinates.
        if (title->isVisible() && title->rect().contains(title->mapFromGlobal(global)))
            return Title();
        const QPoint at = grid->viewport()->mapFromGlobal(global);
        // A point over the indicator column is outside the viewport and gives -1, as does the
        // empty area below the last row. With Top at 11, row 2 becomes entry 12.
        const int row = grid->viewport()->rect().contains(at) ? grid->rowAt(at.y()) : -1;
        return row < 0 ? nullptr : cellAt(grid->Rows().Top() - 1 + row, 0);
    }
    QAccessibleInterface *focusChild() const override
    {
        const int current = EntryGridAccessible::CurrentEntry(*Grid());
        return Grid()->hasFocus() && current >= 0 ? cellAt(current, 0) : nullptr;
    }

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        // Rows are checked against the current count before the lookup, so a cell kept from a
        // longer list is not handed out.
        if (row < 0 || row >= rowCount() || column != 0)
            return nullptr;
        // One object per entry, made at the first question and found again by its number. Making a
        // new one each time would leave the old ones registered and give one cell several
        // identities.
        const auto found = m_cells.find(row);
        if (found != m_cells.end())
            return QAccessible::accessibleInterface(found->second);
        const QAccessible::Id id = QAccessible::registerAccessibleInterface(new TGridCellAccessible(Grid(), row));
        m_cells.emplace(row, id);
        return QAccessible::accessibleInterface(id);
    }
    int selectedCellCount() const override { return EntryGridAccessible::CurrentEntry(*Grid()) >= 0 ? 1 : 0; }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        const int current = EntryGridAccessible::CurrentEntry(*Grid());
        return current >= 0 ? QList<QAccessibleInterface *>{cellAt(current, 0)} : QList<QAccessibleInterface *>{};
    }
    QString columnDescription(int column) const override
    {
        return column == 0 ? Title()->text(QAccessible::Name) : QString();
    }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return selectedCellCount(); }
    int columnCount() const override { return 1; }
    int rowCount() const override { return EntryGridAccessible::EntryCount(*Grid()); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        const int current = EntryGridAccessible::CurrentEntry(*Grid());
        return current >= 0 ? QList<int>{current} : QList<int>{};
    }
    bool isColumnSelected(int) const override { return false; }
    // The check for a negative row matters: with no current entry CurrentEntry is -1, and row -1
    // would otherwise count as selected.
    bool isRowSelected(int row) const override { return row >= 0 && row == EntryGridAccessible::CurrentEntry(*Grid()); }
    // The selected row is the list's position, which the grid's own keys and clicks move.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }

    void modelChange(QAccessibleTableModelChangeEvent *event) override
    {
        // A cell stands for an entry number and reads its term when asked, so only a
        // new list makes the cells stale. The item view's own events about the rows
        // in view say nothing about the entries.
        if (event->modelChangeType() == QAccessibleTableModelChangeEvent::ModelReset)
            DropCells();
    }

private:
    // Deleting the interfaces makes pointers to them invalid, and clearing the map makes cellAt
    // create new ones instead of looking up dead ids.
    void DropCells()
    {
        for (const auto &[row, id] : m_cells)
            QAccessible::deleteAccessibleInterface(id);
        m_cells.clear();
    }

    // Keyed by entry number from 0, not by row in the window. Mutable, like the title's id,
    // because the const questions fill it.
    mutable std::unordered_map<int, QAccessible::Id> m_cells;
    mutable QAccessible::Id m_title = 0;
};

// Defined down here because it needs the complete table class. It returns the table's own title
// object, the same one that is child 0.
QList<QAccessibleInterface *> TGridCellAccessible::columnHeaderCells() const
{
    const auto *grid = dynamic_cast<TGridAccessible *>(parent());
    return grid ? QList<QAccessibleInterface *>{grid->Title()} : QList<QAccessibleInterface *>{};
}

} // namespace

QAccessibleInterface *EntryGridAccessible::Factory(const QString &className, QObject *object)
{
    // Qt offers a factory the class names of an object's inheritance chain; null for other names
    // lets it go on looking. The name match is what makes the static cast valid.
    if (className == QLatin1StringView(TEntryGrid::staticMetaObject.className()) && object && object->isWidgetType())
        return new TGridAccessible(static_cast<TEntryGrid *>(object));
    return nullptr;
}

int EntryGridAccessible::EntryCount(const TEntryGrid &grid)
{
    const TEntryList &list = grid.List();
    if (!list.Active())
        return 0;
    // The window can reach past RecordCount while a new entry is made: with 20 records, Top at 18
    // and 4 rows, the result is max(20, 17 + 4) = 21, so the new row has a cell too.
    return std::max(list.RecordCount(), grid.Rows().Top() - 1 + grid.Rows().rowCount());
}

int EntryGridAccessible::CurrentEntry(const TEntryGrid &grid)
{
    const int row = grid.Rows().CurrentRow();
    return row < 0 ? -1 : grid.Rows().Top() - 1 + row;
}

void TEntryGridAnnouncer::ListReplaced()
{
    // Reset even when no screen reader listens, so that the next RowsShown sees a change although
    // the entry number may be the same. The reset event reaches modelChange, which drops the old
    // cells.
    m_toldEntry = -1;
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent reset(&m_grid, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&reset);
    }
}

void TEntryGridAnnouncer::RowsShown()
{
    const int entry = EntryGridAccessible::CurrentEntry(m_grid);
    if (entry == m_toldEntry)
        return;
    // Remembered even without the focus. Nothing is lost by that, since FocusTaken sends the
    // current entry without comparing it with this number.
    m_toldEntry = entry;
    if (m_grid.hasFocus())
        SendCurrentFocus();
}

void TEntryGridAnnouncer::FocusTaken()
{
    // The grid's own focus event is sent once its handler has returned; the current
    // cell's must come after it, or a screen reader would stop at the table.
    QMetaObject::invokeMethod(
        &m_grid,
        [this] {
            // Asked again because the focus may have moved on before the queued call runs. With
            // the grid as context, the call is dropped if the grid is destroyed first.
            if (m_grid.hasFocus())
                SendCurrentFocus();
        },
        Qt::QueuedConnection);
}

void TEntryGridAnnouncer::SendCurrentFocus()
{
    const int entry = EntryGridAccessible::CurrentEntry(m_grid);
    if (entry < 0 || !QAccessible::isActive())
        return;
    for (const QAccessible::Event type : {QAccessible::Focus, QAccessible::ActiveDescendantChanged}) {
        QAccessibleEvent event(&m_grid, type);
        // The event names the grid and a child index, so entry 0 is sent as child 1, the numbering
        // that child() resolves.
        event.setChild(EntryGridAccessible::ChildOfEntry(entry));
        QAccessible::updateAccessibility(&event);
    }
}
