// Start-up cost of the program's main window beside a bare Qt main window of the
// same size, each in a fresh process: time from process start to the first
// painted main window, peak memory, and CPU used while idle with the window shown.
//   build/bench/bench_startup [runs] [idle-seconds]
// Uses the platform Qt picks (set DISPLAY for a real X server, or it falls back
// to QT_QPA_PLATFORM=offscreen).
#include "AppFont.h"
#include "DetailWindow.h"
#include "Form1.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

long long NowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Reports the first paint of `window`, then, after `idleSeconds`, the CPU used meanwhile.
class TFirstPaint : public QObject {
public:
    TFirstPaint(QWidget *window, int idleSeconds) : m_idleSeconds(idleSeconds) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            std::printf("painted %lld\n", NowNs());
            std::fflush(stdout);
            watched->removeEventFilter(this);
            QTimer::singleShot(0, [this] {
                const double before = CpuSeconds();
                QTimer::singleShot(m_idleSeconds * 1000, [before] {
                    std::printf("idle-cpu-ms %.1f\n", (CpuSeconds() - before) * 1000.0);
                    QApplication::exit(0);
                });
            });
        }
        return false;
    }

private:
    int m_idleSeconds;
    bool m_seen = false;
};

int Child(const char *mode, int idleSeconds, int argc, char **argv)
{
    QApplication app(argc, argv);
    if (std::strcmp(mode, "bare") == 0) {
        QMainWindow window;
        window.setFixedSize(702, 549);
        TFirstPaint probe(&window, idleSeconds);
        window.show();
        return QApplication::exec();
    }
    QTemporaryDir dir; // the working copy goes to the current directory
    QDir::setCurrent(dir.path());
    AppFont::Install();
    TForm1 form1;
    TForm2 form2(form1.EntryList(), &form1);
    form1.SetDetailWindow(&form2);
    TFirstPaint probe(&form1, idleSeconds);
    form1.show();
    return QApplication::exec();
}

struct TSample {
    double startMs = 0;
    double idleCpuMs = 0;
    long peakKiB = 0;
};

TSample Run(const char *self, const char *mode, int idleSeconds)
{
    int out[2];
    if (pipe(out) != 0)
        std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string idle = std::to_string(idleSeconds);
    char *args[] = {const_cast<char *>(self), const_cast<char *>("--child"), const_cast<char *>(mode),
                    const_cast<char *>(idle.c_str()), nullptr};
    pid_t pid = 0;
    const long long started = NowNs();
    if (posix_spawn(&pid, self, &actions, nullptr, args, environ) != 0)
        std::abort();
    close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(n));
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    TSample sample;
    long long painted = 0;
    std::sscanf(text.c_str(), "painted %lld\nidle-cpu-ms %lf", &painted, &sample.idleCpuMs);
    sample.startMs = double(painted - started) / 1e6;
    sample.peakKiB = usage.ru_maxrss;
    return sample;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "--child") == 0)
        return Child(argv[2], std::atoi(argv[3]), argc, argv);
    if (!getenv("DISPLAY") && !getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const int idleSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;

    std::vector<double> app, bare;
    long appPeak = 0, barePeak = 0;
    for (int i = 0; i < runs; ++i) { // alternating, so drift hits both alike
        const TSample a = Run(argv[0], "app", 0);
        const TSample b = Run(argv[0], "bare", 0);
        app.push_back(a.startMs);
        bare.push_back(b.startMs);
        appPeak = std::max(appPeak, a.peakKiB);
        barePeak = std::max(barePeak, b.peakKiB);
    }
    std::printf("platform %s, %d runs each\n", getenv("DISPLAY") ? "xcb" : getenv("QT_QPA_PLATFORM"), runs);
    std::printf("  start to first paint: tarvolin %.1f ms, bare window %.1f ms, ratio %.2f\n", Median(app),
                Median(bare), Median(app) / Median(bare));
    std::printf("  peak memory: tarvolin %.1f MiB, bare window %.1f MiB, difference %.1f MiB\n",
                double(appPeak) / 1024.0, double(barePeak) / 1024.0, double(appPeak - barePeak) / 1024.0);
    const TSample idleApp = Run(argv[0], "app", idleSeconds);
    const TSample idleBare = Run(argv[0], "bare", idleSeconds);
    std::printf("  CPU in %d idle seconds: tarvolin %.1f ms, bare window %.1f ms\n", idleSeconds, idleApp.idleCpuMs,
                idleBare.idleCpuMs);
    return 0;
}
