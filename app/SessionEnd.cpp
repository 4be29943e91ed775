#include "SessionEnd.h"

#include "WorkingCopy.h"

#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array kSignals{SIGTERM, SIGHUP, SIGINT};

// How long the event loop has to act on a signal before the process ends
// itself; with the end's own few calls it stays well within three seconds.
constexpr unsigned kGraceSeconds = 2;

// The pipe between the signal handler and the event loop; the handler may only
// write to it (nothing of Qt is safe inside a signal handler).
int g_pipe[2] = {-1, -1};
std::array<struct sigaction, kSignals.size()> g_previous{};
std::array<bool, kSignals.size()> g_installed{};
struct sigaction g_previousAlarm {};
bool g_alarmInstalled = false;
std::atomic<int> g_received{0};
static_assert(std::atomic<int>::is_always_lock_free, "used in signal handlers");

// The end without the event loop, with only what is safe in a signal handler:
// the working copy deleted if it is still the very file, and exit code 0.
[[noreturn]] void EndAtOnce()
{
    TWorkingCopy::RemoveAtOnce();
    ::_exit(0);
}

// Wakes the event loop; false when it cannot be told.
bool Notify(int signal)
{
    const int fd = g_pipe[1];
    const auto byte = static_cast<unsigned char>(signal);
    for (;;) {
        const ssize_t written = ::write(fd, &byte, 1);
        if (written == 1)
            return true;
        if (written < 0 && errno == EINTR)
            continue;
        // A full pipe already holds bytes that wake the loop.
        return written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

// The event loop ends the run when it can. The fallback is the alarm rather
// than a thread of its own: it costs nothing until a signal comes, and SIGALRM
// reaches the process however its threads are blocked. A second signal, or one
// the loop cannot be told of, ends the run here and now.
extern "C" void OnSignal(int signal)
{
    const int savedErrno = errno;
    if (g_received.fetch_add(1) > 0 || g_pipe[1] < 0 || !Notify(signal))
        EndAtOnce();
    ::alarm(kGraceSeconds);
    errno = savedErrno;
}

extern "C" void OnAlarm(int)
{
    EndAtOnce();
}

} // namespace

TSessionEnd::TSessionEnd(QObject *parent) : QObject(parent)
{
    g_received = 0;
    // Without the pipe the handlers still end the run, only without the event loop.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_pipe) == 0) {
        m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, &TSessionEnd::ReadSignals);
    } else {
        g_pipe[0] = g_pipe[1] = -1;
    }

    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals)
        sigaddset(&action.sa_mask, signal);
    sigaddset(&action.sa_mask, SIGALRM);
    action.sa_flags = SA_RESTART;
    action.sa_handler = OnAlarm;
    g_alarmInstalled = ::sigaction(SIGALRM, &action, &g_previousAlarm) == 0;
    action.sa_handler = OnSignal;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        struct sigaction previous {};
        // A signal ignored by whoever started us (nohup, a background job) stays ignored.
        if (::sigaction(kSignals[i], nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue;
        g_installed[i] = ::sigaction(kSignals[i], &action, &g_previous[i]) == 0;
    }

    // Logout: the program has nothing to save and must not ask. Both requests
    // end it, as a session may send either one alone; it restores nothing, so
    // the session manager need not start it again.
    const auto endSession = [this](QSessionManager &manager) {
        manager.setRestartHint(QSessionManager::RestartNever);
        Q_EMIT Requested();
    };
    connect(qApp, &QGuiApplication::commitDataRequest, this, endSession);
    connect(qApp, &QGuiApplication::saveStateRequest, this, endSession);
    // The session manager's "die", like any quit request from the platform,
    // arrives as a Quit event, on which Qt would close the windows and so ask.
    qApp->installEventFilter(this);
}

TSessionEnd::~TSessionEnd()
{
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if (g_installed[i])
            ::sigaction(kSignals[i], &g_previous[i], nullptr);
        g_installed[i] = false;
    }
    ::alarm(0);
    if (g_alarmInstalled)
        ::sigaction(SIGALRM, &g_previousAlarm, nullptr);
    g_alarmInstalled = false;
    if (m_notifier) {
        m_notifier.reset(); // stops watching before its descriptor closes
        ::close(g_pipe[0]);
        ::close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
    }
}

bool TSessionEnd::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::Quit) {
        Q_EMIT Requested();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void TSessionEnd::ReadSignals()
{
    unsigned char buffer[16];
    bool received = false;
    for (;;) {
        const ssize_t got = ::read(g_pipe[0], buffer, sizeof buffer);
        if (got > 0)
            received = true;
        else if (got == 0 || errno != EINTR)
            break;
    }
    if (!received)
        return;
    Q_EMIT Requested();
    // The loop has acted; the receiver has ended the run.
    ::alarm(0);
}
