#include "SessionEnd.h"

#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array kSignals{SIGTERM, SIGHUP, SIGINT};

// The pipe between the signal handler and the event loop; the handler may only
// write to it (nothing of Qt is safe inside a signal handler).
int g_pipe[2] = {-1, -1};
std::array<struct sigaction, kSignals.size()> g_previous{};
std::array<bool, kSignals.size()> g_installed{};

extern "C" void OnSignal(int signal)
{
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

TSessionEnd::TSessionEnd(QObject *parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_pipe) == 0) {
        m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, &TSessionEnd::ReadSignals);

        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        // A second signal of the same kind ends the program at once, should the
        // first one not get through (a hung event loop).
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        for (std::size_t i = 0; i < kSignals.size(); ++i) {
            struct sigaction previous {};
            // A signal ignored by whoever started us (nohup, a background job) stays ignored.
            if (::sigaction(kSignals[i], nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
                continue;
            g_installed[i] = ::sigaction(kSignals[i], &action, &g_previous[i]) == 0;
        }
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
    while (::read(g_pipe[0], buffer, sizeof buffer) > 0)
        received = true;
    if (received)
        Q_EMIT Requested();
}
