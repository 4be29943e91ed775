// SPDX-License-Identifier: GPL-3.0-or-later
// Every row of a glossary file, read with the bare SQLite C API rather than the
// engine's own layer, so that a test checks the engine against something else.
#pragma once

#include "GlossaryEntry.h"

#include <QString>

#include <sqlite3.h>
#include <vector>

inline std::vector<TGlossaryEntry> ScanAll(const QString &path)
{
    std::vector<TGlossaryEntry> rows;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *select = nullptr;
        sqlite3_prepare_v2(db, "SELECT KIF, LEIRAS, AZ FROM tbl_Data", -1, &select, nullptr);
        const auto text = [select](int column) {
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(select, column)),
                                     sqlite3_column_bytes(select, column));
        };
        while (sqlite3_step(select) == SQLITE_ROW)
            rows.push_back({text(0), text(1), sqlite3_column_int64(select, 2)});
        sqlite3_finalize(select);
    }
    sqlite3_close(db);
    return rows;
}
