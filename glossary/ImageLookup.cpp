// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageLookup.h"

#include "LookupQuery.h"

#include <sqlite3.h>

#include <memory>

namespace {

[[noreturn]] void ThrowFrom(sqlite3 *db)
{
    throw TLookupError(db ? sqlite3_errmsg(db) : "out of memory");
}

std::string Text(sqlite3_stmt *statement, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return text ? std::string(text, std::size_t(sqlite3_column_bytes(statement, column))) : std::string();
}

using TStatement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

TStatement Prepare(sqlite3 *db, const std::string &sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
        ThrowFrom(db);
    return TStatement(statement, &sqlite3_finalize);
}

// Runs a statement to its end, for what its running does.
void Exec(sqlite3 *db, const char *sql)
{
    const TStatement statement = Prepare(db, sql);
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(statement.get());
    if (rc != SQLITE_DONE)
        ThrowFrom(db);
}

} // namespace

sqlite3 *OpenImageDatabase(const unsigned char *bytes, std::size_t size)
{
    sqlite3 *db = nullptr;
    // An unnamed in-memory database: the memdb layer behind it never touches a file.
    int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        // Read-only and neither resizeable nor freed on close: the engine reads the
        // bytes where they lie and never writes, grows or frees them.
        const auto length = sqlite3_int64(size);
        rc = sqlite3_deserialize(db, "main", const_cast<unsigned char *>(bytes), length, length,
                                 SQLITE_DESERIALIZE_READONLY);
    }
    if (rc != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        throw TLookupError(message);
    }
    try {
        // A sort that outgrows the page cache would spill to a temporary file.
        Exec(db, "PRAGMA temp_store = MEMORY");
        // Reading the schema here tells a database from any other bytes.
        Exec(db, "SELECT count(*) FROM sqlite_schema");
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    return db;
}

TImageLookup::TImageLookup(const unsigned char *bytes, std::size_t size) : m_db(OpenImageDatabase(bytes, size))
{
}

TImageLookup::~TImageLookup()
{
    sqlite3_close_v2(m_db);
}

std::vector<TFoundEntry> TImageLookup::Find(const std::vector<std::string> &words, int limit)
{
    std::vector<TFoundEntry> hits;
    if (words.empty() || limit == 0)
        return hits;
    const Statements::TLookupQuery query = Statements::Lookup(words);
    const TStatement statement = Prepare(m_db, query.select);
    if (sqlite3_bind_int64(statement.get(), 1, limit < 0 ? -1 : limit) != SQLITE_OK)
        ThrowFrom(m_db);
    for (std::size_t i = 0; i < query.patterns.size(); ++i) {
        const std::string &pattern = query.patterns[i];
        if (sqlite3_bind_text64(statement.get(), int(i) + 2, pattern.data(), pattern.size(), SQLITE_STATIC, SQLITE_UTF8)
            != SQLITE_OK)
            ThrowFrom(m_db);
    }
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        // The select's columns: KIF, LEIRAS, AZ, tier.
        hits.push_back({Text(statement.get(), 0), Text(statement.get(), 1), sqlite3_column_int64(statement.get(), 2)});
    }
    if (rc != SQLITE_DONE)
        ThrowFrom(m_db);
    return hits;
}
