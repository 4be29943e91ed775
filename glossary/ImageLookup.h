// SPDX-License-Identifier: GPL-3.0-or-later
// The look-up of LookupQuery.h over a database image, with the SQLite C API and no
// Qt: the terminal command runs on it, so that it starts as fast as a program that
// reads the bytes itself. The desktop search uses TGlossaryLookup, the same query.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;

// One hit, as the glossary stores it (UTF-8, stored codes and all).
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
// the bytes are no database. TImageLookup and TSqlConnection::OpenImage open so.
sqlite3 *OpenImageDatabase(const unsigned char *bytes, std::size_t size);

class TImageLookup {
public:
    // Opens the image as OpenImageDatabase does. The bytes must outlive this object.
    TImageLookup(const unsigned char *bytes, std::size_t size);
    ~TImageLookup();
    TImageLookup(const TImageLookup &) = delete;
    TImageLookup &operator=(const TImageLookup &) = delete;

    // The entries matching every word (UTF-8), best first, at most `limit` of them
    // (negative: all); no word at all finds nothing. Throws TLookupError.
    std::vector<TFoundEntry> Find(const std::vector<std::string> &words, int limit = -1);

private:
    sqlite3 *m_db = nullptr;
};
