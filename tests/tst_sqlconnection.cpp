// SPDX-License-Identifier: GPL-3.0-or-later
// The SQLite layer on its own: what it refuses, what the engine's failures read as,
// and the file layer that opens paths the engine's default one cannot, but never
// through a symbolic link.
#include "GlossaryError.h"
#include "SqlConnection.h"

#include <QDir>
#include <QScopeGuard>
#include <QTest>

#include <sqlite3.h>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// What a row does with a connection open on `directory`/t.db, a table t(a) of one row.
using TAction = std::function<void(TSqlConnection &connection, const QByteArray &directory)>;

// A temporary directory named and removed by its bytes: QDir would decode names that
// are not valid UTF-8 into other names and leave them behind.
class TRawDirectory {
public:
    TRawDirectory() : m_path(QFile::encodeName(QDir::tempPath()) + "/tst_sqlconnection-XXXXXX")
    {
        if (!::mkdtemp(m_path.data()))
            m_path.clear();
    }
    ~TRawDirectory()
    {
        if (!m_path.isEmpty())
            ::nftw(
                m_path.constData(), [](const char *path, const struct stat *, int, FTW *) { return ::remove(path); },
                16, FTW_DEPTH | FTW_PHYS);
    }
    TRawDirectory(const TRawDirectory &) = delete;
    TRawDirectory &operator=(const TRawDirectory &) = delete;

    const QByteArray &path() const { return m_path; }

private:
    QByteArray m_path;
};

// Every directory on the way to `file`, made by its bytes.
bool MakeParents(const QByteArray &file)
{
    for (qsizetype slash = file.indexOf('/', 1); slash > 0; slash = file.indexOf('/', slash + 1)) {
        const QByteArray directory = file.left(slash);
        if (::mkdir(directory.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// Made with the bare C API, so the layer under test plays no part in the starting state.
bool MakeTable(const QByteArray &file)
{
    sqlite3 *db = nullptr;
    bool made = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK
                && sqlite3_exec(db, "CREATE TABLE t (a INTEGER PRIMARY KEY); INSERT INTO t VALUES (1)", nullptr,
                                nullptr, nullptr)
                       == SQLITE_OK;
    return sqlite3_close(db) == SQLITE_OK && made;
}

// Rows of t as a new connection reads them from the file; -1 when the file cannot be opened.
int RowsIn(const QByteArray &file)
{
    try {
        TSqlConnection connection;
        connection.Open(file);
        TSqlStatement count(connection, QStringLiteral("SELECT count(*) FROM t"));
        return count.Step() ? int(count.Int64(0)) : -1;
    } catch (const TGlossaryError &) {
        return -1;
    }
}

// Nested directories of 200 bytes each, 600 bytes and more below the scratch directory:
// past the file system's 255 bytes a name and the engine's own 512 bytes a path.
QByteArray LongName()
{
    QByteArray name;
    while (name.size() < 600)
        name += QByteArray(200, 'd') + '/';
    return name + "long.db";
}

// Latin-1 bytes, as an older system or a copied disk names them.
const QByteArray kNotUtf8 = QByteArrayLiteral("r\xe9gi \xff/sz\xf3t\xe1r.db");

// The journal off, as the program writes its working copy, or in the engine's default mode.
void CreateAndFill(TSqlConnection &connection, const QByteArray &path, bool journal)
{
    connection.Open(path, TSqlConnection::TOpenMode::ReadWriteCreate);
    if (!journal)
        connection.Exec(QStringLiteral("PRAGMA journal_mode = OFF"));
    connection.Exec(QStringLiteral("CREATE TABLE t (a INTEGER PRIMARY KEY)"));
    connection.Exec(QStringLiteral("INSERT INTO t VALUES (1)"));
    connection.Exec(QStringLiteral("INSERT INTO t VALUES (2)"));
}

} // namespace

Q_DECLARE_METATYPE(TAction)

class TestSqlConnection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cases_data()
    {
        QTest::addColumn<TAction>("action");
        QTest::addColumn<QString>("gist");    // of the error's message; empty when none is thrown
        QTest::addColumn<QByteArray>("file"); // below the directory: the database checked afterwards
        QTest::addColumn<int>("rows");        // of t in that file afterwards; -1: no such file

        const auto exec = [](const char *sql) -> TAction {
            return [sql](TSqlConnection &connection, const QByteArray &) { connection.Exec(QString::fromUtf8(sql)); };
        };
        const QString notOpen = u"nincs nyitva"_s;
        const QString onlyOne = u"csak egy utasítás állhat"_s;
        const QString empty = u"üres"_s;

        QTest::newRow("closed: never opened") << TAction([](TSqlConnection &, const QByteArray &) {
            TSqlConnection never;
            TSqlStatement statement(never, u"SELECT 1"_s);
        }) << notOpen << QByteArray("t.db") << 1;
        QTest::newRow("closed: Exec after Close") << TAction([](TSqlConnection &connection, const QByteArray &) {
            connection.Close();
            connection.Exec(u"INSERT INTO t VALUES (2)"_s);
        }) << notOpen << QByteArray("t.db") << 1;

        // Refused whole: the first statement does not run either.
        QTest::newRow("two statements, the second failing")
            << exec("INSERT INTO t VALUES (2); DROP TABLE nowhere") << onlyOne << QByteArray("t.db") << 1;
        QTest::newRow("two statements, both sound") << TAction([](TSqlConnection &connection, const QByteArray &) {
            TSqlStatement statement(connection, u"INSERT INTO t VALUES (2);\nINSERT INTO t VALUES (3)"_s);
            statement.Step();
        }) << onlyOne << QByteArray("t.db") << 1;
        QTest::newRow("one statement among comments and semicolons")
            << exec("/* first */ INSERT INTO t VALUES (2); -- the end\n;\n/* open comment") << QString()
            << QByteArray("t.db") << 2;
        QTest::newRow("one trigger, semicolons inside") << exec(
            "CREATE TRIGGER twice AFTER INSERT ON t WHEN new.a < 3 BEGIN INSERT INTO t VALUES (new.a + 1); END;")
                                                        << QString() << QByteArray("t.db") << 1;

        QTest::newRow("empty text") << exec("") << empty << QByteArray("t.db") << 1;
        QTest::newRow("blanks only") << exec(" \n\t ") << empty << QByteArray("t.db") << 1;
        QTest::newRow("a comment only") << exec("-- INSERT INTO t VALUES (2)") << empty << QByteArray("t.db") << 1;

        QTest::newRow("bind out of range") << TAction([](TSqlConnection &connection, const QByteArray &) {
            TSqlStatement statement(connection, u"INSERT INTO t VALUES (?1)"_s);
            statement.Bind(2, std::int64_t(5));
            statement.Step();
        }) << u"column index out of range"_s
                                           << QByteArray("t.db") << 1;
        QTest::newRow("constraint failure")
            << exec("INSERT INTO t VALUES (1)") << u"UNIQUE constraint failed: t.a"_s << QByteArray("t.db") << 1;

        // What a user meets on the disk is said in Hungarian, the engine's words after it.
        const auto inWords = [](const char *words, const char *engine) -> QString {
            return QString::fromUtf8(words) + u".\n(Az adatbázis-kezelő üzenete: "_s + QString::fromUtf8(engine) + u')';
        };
        QTest::newRow("database full") << TAction([](TSqlConnection &connection, const QByteArray &) {
            connection.Exec(u"PRAGMA max_page_count = 2"_s); // the schema's page and t's
            connection.Exec(u"CREATE TABLE u (b)"_s);
        }) << inWords("Az adatállomány vagy a lemez megtelt", "database or disk is full")
                                       << QByteArray("t.db") << 1;
        QTest::newRow("locked by another connection")
            << TAction([](TSqlConnection &connection, const QByteArray &directory) {
                   sqlite3 *other = nullptr;
                   const auto close = qScopeGuard([&] { sqlite3_close(other); });
                   QCOMPARE(sqlite3_open(QByteArray(directory + "/t.db").constData(), &other), SQLITE_OK);
                   QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
                   connection.Exec(u"INSERT INTO t VALUES (2)"_s);
               })
            << inWords("Az adatállományt más folyamat zárolja", "database is locked") << QByteArray("t.db") << 1;
        QTest::newRow("read-only") << TAction([](TSqlConnection &connection, const QByteArray &) {
            connection.Exec(u"PRAGMA query_only = 1"_s);
            connection.Exec(u"INSERT INTO t VALUES (2)"_s);
        }) << inWords("Az adatállomány csak olvasható, nem írható", "attempt to write a readonly database")
                                   << QByteArray("t.db") << 1;

        QTest::newRow("path over 512 bytes, journal off")
            << TAction([](TSqlConnection &connection, const QByteArray &directory) {
                   CreateAndFill(connection, directory + '/' + LongName(), false);
               })
            << QString() << LongName() << 2;
        // The engine's own layer would copy the name into 512 bytes on the stack.
        QTest::newRow("path over 512 bytes, a journal refused")
            << TAction([](TSqlConnection &connection, const QByteArray &directory) {
                   CreateAndFill(connection, directory + '/' + LongName(), false);
                   connection.Open(directory + '/' + LongName());
                   connection.Exec(u"INSERT INTO t VALUES (3)"_s);
               })
            << u"unable to open database file"_s << LongName() << 2;
        QTest::newRow("path not valid UTF-8") << TAction([](TSqlConnection &connection, const QByteArray &directory) {
            CreateAndFill(connection, directory + '/' + kNotUtf8, true);
        }) << QString() << kNotUtf8 << 2;
        QTest::newRow("symbolic link to a database")
            << TAction([](TSqlConnection &connection, const QByteArray &directory) {
                   QCOMPARE(::symlink("t.db", QByteArray(directory + "/link.db").constData()), 0);
                   connection.Open(directory + "/link.db");
               })
            << u"unable to open database file"_s << QByteArray("t.db") << 1;
        // Creating would write a file wherever the link points.
        QTest::newRow("symbolic link to nothing, creating")
            << TAction([](TSqlConnection &connection, const QByteArray &directory) {
                   QCOMPARE(::symlink("missing.db", QByteArray(directory + "/link.db").constData()), 0);
                   connection.Open(directory + "/link.db", TSqlConnection::TOpenMode::ReadWriteCreate);
               })
            << u"unable to open database file"_s << QByteArray("missing.db") << -1;
    }

    void cases()
    {
        QFETCH(TAction, action);
        QFETCH(QString, gist);
        QFETCH(QByteArray, file);
        QFETCH(int, rows);

        TRawDirectory directory;
        QVERIFY(!directory.path().isEmpty());
        const QByteArray checked = directory.path() + '/' + file;
        QVERIFY(MakeParents(checked));
        QVERIFY(MakeTable(directory.path() + "/t.db"));
        TSqlConnection connection;
        connection.Open(directory.path() + "/t.db");

        QString message;
        try {
            action(connection, directory.path());
        } catch (const TGlossaryError &error) {
            message = error.message();
        }
        if (QTest::currentTestFailed())
            return;
        if (gist.isEmpty())
            QVERIFY2(message.isEmpty(), qPrintable(message));
        else
            QVERIFY2(message.contains(gist), qPrintable(u"thrown: \""_s + message + u'"'));
        connection.Close();

        QCOMPARE(RowsIn(checked), rows);
        struct stat status {};
        if (rows < 0)
            QCOMPARE(::lstat(checked.constData(), &status), -1);
        else
            QVERIFY(::lstat(checked.constData(), &status) == 0 && S_ISREG(status.st_mode));
        QCOMPARE(::access(QByteArray(checked + "-journal").constData(), F_OK), -1);
        struct stat linkStatus {};
        if (::lstat(QByteArray(directory.path() + "/link.db").constData(), &linkStatus) == 0)
            QVERIFY(S_ISLNK(linkStatus.st_mode)); // left as it was
    }
};

QTEST_GUILESS_MAIN(TestSqlConnection)
#include "tst_sqlconnection.moc"
