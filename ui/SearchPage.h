// The search page: a term box, the search and reset buttons and the hit count.
// Both actions replace the statement behind the one entry list and then ask
// for the browse page, where the views already follow the list.
#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TEntryList;

class TSearchPage : public QWidget {
    Q_OBJECT

public:
    explicit TSearchPage(TEntryList &list, QWidget *parent = nullptr);

    // The state after start-up: an empty term box and the count of the full list.
    void InitSearchTab();

    void BitBtn1Click();
    // `term` typed into the term box and the search button pressed.
    void Search(const QString &term);
    void BitBtn2Click();

Q_SIGNALS:
    // Emitted within an action, after the count and before the default cursor.
    void browsePageRequested();

private:
    void SetHitCount(int count);

    TEntryList &m_list;
    QLabel *Label10;
    QLineEdit *Edit1;
    QPushButton *BitBtn1;
    QFrame *Panel1;
    QLabel *Label11;
    QLabel *Label12;
    QFrame *Panel2;
    QPushButton *BitBtn2;
};
