// Start-up and shutdown of the working copy: every failing step, names already
// taken, and deletion of exactly the file this run wrote.
#include "GlossaryError.h"
#include "GlossaryStore.h"
#include "support/ScratchDirectory.h"
#include "support/TestGlossary.h"
#include "support/TestStore.h"

#include <QDir>
#include <QRegularExpression>
#include <QResource>
#include <QScopeGuard>
#include <QTest>

#include <climits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A rollback journal as a crashed writer of a 7-entry glossary leaves it, holding
// pages in which the first term reads "Evil": played back into the fixture's
// copy, it would change what the glossary shows.
QByteArray HotJournal()
{
    TTestDatabase database(NumberedRows(7));
    TSqlConnection connection;
    connection.Open(database.Path());
    connection.Exec(QStringLiteral("UPDATE tbl_Data SET KIF = 'Evil' WHERE AZ = 1"));
    connection.Exec(QStringLiteral("PRAGMA synchronous = Off")); // the journal's length gives its pages
    connection.Exec(QStringLiteral("BEGIN"));
    connection.Exec(QStringLiteral("UPDATE tbl_Data SET KIF = 'Good' WHERE AZ = 1"));
    return ReadFile(database.Path() + u"-journal"_s); // taken while the writer is still in it
}

} // namespace

class TestGlossaryStore : public QObject {
    Q_OBJECT

private:
    std::optional<TScratchDirectory> m_dir;
    QByteArray m_fixture = TTestDatabase(NumberedRows(7)).Bytes();

    QStringList Listing() const
    {
        return QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    }

private Q_SLOTS:
    void init()
    {
        m_dir.emplace();
        QVERIFY(m_dir->IsCurrent());
    }

    void cleanup() { m_dir.reset(); }

    void normalRunWritesConnectsAndDeletes()
    {
        TGlossaryStore store(Bytes(m_fixture));
        QCOMPARE(store.Open(), std::nullopt);
        QCOMPARE(store.v_prdir(), m_dir->path());
        QCOMPARE(store.WorkingCopyPath(), m_dir->filePath(u"Data.db"_s));
        QCOMPARE(ReadFile(store.WorkingCopyPath()), m_fixture);
        QCOMPARE(Listing(), QStringList{u"Data.db"_s});
        QVERIFY(store.EntryList().Active());
        QCOMPARE(store.EntryList().RecordCount(), 7);
        QCOMPARE(store.EntryList().QueryText(), u"Select * from tbl_Data order by KIF"_s);

        store.Close();
        QVERIFY(!store.EntryList().Active());
        QVERIFY(!store.Connected());
        QVERIFY(Listing().isEmpty()); // no journal or other file was left beside it
    }

    void appliesTheConnectionSettings_data()
    {
        QTest::addColumn<QString>("pragma");
        QTest::addColumn<QString>("value");
        QTest::newRow("page cache") << "cache_size"
                                    << "500";
        QTest::newRow("locking") << "locking_mode"
                                 << "exclusive";
        QTest::newRow("synchronous") << "synchronous"
                                     << "0";
        QTest::newRow("journal") << "journal_mode"
                                 << "off";
        QTest::newRow("foreign keys") << "foreign_keys"
                                      << "1";
    }

    void appliesTheConnectionSettings()
    {
        QFETCH(QString, pragma);
        TGlossaryStore store(Bytes(m_fixture));
        QCOMPARE(store.Open(), std::nullopt);
        TSqlStatement read(store.Connection(), u"PRAGMA "_s + pragma);
        QVERIFY(read.Step());
        QTEST(read.Text(0), "value");
        store.Close();
    }

    void embeddedGlossaryIsStoredUncompressed()
    {
        const QResource resource(u":/Resource_1"_s);
        QVERIFY(resource.isValid());
        QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);
        const auto bytes = EmbeddedGlossary();
        QVERIFY(bytes);
        QVERIFY(bytes->startsWith(QByteArrayView("SQLite format 3\0", 16)));

        TGlossaryStore store; // the real thing, as the program starts it
        QCOMPARE(store.Open(), std::nullopt);
        QCOMPARE(ReadFile(store.WorkingCopyPath()), *bytes);
        QVERIFY(store.EntryList().RecordCount() > 0);
        store.Close();
        QVERIFY(Listing().isEmpty());
    }

    void startupFailures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing resource") << "resource" << StoreMessages::kResource;
        QTest::newRow("current directory removed") << "removed" << StoreMessages::kWrite;
        QTest::newRow("directory nobody can create in") << "procfs" << StoreMessages::kWrite;
        QTest::newRow("working copy gone before the check") << "vanish" << StoreMessages::kMissing;
        QTest::newRow("not a database") << "garbage" << StoreMessages::kConnect;
        QTest::newRow("list query cannot run") << "notable" << StoreMessages::kQuery;
    }

    void startupFailures()
    {
        QFETCH(QString, failure);
        std::unique_ptr<TGlossaryStore> store;
        MakeFailingStore(failure, m_fixture, m_dir->path(), store);
        if (QTest::currentTestFailed())
            return;
        QFETCH(QString, message);
        QCOMPARE(store->Open(), std::optional<QString>(message));
        QVERIFY(!store->EntryList().Active());
        QCOMPARE(Listing(), QStringList{}); // a failed start takes away the copy it wrote
        QVERIFY(!store->Connected());
    }

    void takenNameIsLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("file") << "file";
        QTest::newRow("directory") << "directory";
        QTest::newRow("symbolic link") << "link";
        QTest::newRow("dangling symbolic link") << "dangling";
    }

    void takenNameIsLeftAlone()
    {
        QFETCH(QString, kind);
        const QString taken = m_dir->filePath(u"Data.db"_s);
        const QString target = m_dir->filePath(u"target.txt"_s);
        {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("keep me");
        }
        if (kind == u"file")
            QVERIFY(QFile::copy(target, taken));
        else if (kind == u"directory")
            QVERIFY(QDir().mkdir(taken));
        else
            QVERIFY(QFile::link(kind == u"link" ? target : m_dir->filePath(u"nowhere"_s), taken));

        TGlossaryStore first(Bytes(m_fixture));
        QCOMPARE(first.Open(), std::nullopt);
        QCOMPARE(first.WorkingCopyPath(), m_dir->filePath(u"Data-1.db"_s));
        TGlossaryStore second(Bytes(m_fixture)); // a second run in the same directory
        QCOMPARE(second.Open(), std::nullopt);
        QCOMPARE(second.WorkingCopyPath(), m_dir->filePath(u"Data-2.db"_s));
        QCOMPARE(ReadFile(target), QByteArray("keep me"));
        first.Close();
        second.Close();

        QCOMPARE(ReadFile(target), QByteArray("keep me"));
        const QFileInfo info(taken);
        QVERIFY(info.exists() || info.isSymLink());
        QCOMPARE(info.isSymLink(), kind == u"link" || kind == u"dangling");
        QCOMPARE(info.isDir(), kind == u"directory");
        QVERIFY(!QFile::exists(m_dir->filePath(u"Data-1.db"_s)));
        QVERIFY(!QFile::exists(m_dir->filePath(u"Data-2.db"_s)));
    }

    void closeUsesTheRememberedDirectory()
    {
        TGlossaryStore store(Bytes(m_fixture));
        QCOMPARE(store.Open(), std::nullopt);
        QTemporaryDir elsewhere;
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        {
            QFile decoy(u"Data.db"_s);
            QVERIFY(decoy.open(QIODevice::WriteOnly));
        }
        store.Close();
        QVERIFY(!QFile::exists(m_dir->filePath(u"Data.db"_s)));
        QVERIFY(QFile::exists(elsewhere.filePath(u"Data.db"_s)));
    }

    void closeAfterOthersRemovedOrReplacedTheCopy_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QByteArray>("keptAtPath"); // what stands at the path after Close
        QTest::newRow("removed") << "remove" << QByteArray();
        QTest::newRow("replaced by a directory") << "directory" << QByteArray("<dir>");
        QTest::newRow("renamed away, a new file in its place") << "rename" << QByteArray("notes");
        QTest::newRow("removed, a new file in its place") << "rewrite" << QByteArray("notes");
    }

    void closeAfterOthersRemovedOrReplacedTheCopy()
    {
        QFETCH(QString, change);
        TGlossaryStore store(Bytes(m_fixture));
        QCOMPARE(store.Open(), std::nullopt);
        const QString path = store.WorkingCopyPath();
        const QString moved = m_dir->filePath(u"elsewhere.db"_s);
        QVERIFY(change == u"rename" ? QFile::rename(path, moved) : QFile::remove(path));
        if (change == u"directory")
            QVERIFY(QDir().mkdir(path));
        if (change == u"rename" || change == u"rewrite")
            QVERIFY(WriteFile(path, "notes"));
        store.Close(); // reports nothing, deletes nothing it did not write

        QFETCH(QByteArray, keptAtPath);
        if (keptAtPath == "<dir>")
            QVERIFY(QFileInfo(path).isDir());
        else if (keptAtPath.isEmpty())
            QVERIFY(!QFileInfo::exists(path));
        else
            QCOMPARE(ReadFile(path), keptAtPath);
        if (change == u"rename")
            QCOMPARE(ReadFile(moved), m_fixture); // gone from its name, it is no longer ours
    }

    // The engine plays back a journal it finds beside a database and deletes side
    // files it does not want; a user's or a stranger's must not reach it.
    void foreignSideFilesStayAndTheCopyMovesOn_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("rollback journal that would change the glossary") << "-journal" << HotJournal();
        QTest::newRow("rollback journal of no use") << "-journal" << QByteArray("notes");
        QTest::newRow("write-ahead log") << "-wal" << QByteArray("notes");
        QTest::newRow("shared memory index") << "-shm" << QByteArray("notes");
    }

    void foreignSideFilesStayAndTheCopyMovesOn()
    {
        QFETCH(QString, suffix);
        QFETCH(QByteArray, content);
        QVERIFY(content.size() > 4);
        const QString side = m_dir->filePath(u"Data.db"_s + suffix);
        QVERIFY(WriteFile(side, content));
        TGlossaryStore store(Bytes(m_fixture));
        QCOMPARE(store.Open(), std::nullopt);
        QCOMPARE(store.WorkingCopyPath(), m_dir->filePath(u"Data-1.db"_s));
        QCOMPARE(ReadFile(store.WorkingCopyPath()), m_fixture); // read, and still the glossary as shipped
        QCOMPARE(store.EntryList().RecordCount(), 7);
        store.Close();
        QCOMPARE(ReadFile(side), content);
        QCOMPARE(Listing(), QStringList{u"Data.db"_s + suffix});
    }

    // Copies a killed run left behind (unlocked, still exactly the glossary) go
    // before a name is chosen; anything else under the program's names stays.
    void orphansOfKilledRunsAreReclaimed_data()
    {
        QTest::addColumn<int>("strangers");
        QTest::newRow("few files") << 0;
        // Too many to read through: every name of the program is looked up instead.
        QTest::newRow("crowded directory") << 5000;
    }

    void orphansOfKilledRunsAreReclaimed()
    {
        QFETCH(int, strangers);
        const auto write = [this](const QString &name, const QByteArray &bytes) {
            return WriteFile(m_dir->filePath(name), bytes);
        };
        for (int i = 0; i < strangers; ++i) {
            QFile file(m_dir->filePath(u"x%1"_s.arg(i)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        TGlossaryStore live(Bytes(m_fixture)); // a run still going, in this directory
        QCOMPARE(live.Open(), std::nullopt);
        QCOMPARE(live.WorkingCopyPath(), m_dir->filePath(u"Data.db"_s));
        QByteArray edited = m_fixture;
        edited[edited.size() - 1] = char(edited.back() ^ 1);
        QVERIFY(write(u"Data-1.db"_s, m_fixture));
        QVERIFY(write(u"Data-2.db"_s, edited)); // a killed run's edited copy, or a user's file
        QVERIFY(write(u"Data-3.db"_s, m_fixture));
        QVERIFY(write(u"Data-4.db"_s, m_fixture));
        QVERIFY(write(u"Data-4.db-wal"_s, "notes")); // beside a side file nothing is touched
        QVERIFY(write(u"Data-999.db"_s, m_fixture));
        // Not names the program gives.
        for (const QString &name : {u"Data-01.db"_s, u"Data-1001.db"_s, u"Data--5.db"_s, u"data.db"_s})
            QVERIFY(write(name, m_fixture));

        TGlossaryStore next(Bytes(m_fixture));
        QCOMPARE(next.Open(), std::nullopt);
        QCOMPARE(next.WorkingCopyPath(), m_dir->filePath(u"Data-1.db"_s));
        const QStringList expected{u"Data--5.db"_s,    u"Data-01.db"_s, u"Data-1.db"_s,
                                   u"Data-1001.db"_s,  u"Data-2.db"_s,  u"Data-4.db"_s,
                                   u"Data-4.db-wal"_s, u"Data.db"_s,    u"data.db"_s};
        QStringList listing = Listing().filter(QRegularExpression(u"^(?!x\\d+$)"_s));
        listing.sort();
        QCOMPARE(listing, expected);
        QCOMPARE(ReadFile(m_dir->filePath(u"Data-2.db"_s)), edited);
        QCOMPARE(live.EntryList().RecordCount(), 7);
        next.Close();
        live.Close();
    }

    // getcwd's bytes are the directory: decoding them to text and back would
    // name another directory (one with U+FFFD in its name).
    void directoryNameNotValidUtf8()
    {
        const QByteArray raw("\xff\xfe");
        QCOMPARE(::mkdir(raw.constData(), 0700), 0);
        QCOMPARE(::chdir(raw.constData()), 0);
        TGlossaryStore store(Bytes(m_fixture));
        const auto opened = store.Open();
        const bool copyInPlace = ::access("Data.db", F_OK) == 0;
        QCOMPARE(::chdir(".."), 0);
        QCOMPARE(opened, std::nullopt);
        QVERIFY(copyInPlace);
        const QByteArray inRaw = QByteArray("/") + raw + "/Data.db";
        QVERIFY(store.NativeWorkingCopyPath().endsWith(inRaw));
        QVERIFY(!QFileInfo::exists(m_dir->filePath(u"\uFFFD\uFFFD"_s))); // no look-alike made beside it
        store.Close();
        QCOMPARE(::access(QByteArray(raw + "/Data.db").constData(), F_OK), -1);
        QCOMPARE(::rmdir(raw.constData()), 0); // empty again
    }

    // The system takes paths of up to 4096 bytes; the engine's own file layer stops at
    // 512. Deeper still, no path names the directory at all: it is reached step by step.
    void longDirectory_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("700 bytes") << 700;
        QTest::newRow("past PATH_MAX") << 5000;
    }

    void longDirectory()
    {
        QFETCH(int, length);
        const QByteArray step(200, 'd');
        int depth = 0;
        for (qsizetype reached = QFile::encodeName(m_dir->path()).size(); reached < length;
             reached += step.size() + 1) {
            QCOMPARE(::mkdir(step.constData(), 0700), 0);
            QCOMPARE(::chdir(step.constData()), 0);
            ++depth;
        }
        const auto climb = qScopeGuard([&] {
            for (; depth > 0; --depth)
                if (::chdir("..") != 0 || ::rmdir(step.constData()) != 0)
                    break;
        });
        TGlossaryStore store(Bytes(m_fixture));
        QCOMPARE(store.Open(), std::nullopt);
        QCOMPARE(::access("Data.db", F_OK), 0);
        if (length < PATH_MAX)
            QCOMPARE(store.NativeWorkingCopyPath(), QFile::encodeName(QDir::currentPath()) + "/Data.db");
        QCOMPARE(store.EntryList().RecordCount(), 7);
        QCOMPARE(store.Close(), std::nullopt);
        QCOMPARE(::access("Data.db", F_OK), -1);
    }

    // Whoever may write the directory's parent can rename the directory and put
    // another in its place under the old name. The copy stays where the run
    // began, is written and deleted there, and nothing lands in the new directory.
    void directoryRenamedWhileRunning()
    {
        const QString started = m_dir->filePath(u"run"_s), renamed = m_dir->filePath(u"renamed"_s);
        QVERIFY(QDir().mkdir(started));
        QVERIFY(QDir::setCurrent(started));
        TGlossaryStore store(Bytes(m_fixture));
        QCOMPARE(store.Open(), std::nullopt);
        QVERIFY(QDir::setCurrent(m_dir->path()));
        QVERIFY(QFile::rename(started, renamed));
        QVERIFY(QDir().mkdir(started)); // someone else's, under the old name

        TEntryList &list = store.EntryList();
        list.Edit();
        list.SetDescription(u"átírva"_s);
        list.Next();
        QCOMPARE(QDir(started).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList{});
        QCOMPARE(QDir(renamed).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"Data.db"_s});
        QCOMPARE(store.Close(), std::nullopt);
        QCOMPARE(QDir(renamed).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList{});
        QCOMPARE(QDir(started).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestGlossaryStore)
#include "tst_glossarystore.moc"
