// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded (LD_PRELOAD) into the real program by tst_session, never linked into it.
//
// TARVOLIN_FAULT="function:size:nth:error" makes the nth call of write, unlink
// or socketpair fail with the errno `error` (a number), or block for good when
// `error` is "hang". For write only calls of `size` bytes count (0: any size):
// the working copy is written in one call of its whole size, the signal handler
// writes one byte.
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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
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

// The libc (or sanitizer) functions behind ours, found before any signal can come.
TWrite g_write = nullptr;
TSocketpair g_socketpair = nullptr;
TUnlink g_unlink = nullptr;

__attribute__((constructor)) void Load()
{
    g_write = reinterpret_cast<TWrite>(::dlsym(RTLD_NEXT, "write"));
    g_socketpair = reinterpret_cast<TSocketpair>(::dlsym(RTLD_NEXT, "socketpair"));
    g_unlink = reinterpret_cast<TUnlink>(::dlsym(RTLD_NEXT, "unlink"));
    g_log = std::getenv("TARVOLIN_SHIM_LOG");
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

extern "C" __attribute__((visibility("default"))) int unlink(const char *path)
{
    if (const int error = Injected("unlink", 0)) {
        errno = error;
        return -1;
    }
    return g_unlink(path);
}
