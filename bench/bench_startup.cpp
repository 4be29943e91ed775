// Start-up cost of the program's main window beside a bare Qt main window of the
// same size, each in a fresh process: time from process start to the first
// painted main window, peak memory, and CPU used while idle with the window shown.
// Also, from process start to the window being shown with its working copy
// written, the program beside a bare window with the same frame (menu bar, three
// tabs, a two-panel status bar) that writes as many bytes when it is shown.
//   build/bench/bench_startup [runs] [idle-seconds]
// Uses the platform Qt picks (set DISPLAY for a real X server, or it falls back
// to QT_QPA_PLATFORM=offscreen).
#include "ApplicationBus.h"
#include "Form1.h"
#include "GlossaryStore.h"
#include "ScreenFit.h"
#include "SessionEnd.h"
#include "Startup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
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

// Reports when the first paint of `window` has been drawn and handed to the
// screen (the turn of the event loop after its paint event), then, after
// `idleSeconds`, the CPU used meanwhile.
class TFirstPaint : public QObject {
public:
    TFirstPaint(QWidget *window, int idleSeconds) : m_idleSeconds(idleSeconds) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            watched->removeEventFilter(this);
            QTimer::singleShot(0, [this] {
                std::printf("painted %lld\ncpu-ms %.1f\n", NowNs(), CpuSeconds() * 1000.0);
                std::fflush(stdout);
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

// A point on the way to the first paint, for the phase split.
void Mark(const char *phase)
{
    std::printf("mark %s %lld\n", phase, NowNs());
}

// The frame of the program's main window with nothing in it, writing a file of
// the working copy's size when first shown, as the program writes its own.
class TBareFrame : public QMainWindow {
public:
    TBareFrame()
    {
        QMenu *menu = menuBar()->addMenu(QStringLiteral("&Lehetőségek"));
        menu->addAction(QStringLiteral("&Kilépés"));
        auto *tabs = new QTabWidget;
        for (const char *caption : {"Lexikon", "Keresés", "Bemutatkozás"})
            tabs->addTab(new QWidget, QString::fromUtf8(caption));
        setCentralWidget(tabs);
        statusBar()->addWidget(new QLabel, 1);
        statusBar()->addPermanentWidget(new QLabel(QStringLiteral("2026. 12. 16. 10:00:00")));
        setFixedSize(702, 549 + menuBar()->sizeHint().height());
    }

    void setVisible(bool visible) override
    {
        if (visible && !m_written) {
            m_written = true;
            QFile file(QStringLiteral("Data.db"));
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(QByteArray(131072, '\0')) != 131072)
                std::abort();
        }
        QMainWindow::setVisible(visible);
    }

private:
    bool m_written = false;
};

int Child(const char *mode, int idleSeconds, int argc, char **argv)
{
    const bool program = std::strcmp(mode, "app") == 0;
    std::optional<TStartup> startup; // as the program's main() does it
    if (program)
        startup.emplace();
    QApplication app(argc, argv);
    Mark("application");
    if (std::strcmp(mode, "frame") == 0) {
        QTemporaryDir dir;
        QDir::setCurrent(dir.path());
        TBareFrame window;
        TFirstPaint probe(&window, idleSeconds);
        window.show();
        Mark("show");
        return QApplication::exec();
    }
    if (!program) {
        QMainWindow window;
        window.setFixedSize(702, 549);
        // One line of text: the least any window that shows words pays for fonts.
        if (std::strcmp(mode, "text") == 0)
            window.setCentralWidget(new QLabel(QStringLiteral("Tarvolin")));
        TFirstPaint probe(&window, idleSeconds);
        window.show();
        return QApplication::exec();
    }
    QTemporaryDir dir; // the working copy goes to the current directory
    QDir::setCurrent(dir.path());
    startup->Look();
    Mark("identity");
    startup->Fonts();
    TSessionEnd sessionEnd;
    Mark("fonts");
    TGlossaryStore store;
    TForm1 form1(store);
    TScreenFit::Follow(&form1);
    Mark("form1");
    // As main() has it, registering in the turn after the first paint; made before the
    // probe, whose filter then sees that paint first and reports it before the bus is asked.
    TApplicationBus applicationBus(form1);
    QObject::connect(&applicationBus, &TApplicationBus::registered, [] {
        std::printf("registered %lld\n", NowNs());
        std::fflush(stdout);
    });
    TFirstPaint probe(&form1, idleSeconds);
    form1.show();
    Mark("show");
    return QApplication::exec();
}

struct TSample {
    double startMs = 0;
    double idleCpuMs = 0;
    double cpuMs = 0;        // by all threads, up to the first paint
    double registeredMs = 0; // until the application's name is on the bus; 0 when it never was
    long peakKiB = 0;
    std::vector<std::pair<std::string, double>> marks; // phase, ms since process start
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
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "mark") {
            std::string phase;
            long long at = 0;
            words >> phase >> at;
            sample.marks.emplace_back(phase, double(at - started) / 1e6);
        } else if (key == "painted") {
            long long at = 0;
            words >> at;
            sample.startMs = double(at - started) / 1e6;
        } else if (key == "registered") {
            long long at = 0;
            words >> at;
            sample.registeredMs = double(at - started) / 1e6;
        } else if (key == "cpu-ms") {
            words >> sample.cpuMs;
        } else if (key == "idle-cpu-ms") {
            words >> sample.idleCpuMs;
        }
    }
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

    // Three kinds, run in turn so that drift hits all alike: the program, a bare
    // main window, and the same window showing one line of text.
    struct TKind {
        TKind(const char *childMode, const char *name) : mode(childMode), label(name) {}
        const char *mode;
        const char *label;
        std::vector<double> startMs;
        std::vector<double> cpuMs;
        std::vector<double> registeredMs; // from the first paint
        long peakKiB = 0;
        std::vector<std::string> phaseNames;
        std::vector<std::vector<double>> phases; // per phase, the ms it took in each run
    };
    std::vector<TKind> kinds = {
        {"app", "tarvolin"}, {"bare", "bare window"}, {"text", "window with text"}, {"frame", "bare frame"}};
    for (int i = 0; i < runs; ++i)
        for (TKind &kind : kinds) {
            const TSample sample = Run(argv[0], kind.mode, 0);
            kind.startMs.push_back(sample.startMs);
            kind.cpuMs.push_back(sample.cpuMs);
            if (sample.registeredMs > 0)
                kind.registeredMs.push_back(sample.registeredMs - sample.startMs);
            kind.peakKiB = std::max(kind.peakKiB, sample.peakKiB);
            double previous = 0;
            for (std::size_t m = 0; m <= sample.marks.size(); ++m) {
                const bool last = m == sample.marks.size();
                const double at = last ? sample.startMs : sample.marks[m].second;
                if (kind.phases.size() <= m) {
                    kind.phases.emplace_back();
                    kind.phaseNames.push_back(last ? "paint" : sample.marks[m].first);
                }
                kind.phases[m].push_back(at - previous);
                previous = at;
            }
        }

    std::printf("platform %s, %d runs each, medians\n", getenv("DISPLAY") ? "xcb" : getenv("QT_QPA_PLATFORM"), runs);
    const TKind &app = kinds[0];
    for (const TKind &kind : kinds) {
        std::printf("  %-16s first paint %6.1f ms", kind.label, Median(kind.startMs));
        if (&kind != &app)
            std::printf(" (tarvolin %.2fx)", Median(app.startMs) / Median(kind.startMs));
        std::printf(", CPU %.1f ms, peak memory %.1f MiB", Median(kind.cpuMs), double(kind.peakKiB) / 1024.0);
        if (&kind != &app)
            std::printf(" (tarvolin +%.1f MiB)", double(app.peakKiB - kind.peakKiB) / 1024.0);
        std::printf("\n    phases:");
        for (std::size_t m = 0; m < kind.phases.size(); ++m)
            std::printf(" %s %.1f", kind.phaseNames[m].c_str(), Median(kind.phases[m]));
        std::printf("\n");
    }
    // Until shown with the working copy written: the end of the "show" phase.
    const auto shownMs = [](const TKind &kind) {
        std::vector<double> totals(kind.phases.front().size(), 0.0);
        for (std::size_t m = 0; m < kind.phases.size() && kind.phaseNames[m] != "paint"; ++m)
            for (std::size_t run = 0; run < totals.size(); ++run)
                totals[run] += kind.phases[m][run];
        return Median(totals);
    };
    const TKind &frame = kinds.back();
    std::printf("  shown, working copy written: tarvolin %.1f ms, bare frame %.1f ms (tarvolin %.2fx, +%.1f MiB)\n",
                shownMs(app), shownMs(frame), shownMs(app) / shownMs(frame),
                double(app.peakKiB - frame.peakKiB) / 1024.0);
    if (app.registeredMs.empty())
        std::printf("  on the session bus: never (no bus, or the name held by another run)\n");
    else
        std::printf("  on the session bus as the application: %.1f ms after the first paint (%zu of %d runs)\n",
                    Median(app.registeredMs), app.registeredMs.size(), runs);
    const TSample idleApp = Run(argv[0], "app", idleSeconds);
    const TSample idleBare = Run(argv[0], "bare", idleSeconds);
    std::printf("  CPU in %d idle seconds: tarvolin %.1f ms, bare window %.1f ms\n", idleSeconds, idleApp.idleCpuMs,
                idleBare.idleCpuMs);
    return 0;
}
