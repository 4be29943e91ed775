// The browse page on real widgets over small glossaries: the grid's keys, clicks,
// wheel and scroll bar as moves of the list, the rows it reads, the double-click
// into the detail window, and the description box's edit, hand-over and refusal.
#include "AccessibleFactories.h"
#include "AppFont.h"
#include "BrowsePage.h"
#include "DescriptionMemo.h"
#include "EntryGrid.h"
#include "EntryGridModel.h"
#include "Form2.h"
#include "GlossaryError.h"
#include "Hints.h"
#include "support/ErrorBoxAnswerer.h"
#include "support/TestGlossary.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The page and its detail window over a fresh list, shown and active.
struct TBrowseWindow {
    // The list is opened before the page is built on it, and the detail window comes after the
    // page because it takes the page as an argument. Tests that send keys still wait for the
    // window to become active, since activateWindow() is only a request.
    explicit TBrowseWindow(const QList<TRow> &rows) : data(rows)
    {
        data.list->ShowAll();
        page = std::make_unique<TBrowsePage>(*data.list);
        page->resize(673, 486);
        form2 = std::make_unique<TForm2>(*data.list, page.get());
        // With a window handed over here, a double-click opens this form2, so a test can inspect
        // it through the pointer it already holds.
        page->SetDetailWindow(form2.get());
        // Both children are found by object name and type. findChild() returns null when either
        // fails to match, and the tests use the pointers unchecked, so renaming DBGrid1 or DBMemo1
        // in the page breaks them here.
        grid = page->findChild<TEntryGrid *>(u"DBGrid1"_s);
        memo = page->findChild<TDescriptionMemo *>(u"DBMemo1"_s);
        page->show();
        page->activateWindow();
    }
    ~TBrowseWindow()
    {
        // The detail window was given the page, so it goes first; the list in data outlives both.
        form2.reset();
        page.reset();
    }

    TEntryList &List() { return *data.list; }
    int Visible() const { return grid->VisibleRowCount(); }
    // The row is counted from the top of the grid, starting at 0, and is not an entry number. The
    // point is in viewport coordinates, so clicks that use it must be sent to grid->viewport().
    QPoint RowCentre(int row) const { return grid->visualRect(grid->model()->index(row, 0)).center(); }
    // The row on show that is the current entry, checked against the list.
    void CheckGridShowsCurrent()
    {
        // A failing check here returns from this helper alone. The failure is recorded, but the
        // calling test runs on, so calls to it fit best at the end of a test.
        const TEntryGridModel &rows = grid->Rows();
        QVERIFY(rows.CurrentRow() >= 0 && rows.CurrentRow() < Visible());
        // Entries count from 1 and rows from 0, so the sum needs no correction: with entry 41 in
        // the top row and row 19 current, 41 + 19 gives entry 60.
        QCOMPARE(rows.Top() + rows.CurrentRow(), List().RecNo());
        QCOMPARE(rows.index(rows.CurrentRow(), 0).data().toString(), List().Current()->KIF);
        // The scroll bar's value is the number of the current entry, not that of the top row, so
        // it changes even when the current row moves without the grid scrolling.
        QCOMPARE(grid->verticalScrollBar()->value(), List().RecNo());
    }

    // Declared first, so that it is built first and destroyed last: the page and the detail window
    // work on its list.
    TListFixture data;
    std::unique_ptr<TBrowsePage> page;
    std::unique_ptr<TForm2> form2;
    TEntryGrid *grid = nullptr;
    TDescriptionMemo *memo = nullptr;
};

// A view that refuses a handed-over description while armed, as a failing write would.
class TRefusingView : public IEntryListObserver {
public:
    // Starts off, so a test can register the view and type into the box before the refusal begins.
    bool armed = false;
    // The exception leaves through the list's notification, so it reaches whoever handed the
    // description over. Changes of other fields pass even while armed.
    void RecordChanged(TEntryField field) override
    {
        if (armed && field == TEntryField::LEIRAS)
            throw TGlossaryError(u"A leírás nem adható át"_s);
    }
};

} // namespace

// Test functions with a companion ending in _data run once per row of it. They build their own
// glossary and widgets, so no list position or edit carries over from one row to the next.
class TestBrowse : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once before the first test, so the font is in place before any widget is built and
        // measured.
        AppFont::Install();
        AccessibleFactories::Install(); // as the program's start installs them
    }

    // Runs after each test function and data row. topLevelWidgets() includes hidden windows, so a
    // page, detail window or message box left behind fails the test that left it; the retry gives
    // pending deletions time to happen.
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void layoutAndHints()
    {
        TBrowseWindow w(NumberedRows(5));
        QCOMPARE(w.page->objectName(), u"TabSheet1"_s);
        QCOMPARE(w.grid->geometry(), QRect(3, 3, 310, 470));
        // The box starts 15 pixels right of the grid, whose right edge is at 3 + 310 = 313, and
        // has the same top and height.
        QCOMPARE(w.memo->geometry(), QRect(328, 3, 329, 470));
        QCOMPARE(w.grid->model()->headerData(0, Qt::Horizontal).toString(), u"Cím"_s);
        QCOMPARE(w.grid->columnWidth(0), TEntryGrid::kTermColumnWidth);
        QCOMPARE(w.grid->model()->columnCount(), 1);
        QVERIFY(!w.grid->verticalHeader()->isHidden()); // the indicator column
        QCOMPARE(Hints::HintOf(w.grid), u"Dupla klikk: megtekintés.|Dupla klikk: aktuális tétel megtekintése."_s);
        // The hint is kept apart from Qt's own tool tip, which must stay empty or a second text
        // could pop up beside it.
        QVERIFY(w.grid->toolTip().isEmpty());
        QVERIFY(Hints::NearestHint(w.memo).isEmpty());
        // The mouse is over the viewport, not the grid itself, so the hint has to be found from
        // the child widget upwards. The description box finds none on its way up.
        QVERIFY(Hints::NearestHint(w.grid->viewport()).startsWith(u"Dupla klikk"_s));
        QCOMPARE(w.memo->toPlainText(), w.List().Current()->LEIRAS);
    }

    void keys_data()
    {
        // A walk through the list that sets the position before the key: F ends on the first
        // entry, L on the last, R30 on entry 30, and N,P goes one on and one back.
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // The expected entry is base + pages * (rows on show).
        QTest::addColumn<int>("base");
        // The page size depends on the row height, so it is left as a factor. With 20 rows on
        // show, base 1 and pages 1 mean entry 21, and base 60 and pages -1 mean entry 40.
        QTest::addColumn<int>("pages");
        QTest::addColumn<bool>("bof");
        QTest::addColumn<bool>("eof");

        // Kept as int because the values streamed into a row must have exactly the type given to
        // addColumn(); an enum value would be rejected at run time.
        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("Down moves one") << "F" << int(Qt::Key_Down) << none << 2 << 0 << false << false;
        // Already on entry 60, the list stays there and reports Eof; keys() also checks that no
        // entry 61 has appeared.
        QTest::newRow("Down at the last adds nothing") << "L" << int(Qt::Key_Down) << none << 60 << 0 << false << true;
        QTest::newRow("Up at the first stays") << "N,P" << int(Qt::Key_Up) << none << 1 << 0 << true << false;
        QTest::newRow("Tab moves one") << "F" << int(Qt::Key_Tab) << none << 2 << 0 << false << false;
        QTest::newRow("Tab at the last adds nothing") << "L" << int(Qt::Key_Tab) << none << 60 << 0 << false << true;
        QTest::newRow("Shift+Tab at the first stays")
            << "N,P" << int(Qt::Key_Backtab) << none << 1 << 0 << true << false;
        QTest::newRow("PgDn moves a page") << "F" << int(Qt::Key_PageDown) << none << 1 << 1 << false << false;
        QTest::newRow("PgUp moves a page") << "L" << int(Qt::Key_PageUp) << none << 60 << -1 << false << false;
        // A full page from entry 55 would pass the end, so the move is cut short at 60 and Eof is
        // set, unlike a page that fits.
        QTest::newRow("PgDn near the end stops at the last")
            << "R55" << int(Qt::Key_PageDown) << none << 60 << 0 << false << true;
        QTest::newRow("Home") << "R30" << int(Qt::Key_Home) << none << 1 << 0 << true << false;
        QTest::newRow("End") << "R30" << int(Qt::Key_End) << none << 60 << 0 << false << true;
        QTest::newRow("Ctrl+Home") << "R30" << int(Qt::Key_Home) << ctrl << 1 << 0 << true << false;
        QTest::newRow("Ctrl+End") << "R30" << int(Qt::Key_End) << ctrl << 60 << 0 << false << true;
        // Base 0 plus one page is the last row of the first page: with 20 rows on show, entry 20,
        // one less than PgDn reaches.
        QTest::newRow("Ctrl+Down to the last row on show")
            << "F" << int(Qt::Key_Down) << ctrl << 0 << 1 << false << false;
        // From here on the keys must leave entry 30 current and the list in browse state, with
        // neither an edit begun nor an entry added or removed.
        QTest::newRow("Enter does nothing") << "R30" << int(Qt::Key_Return) << none << 30 << 0 << false << false;
        QTest::newRow("F2 does nothing") << "R30" << int(Qt::Key_F2) << none << 30 << 0 << false << false;
        QTest::newRow("Insert does nothing") << "R30" << int(Qt::Key_Insert) << none << 30 << 0 << false << false;
        QTest::newRow("Ctrl+Delete does nothing") << "R30" << int(Qt::Key_Delete) << ctrl << 30 << 0 << false << false;
    }

    void keys()
    {
        QFETCH(QString, start);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, base);
        QFETCH(int, pages);
        QFETCH(bool, bof);
        QFETCH(bool, eof);

        TBrowseWindow w(NumberedRows(60));
        // Without an active window the grid cannot get the keyboard focus, and the hasFocus()
        // check below would fail whatever the key did.
        QVERIFY(QTest::qWaitForWindowActive(w.page.get()));
        Walk(w.List(), start);
        w.grid->setFocus();
        // Taken before the key, to show afterwards that the grid still holds the same number of
        // rows.
        const int visibleRows = w.grid->Rows().rowCount();

        QTest::keyClick(w.grid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        QCOMPARE(w.List().RecNo(), base + pages * w.Visible());
        QCOMPARE(w.List().Bof(), bof);
        QCOMPARE(w.List().Eof(), eof);
        QCOMPARE(w.List().State(), TDataSetState::dsBrowse);
        QCOMPARE(w.List().RecordCount(), 60);
        QCOMPARE(w.grid->Rows().rowCount(), visibleRows); // no row added or lost
        // Entry() gives nothing for a number past the end, so this catches an empty entry appended
        // after the last one even if the count had not followed.
        QVERIFY(!w.List().Entry(61));
        QVERIFY(w.grid->hasFocus()); // Tab stays inside the grid
        w.CheckGridShowsCurrent();
        QCOMPARE(w.memo->toPlainText(), w.List().Current()->LEIRAS);
    }

    void click_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("recNo");

        // Row 5 counts from 0 with entry 1 on top, so the click lands on entry 6; likewise row 7
        // is entry 8.
        QTest::newRow("a term") << 60 << "cell" << 5 << 6;
        QTest::newRow("an indicator cell") << 60 << "indicator" << 7 << 8;
        // Three entries leave free space under the last row. A click there takes the focus but
        // keeps entry 1 current.
        QTest::newRow("the empty area below the last row") << 3 << "below" << 0 << 1;
        QTest::newRow("the title") << 60 << "title" << 0 << 1;
    }

    void click()
    {
        QFETCH(int, rows);
        QFETCH(QString, target);
        QFETCH(int, row);
        QFETCH(int, recNo);

        TBrowseWindow w(NumberedRows(rows));
        QVERIFY(QTest::qWaitForWindowActive(w.page.get()));
        QHeaderView *indicator = w.grid->verticalHeader();
        // Events go to the viewport of the part that is clicked. The vertical header lies beside
        // the rows, so the y of a row's centre serves for it too, with an x from its own width.
        if (target == u"cell")
            QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, w.RowCentre(row));
        else if (target == u"indicator")
            QTest::mouseClick(indicator->viewport(), Qt::LeftButton, {},
                              QPoint(indicator->width() / 2, w.RowCentre(row).y()));
        else if (target == u"below")
            QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, QPoint(30, w.grid->viewport()->height() - 3));
        else
            QTest::mouseClick(w.grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(40, 5));

        QCOMPARE(w.List().RecNo(), recNo);
        QVERIFY(w.grid->hasFocus());
        w.CheckGridShowsCurrent();
    }

    void wheel_data()
    {
        QTest::addColumn<bool>("overScrollBar");
        QTest::addColumn<int>("notches"); // positive: away from the user, up the list
        QTest::addColumn<int>("recNo");

        // The list starts at entry 10 and moves one entry per notch, against the sign: -1 gives
        // 11, 1 gives 9 and -3 gives 13.
        QTest::newRow("one notch down") << false << -1 << 11;
        QTest::newRow("one notch up") << false << 1 << 9;
        QTest::newRow("three notches down") << false << -3 << 13;
        QTest::newRow("over the scroll bar") << true << -2 << 12;
    }

    void wheel()
    {
        QFETCH(bool, overScrollBar);
        QFETCH(int, notches);
        QFETCH(int, recNo);

        TBrowseWindow w(NumberedRows(60));
        QVERIFY(QTest::qWaitForWindowActive(w.page.get()));
        // Away from both ends, so that no move in the table is cut short.
        w.List().SetRecNo(10);
        QWidget *target = overScrollBar ? static_cast<QWidget *>(w.grid->verticalScrollBar()) : w.grid->viewport();
        const QPointF at = QRectF(target->rect()).center();
        // One notch is DefaultDeltasPerStep, 120 units, so three notches down give an angle delta
        // of -360. The scroll bar gets its event directly, to show that it moves the list by
        // entries just as the rows do.
        QWheelEvent event(at, target->mapToGlobal(at), {}, {0, notches * QWheelEvent::DefaultDeltasPerStep},
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
        QCOMPARE(w.List().RecNo(), recNo);
        w.CheckGridShowsCurrent();
    }

    void scrollBar_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("pages");
        QTest::addColumn<bool>("bof");
        QTest::addColumn<bool>("eof");

        // From entry 1 with 20 rows on show the last row is entry 20, so the arrow goes to 21: a
        // step of the bar starts at the edge of the rows on show, not at the current entry.
        QTest::newRow("down arrow: the entry below the last row") << "F"
                                                                  << "line down" << 1 << 1 << false << false;
        // With entry 60 in the bottom row of 20, the top row is 41 and the entry above it is 40,
        // which is 60 minus one page.
        QTest::newRow("up arrow: the entry above the first row") << "L"
                                                                 << "line up" << 60 << -1 << false << false;
        QTest::newRow("below the thumb: a page down") << "F"
                                                      << "page down" << 1 << 1 << false << false;
        QTest::newRow("above the thumb: a page up") << "L"
                                                    << "page up" << 60 << -1 << false << false;
        QTest::newRow("thumb dropped midway") << "F"
                                              << "drop 30" << 30 << 0 << false << false;
        // Dropping the thumb on the last number must also set Eof, as a move to the end does, and
        // dropping it on 1 must set Bof. Both rows start at entry 30 so that the thumb really
        // moves.
        QTest::newRow("thumb dropped at the bottom: last") << "R30"
                                                           << "drop 60" << 60 << 0 << false << true;
        QTest::newRow("thumb dropped at the top: first") << "R30"
                                                         << "drop 1" << 1 << 0 << true << false;
    }

    void scrollBar()
    {
        QFETCH(QString, start);
        QFETCH(QString, action);
        QFETCH(int, base);
        QFETCH(int, pages);
        QFETCH(bool, bof);
        QFETCH(bool, eof);

        TBrowseWindow w(NumberedRows(60));
        QVERIFY(QTest::qWaitForWindowActive(w.page.get()));
        Walk(w.List(), start);
        w.grid->setFocus();
        QScrollBar *bar = w.grid->verticalScrollBar();
        QVERIFY(bar->isVisible());
        // The range runs over entry numbers, 1 to 60, so a thumb position can be read as an entry
        // without conversion.
        QCOMPARE(bar->minimum(), 1);
        QCOMPARE(bar->maximum(), 60);
        QCOMPARE(bar->pageStep(), w.Visible());

        if (action == u"line down")
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        else if (action == u"line up")
            bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        else if (action == u"page down")
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        else if (action == u"page up")
            bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        else {
            // Dragging moves only the thumb; the list moves when it is dropped.
            const int recNo = w.List().RecNo();
            // While the slider is down, a new position is held back from the list. Releasing it is
            // what makes the bar take the position over as its value.
            bar->setSliderDown(true);
            // The number is the part after the first space: "drop 30" gives 30.
            bar->setSliderPosition(action.section(QLatin1Char(' '), 1).toInt());
            QCOMPARE(w.List().RecNo(), recNo);
            bar->setSliderDown(false);
        }

        QCOMPARE(w.List().RecNo(), base + pages * w.Visible());
        QCOMPARE(w.List().Bof(), bof);
        QCOMPARE(w.List().Eof(), eof);
        w.CheckGridShowsCurrent();
    }

    void scrollBarOnlyForMoreThanOneEntry()
    {
        TBrowseWindow w({{u"Egyetlen"_s, u"Leírás"_s}});
        QVERIFY(QTest::qWaitForWindowExposed(w.page.get()));
        QVERIFY(!w.grid->verticalScrollBar()->isVisible());
        // A search without a hit empties the list, so the grid must cope with no current entry: no
        // rows, no bar and an empty box.
        w.List().Search(u"nincs ilyen"_s);
        QVERIFY(!w.grid->verticalScrollBar()->isVisible());
        QCOMPARE(w.grid->Rows().rowCount(), 0);
        QVERIFY(w.memo->toPlainText().isEmpty());
    }

    void readsOnlyTheRowsItShows()
    {
        TBrowseWindow w(NumberedRows(500));
        // Checks the model's indexes and signals whenever the model changes, and reports a breach
        // as a test failure. It is declared after the window so that it is gone before the model.
        QAbstractItemModelTester tester(w.grid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(QTest::qWaitForWindowActive(w.page.get()));
        w.grid->setFocus();

        // As many rows as fit whole, and no more.
        const int visible = w.Visible();
        QCOMPARE(w.grid->Rows().rowCount(), visible);
        // The two checks bound the count from both sides. In a viewport 400 high with rows of 19,
        // 21 rows take 399 and fit, while a 22nd would need 418.
        QVERIFY(w.grid->visualRect(w.grid->model()->index(visible - 1, 0)).bottom() < w.grid->viewport()->height());
        QVERIFY(visible * w.grid->rowHeight(0) + w.grid->rowHeight(0) > w.grid->viewport()->height());

        // The scroll bar knows the whole list from the count, not from reading it.
        QCOMPARE(w.grid->verticalScrollBar()->maximum(), 500);
        // One batch has been read although the list holds 500 entries; reading to the end to size
        // the bar would show up here.
        QCOMPARE(w.List().FetchedCount(), TEntryList::kBatchSize);

        // With 20 rows on show the keys go to entries 21, 22, 21 and 1. The page is then back at
        // the top, so a click on its last row gives entry 20, and no second batch was needed on
        // the way.
        QTest::keyClick(w.grid, Qt::Key_PageDown);
        QTest::keyClick(w.grid, Qt::Key_Down);
        QTest::keyClick(w.grid, Qt::Key_Up);
        QTest::keyClick(w.grid, Qt::Key_PageUp);
        QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, w.RowCentre(visible - 1));
        QCOMPARE(w.List().RecNo(), visible);
        QCOMPARE(w.List().FetchedCount(), TEntryList::kBatchSize);
        w.CheckGridShowsCurrent();
    }

    // The current entry's cell is drawn selected while the grid has the focus, and
    // no cell otherwise: the grid shows the list's position, not a selection.
    void currentCellSelectedOnlyWithTheFocus()
    {
        TBrowseWindow w(NumberedRows(5));
        QVERIFY(QTest::qWaitForWindowActive(w.page.get()));
        w.List().SetRecNo(3);
        // Takes a picture of one row's cell as it is on screen. Row 2 is entry 3 here, since the
        // five entries start at the top.
        const auto drawn = [&](int row) {
            return w.grid->viewport()->grab(w.grid->visualRect(w.grid->model()->index(row, 0))).toImage();
        };
        w.memo->setFocus();
        QTRY_VERIFY(w.memo->hasFocus());
        // Both pictures are taken with entry 3 current and the focus in the description box; they
        // are what the later ones are compared with.
        const QImage currentPlain = drawn(2), otherPlain = drawn(1);
        // Without the focus the current row is drawn as any other (their terms aside).
        w.List().SetRecNo(2);
        // Entry 2 is current now, yet row 2 looks as it did when it was current. Comparing a row
        // with itself keeps the differing terms out of it.
        QCOMPARE(drawn(2), currentPlain);
        w.List().SetRecNo(3);
        w.grid->setFocus();
        QTRY_VERIFY(w.grid->hasFocus());
        // With the focus in the grid the current row changes its look, and its neighbour must not.
        QVERIFY(drawn(2) != currentPlain);
        QCOMPARE(drawn(1), otherPlain);
    }

    // Grown while it shows the list's end (after a change of scale), the grid fills
    // its new rows from above: as many entries as fit, the last one at the bottom.
    void growingAtTheEndFillsFromAbove()
    {
        TBrowseWindow w(NumberedRows(60));
        QVERIFY(QTest::qWaitForWindowExposed(w.page.get()));
        const QSize full = w.grid->size();
        // A third of the height stands in for the smaller grid; the full size is kept to grow back
        // to.
        w.grid->resize(full.width(), full.height() / 3);
        const int few = w.Visible();
        w.List().Last();
        QCOMPARE(w.grid->Rows().rowCount(), few);

        w.grid->resize(full);
        const int many = w.Visible();
        QVERIFY(many > few);
        QCOMPARE(w.grid->Rows().rowCount(), many);
        // If 20 rows fit, the top one is 60 - 20 + 1 = 41 and the last entry sits in row 19.
        // Keeping the old top row instead would leave empty rows below entry 60.
        QCOMPARE(w.grid->Rows().Top(), 60 - many + 1);
        QCOMPARE(w.grid->Rows().CurrentRow(), many - 1);
        w.CheckGridShowsCurrent();
    }

    void doubleClickOpensTheDetailWindow_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("fromLast"); // the row, counted back from the last row on show

        QTest::newRow("a row far down") << "row" << 3;
        QTest::newRow("the title") << "title" << 0;
        QTest::newRow("a cell's accessible action") << "action" << 3;
    }

    void doubleClickOpensTheDetailWindow()
    {
        QFETCH(QString, target);
        QFETCH(int, fromLast);

        TBrowseWindow w(NumberedRows(200));
        QVERIFY(QTest::qWaitForWindowActive(w.page.get()));
        w.grid->setFocus();
        // At the end of the list row numbers and entry numbers differ widely, so mixing them up
        // cannot pass unnoticed.
        QTest::keyClick(w.grid, Qt::Key_End);
        const int row = w.grid->Rows().rowCount() - 1 - fromLast;
        // With 20 rows on show, End puts entry 181 on top; three rows back from the last is row
        // 16, and 181 + 16 gives entry 197. The title names no row, so the current entry, 200, is
        // expected.
        const int expected = target != u"title" ? w.grid->Rows().Top() + row : w.List().RecNo();

        // The window is modal and closed again before the double-click returns, so what it showed
        // is noted here and compared afterwards.
        struct {
            bool shown = false;
            bool modal = false;
            bool buttonsOff = false;
            QString term;
            QString description;
        } seen;
        // The opening double-click does not return until the window closes. The timer must
        // therefore be set beforehand: it fires in the window's own event loop, takes the notes
        // and rejects the window, without which the test would hang.
        const auto inspect = [&] {
            QTimer::singleShot(0, w.form2.get(), [&] {
                seen.shown = w.form2->isVisible();
                seen.modal = QApplication::activeModalWidget() == w.form2.get();
                const auto button = [&](const QString &name) { return w.form2->findChild<QPushButton *>(name); };
                seen.buttonsOff = !button(u"BitBtn1"_s)->isEnabled() && !button(u"BitBtn2"_s)->isEnabled();
                seen.term = w.form2->findChild<QLabel *>(u"Label1"_s)->text();
                seen.description = w.form2->findChild<QPlainTextEdit *>(u"Memo1"_s)->toPlainText();
                w.form2->reject();
            });
        };
        if (target == u"action") {
            // As a screen reader asks: the answer comes first, the window opens after it.
            QAccessibleInterface *cell =
                QAccessible::queryAccessibleInterface(w.grid)->tableInterface()->cellAt(expected - 1, 0);
            // The accessible table counts the whole list from 0, not just the rows on show, so
            // entry 197 is asked for as row 196.
            QVERIFY(cell && cell->actionInterface());
            QCOMPARE(cell->actionInterface()->actionNames(), QStringList{u"Megtekintés"_s});
            cell->actionInterface()->doAction(u"Megtekintés"_s);
            // The window must not open inside doAction(), which would keep the caller waiting
            // until it closed. It opens from the event loop, so here inspect() can be called after
            // the request, and the retry below runs that loop.
            QVERIFY(!w.form2->isVisible());
            inspect();
            QTRY_VERIFY(seen.shown);
        } else if (target == u"row") {
            inspect();
            // A double-click is a click, then the second press arriving as the double-click.
            QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, w.RowCentre(row));
            QTest::mouseDClick(w.grid->viewport(), Qt::LeftButton, {}, w.RowCentre(row));
        } else {
            inspect();
            // The double-click on the title opens the current entry without moving the list.
            QTest::mouseDClick(w.grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(40, 5));
        }

        QVERIFY(seen.shown);
        QVERIFY(seen.modal);
        QVERIFY(seen.buttonsOff);
        // Read after the window has closed: opening it made the clicked entry current, and closing
        // it moved nothing.
        QCOMPARE(w.List().RecNo(), expected);
        QCOMPARE(seen.term, w.List().Current()->KIF);
        QCOMPARE(seen.description, w.List().Current()->LEIRAS);
        QVERIFY(!w.form2->isVisible());
        w.CheckGridShowsCurrent();
    }

    // Given no window, the page builds one, on its own window, at the first
    // double-click; the next double-click opens that same window again.
    void firstDoubleClickBuildsTheDetailWindow()
    {
        // Built by hand because TBrowseWindow hands the page a detail window. The list is declared
        // before main, which owns the page, and so outlives both.
        TListFixture data(NumberedRows(20));
        data.list->ShowAll();
        QWidget main;
        auto *page = new TBrowsePage(*data.list, &main);
        page->resize(673, 486);
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        auto *grid = page->findChild<TEntryGrid *>(u"DBGrid1"_s);
        QVERIFY(!main.findChild<TForm2 *>());
        data.list->SetRecNo(4);

        // A guarded pointer turns null if its window is deleted, so a window thrown away after the
        // first opening cannot pass for the one opened second.
        QList<QPointer<TForm2>> opened;
        QStringList terms;
        const auto doubleClick = [&] {
            QTimer::singleShot(0, page, [&] {
                auto *form2 = qobject_cast<TForm2 *>(QApplication::activeModalWidget());
                // Noted even when null, so the count tells how often the timer ran and the checks
                // below tell whether a window was there.
                opened << form2;
                if (!form2)
                    return;
                terms << form2->findChild<QLabel *>(u"Label1"_s)->text();
                form2->reject();
            });
            QTest::mouseDClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(40, 5));
        };
        doubleClick();
        data.list->SetRecNo(9);
        doubleClick();

        QCOMPARE(opened.size(), 2);
        QVERIFY(opened.first());
        QCOMPARE(opened.first(), opened.last());
        QCOMPARE(opened.first()->parent(), &main);
        // The terms are numbered from 0 and the entries from 1, so entries 4 and 9 show T00003 and
        // T00008. The second one also shows that the reused window is filled anew.
        QCOMPARE(terms, QStringList({u"T00003"_s, u"T00008"_s})); // the entries current at each
        QCOMPARE(main.findChildren<TForm2 *>().size(), 1);
    }

    void keysInTheDescriptionBox_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // Whether the key must start an edit. Keys that select, copy or move the cursor, and the
        // ignored shortcuts, must leave the list in browse state.
        QTest::addColumn<bool>("editing");

        QTest::newRow("a letter") << int(Qt::Key_A) << int(Qt::NoModifier) << true;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << int(Qt::NoModifier) << true;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << int(Qt::NoModifier) << true;
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << int(Qt::ControlModifier) << true;
        QTest::newRow("Shift+Insert") << int(Qt::Key_Insert) << int(Qt::ShiftModifier) << true;
        QTest::newRow("Ctrl+X") << int(Qt::Key_X) << int(Qt::ControlModifier) << true;
        QTest::newRow("Ctrl+A selects only") << int(Qt::Key_A) << int(Qt::ControlModifier) << false;
        QTest::newRow("Ctrl+C copies only") << int(Qt::Key_C) << int(Qt::ControlModifier) << false;
        QTest::newRow("an arrow") << int(Qt::Key_Right) << int(Qt::NoModifier) << false;
        QTest::newRow("Ctrl+Z is ignored") << int(Qt::Key_Z) << int(Qt::ControlModifier) << false;
        QTest::newRow("Ctrl+B is ignored") << int(Qt::Key_B) << int(Qt::ControlModifier) << false;
    }

    void keysInTheDescriptionBox()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, editing);

        TBrowseWindow w(NumberedRows(3));
        QVERIFY(QTest::qWaitForWindowActive(w.page.get()));
        QApplication::clipboard()->setText(u"vágólap"_s);
        // Copied before the key, as the text to compare with afterwards.
        const QString stored = w.List().Current()->LEIRAS;
        w.memo->setFocus();
        // With the whole text selected, Backspace, Delete and Ctrl+X have something to remove, and
        // a typed or pasted text replaces what was there.
        w.memo->selectAll();

        QTest::keyClick(w.memo, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        // The list's state, the text and the box's own flag must agree: an edit state without a
        // changed text, or the reverse, fails.
        QCOMPARE(w.List().State(), editing ? TDataSetState::dsEdit : TDataSetState::dsBrowse);
        QCOMPARE(w.memo->toPlainText() != stored, editing);
        QCOMPARE(w.memo->Modified(), editing);
    }

    void editThenMoveWrites_data()
    {
        QTest::addColumn<QString>("move");

        QTest::newRow("Down in the grid") << "grid key";
        QTest::newRow("a click on another row") << "grid click";
        QTest::newRow("the wheel, the focus staying in the box") << "wheel";
    }

    void editThenMoveWrites()
    {
        QFETCH(QString, move);

        TBrowseWindow w(NumberedRows(3));
        QVERIFY(QTest::qWaitForWindowActive(w.page.get()));
        // A copy, because Current() stands for another entry after the move while the checks still
        // need the first one's key and old text.
        const TGlossaryEntry first = *w.List().Current();
        QTest::mouseClick(w.memo->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(w.memo->hasFocus());
        // Puts the cursor at the end of the text, so that the typed letters are appended to the
        // stored description.
        QTest::keyClick(w.memo, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(w.memo, u" uj"_s);
        QCOMPARE(w.List().State(), TDataSetState::dsEdit);
        QCOMPARE(w.memo->toPlainText(), first.LEIRAS + u" uj"_s);

        if (move == u"grid key") {
            // The click lands on the entry that is already current, so it takes the focus out of
            // the box without moving the list; the Down key then makes the move.
            QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, w.RowCentre(0));
            QTest::keyClick(w.grid, Qt::Key_Down);
        } else if (move == u"grid click") {
            QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, w.RowCentre(1));
        } else {
            QWheelEvent event({30, 30}, w.grid->mapToGlobal(QPointF(30, 30)), {},
                              {0, -QWheelEvent::DefaultDeltasPerStep}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(w.grid->viewport(), &event);
            // The box never loses the focus here, so the hand-over cannot depend on leaving it:
            // the move itself has to fetch the typed text before the entry changes.
            QVERIFY(w.memo->hasFocus());
        }

        QCOMPARE(w.List().RecNo(), 2);
        QCOMPARE(w.List().State(), TDataSetState::dsBrowse);
        // Asked of the glossary by the first entry's key, since the list now stands on the second;
        // this shows that the text was written and not just kept in the list.
        QCOMPARE(w.data.StoredDescription(*first.AZ), first.LEIRAS + u" uj"_s);
        QCOMPARE(w.memo->toPlainText(), w.List().Current()->LEIRAS);
        QVERIFY(!w.memo->Modified());
    }

    void escapePutsTheStoredTextBack()
    {
        TBrowseWindow w(NumberedRows(3));
        QVERIFY(QTest::qWaitForWindowActive(w.page.get()));
        const TGlossaryEntry first = *w.List().Current();
        w.memo->setFocus();
        QTest::keyClicks(w.memo, u"elgepeles"_s);
        QVERIFY(w.memo->toPlainText() != first.LEIRAS);

        // The text goes back while the entry stays current; a cleared Modified() means that
        // leaving the box has nothing to hand over.
        QTest::keyClick(w.memo, Qt::Key_Escape);
        QCOMPARE(w.memo->toPlainText(), first.LEIRAS);
        QVERIFY(!w.memo->Modified());

        QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, w.RowCentre(1));
        QCOMPARE(w.List().RecNo(), 2);
        // Moving on after Esc must not write the discarded text, and coming back to the entry
        // shows the stored one.
        QCOMPARE(w.data.StoredDescription(*first.AZ), first.LEIRAS);
        w.List().First();
        QCOMPARE(w.memo->toPlainText(), first.LEIRAS);
    }

    // Another window taking over for a while is not leaving the box: the change
    // stays the box's own, so Esc on coming back still puts the stored text back.
    void escapeAfterAnotherWindowStillRestores()
    {
        TBrowseWindow w(NumberedRows(3));
        QVERIFY(QTest::qWaitForWindowActive(w.page.get()));
        const TGlossaryEntry first = *w.List().Current();
        w.memo->setFocus();
        QTest::keyClicks(w.memo, u"elgepeles"_s);
        QVERIFY(w.memo->Modified());

        QWidget other;
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        // Waiting until the other window is really active makes the box lose the focus for
        // certain; otherwise the test could pass without the case having occurred.
        QVERIFY(QTest::qWaitForWindowActive(&other));
        w.page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.page.get()));
        QTRY_VERIFY(w.memo->hasFocus());
        QVERIFY(w.memo->Modified());
        // The list still has the old text, so the change was not handed over when the window lost
        // its activation. Had it been, Esc would have no older text to return to.
        QCOMPARE(w.List().Current()->LEIRAS, first.LEIRAS);

        QTest::keyClick(w.memo, Qt::Key_Escape);
        QCOMPARE(w.memo->toPlainText(), first.LEIRAS);
        QVERIFY(!w.memo->Modified());
    }

    void failedHandOverKeepsTheFocusAndTheText()
    {
        TBrowseWindow w(NumberedRows(3));
        TRefusingView refusing;
        // Registered beside the page's own views and taken off at the end, because it is destroyed
        // before the list is.
        w.List().AddObserver(&refusing);
        QVERIFY(QTest::qWaitForWindowActive(w.page.get()));
        const TGlossaryEntry first = *w.List().Current();
        w.memo->setFocus();
        QTest::keyClicks(w.memo, u"X"_s);
        const QString typed = w.memo->toPlainText();

        refusing.armed = true;
        {
            // Set up before the click, so that it is there to answer the error box the click
            // brings up; it lives just for this block.
            TErrorBoxAnswerer answerer;
            QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, w.RowCentre(2));
            // The exception's text has no full stop, and the box shows it with one.
            QTRY_COMPARE(answerer.texts, QStringList{u"A leírás nem adható át."_s});
        }
        // The offscreen platform does not hand activation back after a message box.
        w.page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.page.get()));
        // The refused text would be lost if the focus moved on, so the box gets it back with the
        // typed text and its changed mark intact.
        QVERIFY(w.memo->hasFocus());
        QCOMPARE(w.memo->toPlainText(), typed);
        QVERIFY(w.memo->Modified());
        QCOMPARE(w.List().RecNo(), 1); // the click that took the focus moved nothing
        QCOMPARE(w.List().State(), TDataSetState::dsEdit);

        // Once the text can be handed over, the next try writes it.
        refusing.armed = false;
        // The same click as before now hands the text over, writes it and moves to entry 3, so a
        // refusal leaves nothing behind that blocks a later try.
        QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, w.RowCentre(2));
        QCOMPARE(w.List().RecNo(), 3);
        QCOMPARE(w.data.StoredDescription(*first.AZ), typed);
        w.List().RemoveObserver(&refusing);
    }
};

// Supplies main() with the QApplication that the widgets need. The moc file has to be included
// below because a class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestBrowse)
#include "tst_browse.moc"
