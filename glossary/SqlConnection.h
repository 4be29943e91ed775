// A thin RAII layer over the SQLite C API: one connection, prepared statements,
// every value bound, every return code checked and turned into TGlossaryError
// (what a user meets on the disk said in Hungarian, the engine's text after it).
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_vfs;

class TSqlConnection;

class TSqlStatement {
public:
    // Exactly one statement: text after it other than blanks and comments, text with
    // no statement at all, or a connection that is not open is refused.
    TSqlStatement(const TSqlConnection &connection, const QString &sql);
    ~TSqlStatement();
    TSqlStatement(const TSqlStatement &) = delete;
    TSqlStatement &operator=(const TSqlStatement &) = delete;

    // SQLite numbers parameters from 1 but columns from 0.
    void Bind(int parameter, const QString &text);
    void Bind(int parameter, std::int64_t value);
    // Advances to the next row; false once the statement is done.
    bool Step();
    // Back to before the first row, for another run with new values bound.
    void Reset();

    bool IsNull(int column) const;
    QString Text(int column) const;
    std::int64_t Int64(int column) const;

private:
    [[noreturn]] void Fail() const;

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

class TSqlConnection {
public:
    enum class TOpenMode {
        ReadWrite,      // an existing file only
        ReadWriteCreate // a missing file is created
    };

    TSqlConnection() = default;
    ~TSqlConnection();
    TSqlConnection(const TSqlConnection &) = delete;
    TSqlConnection &operator=(const TSqlConnection &) = delete;

    // Opens the file for reading and writing, never through a symbolic link;
    // throws with the engine's message.
    void Open(const QString &path, TOpenMode mode = TOpenMode::ReadWrite);
    // The same for a path in the system's own bytes, which need not be valid UTF-8.
    void Open(const QByteArray &nativePath, TOpenMode mode = TOpenMode::ReadWrite);
    // The same for the file `name` in the directory open as `directory`: the very
    // directory, whatever its name has become since it was opened.
    void OpenIn(int directory, const QByteArray &name, TOpenMode mode = TOpenMode::ReadWrite);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }

    // Runs one statement to its end; refuses text with more, as TSqlStatement does.
    void Exec(const QString &sql);
    std::int64_t LastInsertRowId() const;

private:
    // The handle stays inside this layer: statements are made from the connection.
    friend class TSqlStatement;

    void OpenWith(const QByteArray &name, TOpenMode mode, const sqlite3_vfs *vfs);

    sqlite3 *m_db = nullptr;
};
