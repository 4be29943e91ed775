#include "GlossaryStore.h"

#include "GlossaryError.h"

#include <QFile>
#include <QResource>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kWorkingCopyName = QStringLiteral("Data.db");
// How many other names Open tries when "Data.db" is taken, before it gives up.
constexpr int kMaxAlternatives = 1000;

QString CurrentDirectory()
{
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? QFile::decodeName(buffer) : QString();
}

QString JoinPath(const QString &directory, const QString &name)
{
    if (directory.endsWith(QLatin1Char('/')))
        return directory + name;
    return directory + QLatin1Char('/') + name;
}

bool IsRegularFile(const QString &path, bool followLinks)
{
    struct stat info {};
    const QByteArray native = QFile::encodeName(path);
    const int rc = followLinks ? ::stat(native.constData(), &info) : ::lstat(native.constData(), &info);
    return rc == 0 && S_ISREG(info.st_mode);
}

bool WriteAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, std::size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

std::optional<QByteArray> EmbeddedGlossary(const QString &name)
{
    const QResource resource(QLatin1Char(':') + name);
    if (!resource.isValid() || resource.size() <= 0)
        return std::nullopt;
    if (resource.compressionAlgorithm() != QResource::NoCompression)
        return resource.uncompressedData();
    return QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size());
}

TGlossaryStore::TGlossaryStore(TResourceLoader loader) : m_loader(std::move(loader))
{
}

TGlossaryStore::~TGlossaryStore() = default;

void TGlossaryStore::WorkingCopyReady(const QString &)
{
}

std::optional<QString> TGlossaryStore::Open()
{
    m_prdir = CurrentDirectory();

    std::optional<QByteArray> resource;
    try {
        resource = m_loader();
    } catch (...) {
        resource.reset();
    }
    if (!resource)
        return StoreMessages::kResource;

    const bool written = WriteWorkingCopy(*resource);
    resource.reset(); // released whether the write succeeded or not
    if (!written)
        return StoreMessages::kWrite;
    WorkingCopyReady(m_workingCopyPath);

    if (!IsRegularFile(m_workingCopyPath, true))
        return StoreMessages::kMissing;

    try {
        Connect();
    } catch (...) {
        FDConnection1.Close();
        return StoreMessages::kConnect;
    }

    try {
        m_entryList.ShowAll();
    } catch (...) {
        return StoreMessages::kQuery;
    }
    return std::nullopt;
}

bool TGlossaryStore::WriteWorkingCopy(const QByteArray &bytes)
{
    if (m_prdir.isEmpty())
        return false; // the current directory is gone: there is nowhere to write
    // Created exclusively, never following a link: whatever already stands at a
    // name (file, directory, symbolic link) is left alone and another name tried.
    for (int attempt = 0; attempt <= kMaxAlternatives; ++attempt) {
        const QString name = attempt == 0 ? kWorkingCopyName : QStringLiteral("Data-%1.db").arg(attempt);
        const QString path = JoinPath(m_prdir, name);
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        m_workingCopyPath = path;
        m_workingCopyWritten = true;
        const bool complete = WriteAll(fd, bytes);
        return ::close(fd) == 0 && complete;
    }
    return false;
}

void TGlossaryStore::Connect()
{
    FDConnection1.Open(m_workingCopyPath);
    // The page cache holds the whole file; no journal file ever appears beside it.
    FDConnection1.Exec(QStringLiteral("PRAGMA cache_size = 500"));
    FDConnection1.Exec(QStringLiteral("PRAGMA locking_mode = Exclusive"));
    FDConnection1.Exec(QStringLiteral("PRAGMA synchronous = Off"));
    FDConnection1.Exec(QStringLiteral("PRAGMA journal_mode = Off"));
    FDConnection1.Exec(QStringLiteral("PRAGMA foreign_keys = On"));
}

void TGlossaryStore::Close()
{
    m_entryList.Close();
    FDConnection1.Close();
    // Only the regular file this run created; a link or directory put there since stays.
    if (m_workingCopyWritten && IsRegularFile(m_workingCopyPath, false))
        ::unlink(QFile::encodeName(m_workingCopyPath).constData());
    m_workingCopyWritten = false;
}
