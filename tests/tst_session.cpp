// The end of the program from outside: SIGTERM, SIGHUP and SIGINT, the
// session manager's commit at logout and the platform's quit request all end
// it without the exit question, with exit code 0 and the working copy deleted,
// whatever window is open - first on the real executable, then in-process.
// The real executable also runs under injected faults (support/FaultShim.cpp):
// whatever fails, it leaves nothing of its own behind and nothing of the user's changed.
#include "AppFont.h"
#include "Dialogs.h"
#include "Form1.h"
#include "Form2.h"
#include "GlossaryStore.h"
#include "SessionEnd.h"
#include "support/ScratchDirectory.h"
#include "support/TestGlossary.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QSessionManager>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Every message box that opens, as it opens; each stays on screen, unanswered.
class TBoxWatcher {
public:
    TBoxWatcher()
    {
        m_script.onScreen = true;
        m_script.onBox = [this](const QMessageBox &box) { texts << box.text(); };
    }

    QStringList texts;

private:
    Dialogs::TBoxScript m_script;
};

// The real program, started in `directory` as from a desktop, with `extra` in
// its environment and at most `fileSizeLimit` bytes to a file (0: no limit).
std::unique_ptr<QProcess> StartProgram(const QString &directory, const QProcessEnvironment &extra = {},
                                       rlim_t fileSizeLimit = 0)
{
    auto program = std::make_unique<QProcess>();
    program->setWorkingDirectory(directory);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(extra);
    program->setProcessEnvironment(env);
    // Whoever runs this test may have SIGINT or SIGHUP ignored, which the program rightly keeps.
    program->setChildProcessModifier([fileSizeLimit] {
        ::signal(SIGTERM, SIG_DFL);
        ::signal(SIGHUP, SIG_DFL);
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGPIPE, SIG_DFL);
        ::signal(SIGXFSZ, SIG_DFL);
        if (fileSizeLimit > 0) {
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
    });
    program->start(QStringLiteral(TARVOLIN_EXE), {});
    if (!program->waitForStarted()) {
        qWarning() << program->errorString();
        return nullptr;
    }
    return program;
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray OneByteOff(QByteArray bytes)
{
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 1);
    return bytes;
}

QStringList DataFiles(const QString &directory)
{
    QStringList names = QDir(directory).entryList({u"Data*.db"_s}, QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

// One start of the real program under the fault shim, and how it ends.
struct TRun {
    enum TEnd {
        kFailsToStart, // the start-up message, answered; exit 1
        kSignal,       // SIGTERM once the working copy is whole; exit 0
        kSignalHung,   // SIGTERM while the shim blocks the user-interface thread; exit 0
        kTwoSignalsHung,
    };
    TRun(QByteArray fault_ = {}, rlim_t fileSizeLimit_ = 0, TEnd end_ = kSignal,
         QString message_ = StoreMessages::kWrite, QString says_ = {})
        : fault(std::move(fault_)), fileSizeLimit(fileSizeLimit_), end(end_), message(std::move(message_)),
          says(std::move(says_))
    {
    }
    QByteArray fault; // TARVOLIN_FAULT for the shim
    rlim_t fileSizeLimit;
    TEnd end;
    // The start-up message of a failed start; what the program writes to its
    // standard error ("%1" the directory), if anything.
    QString message;
    QString says;
};

// What stands in the directory before the runs.
enum class TPlanted {
    kUserFiles, // notes.txt and a Data-3.db one byte off the glossary
    kPartials,  // those, and copies killed runs left half-written: two to go, one one byte off
    kSmallDisk, // notes.txt on a tmpfs of 64 KiB
};

QByteArray Fault(const char *function, int size, int nth, int error)
{
    return QByteArray(function) + ':' + QByteArray::number(size) + ':' + QByteArray::number(nth) + ':'
           + QByteArray::number(error);
}

} // namespace

Q_DECLARE_METATYPE(TRun)
Q_DECLARE_METATYPE(TPlanted)

class TestSession : public QObject {
    Q_OBJECT

private:
    std::optional<TScratchDirectory> m_dir;
    QByteArray m_fixture;

private Q_SLOTS:
    void initTestCase()
    {
        AppFont::Install();
        m_fixture = TTestDatabase(NumberedRows(8)).Bytes();
        QVERIFY(!m_fixture.isEmpty());
    }

    void init()
    {
        m_dir.emplace();
        QVERIFY(m_dir->IsCurrent());
    }

    void cleanup() { m_dir.reset(); }

    void realProgramEndsOnSignal_data()
    {
        QTest::addColumn<QList<int>>("signals");
        QTest::newRow("SIGTERM") << QList<int>{SIGTERM};
        QTest::newRow("SIGHUP") << QList<int>{SIGHUP};
        QTest::newRow("SIGINT") << QList<int>{SIGINT};
        // A reader gone from the program's pipe changes nothing.
        QTest::newRow("SIGPIPE, then SIGTERM") << QList<int>{SIGPIPE, SIGTERM};
    }

    void realProgramEndsOnSignal()
    {
        QFETCH(QList<int>, signals);
        std::unique_ptr<QProcess> program = StartProgram(m_dir->path());
        QVERIFY(program);
        const QString workingCopy = m_dir->filePath(u"Data.db"_s);
        // The working copy stands once the window is being shown, the handlers long installed.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(workingCopy).size() == 131072, 30000);
        for (const int signal : signals)
            QCOMPARE(::kill(pid_t(program->processId()), signal), 0);

        QVERIFY2(program->waitForFinished(30000), "the program did not end");
        QCOMPARE(program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(program->exitCode(), 0);
        QVERIFY(!QFileInfo::exists(workingCopy));
    }

    void realProgramUnderInjectedFaults_data()
    {
        QTest::addColumn<TPlanted>("planted");
        QTest::addColumn<QList<TRun>>("runs");
        const QByteArray copyWrite = Fault("write", 131072, 1, ENOSPC);
        const QByteArray copyHangs = "write:131072:1:hang";
        // Kills with SIGXFSZ unless ignored; then the write fails with EFBIG.
        QTest::newRow("file-size limit, then a normal start")
            << TPlanted::kUserFiles << QList<TRun>{{{}, 51200, TRun::kFailsToStart}, {}};
        QTest::newRow("write fails (ENOSPC) three starts in a row, then a normal start")
            << TPlanted::kUserFiles
            << QList<TRun>{{copyWrite, 0, TRun::kFailsToStart},
                           {copyWrite, 0, TRun::kFailsToStart},
                           {copyWrite, 0, TRun::kFailsToStart},
                           {}};
        QTest::newRow("full small tmpfs") << TPlanted::kSmallDisk << QList<TRun>{{{}, 0, TRun::kFailsToStart}};
        QTest::newRow("socketpair fails, then SIGTERM")
            << TPlanted::kUserFiles << QList<TRun>{{Fault("socketpair", 0, 1, EMFILE), 0, TRun::kSignal}};
        QTest::newRow("the handler's write interrupted (EINTR), then SIGTERM")
            << TPlanted::kUserFiles << QList<TRun>{{Fault("write", 1, 1, EINTR), 0, TRun::kSignal}};
        QTest::newRow("the handler's write fails (EIO), then SIGTERM")
            << TPlanted::kUserFiles << QList<TRun>{{Fault("write", 1, 1, EIO), 0, TRun::kSignal}};
        QTest::newRow("unlink interrupted (EINTR), then SIGTERM")
            << TPlanted::kUserFiles << QList<TRun>{{Fault("unlinkat", 0, 1, EINTR), 0, TRun::kSignal}};
        QTest::newRow("user-interface thread blocked, then SIGTERM")
            << TPlanted::kUserFiles << QList<TRun>{{copyHangs, 0, TRun::kSignalHung}};
        QTest::newRow("user-interface thread blocked, then SIGTERM and SIGINT")
            << TPlanted::kUserFiles << QList<TRun>{{copyHangs, 0, TRun::kTwoSignalsHung}};
        QTest::newRow("partial copies of 0 and 51,200 bytes reclaimed, a one-byte-off prefix stays")
            << TPlanted::kPartials << QList<TRun>{{}};

        // The calls on the copy, counted in a start among the planted files: fstatat
        // 1 looks at Data-3.db, 2 at the new copy once locked, 3 checks it before the
        // engine opens it, 4 at the end; fstat 1 is Data-3.db's, 2 the new copy's own,
        // the later ones the engine's; pread of 100 bytes is the engine's first read.
        const auto failedStart = [](const QByteArray &fault, const QString &message) {
            return TRun(fault, 0, TRun::kFailsToStart, message);
        };
        QTest::newRow("the copy's check interrupted once (EINTR), then SIGTERM")
            << TPlanted::kUserFiles << QList<TRun>{{Fault("fstatat", 0, 3, EINTR), 0, TRun::kSignal}};
        QTest::newRow("the copy's check fails (EIO): nothing left")
            << TPlanted::kUserFiles << QList<TRun>{failedStart(Fault("fstatat", 0, 3, EIO), StoreMessages::kMissing)};
        QTest::newRow("the engine's first read fails (EIO): nothing left")
            << TPlanted::kUserFiles << QList<TRun>{failedStart(Fault("pread", 100, 1, EIO), StoreMessages::kConnect)};
        QTest::newRow("the engine's stat fails (EIO): it opens the copy all the same, then SIGTERM")
            << TPlanted::kUserFiles << QList<TRun>{{Fault("stat", 0, 1, EIO), 0, TRun::kSignal}};
        QTest::newRow("the engine's fstat fails (EIO): nothing left")
            << TPlanted::kUserFiles << QList<TRun>{failedStart(Fault("fstat", 0, 3, EIO), StoreMessages::kConnect)};
        QTest::newRow("the engine's lock fails (EIO): nothing left")
            << TPlanted::kUserFiles << QList<TRun>{failedStart(Fault("fcntl", 0, 1, EIO), StoreMessages::kConnect)};
        // Without its identity the new copy cannot be told from a file put in its
        // place: it stays, empty and unlocked, and the next start takes it away.
        QTest::newRow("the new copy's own fstat fails (EIO), then a normal start")
            << TPlanted::kUserFiles << QList<TRun>{failedStart(Fault("fstat", 0, 2, EIO), StoreMessages::kWrite), {}};
        // A copy that cannot be deleted at the end is named; as a whole glossary no
        // live run holds, the next start takes it away.
        const QString stays = u"tarvolin: "_s + StoreMessages::kStays + u" %1/Data.db"_s;
        const TRun deleteFails(Fault("unlinkat", 0, 1, EIO), 0, TRun::kSignal, {}, stays);
        const TRun checkFails(Fault("fstatat", 0, 4, EIO), 0, TRun::kSignal, {}, stays);
        QTest::newRow("deleting the copy at the end fails (EIO), then a normal start")
            << TPlanted::kUserFiles << QList<TRun>{deleteFails, {}};
        QTest::newRow("the copy's check at the end fails (EIO), then a normal start")
            << TPlanted::kUserFiles << QList<TRun>{checkFails, {}};
    }

    void realProgramUnderInjectedFaults()
    {
        QFETCH(TPlanted, planted);
        QFETCH(QList<TRun>, runs);
        const std::optional<QByteArray> glossary = EmbeddedGlossary();
        QVERIFY(glossary && glossary->size() == 131072);

        QString directory = m_dir->path();
        bool mounted = false;
        const auto unmount = qScopeGuard([&] {
            if (mounted)
                ::umount2(QFile::encodeName(directory).constData(), MNT_DETACH);
        });
        if (planted == TPlanted::kSmallDisk) {
            directory = m_dir->filePath(u"small"_s);
            QVERIFY(QDir().mkdir(directory));
            if (::mount("tmpfs", QFile::encodeName(directory).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                        "size=64k,mode=0700")
                != 0)
                QSKIP(qPrintable(u"No tmpfs can be mounted here (%1)"_s.arg(QString::fromLocal8Bit(strerror(errno)))));
            mounted = true;
        }
        QMap<QString, QByteArray> kept{{u"notes.txt"_s, "my own notes\n"}};
        QMap<QString, QByteArray> plant;
        if (planted != TPlanted::kSmallDisk)
            kept.insert(u"Data-3.db"_s, OneByteOff(*glossary));
        if (planted == TPlanted::kPartials) {
            kept.insert(u"Data-2.db"_s, OneByteOff(glossary->first(51200)));
            plant.insert(u"Data.db"_s, {});
            plant.insert(u"Data-1.db"_s, glossary->first(51200));
        }
        plant.insert(kept);
        for (auto it = plant.cbegin(); it != plant.cend(); ++it) {
            QFile file(QDir(directory).filePath(it.key()));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(*it) == it->size());
        }

        // The run's own copy, whole: one it holds open, not one an earlier run left.
        const auto wholeCopyStands = [&](pid_t pid) {
            const QString descriptors = u"/proc/%1/fd"_s.arg(pid);
            for (const QString &fd :
                 QDir(descriptors).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
                const QByteArray link = QFile::encodeName(descriptors + u'/' + fd);
                char target[4096];
                const ssize_t length = ::readlink(link.constData(), target, sizeof target);
                const QByteArray name = length > 0 ? QByteArray(target, length).split('/').last() : QByteArray();
                if (name.startsWith("Data") && name.endsWith(".db") && ReadFile(QFile::decodeName(link)) == *glossary)
                    return true;
            }
            return false;
        };
        QStringList outcomes, expected;
        for (qsizetype i = 0; i < runs.size(); ++i) {
            const TRun &run = runs[i];
            const QString log = m_dir->filePath(u"shim-%1.log"_s.arg(i));
            QProcessEnvironment extra;
            extra.insert(u"LD_PRELOAD"_s, QStringLiteral(TARVOLIN_FAULT_SHIM));
            extra.insert(u"TARVOLIN_SHIM_LOG"_s, log);
            extra.insert(u"TARVOLIN_FAULT"_s, QString::fromLatin1(run.fault));
#ifdef TARVOLIN_SANITIZED
            // The shim comes before the sanitizer's runtime, whose write it hands the call on to.
            extra.insert(u"ASAN_OPTIONS"_s, qEnvironmentVariable("ASAN_OPTIONS") + u":verify_asan_link_order=0"_s);
#endif
            std::unique_ptr<QProcess> program = StartProgram(directory, extra, run.fileSizeLimit);
            QVERIFY(program);
            const auto pid = pid_t(program->processId());
            if (run.end == TRun::kSignal) {
                QTRY_VERIFY_WITH_TIMEOUT(wholeCopyStands(pid), 30000);
                QCOMPARE(::kill(pid, SIGTERM), 0);
            } else if (run.end != TRun::kFailsToStart) {
                QTRY_VERIFY_WITH_TIMEOUT(ReadFile(log).contains("hang"), 30000);
                QCOMPARE(::kill(pid, SIGTERM), 0);
                if (run.end == TRun::kTwoSignalsHung)
                    QCOMPARE(::kill(pid, SIGINT), 0);
            }
            QString outcome;
            if (!program->waitForFinished(30000)) {
                outcome = u"still running"_s;
                program->kill();
                program->waitForFinished(30000);
            } else if (program->exitStatus() == QProcess::CrashExit) {
                outcome = u"signal %1"_s.arg(program->exitCode());
            } else {
                outcome = u"exit %1"_s.arg(program->exitCode());
            }
            for (const QByteArray &line : ReadFile(log).split('\n'))
                if (line.startsWith("box "))
                    outcome += u", "_s + QString::fromUtf8(line);
            for (const QByteArray &line : program->readAllStandardError().split('\n'))
                if (line.startsWith("tarvolin"))
                    outcome += u", says "_s + QFile::decodeName(line);
            outcomes << outcome;
            expected << (run.end == TRun::kFailsToStart ? u"exit 1, box "_s + run.message : u"exit 0"_s)
                            + (run.says.isEmpty() ? QString() : u", says "_s + run.says.arg(directory));
        }
        // How each run ended, then what stands under the program's names: the user's files alone.
        QStringList left, keptCopies;
        for (const QString &name : DataFiles(directory))
            left << u"%1 (%2 bytes)"_s.arg(name).arg(QFileInfo(QDir(directory).filePath(name)).size());
        for (auto it = kept.cbegin(); it != kept.cend(); ++it)
            if (it.key().startsWith(u"Data"_s))
                keptCopies << u"%1 (%2 bytes)"_s.arg(it.key()).arg(it->size());
        const QString actual = outcomes.join(u"; "_s) + u" | left: "_s + left.join(u", "_s);
        QCOMPARE(actual, expected.join(u"; "_s) + u" | left: "_s + keptCopies.join(u", "_s));
        for (auto it = kept.cbegin(); it != kept.cend(); ++it)
            QVERIFY2(ReadFile(QDir(directory).filePath(it.key())) == *it, qPrintable(it.key()));
    }

    // Without a display the platform plugin cannot start: one line that says so,
    // exit code 1 as for any failed start, and nothing written.
    void realProgramWithoutDisplay_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("display");
        QTest::newRow("no display at all") << QString() << QString();
        QTest::newRow("a display no server answers on") << u"xcb"_s << u":4095"_s;
    }

    void realProgramWithoutDisplay()
    {
        QFETCH(QString, platform);
        QFETCH(QString, display);
        QProcess program;
        program.setWorkingDirectory(m_dir->path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &name : {u"QT_QPA_PLATFORM"_s, u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"WAYLAND_SOCKET"_s})
            env.remove(name);
        if (!platform.isEmpty())
            env.insert(u"QT_QPA_PLATFORM"_s, platform);
        if (!display.isEmpty())
            env.insert(u"DISPLAY"_s, display);
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(TARVOLIN_EXE), {});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        const QString said = QString::fromLocal8Bit(program.readAllStandardError());
        QStringList lines = said.split(u'\n', Qt::SkipEmptyParts);
        lines.removeIf(
            [](const QString &line) { return line.startsWith(u"QStandardPaths:"_s); }); // the runtime dir unset
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(u"tarvolin: nincs képernyő"_s), qPrintable(said));
        QCOMPARE(DataFiles(m_dir->path()), QStringList{});
    }

    // Nothing on the first screen is a picture read from a file: reading the first
    // one would have Qt load every image-format plugin while the window is built.
    void realProgramLoadsNoImagePluginToStart()
    {
        std::unique_ptr<QProcess> program = StartProgram(m_dir->path());
        QVERIFY(program);
        // The copy is written as the window is shown, so the window is built by then.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(m_dir->filePath(u"Data.db"_s)).size() == 131072, 30000);
        QFile maps(u"/proc/%1/maps"_s.arg(program->processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY(mapped.contains("libQt6Gui")); // the right process, and readable
        QVERIFY2(!mapped.contains("/imageformats/"), mapped.constData());
        QCOMPARE(::kill(pid_t(program->processId()), SIGTERM), 0);
        QVERIFY(program->waitForFinished(30000));
    }

    // Runs killed outright leave their copies; the next start takes them away,
    // but never a live run's copy or a Data.db that is not the glossary as shipped.
    void copiesOfKilledRunsDoNotPileUp()
    {
        const QString userFile = m_dir->filePath(u"Data.db"_s);
        {
            QFile file(userFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("my own notes");
        }
        const auto copies = [this] {
            QStringList names = QDir(m_dir->path()).entryList({u"Data-*.db"_s}, QDir::Files);
            names.sort();
            return names;
        };
        std::vector<std::unique_ptr<QProcess>> killed;
        for (int i = 0; i < 5; ++i) {
            killed.push_back(StartProgram(m_dir->path()));
            QVERIFY(killed.back());
        }
        const QStringList five{u"Data-1.db"_s, u"Data-2.db"_s, u"Data-3.db"_s, u"Data-4.db"_s, u"Data-5.db"_s};
        QTRY_COMPARE_WITH_TIMEOUT(copies(), five, 60000);
        for (const QString &name : five)
            QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(m_dir->filePath(name)).size(), 131072, 30000);
        for (const auto &program : killed) {
            program->kill();
            QVERIFY(program->waitForFinished(30000));
        }
        QCOMPARE(copies(), five); // what a power cut leaves

        std::unique_ptr<QProcess> live = StartProgram(m_dir->path());
        QVERIFY(live);
        QTRY_COMPARE_WITH_TIMEOUT(copies(), QStringList{u"Data-1.db"_s}, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(m_dir->filePath(u"Data-1.db"_s)).size(), 131072, 30000);

        std::unique_ptr<QProcess> clean = StartProgram(m_dir->path());
        QVERIFY(clean);
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(m_dir->filePath(u"Data-2.db"_s)).size(), 131072, 30000);
        QCOMPARE(::kill(pid_t(clean->processId()), SIGTERM), 0);
        QVERIFY(clean->waitForFinished(30000));
        QCOMPARE(clean->exitCode(), 0);
        QCOMPARE(copies(), QStringList{u"Data-1.db"_s}); // the live run's stays

        QCOMPARE(::kill(pid_t(live->processId()), SIGTERM), 0);
        QVERIFY(live->waitForFinished(30000));
        QCOMPARE(live->exitCode(), 0);
        QVERIFY(copies().isEmpty());
        QFile user(userFile);
        QVERIFY(user.open(QIODevice::ReadOnly));
        QCOMPARE(user.readAll(), QByteArray("my own notes"));
    }

    void endsWithoutTheQuestion_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("open"); // what is open when the end comes
        for (const char *way : {"SIGTERM", "commit", "save state", "quit"})
            for (const char *open : {"nothing", "exit question", "detail window"})
                QTest::addRow("%s, %s open", way, open) << QString::fromLatin1(way) << QString::fromLatin1(open);
    }

    void endsWithoutTheQuestion()
    {
        QFETCH(QString, way);
        QFETCH(QString, open);
        const QByteArray bytes = m_fixture;
        TGlossaryStore store([bytes] { return std::optional<QByteArray>(bytes); });
        TForm1 form1(store);
        TForm2 form2(form1.EntryList(), &form1);
        form1.SetDetailWindow(&form2);
        TSessionEnd sessionEnd;
        QVERIFY(sessionEnd.WatchesSignals());
        connect(&sessionEnd, &TSessionEnd::Requested, &form1, &TForm1::EndSession);
        form1.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form1));
        const QString workingCopy = form1.Store().WorkingCopyPath();
        QVERIFY(QFileInfo::exists(workingCopy));

        auto *manager = qApp->findChild<QSessionManager *>();
        QSessionManager::RestartHint hint = QSessionManager::RestartIfRunning;
        const auto end = [&] {
            if (way == u"SIGTERM") {
                ::raise(SIGTERM);
            } else if (way == u"quit") {
                QEvent quit(QEvent::Quit);
                QCoreApplication::sendEvent(qApp, &quit);
            } else if (manager) {
                manager->setRestartHint(QSessionManager::RestartIfRunning);
                if (way == u"commit")
                    Q_EMIT qApp->commitDataRequest(*manager);
                else
                    Q_EMIT qApp->saveStateRequest(*manager);
                hint = manager->restartHint();
            }
        };

        TBoxWatcher boxes;
        QTimer::singleShot(0, &form1, [&] {
            if (open == u"exit question")
                form1.findChild<QAction *>(u"Kilps1"_s)->trigger(); // stays in the box until the end
            else if (open == u"detail window")
                form2.exec();
        });
        // The end comes once the window it waits for is up.
        QTimer trigger;
        connect(&trigger, &QTimer::timeout, [&] {
            const bool ready = open == u"nothing" || (open == u"exit question" && !boxes.texts.isEmpty())
                               || (open == u"detail window" && form2.isVisible());
            if (ready) {
                trigger.stop();
                end();
            }
        });
        trigger.start(10);
        QTimer watchdog; // only against a hang
        connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        watchdog.start(30000);
        const int rc = QCoreApplication::exec();
        watchdog.stop();

        if (way != u"SIGTERM" && way != u"quit")
            QVERIFY2(manager, "no session manager object");
        QCOMPARE(rc, 0);
        QVERIFY(form1.Terminated());
        QCOMPARE(boxes.texts.size(), open == u"exit question" ? 1 : 0); // only the one that was open
        QVERIFY(!QFileInfo::exists(workingCopy));
        QVERIFY(!form1.EntryList().Active());
        if (way == u"commit" || way == u"save state")
            QCOMPARE(hint, QSessionManager::RestartNever); // it keeps nothing to restore
        form2.hide();
        form1.hide();
    }

    // A signal that whoever started the program ignores stays ignored, and the
    // handlers before the watcher come back after it.
    void ignoredSignalsStayIgnored()
    {
        struct sigaction before {};
        QCOMPARE(::sigaction(SIGTERM, nullptr, &before), 0);
        const auto previous = ::signal(SIGHUP, SIG_IGN);
        {
            TSessionEnd sessionEnd;
            struct sigaction now {};
            QCOMPARE(::sigaction(SIGHUP, nullptr, &now), 0);
            QVERIFY(now.sa_handler == SIG_IGN);
            QCOMPARE(::sigaction(SIGTERM, nullptr, &now), 0);
            QVERIFY(now.sa_handler != before.sa_handler && now.sa_handler != SIG_IGN);
        }
        struct sigaction after {};
        QCOMPARE(::sigaction(SIGTERM, nullptr, &after), 0);
        QVERIFY(after.sa_handler == before.sa_handler);
        ::signal(SIGHUP, previous);
    }
};

QTEST_MAIN(TestSession)
#include "tst_session.moc"
