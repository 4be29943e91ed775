#include "SearchPage.h"

#include "AppFont.h"
#include "ButtonPicture.h"
#include "Dialogs.h"
#include "EntryList.h"
#include "Hints.h"
#include "ScreenCursor.h"
#include "SearchField.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtMath>

#include <limits>

namespace {

const QString kSearchHint = QStringLiteral("Keresés indítása !");
// Widens to fit its text.
const QRect kHitCountGeometry(240, 256, 7, 13);

// Places `label` at its design box, grown where its text needs more: wider for
// a wider stand-in font, and upwards, the text kept in its place by a top
// margin, for accent marks that rise above the font's ascent (as the unhinted
// text of a high-density screen's "ő" does).
void FitToText(QLabel *label, const QRect &design)
{
    const QFontMetricsF metrics(label->font());
    const QString &text = label->text();
    const QRectF ink = metrics.tightBoundingRect(text);
    const int width = qCeil(qMax(metrics.horizontalAdvance(text), ink.right())) + 1; // a pixel for rounding
    const int up = AppFont::AccentRise(metrics, ink);
    label->setContentsMargins(0, up, 0, 0);
    label->setGeometry(design.x(), design.y() - up, qMax(design.width(), width),
                       up + qMax(design.height(), qCeil(metrics.height())));
}

QLabel *MakeLabel(QWidget *parent, const char *name, const QString &text, const QRect &geometry)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1StringView(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(AppFont::Tahoma(11, true));
    FitToText(label, geometry);
    return label;
}

// Enter clicks the focused button, as Space does. Done here rather than with Qt's
// auto-default, which would have the focused button report itself to screen readers
// as the window's default button, and there is none: Enter in the term box starts nothing.
class TEnterClicks : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                static_cast<QPushButton *>(watched)->click();
                return true;
            }
        }
        return false;
    }
};

QPushButton *MakeButton(QWidget *parent, const char *name, const QString &text, const QString &picture, int top)
{
    auto *button = MakePictureButton(parent, name, text, picture, QRect(48, top, 569, 25));
    button->setAutoDefault(false);
    button->installEventFilter(new TEnterClicks(button));
    Hints::SetHint(button, kSearchHint);
    return button;
}

QFrame *MakeRule(QWidget *parent, const char *name, int top)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QLatin1StringView(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    panel->setFocusPolicy(Qt::NoFocus);
    panel->setGeometry(48, top, 569, 3);
    return panel;
}

} // namespace

TSearchPage::TSearchPage(TEntryList &list, QWidget *parent) : QWidget(parent), m_list(list)
{
    setObjectName(QStringLiteral("TabSheet2"));
    setAccessibleName(QStringLiteral("Keresés"));

    Label10 = MakeLabel(this, "Label10", QStringLiteral("Keresendő kifejezés:"), QRect(48, 80, 117, 13));

    Edit1 = new TSearchField(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFont(AppFont::Tahoma(11, true));
    Edit1->setMaxLength(std::numeric_limits<int>::max());
    Edit1->setGeometry(48, 99, 569, 21);
    Edit1->setAccessibleName(QStringLiteral("Keresendő kifejezés"));
    Edit1->setAccessibleDescription(
        QStringLiteral("Ezt a szövegrészt keresi a program a fogalmakban és a leírásokban"));

    BitBtn1 =
        MakeButton(this, "BitBtn1", QStringLiteral("Keresés indítása"), QStringLiteral(":/buttons/HandLeft.xpm"), 144);
    Panel1 = MakeRule(this, "Panel1", 192);
    Label11 = MakeLabel(this, "Label11", QStringLiteral("Keresés eredménye /találat/:"), QRect(48, 256, 168, 13));
    Label12 = MakeLabel(this, "Label12", QString(), kHitCountGeometry);
    Label12->setCursor(Qt::ArrowCursor);
    Label12->setAccessibleDescription(
        QStringLiteral("A legutóbbi keresés vagy alaphelyzet után listázott tételek száma"));
    Panel2 = MakeRule(this, "Panel2", 336);
    BitBtn2 = MakeButton(this, "BitBtn2", QStringLiteral("Korábbi keresés törlése /alaphelyzet/"),
                         QStringLiteral(":/buttons/HandUp.xpm"), 400);
    // The buttons' names are their captions; both share one hint, so say what each does.
    BitBtn1->setAccessibleDescription(QStringLiteral("A keresendő kifejezést tartalmazó tételek listázása"));
    BitBtn2->setAccessibleDescription(QStringLiteral("A teljes lista visszaállítása"));

    setTabOrder(Edit1, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);

    SetHitCount(0);

    connect(BitBtn1, &QPushButton::clicked, this, &TSearchPage::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TSearchPage::BitBtn2Click);
}

void TSearchPage::InitSearchTab()
{
    Edit1->clear();
    SetHitCount(m_list.RecordCount());
}

void TSearchPage::BitBtn1Click()
{
    // On failure the count and the page stay; the cursor comes back before the error shows.
    Dialogs::Guarded(this, [this] {
        const TSqlWaitCursor busy;
        m_list.Search(Edit1->text());
        SetHitCount(m_list.RecordCount());
        Q_EMIT browsePageRequested();
    });
}

void TSearchPage::Search(const QString &term)
{
    Edit1->setText(term);
    BitBtn1Click();
}

void TSearchPage::BitBtn2Click()
{
    Dialogs::Guarded(this, [this] {
        const TSqlWaitCursor busy;
        m_list.ShowAll();
        Edit1->clear();
        SetHitCount(m_list.RecordCount());
        Q_EMIT browsePageRequested();
    });
}

void TSearchPage::SetHitCount(int count)
{
    Label12->setText(QString::number(count));
    // A bare number says nothing to someone who does not see the label before it.
    Label12->setAccessibleName(QStringLiteral("Találatok száma: %1").arg(count));
    // Sized to its digits, so "726" is never cut off.
    FitToText(Label12, kHitCountGeometry);
}
