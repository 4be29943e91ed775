#include "Form2.h"

#include "AppFont.h"
#include "ButtonPicture.h"
#include "DBNavigator.h"
#include "EditMenu.h"
#include "EntryList.h"
#include "PixelLines.h"
#include "SpaceWrap.h"
#include "StoredText.h"
#include "WindowPlacement.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include <qdrawutil.h>

namespace {

// A panel with a raised outer bevel and, `inset` pixels inside it, a lowered one.
class TBevelPanel : public QFrame {
public:
    TBevelPanel(QWidget *parent, const char *name, int inset) : QFrame(parent), m_inset(inset)
    {
        setObjectName(QLatin1StringView(name));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (PixelLines::Fractional(devicePixelRatioF())) {
            // Whole lines where one pixel is not a whole number of device pixels.
            const QColor light = palette().color(QPalette::Light), dark = palette().color(QPalette::Dark);
            PixelLines::Frame(&painter, rect(), light, dark);
            if (m_inset > 0)
                PixelLines::Frame(&painter, rect().adjusted(m_inset, m_inset, -m_inset, -m_inset), dark, light);
            return;
        }
        qDrawShadePanel(&painter, rect(), palette(), false, 1);
        if (m_inset > 0)
            qDrawShadePanel(&painter, rect().adjusted(m_inset, m_inset, -m_inset, -m_inset), palette(), true, 1);
    }

private:
    int m_inset;
};

} // namespace

TForm2::TForm2(TEntryList &list, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      m_list(list)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral(" Találat:"));
    setFixedSize(kClientWidth, kClientHeight);

    Panel1 = new TBevelPanel(this, "Panel1", 0);
    Panel1->setGeometry(0, 0, kClientWidth, 73);

    Label1 = new QLabel(Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Plain text and no buddy: an ampersand in a term is drawn, not taken as an access key.
    Label1->setTextFormat(Qt::PlainText);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setWordWrap(true);
    Label1->setFont(AppFont::Tahoma(16, true));
    Label1->setGeometry(7, 16, 385, 51);
    // Room above the line for the marks of ű and accented capitals, which rise past the font's ascent.
    Label1->setContentsMargins(0, AppFont::AccentRise(Label1->font()), 0, 0);
    Label1->setAccessibleDescription(QStringLiteral("Fogalom")); // its name is the term itself

    // Border width 5 between the two bevels: the inner area begins 7 pixels in.
    Panel2 = new TBevelPanel(this, "Panel2", 6);
    Panel2->setGeometry(0, 73, kClientWidth, 417);

    Memo1 = new QPlainTextEdit(Panel2);
    TSpaceWrapLayout::Install(*Memo1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // Read-only, but the caret still moves, selects and scrolls.
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo1->setFont(AppFont::Tahoma(15, false));
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room above the first line for the marks of a leading accented capital.
    Memo1->document()->setDocumentMargin(qMax(2, AppFont::AccentRise(Memo1->font())));
    Memo1->setGeometry(7, 7, 396, 292);
    Memo1->setAccessibleDescription(QStringLiteral("Az aktuális fogalom leírása"));
    Memo1->installEventFilter(this);

    BitBtn1 = MakePictureButton(Panel2, "BitBtn1", QStringLiteral("Fotó"), QStringLiteral(":/buttons/Walker.xpm"),
                                QRect(24, 320, 177, 25));
    BitBtn2 = MakePictureButton(Panel2, "BitBtn2", QStringLiteral("Felolvas"), QStringLiteral(":/buttons/Speaker.xpm"),
                                QRect(215, 320, 178, 25));
    // Neither is the dialog's default button, so Enter presses neither.
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);

    DBNavigator1 = new TDBNavigator(list, Panel2);
    DBNavigator1->setGeometry(24, 360, 368, 33);

    setTabOrder(Memo1, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);

    m_list.AddObserver(this);
    ShowTerm();
    ShowDescription();
}

TForm2::~TForm2()
{
    m_list.RemoveObserver(this);
}

void TForm2::ActiveChanged()
{
    ShowTerm();
    ShowDescription();
}

void TForm2::DataSetChanged()
{
    // The navigator's first and last buttons jump rather than step; a jump to another
    // entry is told as a step is. A post or a cancel on the same entry says nothing.
    const int shown = m_shownRecNo;
    ShowTerm();
    ShowDescription();
    if (m_shownRecNo != shown)
        AnnounceTerm();
}

void TForm2::DataSetScrolled(int)
{
    ShowTerm();
    ShowDescription();
    AnnounceTerm();
}

void TForm2::RecordChanged(TEntryField field)
{
    if (field != TEntryField::LEIRAS)
        ShowTerm();
    if (field != TEntryField::KIF)
        ShowDescription();
}

void TForm2::ShowTerm()
{
    const std::optional<TGlossaryEntry> entry = m_list.Current();
    const QString term = entry ? StoredText::Shown(entry->KIF) : QString();
    m_shownRecNo = m_list.RecNo();
    Label1->setText(term);
    // A screen reader names the window and the description box, the one control that
    // takes the focus here, by the term as well: so the title and where-am-I say which
    // entry is on show.
    setAccessibleName(term.isEmpty() ? windowTitle() : windowTitle() + u' ' + term);
    Memo1->setAccessibleName(term.isEmpty() ? QStringLiteral("Leírás") : term);
}

void TForm2::AnnounceTerm()
{
    // Only the navigator moves the list while the window is on show. A
    // screen reader says what newly takes the focus, and Qt's bridge to it reports a
    // new name without the name itself, so none would say the term a button brought.
    // The description box is therefore shown to it as a new object, named by the new
    // term, that takes the focus; the real focus never leaves the box.
    if (!QAccessible::isActive() || !isVisible() || !Memo1->hasFocus())
        return;
    if (QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(Memo1))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(shown));
    QAccessibleEvent focus(Memo1, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

void TForm2::ShowDescription()
{
    // A new text starts at its top, the caret before its first character.
    const std::optional<TGlossaryEntry> entry = m_list.Current();
    Memo1->setPlainText(entry ? StoredText::Shown(entry->LEIRAS) : QString());
}

void TForm2::OpenModal()
{
    BitBtn1->setEnabled(false);
    BitBtn2->setEnabled(false);
    exec(); // its result means nothing here
}

void TForm2::setVisible(bool visible)
{
    if (visible && !m_placed) {
        m_placed = true;
        PlaceCentred();
    }
    QDialog::setVisible(visible);
}

void TForm2::PlaceCentred()
{
    // Centred on the work area of the screen that holds the active window,
    // its top-left corner kept inside that area. Moving it also keeps the
    // dialog from centring itself on its parent.
    const QWidget *active = QApplication::activeWindow();
    QScreen *screen = active ? active->screen() : this->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame is not known before the first showing; the active window's is the best guess.
    QSize size = frameGeometry().size();
    if (active && !testAttribute(Qt::WA_WState_Created))
        size += active->frameGeometry().size() - active->geometry().size();
    move(WindowPlacement::Centred(area, size));
}

void TForm2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Memo1->setFocus(Qt::ActiveWindowFocusReason);
}

void TForm2::keyPressEvent(QKeyEvent *event)
{
    // Only the close box, the system menu and Alt+F4 close the window.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TForm2::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Memo1) {
        // The description box keeps the focus: nothing else here can take it.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
                return true;
        }
        if (event->type() == QEvent::ContextMenu) {
            EditMenu::Exec(*Memo1, static_cast<QContextMenuEvent *>(event)->globalPos(), false, [] { return false; });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
