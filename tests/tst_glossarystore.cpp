// Start-up and shutdown of the working copy: every failing step, names already
// taken, and deletion of exactly the file this run wrote.
#include "GlossaryError.h"
#include "GlossaryStore.h"
#include "support/ScratchDirectory.h"
#include "support/TestGlossary.h"
#include "support/TestStore.h"

#include <QDir>
#include <QResource>
#include <QTest>

#include <optional>
#include <unistd.h>

namespace {

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
        QCOMPARE(store.WorkingCopyPath(), m_dir->filePath(u"Data.db"_qs));
        QCOMPARE(ReadFile(store.WorkingCopyPath()), m_fixture);
        QCOMPARE(Listing(), QStringList{u"Data.db"_qs});
        QVERIFY(store.EntryList().Active());
        QCOMPARE(store.EntryList().RecordCount(), 7);
        QCOMPARE(store.EntryList().QueryText(), u"Select * from tbl_Data order by KIF"_qs);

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
        TSqlStatement read(store.Connection().Handle(), u"PRAGMA "_qs + pragma);
        QVERIFY(read.Step());
        QTEST(read.Text(0), "value");
        store.Close();
    }

    void embeddedGlossaryIsStoredUncompressed()
    {
        const QResource resource(u":/Resource_1"_qs);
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
        QTest::addColumn<QStringList>("leftBehind");
        QTest::newRow("missing resource") << "resource" << StoreMessages::kResource << QStringList{};
        QTest::newRow("current directory removed") << "removed" << StoreMessages::kWrite << QStringList{};
        QTest::newRow("directory nobody can create in") << "procfs" << StoreMessages::kWrite << QStringList{};
        QTest::newRow("working copy gone before the check") << "vanish" << StoreMessages::kMissing << QStringList{};
        QTest::newRow("not a database") << "garbage" << StoreMessages::kConnect << QStringList{u"Data.db"_qs};
        QTest::newRow("list query cannot run") << "notable" << StoreMessages::kQuery << QStringList{u"Data.db"_qs};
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
        QTEST(Listing(), "leftBehind");                      // a failed start leaves what it wrote, and nothing else
        QCOMPARE(store->Connected(), failure == u"notable"); // as far as it got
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
        const QString taken = m_dir->filePath(u"Data.db"_qs);
        const QString target = m_dir->filePath(u"target.txt"_qs);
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
            QVERIFY(QFile::link(kind == u"link" ? target : m_dir->filePath(u"nowhere"_qs), taken));

        TGlossaryStore first(Bytes(m_fixture));
        QCOMPARE(first.Open(), std::nullopt);
        QCOMPARE(first.WorkingCopyPath(), m_dir->filePath(u"Data-1.db"_qs));
        TGlossaryStore second(Bytes(m_fixture)); // a second run in the same directory
        QCOMPARE(second.Open(), std::nullopt);
        QCOMPARE(second.WorkingCopyPath(), m_dir->filePath(u"Data-2.db"_qs));
        QCOMPARE(ReadFile(target), QByteArray("keep me"));
        first.Close();
        second.Close();

        QCOMPARE(ReadFile(target), QByteArray("keep me"));
        const QFileInfo info(taken);
        QVERIFY(info.exists() || info.isSymLink());
        QCOMPARE(info.isSymLink(), kind == u"link" || kind == u"dangling");
        QCOMPARE(info.isDir(), kind == u"directory");
        QVERIFY(!QFile::exists(m_dir->filePath(u"Data-1.db"_qs)));
        QVERIFY(!QFile::exists(m_dir->filePath(u"Data-2.db"_qs)));
    }

    void closeUsesTheRememberedDirectory()
    {
        TGlossaryStore store(Bytes(m_fixture));
        QCOMPARE(store.Open(), std::nullopt);
        QTemporaryDir elsewhere;
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        {
            QFile decoy(u"Data.db"_qs);
            QVERIFY(decoy.open(QIODevice::WriteOnly));
        }
        store.Close();
        QVERIFY(!QFile::exists(m_dir->filePath(u"Data.db"_qs)));
        QVERIFY(QFile::exists(elsewhere.filePath(u"Data.db"_qs)));
    }

    void closeAfterOthersRemovedOrReplacedTheCopy_data()
    {
        QTest::addColumn<bool>("replaceWithDirectory");
        QTest::newRow("removed") << false;
        QTest::newRow("replaced by a directory") << true;
    }

    void closeAfterOthersRemovedOrReplacedTheCopy()
    {
        QFETCH(bool, replaceWithDirectory);
        TGlossaryStore store(Bytes(m_fixture));
        QCOMPARE(store.Open(), std::nullopt);
        QVERIFY(QFile::remove(store.WorkingCopyPath()));
        if (replaceWithDirectory)
            QVERIFY(QDir().mkdir(store.WorkingCopyPath()));
        store.Close(); // reports nothing, deletes nothing it did not write
        QCOMPARE(QFileInfo(store.WorkingCopyPath()).isDir(), replaceWithDirectory);
    }
};

QTEST_GUILESS_MAIN(TestGlossaryStore)
#include "tst_glossarystore.moc"
