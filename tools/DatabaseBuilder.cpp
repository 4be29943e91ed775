/*
 * Recreates the file at the given path and fills it through one prepared insert, run for each
 * entry inside a single transaction. A TGlossaryError from any step leaves as std::runtime_error,
 * prefixed with "sqlite: ".
 */
#include "DatabaseBuilder.h"

#include "GlossaryError.h"
#include "SqlConnection.h"
#include "Statements.h"

#include <QFile>

#include <stdexcept>

void BuildGlossaryDatabase(const QList<TSourceEntry> &entries, const QString &path)
{
    try {
        QFile::remove(path);
        TSqlConnection db;
        db.Open(path, TSqlConnection::TOpenMode::ReadWriteCreate);

        // A rollback-journal file (header bytes 18 and 19 stay 1) with 4096-byte pages.
        db.Exec(QStringLiteral("PRAGMA page_size = 4096"));
        db.Exec(QStringLiteral("PRAGMA encoding = 'UTF-8'"));
        db.Exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
        db.Exec(QStringLiteral("PRAGMA auto_vacuum = NONE"));
        db.Exec(QString::fromUtf8(Statements::kCreateTable));

        db.Exec(QStringLiteral("BEGIN"));
        {
            TSqlStatement insert(db, Statements::kInsertEntry);
            for (const TSourceEntry &entry : entries) {
                insert.Bind(1, entry.term);
                insert.Bind(2, entry.description);
                insert.Step();
                // SQLite refuses new bindings on a statement that was stepped but not reset.
                insert.Reset();
            }
        } // finalized before the commit
        db.Exec(QStringLiteral("COMMIT"));
    } catch (const TGlossaryError &error) {
        throw std::runtime_error(std::string("sqlite: ") + error.what());
    }
}
