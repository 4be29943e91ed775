#include "GlossaryStore.h"

#include <QFile>
#include <QResource>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray CurrentDirectory()
{
    // No fixed buffer: the directory may be as long as the system allows.
    char *path = ::getcwd(nullptr, 0);
    QByteArray directory(path);
    std::free(path);
    return directory;
}

bool IsRegularFile(int directory, const QByteArray &name)
{
    struct stat info {};
    int rc;
    do
        rc = ::fstatat(directory, name.constData(), &info, 0);
    while (rc != 0 && errno == EINTR);
    return rc == 0 && S_ISREG(info.st_mode);
}

// The directory's name as the system reads it now, which a rename since the start
// has changed; the name it had at the start when it cannot be read.
QByteArray NameNow(int directory, const QByteArray &atStart)
{
    QByteArray name(PATH_MAX, Qt::Uninitialized);
    const ssize_t length =
        ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(directory)).constData(), name.data(), name.size());
    if (length <= 0 || length >= name.size() || name.front() != '/')
        return atStart;
    name.truncate(length);
    return name;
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

void TGlossaryStore::WorkingCopyReady(const QByteArray &)
{
}

QString TGlossaryStore::v_prdir() const
{
    return QFile::decodeName(m_prdir);
}

QString TGlossaryStore::WorkingCopyPath() const
{
    return QFile::decodeName(m_workingCopy.Path());
}

std::optional<QString> TGlossaryStore::Open()
{
    m_prdir = CurrentDirectory();
    // Everything from here on works in this directory, not through its name, which
    // whoever may write its parent could hand to another directory meanwhile.
    const int directory = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_prdir.isEmpty() && directory >= 0)
        m_prdir = NameNow(directory, {}); // as getcwd does not name a removed directory

    std::optional<QByteArray> resource;
    try {
        resource = m_loader();
    } catch (...) {
        resource.reset();
    }
    if (!resource)
        return StoreMessages::kResource;

    const bool written = directory >= 0 && m_workingCopy.Create(directory, m_prdir, *resource);
    if (directory >= 0)
        ::close(directory); // the working copy keeps a descriptor of its own
    resource.reset();       // released whether the write succeeded or not
    if (!written) {
        m_workingCopy.Remove(); // a file made before the failure, checked as ever
        return StoreMessages::kWrite;
    }
    WorkingCopyReady(m_workingCopy.Path());

    // A start that fails from here on takes its copy away before its message shows.
    const auto failed = [this](const QString &message) {
        m_entryList.Close();
        FDConnection1.Close();
        m_workingCopy.Remove();
        return std::optional<QString>(message);
    };
    if (!IsRegularFile(m_workingCopy.Directory(), m_workingCopy.Name()))
        return failed(StoreMessages::kMissing);

    try {
        Connect();
    } catch (...) {
        return failed(StoreMessages::kConnect);
    }

    try {
        m_entryList.ShowAll();
    } catch (...) {
        return failed(StoreMessages::kQuery);
    }
    return std::nullopt;
}

void TGlossaryStore::Connect()
{
    FDConnection1.OpenIn(m_workingCopy.Directory(), m_workingCopy.Name());
    // The page cache holds the whole 32-page file, so it is read from disk once.
    FDConnection1.Exec(QStringLiteral("PRAGMA cache_size = 500"));
    // The copy is this run's alone: the lock, once taken, is kept until the end,
    // so no other process writes to it and no statement waits for it.
    FDConnection1.Exec(QStringLiteral("PRAGMA locking_mode = Exclusive"));
    // The copy is scratch, written anew at every start: syncing it to disk buys nothing.
    FDConnection1.Exec(QStringLiteral("PRAGMA synchronous = Off"));
    // No journal file ever appears beside the copy; the run makes no file but the copy.
    FDConnection1.Exec(QStringLiteral("PRAGMA journal_mode = Off"));
    FDConnection1.Exec(QStringLiteral("PRAGMA foreign_keys = On"));
}

std::optional<QString> TGlossaryStore::Close()
{
    m_entryList.Close();
    FDConnection1.Close();
    if (m_workingCopy.Path().isEmpty())
        return std::nullopt;
    const QByteArray shown = NameNow(m_workingCopy.Directory(), m_prdir);
    if (m_workingCopy.Remove())
        return std::nullopt;
    QByteArray path = shown;
    if (!path.endsWith('/'))
        path.append('/');
    return QFile::decodeName(path.append(m_workingCopy.Name()));
}
