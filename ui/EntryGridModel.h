// The browse grid's rows: a window onto the entry list holding only the terms
// the grid can show at once, read through TEntryList::Entry, so scrolling a long
// list reads no row the user doesn't see; and how the rows are drawn.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QStyledItemDelegate>

class TEntryList;

class TEntryGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TEntryGridModel(TEntryList &list, QObject *parent = nullptr);

    // Reads up to `count` terms from entry number `top` on; fewer at the list's end.
    QStringList Read(int top, int count);
    // Shows `terms` as the rows from entry number `top`; `currentRow` is the
    // current entry's row in the window, -1 when none is shown.
    void Show(int top, const QStringList &terms, int currentRow);
    void Clear() { Show(1, {}, -1); }

    int Top() const { return m_top; }
    int CurrentRow() const { return m_currentRow; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    TEntryList &m_list;
    int m_top = 1;
    QStringList m_terms;
    int m_currentRow = -1;
};

// How the rows are drawn: in their fixed blue, and the current entry's cell
// selected while the grid has the focus, no cell otherwise: the grid shows the
// list's position, not a selection of its own.
class TEntryGridDelegate : public QStyledItemDelegate {
public:
    explicit TEntryGridDelegate(QAbstractItemView *view);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QAbstractItemView *m_view;
};
