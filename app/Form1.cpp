#include "Form1.h"

#include "AboutPage.h"
#include "AppFont.h"
#include "BrowsePage.h"
#include "Dialogs.h"
#include "GlossaryStore.h"
#include "HintTracker.h"
#include "Hints.h"
#include "SearchPage.h"
#include "StatusBar.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <exception>

namespace {

const QString kExitPrompt = QStringLiteral("Program használatásan befejezése ?");
const QString kExitCaption = QStringLiteral("Figyelem:");
const QString kExitQuestion = QStringLiteral("Biztosan be kívánja fejezni a program használatát ?");

constexpr int kStatusBarHeight = 19;
constexpr int kHintPanelWidth = 500;
constexpr int kClockPanelWidth = 200;
constexpr int kClockIntervalMs = 1000;
const QRect kPageControlGeometry(8, 8, 681, 514);

bool IsAccessKeyCandidate(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Marks the access keys of one menu level: each caption takes its first letter
// A-Z or digit that no earlier caption of the level has taken, whatever the case.
QStringList WithAccessKeys(const QStringList &captions)
{
    QString taken;
    QStringList marked;
    for (const QString &caption : captions) {
        QString text;
        bool found = false;
        for (const QChar c : caption) {
            const QChar key = c.toUpper();
            if (!found && IsAccessKeyCandidate(key) && !taken.contains(key)) {
                taken += key;
                text += QLatin1Char('&');
                found = true;
            }
            text += c;
            if (c == u'&')
                text += c; // a literal ampersand, not a mark
        }
        marked << text;
    }
    return marked;
}

// The locale's long time format without its time zone, which a desktop clock
// does not show.
QString LongTimeFormat(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't') {
            while (!result.isEmpty() && result.back().isSpace())
                result.chop(1);
            continue;
        }
        result += c;
    }
    return result.trimmed();
}

} // namespace

TForm1::TForm1(TGlossaryStore &store, QWidget *parent) : QMainWindow(parent), m_store(store)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tarvolin:"));
    // Fixed border: the system menu, minimise and close, nothing that resizes.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    new THintTracker([this](const QString &hint) { SetHintPanel(hint); }, this);
    CreateMenu();
    CreatePages();
    CreateStatusBar();

    FixClientArea();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kClockIntervalMs);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    Timer1->start();
}

TForm1::~TForm1()
{
    // The store lives on, and its list must not call a cursor that is gone.
    EntryList().SetBusyIndicator(nullptr);
}

TEntryList &TForm1::EntryList()
{
    return m_store.EntryList();
}

void TForm1::SetDetailWindow(TForm2 *form2)
{
    TabSheet1->SetDetailWindow(form2);
}

void TForm1::CreateMenu()
{
    QMenuBar *MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    MainMenu1->setAccessibleName(QStringLiteral("Menü"));

    const QStringList top = WithAccessKeys({QStringLiteral("Lehetőségek")});
    Lehetsgek1 = MainMenu1->addMenu(top.at(0));
    Lehetsgek1->setObjectName(QStringLiteral("Lehetsgek1"));
    Lehetsgek1->menuAction()->setObjectName(QStringLiteral("Lehetsgek1"));
    Hints::SetHint(Lehetsgek1->menuAction(), QStringLiteral("Kérem válasszon !"));

    const QStringList items = WithAccessKeys({QStringLiteral("Lexikon"), QStringLiteral("Keresés"),
                                              QStringLiteral("Bemutatkozás"), QStringLiteral("Kilépés")});
    const auto addItem = [this](const char *name, const QString &caption, const QString &hint) {
        QAction *action = Lehetsgek1->addAction(caption);
        action->setObjectName(QLatin1StringView(name));
        Hints::SetHint(action, hint);
        return action;
    };
    Lexikon1 = addItem("Lexikon1", items.at(0), QStringLiteral("Adatok megtekintése !"));
    Keress1 = addItem("Keress1", items.at(1), QStringLiteral("Adatok keresése !"));
    Bemutatkozs1 = addItem("Bemutatkozs1", items.at(2), QStringLiteral("Névjegy !"));
    N1 = Lehetsgek1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    Kilps1 = addItem("Kilps1", items.at(3), QStringLiteral("Program hasznáéatának befejezése !"));

    connect(Lexikon1, &QAction::triggered, this, &TForm1::Lexikon1Click);
    connect(Keress1, &QAction::triggered, this, &TForm1::Keress1Click);
    connect(Bemutatkozs1, &QAction::triggered, this, &TForm1::Bemutatkozs1Click);
    connect(Kilps1, &QAction::triggered, this, &TForm1::Kilps1Click);
}

void TForm1::CreatePages()
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client);

    PageControl1 = new QTabWidget(client);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(kPageControlGeometry);
    PageControl1->setAccessibleName(QStringLiteral("Lapok"));
    // The tab bar's scroll arrows come with English names that Qt's Hungarian translation lacks.
    // Found by the names Qt gives them: their arrows are set only when the bar is laid out.
    const auto arrow = [this](const char *name) {
        return PageControl1->tabBar()->findChild<QToolButton *>(QLatin1StringView(name), Qt::FindDirectChildrenOnly);
    };
    if (QToolButton *left = arrow("ScrollLeftButton"))
        left->setAccessibleName(QStringLiteral("Görgetés balra"));
    if (QToolButton *right = arrow("ScrollRightButton"))
        right->setAccessibleName(QStringLiteral("Görgetés jobbra"));

    TabSheet1 = new TBrowsePage(EntryList(), PageControl1);
    TabSheet2 = new TSearchPage(EntryList(), PageControl1);
    TabSheet3 = new TAboutPage(PageControl1);

    PageControl1->addTab(TabSheet1, QStringLiteral("Lexikon"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Keresés"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Bemutatkozás"));
    PageControl1->setCurrentIndex(0);

    connect(TabSheet2, &TSearchPage::browsePageRequested, this, [this] { PageControl1->setCurrentIndex(0); });
    // Shown in place of the page that held the focus, a page with no control that
    // takes it (the about page) gets the focus itself, where a screen reader has
    // nothing to say and Tab leads nowhere; the tab list, which names it, takes it instead.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (QWidget *page = PageControl1->widget(index); page && focusWidget() == page)
            PageControl1->tabBar()->setFocus(Qt::OtherFocusReason);
    });
}

void TForm1::CreateStatusBar()
{
    StatusBar1 = new TStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    // No name of its own: a screen reader says its role, "állapotsor", and a name of
    // the same word would be said twice.
    StatusBar1->setFont(AppFont::TooltipFont());
    StatusBar1->setFixedHeight(kStatusBarHeight);
    StatusBar1->AddPanel(kHintPanelWidth, Qt::AlignLeft);
    StatusBar1->AddPanel(kClockPanelWidth, Qt::AlignHCenter);
    setStatusBar(StatusBar1);
}

void TForm1::FixClientArea()
{
    // The menu bar's height is known only once its style and font are applied.
    menuBar()->ensurePolished();
    const int menuHeight = menuBar()->heightForWidth(kClientWidth);
    setFixedSize(kClientWidth, (menuHeight > 0 ? menuHeight : menuBar()->sizeHint().height()) + kClientHeight);
}

void TForm1::setVisible(bool visible)
{
    if (visible && !m_shown) {
        m_shown = true;
        if (!FormShow())
            return; // the window never appears; the application ends
        // From here on the list's work shows the wait cursor. The start-up query
        // ran before anything was on screen, where that cursor would show nowhere.
        EntryList().SetBusyIndicator(&m_busyCursor);
        FixClientArea();
        CentreOnScreen();
    }
    QMainWindow::setVisible(visible);
}

void TForm1::CentreOnScreen()
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    move(WindowPlacement::Centred(screen->availableGeometry(), frameGeometry().size()));
}

bool TForm1::FormShow()
{
    const std::optional<QString> failure = m_store.Open();
    if (failure) {
        // No parent: the main window is not on screen, so the box centres on the screen.
        Dialogs::ShowMessage(nullptr, *failure);
        Terminate(1); // so that scripts and launchers can tell it from a normal end
        return false;
    }
    Dialogs::Guarded(this, [this] {
        InitSearchTab();
        PageControl1->setCurrentIndex(0);
    });
    return true;
}

void TForm1::InitSearchTab()
{
    TabSheet2->InitSearchTab();
}

void TForm1::Lexikon1Click()
{
    PageControl1->setCurrentIndex(0);
}

void TForm1::Keress1Click()
{
    PageControl1->setCurrentIndex(1);
}

void TForm1::Bemutatkozs1Click()
{
    PageControl1->setCurrentIndex(2);
}

bool TForm1::ConfirmExit()
{
    SetHintPanel(kExitPrompt);
    return Dialogs::AskYesNo(this, kExitCaption, kExitQuestion);
}

void TForm1::CloseStore(bool askedByUser)
{
    const std::optional<QString> stays = m_store.Close();
    if (!stays)
        return;
    // The program's only file outlives it: say where, so that it can be removed by hand.
    if (askedByUser) {
        Dialogs::ShowMessage(this, StoreMessages::kStays + QLatin1Char('\n') + *stays);
    } else {
        const QByteArray line = "tarvolin: " + StoreMessages::kStays.toLocal8Bit() + ' ' + QFile::encodeName(*stays);
        std::fprintf(stderr, "%s\n", line.constData());
    }
}

void TForm1::Kilps1Click()
{
    Dialogs::Guarded(this, [this] {
        if (ConfirmExit()) {
            CloseStore(true);
            Terminate();
        }
        SetHintPanel(QString());
    });
}

void TForm1::closeEvent(QCloseEvent *event)
{
    FormClose(event);
}

void TForm1::FormClose(QCloseEvent *event)
{
    if (m_terminated) {
        event->accept(); // the end is already decided; nothing more to ask
        return;
    }
    if (!ConfirmExit()) {
        event->ignore(); // the prompt stays in the hint panel until the hint changes
        return;
    }
    SetHintPanel(QString());
    Dialogs::Guarded(this, [this] { CloseStore(true); });
    event->accept();
    Terminate();
}

void TForm1::EndSession()
{
    if (m_terminated)
        return; // already on its way out, the store closed if it was to be
    SetHintPanel(QString());
    try {
        CloseStore(false); // no one may be there to answer a box
    } catch (const std::exception &) {
        // Shutdown ignores failures: a working copy that cannot be deleted stays.
    }
    Terminate();
}

void TForm1::Terminate(int exitCode)
{
    m_terminated = true;
    m_exitCode = exitCode;
    // Inside the message loop this ends it once the handler returns; before the
    // loop runs, main() sees Terminated() and does not start it. exit(), not
    // quit(): quit() would first ask every window to close, and ask again.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(exitCode);
}

void TForm1::SetHintPanel(const QString &text)
{
    if (StatusBar1) // hints may move while the window is still being built
        StatusBar1->SetPanelText(kHintPanel, text);
}

QString TForm1::ClockText(const QDateTime &now, const QLocale &locale)
{
    const QString date = locale.toString(now.date(), QLocale::ShortFormat);
    if (now.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + locale.toString(now.time(), LongTimeFormat(locale));
}

void TForm1::Timer1Timer()
{
    StatusBar1->SetPanelText(kClockPanel, ClockText(QDateTime::currentDateTime(), QLocale()));
}
