// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded (LD_PRELOAD) into the real program by tst_session, never linked into it.
//
// TARVOLIN_FAULT="function:size:nth:error" makes the nth call of `function` fail
// with the errno `error` (a number), or block for good when `error` is "hang".
// For write only calls of `size` bytes count (0: any size): the working copy is
// written in one call of its whole size, the signal handler writes one byte. The
// file calls (unlink, unlinkat, stat, lstat, fstatat, fstat, pread, fcntl, each
// with its 64-bit name) count only when they concern one of the program's copies,
// a file named Data*.db, by name or by descriptor; pread counts calls of `size`
// bytes (0: any). With TARVOLIN_SHIM_TRACE set, each call that counts is logged.
//
// Every message box is answered as Enter would answer it, as a user would; its
// text, and each fault injected, go to the file TARVOLIN_SHIM_LOG names.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string_view>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using TWrite = ssize_t (*)(int, const void *, size_t);
using TSocketpair = int (*)(int, int, int, int *);
using TUnlink = int (*)(const char *);

char g_function[32] = {};
size_t g_size = 0;
long g_nth = 0; // 0: nothing fails
int g_error = 0;
bool g_hang = false;
std::atomic<long> g_calls{0};
const char *g_log = nullptr;
bool g_trace = false;

// The libc (or sanitizer) functions behind ours, found before any signal can come.
TWrite g_write = nullptr;
TSocketpair g_socketpair = nullptr;
TUnlink g_unlink = nullptr;

__attribute__((constructor)) void Load()
{
    g_write = reinterpret_cast<TWrite>(::dlsym(RTLD_NEXT, "write"));
    g_socketpair = reinterpret_cast<TSocketpair>(::dlsym(RTLD_NEXT, "socketpair"));
    g_log = std::getenv("TARVOLIN_SHIM_LOG");
    g_trace = std::getenv("TARVOLIN_SHIM_TRACE") != nullptr;
    const char *fault = std::getenv("TARVOLIN_FAULT");
    char error[16] = {};
    if (fault && std::sscanf(fault, "%31[a-z]:%zu:%ld:%15s", g_function, &g_size, &g_nth, error) == 4) {
        g_hang = std::strcmp(error, "hang") == 0;
        g_error = std::atoi(error);
    } else {
        g_nth = 0;
    }
}

// Safe in a signal handler: the handler's own write may be the one that fails.
void Log(const char *text, size_t length)
{
    if (!g_log || !g_write)
        return;
    const int fd = ::open(g_log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    g_write(fd, text, length);
    ::close(fd);
}

// The errno the call is to fail with, 0 when it is to run.
int Injected(const char *function, size_t size)
{
    if (g_nth == 0 || std::strcmp(function, g_function) != 0 || (g_size != 0 && size != g_size)
        || g_calls.fetch_add(1) + 1 != g_nth)
        return 0;
    if (g_hang) {
        Log("hang\n", 5);
        for (;;)
            ::pause();
    }
    Log("fault\n", 6);
    return g_error;
}

bool IsCopy(int fd);

// Whether `path` names one of the program's copies: its last part is Data*.db, or
// it is a descriptor's link to one.
bool IsCopy(const char *path)
{
    if (!path)
        return false;
    int fd = -1;
    char rest = 0;
    if (std::sscanf(path, "/proc/self/fd/%d%c", &fd, &rest) == 1)
        return IsCopy(fd);
    const char *slash = std::strrchr(path, '/');
    const std::string_view name(slash ? slash + 1 : path);
    return name.starts_with("Data") && name.ends_with(".db");
}

bool IsCopy(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length <= 0)
        return false;
    target[length] = '\0';
    return target[0] == '/' && IsCopy(target);
}

// Injected, for a call that counts only when it concerns a copy.
template <typename Target> int InjectedOnCopy(const char *function, Target target, size_t size = 0)
{
    if (g_nth == 0 || std::strcmp(function, g_function) != 0 || !IsCopy(target))
        return 0;
    if (g_trace) {
        char line[96];
        const int length = std::snprintf(line, sizeof line, "call %s %zu #%ld\n", function, size, g_calls.load() + 1);
        Log(line, size_t(length));
    }
    return Injected(function, size);
}

template <typename F> F Next(F &cached, const char *name)
{
    if (!cached)
        cached = reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
    return cached;
}

// Answers each message box once it is on screen, with its default or only button.
class TBoxAnswerer : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = event->type() == QEvent::Show ? qobject_cast<QMessageBox *>(watched) : nullptr;
        if (box) {
            const QByteArray line = "box " + box->text().toUtf8() + '\n';
            Log(line.constData(), size_t(line.size()));
            QTimer::singleShot(0, box, [box] {
                QAbstractButton *button = box->defaultButton();
                if (!button && box->buttons().size() == 1)
                    button = box->buttons().constFirst();
                if (button)
                    button->click();
            });
        }
        return QObject::eventFilter(watched, event);
    }
};

void InstallBoxAnswerer()
{
    QCoreApplication::instance()->installEventFilter(new TBoxAnswerer(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallBoxAnswerer)

extern "C" __attribute__((visibility("default"))) ssize_t write(int fd, const void *buffer, size_t count)
{
    if (const int error = Injected("write", count)) {
        errno = error;
        return -1;
    }
    if (!g_write) // called before the constructor ran, by another library's constructor
        g_write = reinterpret_cast<TWrite>(::dlsym(RTLD_NEXT, "write"));
    return g_write(fd, buffer, count);
}

extern "C" __attribute__((visibility("default"))) int socketpair(int domain, int type, int protocol, int fds[2])
{
    if (const int error = Injected("socketpair", 0)) {
        errno = error;
        return -1;
    }
    return g_socketpair(domain, type, protocol, fds);
}

#define TARVOLIN_FAIL_ON_COPY(function, target, size)                                                                  \
    if (const int error = InjectedOnCopy(function, target, size)) {                                                    \
        errno = error;                                                                                                 \
        return -1;                                                                                                     \
    }

extern "C" __attribute__((visibility("default"))) int unlink(const char *path)
{
    TARVOLIN_FAIL_ON_COPY("unlink", path, 0)
    return Next(g_unlink, "unlink")(path);
}

// Each function of the system's under both its names, each handing on to its own.
#define TARVOLIN_CALL(Return, name, key, target, size, call, ...)                                                      \
    extern "C" __attribute__((visibility("default"))) Return name(__VA_ARGS__)                                         \
    {                                                                                                                  \
        using TNext = Return (*)(__VA_ARGS__);                                                                         \
        static TNext next = nullptr;                                                                                   \
        TARVOLIN_FAIL_ON_COPY(key, target, size)                                                                       \
        return Next(next, #name) call;                                                                                 \
    }

TARVOLIN_CALL(int, unlinkat, "unlinkat", path, 0, (dir, path, flags), int dir, const char *path, int flags)
TARVOLIN_CALL(int, stat, "stat", path, 0, (path, info), const char *path, struct stat *info)
TARVOLIN_CALL(int, stat64, "stat", path, 0, (path, info), const char *path, struct stat64 *info)
TARVOLIN_CALL(int, lstat, "lstat", path, 0, (path, info), const char *path, struct stat *info)
TARVOLIN_CALL(int, lstat64, "lstat", path, 0, (path, info), const char *path, struct stat64 *info)
TARVOLIN_CALL(int, fstatat, "fstatat", path, 0, (dir, path, info, flags), int dir, const char *path, struct stat *info,
              int flags)
TARVOLIN_CALL(int, fstatat64, "fstatat", path, 0, (dir, path, info, flags), int dir, const char *path,
              struct stat64 *info, int flags)
TARVOLIN_CALL(int, fstat, "fstat", fd, 0, (fd, info), int fd, struct stat *info)
TARVOLIN_CALL(int, fstat64, "fstat", fd, 0, (fd, info), int fd, struct stat64 *info)
TARVOLIN_CALL(ssize_t, pread, "pread", fd, count, (fd, buffer, count, offset), int fd, void *buffer, size_t count,
              off_t offset)
TARVOLIN_CALL(ssize_t, pread64, "pread", fd, count, (fd, buffer, count, offset), int fd, void *buffer, size_t count,
              off64_t offset)

using TFcntl = int (*)(int, int, ...);

// fcntl's third argument, when there is one, is an int or a pointer; either fits a pointer's register.
#define TARVOLIN_FCNTL(name)                                                                                           \
    extern "C" __attribute__((visibility("default"))) int name(int fd, int command, ...)                               \
    {                                                                                                                  \
        static TFcntl next = nullptr;                                                                                  \
        va_list arguments;                                                                                             \
        va_start(arguments, command);                                                                                  \
        void *argument = va_arg(arguments, void *);                                                                    \
        va_end(arguments);                                                                                             \
        TARVOLIN_FAIL_ON_COPY("fcntl", fd, 0)                                                                          \
        return Next(next, #name)(fd, command, argument);                                                               \
    }

TARVOLIN_FCNTL(fcntl)
TARVOLIN_FCNTL(fcntl64)
