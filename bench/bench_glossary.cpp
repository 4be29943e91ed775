// Measures the glossary engine against the same work done with the bare SQLite C
// API, on the embedded glossary and on a generated one of 100,000 entries.
//   build/bench/bench_glossary [repetitions]
#include "DatabaseBuilder.h"
#include "GlossaryStore.h"
#include "IEntryListObserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <malloc.h>
#include <unistd.h>
#include <vector>

namespace {

// Only work() is timed; setup and teardown run outside the clock in every repetition. At least one
// repetition is required, since an empty sample list has no middle. With an even number the upper
// middle sample is taken: 30 samples give index 15, the sixteenth smallest.
double MedianMs(int repetitions, const std::function<void()> &setup, const std::function<void()> &work,
                const std::function<void()> &teardown)
{
    std::vector<double> samples;
    for (int i = 0; i < repetitions; ++i) {
        setup();
        QElapsedTimer timer;
        timer.start();
        work();
        samples.push_back(double(timer.nsecsElapsed()) / 1e6);
        teardown();
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// As cheap as an observer can be: each notification costs one increment, so no drawing is mixed
// into the timing of the moves.
struct TCountingObserver : IEntryListObserver {
    int calls = 0;
    void ActiveChanged() override { ++calls; }
    void DataSetChanged() override { ++calls; }
    void DataSetScrolled(int) override { ++calls; }
    void EditingChanged() override { ++calls; }
    void RecordChanged(TEntryField) override { ++calls; }
    void UpdateData() override { ++calls; }
};

// The bare floor: the same statements stepped with the C API, rows copied out as the list does.
struct TBare {
    sqlite3 *db = nullptr;
    // Stays open, partly stepped, between calls, so that Fetch goes on from the row where the last
    // call stopped.
    sqlite3_stmt *cursor = nullptr;
    std::vector<std::pair<QString, QString>> rows;

    void Open(const QByteArray &bytes, const QString &path)
    {
        // O_EXCL makes this fail if the file is already there, so each Open needs an empty
        // directory.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (::write(fd, bytes.constData(), std::size_t(bytes.size())) != bytes.size())
            std::abort();
        ::close(fd);
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        for (const char *pragma : {"PRAGMA cache_size = 500", "PRAGMA locking_mode = Exclusive",
                                   "PRAGMA synchronous = Off", "PRAGMA journal_mode = Off", "PRAGMA foreign_keys = On"})
            sqlite3_exec(db, pragma, nullptr, nullptr, nullptr);
        // The first rows and the total count belong to the timed opening.
        Query("Select * from tbl_Data order by KIF", "SELECT COUNT(*) FROM tbl_Data", nullptr);
    }
    int Query(const char *select, const char *count, const char *pattern)
    {
        // Finalizing a null statement does nothing, so the first query needs no special case.
        sqlite3_finalize(cursor);
        rows.clear();
        sqlite3_prepare_v2(db, select, -1, &cursor, nullptr);
        // Both conditions of the search use the same parameter ?1, so one binding serves them; the
        // statements without a pattern have nothing to bind.
        if (pattern)
            sqlite3_bind_text(cursor, 1, pattern, -1, SQLITE_TRANSIENT);
        // Only the first 50 rows are copied; the total comes from a count statement of its own,
        // and the cursor is left where it stands.
        Fetch(50);
        sqlite3_stmt *counter = nullptr;
        sqlite3_prepare_v2(db, count, -1, &counter, nullptr);
        if (pattern)
            sqlite3_bind_text(counter, 1, pattern, -1, SQLITE_TRANSIENT);
        sqlite3_step(counter);
        const int total = sqlite3_column_int(counter, 0);
        sqlite3_finalize(counter);
        return total;
    }
    void Fetch(int limit)
    {
        // The limit is tested before the step, so no row is stepped over and lost: after a limit
        // of 50, the next call begins with row 51.
        for (int i = 0; i < limit && cursor && sqlite3_step(cursor) == SQLITE_ROW; ++i)
            rows.emplace_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(cursor, 0))),
                              QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(cursor, 1))));
    }
    void Close()
    {
        // The statement goes before its connection, which could not be fully released while one
        // was open. Clearing the pointer keeps the Query of the next Open from finalizing it a
        // second time.
        sqlite3_finalize(cursor);
        cursor = nullptr;
        sqlite3_close_v2(db);
        db = nullptr;
        rows.clear();
    }
};

QByteArray Generated(int count)
{
    QTemporaryDir dir;
    QList<TSourceEntry> entries;
    // 7919 shares no factor with 100,000, so the keys are all different but out of order, which
    // gives the sort real work: K000000, K007919, K015838, and at i = 13 it wraps to K002947. The
    // product must fit an int, which holds for counts up to about 271,000.
    for (int i = 0; i < count; ++i)
        entries.append({QStringLiteral("K%1").arg((i * 7919) % count, 6, 10, QLatin1Char('0')),
                        QStringLiteral("Generált leírás %1, hogy a sor mérete a valódihoz hasonló legyen: a "
                                       "processzor, a memória és a háttértár kapcsolata.")
                            .arg(i),
                        0});
    const QString path = dir.filePath(QStringLiteral("big.db"));
    BuildGlossaryDatabase(entries, path);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    // Read into memory here because the temporary directory is deleted on return.
    return file.readAll();
}

// A ratio above 1 means that the store took longer than the bare calls.
void Row(const char *what, double ours, double bare)
{
    std::printf("  %-34s %9.3f ms   bare %9.3f ms   ratio %5.2f\n", what, ours, bare, ours / bare);
}

void Run(const char *title, const QByteArray &bytes, int repetitions)
{
    std::printf("%s (%lld bytes, median of %d)\n", title, qlonglong(bytes.size()), repetitions);
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TGlossaryStore> store;
    TBare bare;
    const auto fresh = [&] {
        // Assigning the new directory deletes the previous one, so the database in it must be
        // closed by then; the teardowns see to that.
        dir = std::make_unique<QTemporaryDir>();
        QDir::setCurrent(dir->path());
    };
    const auto openStore = [&] {
        fresh();
        store = std::make_unique<TGlossaryStore>([bytes] { return std::optional<QByteArray>(bytes); });
        (void)store->Open();
    };
    const auto closeStore = [&] {
        store->Close();
        store.reset();
    };
    const auto openBare = [&] {
        fresh();
        bare.Open(bytes, dir->filePath(QStringLiteral("Data.db")));
    };
    const auto closeBare = [&] { bare.Close(); };

    // Here the opening itself is the work, so the setup only provides an empty directory. The
    // later measurements open in their setup, outside the clock.
    Row("Open",
        MedianMs(
            repetitions, fresh,
            [&] {
                store = std::make_unique<TGlossaryStore>([bytes] { return std::optional<QByteArray>(bytes); });
                (void)store->Open();
            },
            closeStore),
        MedianMs(
            repetitions, fresh, [&] { bare.Open(bytes, dir->filePath(QStringLiteral("Data.db"))); }, closeBare));
    Row("ShowAll",
        MedianMs(
            repetitions, openStore, [&] { store->EntryList().ShowAll(); }, closeStore),
        MedianMs(
            repetitions, openBare,
            [&] { bare.Query("Select * from tbl_Data order by KIF", "SELECT COUNT(*) FROM tbl_Data", nullptr); },
            closeBare));
    int hits = 0, bareHits = 0;
    Row("Search(\"cpu\") with its count",
        MedianMs(
            repetitions, openStore,
            [&] {
                store->EntryList().Search(QStringLiteral("cpu"));
                // The count is asked for within the timed part because the bare Query counts as
                // well.
                hits = store->EntryList().RecordCount();
            },
            closeStore),
        MedianMs(
            repetitions, openBare,
            [&] {
                bareHits = bare.Query("Select * FROM tbl_Data WHERE KIF like ?1 or LEIRAS like ?1 order by KIF",
                                      "SELECT COUNT(*) FROM tbl_Data WHERE KIF like ?1 or LEIRAS like ?1", "%cpu%");
            },
            closeBare));
    // Printed side by side to show whether both searches found the same number of entries; a
    // difference does not stop the run.
    std::printf("  (hits: %d, bare %d)\n", hits, bareHits);
    Row("First then Last",
        MedianMs(
            repetitions, openStore,
            [&] {
                store->EntryList().First();
                store->EntryList().Last();
            },
            closeStore),
        MedianMs(
            repetitions, openBare, [&] { bare.Fetch(INT32_MAX); }, closeBare));
    // One observer serves all repetitions, but it is added anew each time because the teardown
    // destroys the store. The store is gone before the observer in every case.
    TCountingObserver observer;
    // The row's label spells out this number too, so the two must be changed together.
    constexpr int moves = 726;
    Row("726 Next moves, one observer",
        MedianMs(
            repetitions,
            [&] {
                openStore();
                store->EntryList().AddObserver(&observer);
            },
            [&] {
                for (int i = 0; i < moves; ++i)
                    store->EntryList().Next();
            },
            closeStore),
        MedianMs(
            repetitions, openBare, [&] { bare.Fetch(moves); }, closeBare));

    // Memory: the heap the program holds after Open, apart from what SQLite holds (its sort).
    fresh();
    // Taken after the directory is made, so that its own allocations do not count.
    const auto heapBefore = mallinfo2().uordblks;
    const auto sqliteBefore = sqlite3_memory_used();
    store = std::make_unique<TGlossaryStore>([bytes] { return std::optional<QByteArray>(bytes); });
    (void)store->Open();
    // SQLite's memory comes from the same heap, so its growth is subtracted: a heap grown by 900
    // KiB, 600 of them SQLite's, leaves 300. The signed conversion lets a shrinking heap show as a
    // negative figure.
    const double ours = double(qint64(mallinfo2().uordblks - heapBefore) - (sqlite3_memory_used() - sqliteBefore));
    std::printf("  after Open: %d rows read of %d; heap outside SQLite %+.1f KiB, SQLite %+.1f KiB\n\n",
                store->EntryList().FetchedCount(), store->EntryList().RecordCount(), ours / 1024.0,
                double(sqlite3_memory_used() - sqliteBefore) / 1024.0);
    closeStore();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number reads as 0 and is raised to 1, which keeps the median defined.
    const int repetitions = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    const QString start = QDir::currentPath();
    Run("Embedded glossary", *EmbeddedGlossary(), repetitions);
    // The large glossary gets a tenth of the repetitions, but at least one: 3 for the default of
    // 30.
    Run("Generated glossary of 100,000 entries", Generated(100000), std::max(1, repetitions / 10));
    // Run leaves the process in a temporary directory that has since been deleted.
    QDir::setCurrent(start);
    return 0;
}
