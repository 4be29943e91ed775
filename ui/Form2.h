// The detail window (Form2): one entry at a time - its term at the top, its
// description below - and a navigator to step through the list. It shows the
// list's current entry and follows it while hidden too, so it opens on the
// entry that is current; every step taken here moves the one shared position.
// It never changes an entry: the description box is read-only.
#pragma once

#include "IEntryListObserver.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TDBNavigator;
class TEntryList;

class TForm2 : public QDialog, public IEntryListObserver {
    Q_OBJECT

public:
    static constexpr int kClientWidth = 410;
    static constexpr int kClientHeight = 490;

    // The list must outlive the window: its views stay registered with it.
    explicit TForm2(TEntryList &list, QWidget *parent = nullptr);
    ~TForm2() override;

    // As the browse page opens it: the photo and read-aloud buttons, which have no
    // action, disabled for good, then shown modally until the user closes it.
    void OpenModal();

    // The first showing centres the window on the work area; later ones keep its place.
    void setVisible(bool visible) override;

    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override;
    void RecordChanged(TEntryField field) override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void PlaceCentred();
    void ShowTerm();
    void AnnounceTerm();
    void ShowDescription();

    TEntryList &m_list;
    bool m_placed = false;
    int m_shownRecNo = 0; // the position whose term is on show
    QFrame *Panel1;
    QFrame *Panel2;
    QPlainTextEdit *Memo1;
    QLabel *Label1;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    TDBNavigator *DBNavigator1;
};
