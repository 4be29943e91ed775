// SPDX-License-Identifier: GPL-3.0-or-later
// The floor for tarvolin-lookup: the same database bytes carried in the program
// (the same object, GlossaryImage.h), opened in memory with the SQLite C API,
// and one look-up printed. No Qt.
//   bench_lookup_bare WORD
#include "GlossaryImage.h"

#include <sqlite3.h>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    sqlite3 *db = nullptr;
    const auto size = sqlite3_int64(GlossaryImageSize());
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
        || sqlite3_deserialize(db, "main", const_cast<unsigned char *>(tarvolin_glossary_image), size, size,
                               SQLITE_DESERIALIZE_READONLY)
               != SQLITE_OK)
        return 2;
    // The look-up of one word, ranked the same way, without the stored-code variant.
    sqlite3_stmt *statement = nullptr;
    const char *sql = "SELECT KIF, LEIRAS FROM tbl_Data WHERE KIF LIKE '%' || ?1 || '%' OR LEIRAS LIKE '%' || ?1 || "
                      "'%' ORDER BY CASE WHEN KIF LIKE ?1 THEN 0 WHEN KIF LIKE ?1 || '%' THEN 1 "
                      "WHEN KIF LIKE '%' || ?1 || '%' THEN 2 ELSE 3 END, KIF, AZ LIMIT 10";
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return 2;
    sqlite3_bind_text(statement, 1, argv[1], -1, SQLITE_STATIC);
    int hits = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        std::printf("%s\n    %s\n\n", reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)),
                    reinterpret_cast<const char *>(sqlite3_column_text(statement, 1)));
        ++hits;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return hits > 0 ? 0 : 1;
}
