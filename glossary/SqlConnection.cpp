#include "SqlConnection.h"

#include "GlossaryError.h"

#include <QFile>

#include <sqlite3.h>

#include <climits>
#include <cstring>

namespace {

// The default layer that the long-path layer below forwards to.
sqlite3_vfs *Base(sqlite3_vfs *self)
{
    return static_cast<sqlite3_vfs *>(self->pAppData);
}

// The name the dir-relative layer below opens `name` by in the directory open as `directory`.
QByteArray InDirectory(int directory, const QByteArray &name)
{
    return QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(directory) + '/' + name;
}

// The engine's default file layer caps a full path at 512 bytes, while the system
// takes PATH_MAX. These layers are the default one with the system's limit; every
// call goes to the default layer with that layer's own object, so none of its
// buffers sized by the limit ever sees the larger one. Opening a rollback journal
// or a write-ahead log, the default layer copies the database's name into a stack
// buffer of 512 bytes: such a file with a longer name is refused instead, so a
// database there is written with the journal off or not at all.
//
// The second layer takes names made by InDirectory as they are. The default layer
// would resolve the descriptor's link into the directory's name as it reads now,
// and whoever renames directories could then put another one in its place; the
// system resolves the link to the very directory that was opened, whatever its
// name has become, and it is never longer than a short name. (The file's own
// descriptor cannot serve: the default layer opens every file with O_NOFOLLOW,
// which refuses the link itself.)
sqlite3_vfs *Layer(bool verbatim)
{
    const auto make = [](const char *layerName, decltype(sqlite3_vfs::xFullPathname) fullPathname) -> sqlite3_vfs * {
        sqlite3_vfs *base = sqlite3_vfs_find(nullptr);
        if (!base)
            return nullptr;
        auto *layer = new sqlite3_vfs{}; // registered for the process's life
        layer->iVersion = qMin(base->iVersion, 2);
        layer->szOsFile = base->szOsFile;
        layer->mxPathname = qMax(base->mxPathname, PATH_MAX);
        layer->zName = layerName;
        layer->pAppData = base;
        layer->xOpen = [](sqlite3_vfs *self, const char *name, sqlite3_file *file, int flags, int *outFlags) {
            if ((flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) && name
                && std::strlen(name) > size_t(Base(self)->mxPathname)) {
                file->pMethods = nullptr; // what the engine takes for a file never opened
                return SQLITE_CANTOPEN;
            }
            return Base(self)->xOpen(Base(self), name, file, flags, outFlags);
        };
        layer->xDelete = [](sqlite3_vfs *self, const char *name, int syncDir) {
            return Base(self)->xDelete(Base(self), name, syncDir);
        };
        layer->xAccess = [](sqlite3_vfs *self, const char *name, int flags, int *result) {
            return Base(self)->xAccess(Base(self), name, flags, result);
        };
        layer->xFullPathname = fullPathname;
        layer->xDlOpen = [](sqlite3_vfs *self, const char *name) { return Base(self)->xDlOpen(Base(self), name); };
        layer->xDlError = [](sqlite3_vfs *self, int size, char *out) { Base(self)->xDlError(Base(self), size, out); };
        layer->xDlSym = [](sqlite3_vfs *self, void *library, const char *symbol) {
            return Base(self)->xDlSym(Base(self), library, symbol);
        };
        layer->xDlClose = [](sqlite3_vfs *self, void *library) { Base(self)->xDlClose(Base(self), library); };
        layer->xRandomness = [](sqlite3_vfs *self, int size, char *out) {
            return Base(self)->xRandomness(Base(self), size, out);
        };
        layer->xSleep = [](sqlite3_vfs *self, int microseconds) {
            return Base(self)->xSleep(Base(self), microseconds);
        };
        layer->xCurrentTime = [](sqlite3_vfs *self, double *now) { return Base(self)->xCurrentTime(Base(self), now); };
        layer->xGetLastError = [](sqlite3_vfs *self, int size, char *out) {
            return Base(self)->xGetLastError(Base(self), size, out);
        };
        layer->xCurrentTimeInt64 = [](sqlite3_vfs *self, sqlite3_int64 *now) {
            return Base(self)->xCurrentTimeInt64(Base(self), now);
        };
        if (sqlite3_vfs_register(layer, 0) == SQLITE_OK)
            return layer;
        delete layer;
        return nullptr;
    };
    static sqlite3_vfs *const longPath =
        make("tarvolin-longpath", [](sqlite3_vfs *self, const char *name, int size, char *out) {
            return Base(self)->xFullPathname(Base(self), name, size, out);
        });
    static sqlite3_vfs *const inDirectory =
        make("tarvolin-indirectory", [](sqlite3_vfs *, const char *name, int size, char *out) {
            const std::size_t length = std::strlen(name);
            if (length >= std::size_t(size))
                return SQLITE_CANTOPEN;
            std::memcpy(out, name, length + 1);
            return SQLITE_OK;
        });
    return verbatim ? inDirectory : longPath;
}

// The engine's text for the failures a user meets on the disk, in the interface's
// language; the engine's own words follow as a detail.
QString InWords(int code, const char *engineText)
{
    const char *words = nullptr;
    switch (code & 0xff) {
    case SQLITE_IOERR:
        words = "Lemezhiba: az adatállomány írása vagy olvasása nem sikerült";
        break;
    case SQLITE_FULL:
        words = "Az adatállomány vagy a lemez megtelt";
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        words = "Az adatállományt más folyamat zárolja";
        break;
    case SQLITE_READONLY:
        words = "Az adatállomány csak olvasható, nem írható";
        break;
    case SQLITE_CANTOPEN:
        words = "Az adatállomány nem nyitható meg";
        break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        words = "Az adatállomány sérült";
        break;
    case SQLITE_NOMEM:
        words = "Nincs elég memória";
        break;
    default:
        return QString::fromUtf8(engineText);
    }
    return QStringLiteral("%1.\n(Az adatbázis-kezelő üzenete: %2)")
        .arg(QString::fromUtf8(words), QString::fromUtf8(engineText));
}

[[noreturn]] void ThrowFrom(sqlite3 *db)
{
    if (!db)
        throw TGlossaryError(InWords(SQLITE_NOMEM, sqlite3_errstr(SQLITE_NOMEM)));
    throw TGlossaryError(InWords(sqlite3_extended_errcode(db), sqlite3_errmsg(db)));
}

// Whether `text` holds no statement: only blanks, semicolons and comments, where a
// comment left open runs to the end as the engine reads it.
bool HoldsNoStatement(const char *text, const char *end)
{
    while (text < end) {
        if (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\f' || *text == '\r' || *text == ';') {
            ++text;
        } else if (end - text >= 2 && text[0] == '-' && text[1] == '-') {
            while (text < end && *text != '\n')
                ++text;
        } else if (end - text >= 2 && text[0] == '/' && text[1] == '*') {
            text += 2;
            while (text < end && !(end - text >= 2 && text[0] == '*' && text[1] == '/'))
                ++text;
            text = end - text >= 2 ? text + 2 : end;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

TSqlStatement::TSqlStatement(const TSqlConnection &connection, const QString &sql) : m_db(connection.m_db)
{
    // Without this the engine would answer a missing connection with "out of memory".
    if (!m_db)
        throw TGlossaryError(QStringLiteral("Az adatbázis-kapcsolat nincs nyitva"));
    const QByteArray utf8 = sql.toUtf8();
    const char *const end = utf8.constData() + utf8.size();
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &m_stmt, &tail) != SQLITE_OK)
        ThrowFrom(m_db);
    // The engine prepares the first statement and ignores the rest, which would
    // then never run; a text with none would fail only at the first step.
    if (!m_stmt)
        throw TGlossaryError(QStringLiteral("Az SQL-szöveg üres: nincs benne utasítás"));
    if (tail && !HoldsNoStatement(tail, end)) {
        sqlite3_finalize(m_stmt);
        throw TGlossaryError(QStringLiteral("Egy SQL-szövegben csak egy utasítás állhat, ez után még van: %1")
                                 .arg(QString::fromUtf8(tail, end - tail).trimmed()));
    }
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

void TSqlStatement::Reset()
{
    if (sqlite3_reset(m_stmt) != SQLITE_OK)
        Fail();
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

void TSqlConnection::Open(const QString &path, TOpenMode mode)
{
    Open(QFile::encodeName(path), mode);
}

void TSqlConnection::Open(const QByteArray &nativePath, TOpenMode mode)
{
    OpenWith(nativePath, mode, Layer(false));
}

void TSqlConnection::OpenIn(int directory, const QByteArray &name, TOpenMode mode)
{
    if (!Layer(true))
        throw TGlossaryError(InWords(SQLITE_CANTOPEN, sqlite3_errstr(SQLITE_CANTOPEN)));
    OpenWith(InDirectory(directory, name), mode, Layer(true));
}

void TSqlConnection::OpenWith(const QByteArray &name, TOpenMode mode, const sqlite3_vfs *vfs)
{
    Close();
    sqlite3 *db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW;
    if (mode == TOpenMode::ReadWriteCreate)
        flags |= SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(name.constData(), &db, flags, vfs ? vfs->zName : nullptr);
    if (rc != SQLITE_OK) {
        const QString message =
            db ? InWords(sqlite3_extended_errcode(db), sqlite3_errmsg(db)) : InWords(rc, sqlite3_errstr(rc));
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

// Refuses several statements rather than run them: a failure halfway would leave the first ones done.
void TSqlConnection::Exec(const QString &sql)
{
    TSqlStatement statement(*this, sql);
    while (statement.Step()) {
    }
}

std::int64_t TSqlConnection::LastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}
