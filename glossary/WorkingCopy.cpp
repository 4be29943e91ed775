// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkingCopy.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How many other names are tried when "Data.db" is taken, before giving up.
constexpr int kMaxAlternatives = 1000;

// The program's own names in one directory: "Data.db", "Data-1.db", ... Built in
// one buffer, since start-up looks at every one of them.
class TNames {
public:
    explicit TNames(const QByteArray &directory) : m_path(directory)
    {
        if (!m_path.endsWith('/'))
            m_path.append('/');
        m_directoryLength = m_path.size();
    }

    const QByteArray &At(int attempt)
    {
        m_path.truncate(m_directoryLength);
        if (attempt == 0)
            return m_path.append("Data.db");
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, attempt).ptr;
        return m_path.append("Data-").append(digits, end - digits).append(".db");
    }

private:
    QByteArray m_path;
    qsizetype m_directoryLength = 0;
};

// Whatever cannot be shown absent counts as present: a name is taken by a file,
// a directory, a link, or a directory entry we may not look at.
bool Stands(const QByteArray &path)
{
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 || errno != ENOENT;
}

// A journal, log or shared-memory file of the engine beside `path` is played back
// or deleted by the engine when it opens `path`; such a name is not ours to use.
bool SideFileStands(const QByteArray &path)
{
    for (const char *suffix : TWorkingCopy::kSideSuffixes)
        if (Stands(QByteArray(path).append(suffix)))
            return true;
    return false;
}

bool SameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool StillNames(const QByteArray &path, const struct stat &file)
{
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && SameFile(info, file);
}

bool WriteAll(int fd, QByteArrayView bytes)
{
    const char *data = bytes.data();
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

bool HoldsExactly(int fd, QByteArrayView expected)
{
    char buffer[16384];
    qsizetype offset = 0;
    for (;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return offset == expected.size();
        if (offset + got > expected.size() || expected.sliced(offset, got) != QByteArrayView(buffer, got))
            return false;
        offset += got;
    }
}

int Lock(int fd, int operation)
{
    int rc;
    do
        rc = ::flock(fd, operation);
    while (rc != 0 && errno == EINTR);
    return rc;
}

// A run killed outright (kill -9, power loss) leaves its copy behind. One that no
// live run holds and that is still exactly the embedded glossary holds nothing of
// anyone's: it goes. A changed copy may hold a user's edits and stays.
void RemoveIfOrphan(const QByteArray &path, QByteArrayView bytes)
{
    struct stat seen {};
    if (::lstat(path.constData(), &seen) != 0 || !S_ISREG(seen.st_mode) || seen.st_size != bytes.size()
        || SideFileStands(path))
        return;
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened {};
    if (::fstat(fd, &opened) == 0 && SameFile(opened, seen) && Lock(fd, LOCK_EX | LOCK_NB) == 0
        && HoldsExactly(fd, bytes) && StillNames(path, opened))
        ::unlink(path.constData());
    ::close(fd);
}

} // namespace

TWorkingCopy::~TWorkingCopy()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool TWorkingCopy::Create(const QByteArray &directory, QByteArrayView bytes)
{
    TNames names(directory);
    for (int attempt = 0; attempt <= kMaxAlternatives; ++attempt)
        RemoveIfOrphan(names.At(attempt), bytes);

    // Created exclusively, never following a link: whatever already stands at a
    // name (file, directory, symbolic link, side file) is left alone.
    for (int attempt = 0; attempt <= kMaxAlternatives; ++attempt) {
        const QByteArray path = names.At(attempt);
        if (SideFileStands(path))
            continue;
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        m_fd = fd;
        m_path = path;
        // Waits only while another run's start looks at this still empty file.
        if (Lock(fd, LOCK_EX) != 0 || ::fstat(fd, &m_identity) != 0)
            return false;
        m_identified = true;
        return WriteAll(fd, bytes);
    }
    return false;
}

void TWorkingCopy::Remove()
{
    if (m_fd < 0)
        return;
    if (m_identified && StillNames(m_path, m_identity))
        ::unlink(m_path.constData());
    ::close(m_fd);
    m_fd = -1;
}
