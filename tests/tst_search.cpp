// The search page over the real embedded glossary: searches and resets driven
// through its widgets, the hit count, the request for the browse page, the
// screen cursor, the keyboard, and failures shown in the standard error box.
#include "AppFont.h"
#include "BrowsePage.h"
#include "BusyCursor.h"
#include "DescriptionMemo.h"
#include "Dialogs.h"
#include "EntryList.h"
#include "GlossaryStore.h"
#include "Hints.h"
#include "ScreenCursor.h"
#include "SearchPage.h"
#include "support/BareScan.h"
#include "support/ErrorBoxAnswerer.h"
#include "support/ScratchDirectory.h"
#include "support/SearchReference.h"
#include "support/TestGlossary.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <QScopeGuard>
#include <QTextCursor>

#include <algorithm>
#include <csignal>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// What the page reports at the moment it asks for the browse page.
struct TRequest {
    TCursor cursor;
    QString count;
};

} // namespace

class TestSearch : public QObject {
    Q_OBJECT

private:
    std::optional<TScratchDirectory> m_dir;
    std::unique_ptr<TGlossaryStore> m_store;
    std::unique_ptr<TBusyCursor> m_busy;
    std::unique_ptr<TSearchPage> m_page;
    std::unique_ptr<QSignalSpy> m_requests;
    QList<TRequest> m_requestStates;
    std::vector<TGlossaryEntry> m_all; // the full glossary, read past the list before any search

    TEntryList &List() { return m_store->EntryList(); }
    template <typename T> T *Find(const char *name) { return m_page->findChild<T *>(QLatin1StringView(name)); }
    QLineEdit *Edit1() { return Find<QLineEdit>("Edit1"); }
    QLabel *Label12() { return Find<QLabel>("Label12"); }

    void Type(const QString &term)
    {
        Edit1()->clear();
        if (term.size() > 100) {
            Edit1()->setText(term); // typing tens of thousands of keys proves nothing more
        } else {
            for (const QChar c : term) {
                // keyClicks knows ASCII only; a letter such as "á" comes as its key with its text.
                const auto key = Qt::Key(c.toUpper().unicode());
                QTest::sendKeyEvent(QTest::Click, Edit1(), key, QString(c), Qt::NoModifier);
            }
        }
        QCOMPARE(Edit1()->text(), term);
    }

    void Search(const QString &term)
    {
        Type(term);
        QTest::mouseClick(Find<QPushButton>("BitBtn1"), Qt::LeftButton);
    }

    // Ids of the entries whose term or description contains `term` as typed or in
    // the stored codes, as LIKE '%term%' decides for terms without % or _.
    std::vector<std::int64_t> ExpectedIds(const QString &term) const
    {
        const QString needles[] = {AsciiLower(term), AsciiLower(InStoredCodes(term))};
        std::vector<std::int64_t> ids;
        for (const TGlossaryEntry &entry : m_all)
            if (std::any_of(std::begin(needles), std::end(needles), [&](const QString &needle) {
                    return AsciiLower(entry.KIF).contains(needle) || AsciiLower(entry.LEIRAS).contains(needle);
                }))
                ids.push_back(*entry.AZ);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    std::vector<std::int64_t> ListedIds()
    {
        std::vector<std::int64_t> ids;
        for (int recNo = 1; const auto entry = List().Entry(recNo); ++recNo)
            ids.push_back(*entry->AZ);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // The count label shows the list's count in full, at its place.
    void CheckCountLabel()
    {
        QCOMPARE(Label12()->text(), QString::number(List().RecordCount()));
        // Raised only by the ink its bold digits put above the ascent, the text kept in place.
        const QFontMetricsF metrics(Label12()->font());
        const int rise = AppFont::AccentRise(metrics, metrics.tightBoundingRect(Label12()->text()));
        QVERIFY(rise <= 2);
        QCOMPARE(Label12()->pos(), QPoint(240, 256 - rise));
        QCOMPARE(Label12()->contentsMargins().top(), rise);
        QVERIFY(Label12()->width() >= Label12()->fontMetrics().horizontalAdvance(Label12()->text()));
    }

    // One row for each of the page's two buttons.
    static void ButtonRows()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("search") << u"BitBtn1"_s;
        QTest::newRow("reset") << u"BitBtn2"_s;
    }

private Q_SLOTS:
    void initTestCase() { AppFont::Install(); }

    void init()
    {
        m_dir.emplace();
        QVERIFY(m_dir->IsCurrent());
        m_store = std::make_unique<TGlossaryStore>();
        const std::optional<QString> failure = m_store->Open();
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
        m_busy = std::make_unique<TBusyCursor>();
        List().SetBusyIndicator(m_busy.get());

        m_all = ScanAll(m_store->WorkingCopyPath());
        QVERIFY(!m_all.empty());

        m_page = std::make_unique<TSearchPage>(List());
        m_page->resize(673, 488);
        m_requests = std::make_unique<QSignalSpy>(m_page.get(), &TSearchPage::browsePageRequested);
        m_requestStates.clear();
        connect(m_page.get(), &TSearchPage::browsePageRequested, this, [this] {
            m_requestStates.append({Screen::Cursor(), Label12()->text()});
        });
        m_page->InitSearchTab();
    }

    void cleanup()
    {
        m_requests.reset();
        m_page.reset();
        List().SetBusyIndicator(nullptr);
        m_busy.reset();
        m_store->Close();
        m_store.reset();
        Screen::SetCursor(crDefault);
        m_dir.reset();
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("hint");

        const QString hint = QStringLiteral("Keresés indítása !");
        QTest::newRow("Label10") << u"Label10"_s << QRect(48, 80, 117, 13) << u"Keresendő kifejezés:"_s << true
                                 << QString();
        QTest::newRow("Edit1") << u"Edit1"_s << QRect(48, 99, 569, 21) << QString() << true << QString();
        QTest::newRow("BitBtn1") << u"BitBtn1"_s << QRect(48, 144, 569, 25) << u"Keresés indítása"_s << false << hint;
        QTest::newRow("Panel1") << u"Panel1"_s << QRect(48, 192, 569, 3) << QString() << false << QString();
        QTest::newRow("Label11") << u"Label11"_s << QRect(48, 256, 168, 13) << u"Keresés eredménye /találat/:"_s << true
                                 << QString();
        QTest::newRow("Panel2") << u"Panel2"_s << QRect(48, 336, 569, 3) << QString() << false << QString();
        QTest::newRow("BitBtn2") << u"BitBtn2"_s << QRect(48, 400, 569, 25)
                                 << u"Korábbi keresés törlése /alaphelyzet/"_s << false << hint;
    }

    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(bool, bold);
        QFETCH(QString, hint);

        const QWidget *widget = m_page->findChild<QWidget *>(name);
        QVERIFY(widget);
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            // A label widens only where a stand-in font runs wider than Tahoma, and
            // grows upwards only by the ink its text raises above the ascent (bold
            // accents), its text kept at the design's top by a margin as tall.
            const int textWidth = label->fontMetrics().horizontalAdvance(label->text());
            geometry.setWidth(qMax(geometry.width(), textWidth));
            const QFontMetricsF metrics(label->font());
            const int rise = AppFont::AccentRise(metrics, metrics.tightBoundingRect(label->text()));
            QVERIFY(rise <= 2);
            QCOMPARE(label->contentsMargins().top(), rise);
            geometry.setTop(geometry.top() - rise);
        }
        QCOMPARE(widget->geometry(), geometry);
        QCOMPARE(widget->property("text").toString(), text);
        QCOMPARE(widget->font().bold(), bold);
        if (bold)
            QCOMPARE(widget->font().pixelSize(), 11);
        else
            QVERIFY(!widget->testAttribute(Qt::WA_SetFont)); // the main window's own font
        QCOMPARE(Hints::HintOf(widget), hint);
        QVERIFY(widget->toolTip().isEmpty());
        QCOMPARE(widget->focusPolicy() != Qt::NoFocus, name == u"Edit1" || name.startsWith(u"BitBtn"));
    }

    void buttonPictures_data() { ButtonRows(); }

    void buttonPictures()
    {
        QFETCH(QString, name);
        const auto *button = m_page->findChild<QPushButton *>(name);
        QCOMPARE(button->iconSize(), QSize(16, 16));
        const QImage picture = button->icon().pixmap(16, QIcon::Normal).toImage();
        const QImage disabled = button->icon().pixmap(16, QIcon::Disabled).toImage();
        QCOMPARE(picture.size(), QSize(16, 16));
        QCOMPARE(picture.pixelColor(0, 15).alpha(), 0); // the olive corner is see-through
        QCOMPARE(disabled.pixelColor(0, 15).alpha(), 0);
        QCOMPARE(picture.pixelColor(picture.width() / 2, picture.height() / 2).alpha(), 255);
        QVERIFY(picture != disabled);
    }

    void initialState()
    {
        TSearchPage fresh(List());
        QCOMPARE(fresh.findChild<QLabel *>(u"Label12"_s)->text(), u"0"_s);
        auto *edit = fresh.findChild<QLineEdit *>(u"Edit1"_s);
        edit->setText(u"cpu"_s);
        fresh.InitSearchTab();
        QCOMPARE(edit->text(), QString());
        QCOMPARE(fresh.findChild<QLabel *>(u"Label12"_s)->text(), QString::number(m_all.size()));
        CheckCountLabel();
        QCOMPARE(Label12()->text(), u"726"_s); // the glossary's own figure
    }

    void search_data()
    {
        QTest::addColumn<QString>("before"); // a search run first, when not null
        QTest::addColumn<QString>("term");
        QTest::addColumn<int>("count"); // -1 where the glossary promises no figure

        QTest::newRow("empty term lists all") << QString() << QString() << 726;
        QTest::newRow("cpu") << QString() << u"cpu"_s << 20;
        QTest::newRow("CPU, ASCII case ignored") << QString() << u"CPU"_s << 20;
        QTest::newRow("small á") << QString() << u"á"_s << -1;
        QTest::newRow("capital Á, not folded") << QString() << u"Á"_s << -1;
        QTest::newRow("run of blanks, not trimmed") << QString() << u"  "_s << -1;
        QTest::newRow("ampersand is ordinary") << QString() << u"&"_s << 4;
        QTest::newRow("single quote") << QString() << u"'"_s << -1;
        QTest::newRow("nothing matches") << QString() << u"qzxqzxq"_s << 0;
        QTest::newRow("longest pattern allowed") << QString() << QString(49998, u'x') << 0;
        QTest::newRow("second search replaces first") << u"cpu"_s << u"&"_s << 4;
        QTest::newRow("narrower after wider") << u"a"_s << u"cpu"_s << 20;
        // Typed as Hungarian is written; the glossary keeps these in older codes.
        QTest::newRow("tűzfal") << QString() << u"tűzfal"_s << -1;
        QTest::newRow("kereső") << QString() << u"kereső"_s << -1;
        QTest::newRow("ő and ű in one word") << QString() << u"működő"_s << -1;
        QTest::newRow("opening quote") << QString() << u"„"_s << 19;
    }

    void search()
    {
        QFETCH(QString, before);
        QFETCH(QString, term);
        QFETCH(int, count);

        if (!before.isNull()) {
            Search(before);
            QCOMPARE(m_requests->count(), 1);
            m_requests->clear();
            m_requestStates.clear();
        }
        Search(term);
        // Checked first: reading further rows below brings the busy cursor back for a moment.
        QCOMPARE(Screen::Cursor(), crDefault);

        QVERIFY(List().Active());
        const std::vector<std::int64_t> expected = ExpectedIds(term);
        QCOMPARE(List().RecordCount(), int(expected.size()));
        QVERIFY(ListedIds() == expected);
        QCOMPARE(List().Bof(), true);
        QCOMPARE(List().Eof(), expected.empty());
        QCOMPARE(Edit1()->text(), term); // the term stays for the next search
        CheckCountLabel();

        // One request for the browse page, after the count, under the busy cursor.
        QCOMPARE(m_requests->count(), 1);
        QCOMPARE(m_requestStates.size(), 1);
        QCOMPARE(m_requestStates[0].cursor, crSQLWait);
        QCOMPARE(m_requestStates[0].count, QString::number(expected.size()));
        if (count >= 0) // the glossary's own figure, last so that it hides no other check
            QCOMPARE(List().RecordCount(), count);
    }

    void typedLetterFindsItsStoredCode()
    {
        Search(u"tűzfal"_s);
        const std::vector<std::int64_t> expected = ExpectedIds(u"tűzfal"_s);
        QCOMPARE(Label12()->text(), QString::number(expected.size()));
        QVERIFY(ListedIds() == expected);
        const auto stored = std::find_if(m_all.begin(), m_all.end(),
                                         [](const TGlossaryEntry &entry) { return entry.KIF == u"Tûzfal"; });
        QVERIFY(stored != m_all.end());
        QVERIFY(std::find(expected.begin(), expected.end(), stored->AZ) != expected.end());
    }

    void accentedLettersKeepTheirCase()
    {
        Search(u"á"_s);
        const std::vector<std::int64_t> small = ListedIds();
        Search(u"Á"_s);
        const std::vector<std::int64_t> capital = ListedIds();
        QVERIFY(!small.empty());
        QVERIFY(!capital.empty());
        QVERIFY(small != capital);
    }

    void resetShowsAll()
    {
        Search(u"cpu"_s);
        m_requests->clear();
        m_requestStates.clear();

        QTest::mouseClick(Find<QPushButton>("BitBtn2"), Qt::LeftButton);
        QCOMPARE(Screen::Cursor(), crDefault);

        QCOMPARE(Edit1()->text(), QString());
        QVERIFY(ListedIds() == ExpectedIds(QString()));
        CheckCountLabel();
        QCOMPARE(m_requests->count(), 1);
        QCOMPARE(m_requestStates[0].cursor, crSQLWait);
        QCOMPARE(m_requestStates[0].count, QString::number(m_all.size()));
        QCOMPARE(List().RecordCount(), 726); // the glossary's own figure
    }

    // Text typed into the browse page's description box reaches the file before a
    // search or a reset replaces the list, as before a move. A write that fails is
    // said in words, the text stays in the box and the action does nothing else;
    // once the file takes writes again, the same action writes it.
    void typedDescriptionIsWrittenFirst_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("error");
        const QString readOnly = u"Az adatállomány csak olvasható, nem írható.\n"
                                 u"(Az adatbázis-kezelő üzenete: attempt to write a readonly database)"_s;
        const QString ioError = u"Lemezhiba: az adatállomány írása vagy olvasása nem sikerült.\n"
                                u"(Az adatbázis-kezelő üzenete: disk I/O error)"_s;
        for (const auto &[button, action] : {std::pair{"BitBtn1", "search"}, std::pair{"BitBtn2", "reset"}}) {
            QTest::addRow("%s", action) << QString::fromLatin1(button) << QString() << QString();
            QTest::addRow("%s, the file read-only", action)
                << QString::fromLatin1(button) << u"read-only"_s << readOnly;
            QTest::addRow("%s, a file-size limit", action) << QString::fromLatin1(button) << u"size limit"_s << ioError;
        }
    }

    void typedDescriptionIsWrittenFirst()
    {
        QFETCH(QString, button);
        QFETCH(QString, fault);
        QFETCH(QString, error);
        // A glossary whose file the bare C API may read beside the list's connection.
        TListFixture fixture({{u"Alfa"_s, u"Egy"_s}, {u"Béta"_s, u"Kettő"_s}});
        fixture.list->SetBusyIndicator(nullptr);
        fixture.list->ShowAll();
        QWidget window;
        TBrowsePage browse(*fixture.list, &window);
        TSearchPage search(*fixture.list, &window);
        search.move(0, browse.height());
        window.resize(qMax(browse.width(), search.width()), browse.height() + search.height());
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        search.InitSearchTab();
        auto *edit = search.findChild<QLineEdit *>(u"Edit1"_s);
        auto *count = search.findChild<QLabel *>(u"Label12"_s);
        edit->setText(u"Alfa"_s);
        const auto stored = [&fixture] {
            for (const TGlossaryEntry &entry : ScanAll(fixture.database.Path()))
                if (entry.KIF == u"Alfa")
                    return entry.LEIRAS;
            return u"(no row)"_s;
        };

        auto *memo = browse.findChild<TDescriptionMemo *>(u"DBMemo1"_s);
        QVERIFY(memo);
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        for (const QChar c : u" és még"_s)
            QTest::sendKeyEvent(QTest::Click, memo, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
        const QString typed = u"Egy és még"_s;
        QCOMPARE(memo->toPlainText(), typed);

        const rlimit noLimit = [] {
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            return limit;
        }();
        const auto ignored = ::signal(SIGXFSZ, SIG_IGN);
        const auto lift = qScopeGuard([&] {
            ::setrlimit(RLIMIT_FSIZE, &noLimit);
            ::signal(SIGXFSZ, ignored);
        });
        if (fault == u"read-only") {
            fixture.connection.Exec(u"PRAGMA query_only = 1"_s);
        } else if (fault == u"size limit") {
            const rlimit limit{4096, noLimit.rlim_max}; // the first page, the schema's, and no further
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        }
        auto *pushButton = search.findChild<QPushButton *>(button);
        const QString countBefore = count->text();
        {
            TErrorBoxAnswerer answerer;
            QTest::mouseClick(pushButton, Qt::LeftButton);
            if (fault.isEmpty()) {
                QVERIFY(answerer.texts.isEmpty());
                QCOMPARE(stored(), typed);
                QCOMPARE(fixture.list->State(), TDataSetState::dsBrowse);
                QCOMPARE(fixture.list->Current()->LEIRAS, typed);
                QCOMPARE(memo->toPlainText(), typed);
                QCOMPARE(count->text(), button == u"BitBtn1" ? u"1"_s : u"2"_s);
                return;
            }
            QCOMPARE(answerer.texts, QStringList{error});
        }
        QCOMPARE(stored(), u"Egy"_s);
        QCOMPARE(memo->toPlainText(), typed);
        QCOMPARE(fixture.list->State(), TDataSetState::dsEdit);
        QCOMPARE(fixture.list->QueryText(), Statements::List().select); // the search did not run
        QCOMPARE(edit->text(), u"Alfa"_s);                              // nor did the reset empty the box
        QCOMPARE(count->text(), countBefore);

        if (fault == u"read-only")
            fixture.connection.Exec(u"PRAGMA query_only = 0"_s);
        ::setrlimit(RLIMIT_FSIZE, &noLimit);
        TErrorBoxAnswerer answerer;
        QTest::mouseClick(pushButton, Qt::LeftButton);
        QVERIFY2(answerer.texts.isEmpty(), qPrintable(answerer.texts.join(u" | "_s)));
        QCOMPARE(stored(), typed);
        QCOMPARE(memo->toPlainText(), typed);
        QCOMPARE(count->text(), button == u"BitBtn1" ? u"1"_s : u"2"_s);
    }

    void keyboard()
    {
        m_page->show();
        QVERIFY(QTest::qWaitForWindowActive(m_page.get()));
        Edit1()->setFocus();
        QTest::keyClicks(Edit1(), u"cpu"_s);
        const QString allCount = Label12()->text();

        // Enter in the term box starts nothing.
        const QString listQuery = List().QueryText();
        QTest::keyClick(Edit1(), Qt::Key_Return);
        QTest::keyClick(Edit1(), Qt::Key_Enter);
        QCOMPARE(m_requests->count(), 0);
        QCOMPARE(List().QueryText(), listQuery);
        QCOMPARE(Label12()->text(), allCount);

        // Tab: term box, search button, reset button; the panels and labels are skipped.
        QTest::keyClick(Edit1(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Find<QPushButton>("BitBtn1"));
        // Enter clicks it, yet it does not tell a screen reader it is the default button.
        QVERIFY(!QAccessible::queryAccessibleInterface(QApplication::focusWidget())->state().defaultButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(m_requests->count(), 1);
        QCOMPARE(Label12()->text(), QString::number(ExpectedIds(u"cpu"_s).size()));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Find<QPushButton>("BitBtn2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(m_requests->count(), 2);
        QCOMPARE(Label12()->text(), allCount);
        QCOMPARE(Edit1()->text(), QString());

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Edit1());
        m_page->hide();
    }

    void overlongTerm_data()
    {
        QTest::addColumn<QString>("term");
        QTest::newRow("pattern of 50001 bytes") << QString(49999, u'x');
        QTest::newRow("pattern of 50002 bytes in two-byte letters") << QString(25000, u'á');
        // Its stored codes would make only 33336 bytes; the term as typed counts.
        QTest::newRow("pattern of 50003 bytes in three-byte quotes") << QString(16667, u'„');
    }

    void overlongTerm()
    {
        QFETCH(QString, term);

        Search(u"&"_s);
        const QString before = Label12()->text();
        QCOMPARE(before, QString::number(ExpectedIds(u"&"_s).size()));
        m_requests->clear();
        Type(term);

        TErrorBoxAnswerer answerer;
        QTest::mouseClick(Find<QPushButton>("BitBtn1"), Qt::LeftButton);

        QCOMPARE(answerer.texts, QStringList{u"LIKE or GLOB pattern too complex."_s});
        QCOMPARE(Label12()->text(), before); // the previous count stays
        QCOMPARE(Edit1()->text(), term);
        QCOMPARE(m_requests->count(), 0); // the search page stays selected
        QVERIFY(!List().Active());
        QTRY_COMPARE(Screen::Cursor(), crDefault);
    }

    void failedResetLeavesTermBox()
    {
        // A small glossary whose connection the test can reach, to take the table away.
        TListFixture fixture({{u"Alfa"_s, u"Egy & kettő"_s}, {u"Béta"_s, u"Három"_s}});
        TBusyCursor busy;
        fixture.list->SetBusyIndicator(&busy);
        fixture.list->ShowAll();
        TSearchPage page(*fixture.list);
        page.InitSearchTab();
        QSignalSpy requests(&page, &TSearchPage::browsePageRequested);
        auto *edit = page.findChild<QLineEdit *>(u"Edit1"_s);
        auto *count = page.findChild<QLabel *>(u"Label12"_s);
        QTest::keyClicks(edit, u"&"_s);
        QTest::mouseClick(page.findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
        QCOMPARE(count->text(), u"1"_s);
        requests.clear();

        fixture.connection.Exec(u"DROP TABLE tbl_Data"_s);
        TErrorBoxAnswerer answerer;
        QTest::mouseClick(page.findChild<QPushButton *>(u"BitBtn2"_s), Qt::LeftButton);

        QCOMPARE(answerer.texts, QStringList{u"no such table: tbl_Data."_s});
        QCOMPARE(edit->text(), u"&"_s);
        QCOMPARE(count->text(), u"1"_s);
        QCOMPARE(requests.count(), 0);
        QVERIFY(!fixture.list->Active());
        QTRY_COMPARE(Screen::Cursor(), crDefault);
        fixture.list->SetBusyIndicator(nullptr);
    }

    void failedActionGivesTheCursorBackBeforeItsError_data() { ButtonRows(); }

    void failedActionGivesTheCursorBackBeforeItsError()
    {
        QFETCH(QString, name);
        // No busy indicator on this list: whatever gives the cursor back is the action itself.
        TListFixture fixture({{u"Alfa"_s, u"Egy"_s}});
        fixture.list->SetBusyIndicator(nullptr);
        fixture.list->ShowAll();
        TSearchPage page(*fixture.list);
        fixture.connection.Exec(u"DROP TABLE tbl_Data"_s);

        QList<TCursor> atError;
        Dialogs::TBoxScript script;
        script.onBox = [&atError](const QMessageBox &) { atError << Screen::Cursor(); };
        QTest::mouseClick(page.findChild<QPushButton *>(name), Qt::LeftButton);

        QCOMPARE(atError, QList<TCursor>{crDefault});
        QCOMPARE(script.boxes.at(0).text, u"no such table: tbl_Data."_s);
        QCOMPARE(Screen::Cursor(), crDefault);
    }
};

QTEST_MAIN(TestSearch)
#include "tst_search.moc"
