// The end of the program from outside: SIGTERM, SIGHUP and SIGINT, the
// session manager's commit at logout and the platform's quit request all end
// it without the exit question, with exit code 0 and the working copy deleted,
// whatever window is open - first on the real executable, then in-process.
#include "AppFont.h"
#include "DetailWindow.h"
#include "Dialogs.h"
#include "Form1.h"
#include "GlossaryStore.h"
#include "SessionEnd.h"
#include "support/ScratchDirectory.h"
#include "support/TestGlossary.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QSessionManager>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <memory>
#include <optional>
#include <vector>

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

// The real program, started in `directory` as from a desktop.
std::unique_ptr<QProcess> StartProgram(const QString &directory)
{
    auto program = std::make_unique<QProcess>();
    program->setWorkingDirectory(directory);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
    program->setProcessEnvironment(env);
    // Whoever runs this test may have SIGINT or SIGHUP ignored, which the program rightly keeps.
    program->setChildProcessModifier([] {
        ::signal(SIGTERM, SIG_DFL);
        ::signal(SIGHUP, SIG_DFL);
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGPIPE, SIG_DFL);
    });
    program->start(QStringLiteral(TARVOLIN_EXE), {});
    if (!program->waitForStarted()) {
        qWarning() << program->errorString();
        return nullptr;
    }
    return program;
}

} // namespace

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
        const QString workingCopy = m_dir->filePath(u"Data.db"_qs);
        // The working copy stands once the window is being shown, the handlers long installed.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(workingCopy).size() == 131072, 30000);
        for (const int signal : signals)
            QCOMPARE(::kill(pid_t(program->processId()), signal), 0);

        QVERIFY2(program->waitForFinished(30000), "the program did not end");
        QCOMPARE(program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(program->exitCode(), 0);
        QVERIFY(!QFileInfo::exists(workingCopy));
    }

    // Nothing on the first screen is a picture read from a file: reading the first
    // one would have Qt load every image-format plugin while the window is built.
    void realProgramLoadsNoImagePluginToStart()
    {
        std::unique_ptr<QProcess> program = StartProgram(m_dir->path());
        QVERIFY(program);
        // The copy is written as the window is shown, so the window is built by then.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(m_dir->filePath(u"Data.db"_qs)).size() == 131072, 30000);
        QFile maps(u"/proc/%1/maps"_qs.arg(program->processId()));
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
        const QString userFile = m_dir->filePath(u"Data.db"_qs);
        {
            QFile file(userFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("my own notes");
        }
        const auto copies = [this] {
            QStringList names = QDir(m_dir->path()).entryList({u"Data-*.db"_qs}, QDir::Files);
            names.sort();
            return names;
        };
        std::vector<std::unique_ptr<QProcess>> killed;
        for (int i = 0; i < 5; ++i) {
            killed.push_back(StartProgram(m_dir->path()));
            QVERIFY(killed.back());
        }
        const QStringList five{u"Data-1.db"_qs, u"Data-2.db"_qs, u"Data-3.db"_qs, u"Data-4.db"_qs, u"Data-5.db"_qs};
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
        QTRY_COMPARE_WITH_TIMEOUT(copies(), QStringList{u"Data-1.db"_qs}, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(m_dir->filePath(u"Data-1.db"_qs)).size(), 131072, 30000);

        std::unique_ptr<QProcess> clean = StartProgram(m_dir->path());
        QVERIFY(clean);
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(m_dir->filePath(u"Data-2.db"_qs)).size(), 131072, 30000);
        QCOMPARE(::kill(pid_t(clean->processId()), SIGTERM), 0);
        QVERIFY(clean->waitForFinished(30000));
        QCOMPARE(clean->exitCode(), 0);
        QCOMPARE(copies(), QStringList{u"Data-1.db"_qs}); // the live run's stays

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
                form1.findChild<QAction *>(u"Kilps1"_qs)->trigger(); // stays in the box until the end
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
