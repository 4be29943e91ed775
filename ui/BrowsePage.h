// The browse page: the grid of terms beside the description of the current
// entry. Both are views of the one entry list; a double-click on the grid opens
// the detail window on whatever entry is current.
#pragma once

#include <QPointer>
#include <QWidget>

class TDBGrid;
class TDBMemo;
class TEntryList;
class TForm2;

class TBrowsePage : public QWidget {
    Q_OBJECT

public:
    // The list must outlive the page: the page's views stay registered with it.
    explicit TBrowsePage(TEntryList &list, QWidget *parent = nullptr);

    void SetDetailWindow(TForm2 *form2);

    void DBGrid1DblClick();

private:
    TDBGrid *DBGrid1;
    TDBMemo *DBMemo1;
    QPointer<TForm2> m_form2;
};
