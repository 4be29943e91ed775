// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkingCopy.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <numeric>
#include <pthread.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// How many other names are tried when "Data.db" is taken, before giving up.
constexpr int kMaxAlternatives = 1000;

// The program's own names: "Data.db", "Data-1.db", ...
QByteArray NameOf(int attempt)
{
    if (attempt == 0)
        return QByteArrayLiteral("Data.db");
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, attempt).ptr;
    return QByteArray("Data-").append(digits, end - digits).append(".db");
}

// Room for the longest of them ("Data-1000.db") and its terminating zero.
constexpr std::size_t kMaxNameSize = 32;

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
std::vector<int> AttemptsPresent(int directory)
{
    const auto every = [] {
        std::vector<int> attempts(kMaxAlternatives + 1);
        std::iota(attempts.begin(), attempts.end(), 0);
        return attempts;
    };
    // A descriptor of its own: reading moves the offset of the one it was opened from.
    const int fd = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return every();
    }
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

// A call interrupted by a signal is made again, not taken for a failure.
template <typename Call> auto Retried(Call call)
{
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR)
            return result;
    }
}

// Whatever cannot be shown absent counts as present: a name is taken by a file,
// a directory, a link, or a directory entry we may not look at.
bool Stands(int directory, const QByteArray &name)
{
    struct stat info {};
    return Retried([&] { return ::fstatat(directory, name.constData(), &info, AT_SYMLINK_NOFOLLOW); }) == 0
           || errno != ENOENT;
}

// A journal, log or shared-memory file of the engine beside `path` is played back
// or deleted by the engine when it opens `path`; such a name is not ours to use.
bool SideFileStands(int directory, const QByteArray &name)
{
    for (const char *suffix : TWorkingCopy::kSideSuffixes)
        if (Stands(directory, QByteArray(name).append(suffix)))
            return true;
    return false;
}

bool SameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// What a name in the directory stands for, seen from the file Create made.
enum class TNamed { kThatFile, kOther, kUnknown };

// Safe in a signal handler.
TNamed Named(int directory, const char *name, dev_t device, ino_t inode)
{
    struct stat info {};
    if (Retried([&] { return ::fstatat(directory, name, &info, AT_SYMLINK_NOFOLLOW); }) != 0)
        return errno == ENOENT ? TNamed::kOther : TNamed::kUnknown;
    return S_ISREG(info.st_mode) && info.st_dev == device && info.st_ino == inode ? TNamed::kThatFile : TNamed::kOther;
}

TNamed Named(int directory, const QByteArray &name, const struct stat &file)
{
    return Named(directory, name.constData(), file.st_dev, file.st_ino);
}

bool StillNames(int directory, const QByteArray &name, const struct stat &file)
{
    return Named(directory, name, file) == TNamed::kThatFile;
}

// Safe in a signal handler.
bool Unlink(int directory, const char *name)
{
    return Retried([&] { return ::unlinkat(directory, name, 0); }) == 0;
}

// What RemoveAtOnce needs, in memory that is never freed or moved. One copy of
// the process is armed at a time; claiming it (kArmed to kRemoving) decides who
// deletes it, a signal handler or Remove, so the file is never looked at after
// its descriptor is closed, when its inode may already belong to a new file.
enum : int { kFree, kFilling, kArmed, kRemoving };
struct TArmedCopy {
    std::atomic<int> state{kFree};
    int directory = -1;
    char name[kMaxNameSize] = {};
    dev_t device = 0;
    ino_t inode = 0;
};
TArmedCopy g_armed;
static_assert(std::atomic<int>::is_always_lock_free, "used in signal handlers");

bool Arm(int directory, const QByteArray &name, const struct stat &file)
{
    int expected = kFree;
    if (name.size() >= qsizetype(sizeof g_armed.name) || !g_armed.state.compare_exchange_strong(expected, kFilling))
        return false;
    g_armed.directory = directory;
    std::memcpy(g_armed.name, name.constData(), std::size_t(name.size()) + 1);
    g_armed.device = file.st_dev;
    g_armed.inode = file.st_ino;
    g_armed.state.store(kArmed);
    return true;
}

// Blocks every signal on this thread while it lives: a handler that ended the
// process between claiming the copy and deleting it would leave the copy behind.
class TSignalsHeld {
public:
    TSignalsHeld()
    {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &m_previous);
    }
    ~TSignalsHeld() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
    TSignalsHeld(const TSignalsHeld &) = delete;
    TSignalsHeld &operator=(const TSignalsHeld &) = delete;

private:
    sigset_t m_previous;
};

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

// Whether the file holds the first bytes of `expected`, all of them or fewer (none too).
bool HoldsPrefixOf(int fd, QByteArrayView expected)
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
            return true;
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

// A run killed outright (kill -9, power loss) leaves its copy behind, whole or
// cut short while it was written. One that no live run holds and that is still
// the embedded glossary, or its first bytes, holds nothing of anyone's: it goes.
// A copy that differs anywhere may hold a user's edits and stays.
void RemoveIfOrphan(int directory, const QByteArray &name, QByteArrayView bytes)
{
    struct stat seen {};
    if (::fstatat(directory, name.constData(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode)
        || seen.st_size > bytes.size() || SideFileStands(directory, name))
        return;
    const int fd = ::openat(directory, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened {};
    if (::fstat(fd, &opened) == 0 && SameFile(opened, seen) && Lock(fd, LOCK_EX | LOCK_NB) == 0
        && HoldsPrefixOf(fd, bytes) && StillNames(directory, name, opened))
        Unlink(directory, name.constData());
    ::close(fd);
}

} // namespace

TWorkingCopy::~TWorkingCopy()
{
    Release();
}

void TWorkingCopy::ReleaseFile()
{
    if (m_armed) {
        int expected = kArmed;
        g_armed.state.compare_exchange_strong(expected, kFree);
        m_armed = false;
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_identified = false;
}

void TWorkingCopy::Release()
{
    ReleaseFile();
    if (m_directory >= 0)
        ::close(m_directory);
    m_directory = -1;
}

bool TWorkingCopy::Create(int directory, const QByteArray &shownDirectory, QByteArrayView bytes)
{
    Release();
    m_directory = Retried([&] { return ::fcntl(directory, F_DUPFD_CLOEXEC, 0); });
    if (m_directory < 0)
        return false;
    for (const int attempt : AttemptsPresent(m_directory))
        RemoveIfOrphan(m_directory, NameOf(attempt), bytes);

    // Created exclusively, never following a link: whatever already stands at a
    // name (file, directory, symbolic link, side file) is left alone.
    for (int attempt = 0; attempt <= kMaxAlternatives; ++attempt) {
        const QByteArray name = NameOf(attempt);
        if (SideFileStands(m_directory, name))
            continue;
        const int fd = Retried([&] {
            return ::openat(m_directory, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        });
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        m_fd = fd;
        m_name = name;
        m_path = shownDirectory;
        if (!m_path.endsWith('/'))
            m_path.append('/');
        m_path.append(name);
        // Without its identity the file cannot be told from one put in its place,
        // so it stays; empty and unlocked, the next start takes it away.
        if (Retried([&] { return ::fstat(fd, &m_identity); }) != 0)
            return false;
        m_identified = true;
        m_armed = Arm(m_directory, name, m_identity);
        // Waits only while another run's start looks at this still empty file.
        if (Lock(fd, LOCK_EX) != 0) {
            Remove();
            return false;
        }
        // That start may have taken it for the empty copy of a killed run and deleted it.
        if (!StillNames(m_directory, name, m_identity)) {
            ReleaseFile();
            continue;
        }
        if (WriteAll(fd, bytes))
            return true;
        // Before the start shows its message: a run ended there leaves nothing behind.
        Remove();
        return false;
    }
    return false;
}

bool TWorkingCopy::Remove()
{
    if (m_fd < 0)
        return true;
    bool gone = true;
    {
        const TSignalsHeld held;
        if (m_armed) {
            int expected = kArmed;
            if (!g_armed.state.compare_exchange_strong(expected, kRemoving))
                return true; // a signal handler on another thread deletes it and ends the process
        }
        if (!m_identified) {
            gone = false;
        } else {
            switch (Named(m_directory, m_name, m_identity)) {
            case TNamed::kThatFile:
                gone = Unlink(m_directory, m_name.constData());
                break;
            case TNamed::kOther:
                break; // deleted or replaced by someone else: nothing of ours stands
            case TNamed::kUnknown:
                gone = false;
                break;
            }
        }
        if (m_armed)
            g_armed.state.store(kFree);
        m_armed = false;
    }
    Release();
    return gone;
}

void TWorkingCopy::RemoveAtOnce() noexcept
{
    int expected = kArmed;
    if (g_armed.state.compare_exchange_strong(expected, kRemoving)) {
        if (Named(g_armed.directory, g_armed.name, g_armed.device, g_armed.inode) == TNamed::kThatFile)
            Unlink(g_armed.directory, g_armed.name);
        return;
    }
    // Remove is deleting it on another thread, with signals held there: a moment
    // is all it needs.
    const timespec pause{0, 1000000};
    for (int i = 0; i < 1000 && g_armed.state.load() == kRemoving; ++i)
        ::nanosleep(&pause, nullptr);
}
