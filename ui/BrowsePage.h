// The browse page: the grid of terms beside the description of the current
// entry. Both are views of the one entry list; a double-click on the grid opens
// the detail window on whatever entry is current, building it the first time.
#pragma once

#include <QPointer>
#include <QWidget>

class TEntryGrid;
class TDescriptionMemo;
class TEntryList;
class TForm2;

class TBrowsePage : public QWidget {
    Q_OBJECT

public:
    // The list must outlive the page: the page's views stay registered with it.
    explicit TBrowsePage(TEntryList &list, QWidget *parent = nullptr);

    // The window a double-click opens; without one, the first double-click builds it.
    void SetDetailWindow(TForm2 *form2);

    void DBGrid1DblClick();

private:
    TEntryList &m_list;
    TEntryGrid *DBGrid1;
    TDescriptionMemo *DBMemo1;
    QPointer<TForm2> m_form2;
};
