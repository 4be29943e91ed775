// SPDX-License-Identifier: GPL-3.0-or-later
// The look-up over a glossary's database image, with the SQLite C API and no Qt: the
// one implementation behind the terminal command and the desktop search, which
// hand it their words in UTF-8 (LookupRule.h says what the words find).
#pragma once

#include "LookupRule.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One entry, as the glossary stores it (UTF-8, stored codes and all).
struct TFoundEntry {
    std::string KIF;
    std::string LEIRAS;
    std::int64_t AZ = 0;
    bool operator==(const TFoundEntry &) const = default;
};

// What went wrong, in the engine's words.
class TLookupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Opens a database image read-only in memory, with no file behind it and none
// written: the engine reads the bytes in place, so they must stay where they are
// until the connection is closed (sqlite3_close_v2). Throws TLookupError, also when
// the bytes are no database.
sqlite3 *OpenImageDatabase(const unsigned char *bytes, std::size_t size);

class TImageLookup {
public:
    // Opens the image as OpenImageDatabase does: the bytes must outlive this object.
    // Throws TLookupError when they are no glossary.
    TImageLookup(const unsigned char *bytes, std::size_t size);
    ~TImageLookup();
    TImageLookup(const TImageLookup &) = delete;
    TImageLookup &operator=(const TImageLookup &) = delete;

    struct TResult {
        std::vector<TFoundEntry> hits; // best first, at most the limit
        std::size_t total = 0;         // how many there were in all
        bool nearMisses = false;       // nothing matched: these are the nearest terms
        std::vector<int> tiers;        // each hit's tier (LookupRule.h), for a near miss 4
    };
    // The entries matching every word, best first, at most `limit` of them
    // (negative: all); when none matches, the near misses, nearest first, then in
    // term order. No word at all (empty ones are none) finds nothing. Each call
    // folds every row afresh: over 726 rows that costs less than keeping them
    // folded costs the command at its start. Throws TLookupError.
    TResult Find(const std::vector<std::string> &words, int limit = -1) const;
    // The entry with the id, if there is one.
    std::optional<TFoundEntry> Entry(std::int64_t id) const;

    static constexpr int kNearMissTier = 4;

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_rows = nullptr;         // every row; made at once, so a database without the table is refused
    mutable sqlite3_stmt *m_byId = nullptr; // one row, made when first asked: the provider asks for many
    // Room the rows are folded into, kept from row to row and call to call.
    mutable std::string m_term, m_description, m_termCase, m_descriptionCase;
};
