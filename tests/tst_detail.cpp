// The detail window on real widgets over small glossaries: its layout, the
// navigator's buttons and their enabling, following the list while hidden,
// stepping the browse grid from the modal window, the read-only description box
// that keeps the focus, and where the window opens.
#include "AppFont.h"
#include "BrowsePage.h"
#include "DBNavigator.h"
#include "EntryGrid.h"
#include "EntryGridModel.h"
#include "Form2.h"
#include "Hints.h"
#include "support/TestGlossary.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The rows are given out of order on purpose. The list sorts by term, so it opens on Alfa, then
// Drag & Drop, then Gamma, and a view that kept the insertion order would show Gamma first.
QList<TRow> ThreeRows()
{
    return {{u"Gamma"_s, u"harmadik"_s}, {u"Alfa"_s, u"első"_s}, {u"Drag & Drop"_s, u"második"_s}};
}

// Which navigator buttons are enabled, as letters: F first, P prior, N next, L last, "." off.
QString Enabled(const TDBNavigator &navigator)
{
    // The loop index doubles as the TNavigateBtn value, so the letters in names must stay in the
    // order of that enum. A list standing on its first entry just after opening gives "..NL".
    QString letters;
    const char names[] = "FPNL";
    for (int i = 0; i < 4; ++i)
        letters += navigator.Button(TDBNavigator::TNavigateBtn(i))->isEnabled() ? QChar::fromLatin1(names[i])
                                                                                : QLatin1Char('.');
    return letters;
}

// The window's controls, found by the names they carry.
template <typename T> T *Control(TForm2 &form, const QString &name)
{
    // findChild matches both the type and the object name and gives null when nothing fits, so the
    // names passed here have to follow any renaming in the form.
    return form.findChild<T *>(name);
}
QLabel *Label1(TForm2 &form)
{
    return Control<QLabel>(form, u"Label1"_s);
}
QPlainTextEdit *Memo1(TForm2 &form)
{
    return Control<QPlainTextEdit>(form, u"Memo1"_s);
}
TDBNavigator *DBNavigator1(TForm2 &form)
{
    return Control<TDBNavigator>(form, u"DBNavigator1"_s);
}

QPushButton *Button(TForm2 &form, TDBNavigator::TNavigateBtn which)
{
    return DBNavigator1(form)->Button(which);
}

} // namespace

// A test builds its own TListFixture and then a form on that list. The fixture is declared first,
// so it is destroyed last and the form never outlives the list it refers to.
class TestDetail : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the first test, so the font is installed before any form is
    // built and measured.
    void initTestCase() { AppFont::Install(); }

    // This runs after each test and each data row. It keeps the event loop going until no
    // top-level widget is left, hidden ones included, so a window that outlives its test fails
    // here and can't disturb the next one.
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void layout()
    {
        TListFixture f(ThreeRows());
        f.list->ShowAll();
        TForm2 form(*f.list);
        QCOMPARE(form.objectName(), u"Form2"_s);
        QCOMPARE(form.windowTitle(), u" Találat:"_s);
        QCOMPARE(form.size(), QSize(410, 490));
        // Equal minimum and maximum sizes are what make the window impossible to resize.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QVERIFY(!(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // The two panels fill the window's height without a gap: 73 pixels for the first and 417
        // for the second, from y = 73, give 490.
        QCOMPARE(Control<QFrame>(form, u"Panel1"_s)->geometry(), QRect(0, 0, 410, 73));
        QCOMPARE(Label1(form)->geometry(), QRect(7, 16, 385, 51));
        QCOMPARE(Control<QFrame>(form, u"Panel2"_s)->geometry(), QRect(0, 73, 410, 417));
        QCOMPARE(Memo1(form)->geometry(), QRect(7, 7, 396, 292));
        QCOMPARE(Control<QPushButton>(form, u"BitBtn1"_s)->geometry(), QRect(24, 320, 177, 25));
        QCOMPARE(Control<QPushButton>(form, u"BitBtn2"_s)->geometry(), QRect(215, 320, 178, 25));
        // The width of 368 is four buttons of 92 pixels, the width navigatorHints checks for each
        // of them.
        QCOMPARE(DBNavigator1(form)->geometry(), QRect(24, 360, 368, 33));
        QCOMPARE(Control<QPushButton>(form, u"BitBtn1"_s)->text(), u"Fotó"_s);
        QCOMPARE(Control<QPushButton>(form, u"BitBtn2"_s)->text(), u"Felolvas"_s);
        QVERIFY(!Control<QPushButton>(form, u"BitBtn1"_s)->icon().isNull());
        QVERIFY(!Control<QPushButton>(form, u"BitBtn2"_s)->icon().isNull());
        QCOMPARE(Hints::NearestHint(Memo1(form)), QString());
        QCOMPARE(Hints::NearestHint(Control<QPushButton>(form, u"BitBtn1"_s)), QString());
    }

    void navigatorHints_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("hint");

        QTest::newRow("first") << int(TDBNavigator::nbFirst) << u"Első rekord|Első rekord !"_s;
        QTest::newRow("prior") << int(TDBNavigator::nbPrior) << u"Előző rekord|Előző rekord !"_s;
        QTest::newRow("next") << int(TDBNavigator::nbNext) << u"Következő rekord|Következő rekord !"_s;
        QTest::newRow("last") << int(TDBNavigator::nbLast) << u"Utolsó rekord|Utolsó rekord !"_s;
    }

    void navigatorHints()
    {
        QFETCH(int, button);
        QFETCH(QString, hint);

        // The list is not opened here: places, hints and focus policy have to be right before
        // there is any data.
        TListFixture f(ThreeRows());
        TForm2 form(*f.list);
        QPushButton *b = Button(form, TDBNavigator::TNavigateBtn(button));
        // The button's number gives its place from left to right, so nbNext, being 2, starts at x
        // = 184.
        QCOMPARE(b->geometry(), QRect(button * 92, 0, 92, 33));
        QCOMPARE(Hints::HintOf(b), hint);
        QCOMPARE(b->toolTip(), Hints::ShortPart(hint));
        // Without a focus policy a click can't pull the focus out of the description box, which
        // descriptionBoxIgnoresTypingAndKeepsTheFocus relies on.
        QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        // Prior and next repeat while held; first and last do not.
        QCOMPARE(b->autoRepeat(), button == TDBNavigator::nbPrior || button == TDBNavigator::nbNext);
    }

    void navigatorEnabling_data()
    {
        QTest::addColumn<QString>("walk"); // F P N L: buttons pressed; S: a search without hits; C: closed
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<int>("recNo");

        // An empty walk leaves the list as ShowAll opened it, on record 1 with its beginning
        // already flagged, so first and prior are off from the start.
        QTest::newRow("just opened") << ""
                                     << "..NL" << 1;
        QTest::newRow("next") << "N"
                              << "FPNL" << 2;
        // Prior and next follow the list's begin and end flags, not the record number. Two steps
        // from record 1 reach record 3, the last, but the end isn't flagged until a further step
        // finds nothing to move to.
        QTest::newRow("next onto the last keeps next on") << "N,N"
                                                          << "FPNL" << 3;
        QTest::newRow("next past the last turns next off") << "N,N,N"
                                                           << "FP.." << 3;
        QTest::newRow("last turns next off at once") << "L"
                                                     << "FP.." << 3;
        // From record 3 two steps back land on record 1 with prior still on, the mirror image of
        // stepping onto the last entry.
        QTest::newRow("prior onto the first keeps prior on") << "L,P,P"
                                                             << "FPNL" << 1;
        QTest::newRow("prior past the first turns prior off") << "L,P,P,P"
                                                              << "..NL" << 1;
        QTest::newRow("first turns prior off at once") << "L,F"
                                                       << "..NL" << 1;
        // The step before the search switches first and prior on, so the expected dots show that
        // they were switched off again and not merely left off.
        QTest::newRow("empty result: all off") << "N,S"
                                               << "...." << 0;
        QTest::newRow("closed list: all off") << "N,C"
                                              << "...." << 0;
    }

    void navigatorEnabling()
    {
        QFETCH(QString, walk);
        QFETCH(QString, enabled);
        QFETCH(int, recNo);

        TListFixture f(ThreeRows());
        f.list->ShowAll();
        TForm2 form(*f.list);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Skipping empty parts makes the empty walk of "just opened" take no step at all, instead
        // of one step with an empty name.
        for (const QString &step : walk.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // The position in "FPNL" is also the button's number. S and C are not in it and give
            // -1, which sends them to the branches below.
            const int which = int(QStringLiteral("FPNL").indexOf(step));
            if (which >= 0) {
                QPushButton *button = Button(form, TDBNavigator::TNavigateBtn(which));
                // A click on a disabled button does nothing, so without this check a wrong walk
                // could go on and fail later with a misleading result.
                QVERIFY2(button->isEnabled(), qPrintable(step));
                QTest::mouseClick(button, Qt::LeftButton);
            } else if (step == u"S") {
                f.list->Search(u"nincs ilyen"_s);
            } else {
                f.list->Close();
            }
        }
        QCOMPARE(Enabled(*DBNavigator1(form)), enabled);
        QCOMPARE(f.list->RecNo(), recNo);
        // The term and the description are those of the current entry, or empty.
        const std::optional<TGlossaryEntry> current = f.list->Current();
        QCOMPARE(Label1(form)->text(), current ? current->KIF : QString());
        QCOMPARE(Memo1(form)->toPlainText(), current ? current->LEIRAS : QString());
    }

    void followsTheListWhileHidden()
    {
        TListFixture f(ThreeRows());
        // The form is built before the list opens and is never shown, so what it displays below
        // can come only from the list's notifications.
        TForm2 form(*f.list);
        QVERIFY(Label1(form)->text().isEmpty());
        f.list->ShowAll();
        QCOMPARE(Label1(form)->text(), u"Alfa"_s);
        f.list->Last();
        QCOMPARE(Label1(form)->text(), u"Gamma"_s);
        QCOMPARE(Memo1(form)->toPlainText(), u"harmadik"_s);
        // A description set but not yet written shows; the term is left alone.
        f.list->Edit();
        // The new text reaches the box although nothing has been written yet, and Cancel must
        // bring the stored text back into it.
        f.list->SetDescription(u"új leírás"_s);
        QCOMPARE(Memo1(form)->toPlainText(), u"új leírás"_s);
        f.list->Cancel();
        QCOMPARE(Memo1(form)->toPlainText(), u"harmadik"_s);
        // The ampersand occurs in one row only. QLabel would take it for a shortcut mark if the
        // label had a buddy, hence the check on buddy below, and plain text keeps the term from
        // being read as markup.
        f.list->Search(u"&"_s);
        QCOMPARE(Label1(form)->text(), u"Drag & Drop"_s);
        QCOMPARE(Label1(form)->textFormat(), Qt::PlainText);
        QVERIFY(!Label1(form)->buddy());
        QVERIFY(!form.isVisible());
    }

    void steppingMovesTheBrowseGrid()
    {
        // There have to be more rows than the grid can show, with at least three to spare, because
        // the test steps two past the number on show.
        TListFixture f(NumberedRows(60));
        f.list->ShowAll();
        TBrowsePage page(*f.list);
        page.resize(673, 486);
        auto *form = new TForm2(*f.list, &page);
        page.SetDetailWindow(form);
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        auto *grid = page.findChild<TEntryGrid *>(u"DBGrid1"_s);
        auto *memo = page.findChild<QPlainTextEdit *>(u"DBMemo1"_s);
        const int visible = grid->VisibleRowCount();

        QStringList gridTerms;
        // The timer is set before DBGrid1DblClick because that call returns only once the detail
        // window is closed. The steps run in the window's own event loop, and reject at their end
        // lets the call return.
        QTimer::singleShot(0, form, [&] {
            // Stepping past the last row on show scrolls the grid behind the window.
            for (int i = 0; i < visible + 2; ++i) {
                QTest::mouseClick(Button(*form, TDBNavigator::nbNext), Qt::LeftButton);
                gridTerms << grid->Rows().index(grid->Rows().CurrentRow(), 0).data().toString();
            }
            form->reject();
        });
        page.DBGrid1DblClick();

        // The walk starts at record 1 and takes visible + 2 steps. With 20 rows on show it ends at
        // record 23.
        QCOMPARE(f.list->RecNo(), visible + 3);
        QCOMPARE(gridTerms.size(), visible + 2);
        QCOMPARE(gridTerms.last(), f.list->Current()->KIF);
        // Top is the record number of the first row on show and CurrentRow counts from 0 below it.
        // With 20 rows on show, row 19 under a top of 4 is record 23.
        QCOMPARE(grid->Rows().Top() + grid->Rows().CurrentRow(), visible + 3);
        // The scroll bar stands for the current record, not for the top row.
        QCOMPARE(grid->verticalScrollBar()->value(), visible + 3);
        QCOMPARE(memo->toPlainText(), f.list->Current()->LEIRAS);
    }

    void descriptionBoxIgnoresTypingAndKeepsTheFocus_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");

        QTest::newRow("a letter") << int(Qt::Key_A) << int(Qt::NoModifier);
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << int(Qt::NoModifier);
        QTest::newRow("Delete") << int(Qt::Key_Delete) << int(Qt::NoModifier);
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << int(Qt::ControlModifier);
        QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier);
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier);
        // A dialog normally closes on Escape and Tab normally moves the focus, so for these keys
        // the box has to take the key itself.
        QTest::newRow("Escape does not close") << int(Qt::Key_Escape) << int(Qt::NoModifier);
    }

    void descriptionBoxIgnoresTypingAndKeepsTheFocus()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);

        TListFixture f(ThreeRows());
        f.list->ShowAll();
        TForm2 form(*f.list);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // The keys are sent straight to the box, so this check is what proves that it has the
        // focus on opening.
        QVERIFY(Memo1(form)->hasFocus());
        const QString text = Memo1(form)->toPlainText();

        QTest::keyClick(Memo1(form), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        QVERIFY(form.isVisible());
        QVERIFY(Memo1(form)->hasFocus());
        QCOMPARE(Memo1(form)->toPlainText(), text);
        // Still browsing means that the key did not start an edit either, which an unchanged text
        // alone would not show.
        QCOMPARE(f.list->State(), TDataSetState::dsBrowse);

        // Clicking the navigator steps without taking the focus.
        QTest::mouseClick(Button(form, TDBNavigator::nbNext), Qt::LeftButton);
        QCOMPARE(f.list->RecNo(), 2);
        QVERIFY(Memo1(form)->hasFocus());
    }

    void newDescriptionStartsAtItsTop()
    {
        // The phrase has 29 characters, so 80 of them make 2320, enough to overflow the box. The
        // second entry differs by its final mark.
        const QString longText = QStringLiteral("Hosszú leírás, sok soron át. ").repeated(80);
        TListFixture f({{u"A"_s, longText}, {u"B"_s, longText + u"!"_s}});
        f.list->ShowAll();
        TForm2 form(*f.list);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QScrollBar *bar = Memo1(form)->verticalScrollBar();
        QVERIFY(bar->isVisible());
        // With nothing to scroll the bar would stand at 0 anyway and the check after the step
        // would prove nothing.
        QVERIFY(bar->maximum() > 0);
        QTest::keyClick(Memo1(form), Qt::Key_End, Qt::ControlModifier);
        QVERIFY(bar->value() > 0);

        QTest::mouseClick(Button(form, TDBNavigator::nbNext), Qt::LeftButton);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(Memo1(form)->textCursor().position(), 0);
    }

    void heldNextRepeats()
    {
        TListFixture f(NumberedRows(40));
        f.list->ShowAll();
        TForm2 form(*f.list);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QPushButton *next = Button(form, TDBNavigator::nbNext);

        // A push button reports its click on release. While it is held, the repeat timer reports
        // further clicks, and QTRY_VERIFY runs the event loop that the timer needs.
        QTest::mousePress(next, Qt::LeftButton);
        QCOMPARE(f.list->RecNo(), 1); // a press alone takes no step
        QTRY_VERIFY(f.list->RecNo() >= 4);
        // The count is read right before the release, with no event loop in between, so no repeat
        // can slip in and the release accounts for exactly one step.
        const int held = f.list->RecNo();
        QTest::mouseRelease(next, Qt::LeftButton);
        QCOMPARE(f.list->RecNo(), held + 1); // and the release one more
    }

    void opensCentredThenWhereItWasLeft()
    {
        TListFixture f(ThreeRows());
        f.list->ShowAll();
        QWidget main;
        main.resize(702, 549);
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        TForm2 form(*f.list, &main);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect area = form.screen()->availableGeometry();
        // The centre is that of the screen's available area, not of the parent window. Two pixels
        // are allowed for the rounding of halves.
        QVERIFY((form.frameGeometry().center() - area.center()).manhattanLength() <= 2);

        form.move(area.topLeft() + QPoint(30, 40));
        // Rejecting hides the form but leaves the object alive, so the second show is of the same
        // window and must not centre it again.
        form.reject();
        QVERIFY(!form.isVisible());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.pos(), area.topLeft() + QPoint(30, 40));
        form.reject();
    }
};

// The tests use real widgets, so this main creates a QApplication. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestDetail)
#include "tst_detail.moc"
