// What a screen reader meets in each window, read through Qt's accessibility
// interface: every control's name, role and description, the navigator buttons
// named by their hints, the hit count named with its number, the about page's
// lines that are links, which open when pressed, the browse grid as a table of
// the whole list that reports every move of the current entry, the status bar's
// panels as texts that report their changes, the tab list of three tabs, the term
// box's text in one run, every step of the detail window's navigator told, and
// where the focus lands after Ctrl+Tab and Ctrl+Shift+Tab.
#include "AppFont.h"
#include "EntryGrid.h"
#include "EntryGridModel.h"
#include "EntryList.h"
#include "Form1.h"
#include "Form2.h"
#include "GlossaryStore.h"
#include "Startup.h"
#include "StatusBar.h"
#include "StoredText.h"
#include "support/ScratchDirectory.h"
#include "support/TestGlossary.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QUrl>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

#include <functional>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(QAccessible::Role)

namespace {

const QString kWebHint = u"Cím behívása Internet programba !"_s;

QAccessibleInterface *Accessible(QObject *object)
{
    return object ? QAccessible::queryAccessibleInterface(object) : nullptr;
}

// What the accessibility layer is told about the watched objects and their parts,
// one line an event: "Focus 3 T00012" for a cell (its row, its name), "Focus table"
// for the grid itself, "Reset" for a new list, "NameChanged 1 12:00:00" for a panel,
// "NameChanged Memo1 T00003" for another control (its object, its name). The item
// view's own notices about the rows in view are left out. For each cell that takes
// the focus, `described` holds what a screen reader reads after its name.
struct TEventLog {
    QList<const QObject *> watched;
    QStringList events;
    QStringList described;
};

TEventLog g_log;

void RecordEvent(QAccessibleEvent *event)
{
    QAccessibleInterface *iface = event->accessibleInterface();
    if (!iface)
        return;
    const bool part = !iface->object(); // a cell or a panel, named in its parent
    const QAccessibleInterface *owner = part ? iface->parent() : iface;
    if (!owner || !g_log.watched.contains(owner->object()))
        return;
    QString type;
    switch (event->type()) {
    case QAccessible::Focus:
        type = u"Focus"_s;
        break;
    case QAccessible::ActiveDescendantChanged:
        type = u"ActiveDescendant"_s;
        break;
    case QAccessible::NameChanged:
        type = u"NameChanged"_s;
        break;
    case QAccessible::TableModelChanged:
        if (static_cast<QAccessibleTableModelChangeEvent *>(event)->modelChangeType()
            == QAccessibleTableModelChangeEvent::ModelReset)
            g_log.events << u"Reset"_s;
        return;
    default:
        return;
    }
    if (!part) {
        g_log.events << (iface->role() == QAccessible::Table
                             ? type + u" table"_s
                             : u"%1 %2 %3"_s.arg(type, iface->object()->objectName(), iface->text(QAccessible::Name)));
        return;
    }
    if (event->type() == QAccessible::Focus)
        g_log.described << iface->text(QAccessible::Description);
    const int index =
        iface->tableCellInterface() ? iface->tableCellInterface()->rowIndex() : owner->indexOfChild(iface);
    g_log.events << u"%1 %2 %3"_s.arg(type).arg(index).arg(iface->text(QAccessible::Name));
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

public Q_SLOTS:
    // Where the about page's links go instead of a mail program or browser.
    void Open(const QUrl &url) { m_opened << url.toString(); }

private:
    std::optional<TScratchDirectory> m_dir;
    QByteArray m_fixture;
    // The stores outlive the windows over them.
    std::unique_ptr<TGlossaryStore> m_store;
    std::unique_ptr<TGlossaryStore> m_glossaryStore;
    std::unique_ptr<TForm1> m_form1;
    std::unique_ptr<TForm2> m_form2;
    // The delivered glossary, for the grid's walks through it.
    std::unique_ptr<TForm1> m_glossary;
    std::unique_ptr<TForm2> m_glossaryDetail;
    QStringList m_opened;

    TEntryGrid *Grid() { return m_glossary->findChild<TEntryGrid *>(u"DBGrid1"_s); }
    QAccessibleTableInterface *GridTable() { return Accessible(Grid())->tableInterface(); }

    // The full list, its first entry current, the grid holding the focus; nothing logged.
    void StartOnFullList()
    {
        m_glossary->findChild<QTabWidget *>(u"PageControl1"_s)->setCurrentIndex(0);
        m_glossary->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_glossary.get()));
        m_glossary->EntryList().ShowAll();
        Grid()->setFocus();
        QTRY_VERIFY(Grid()->hasFocus());
        QCoreApplication::processEvents(); // what the focus sends later
        g_log.watched = {Grid()};
        g_log.events.clear();
        g_log.described.clear();
    }

    // Moves the current entry the way a user does; the log holds what that move sent.
    void Act(const QString &action)
    {
        if (action == u"Down") {
            QTest::keyClick(Grid(), Qt::Key_Down);
        } else if (action == u"detail window step") {
            m_glossaryDetail->findChild<QAbstractButton *>(u"nbNext"_s)->click();
        } else {
            // On the search page, from the term box or the reset button, as a user clicks.
            m_glossary->findChild<QTabWidget *>(u"PageControl1"_s)->setCurrentIndex(1);
            auto *edit = m_glossary->findChild<QLineEdit *>(u"Edit1"_s);
            const bool reset = action == u"reset";
            auto *button = m_glossary->findChild<QPushButton *>(reset ? u"BitBtn2"_s : u"BitBtn1"_s);
            edit->setText(reset ? QString() : action.section(u' ', 1));
            (reset ? static_cast<QWidget *>(button) : edit)->setFocus();
            QCoreApplication::processEvents();
            g_log.events.clear();
            g_log.described.clear();
            button->click();
        }
    }

    // Back to the main window, as closing the detail window leaves it.
    void HideDetailWindow()
    {
        m_form2->hide();
        m_form1->EntryList().First();
        m_form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form1.get()));
    }

    QWidget *Window(const QString &name)
    {
        return name == u"Form1" ? static_cast<QWidget *>(m_form1.get()) : static_cast<QWidget *>(m_form2.get());
    }

    QWidget *Control(const QString &window, const QString &name)
    {
        QWidget *root = Window(window);
        return root->objectName() == name ? root : root->findChild<QWidget *>(name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppFont::Install();
        TStartup::Accessibility(); // as the program's start installs them
        m_dir.emplace();
        QVERIFY(m_dir->IsCurrent());
        m_fixture = TTestDatabase(NumberedRows(12)).Bytes();
        QVERIFY(!m_fixture.isEmpty());
        const QByteArray bytes = m_fixture;
        m_store = std::make_unique<TGlossaryStore>([bytes] { return std::optional<QByteArray>(bytes); });
        m_form1 = std::make_unique<TForm1>(*m_store);
        m_form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form1.get()));
        // Not a child of the main window here, so that each window has its own controls.
        m_form2 = std::make_unique<TForm2>(m_form1->EntryList());
        for (const char *scheme : {"mailto", "http", "https"})
            QDesktopServices::setUrlHandler(QLatin1StringView(scheme), this, "Open");

        // The embedded glossary, its working copy beside the other.
        m_glossaryStore = std::make_unique<TGlossaryStore>();
        m_glossary = std::make_unique<TForm1>(*m_glossaryStore);
        m_glossary->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_glossary.get()));
        m_glossaryDetail = std::make_unique<TForm2>(m_glossary->EntryList());

        // As when a screen reader listens: events are sent, and here they are logged.
        // The offscreen platform has no bridge that a listener could switch on; its
        // stand-in is switched on directly, as Qt's own accessibility tests do.
        QAccessible::installUpdateHandler(RecordEvent);
        QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
        QVERIFY(platform);
        platform->setActive(true);
        QVERIFY(QAccessible::isActive());
    }

    void cleanupTestCase()
    {
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
        QAccessible::installUpdateHandler(nullptr);
        m_glossaryDetail.reset();
        m_glossary->Store().Close();
        m_glossary->hide();
        m_glossary.reset();
        m_glossaryStore.reset();
        for (const char *scheme : {"mailto", "http", "https"})
            QDesktopServices::unsetUrlHandler(QLatin1StringView(scheme));
        m_form2.reset();
        m_form1->Store().Close();
        m_form1->hide();
        m_form1.reset();
        m_store.reset();
        m_dir.reset();
    }

    void controls_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("description");

        const auto row = [](const char *window, const char *object, const QString &name, QAccessible::Role role,
                            const QString &description = QString()) {
            QTest::addRow("%s %s", window, object)
                << QString::fromLatin1(window) << QString::fromLatin1(object) << name << role << description;
        };
        // The main window, its menu, pages and status bar.
        row("Form1", "Form1", u"Tarvolin:"_s, QAccessible::Window);
        row("Form1", "MainMenu1", u"Menü"_s, QAccessible::MenuBar);
        row("Form1", "PageControl1", u"Lapok"_s, QAccessible::Client);
        // Layout only, passed over: no "layered pane", no "frame".
        row("Form1", "qt_tabwidget_stackedwidget", QString(), QAccessible::Client);
        row("Form1", "ScrollLeftButton", u"Görgetés balra"_s, QAccessible::Button);
        row("Form1", "ScrollRightButton", u"Görgetés jobbra"_s, QAccessible::Button);
        // The browse page.
        row("Form1", "TabSheet1", u"Lexikon"_s, QAccessible::Client);
        row("Form1", "DBGrid1", u"Fogalmak"_s, QAccessible::Table, u"Dupla klikk: aktuális tétel megtekintése."_s);
        row("Form1", "DBMemo1", u"Leírás"_s, QAccessible::EditableText, u"Az aktuális fogalom leírása"_s);
        // The search page.
        row("Form1", "TabSheet2", u"Keresés"_s, QAccessible::Client);
        row("Form1", "Label10", u"Keresendő kifejezés:"_s, QAccessible::StaticText);
        row("Form1", "Edit1", u"Keresendő kifejezés"_s, QAccessible::EditableText,
            u"Ezt a szövegrészt keresi a program a fogalmakban és a leírásokban"_s);
        row("Form1", "BitBtn1", u"Keresés indítása"_s, QAccessible::Button,
            u"A keresendő kifejezést tartalmazó tételek listázása"_s);
        row("Form1", "Label11", u"Keresés eredménye /találat/:"_s, QAccessible::StaticText);
        row("Form1", "Label12", u"Találatok száma: 12"_s, QAccessible::StaticText,
            u"A legutóbbi keresés vagy alaphelyzet után listázott tételek száma"_s);
        row("Form1", "BitBtn2", u"Korábbi keresés törlése /alaphelyzet/"_s, QAccessible::Button,
            u"A teljes lista visszaállítása"_s);
        // The about page: plain lines are text, the link lines links described by their hints.
        row("Form1", "TabSheet3", u"Bemutatkozás"_s, QAccessible::Client);
        row("Form1", "Label1", u"Tarvolin"_s, QAccessible::StaticText);
        row("Form1", "Label4", u"Tel.: +36 (00) 555-0100."_s, QAccessible::StaticText);
        row("Form1", "Label5", u"E-mail: odon@tarvoly.example"_s, QAccessible::Link,
            u"E-mail küldése a készítőnek !"_s);
        row("Form1", "Label6", u"http://www.tarvoly.example/"_s, QAccessible::Link, kWebHint);
        row("Form1", "Label7", u"http://tarvolin.example/"_s, QAccessible::Link, kWebHint);
        row("Form1", "Label8", u"http://szoftver.tarvoly.example/"_s, QAccessible::Link, kWebHint);
        row("Form1", "Label9", u"Android alkalmazások - Google Play"_s, QAccessible::Link, kWebHint);
        row("Form1", "Label13", u"Jó munkát és kellemes böngészést kívánok!"_s, QAccessible::StaticText);
        // The detail window: the term is named by itself, the arrows by their hints.
        // The window and its description box carry the term too, for the title and where-am-I.
        row("Form2", "Form2", u" Találat: T00000"_s, QAccessible::Dialog);
        row("Form2", "Label1", u"T00000"_s, QAccessible::StaticText, u"Fogalom"_s);
        row("Form2", "Memo1", u"T00000"_s, QAccessible::EditableText, u"Az aktuális fogalom leírása"_s);
        row("Form2", "Panel1", QString(), QAccessible::Client);
        row("Form2", "Panel2", QString(), QAccessible::Client);
        row("Form2", "BitBtn1", u"Fotó"_s, QAccessible::Button);
        row("Form2", "BitBtn2", u"Felolvas"_s, QAccessible::Button);
        row("Form2", "DBNavigator1", u"Léptetés a tételek között"_s, QAccessible::Client);
        row("Form2", "nbFirst", u"Első rekord"_s, QAccessible::Button, u"Első rekord !"_s);
        row("Form2", "nbPrior", u"Előző rekord"_s, QAccessible::Button, u"Előző rekord !"_s);
        row("Form2", "nbNext", u"Következő rekord"_s, QAccessible::Button, u"Következő rekord !"_s);
        row("Form2", "nbLast", u"Utolsó rekord"_s, QAccessible::Button, u"Utolsó rekord !"_s);
    }

    void controls()
    {
        QFETCH(QString, window);
        QFETCH(QString, object);
        QWidget *control = Control(window, object);
        QVERIFY(control);
        QAccessibleInterface *iface = Accessible(control);
        QVERIFY(iface && iface->isValid());
        QTEST(iface->text(QAccessible::Name), "name");
        QTEST(iface->role(), "role");
        QTEST(iface->text(QAccessible::Description), "description");
    }

    // Nothing a screen reader meets in a window, walking its accessibility
    // tree, is left without a name, whatever control is added later.
    void everyControlIsNamed_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("deepest"); // proof that the walk got to the bottom
        QTest::newRow("main window") << u"Form1"_s << u"Label9"_s;
        QTest::newRow("detail window") << u"Form2"_s << u"nbLast"_s;
    }

    void everyControlIsNamed()
    {
        QFETCH(QString, window);
        QWidget *root = Window(window);
        root->show(); // hidden windows have hidden trees
        QVERIFY(QTest::qWaitForWindowExposed(root));
        QFETCH(QString, deepest);
        QStringList unnamed;
        QStringList met;
        std::function<void(QAccessibleInterface *, const QString &)> walk = [&](QAccessibleInterface *node,
                                                                                const QString &path) {
            if (!node || node->state().invisible)
                return;
            // What a screen reader names; the status bar it calls by its role alone.
            static const QList<QAccessible::Role> named = {
                QAccessible::Window,   QAccessible::Dialog, QAccessible::MenuBar,    QAccessible::MenuItem,
                QAccessible::PageTab,  QAccessible::Table,  QAccessible::StaticText, QAccessible::EditableText,
                QAccessible::Button,   QAccessible::Link,   QAccessible::CheckBox,   QAccessible::RadioButton,
                QAccessible::ComboBox, QAccessible::List};
            const QString here = path + u'/' + (node->object() ? node->object()->objectName() : QString()) + u':'
                                 + QString::number(node->role());
            if (named.contains(node->role())) {
                met << (node->object() ? node->object()->objectName() : QString());
                if (node->text(QAccessible::Name).trimmed().isEmpty())
                    unnamed << here;
            }
            if (node->role() == QAccessible::Table || node->role() == QAccessible::EditableText
                || node->role() == QAccessible::StatusBar)
                return; // their children are the content, not controls
            for (int i = 0; i < node->childCount(); ++i)
                walk(node->child(i), here);
        };
        // Only the page on show is in the tree: walk it with each page on show.
        auto *pages = root->findChild<QTabWidget *>(u"PageControl1"_s);
        for (int page = 0; page < (pages ? pages->count() : 1); ++page) {
            if (pages)
                pages->setCurrentIndex(page);
            walk(Accessible(root), QString());
        }
        if (pages)
            pages->setCurrentIndex(0);
        else
            root->hide();
        QVERIFY2(met.contains(deepest), qPrintable(met.join(u", ")));
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", ")));
    }

    // Coming back to the term box, a screen reader reads its text run by run of
    // attributes, and the selection Tab makes: both are the whole term, last letter included.
    void searchFieldIsReadWhole_data()
    {
        QTest::addColumn<QString>("term");
        QTest::newRow("ascii") << u"cpu"_s;
        QTest::newRow("accented") << u"tűzfal"_s;
        QTest::newRow("one letter") << u"a"_s;
    }

    void searchFieldIsReadWhole()
    {
        QFETCH(QString, term);
        m_form1->findChild<QTabWidget *>(u"PageControl1"_s)->setCurrentIndex(1);
        m_form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form1.get()));
        auto *edit = m_form1->findChild<QLineEdit *>(u"Edit1"_s);
        edit->setText(term);
        m_form1->findChild<QPushButton *>(u"BitBtn1"_s)->setFocus();
        QTRY_VERIFY(!edit->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTRY_VERIFY(edit->hasFocus());

        QAccessibleTextInterface *text = Accessible(edit)->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), int(term.size()));
        QCOMPARE(text->text(0, text->characterCount()), term);
        QCOMPARE(Accessible(edit)->text(QAccessible::Value), term);
        for (int offset = 0; offset < term.size(); ++offset) {
            int start = -1;
            int end = -1;
            text->attributes(offset, &start, &end);
            QCOMPARE(start, 0);
            QCOMPARE(end, int(term.size()));
        }
        QCOMPARE(text->selectionCount(), 1);
        int start = -1;
        int end = -1;
        text->selection(0, &start, &end);
        QCOMPARE(text->text(start, end), term);
        // Where a letter is drawn is where the box puts the caret before it.
        const QRect last = text->characterRect(int(term.size()) - 1);
        QVERIFY(!last.isEmpty());
        QCOMPARE(text->offsetAtPoint(QPoint(last.left() + 1, last.center().y())), int(term.size()) - 1);

        edit->clear();
        m_form1->findChild<QTabWidget *>(u"PageControl1"_s)->setCurrentIndex(0);
    }

    // Ctrl+Tab and Ctrl+Shift+Tab show the next and the previous page, and the focus
    // goes to the new page's first control; where a page has none (the about page),
    // to the tab list, which names the page, and not to the page's bare container.
    void pageKeysLandOnAControl_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("back");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("focus");
        QTest::newRow("Ctrl+Tab from the grid") << 0 << false << 1 << u"Edit1"_s;
        QTest::newRow("Ctrl+Shift+Tab from the grid") << 0 << true << 2 << u"PageControl1/tabs"_s;
        QTest::newRow("Ctrl+Tab from the term box") << 1 << false << 2 << u"PageControl1/tabs"_s;
        QTest::newRow("Ctrl+Shift+Tab from the term box") << 1 << true << 0 << u"DBGrid1"_s;
        QTest::newRow("Ctrl+Tab from the tab list") << 2 << false << 0 << u"PageControl1/tabs"_s;
    }

    void pageKeysLandOnAControl()
    {
        QFETCH(int, page);
        QFETCH(bool, back);
        QFETCH(int, shown);
        QFETCH(QString, focus);
        auto *pages = m_form1->findChild<QTabWidget *>(u"PageControl1"_s);
        pages->setCurrentIndex(page);
        m_form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form1.get()));
        const auto named = [&](const QString &name) -> QWidget * {
            return name == u"PageControl1/tabs" ? pages->tabBar() : m_form1->findChild<QWidget *>(name);
        };
        QWidget *from = named(page == 0 ? u"DBGrid1"_s : page == 1 ? u"Edit1"_s : u"PageControl1/tabs"_s);
        from->setFocus();
        QTRY_VERIFY(from->hasFocus());
        QTest::keyClick(from, back ? Qt::Key_Backtab : Qt::Key_Tab,
                        back ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
        QCOMPARE(pages->currentIndex(), shown);
        QTRY_COMPARE(QApplication::focusWidget(), named(focus));
        pages->setCurrentIndex(0);
    }

    // The tab list holds the three tabs and nothing else (the bar's scroll arrows,
    // never shown, are no tabs): the third is the last of three. A tab is named by its
    // caption and selected with its page; pressed, it shows its page; while the list
    // has the focus, a new page is told as its tab taking it.
    void tabListHoldsItsTabsOnly()
    {
        auto *pages = m_form1->findChild<QTabWidget *>(u"PageControl1"_s);
        QAccessibleInterface *list = Accessible(pages->tabBar());
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::PageTabList);
        const QStringList captions = {u"Lexikon"_s, u"Keresés"_s, u"Bemutatkozás"_s};
        QCOMPARE(list->childCount(), captions.size());
        QVERIFY(!list->child(int(captions.size())));
        for (int i = 0; i < captions.size(); ++i) {
            QAccessibleInterface *tab = list->child(i);
            QVERIFY(tab && tab->isValid());
            QCOMPARE(tab->role(), QAccessible::PageTab);
            QCOMPARE(tab->text(QAccessible::Name), captions.at(i));
            QCOMPARE(tab->parent(), list);
            QCOMPARE(list->indexOfChild(tab), i);
            QCOMPARE(bool(tab->state().selected), i == pages->currentIndex());
            const QPoint centre = tab->rect().center();
            QCOMPARE(list->childAt(centre.x(), centre.y()), tab);
        }

        m_form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form1.get()));
        pages->tabBar()->setFocus();
        QTRY_VERIFY(pages->tabBar()->hasFocus());
        QCOMPARE(list->focusChild(), list->child(0));
        g_log.watched = {pages->tabBar()};
        g_log.events.clear();
        list->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(pages->currentIndex(), 2);
        QCOMPARE(g_log.events, QStringList{u"Focus 2 Bemutatkozás"_s});
        QCOMPARE(list->text(QAccessible::Name), u"Bemutatkozás"_s); // the list is named by the page on show
        QVERIFY(list->child(2)->state().selected);
        QVERIFY(list->child(2)->state().focused);
        QVERIFY(!list->child(0)->state().selected);
        g_log.watched.clear();
        pages->setCurrentIndex(0);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
        // The tab on show is the list's one selected child: a screen reader that finds the
        // focus on the list takes it as that tab's. Selecting another shows its page.
        QAccessibleSelectionInterface *selection = list->selectionInterface();
        QVERIFY(selection);
        QCOMPARE(selection->selectedItemCount(), 1);
        QCOMPARE(selection->selectedItems(), QList<QAccessibleInterface *>{list->child(0)});
        QVERIFY(selection->select(list->child(1)));
        QCOMPARE(pages->currentIndex(), 1);
        QCOMPARE(selection->selectedItems(), QList<QAccessibleInterface *>{list->child(1)});
        QVERIFY(!selection->unselect(list->child(1)));
        QVERIFY(!selection->clear());
        QCOMPARE(pages->currentIndex(), 1);
        pages->setCurrentIndex(0);
#endif
    }

    // The status bar's panels are painted, yet each is a text of its own, named by
    // what it shows, which tells of a new text only while the window is shown.
    void statusBarPanelsAreTexts_data()
    {
        QTest::addColumn<int>("panel");
        QTest::addColumn<bool>("shown");
        QTest::newRow("hint") << int(TForm1::kHintPanel) << true;
        QTest::newRow("clock") << int(TForm1::kClockPanel) << true;
        QTest::newRow("hint, window hidden") << int(TForm1::kHintPanel) << false;
        QTest::newRow("clock, window hidden") << int(TForm1::kClockPanel) << false;
    }

    void statusBarPanelsAreTexts()
    {
        QFETCH(int, panel);
        QFETCH(bool, shown);
        auto *bar = m_form1->findChild<TStatusBar *>(u"StatusBar1"_s);
        QAccessibleInterface *iface = Accessible(bar);
        QVERIFY(iface);
        // Its role's word is all a screen reader needs to say; a name of the same word was said twice.
        QCOMPARE(iface->text(QAccessible::Name), QString());
        QCOMPARE(iface->role(), QAccessible::StatusBar);
        QCOMPARE(iface->childCount(), 2);
        QAccessibleInterface *text = iface->child(panel);
        QVERIFY(text && text->isValid());
        QCOMPARE(text->role(), QAccessible::StaticText);
        QCOMPARE(iface->indexOfChild(text), panel);

        bar->SetPanelText(panel, QString());
        if (!shown)
            m_form1->hide();
        g_log.watched = {bar};
        g_log.events.clear();
        if (panel == TForm1::kClockPanel)
            m_form1->Timer1Timer(); // a tick; no event loop runs until the log is read
        else
            bar->SetPanelText(panel, u"Névjegy !"_s);
        const QString now = bar->PanelText(panel);
        QVERIFY(!now.isEmpty());
        QCOMPARE(text->text(QAccessible::Name), now);
        const QStringList told = {u"NameChanged %1 %2"_s.arg(panel).arg(now)};
        QCOMPARE(g_log.events, shown ? told : QStringList());
        bar->SetPanelText(panel, now); // the same text again: nothing new to tell
        QCOMPARE(g_log.events, shown ? told : QStringList());

        g_log.watched.clear();
        bar->SetPanelText(TForm1::kHintPanel, QString());
        if (!shown) {
            m_form1->show();
            QVERIFY(QTest::qWaitForWindowExposed(m_form1.get()));
        }
    }

    // The grid is a table of the whole list, with one column, "Cím"; the current
    // entry's row is selected and its cell, named by the term, has the focus. Every
    // move of the current entry while the grid has the focus is told for the new
    // cell, after the news of a new list when there is one.
    void gridFollowsTheCurrentEntry_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("current"); // the entry, from 0; -1 for none
        QTest::addColumn<bool>("newList");
        QTest::newRow("key") << u"Down"_s << 726 << 1 << false;
        QTest::newRow("detail window") << u"detail window step"_s << 726 << 1 << false;
        QTest::newRow("search, 20 hits") << u"search cpu"_s << 20 << 0 << true;
        QTest::newRow("search, no hits") << u"search qxz"_s << 0 << -1 << true;
        QTest::newRow("reset") << u"reset"_s << 726 << 0 << true;
    }

    void gridFollowsTheCurrentEntry()
    {
        QFETCH(QString, action);
        QFETCH(int, rows);
        QFETCH(int, current);
        QFETCH(bool, newList);
        StartOnFullList();
        if (action == u"reset")
            m_glossary->EntryList().Search(u"cpu"_s); // something to reset from
        g_log.events.clear();
        g_log.described.clear();
        Act(action);

        const TEntryList &list = m_glossary->EntryList();
        QCOMPARE(list.RecordCount(), rows);
        const QString term = current >= 0 ? list.Current()->KIF : QString();
        QStringList expected;
        if (newList) // closed, opened, and the grid has the focus again
            expected << u"Reset"_s << u"Reset"_s << u"Focus table"_s;
        if (current >= 0)
            expected << u"Focus %1 %2"_s.arg(current).arg(term) << u"ActiveDescendant %1 %2"_s.arg(current).arg(term);
        QTRY_COMPARE(g_log.events, expected);
        QVERIFY(Grid()->hasFocus());
        // The cell that took the focus is described by its entry's description, read after the term.
        QCOMPARE(g_log.described,
                 current >= 0 ? QStringList{StoredText::Shown(list.Current()->LEIRAS)} : QStringList{});

        QAccessibleTableInterface *table = GridTable();
        QVERIFY(table);
        QCOMPARE(table->rowCount(), rows);
        QCOMPARE(table->columnCount(), 1);
        QCOMPARE(table->columnDescription(0), u"Cím"_s);
        QAccessibleInterface *grid = Accessible(Grid());
        QCOMPARE(grid->childCount(), 1 + rows);
        QCOMPARE(grid->child(0)->role(), QAccessible::ColumnHeader);
        QCOMPARE(grid->child(0)->text(QAccessible::Name), u"Cím"_s);
        QCOMPARE(table->selectedRows(), current >= 0 ? QList<int>{current} : QList<int>{});
        QAccessibleInterface *cell = grid->focusChild();
        if (current < 0) {
            QVERIFY(!cell);
            QVERIFY(table->selectedCells().isEmpty());
            return;
        }
        QVERIFY(cell);
        QCOMPARE(cell->role(), QAccessible::Cell);
        QCOMPARE(cell->text(QAccessible::Name), term);
        QCOMPARE(cell->tableCellInterface()->rowIndex(), current);
        QCOMPARE(table->cellAt(current, 0), cell);
        QCOMPARE(table->selectedCells(), QList<QAccessibleInterface *>{cell});
        QCOMPARE(grid->indexOfChild(cell), 1 + current);
        QVERIFY(cell->state().selected);
        QVERIFY(cell->state().focused);
        QVERIFY(!cell->state().offscreen);
        // Where the cell is on screen is where the grid draws the current row.
        const QPoint centre = cell->rect().center();
        QCOMPARE(grid->childAt(centre.x(), centre.y()), cell);
        const QModelIndex shown = Grid()->indexAt(Grid()->viewport()->mapFromGlobal(centre));
        QCOMPARE(shown.row(), Grid()->Rows().CurrentRow());
        QCOMPARE(shown.data().toString(), term);
    }

    // Without the focus the grid keeps the current entry up to date, but claims no focus.
    void gridMovedElsewhereClaimsNoFocus()
    {
        StartOnFullList();
        m_glossary->findChild<QTabWidget *>(u"PageControl1"_s)->setCurrentIndex(1);
        m_glossary->findChild<QLineEdit *>(u"Edit1"_s)->setFocus();
        QTRY_VERIFY(!Grid()->hasFocus());
        g_log.events.clear();
        m_glossaryDetail->findChild<QAbstractButton *>(u"nbNext"_s)->click();
        QCoreApplication::processEvents();
        QCOMPARE(g_log.events, QStringList());
        QCOMPARE(GridTable()->selectedRows(), QList<int>{1});
        QVERIFY(!Accessible(Grid())->focusChild());
        QVERIFY(!GridTable()->cellAt(1, 0)->state().focused);
    }

    // What leaves the current entry where it is (an edit begun and cancelled, the
    // grid's rows laid out anew) tells nothing: a screen reader does not repeat the term.
    void gridStayingOnItsEntryTellsNothing()
    {
        StartOnFullList();
        TEntryList &list = m_glossary->EntryList();
        list.Edit();
        list.Cancel();
        Grid()->resize(Grid()->width(), Grid()->height() - 40);
        Grid()->resize(Grid()->width(), Grid()->height() + 40);
        QCoreApplication::processEvents();
        QCOMPARE(g_log.events, QStringList());
        QVERIFY(Grid()->hasFocus());
    }

    // A cell far below the window is read when asked, through the list, which then
    // holds that row; moved there, the grid shows the same term in its current row.
    void cellsOutsideTheWindowAreReadOnRequest()
    {
        StartOnFullList();
        TEntryList &list = m_glossary->EntryList();
        const int far = 700;
        QVERIFY(list.FetchedCount() < far); // the grid read only what it shows
        QAccessibleInterface *cell = GridTable()->cellAt(far, 0);
        QVERIFY(cell && cell->isValid());
        QVERIFY(cell->state().offscreen);
        QVERIFY(!cell->state().selected);
        QVERIFY(cell->rect().isEmpty());
        const QString term = cell->text(QAccessible::Name);
        QVERIFY(!term.isEmpty());
        QVERIFY(list.FetchedCount() > far);
        QVERIFY(!GridTable()->cellAt(726, 0)); // past the last entry

        list.SetRecNo(far + 1);
        QCOMPARE(Grid()->Rows().index(Grid()->Rows().CurrentRow(), 0).data().toString(), term);
        QCOMPARE(GridTable()->cellAt(far, 0), cell);
        QVERIFY(cell->state().selected);
        QVERIFY(!cell->state().offscreen);
        QCOMPARE(g_log.events,
                 QStringList({u"Focus %1 %2"_s.arg(far).arg(term), u"ActiveDescendant %1 %2"_s.arg(far).arg(term)}));
    }

    void hitCountIsNamedWithTheNewCount()
    {
        auto *edit = m_form1->findChild<QLineEdit *>(u"Edit1"_s);
        edit->setText(u"T0001"_s);
        m_form1->findChild<QPushButton *>(u"BitBtn1"_s)->click();
        QCOMPARE(Accessible(m_form1->findChild<QLabel *>(u"Label12"_s))->text(QAccessible::Name),
                 u"Találatok száma: 2"_s);
        m_form1->findChild<QPushButton *>(u"BitBtn2"_s)->click();
        QCOMPARE(Accessible(m_form1->findChild<QLabel *>(u"Label12"_s))->text(QAccessible::Name),
                 u"Találatok száma: 12"_s);
    }

    // A screen reader's press opens the link as a click does; plain lines offer no action.
    void linksOpenWhenPressed_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("link");
        QTest::newRow("e-mail") << u"Label5"_s << u"mailto:odon@tarvoly.example"_s;
        QTest::newRow("web") << u"Label7"_s << u"http://tarvolin.example/"_s;
        QTest::newRow("app store")
            << u"Label9"_s << QUrl(u"https://play.google.com/store/apps/developer?id=Tarvoly+Ödön"_s).toString();
        QTest::newRow("telephone, no link") << u"Label4"_s << QString();
    }

    void linksOpenWhenPressed()
    {
        QFETCH(QString, object);
        QFETCH(QString, link);
        QAccessibleInterface *iface = Accessible(m_form1->findChild<QLabel *>(object));
        QVERIFY(iface);
        QAccessibleActionInterface *actions = iface->actionInterface();
        m_opened.clear();
        if (link.isEmpty()) {
            QVERIFY(!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
            return;
        }
        QVERIFY(actions);
        QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        QVERIFY(iface->state().linked);
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(m_opened, QStringList{link});
    }

    // A step of the detail window's navigator, pressed as a screen reader presses
    // it, renames the window and its description box by the new term; the box, which
    // keeps the focus, is then reported as a new object taking it, since a screen
    // reader speaks what newly takes the focus (and Qt reports new names without them).
    // The first and last buttons, whose jumps the list reports as a change of the
    // whole list rather than a step, are heard alike.
    void detailWindowStepTellsTheNewTerm_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("next") << u"nbNext"_s << 1 << 2;
        QTest::newRow("prior") << u"nbPrior"_s << 5 << 4;
        QTest::newRow("last") << u"nbLast"_s << 1 << 12;
        QTest::newRow("first") << u"nbFirst"_s << 5 << 1;
    }

    void detailWindowStepTellsTheNewTerm()
    {
        QFETCH(QString, button);
        QFETCH(int, from);
        QFETCH(int, to);
        TEntryList &list = m_form1->EntryList();
        list.SetRecNo(from);
        m_form2->show();
        m_form2->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form2.get()));
        QWidget *memo = Control(u"Form2"_s, u"Memo1"_s);
        QTRY_VERIFY(memo->hasFocus());
        const QAccessible::Id before = QAccessible::uniqueId(Accessible(memo));
        g_log.watched = {m_form2.get(), memo};
        g_log.events.clear();

        QAccessibleActionInterface *press = Accessible(Control(u"Form2"_s, button))->actionInterface();
        QVERIFY(press);
        press->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(list.RecNo(), to);
        const QString term = list.Current()->KIF;
        QCOMPARE(g_log.events, QStringList({u"NameChanged Form2  Találat: %1"_s.arg(term),
                                            u"NameChanged Memo1 %1"_s.arg(term), u"Focus Memo1 %1"_s.arg(term)}));
        QCOMPARE(Accessible(memo)->text(QAccessible::Name), term);
        QVERIFY(QAccessible::uniqueId(Accessible(memo)) != before);
        QVERIFY(memo->hasFocus());

        HideDetailWindow();
    }

    // A description set but not yet written is posted when the list moves on; the
    // post itself, on the entry already on show, tells nothing: the step is heard once.
    void detailWindowStepAfterAnEditIsHeardOnce()
    {
        TEntryList &list = m_form1->EntryList();
        list.First();
        list.Edit();
        list.SetDescription(list.Current()->LEIRAS); // posted, and the fixture stays as it was
        m_form2->show();
        m_form2->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form2.get()));
        QWidget *memo = Control(u"Form2"_s, u"Memo1"_s);
        QTRY_VERIFY(memo->hasFocus());
        g_log.watched = {memo};
        g_log.events.clear();
        Accessible(Control(u"Form2"_s, u"nbLast"_s))
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(list.RecNo(), 12);
        const QString term = list.Current()->KIF;
        QCOMPARE(g_log.events.filter(u"Focus"_s), QStringList{u"Focus Memo1 %1"_s.arg(term)});
        HideDetailWindow();
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
