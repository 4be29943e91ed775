// The entry list over small real databases: moves, edits, searches, refusals.
#include "GlossaryError.h"
#include "GlossaryStore.h"
#include "support/SearchReference.h"
#include "support/TestGlossary.h"

#include <QTest>

#include <algorithm>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// The optional texts keep a NULL column apart from an empty string, which the sorting below and
// the matching need.
struct TScannedRow {
    std::int64_t az = 0;
    std::optional<QString> kif, leiras;
};

// Every row of the database file, read with the bare C API, in the list's order:
// terms by their UTF-8 bytes (none first), equal terms by id.
std::vector<TScannedRow> ScanInListOrder(const QString &path)
{
    std::vector<TScannedRow> rows;
    sqlite3 *db = nullptr;
    // SQLite may hand out a connection even when opening fails, so it is closed on that path too.
    // The caller gets no rows and has to check for that, as realWordsMatchTheScan does.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(db, "SELECT AZ, KIF, LEIRAS FROM tbl_Data ORDER BY AZ", -1, &select, nullptr);
    // The lambda copies the statement pointer, so it must be defined after the prepare call has
    // set it.
    const auto text = [select](int column) -> std::optional<QString> {
        if (sqlite3_column_type(select, column) == SQLITE_NULL)
            return std::nullopt;
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(select, column)),
                                 sqlite3_column_bytes(select, column));
    };
    while (sqlite3_step(select) == SQLITE_ROW)
        rows.push_back({sqlite3_column_int64(select, 0), text(1), text(2)});
    sqlite3_finalize(select);
    sqlite3_close(db);
    // The query delivers the rows by id and a stable sort keeps that order among equal terms, so
    // the comparison need not look at the id.
    std::stable_sort(rows.begin(), rows.end(), [](const TScannedRow &a, const TScannedRow &b) {
        if (a.kif.has_value() != b.kif.has_value())
            return !a.kif.has_value();
        // Comparing UTF-8 bytes puts accented letters after the ASCII ones: Ómega begins with C3
        // 93 and ábra with C3 A1, so both follow Gamma, in that order.
        return a.kif && a.kif->toUtf8() < b.kif->toUtf8();
    });
    return rows;
}

// The ids of the rows whose term or description contains one of `needles`, in
// list order. Only for needles without % or _, where LIKE '%needle%' means contains.
std::vector<std::int64_t> Matching(const std::vector<TScannedRow> &rows, const QStringList &needles)
{
    // SQLite's LIKE folds the case of ASCII letters only, so the scan folds no others. A missing
    // text contains nothing, not even an empty needle.
    const auto contains = [](const std::optional<QString> &text, const QString &needle) {
        return text && AsciiLower(*text).contains(AsciiLower(needle));
    };
    std::vector<std::int64_t> ids;
    // A row is taken once even if several needles fit it, as one row of a query result would be.
    for (const TScannedRow &row : rows)
        if (std::any_of(needles.begin(), needles.end(),
                        [&](const QString &n) { return contains(row.kif, n) || contains(row.leiras, n); }))
            ids.push_back(row.az);
    return ids;
}

std::vector<std::int64_t> ListedIds(TEntryList &list)
{
    std::vector<std::int64_t> ids;
    // Entry gives no value past the last record, which ends the loop. On the way it makes the list
    // read its remaining batches.
    for (int recNo = 1; const auto entry = list.Entry(recNo); ++recNo)
        ids.push_back(entry->AZ.value_or(0));
    return ids;
}

QList<TRow> ThreeRows()
{
    // The ids follow the order of insertion: Gamma 1, Alfa 2, Béta 3. The list shows Alfa, Béta,
    // Gamma, so record 1 has id 2 and record 2 has id 3. StoredDescription takes the id, while
    // Entry and RecNo use the record number.
    return {{QStringLiteral("Gamma"), QStringLiteral("harmadik")},
            {QStringLiteral("Alfa"), QStringLiteral("első")},
            {QStringLiteral("Béta"), QStringLiteral("második")}};
}

} // namespace

// Most tests compare the recorder's log with an exact sequence. Take returns what was logged and
// empties it, so a call to it with the result unused drops the steps of the setup.
class TestEntryList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensInTermOrderReadingOneBatch()
    {
        TListFixture f(NumberedRows(120));
        f.list->ShowAll();
        // Active comes before Changed, so a view that reads the list on Changed finds it open
        // already. The Begin and End pairs frame the database work and are closed before either.
        QCOMPARE(f.recorder.Take(),
                 (QStringList{u"Begin"_s, u"End"_s, u"Begin"_s, u"End"_s, u"Active"_s, u"Changed"_s}));
        QCOMPARE(f.list->RecordCount(), 120);
        QCOMPARE(f.list->FetchedCount(), TEntryList::kBatchSize);
        QCOMPARE(f.list->RecNo(), 1);
        QVERIFY(f.list->Bof());
        QVERIFY(!f.list->Eof());
        QCOMPARE(f.list->Current()->KIF, u"T00000"_s);

        // Records 1 to 50 came with opening, so 51 is the first that needs another batch.
        // Afterwards 100 are fetched, and asking for an entry has moved nothing: the log has no
        // Changed or Scrolled.
        QCOMPARE(f.list->Entry(51)->KIF, u"T00050"_s); // reads the second batch, framed as busy
        QCOMPARE(f.list->FetchedCount(), 100);
        QCOMPARE(f.recorder.Take(), (QStringList{u"Begin"_s, u"End"_s}));
        // Asking past the end gives no entry but still reads the remaining 20 rows, hence 120
        // fetched.
        QVERIFY(!f.list->Entry(121));
        QCOMPARE(f.list->FetchedCount(), 120);

        f.list->Last();
        QCOMPARE(f.list->RecNo(), 120);
        QCOMPARE(f.list->Current()->KIF, u"T00119"_s);
    }

    void walk_data()
    {
        // The steps are F first, L last, N next, P prior, M with a distance and R with a record
        // number. Scrolled carries the distance really moved, not the one asked for.
        QTest::addColumn<QString>("ops");
        QTest::addColumn<int>("recNo");
        QTest::addColumn<bool>("bof");
        QTest::addColumn<bool>("eof");
        QTest::addColumn<QStringList>("notifications");

        QTest::newRow("next twice reaches the end without eof")
            << "N,N" << 3 << false << false << QStringList{u"Scrolled 1"_s, u"Scrolled 1"_s};
        // Reaching record 3 doesn't set eof; the step that finds no further entry does. It reports
        // a move of 0 so that views can follow the flag.
        QTest::newRow("third next sets eof, moving 0")
            << "N,N,N" << 3 << false << true << QStringList{u"Scrolled 1"_s, u"Scrolled 1"_s, u"Scrolled 0"_s};
        // Once eof is set a further next is silent, so the log is the same as for three steps.
        QTest::newRow("fourth next notifies nobody")
            << "N,N,N,N" << 3 << false << true << QStringList{u"Scrolled 1"_s, u"Scrolled 1"_s, u"Scrolled 0"_s};
        QTest::newRow("prior at the first entry does nothing") << "P" << 1 << true << false << QStringList{};
        // Coming back to record 1 by a step doesn't set bof, though opening on the same record
        // does.
        QTest::newRow("prior after next reaches the start without bof")
            << "N,P" << 1 << false << false << QStringList{u"Scrolled 1"_s, u"Scrolled -1"_s};
        // From record 1 a move by 5 covers just 2 entries. It reports 2 and sets eof in the same
        // step.
        QTest::newRow("moveby past the end stops at the last")
            << "M5" << 3 << false << true << QStringList{u"Scrolled 2"_s};
        // L goes to record 3 and M-9 gets back no further than record 1, a move of -2 that also
        // sets bof.
        QTest::newRow("moveby back past the start")
            << "L,M-9" << 1 << true << false << QStringList{u"Changed"_s, u"Scrolled -2"_s};
        QTest::newRow("moveby 0 does nothing") << "M0" << 1 << true << false << QStringList{};
        QTest::newRow("last sets eof only") << "L" << 3 << false << true << QStringList{u"Changed"_s};
        QTest::newRow("first after last") << "L,F" << 1 << true << false << QStringList{u"Changed"_s, u"Changed"_s};
        QTest::newRow("recno clears both flags") << "R2" << 2 << false << false << QStringList{u"Changed"_s};
        // A record number out of range is brought to the nearest entry, but unlike Last or a step
        // too far it leaves both flags off.
        QTest::newRow("recno beyond the end gives the last")
            << "R99" << 3 << false << false << QStringList{u"Changed"_s};
        QTest::newRow("recno below 1 gives the first") << "R0" << 1 << false << false << QStringList{u"Changed"_s};
        // This returns before the flags are touched, so bof from opening is still set, while R2
        // clears it.
        QTest::newRow("recno of the current entry does nothing") << "R1" << 1 << true << false << QStringList{};
    }

    void walk()
    {
        QFETCH(QString, ops);
        TListFixture f(ThreeRows());
        f.list->ShowAll();
        // This drops what opening logged, so that the table need list only what the walk itself
        // causes.
        f.recorder.Take();
        Walk(*f.list, ops);
        QTEST(f.list->RecNo(), "recNo");
        QTEST(f.list->Bof(), "bof");
        QTEST(f.list->Eof(), "eof");
        QTEST(f.recorder.TakeNotifications(), "notifications");
    }

    void emptyResultStaysEmpty()
    {
        TListFixture f(ThreeRows());
        f.list->Search(u"nincs ilyen"_s);
        QVERIFY(f.list->Active());
        QCOMPARE(f.list->RecordCount(), 0);
        // With no entries both flags are set at once, which is also what keeps next and prior from
        // doing anything below.
        QVERIFY(f.list->Bof() && f.list->Eof());
        QVERIFY(!f.list->Current());
        f.recorder.Take();
        Walk(*f.list, u"F,L,N,P,R5"_s);
        QVERIFY(f.list->Bof() && f.list->Eof());
        QVERIFY(!f.list->Current());
        // Just two of the five calls notify, and none reports a Scrolled, since there is no entry
        // to move to.
        QCOMPARE(f.recorder.TakeNotifications(), (QStringList{u"Changed"_s, u"Changed"_s}));
    }

    void editThenMoveWrites_data()
    {
        QTest::addColumn<QString>("move");
        // The edit is made on record 2, so next gives 3 and prior gives 1. The other moves end
        // where they would without an edit.
        QTest::addColumn<int>("recNoAfter");
        QTest::newRow("next") << "N" << 3;
        QTest::newRow("prior") << "P" << 1;
        QTest::newRow("first") << "F" << 1;
        QTest::newRow("last") << "L" << 3;
        QTest::newRow("recno") << "R1" << 1;
    }

    void editThenMoveWrites()
    {
        QFETCH(QString, move);
        TListFixture f(ThreeRows());
        f.list->ShowAll();
        f.list->Next(); // "Béta", id 3
        f.recorder.Take();
        f.list->Edit();
        QCOMPARE(f.list->State(), TDataSetState::dsEdit);
        f.list->SetDescription(u"új szöveg"_s);
        QVERIFY(f.list->Modified());
        // The pending text shows in the current entry before it is written.
        QCOMPARE(f.list->Current()->LEIRAS, u"új szöveg"_s);
        Walk(*f.list, move);
        QTEST(f.list->RecNo(), "recNoAfter");
        QCOMPARE(f.list->State(), TDataSetState::dsBrowse);
        QCOMPARE(f.StoredDescription(3), u"új szöveg"_s);
        // The entry the list holds must carry the new text as well as the database, although the
        // list has moved on from it.
        QCOMPARE(f.list->Entry(2)->LEIRAS, u"új szöveg"_s);
        const QStringList log = f.recorder.Take();
        // UpdateData comes before Begin: the views are asked for their text before the write
        // starts. The move's own notifications follow this sequence and differ from move to move,
        // so only the start is compared.
        const QStringList expectedStart{u"Editing"_s, u"Record"_s, u"Record LEIRAS"_s, u"UpdateData"_s, u"UpdateData"_s,
                                        u"Begin"_s,   u"End"_s,    u"Editing"_s,       u"Changed"_s};
        QCOMPARE(log.mid(0, expectedStart.size()), expectedStart);
    }

    void editHandsOverOnUpdateData()
    {
        TListFixture f(ThreeRows());
        f.list->ShowAll();
        f.list->Edit();
        // SetDescription is not called before the move; the text arrives while UpdateData is being
        // sent. The list must therefore decide whether there is something to write after that
        // notification, not before it.
        f.recorder.handOver = u"átadott"_s; // a view that has not yet sent its text
        f.list->Next();
        QCOMPARE(f.StoredDescription(2), u"átadott"_s);
    }

    void unchangedEditIsCancelled()
    {
        TListFixture f(ThreeRows());
        f.list->ShowAll();
        f.list->Edit();
        f.recorder.Take();
        f.list->Next();
        // No Begin or End appears because nothing is written. UpdateData comes once here, against
        // twice when there is a change to write.
        QCOMPARE(f.recorder.Take(), (QStringList{u"UpdateData"_s, u"Editing"_s, u"Changed"_s, u"Scrolled 1"_s}));
    }

    // A search or a reset writes the pending description first, as a move does; a
    // write that fails stops it, the edit still pending. Only Close, the end of the
    // run, drops it.
    void editThenSearchOrReset_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("writable");
        QTest::newRow("search") << u"search"_s << true;
        QTest::newRow("show all") << u"show all"_s << true;
        QTest::newRow("search, the write refused") << u"search"_s << false;
        QTest::newRow("show all, the write refused") << u"show all"_s << false;
        QTest::newRow("close") << u"close"_s << true;
    }

    void editThenSearchOrReset()
    {
        QFETCH(QString, then);
        QFETCH(bool, writable);
        TListFixture f(ThreeRows());
        f.list->ShowAll();
        f.list->Edit();
        f.list->SetDescription(u"átírt"_s);
        if (!writable)
            f.connection.Exec(u"PRAGMA query_only = 1"_s);
        const QString queryBefore = f.list->QueryText();
        f.recorder.Take();
        // Begin and End are left out, as they depend on how much is read. The call also empties
        // the log, so each path below calls it only once.
        const auto notified = [&f] {
            QStringList notes = f.recorder.Take();
            notes.removeAll(u"Begin"_s);
            notes.removeAll(u"End"_s);
            return notes;
        };
        QString error;
        try {
            if (then == u"search")
                f.list->Search(u"Alfa"_s);
            else if (then == u"show all")
                f.list->ShowAll();
            else
                f.list->Close();
        } catch (const TGlossaryError &e) {
            error = e.message();
        }
        if (!writable) {
            // The message is the program's own sentence followed by the engine's text. Other
            // engine errors, such as the one in failedPostKeepsTheEdit, come through as they are.
            QCOMPARE(error, u"Az adatállomány csak olvasható, nem írható.\n"
                            u"(Az adatbázis-kezelő üzenete: attempt to write a readonly database)"_s);
            QCOMPARE(f.list->State(), TDataSetState::dsEdit);
            QCOMPARE(f.list->Current()->LEIRAS, u"átírt"_s);
            QCOMPARE(f.list->QueryText(), queryBefore); // nothing else was done
            // Without an Editing after the two UpdateData the views still take the edit for open,
            // which matches the state checked above.
            QCOMPARE(notified(), (QStringList{u"UpdateData"_s, u"UpdateData"_s}));
            QCOMPARE(f.StoredDescription(2), u"első"_s);
            f.connection.Exec(u"PRAGMA query_only = 0"_s);
            f.list->Next(); // the same edit, written once the file takes it
            QCOMPARE(f.StoredDescription(2), u"átírt"_s);
            return;
        }
        QVERIFY(error.isEmpty());
        // The edited entry is Alfa, id 2. Closing leaves the stored text as it was; a search or a
        // reset has written the new one.
        QCOMPARE(f.StoredDescription(2), then == u"close" ? u"első"_s : u"átírt"_s);
        if (then != u"close") {
            QCOMPARE(f.list->State(), TDataSetState::dsBrowse);
            QCOMPARE(notified().mid(0, 3), (QStringList{u"UpdateData"_s, u"UpdateData"_s, u"Editing"_s}));
            // The search for Alfa narrowed the list, so it is reset first. The entry is then
            // looked up by its id, not by its place.
            f.list->ShowAll();
            for (int recNo = 1; const auto entry = f.list->Entry(recNo); ++recNo)
                if (entry->AZ == 2)
                    QCOMPARE(entry->LEIRAS, u"átírt"_s);
        }
    }

    void cancelRestores()
    {
        TListFixture f(ThreeRows());
        f.list->ShowAll();
        f.list->Edit();
        f.list->SetDescription(u"mégsem"_s);
        f.recorder.Take();
        f.list->Cancel();
        // The full log has no Begin or End, so the old text comes back without going to the
        // database.
        QCOMPARE(f.recorder.Take(), (QStringList{u"Editing"_s, u"Changed"_s}));
        QCOMPARE(f.list->Current()->LEIRAS, u"első"_s);
        QCOMPARE(f.StoredDescription(2), u"első"_s);
    }

    void newEntryInEmptyResult()
    {
        TListFixture f(ThreeRows());
        f.list->Search(u"nincs ilyen"_s);
        f.recorder.Take();
        f.list->Edit();
        // With no entry to edit, Edit starts a new one. Its record number is -1 and Current gives
        // an empty entry rather than no value.
        QCOMPARE(f.list->State(), TDataSetState::dsInsert);
        QCOMPARE(f.list->RecNo(), -1);
        QCOMPARE(f.list->Current(), TGlossaryEntry{});
        QCOMPARE(f.recorder.TakeNotifications(), (QStringList{u"Editing"_s, u"Changed"_s}));
        f.list->SetDescription(u"új bejegyzés"_s);
        // The move writes the new row, which gets id 4 after the three of the fixture. It stays
        // the current entry although the result still counts 0 records.
        f.list->Next();
        QCOMPARE(f.list->State(), TDataSetState::dsBrowse);
        QCOMPARE(f.list->Current()->AZ, std::optional<std::int64_t>(4));
        QCOMPARE(f.list->RecordCount(), 0); // edits never change the count

        f.list->ShowAll();
        QCOMPARE(f.list->RecordCount(), 4);
        QCOMPARE(f.list->Current()->KIF, QString()); // the empty term sorts first
        QCOMPARE(f.list->Current()->LEIRAS, u"új bejegyzés"_s);
        // Comparing with QString() can't tell NULL from an empty text, so the column is asked
        // directly whether the term was stored as NULL.
        TSqlStatement isNull(f.connection, u"SELECT KIF IS NULL FROM tbl_Data WHERE AZ = 4"_s);
        QVERIFY(isNull.Step() && isNull.Int64(0) == 1);
    }

    void newEntryCancelledDisappears()
    {
        TListFixture f(ThreeRows());
        f.list->Search(u"nincs ilyen"_s);
        f.list->Edit();
        f.list->Cancel();
        // A cancelled new entry leaves record number 0, the state of an empty result, and not the
        // -1 of an entry being added.
        QCOMPARE(f.list->RecNo(), 0);
        QVERIFY(!f.list->Current());
        QVERIFY(f.list->Bof() && f.list->Eof());
    }

    void failedPostKeepsTheEdit()
    {
        TListFixture f(ThreeRows());
        // The trigger aborts any update of the table, so the write fails inside the engine while
        // reading still works.
        f.connection.Exec(
            u"CREATE TRIGGER refuse BEFORE UPDATE ON tbl_Data BEGIN SELECT RAISE(ABORT, 'írásvédett'); END"_s);
        f.list->ShowAll();
        f.list->Edit();
        f.list->SetDescription(u"nem írható"_s);
        f.recorder.Take();
        try {
            f.list->Next();
            QFAIL("the move must fail");
        } catch (const TGlossaryError &error) {
            QCOMPARE(error.message(), u"írásvédett"_s);
        }
        QCOMPARE(f.list->State(), TDataSetState::dsEdit);
        QCOMPARE(f.list->RecNo(), 1);
        QCOMPARE(f.list->Current()->LEIRAS, u"nem írható"_s);
        const QStringList log = f.recorder.Take();
        // The busy frame must be closed even when the write throws, or views would stay busy for
        // good. Just one pair also shows that the write was not tried again.
        QCOMPARE(log.count(u"Begin"_s), 1);
        QCOMPARE(log.count(u"End"_s), 1);
        QVERIFY(!log.contains(u"Scrolled 1"_s));
    }

    void refusedCallsChangeNothing()
    {
        TListFixture f(ThreeRows());
        // Only TGlossaryError counts as a refusal; an exception of another type leaves the lambda
        // and fails the test.
        const auto refused = [&](auto call) {
            try {
                call();
            } catch (const TGlossaryError &) {
                return true;
            }
            return false;
        };
        // The list has not been opened yet, so moves, edits and texts must be refused without a
        // notification.
        QVERIFY(refused([&] { f.list->First(); }));
        QVERIFY(refused([&] { f.list->Last(); }));
        QVERIFY(refused([&] { f.list->MoveBy(1); }));
        QVERIFY(refused([&] { f.list->SetRecNo(2); }));
        QVERIFY(refused([&] { f.list->Edit(); }));
        QVERIFY(refused([&] { f.list->SetDescription(u"x"_s); }));
        QVERIFY(f.recorder.log.isEmpty());
        QVERIFY(!f.list->Active());

        f.list->ShowAll();
        f.recorder.Take();
        // On an open list a text needs an edit first, and opening a second time is refused.
        // Neither may disturb the browsing state.
        QVERIFY(refused([&] { f.list->SetDescription(u"x"_s); }));
        QVERIFY(refused([&] { f.list->Open(); }));
        QVERIFY(f.recorder.log.isEmpty());
        QCOMPARE(f.list->State(), TDataSetState::dsBrowse);
    }

    void searchTerms_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QStringList>("terms");

        // This is the list's order by UTF-8 bytes, so the accented terms come last and Ómega comes
        // before ábra.
        const QStringList all{u"Alfa"_s, u"Delta"_s, u"Gamma"_s, u"Ómega"_s, u"ábra"_s};
        QTest::newRow("empty term lists all") << QString() << all;
        // The term is put between percent signs, so an underscore asks for at least one character,
        // which each row here has.
        QTest::newRow("one underscore lists all") << u"_"_s << all;
        QTest::newRow("percent is a wildcard") << u"l%a"_s << QStringList{u"Alfa"_s, u"Delta"_s};
        QTest::newRow("ascii case folds") << u"ALFA"_s << QStringList{u"Alfa"_s};
        // The hit comes from Alfa's description, "Á betűvel". The term ábra has the small letter,
        // which LIKE doesn't treat as equal.
        QTest::newRow("accented case does not") << u"Á"_s << QStringList{u"Alfa"_s};
        QTest::newRow("quote") << u"O'Neil"_s << QStringList{u"Delta"_s};
        // The words are found in Gamma's description and must not be mistaken for the query's own
        // ordering clause.
        QTest::newRow("order by inside the term") << u"order by"_s << QStringList{u"Gamma"_s};
        QTest::newRow("injection attempt") << u"'; DROP TABLE tbl_Data; --"_s << QStringList{};
        QTest::newRow("ampersand and bang stay") << u"&!"_s << QStringList{u"Ómega"_s};
        // The leading space is part of the pattern, and no text here has a space before Alfa.
        QTest::newRow("untrimmed") << u" Alfa"_s << QStringList{};
        QTest::newRow("nul character") << QString(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")) << all;
    }

    void searchTerms()
    {
        QFETCH(QString, term);
        QFETCH(QStringList, terms);
        TListFixture f({{u"Gamma"_s, u"sorted with order by KIF"_s},
                        {u"Alfa"_s, u"Á betűvel"_s},
                        {u"Delta"_s, u"O'Neil írta"_s},
                        {u"ábra"_s, u"kép"_s},
                        {u"Ómega"_s, u"vége &! jelekkel"_s}});
        f.list->Search(term);
        QStringList found;
        for (int n = 1; const auto entry = f.list->Entry(n); ++n)
            found << entry->KIF;
        // A NUL ends the pattern inside the engine; either outcome is harmless, the
        // count just has to agree with the rows.
        if (term.contains(QChar(u'\0')))
            QCOMPARE(f.list->RecordCount(), found.size());
        else
            QCOMPARE(found, terms);
        QCOMPARE(f.list->RecordCount(), found.size());
        f.list->ShowAll();
        QCOMPARE(f.list->RecordCount(), 5); // the table is untouched
    }

    void overlongPatternFailsAndLeavesTheListClosed_data()
    {
        QTest::addColumn<QString>("overlong");
        QTest::addColumn<QString>("longest"); // with the two % signs: exactly 50000 bytes
        QTest::addColumn<int>("found");       // what the longest term finds

        // With the two percent signs, 49999 letters make 50001 bytes, one too many, and 49998 make
        // exactly 50000.
        QTest::newRow("one-byte letters") << QString(49999, u'x') << QString(49998, u'x') << 0;
        // At two bytes a letter, 25000 make 50002 bytes with the percent signs and 24999 make
        // 50000.
        QTest::newRow("two-byte ő, kept as a two-byte code") << QString(25000, u'ő') << QString(24999, u'ő') << 0;
        // 16667 quotes make 50003 bytes as typed but only 33336 in their stored
        // codes: the limit falls on the term as typed.
        QTest::newRow("three-byte „, kept as a two-byte code") << QString(16667, u'„') << QString(16666, u'„') << 0;
        // The stored form (50000 bytes) matches the entry's term: the term as typed
        // must still be the one the engine measures.
        const QString quotes(3, u'„');
        // The three quotes take 9 bytes as typed and 6 in their stored codes. The overlong term is
        // thus 9 + 49992 + 2 = 50003 bytes as typed but 50000 as stored; the longest is 9 + 49989
        // + 2 = 50000 as typed.
        QTest::newRow("stored form short enough and matching")
            << quotes + QString(49992, u'%') << quotes + QString(49989, u'%') << 1;
    }

    void overlongPatternFailsAndLeavesTheListClosed()
    {
        QFETCH(QString, overlong);
        QFETCH(QString, longest);
        // One entry only: a row the stored form misses would make the engine measure
        // the term as typed whatever the order.
        TListFixture f({{QString(3, QChar(0x84)), u"három idézőjel"_s}});
        // The list is opened first, so that the failed search has something to close and the
        // closed state below is its doing.
        f.list->ShowAll();
        f.recorder.Take();
        try {
            f.list->Search(overlong);
            QFAIL("the search must fail");
        } catch (const TGlossaryError &error) {
            QCOMPARE(error.message(), u"LIKE or GLOB pattern too complex"_s);
        }
        QVERIFY(!f.list->Active());
        QCOMPARE(f.list->RecordCount(), 0);
        // The text of the failed search is kept, though the list has no result to go with it.
        QVERIFY(f.list->QueryText().contains(u"like ?1"_s));
        // The one Active reports the closing. None follows the busy frame, so views are never told
        // of a result that didn't come.
        QCOMPARE(f.recorder.Take(), (QStringList{u"Active"_s, u"Begin"_s, u"End"_s}));

        // The same list takes the next search, so a failure leaves nothing behind that blocks it.
        f.list->Search(longest);
        QVERIFY(f.list->Active());
        QTEST(f.list->RecordCount(), "found");
    }

    void typedLettersFindTheirStoredCodes_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QStringList>("terms");

        // The fixture holds û, õ and Õ where a user types ű, ő and Ő, and control codes for the
        // typographic quotes. A search has to look for both forms. Here ű is replaced by û, while
        // T and t match through LIKE's own folding.
        QTest::newRow("ű, ASCII letters folded") << u"tűzfal"_s << QStringList{u"Tûzfal"_s};
        // The capital becomes Û, and LIKE doesn't fold it to the û in Tûzfal because neither is an
        // ASCII letter.
        QTest::newRow("capital Ű does not fold to û") << u"TŰZFAL"_s << QStringList{};
        QTest::newRow("capital Ő finds Õ only") << u"Ő"_s << QStringList{u"Õsi"_s};
        // Alma holds a real ő in its description and the other two hold õ, so both forms are
        // searched. The capital in Õsi doesn't match.
        QTest::newRow("small ő, stored or as typed") << u"ő"_s << QStringList{u"Alma"_s, u"Kötõjel"_s, u"Szûrõ"_s};
        // The replacement goes one way: a typed õ is not turned into ő, so Alma is missing here.
        QTest::newRow("the stored code as before") << QString(QChar(0xF5)) << QStringList{u"Kötõjel"_s, u"Szûrõ"_s};
        QTest::newRow("typed and stored in one word") << u"szûrő"_s << QStringList{u"Szûrõ"_s};
        QTest::newRow("quotes") << u"„idézett”"_s << QStringList{u"Szûrõ"_s};
        QTest::newRow("apostrophe") << u"’"_s << QStringList{u"Kötõjel"_s};
        // The wildcard still works after the replacement: the stored form û%õ fits Szûrõ, and
        // nothing fits the term as typed.
        QTest::newRow("percent between the letters") << u"ű%ő"_s << QStringList{u"Szûrõ"_s};
        QTest::newRow("underscore for a letter") << u"sz_r_"_s << QStringList{u"Szûrõ"_s};
        QTest::newRow("text written as typed") << u"ő betű"_s << QStringList{u"Alma"_s};
        QTest::newRow("no match in either form") << u"őz"_s << QStringList{};
    }

    void typedLettersFindTheirStoredCodes()
    {
        QFETCH(QString, term);
        QFETCH(QStringList, terms);
        TListFixture f({{u"Tûzfal"_s, u"hálózati védelem"_s},
                        {u"Õsi"_s, u"régi"_s},
                        {u"Szûrõ"_s, QStringLiteral("\u0084idézett\u0094 szöveg")},
                        {u"Alma"_s, u"ő betűvel írva"_s},
                        {u"Kötõjel"_s, QStringLiteral("Bob\u0092s")}});
        f.list->Search(term);
        QStringList found;
        for (int n = 1; const auto entry = f.list->Entry(n); ++n)
            found << entry->KIF;
        QCOMPARE(found, terms);
        QCOMPARE(f.list->RecordCount(), found.size());
    }

    void realWordsMatchTheScan_data()
    {
        QTest::addColumn<QString>("term");
        // False only means that no widening is demanded, not that it must be absent.
        QTest::addColumn<bool>("widens");   // the stored codes must find more than the term as typed
        QTest::addColumn<int>("figure");    // the glossary's own count, -1 where it promises none
        QTest::addColumn<QString>("named"); // a term that must be listed, when not empty

        QTest::newRow("tűzfal") << u"tűzfal"_s << true << -1 << u"Tûzfal"_s;
        QTest::newRow("kereső") << u"kereső"_s << true << -1 << QString();
        QTest::newRow("opening quote") << u"„"_s << true << 19 << QString();
        QTest::newRow("closing quote") << u"”"_s << true << -1 << QString();
        QTest::newRow("apostrophe") << u"’"_s << true << -1 << QString();
        QTest::newRow("small ű") << u"ű"_s << true << -1 << QString();
        QTest::newRow("capital Ő") << u"Ő"_s << false << -1 << QString();
        QTest::newRow("capital Ű") << u"Ű"_s << false << -1 << QString();
        QTest::newRow("ő and ű in one word") << u"működő"_s << true << -1 << QString();
        QTest::newRow("stored code typed") << QString(QChar(0xFB)) << false << -1 << u"Tûzfal"_s;
        QTest::newRow("cpu") << u"cpu"_s << false << 20 << QString();
        QTest::newRow("ampersand") << u"&"_s << false << 4 << QString();
        QTest::newRow("empty") << QString() << false << 726 << QString();
        QTest::newRow("small á") << u"á"_s << false << -1 << QString();
    }

    void realWordsMatchTheScan()
    {
        QFETCH(QString, term);
        QFETCH(bool, widens);
        QFETCH(int, figure);
        QFETCH(QString, named);

        const std::optional<QByteArray> embedded = EmbeddedGlossary();
        QVERIFY(embedded);
        // The directory is declared before the connection and the list, so these are gone by the
        // time it removes the database file.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"glossary.db"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(*embedded) == embedded->size());
        // Closing writes out what QFile still buffers; the scan and the connection open the file
        // by its path and would otherwise miss that part.
        file.close();

        const std::vector<TScannedRow> rows = ScanInListOrder(path);
        QVERIFY(!rows.empty());
        const std::vector<std::int64_t> asTyped = Matching(rows, {term});
        // The second needle adds the stored form. The term as typed is among the needles too, so
        // this result can't be smaller than the one before. Matching treats needles as plain text,
        // so the terms in the table must stay free of wildcards.
        const std::vector<std::int64_t> expected = Matching(rows, {term, InStoredCodes(term)});

        TSqlConnection connection;
        connection.Open(path);
        TEntryList list(connection);
        list.Search(term);
        // The expected rows come from a separate scan that uses neither the list nor its query, so
        // a mistake in the query can't hide itself.
        QCOMPARE(list.RecordCount(), int(expected.size()));
        QVERIFY(ListedIds(list) == expected); // the same rows in the same order

        // Guards against both sides missing the stored codes alike.
        if (widens)
            QVERIFY(expected.size() > asTyped.size());
        if (!named.isEmpty()) {
            const auto it =
                std::find_if(rows.begin(), rows.end(), [&](const TScannedRow &r) { return r.kif == named; });
            // The row is first looked for in the scan, so a term that is not in the glossary is
            // told apart from one that the search misses.
            QVERIFY(it != rows.end());
            QVERIFY(std::find(expected.begin(), expected.end(), it->az) != expected.end());
        }
        if (figure >= 0)
            QCOMPARE(list.RecordCount(), figure);
    }
};

// The list needs no windows, so this main creates a QCoreApplication and the tests run without a
// display.
QTEST_GUILESS_MAIN(TestEntryList)
#include "tst_entrylist.moc"
