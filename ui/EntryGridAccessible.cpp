/*
 * Presents the grid to assistive technology as a one-column table of the whole entry list, not of
 * the rows in view. The factory gives Qt a table interface for the grid, and that table creates
 * the title and the entry cells as they are asked for, registering each with Qt and remembering
 * its id. A cell holds an entry number and turns to the grid for its term, selection and position
 * at each query, so moving or scrolling the list leaves existing cells usable. Table rows and
 * entry numbers count from 0, while the model's Top() counts from 1, hence the conversions.
 */
#include "EntryGridAccessible.h"

#include "EntryGrid.h"
#include "EntryGridModel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHeaderView>
#include <QPointer>
#include <QWindow>

#include <unordered_map>

namespace {

// Qt caches the interface of an object, so repeated calls for one grid give the same pointer;
// indexOfChild depends on this when it compares a cell's parent with itself. Once the grid is
// destroyed the callers' QPointer is null, and so is the result.
QAccessibleInterface *GridInterface(TEntryGrid *grid)
{
    return grid ? QAccessible::queryAccessibleInterface(grid) : nullptr;
}

// The screen rectangle of an entry's row, empty when the row is not in view.
QRect EntryRect(const TEntryGrid &grid, int entry)
{
    const TEntryGridModel &rows = grid.Rows();
    // Top() counts from 1 and entry from 0. With Top() at 41 the first row shows entry 40, so
    // entry 42 gives 42 - 40 = row 2, and entry 39 gives -1, above the window.
    const int row = entry - (rows.Top() - 1);
    if (row < 0 || row >= rows.rowCount())
        return {};
    // Clipping to the viewport makes a partly visible last row report just its visible part. The
    // emptiness test comes before the mapping to screen coordinates, and the cell's state() uses
    // an empty result to set offscreen.
    const QRect cell = grid.visualRect(rows.index(row, 0)).intersected(grid.viewport()->rect());
    return cell.isEmpty() ? QRect() : QRect(grid.viewport()->mapToGlobal(cell.topLeft()), cell.size());
}

// Shared by the title and the cells, which have no object of their own.
class TGridPartAccessible : public QAccessibleInterface {
public:
    explicit TGridPartAccessible(TEntryGrid *grid) : m_grid(grid) {}

    // The QPointer turns null when the grid is destroyed, so the methods here and in the derived
    // classes test it before they use the grid.
    bool isValid() const override { return !m_grid.isNull(); }
    // With no object behind it, Qt has nothing whose destruction would remove a part from its
    // cache; the table interface has to delete its parts by id.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_grid ? m_grid->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return GridInterface(m_grid); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    void setText(QAccessible::Text, const QString &) override {} // read-only

protected:
    QPointer<TEntryGrid> m_grid;
};

// The one column's title, "Cím".
class TGridTitleAccessible : public TGridPartAccessible {
public:
    using TGridPartAccessible::TGridPartAccessible;

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !m_grid)
            return {};
        return m_grid->Rows().headerData(0, Qt::Horizontal).toString();
    }
    QRect rect() const override
    {
        if (!m_grid)
            return {};
        const QHeaderView *title = m_grid->horizontalHeader();
        // The section's position is relative to the header's own viewport, so the mapping to the
        // screen goes through that viewport and not the grid's.
        const QRect section(title->sectionViewportPosition(0), 0, title->sectionSize(0), title->height());
        return QRect(title->viewport()->mapToGlobal(section.topLeft()), section.size());
    }
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !m_grid || !m_grid->isVisible();
        return state;
    }
};

const QString kOpenAction = QStringLiteral("Megtekintés");

// The cell of one entry of the list, named by its term and described by the
// entry's description, both read when asked, so that a screen reader says the
// description after the term at every move without leaving the grid. Its one
// action opens the detail window on the entry, as a double-click does.
class TGridCellAccessible : public TGridPartAccessible,
                            public QAccessibleTableCellInterface,
                            public QAccessibleActionInterface {
public:
    TGridCellAccessible(TEntryGrid *grid, int entry) : TGridPartAccessible(grid), m_entry(entry) {}

    int Entry() const { return m_entry; }

    // The count can shrink under a registered cell: with 10 entries the cell of entry 9 is valid,
    // with 9 it is not, though it stays registered until the cells are dropped.
    bool isValid() const override { return m_grid && m_entry < m_grid->EntryCount(); }
    QString text(QAccessible::Text t) const override
    {
        if (!m_grid)
            return {};
        switch (t) {
        case QAccessible::Name:
            return m_grid->TermOf(m_entry);
        case QAccessible::Description:
            return m_grid->DescriptionOf(m_entry);
        default:
            return {};
        }
    }
    QRect rect() const override { return m_grid ? EntryRect(*m_grid, m_entry) : QRect(); }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!m_grid) {
            // Without a grid there is nothing to ask, so invalid is the one flag reported.
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        if (isSelected()) {
            state.selected = true;
            // Keyboard focus belongs to the grid as a whole; the current entry's cell reports it
            // on the grid's behalf, in agreement with focusChild().
            state.focused = m_grid->hasFocus();
        }
        state.invisible = !m_grid->isVisible();
        state.offscreen = rect().isEmpty(); // a row outside the window
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The result travels as void *, so the cast to the exact base must happen here: the two
        // extra bases lie at other addresses than the object's first one.
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface *>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    QStringList actionNames() const override { return {kOpenAction}; }
    // The action's key is already the text meant for the user, so it is returned unchanged.
    QString localizedActionName(const QString &name) const override { return name; }
    QString localizedActionDescription(const QString &name) const override
    {
        return name == kOpenAction ? QStringLiteral("Az aktuális tétel megtekintése") : QString();
    }
    void doAction(const QString &name) override
    {
        if (name == kOpenAction && m_grid)
            m_grid->OpenEntry(m_entry);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    // CurrentEntry() is -1 when there is no current entry. That matches no cell, because cellAt()
    // refuses negative rows.
    bool isSelected() const override { return m_grid && m_entry == m_grid->CurrentEntry(); }
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    // The row in the whole list, not the row on show: the table's row numbers are entry numbers.
    int rowIndex() const override { return m_entry; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

private:
    int m_entry;
};

// Owns the registrations of the title and the cells. Child 0 is the title and entry n is child n +
// 1, so entry 4 is child 5; child() and indexOfChild() must keep to the same numbering.
class TGridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TGridAccessible(TEntryGrid *grid) : QAccessibleWidget(grid, QAccessible::Table) {}

    ~TGridAccessible() override
    {
        // The parts are deleted by id alone, without going through Grid(), and the title just when
        // it was ever asked for.
        DropCells();
        if (m_title)
            QAccessible::deleteAccessibleInterface(m_title);
    }

    TEntryGrid *Grid() const { return static_cast<TEntryGrid *>(widget()); }

    QAccessibleInterface *Title() const
    {
        // An id of 0 means not registered yet. The title outlives a model reset, since it reads
        // its text from the model at each query.
        if (!m_title)
            m_title = QAccessible::registerAccessibleInterface(new TGridTitleAccessible(Grid()));
        return QAccessible::accessibleInterface(m_title);
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The title, then a cell for each entry.
    int childCount() const override { return 1 + rowCount(); }
    QAccessibleInterface *child(int index) const override { return index == 0 ? Title() : cellAt(index - 1, 0); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        if (const auto *cell = dynamic_cast<const TGridCellAccessible *>(child))
            return cell->parent() == this ? EntryGridAccessible::ChildOfEntry(cell->Entry()) : -1;
        // While no title has been registered the id is 0 and the lookup gives null, which cannot
        // equal the non-null child; the answer is then -1, and no title is created just for the
        // comparison.
        return child == QAccessible::accessibleInterface(m_title) ? 0 : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const TEntryGrid *grid = Grid();
        const QPoint global(x, y);
        const QHeaderView *title = grid->horizontalHeader();
        // The title is tried first, in its own coordinates, as it lies outside the viewport tested
        // below.
        if (title->isVisible() && title->rect().contains(title->mapFromGlobal(global)))
            return Title();
        const QPoint at = grid->viewport()->mapFromGlobal(global);
        // rowAt() looks at the height alone, so without the viewport test a point beside the rows,
        // such as in the indicator column, would hit one. Below the last row it returns -1.
        const int row = grid->viewport()->rect().contains(at) ? grid->rowAt(at.y()) : -1;
        // The inverse of the sum in EntryRect: with Top() at 41, row 2 is entry 40 + 2 = 42.
        return row < 0 ? nullptr : cellAt(grid->Rows().Top() - 1 + row, 0);
    }
    QAccessibleInterface *focusChild() const override
    {
        const int current = Grid()->CurrentEntry();
        return Grid()->hasFocus() && current >= 0 ? cellAt(current, 0) : nullptr;
    }

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    // Gives the same interface for an entry at each call until the cells are dropped, so a
    // client's reference stays meaningful between queries. Cells are made on demand, so their
    // number follows the entries asked for and not the length of the list.
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        // The range is checked before the cache, so a cell left over from a longer list is not
        // handed out; it is found again if the list grows back.
        if (row < 0 || row >= rowCount() || column != 0)
            return nullptr;
        const auto found = m_cells.find(row);
        if (found != m_cells.end())
            return QAccessible::accessibleInterface(found->second);
        const QAccessible::Id id = QAccessible::registerAccessibleInterface(new TGridCellAccessible(Grid(), row));
        m_cells.emplace(row, id);
        return QAccessible::accessibleInterface(id);
    }
    int selectedCellCount() const override { return Grid()->CurrentEntry() >= 0 ? 1 : 0; }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        const int current = Grid()->CurrentEntry();
        return current >= 0 ? QList<QAccessibleInterface *>{cellAt(current, 0)} : QList<QAccessibleInterface *>{};
    }
    QString columnDescription(int column) const override
    {
        return column == 0 ? Title()->text(QAccessible::Name) : QString();
    }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    // With a single column, selected rows and selected cells are the same count, 0 or 1.
    int selectedRowCount() const override { return selectedCellCount(); }
    int columnCount() const override { return 1; }
    int rowCount() const override { return Grid()->EntryCount(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        const int current = Grid()->CurrentEntry();
        return current >= 0 ? QList<int>{current} : QList<int>{};
    }
    bool isColumnSelected(int) const override { return false; }
    // The test for a negative row matters: with no current entry CurrentEntry() is -1, and row -1
    // would otherwise count as selected.
    bool isRowSelected(int row) const override { return row >= 0 && row == Grid()->CurrentEntry(); }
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
    // Interface pointers obtained earlier from cellAt() are dead after this. The map must be
    // emptied along with the deletions, or cellAt() would find an old id and return null instead
    // of registering a new cell.
    void DropCells()
    {
        for (const auto &[row, id] : m_cells)
            QAccessible::deleteAccessibleInterface(id);
        m_cells.clear();
    }

    // Entry number, from 0, to the id Qt gave its cell. Mutable, like the title's id, because the
    // const queries fill it on first use.
    mutable std::unordered_map<int, QAccessible::Id> m_cells;
    mutable QAccessible::Id m_title = 0;
};

// Defined after the table class because it needs Title(). When the grid is gone parent() is null,
// the cast passes the null on and the list is empty.
QList<QAccessibleInterface *> TGridCellAccessible::columnHeaderCells() const
{
    const auto *grid = dynamic_cast<TGridAccessible *>(parent());
    return grid ? QList<QAccessibleInterface *>{grid->Title()} : QList<QAccessibleInterface *>{};
}

} // namespace

// Qt tries an object's class name and then those of its base classes, so a subclass of the grid is
// served too. The name match is what makes the static_cast valid, and null for other classes lets
// Qt go on looking. Qt's cache takes ownership of the new interface.
QAccessibleInterface *EntryGridAccessible::Factory(const QString &className, QObject *object)
{
    if (className == QLatin1StringView(TEntryGrid::staticMetaObject.className()) && object && object->isWidgetType())
        return new TGridAccessible(static_cast<TEntryGrid *>(object));
    return nullptr;
}
