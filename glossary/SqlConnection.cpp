#include "SqlConnection.h"

#include "GlossaryError.h"

#include <sqlite3.h>

namespace {

[[noreturn]] void ThrowFrom(sqlite3 *db)
{
    throw TGlossaryError(db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"));
}

} // namespace

TSqlStatement::TSqlStatement(sqlite3 *db, const QString &sql) : m_db(db)
{
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr) != SQLITE_OK)
        ThrowFrom(m_db);
}

TSqlStatement::~TSqlStatement()
{
    sqlite3_finalize(m_stmt);
}

void TSqlStatement::Bind(int parameter, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    if (sqlite3_bind_text64(m_stmt, parameter, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                            SQLITE_UTF8)
        != SQLITE_OK)
        Fail();
}

void TSqlStatement::Bind(int parameter, std::int64_t value)
{
    if (sqlite3_bind_int64(m_stmt, parameter, value) != SQLITE_OK)
        Fail();
}

bool TSqlStatement::Step()
{
    switch (sqlite3_step(m_stmt)) {
    case SQLITE_ROW:
        return true;
    case SQLITE_DONE:
        return false;
    default:
        Fail();
    }
}

bool TSqlStatement::IsNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QString TSqlStatement::Text(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column));
}

std::int64_t TSqlStatement::Int64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

void TSqlStatement::Fail() const
{
    ThrowFrom(m_db);
}

TSqlConnection::~TSqlConnection()
{
    Close();
}

void TSqlConnection::Open(const QString &path)
{
    Close();
    const QByteArray utf8 = path.toUtf8();
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(utf8.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        throw TGlossaryError(message);
    }
    m_db = db;
}

void TSqlConnection::Close()
{
    // close_v2 defers the real close until every statement is finalized, so a
    // statement outliving the connection by mistake cannot crash the program.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void TSqlConnection::Exec(const QString &sql)
{
    TSqlStatement statement(m_db, sql);
    while (statement.Step()) {
    }
}

std::int64_t TSqlConnection::LastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}
