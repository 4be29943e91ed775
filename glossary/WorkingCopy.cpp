// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkingCopy.h"

#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <numeric>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

// Past this many entries, looking up each of the program's names costs less
// than reading on through the directory.
constexpr int kMaxEntriesRead = 4096;

// The attempt that gives `name` ("Data.db" 0, "Data-7.db" 7), or -1 for any other name.
int AttemptOf(std::string_view name)
{
    if (name == "Data.db")
        return 0;
    constexpr std::string_view prefix = "Data-", suffix = ".db";
    if (!name.starts_with(prefix) || !name.ends_with(suffix))
        return -1;
    const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    int attempt = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), attempt);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.front() == '0' || attempt < 1
        || attempt > kMaxAlternatives)
        return -1;
    return attempt;
}

// The attempts whose names stand in `directory`, found in one read of it rather
// than a thousand lookups of names that are almost never there. Every attempt
// when the directory cannot be read, or is too big to read whole.
std::vector<int> AttemptsPresent(const QByteArray &directory)
{
    const auto every = [] {
        std::vector<int> attempts(kMaxAlternatives + 1);
        std::iota(attempts.begin(), attempts.end(), 0);
        return attempts;
    };
    DIR *dir = ::opendir(directory.constData());
    if (!dir)
        return every();
    std::vector<int> present;
    int entries = 0;
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        if (++entries > kMaxEntriesRead)
            break;
        if (const int attempt = AttemptOf(entry->d_name); attempt >= 0)
            present.push_back(attempt);
    }
    const bool whole = entries <= kMaxEntriesRead && errno == 0;
    ::closedir(dir);
    return whole ? present : every();
}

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
    for (const int attempt : AttemptsPresent(directory))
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
