// SPDX-License-Identifier: GPL-3.0-or-later
// tarvolin-lookup as a person runs it: the hits and their order, the text wrapped
// and shown with its real letters, the exit codes and messages, and a run that
// leaves its directory and home as they were.
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct TRun {
    int exitCode = -1;
    QString out;
    QString err;
};

QStringList Listing(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// The lines of the output that name a term: the ones not indented and not empty.
QStringList TermLines(const QString &out)
{
    QStringList terms;
    for (const QString &line : out.split(u'\n'))
        if (!line.isEmpty() && !line.startsWith(u' '))
            terms << line;
    return terms;
}

} // namespace

class TestLookup : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_cwd;
    QTemporaryDir m_home;

    TRun Run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.setWorkingDirectory(m_cwd.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, m_home.path());
        environment.remove(u"DISPLAY"_s);
        environment.remove(u"WAYLAND_DISPLAY"_s);
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
            return {};
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_cwd.isValid() && m_home.isValid());
        QCOMPARE(Listing(m_cwd.path()), QStringList());
        QCOMPARE(Listing(m_home.path()), QStringList());
    }

    void cleanup()
    {
        // Nothing written where it ran, nor into the home directory.
        QCOMPARE(Listing(m_cwd.path()), QStringList());
        QCOMPARE(Listing(m_home.path()), QStringList());
    }

    void hits_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("terms");
        const QStringList cpu{u"CPU"_s,     u"CPU foglalat"_s, u"ALU"_s,   u"APU"_s, u"AVX"_s,
                              u"Alaplap"_s, u"Benchmark"_s,    u"Cache"_s, u"DMA"_s, u"GPU"_s};
        QTest::newRow("cpu: the term, the term's start, then descriptions; 10 at most") << QStringList{u"cpu"_s} << cpu;
        QTest::newRow("-n 3") << QStringList{u"-n"_s, u"3"_s, u"cpu"_s} << cpu.mid(0, 3);
        QTest::newRow("-n3 after the word") << QStringList{u"cpu"_s, u"-n3"_s} << cpu.mid(0, 3);
        QTest::newRow("tűzfal, shown with ű")
            << QStringList{u"tűzfal"_s} << QStringList{u"Tűzfal"_s, u"DMZ"_s, u"Kiberbiztonság"_s};
        QTest::newRow("„ alone") << QStringList{u"„"_s, u"-n"_s, u"4"_s}
                                 << QStringList{u"Backdoor"_s, u"Breakpoint"_s, u"Brute force"_s, u"Bug"_s};
        QTest::newRow("two words, each anywhere") << QStringList{u"hard"_s, u"disk"_s} << QStringList{u"HDD"_s};
        QTest::newRow("terms holding the word before descriptions")
            << QStringList{u"port"_s, u"-n"_s, u"5"_s}
            << QStringList{u"Port"_s, u"COM port"_s, u"DisplayPort"_s, u"AGP"_s, u"Cluster"_s};
        QTest::newRow("a word after --") << QStringList{u"--"_s, u"-ROM"_s} << QStringList{u"CD-ROM"_s, u"ISO 9660"_s};
    }

    void hits()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, terms);
        const TRun run = Run(QStringLiteral(TARVOLIN_LOOKUP), arguments);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        QCOMPARE(TermLines(run.out), terms);
        // Without a terminal the text is wrapped to 80 columns, indented under its term.
        for (const QString &line : run.out.split(u'\n')) {
            QVERIFY2(line.size() <= 80, qPrintable(line));
            QVERIFY2(!line.contains(QRegularExpression(u"[\u00f5\u00fb\u00d5\u00db\u0084\u0094\u0092\u0096]"_s)),
                     qPrintable(line));
        }
        QVERIFY(run.out.endsWith(u'\n'));
    }

    void allAndTheWholeDescription()
    {
        const TRun run = Run(QStringLiteral(TARVOLIN_LOOKUP), {u"--all"_s, u"cpu"_s});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(TermLines(run.out).size(), 20);
        const QStringList blocks = run.out.split(u"\n\n"_s);
        QCOMPARE(blocks.size(), 20);
        QStringList lines = blocks.front().split(u'\n');
        QCOMPARE(lines.takeFirst(), u"CPU"_s);
        for (const QString &line : lines)
            QVERIFY2(line.startsWith(u"    "_s) && line[4] != u' ', qPrintable(line));
        QCOMPARE(lines.join(u' ').simplified(),
                 u"Central Processing Unit, köznapi nevén processzor: a számítógép „agya”. Ciklusokban dolgozik: "
                 "beolvassa a következő utasítást, dekódolja, végrehajtja, és tárolja az eredményt."_s);
    }

    void wrapsToTheTerminalsWidth()
    {
        const QString script = QStandardPaths::findExecutable(u"script"_s);
        if (script.isEmpty())
            QSKIP("script(1) is missing: no terminal to run in");
        const QString command = u"stty cols 50 && exec "_s + QStringLiteral(TARVOLIN_LOOKUP) + u" -n 2 cpu"_s;
        const TRun run = Run(script, {u"-qec"_s, command, u"/dev/null"_s});
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = run.out.split(u"\r\n"_s, Qt::SkipEmptyParts);
        QCOMPARE(TermLines(lines.join(u'\n')), (QStringList{u"CPU"_s, u"CPU foglalat"_s}));
        int widest = 0;
        for (const QString &line : lines)
            widest = qMax(widest, int(line.size()));
        QVERIFY2(widest <= 50 && widest > 40, qPrintable(QString::number(widest)));
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("no hit") << QStringList{u"xyzzy"_s} << 1 << u"tarvolin-lookup: nothing found"_s;
        QTest::newRow("no hit for both words")
            << QStringList{u"cpu"_s, u"xyzzy"_s} << 1 << u"tarvolin-lookup: nothing found"_s;
        QTest::newRow("no word") << QStringList() << 2
                                 << u"tarvolin-lookup: give the word or words to look up (see --help)"_s;
        QTest::newRow("only options") << QStringList{u"-n"_s, u"2"_s} << 2
                                      << u"tarvolin-lookup: give the word or words to look up (see --help)"_s;
        QTest::newRow("-n without a number")
            << QStringList{u"cpu"_s, u"-n"_s} << 2 << u"tarvolin-lookup: -n needs a number (see --help)"_s;
        QTest::newRow("-n 0") << QStringList{u"-n"_s, u"0"_s, u"cpu"_s} << 2
                              << u"tarvolin-lookup: -n needs a whole number above 0, not '0' (see --help)"_s;
        QTest::newRow("-n x") << QStringList{u"-nx"_s, u"cpu"_s} << 2
                              << u"tarvolin-lookup: -n needs a whole number above 0, not 'x' (see --help)"_s;
        QTest::newRow("unknown option") << QStringList{u"--colour"_s, u"cpu"_s} << 2
                                        << u"tarvolin-lookup: unknown option '--colour' (see --help)"_s;
        QTest::newRow("empty word") << QStringList{u""_s} << 2
                                    << u"tarvolin-lookup: an empty word finds every entry; give a word (see --help)"_s;
        QTest::newRow("a word past the engine's limit")
            << QStringList{QString(50001, u'a')} << 2 << u"tarvolin-lookup: LIKE or GLOB pattern too complex"_s;
    }

    void failures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const TRun run = Run(QStringLiteral(TARVOLIN_LOOKUP), arguments);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err, message + u'\n');
    }

    void helpAndVersion()
    {
        const TRun help = Run(QStringLiteral(TARVOLIN_LOOKUP), {u"--help"_s});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.startsWith(u"Usage: tarvolin-lookup [-n N | --all] WORD...\n"_s));
        QCOMPARE(help.err, QString());
        const TRun version = Run(QStringLiteral(TARVOLIN_LOOKUP), {u"--version"_s});
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.out, u"tarvolin-lookup (Tarvolin) "_s + QStringLiteral(TARVOLIN_VERSION) + u'\n');
    }
};

QTEST_GUILESS_MAIN(TestLookup)
#include "tst_lookup.moc"
