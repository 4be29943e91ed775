// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageLookup.h"

#include "Folding.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>

namespace {

[[noreturn]] void ThrowFrom(sqlite3 *db)
{
    throw TLookupError(db ? sqlite3_errmsg(db) : "out of memory");
}

// A column's text as the engine holds it, until the statement moves on.
std::string_view View(sqlite3_stmt *statement, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return text ? std::string_view(text, std::size_t(sqlite3_column_bytes(statement, column))) : std::string_view();
}

// The row of a statement whose columns are KIF, LEIRAS and AZ.
TFoundEntry EntryAt(sqlite3_stmt *statement)
{
    return {std::string(View(statement, 0)), std::string(View(statement, 1)), sqlite3_column_int64(statement, 2)};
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
    if (sqlite3_prepare_v2(m_db, "SELECT KIF, LEIRAS, AZ FROM tbl_Data", -1, &m_rows, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(m_db);
        sqlite3_close_v2(m_db);
        throw TLookupError(message);
    }
}

TImageLookup::~TImageLookup()
{
    sqlite3_finalize(m_byId);
    sqlite3_finalize(m_rows);
    sqlite3_close_v2(m_db);
}

TImageLookup::TResult TImageLookup::Find(const std::vector<std::string> &words, int limit) const
{
    TResult result;
    const Lookup::TWords folded = Lookup::FoldWords(words);
    if (folded.Empty())
        return result;
    struct THit {
        Lookup::TRank rank;
        TFoundEntry entry;
    };
    std::vector<THit> hits;
    // Reset however this ends, so that no read stays open between calls.
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_reset)> statement(m_rows, &sqlite3_reset);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        const std::string_view term = View(statement.get(), 0);
        const std::string_view description = View(statement.get(), 1);
        const std::optional<int> tier =
            Lookup::Tier(folded, {Folding::FoldStored(term, m_term), Folding::FoldStored(description, m_description)});
        if (!tier)
            continue;
        const bool asTyped = Lookup::AccentsAsTyped(folded, {Folding::CaseFoldStored(term, m_termCase),
                                                             Folding::CaseFoldStored(description, m_descriptionCase)});
        hits.push_back({{*tier, !asTyped}, EntryAt(statement.get())});
    }
    if (rc != SQLITE_DONE)
        ThrowFrom(m_db);
    if (hits.empty()) {
        const Lookup::TNearWords near = Lookup::NearWords(folded);
        sqlite3_reset(statement.get());
        while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
            const std::string_view term = View(statement.get(), 0);
            if (const auto distance = Lookup::Distance(near, {Folding::FoldStored(term, m_term), {}}))
                hits.push_back({{int(*distance), false}, EntryAt(statement.get())});
        }
        if (rc != SQLITE_DONE)
            ThrowFrom(m_db);
        result.nearMisses = !hits.empty();
    }
    // By rank, then in the list's order: the term byte by byte, as the engine's
    // default collation compares, then the id.
    std::sort(hits.begin(), hits.end(), [](const THit &a, const THit &b) {
        if (a.rank < b.rank || b.rank < a.rank)
            return a.rank < b.rank;
        return a.entry.KIF != b.entry.KIF ? a.entry.KIF < b.entry.KIF : a.entry.AZ < b.entry.AZ;
    });
    result.total = hits.size();
    const std::size_t shown = limit < 0 ? hits.size() : std::min(hits.size(), std::size_t(limit));
    for (std::size_t k = 0; k < shown; ++k) {
        result.hits.push_back(std::move(hits[k].entry));
        result.tiers.push_back(result.nearMisses ? kNearMissTier : hits[k].rank.tier);
    }
    return result;
}

std::optional<TFoundEntry> TImageLookup::Entry(std::int64_t id) const
{
    // Made when first asked for: the terminal command never asks.
    if (!m_byId
        && sqlite3_prepare_v2(m_db, "SELECT KIF, LEIRAS, AZ FROM tbl_Data WHERE AZ = ?1", -1, &m_byId, nullptr)
               != SQLITE_OK)
        ThrowFrom(m_db);
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_reset)> statement(m_byId, &sqlite3_reset);
    if (sqlite3_bind_int64(statement.get(), 1, id) != SQLITE_OK)
        ThrowFrom(m_db);
    const int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_ROW)
        return EntryAt(statement.get());
    if (rc != SQLITE_DONE)
        ThrowFrom(m_db);
    return std::nullopt;
}
