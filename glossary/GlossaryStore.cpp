#include "GlossaryStore.h"

#include <QFile>
#include <QResource>

#include <cstdlib>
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

bool IsRegularFile(const QByteArray &path)
{
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode);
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

    std::optional<QByteArray> resource;
    try {
        resource = m_loader();
    } catch (...) {
        resource.reset();
    }
    if (!resource)
        return StoreMessages::kResource;

    // With the current directory gone there is nowhere to write.
    const bool written = !m_prdir.isEmpty() && m_workingCopy.Create(m_prdir, *resource);
    resource.reset(); // released whether the write succeeded or not
    if (!written)
        return StoreMessages::kWrite;
    const QByteArray &path = m_workingCopy.Path();
    WorkingCopyReady(path);

    if (!IsRegularFile(path))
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

void TGlossaryStore::Connect()
{
    FDConnection1.Open(m_workingCopy.Path());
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

void TGlossaryStore::Close()
{
    m_entryList.Close();
    FDConnection1.Close();
    m_workingCopy.Remove();
}
