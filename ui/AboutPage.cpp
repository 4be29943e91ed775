#include "AboutPage.h"

#include "AppFont.h"
#include "Hints.h"
#include "ThemeColours.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDesktopServices>
#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>

namespace {

// The maker is fictional; every address of it lies under the reserved .example domain.
const QString kMakerName = QStringLiteral("Tarvoly Ödön");
const QString kAddress = QStringLiteral("9999 Példafalva, Minta utca 12.");
const QString kPhone = QStringLiteral("+36 (00) 555-0100");
const QString kEmail = QStringLiteral("odon@tarvoly.example");
const QString kWeb1 = QStringLiteral("http://www.tarvoly.example/");
const QString kWeb2 = QStringLiteral("http://tarvolin.example/");
const QString kWeb3 = QStringLiteral("http://szoftver.tarvoly.example/");
// The store's developer page for the maker's name: blanks as "+", accented letters as they are.
const QString kStoreLink = QStringLiteral("https://play.google.com/store/apps/developer?id=Tarvoly+Ödön");
const QString kClosing = QStringLiteral("Jó munkát és kellemes böngészést kívánok!");

const QString kMailHint = QStringLiteral("E-mail küldése a készítőnek !");
const QString kWebHint = QStringLiteral("Cím behívása Internet programba !");

const QColor clTeal(0, 128, 128);
const QColor clPurple(128, 0, 128);

enum TStyle { Regular = 0, Bold = 1, Italic = 2, Underline = 4 };

// Tahoma at a character height in pixels, in the line's style.
QFont LineFont(int pixelSize, int style)
{
    QFont font = AppFont::Tahoma(pixelSize, style & Bold);
    font.setItalic(style & Italic);
    font.setUnderline(style & Underline);
    return font;
}

// A link line: a label of its own class, so that a screen reader meets it as a link.
class TLinkLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;
};

// A link line as assistive technology sees it: a link named by its text and
// described by its hint, whose press action opens it as a click does.
class TLinkAccessible : public QAccessibleWidget {
public:
    explicit TLinkAccessible(QWidget *line) : QAccessibleWidget(line, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override
    {
        const auto *line = static_cast<const QLabel *>(widget());
        if (t == QAccessible::Name && line->accessibleName().isEmpty())
            return line->text().trimmed();
        return QAccessibleWidget::text(t); // the description falls back to the tooltip, the hint
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.linked = true;
        return state;
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString &actionName) override
    {
        if (actionName != pressAction())
            return;
        if (auto *page = qobject_cast<TAboutPage *>(widget()->parentWidget()))
            page->ClickLink(static_cast<const QLabel *>(widget()));
    }
};

// A fixed 646 x 39 box at left 12, its one line centred and drawn from the top.
template <typename TLine = QLabel>
QLabel *MakeLine(QWidget *page, const char *name, int top, const QString &text, const QFont &font)
{
    auto *label = new TLine(text, page);
    label->setObjectName(QLatin1StringView(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFont(font);
    label->setGeometry(12, top, 646, 39);
    return label;
}

void SetColour(QLabel *label, const QColor &colour)
{
    ThemeColours::Keep(label, QPalette::WindowText, colour, QPalette::Window);
}

// Whether the link opened is not this page's concern: nothing is reported either way.
void OpenLink(const QString &link)
{
    QDesktopServices::openUrl(QUrl(link));
}

} // namespace

QAccessibleInterface *TAboutPage::LinkAccessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1StringView(TLinkLabel::staticMetaObject.className()) && object && object->isWidgetType())
        return new TLinkAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

TAboutPage::TAboutPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabSheet3"));
    setAccessibleName(QStringLiteral("Bemutatkozás"));

    // Made from top to bottom, so where two boxes overlap the lower line lies above
    // and takes the click, the cursor and the hint.
    Label1 = MakeLine(this, "Label1", 32, QStringLiteral("Tarvolin"), LineFont(32, Bold));
    // The nearest role to the system's hot-track colour, large text at 3:1 on any theme.
    ThemeColours::KeepReadable(Label1, QPalette::Link, QPalette::Window, ThemeColours::kReadableLarge);
    Label2 = MakeLine(this, "Label2", 96, QStringLiteral("Készítette: ") + kMakerName + QLatin1Char('.'),
                      LineFont(24, Bold | Italic));
    // The menu-highlight colour, likewise.
    ThemeColours::KeepReadable(Label2, QPalette::Highlight, QPalette::Window, ThemeColours::kReadableLarge);
    Label3 = MakeLine(this, "Label3", 160, kAddress, LineFont(21, Regular));
    Label4 = MakeLine(this, "Label4", 192, QStringLiteral("Tel.: ") + kPhone + QLatin1Char('.'), LineFont(21, Regular));
    Label5 = MakeLine<TLinkLabel>(this, "Label5", 218, QStringLiteral("E-mail: ") + kEmail, LineFont(21, Underline));
    Label6 = MakeLine<TLinkLabel>(this, "Label6", 274, kWeb1, LineFont(21, Underline));
    Label7 = MakeLine<TLinkLabel>(this, "Label7", 308, kWeb2, LineFont(21, Underline));
    Label8 = MakeLine<TLinkLabel>(this, "Label8", 342, kWeb3, LineFont(21, Underline));
    Label9 = MakeLine<TLinkLabel>(this, "Label9", 376, QStringLiteral("Android alkalmazások - Google Play "),
                                  LineFont(21, Underline));
    Label13 = MakeLine(this, "Label13", 424, kClosing, LineFont(21, Italic));
    SetColour(Label13, clPurple);

    for (QLabel *line : {Label3, Label4, Label5, Label6, Label7, Label8, Label9})
        SetColour(line, clTeal);
    for (QLabel *link : {Label5, Label6, Label7, Label8, Label9}) {
        link->setCursor(Qt::PointingHandCursor);
        Hints::SetHint(link, link == Label5 ? kMailHint : kWebHint, true);
        link->installEventFilter(this);
    }
}

void TAboutPage::Label5Click()
{
    OpenLink(QStringLiteral("mailto:") + kEmail);
}

void TAboutPage::Label6Click()
{
    OpenLink(kWeb1);
}

void TAboutPage::Label7Click()
{
    OpenLink(kWeb2);
}

void TAboutPage::Label8Click()
{
    OpenLink(kWeb3);
}

void TAboutPage::Label9Click()
{
    OpenLink(kStoreLink);
}

void TAboutPage::showEvent(QShowEvent *event)
{
    // Some Tahoma builds report an ascent that stops short of accented capitals
    // (the dots of "Ö"), and bold outlines rise a little higher still; push each
    // line down just enough to keep its own text's ink inside its box. Measured
    // when first shown, so that start-up loads none of these sizes.
    if (!m_linesFitted) {
        m_linesFitted = true;
        for (QLabel *line : {Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label13}) {
            const QFontMetricsF metrics(line->font());
            line->setContentsMargins(0, AppFont::AccentRise(metrics, metrics.tightBoundingRect(line->text())), 0, 0);
        }
    }
    QWidget::showEvent(event);
}

bool TAboutPage::eventFilter(QObject *watched, QEvent *event)
{
    // A click is a left press and a left release on the same line, anywhere in its box.
    auto *line = qobject_cast<QLabel *>(watched);
    if (event->type() == QEvent::MouseButtonPress) {
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_pressed = line;
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return QWidget::eventFilter(watched, event);
        const bool clicked = line && line == m_pressed && line->rect().contains(mouse->position().toPoint());
        m_pressed = nullptr;
        if (!clicked)
            return QWidget::eventFilter(watched, event);
        ClickLink(line);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool TAboutPage::ClickLink(const QLabel *line)
{
    if (line == Label5)
        Label5Click();
    else if (line == Label6)
        Label6Click();
    else if (line == Label7)
        Label7Click();
    else if (line == Label8)
        Label8Click();
    else if (line == Label9)
        Label9Click();
    else
        return false;
    return true;
}

#include "AboutPage.moc"
