// DBMemo1: the browse page's description box. It shows the current entry's
// description and follows the list. The text changes only inside an edit of the
// entry: the first key (or menu command, or drop) that would change it asks the
// list to begin editing, and is dropped if the list refuses. The changed text is
// handed to the entry when the box loses the focus, or earlier when the list asks
// its views for pending input before it leaves editing; Esc puts back what the
// entry holds.
#pragma once

#include "IEntryListObserver.h"

#include <QPlainTextEdit>

class TEntryList;

class TDescriptionMemo : public QPlainTextEdit, public IEntryListObserver {
    Q_OBJECT

public:
    explicit TDescriptionMemo(TEntryList &list, QWidget *parent = nullptr);
    ~TDescriptionMemo() override;

    // The box holds a change that the entry has not been given yet.
    bool Modified() const { return m_modified; }

    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override;
    void RecordChanged(TEntryField field) override;
    void UpdateData() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    bool Editing() const;
    void Load();
    bool BeginEdit();
    void HandOver();
    void TextChanged();

    TEntryList &m_list;
    // Set while the box puts the entry's text in: that change is no user's edit.
    bool m_loading = false;
    // Set while the box asks the list to begin an edit: the list's news of it must not reload the text.
    bool m_beginningEdit = false;
    bool m_modified = false;
};
