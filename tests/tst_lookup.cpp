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

namespace {

// Starts the built tarvolin-lookup as a separate process and judges it by its exit code and its
// two output streams. Run collects these in a TRun, and TermLines picks the terms out of the
// printed text so that hits and their order can be compared. The tests share two temporary
// directories, one to run in and one as HOME; init and cleanup require both to be empty around
// each test, so a file left by one run fails the test that left it. A run that did not end
// normally keeps the exit code -1, which no test expects.
struct TRun {
    int exitCode = -1;
    QString out;
    QString err;
};

QStringList Listing(const QString &path)
{
    // Hidden and System bring in dot files, broken links and special files, which a plain listing
    // would leave out.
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

    // Returns an empty TRun with exit code -1 if the program does not start, crashes or takes
    // longer than 30 seconds. The caller's check of the exit code then fails.
    TRun Run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.setWorkingDirectory(m_cwd.path());
        // The rest of the environment is passed on, PATH included, which the shell in
        // wrapsToTheTerminalsWidth needs to find stty.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_qs, m_home.path());
        // Without either display variable the program has to manage outside a desktop session.
        environment.remove(u"DISPLAY"_qs);
        environment.remove(u"WAYLAND_DISPLAY"_qs);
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
        // After the two terms that start with "CPU" come hits from descriptions in byte order:
        // "AVX" stands before "Alaplap" because "V" (0x56) is below "l" (0x6C). The rows with a
        // limit of 3 reuse the start of this list.
        const QStringList cpu{u"CPU"_qs,     u"CPU foglalat"_qs, u"ALU"_qs,   u"APU"_qs, u"AVX"_qs,
                              u"Alaplap"_qs, u"Benchmark"_qs,    u"Cache"_qs, u"DMA"_qs, u"GPU"_qs};
        QTest::newRow("cpu: the term, the term's start, then descriptions; 10 at most")
            << QStringList{u"cpu"_qs} << cpu;
        QTest::newRow("-n 3") << QStringList{u"-n"_qs, u"3"_qs, u"cpu"_qs} << cpu.mid(0, 3);
        QTest::newRow("-n3 after the word") << QStringList{u"cpu"_qs, u"-n3"_qs} << cpu.mid(0, 3);
        QTest::newRow("tűzfal, shown with ű")
            << QStringList{u"tűzfal"_qs} << QStringList{u"Tűzfal"_qs, u"DMZ"_qs, u"Kiberbiztonság"_qs};
        QTest::newRow("„ alone") << QStringList{u"„"_qs, u"-n"_qs, u"4"_qs}
                                 << QStringList{u"Backdoor"_qs, u"Breakpoint"_qs, u"Brute force"_qs, u"Bug"_qs};
        QTest::newRow("two words, each anywhere") << QStringList{u"hard"_qs, u"disk"_qs} << QStringList{u"HDD"_qs};
        // "Port" is the word itself and the next two terms contain it. "AGP" comes after them
        // although it sorts first by letter, as the word is not in its term.
        QTest::newRow("terms holding the word before descriptions")
            << QStringList{u"port"_qs, u"-n"_qs, u"5"_qs}
            << QStringList{u"Port"_qs, u"COM port"_qs, u"DisplayPort"_qs, u"AGP"_qs, u"Cluster"_qs};
        // After "--" the leading dash of "-ROM" belongs to the word; before it, the argument would
        // be taken for options.
        QTest::newRow("a word after --") << QStringList{u"--"_qs, u"-ROM"_qs}
                                         << QStringList{u"CD-ROM"_qs, u"ISO 9660"_qs};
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
            // These are the stored codes for ő, ű, Ő, Ű, „, ” and ’; one left in the output means
            // the text was not turned back into its real letters.
            QVERIFY2(!line.contains(QRegularExpression(u"[\u00f5\u00fb\u00d5\u00db\u0084\u0094\u0092]"_qs)),
                     qPrintable(line));
        }
        QVERIFY(run.out.endsWith(u'\n'));
    }

    void allAndTheWholeDescription()
    {
        // Without --all the same word stops at 10 hits; here all 20 have to come.
        const TRun run = Run(QStringLiteral(TARVOLIN_LOOKUP), {u"--all"_qs, u"cpu"_qs});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(TermLines(run.out).size(), 20);
        const QStringList blocks = run.out.split(u"\n\n"_qs);
        // An empty line parts the entries but does not follow the last one, or the split would
        // give a 21st block.
        QCOMPARE(blocks.size(), 20);
        QStringList lines = blocks.front().split(u'\n');
        QCOMPARE(lines.takeFirst(), u"CPU"_qs);
        // The indent is exactly four blanks: a fifth would mean that a wrapped line kept the blank
        // it was broken at.
        for (const QString &line : lines)
            QVERIFY2(line.startsWith(u"    "_qs) && line[4] != u' ', qPrintable(line));
        // Joining the lines and squeezing the blanks undoes wrapping and indent, so the text is
        // compared whole wherever the lines were broken.
        QCOMPARE(lines.join(u' ').simplified(),
                 u"Central Processing Unit, köznapi nevén processzor: a számítógép „agya”. Ciklusokban dolgozik: "
                 "beolvassa a következő utasítást, dekódolja, végrehajtja, és tárolja az eredményt."_qs);
    }

    void wrapsToTheTerminalsWidth()
    {
        // script(1) runs the command in a pseudo-terminal; through QProcess's pipes alone the
        // program would see no terminal and wrap to 80 columns.
        const QString script = QStandardPaths::findExecutable(u"script"_qs);
        if (script.isEmpty())
            QSKIP("script(1) is missing: no terminal to run in");
        // The width is set in the same terminal before the program replaces the shell, so it is in
        // place when the program starts.
        const QString command = u"stty cols 50 && exec "_qs + QStringLiteral(TARVOLIN_LOOKUP) + u" -n 2 cpu"_qs;
        // With -e script returns the command's own exit code. Its log goes to /dev/null because a
        // typescript file in the working directory would fail cleanup.
        const TRun run = Run(script, {u"-qec"_qs, command, u"/dev/null"_qs});
        QCOMPARE(run.exitCode, 0);
        // The terminal turns each line feed into a carriage return and a line feed.
        const QStringList lines = run.out.split(u"\r\n"_qs, Qt::SkipEmptyParts);
        QCOMPARE(TermLines(lines.join(u'\n')), (QStringList{u"CPU"_qs, u"CPU foglalat"_qs}));
        int widest = 0;
        for (const QString &line : lines)
            widest = qMax(widest, int(line.size()));
        // The lower bound shows that the lines are filled towards 50 columns; a fixed narrow width
        // would pass the upper bound alone.
        QVERIFY2(widest <= 50 && widest > 40, qPrintable(QString::number(widest)));
    }

    // Exit code 1 means that the look-up ran and found nothing, 2 that the arguments were wrong or
    // the engine refused the word.
    void failures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("no hit") << QStringList{u"xyzzy"_qs} << 1 << u"tarvolin-lookup: nothing found"_qs;
        // "cpu" has hits by itself, but each word must be found in an entry.
        QTest::newRow("no hit for both words")
            << QStringList{u"cpu"_qs, u"xyzzy"_qs} << 1 << u"tarvolin-lookup: nothing found"_qs;
        QTest::newRow("no word") << QStringList() << 2
                                 << u"tarvolin-lookup: give the word or words to look up (see --help)"_qs;
        QTest::newRow("only options") << QStringList{u"-n"_qs, u"2"_qs} << 2
                                      << u"tarvolin-lookup: give the word or words to look up (see --help)"_qs;
        QTest::newRow("-n without a number")
            << QStringList{u"cpu"_qs, u"-n"_qs} << 2 << u"tarvolin-lookup: -n needs a number (see --help)"_qs;
        QTest::newRow("-n 0") << QStringList{u"-n"_qs, u"0"_qs, u"cpu"_qs} << 2
                              << u"tarvolin-lookup: -n needs a whole number above 0, not '0' (see --help)"_qs;
        // The value may be joined to the option, so "-nx" is read as -n with the value "x" and not
        // as an unknown option.
        QTest::newRow("-n x") << QStringList{u"-nx"_qs, u"cpu"_qs} << 2
                              << u"tarvolin-lookup: -n needs a whole number above 0, not 'x' (see --help)"_qs;
        QTest::newRow("unknown option") << QStringList{u"--colour"_qs, u"cpu"_qs} << 2
                                        << u"tarvolin-lookup: unknown option '--colour' (see --help)"_qs;
        QTest::newRow("empty word") << QStringList{u""_qs} << 2
                                    << u"tarvolin-lookup: an empty word finds every entry; give a word (see --help)"_qs;
        QTest::newRow("a word past the engine's limit")
            << QStringList{QString(50001, u'a')} << 2 << u"tarvolin-lookup: LIKE or GLOB pattern too complex"_qs;
    }

    void failures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const TRun run = Run(QStringLiteral(TARVOLIN_LOOKUP), arguments);
        QCOMPARE(run.exitCode, exitCode);
        // A failed run prints nothing to standard output, so a reader at the end of a pipe gets no
        // message mixed in with hits.
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err, message + u'\n');
    }

    // Both options succeed without a word to look up, and the help goes to standard output, not to
    // the error stream.
    void helpAndVersion()
    {
        const TRun help = Run(QStringLiteral(TARVOLIN_LOOKUP), {u"--help"_qs});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.startsWith(u"Usage: tarvolin-lookup [-n N | --all] WORD...\n"_qs));
        QCOMPARE(help.err, QString());
        const TRun version = Run(QStringLiteral(TARVOLIN_LOOKUP), {u"--version"_qs});
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.out, u"tarvolin-lookup (Tarvolin) "_qs + QStringLiteral(TARVOLIN_VERSION) + u'\n');
    }
};

QTEST_GUILESS_MAIN(TestLookup)
#include "tst_lookup.moc"
