// SPDX-License-Identifier: GPL-3.0-or-later
// Times the look-up from outside the window: `tarvolin-lookup cpu` beside a bare
// program doing the same look-up with the SQLite C API (each a fresh process), and
// the search provider on a session bus of its own, both from D-Bus activation to
// its first answer and warm.
//   bench_lookup [repetitions]
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Measures two things and prints medians: whole runs of three command-line programs, taken in
// turn, and calls to the search provider over D-Bus. For the second part it writes a service file
// and a bus configuration into a temporary directory, starts a private dbus-daemon on them and
// connects to the address the daemon prints. Cold samples stop the provider before each call so
// that the bus must start it again; warm samples then use the instance left running by the last
// cold one. A run or call that fails ends the benchmark with exit code 1.
extern char **environ;

namespace {

// Sorts its own copy, so the caller's samples keep their order. An even count takes the upper of
// the two middle values: of 30 samples, the sixteenth smallest. The list must not be empty, which
// the minimum repetition counts in main() ensure.
double Median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// Wall time of one run of the program, its output and its messages to /dev/null.
double RunMs(const char *program, const char *word)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char *args[] = {const_cast<char *>(program), const_cast<char *>(word), nullptr};
    // Started after the file actions are prepared and read before they are destroyed, so only the
    // spawn, the run and the reaping are timed.
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    int status = -1;
    // posix_spawn does not search PATH, so the program must be given as a path. A run that exits
    // with an error stops everything, because its time would otherwise enter the median as if the
    // work had been done.
    if (posix_spawn(&pid, program, &actions, nullptr, args, environ) != 0 || waitpid(pid, &status, 0) != pid
        || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s %s failed\n", program, word);
        std::exit(1);
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    posix_spawn_file_actions_destroy(&actions);
    return ms;
}

const QString kName = QStringLiteral(TARVOLIN_SEARCH_BUS_NAME);

QDBusMessage InitialResultSet(const QString &word)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kName, QStringLiteral(TARVOLIN_SEARCH_OBJECT_PATH),
                                                       QStringLiteral("org.gnome.Shell.SearchProvider2"),
                                                       QStringLiteral("GetInitialResultSet"));
    // The method takes an array of search terms, so even a single word travels as a list.
    call << QStringList{word};
    return call;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // An argument that is not a number reads as 0 and so becomes 3.
    const int repetitions = argc > 1 ? std::max(3, std::atoi(argv[1])) : 30;

    std::vector<double> lookup;
    std::vector<double> bare;
    std::vector<double> floor;
    // All three into the page cache first, then in turn, so that a busy moment hits each alike.
    RunMs(TARVOLIN_LOOKUP, "cpu");
    RunMs(TARVOLIN_LOOKUP_BARE, "cpu");
    RunMs(TARVOLIN_LOOKUP_QTFLOOR, "cpu");
    for (int i = 0; i < repetitions; ++i) {
        lookup.push_back(RunMs(TARVOLIN_LOOKUP, "cpu"));
        bare.push_back(RunMs(TARVOLIN_LOOKUP_BARE, "cpu"));
        floor.push_back(RunMs(TARVOLIN_LOOKUP_QTFLOOR, "cpu"));
    }
    std::printf("tarvolin-lookup cpu          %7.2f ms (median of %d runs)\n", Median(lookup), repetitions);
    std::printf("bare SQLite C API look-up    %7.2f ms\n", Median(bare));
    // This divides one median by the other; it is not the median of the ratios of paired runs.
    std::printf("ratio                        %7.2f (target at most 1.5)\n", Median(lookup) / Median(bare));
    std::printf("QtCore program, no look-up   %7.2f ms (ratio to bare %.2f)\n\n", Median(floor),
                Median(floor) / Median(bare));

    // A session bus of our own that starts the provider of this build by name.
    QTemporaryDir dir;
    QFile service(dir.filePath(kName + QStringLiteral(".service")));
    QFile config(dir.filePath(QStringLiteral("session.conf")));
    if (!service.open(QIODevice::WriteOnly) || !config.open(QIODevice::WriteOnly))
        return 1;
    // Exec is what lets the daemon launch the provider when a call is addressed to the name and
    // nobody owns it.
    service.write("[D-BUS Service]\nName=" + kName.toUtf8() + "\nExec=" TARVOLIN_SEARCH_PROVIDER "\n");
    // Both files are closed, and so flushed, before the daemon starts and reads them.
    service.close();
    config.write("<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
                 "<servicedir>"
                 + QFile::encodeName(dir.path())
                 + "</servicedir><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>");
    config.close();
    QProcess daemon;
    // With --nofork the daemon stays the direct child that terminate() reaches at the end; its
    // address comes on standard output, where readLine() picks it up.
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                                                 QStringLiteral("--config-file=") + config.fileName()});
    if (!daemon.waitForReadyRead(5000)) {
        std::fprintf(stderr, "dbus-daemon did not start\n");
        return 1;
    }
    // The line ends in a newline that is not part of the address.
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("bench"));
    // When nobody owns the name, as before the first sample, there is no process to signal and the
    // loop ends at once. Otherwise it polls until the name is released, as a call sent earlier
    // could still reach the old process instead of starting a new one.
    const auto stopProvider = [&bus] {
        const QDBusReply<uint> pid = bus.interface()->servicePid(kName);
        if (pid.isValid())
            ::kill(pid_t(pid.value()), SIGTERM);
        while (bus.interface()->isServiceRegistered(kName).value())
            QThread::msleep(1);
    };

    std::vector<double> cold;
    for (int i = 0; i < repetitions; ++i) {
        // Outside the timed span, so the cost of stopping is not counted.
        stopProvider();
        QElapsedTimer timer;
        timer.start();
        const QDBusMessage reply = bus.call(InitialResultSet(QStringLiteral("cpu")));
        cold.push_back(double(timer.nsecsElapsed()) / 1e6);
        // The look-up of 'cpu' must return exactly 20 results, so a change in the glossary or in
        // the provider's limit on results has to be followed here.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().value(0).toStringList().size() != 20) {
            std::fprintf(stderr, "no answer: %s\n", qPrintable(reply.errorMessage()));
            return 1;
        }
    }
    std::vector<double> warm;
    const QStringList words{QStringLiteral("cpu"), QStringLiteral("tűzfal"), QStringLiteral("hálózat"),
                            QStringLiteral("a")};
    for (const QString &word : words) {
        warm.clear();
        // Warm calls are repeated at least 200 times: the default of 30 still gives 200, and 500
        // gives 500.
        for (int i = 0; i < std::max(repetitions, 200); ++i) {
            QElapsedTimer timer;
            timer.start();
            const QDBusMessage reply = bus.call(InitialResultSet(word));
            warm.push_back(double(timer.nsecsElapsed()) / 1e6);
            if (reply.type() != QDBusMessage::ReplyMessage)
                return 1;
        }
        // The empty string padded to a computed width lines up the columns. The size counts UTF-16
        // units, not bytes, so 'tűzfal' counts 6 and gets 6 spaces, 'cpu' gets 9.
        std::printf("GetInitialResultSet ['%s'] warm %*s %6.3f ms (median of %zu; target under 5)\n", qPrintable(word),
                    int(12 - word.size()), "", Median(warm), warm.size());
    }
    std::printf("activation to first answer   %7.2f ms (median of %d; target under 150)\n", Median(cold), repetitions);
    // The provider goes first, since finding its process id needs the bus to be running.
    stopProvider();
    daemon.terminate();
    daemon.waitForFinished();
    return 0;
}
