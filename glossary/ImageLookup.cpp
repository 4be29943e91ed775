// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageLookup.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <utility>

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

TImageLookup::TImageLookup(const unsigned char *bytes, std::size_t size)
{
    sqlite3 *db = OpenImageDatabase(bytes, size);
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)> closer(db, &sqlite3_close_v2);
    const TStatement statement = Prepare(db, "SELECT KIF, LEIRAS, AZ FROM tbl_Data ORDER BY KIF, AZ");
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        m_entries.push_back(
            {Text(statement.get(), 0), Text(statement.get(), 1), sqlite3_column_int64(statement.get(), 2)});
        m_folded.push_back(Lookup::FoldEntry(m_entries.back().KIF, m_entries.back().LEIRAS));
    }
    if (rc != SQLITE_DONE)
        ThrowFrom(db);
}

TImageLookup::TResult TImageLookup::Find(const std::vector<std::string> &words, int limit) const
{
    TResult result;
    const Lookup::TWords folded = Lookup::FoldWords(words);
    if (folded.Empty())
        return result;
    // (rank, position): the entries are in term order, so the position breaks ties.
    std::vector<std::pair<Lookup::TRank, std::size_t>> hits;
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (const auto rank = Lookup::Rank(folded, m_folded[i], m_entries[i].KIF, m_entries[i].LEIRAS))
            hits.emplace_back(*rank, i);
    if (hits.empty()) {
        const Lookup::TNearWords near = Lookup::NearWords(folded);
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            if (const auto distance = Lookup::Distance(near, m_folded[i]))
                hits.emplace_back(Lookup::TRank{int(*distance), false}, i);
        result.nearMisses = !hits.empty();
    }
    std::sort(hits.begin(), hits.end());
    result.total = hits.size();
    const std::size_t shown = limit < 0 ? hits.size() : std::min(hits.size(), std::size_t(limit));
    for (std::size_t k = 0; k < shown; ++k) {
        result.hits.push_back(m_entries[hits[k].second]);
        result.tiers.push_back(result.nearMisses ? kNearMissTier : hits[k].first.tier);
    }
    return result;
}

std::optional<TFoundEntry> TImageLookup::Entry(std::int64_t id) const
{
    const auto at =
        std::find_if(m_entries.begin(), m_entries.end(), [id](const TFoundEntry &entry) { return entry.AZ == id; });
    return at != m_entries.end() ? std::optional(*at) : std::nullopt;
}
