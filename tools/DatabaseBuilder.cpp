#include "DatabaseBuilder.h"

#include <QFile>

#include <sqlite3.h>

#include <memory>
#include <stdexcept>

const char *const kCreateTblData = "CREATE TABLE \"tbl_Data\" (\n"
                                   "\t\"KIF\"\tVARCHAR(40),\n"
                                   "\t\"LEIRAS\"\tTEXT,\n"
                                   "\t\"AZ\"\tINTEGER PRIMARY KEY AUTOINCREMENT\n"
                                   ")";

namespace {

struct TCloseDb {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
struct TFinalize {
    void operator()(sqlite3_stmt *stmt) const { sqlite3_finalize(stmt); }
};
using TDb = std::unique_ptr<sqlite3, TCloseDb>;
using TStmt = std::unique_ptr<sqlite3_stmt, TFinalize>;

void Check(sqlite3 *db, int rc, int expected = SQLITE_OK)
{
    if (rc != expected)
        throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db));
}

void Exec(sqlite3 *db, const char *sql)
{
    Check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

void BindText(sqlite3 *db, sqlite3_stmt *stmt, int parameter, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    Check(db, sqlite3_bind_text64(stmt, parameter, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                                  SQLITE_UTF8));
}

} // namespace

void BuildGlossaryDatabase(const QList<TSourceEntry> &entries, const QString &path)
{
    QFile::remove(path);
    sqlite3 *raw = nullptr;
    const int rc =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    TDb db(raw);
    Check(db.get(), rc);

    // A rollback-journal file (header bytes 18 and 19 stay 1) with 4096-byte pages.
    Exec(db.get(), "PRAGMA page_size = 4096");
    Exec(db.get(), "PRAGMA encoding = 'UTF-8'");
    Exec(db.get(), "PRAGMA journal_mode = DELETE");
    Exec(db.get(), "PRAGMA auto_vacuum = NONE");
    Exec(db.get(), kCreateTblData);

    Exec(db.get(), "BEGIN");
    sqlite3_stmt *rawStmt = nullptr;
    Check(db.get(),
          sqlite3_prepare_v2(db.get(), "INSERT INTO tbl_Data (KIF, LEIRAS) VALUES (?1, ?2)", -1, &rawStmt, nullptr));
    TStmt insert(rawStmt);
    for (const TSourceEntry &entry : entries) {
        BindText(db.get(), insert.get(), 1, entry.term);
        BindText(db.get(), insert.get(), 2, entry.description);
        Check(db.get(), sqlite3_step(insert.get()), SQLITE_DONE);
        Check(db.get(), sqlite3_reset(insert.get()));
    }
    insert.reset();
    Exec(db.get(), "COMMIT");
}
