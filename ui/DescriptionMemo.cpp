#include "DescriptionMemo.h"

#include "AppFont.h"
#include "Dialogs.h"
#include "EditMenu.h"
#include "EntryList.h"
#include "SpaceWrap.h"
#include "StoredText.h"
#include "ThemeColours.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace {

// Keys that change the text: printable characters, Backspace, Enter, Delete,
// and the cut and paste shortcuts (Ctrl+X, Ctrl+V, Shift+Delete, Shift+Insert).
bool ChangesText(const QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Paste))
        return true;
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        break;
    }
    // Ctrl+Alt is how AltGr arrives on some systems; it types characters too.
    const Qt::KeyboardModifiers chord = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (chord != Qt::NoModifier && chord != (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const QString text = event->text();
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

// Keys that only move the caret, select or scroll.
bool MovesCaret(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return event->matches(QKeySequence::SelectAll) || event->matches(QKeySequence::Copy);
    }
}

} // namespace

TDescriptionMemo::TDescriptionMemo(TEntryList &list, QWidget *parent) : QPlainTextEdit(parent), m_list(list)
{
    TSpaceWrapLayout::Install(*this);
    setObjectName(QStringLiteral("DBMemo1"));
    setFont(AppFont::Tahoma(15, true));
    ThemeColours::Keep(this, QPalette::Text, Qt::blue, QPalette::Base);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    // Room above the first line for the marks of a leading accented capital.
    document()->setDocumentMargin(qMax(2, AppFont::AccentRise(font())));

    connect(this, &QPlainTextEdit::textChanged, this, &TDescriptionMemo::TextChanged);

    m_list.AddObserver(this);
    Load();
}

TDescriptionMemo::~TDescriptionMemo()
{
    m_list.RemoveObserver(this);
}

bool TDescriptionMemo::Editing() const
{
    return m_list.State() == TDataSetState::dsEdit || m_list.State() == TDataSetState::dsInsert;
}

void TDescriptionMemo::Load()
{
    const std::optional<TGlossaryEntry> entry = m_list.Current();
    const QString text = entry ? StoredText::Shown(entry->LEIRAS) : QString();
    m_modified = false;
    // The same text stays as it is, caret and scroll position included.
    if (toPlainText() == text)
        return;
    const QScopedValueRollback loading(m_loading, true);
    setPlainText(text);
}

void TDescriptionMemo::ActiveChanged()
{
    Load();
}

void TDescriptionMemo::DataSetChanged()
{
    if (!m_beginningEdit)
        Load();
}

void TDescriptionMemo::DataSetScrolled(int)
{
    Load();
}

void TDescriptionMemo::RecordChanged(TEntryField field)
{
    // Beginning an edit changes nothing the box shows; reloading then would move the caret.
    if (field != TEntryField::KIF && !m_beginningEdit)
        Load();
}

void TDescriptionMemo::UpdateData()
{
    HandOver();
}

bool TDescriptionMemo::BeginEdit()
{
    if (Editing())
        return true;
    // A closed list has no entry to edit: the change is dropped.
    if (!m_list.Active())
        return false;
    Dialogs::Guarded(this, [this] {
        const QScopedValueRollback beginning(m_beginningEdit, true);
        m_list.Edit();
    });
    return Editing();
}

void TDescriptionMemo::HandOver()
{
    if (!m_modified)
        return;
    try {
        // Typed letters go back to the codes the glossary keeps, so the stored text stays in one repertoire.
        m_list.SetDescription(StoredText::Of(toPlainText()));
    } catch (...) {
        m_modified = true; // still not handed over
        throw;
    }
    m_modified = false;
}

void TDescriptionMemo::TextChanged()
{
    if (m_loading)
        return;
    // Keys, menu commands and drops begin the edit before they change the text;
    // anything else that changes it (text dragged out of the box) does so here.
    if (!Editing() && !BeginEdit()) {
        QTimer::singleShot(0, this, [this] { Load(); });
        return;
    }
    m_modified = true;
}

void TDescriptionMemo::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        Load();
        event->accept();
        return;
    }
    if (MovesCaret(event)) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    if (ChangesText(event)) {
        if (BeginEdit())
            QPlainTextEdit::keyPressEvent(event);
        else
            event->accept();
        return;
    }
    // Other control characters (undo, redo and the like) are ignored; keys
    // without text are left to the window.
    if (event->text().isEmpty())
        event->ignore();
    else
        event->accept();
}

void TDescriptionMemo::inputMethodEvent(QInputMethodEvent *event)
{
    if ((event->commitString().isEmpty() && event->preeditString().isEmpty()) || BeginEdit())
        QPlainTextEdit::inputMethodEvent(event);
    else
        event->accept();
}

bool TDescriptionMemo::canInsertFromMimeData(const QMimeData *source) const
{
    return m_list.Active() && QPlainTextEdit::canInsertFromMimeData(source);
}

void TDescriptionMemo::insertFromMimeData(const QMimeData *source)
{
    if (BeginEdit())
        QPlainTextEdit::insertFromMimeData(source);
}

void TDescriptionMemo::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    // A menu, a message box or another program taking over for a while is not leaving the box.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    try {
        HandOver();
    } catch (...) {
        // The text stays and the box takes the focus back; the error is shown once
        // the focus change is over.
        setFocus(Qt::OtherFocusReason);
        QTimer::singleShot(0, this, [this, error = std::current_exception()] {
            Dialogs::Guarded(this, [&] { std::rethrow_exception(error); });
        });
    }
}

void TDescriptionMemo::contextMenuEvent(QContextMenuEvent *event)
{
    EditMenu::Exec(*this, event->globalPos(), m_list.Active(), [this] { return BeginEdit(); });
}
