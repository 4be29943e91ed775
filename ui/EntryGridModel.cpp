/*
 * Serves the grid from a cached run of terms: Read fetches terms from the entry list, Show puts
 * them in the cache and tells the view what changed, and data answers from that cache without
 * going to the list. Read leaves the model as it was, so its result reaches the grid when it is
 * passed to Show with the same top. The delegate asks the model for the current row at paint time.
 */
#include "EntryGridModel.h"

#include "EntryList.h"
#include "StoredText.h"
#include "ThemeColours.h"

#include <QAbstractItemView>
#include <QColor>

TEntryGridModel::TEntryGridModel(TEntryList &list, QObject *parent) : QAbstractTableModel(parent), m_list(list)
{
}

// Stops at the first number without an entry, so the result has no gaps and term i belongs to
// entry top + i.
QStringList TEntryGridModel::Read(int top, int count)
{
    QStringList terms;
    for (int recNo = top; recNo < top + count; ++recNo) {
        const std::optional<TGlossaryEntry> entry = m_list.Entry(recNo);
        if (!entry)
            break;
        terms.append(StoredText::Shown(entry->KIF));
    }
    return terms;
}

void TEntryGridModel::Show(int top, const QStringList &terms, int currentRow)
{
    // Rows are added or removed only at the end and changed in place, never reset,
    // so the view keeps the column width the user dragged.
    const int oldCount = int(m_terms.size());
    const int newCount = int(terms.size());
    if (newCount < oldCount) {
        // Qt's row range includes both ends: going from 5 rows to 3 removes rows 3 to 4.
        beginRemoveRows({}, newCount, oldCount - 1);
        m_terms.resize(newCount);
        endRemoveRows();
    }
    // The smaller of the old and new counts, so the loop below stays within both lists.
    const int kept = int(m_terms.size());
    // Neither assignment emits a signal: when the current row alone moves, the repaint has to be
    // asked for elsewhere.
    m_top = top;
    m_currentRow = currentRow;
    int firstChanged = -1;
    int lastChanged = -1;
    for (int row = 0; row < kept; ++row) {
        if (m_terms.at(row) != terms.at(row)) {
            m_terms[row] = terms.at(row);
            if (firstChanged < 0)
                firstChanged = row;
            lastChanged = row;
        }
    }
    // One signal spans the changes: rows 1 and 4 changed are told as 1 to 4.
    if (firstChanged >= 0)
        Q_EMIT dataChanged(index(firstChanged, 0), index(lastChanged, 0), {Qt::DisplayRole});
    if (newCount > kept) {
        beginInsertRows({}, kept, newCount - 1);
        m_terms.append(terms.mid(kept));
        endInsertRows();
    }
}

int TEntryGridModel::rowCount(const QModelIndex &parent) const
{
    // Cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_terms.size());
}

int TEntryGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant TEntryGridModel::data(const QModelIndex &index, int role) const
{
    // Also turns away another model's index or a row past the end, which keeps the at() below in
    // range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_terms.at(index.row());
    case Qt::ForegroundRole:
        return QColor(Qt::blue);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TEntryGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The row header is the indicator column, which draws its own marker and no number.
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
        return QStringLiteral("Cím");
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags TEntryGridModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

TEntryGridDelegate::TEntryGridDelegate(QAbstractItemView *view) : QStyledItemDelegate(view), m_view(view)
{
}

void TEntryGridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // Must run first: it puts the model's foreground colour into the palette, where the next step
    // adapts it.
    QStyledItemDelegate::initStyleOption(option, index);
    // The rows' fixed blue, readable on a dark palette too.
    QPalette &colours = option->palette;
    colours.setColor(QPalette::Text,
                     ThemeColours::OnPalette(colours.color(QPalette::Text), colours, colours.color(QPalette::Base)));
    // Drops the view's own marks, leaving the row test below to decide.
    option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    const auto *rows = qobject_cast<const TEntryGridModel *>(index.model());
    // A current row of -1 equals no index's row, so no cell is marked then.
    if (rows && m_view->hasFocus() && index.row() == rows->CurrentRow())
        option->state |= QStyle::State_Selected | QStyle::State_HasFocus;
}
