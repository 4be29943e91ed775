// The main window: start-up and its failures, both exits, the hint and clock
// panels, the frame's geometry and the menu.
#include "AppFont.h"
#include "Dialogs.h"
#include "EntryList.h"
#include "Form1.h"
#include "GlossaryStore.h"
#include "Hints.h"
#include "ScreenCursor.h"
#include "StatusBar.h"
#include "support/ScratchDirectory.h"
#include "support/TestGlossary.h"
#include "support/TestStore.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <optional>
#include <sys/mount.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString kPrompt = u"Program használatásan befejezése ?"_s;
const QString kQuestion = u"Biztosan be kívánja fejezni a program használatát ?"_s;

// Answers each message box as it comes - Yes as Enter would, so Yes must be the
// default, No as queued - and records what the box and the hint panel said.
class TBoxAnswerer {
public:
    struct TSeen {
        QString caption;
        QString text;
        QString hintPanel;
    };

    // Ok is handled like Yes: nothing is queued, so the box gets its default answer. Without a
    // status bar the recorded hint text is empty.
    TBoxAnswerer(QMessageBox::StandardButton answer, TStatusBar *statusBar = nullptr) : m_statusBar(statusBar)
    {
        if (answer != QMessageBox::Yes && answer != QMessageBox::Ok)
            m_script.Queue(answer);
        // The callback holds this object's address, so an answerer must stay where it was built.
        // The panel is read as the box comes up, because its text may change once the question is
        // answered.
        m_script.onBox = [this](const QMessageBox &box) {
            seen.append({box.windowTitle(), box.text(), m_statusBar ? m_statusBar->PanelText(0) : QString()});
        };
    }

    QList<TSeen> seen;

private:
    // Becomes null when the bar is destroyed. exitAsksOnce() deletes its form while the answerer
    // still exists, and a late box would then record an empty panel text instead of reading a dead
    // object.
    QPointer<TStatusBar> m_statusBar;
    // Declared last and so destroyed first: the callback it holds uses the members above.
    Dialogs::TBoxScript m_script;
};

// What the locale's own time format puts between the time and its AM/PM marker: a
// space in older locale data, a narrow no-break space (U+202F) in newer.
QString BeforeDayPeriod(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    const qsizetype marker = format.indexOf(u'a', 0, Qt::CaseInsensitive);
    qsizetype start = marker;
    while (start > 0 && !format.at(start - 1).isLetterOrNumber())
        --start;
    return format.mid(start, marker - start);
}

} // namespace

class TestForm1 : public QObject {
    Q_OBJECT

private:
    // Optional so that init() can make a new directory for each test and cleanup() can drop it at
    // a chosen moment.
    std::optional<TScratchDirectory> m_dir;
    // Database contents made once in initTestCase(); Started() and the failing stores work from
    // them.
    QByteArray m_fixture;
    std::unique_ptr<TGlossaryStore> m_store; // outlives the test's window

    static TStatusBar *StatusBar(TForm1 &form) { return form.findChild<TStatusBar *>(u"StatusBar1"_s); }
    static QTabWidget *Pages(TForm1 &form) { return form.findChild<QTabWidget *>(u"PageControl1"_s); }
    static QAction *Action(TForm1 &form, const QString &name) { return form.findChild<QAction *>(name); }

    // A form over the small fixture, shown and started.
    std::unique_ptr<TForm1> Started()
    {
        // Replaces the store of an earlier call, so a form made by that call must be gone first.
        // The tests here call Started() once each.
        m_store = std::make_unique<TGlossaryStore>(Bytes(m_fixture));
        auto form = std::make_unique<TForm1>(*m_store);
        form->show();
        // On a timeout the form is destroyed and null returned, which is why callers check the
        // result before using it.
        if (!QTest::qWaitForWindowExposed(form.get()))
            return nullptr;
        return form;
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppFont::Install();
        // Twelve rows are enough for exitAsksOnce() to stand on record 5, away from both ends.
        m_fixture = TTestDatabase(NumberedRows(12)).Bytes();
        QVERIFY(!m_fixture.isEmpty());
    }

    void init()
    {
        m_dir.emplace();
        QVERIFY(m_dir->IsCurrent());
    }

    void cleanup()
    {
        // The store goes before the directory, since its working copy lies there. The test's own
        // form is a local and is already destroyed by now.
        m_store.reset();
        m_dir.reset();
        const auto windows = QApplication::topLevelWidgets();
        // A window left open would disturb the focus and pointer checks of later tests, so it
        // fails the test that left it, by name.
        for (QWidget *window : windows)
            QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
    }

    void startsOnTheEmbeddedGlossary()
    {
        TGlossaryStore store; // the real start: the embedded glossary in the current directory
        TForm1 form(store);
        auto *edit = form.findChild<QLineEdit *>(u"Edit1"_s);
        Pages(form)->setCurrentIndex(2);
        edit->setText(u"left over"_s);

        TBoxAnswerer boxes(QMessageBox::Ok);
        form.show();
        QVERIFY(form.isVisible());
        QVERIFY(!form.Terminated());
        QVERIFY(boxes.seen.isEmpty());
        // The start-up query ran before anything was on screen: no wait cursor to take back.
        QCOMPARE(Screen::Cursor(), crDefault);
        QVERIFY(QFileInfo(form.Store().WorkingCopyPath()).isFile());
        QCOMPARE(QFileInfo(form.Store().WorkingCopyPath()).absolutePath(), m_dir->path());
        QVERIFY(form.EntryList().RecordCount() > 0);
        QCOMPARE(form.EntryList().QueryText(), u"Select * from tbl_Data order by KIF"_s);
        // The search page reset and the browse page selected.
        QCOMPARE(edit->text(), QString());
        QCOMPARE(form.findChild<QLabel *>(u"Label12"_s)->text(), QString::number(form.EntryList().RecordCount()));
        QCOMPARE(Pages(form)->currentIndex(), 0);

        // The list's database work is framed by the busy cursor.
        form.EntryList().ShowAll();
        QCOMPARE(Screen::Cursor(), crSQLWait);
        QTRY_COMPARE(Screen::Cursor(), crDefault);

        form.Store().Close();
        form.hide();
    }

    void failedStartShowsItsMessageAndEnds_data()
    {
        // The first column selects how MakeFailingStore() spoils the start, the second is the
        // message the user must then see.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        QTest::newRow("no embedded database") << "resource" << StoreMessages::kResource;
        QTest::newRow("current directory removed") << "removed" << StoreMessages::kWrite;
        QTest::newRow("working copy gone before the check") << "vanish" << StoreMessages::kMissing;
        QTest::newRow("not a database") << "garbage" << StoreMessages::kConnect;
        QTest::newRow("list query cannot run") << "notable" << StoreMessages::kQuery;
    }

    void failedStartShowsItsMessageAndEnds()
    {
        QFETCH(QString, failure);
        std::unique_ptr<TGlossaryStore> store;
        MakeFailingStore(failure, m_fixture, m_dir->path(), store);
        if (QTest::currentTestFailed())
            return;

        TForm1 form(*store);
        Pages(form)->setCurrentIndex(2);
        auto *edit = form.findChild<QLineEdit *>(u"Edit1"_s);
        edit->setText(u"left over"_s);
        TBoxAnswerer boxes(QMessageBox::Ok);
        form.show();

        QCOMPARE(boxes.seen.size(), 1);
        QFETCH(QString, message);
        QCOMPARE(boxes.seen.at(0).text, message);
        QCOMPARE(boxes.seen.at(0).caption, Dialogs::ApplicationTitle());
        // The application ends without the window ever appearing, and nothing
        // else of start-up ran.
        QVERIFY(form.Terminated());
        QVERIFY(!form.isVisible());
        QCOMPARE(Pages(form)->currentIndex(), 2);
        QCOMPARE(edit->text(), u"left over"_s);
        QCOMPARE(form.findChild<QLabel *>(u"Label12"_s)->text(), u"0"_s);
    }

    void exitAsksOnce_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("yes");
        QTest::newRow("menu, Yes") << "menu" << true;
        QTest::newRow("menu, No") << "menu" << false;
        QTest::newRow("closing the window, Yes") << "close" << true;
        QTest::newRow("closing the window, No") << "close" << false;
    }

    void exitAsksOnce()
    {
        QFETCH(QString, way);
        QFETCH(bool, yes);
        auto form = Started();
        QVERIFY(form);
        const QString workingCopy = form->Store().WorkingCopyPath();
        form->EntryList().SetRecNo(5);

        // Both ways run inside the message loop, as they do in the program; it
        // ends on Yes, and this test ends it itself after a No.
        TBoxAnswerer boxes(yes ? QMessageBox::Yes : QMessageBox::No, StatusBar(*form));
        QTimer::singleShot(0, form.get(), [&] {
            if (way == u"menu")
                Action(*form, u"Kilps1"_s)->trigger();
            else
                form->close();
            if (!form->Terminated())
                QCoreApplication::exit(7);
        });
        QTimer watchdog; // only against a hang
        connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        watchdog.start(30000);
        const int rc = QCoreApplication::exec();
        watchdog.stop();

        QCOMPARE(rc, yes ? 0 : 7);
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen.at(0).caption, u"Figyelem:"_s);
        QCOMPARE(boxes.seen.at(0).text, kQuestion);
        QCOMPARE(boxes.seen.at(0).hintPanel, kPrompt);
        QCOMPARE(form->Terminated(), yes);
        QCOMPARE(QFileInfo::exists(workingCopy), !yes);
        QCOMPARE(form->EntryList().Active(), !yes);
        QCOMPARE(form->isVisible(), way == u"menu" || !yes);
        // Only a refused close keeps the prompt in the hint panel.
        QCOMPARE(StatusBar(*form)->PanelText(0), way == u"close" && !yes ? kPrompt : QString());
        if (!yes)
            QCOMPARE(form->EntryList().RecNo(), 5);

        form->hide();
        form.reset();
        QCOMPARE(boxes.seen.size(), 1); // ending asks nothing more
    }

    // A copy that cannot be deleted (here a mount point: EBUSY) is named in a box
    // once the user has confirmed the exit; the program then ends as ever.
    void copyThatStaysIsNamed_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("menu") << "menu";
        QTest::newRow("closing the window") << "close";
    }

    void copyThatStaysIsNamed()
    {
        QFETCH(QString, way);
        auto form = Started();
        QVERIFY(form);
        const QString workingCopy = form->Store().WorkingCopyPath();
        const QByteArray native = QFile::encodeName(workingCopy);
        if (::mount(native.constData(), native.constData(), nullptr, MS_BIND, nullptr) != 0)
            QSKIP("No bind mount can be made here (needs root)");
        const auto unmount = qScopeGuard([&] { ::umount2(native.constData(), MNT_DETACH); });

        TBoxAnswerer boxes(QMessageBox::Yes);
        QTimer::singleShot(0, form.get(), [&] {
            if (way == u"menu")
                Action(*form, u"Kilps1"_s)->trigger();
            else
                form->close();
        });
        QTimer watchdog; // only against a hang
        connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        watchdog.start(30000);
        const int rc = QCoreApplication::exec();
        watchdog.stop();

        QCOMPARE(rc, 0);
        QVERIFY(form->Terminated());
        QCOMPARE(boxes.seen.size(), 2);
        QCOMPARE(boxes.seen.at(1).text, StoreMessages::kStays + u'\n' + workingCopy);
        QVERIFY(QFileInfo::exists(workingCopy));
        form->hide();
        form.reset();
    }

    void hintPanelFollowsPointerAndMenu()
    {
        auto form = Started();
        QVERIFY(form);
        TStatusBar *bar = StatusBar(*form);
        auto *grid = form->findChild<QWidget *>(u"DBGrid1"_s);
        auto *memo = form->findChild<QWidget *>(u"DBMemo1"_s);
        QVERIFY(grid && memo);

        QTest::mouseMove(grid, grid->rect().center());
        QTRY_COMPARE(bar->PanelText(0), u"Dupla klikk: aktuális tétel megtekintése."_s); // the long part
        QTest::mouseMove(memo, memo->rect().center());
        QTRY_COMPARE(bar->PanelText(0), QString());

        QMenuBar *menuBar = form->menuBar();
        auto *menu = form->findChild<QMenu *>(u"Lehetsgek1"_s);
        QTest::mouseClick(menuBar, Qt::LeftButton, {}, menuBar->actionGeometry(menu->menuAction()).center());
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(bar->PanelText(0), u"Kérem válasszon !"_s);
        QTest::mouseMove(menu, menu->actionGeometry(Action(*form, u"Kilps1"_s)).center());
        QTRY_COMPARE(bar->PanelText(0), u"Program hasznáéatának befejezése !"_s);
        QTest::keyClick(menu, Qt::Key_Up);
        QTRY_COMPARE(bar->PanelText(0), u"Névjegy !"_s);
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());
        QTRY_COMPARE(bar->PanelText(0), QString());

        // A refused close leaves its prompt until the hint under the pointer changes.
        {
            TBoxAnswerer boxes(QMessageBox::No);
            QVERIFY(!form->close());
        }
        QCOMPARE(bar->PanelText(0), kPrompt);
        QTest::mouseMove(memo, memo->rect().topLeft() + QPoint(5, 5)); // no hint here either
        QCOMPARE(bar->PanelText(0), kPrompt);
        QTest::mouseMove(grid, grid->rect().center());
        QTRY_COMPARE(bar->PanelText(0), u"Dupla klikk: aktuális tétel megtekintése."_s);

        form->Store().Close();
        form->hide();
    }

    void clockText_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("text");
        const QLocale hu(QLocale::Hungarian, QLocale::Hungary);
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QDate day(2024, 3, 5);
        QTest::newRow("afternoon") << hu << QDateTime(day, QTime(14, 5, 9)) << u"2024. 03. 05. 14:05:09"_s;
        QTest::newRow("other locale") << us << QDateTime(day, QTime(14, 5, 9))
                                      << u"3/5/24 2:05:09"_s + BeforeDayPeriod(us) + us.pmText();
        QTest::newRow("exactly midnight") << hu << QDateTime(day, QTime(0, 0)) << u"2024. 03. 05."_s;
        QTest::newRow("a millisecond after") << hu << QDateTime(day, QTime(0, 0, 0, 1)) << u"2024. 03. 05. 0:00:00"_s;
    }

    void clockText()
    {
        QFETCH(QLocale, locale);
        QFETCH(QDateTime, now);
        // Time and locale are passed in, so the result depends on neither the real clock nor the
        // machine's settings.
        QTEST(TForm1::ClockText(now, locale), "text");
    }

    void clockPanelShowsTheTime()
    {
        auto form = Started();
        QVERIFY(form);
        TStatusBar *bar = StatusBar(*form);
        QVERIFY(form->findChild<QTimer *>(u"Timer1"_s)->isActive());
        QTRY_VERIFY(!bar->PanelText(1).isEmpty());
        QVERIFY(bar->PanelText(1).startsWith(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat)));
        form->Store().Close();
        form->hide();
    }

    void frameGeometry()
    {
        auto form = Started();
        QVERIFY(form);
        const int menuHeight = form->menuBar()->height();
        QVERIFY(menuHeight > 0);
        QCOMPARE(form->size(), QSize(702, menuHeight + 549)); // the client area below the menu bar
        QCOMPARE(form->minimumSize(), form->maximumSize());   // fixed
        QCOMPARE(form->windowTitle(), u"Tarvolin:"_s);
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(Pages(*form)->tabBar())); // first in tab order

        QTabWidget *pages = Pages(*form);
        QCOMPARE(pages->mapTo(form.get(), QPoint(0, 0)), QPoint(8, menuHeight + 8));
        QCOMPARE(pages->size(), QSize(681, 514));
        const QStringList captions = {u"Lexikon"_s, u"Keresés"_s, u"Bemutatkozás"_s};
        for (int i = 0; i < captions.size(); ++i) {
            QCOMPARE(pages->tabText(i), captions.at(i));
            QCOMPARE(pages->widget(i)->objectName(), u"TabSheet%1"_s.arg(i + 1));
        }

        TStatusBar *bar = StatusBar(*form);
        QCOMPARE(bar->geometry(), QRect(0, menuHeight + 530, 702, 19));
        QVERIFY(!bar->isSizeGripEnabled());
        QCOMPARE(form->font().pixelSize(), 11);
        QCOMPARE(bar->font(), AppFont::TooltipFont()); // the desktop's, not the window's
        QCOMPARE(bar->PanelRect(0), QRect(0, 0, 500, 19));
        QCOMPARE(bar->PanelRect(1), QRect(500, 0, 202, 19)); // the last panel reaches the edge
        form->Store().Close();
        form->hide();
    }

    void menuItems_data()
    {
        // A page of -1 marks an entry that menuItems() does not trigger: the menu itself, and the
        // exit item, which would ask its question.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("page");
        QTest::newRow("Lehetsgek1") << "Lehetsgek1"
                                    << "&Lehetőségek" << QKeySequence(Qt::ALT | Qt::Key_L) << "Kérem válasszon !" << -1;
        // Shares Alt+L with the menu title above; one sits in the menu bar and the other inside
        // the opened menu.
        QTest::newRow("Lexikon1") << "Lexikon1"
                                  << "&Lexikon" << QKeySequence(Qt::ALT | Qt::Key_L) << "Adatok megtekintése !" << 0;
        QTest::newRow("Keress1") << "Keress1"
                                 << "&Keresés" << QKeySequence(Qt::ALT | Qt::Key_K) << "Adatok keresése !" << 1;
        QTest::newRow("Bemutatkozs1") << "Bemutatkozs1"
                                      << "&Bemutatkozás" << QKeySequence(Qt::ALT | Qt::Key_B) << "Névjegy !" << 2;
        QTest::newRow("Kilps1, K already taken")
            << "Kilps1"
            << "K&ilépés" << QKeySequence(Qt::ALT | Qt::Key_I) << "Program hasznáéatának befejezése !" << -1;
    }

    void menuItems()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(int, page);
        auto form = Started();
        QVERIFY(form);
        QAction *action = Action(*form, name);
        QVERIFY(action);
        QCOMPARE(action->text(), caption);
        QTEST(QKeySequence::mnemonic(action->text()), "key");
        QTEST(Hints::HintOf(action), "hint");
        QVERIFY(action->shortcut().isEmpty());
        if (page >= 0) {
            auto *edit = form->findChild<QLineEdit *>(u"Edit1"_s);
            edit->setText(u"cpu"_s);
            Pages(*form)->setCurrentIndex((page + 1) % 3);
            action->trigger();
            QCOMPARE(Pages(*form)->currentIndex(), page);
            QCOMPARE(edit->text(), u"cpu"_s); // only the page changes
        }
        const auto items = form->findChild<QMenu *>(u"Lehetsgek1"_s)->actions();
        QCOMPARE(items.size(), 5);
        QVERIFY(items.at(3)->isSeparator());
        QCOMPARE(items.at(3)->objectName(), u"N1"_s);
        form->Store().Close();
        form->hide();
    }
};

// Needs the full application object, since these tests show real widgets.
QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
