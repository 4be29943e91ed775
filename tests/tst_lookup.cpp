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

    // Runs as a person would, in English unless `environment` says otherwise, with
    // no COLUMNS unless it sets one.
    TRun Run(const QString &program, const QStringList &arguments, const QStringList &settings = {})
    {
        QProcess process;
        process.setWorkingDirectory(m_cwd.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, m_home.path());
        for (const QString &name :
             {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"COLUMNS"_s, u"LC_ALL"_s, u"LC_MESSAGES"_s, u"LANGUAGE"_s})
            environment.remove(name);
        environment.insert(u"LANG"_s, u"C.UTF-8"_s);
        for (const QString &setting : settings)
            environment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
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

    // The words a person types, and what the command prints for them: the terms in
    // order, and on standard error the note when it shows fewer than it found.
    void hits_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("terms");
        QTest::addColumn<QString>("note");
        const QStringList cpu{u"CPU"_s,     u"CPU foglalat"_s, u"ALU"_s,   u"APU"_s, u"AVX"_s,
                              u"Alaplap"_s, u"Benchmark"_s,    u"Cache"_s, u"DMA"_s, u"GPU"_s};
        const QStringList firewall{u"Tűzfal"_s, u"DMZ"_s, u"Kiberbiztonság"_s};
        QTest::newRow("cpu: the term, the term's start, then descriptions; 10 at most")
            << QStringList{u"cpu"_s} << cpu << u"10 of 20; --all for every one"_s;
        QTest::newRow("-n 3") << QStringList{u"-n"_s, u"3"_s, u"cpu"_s} << cpu.mid(0, 3)
                              << u"3 of 20; --all for every one"_s;
        QTest::newRow("-n3 after the word")
            << QStringList{u"cpu"_s, u"-n3"_s} << cpu.mid(0, 3) << u"3 of 20; --all for every one"_s;
        QTest::newRow("tűzfal, shown with ű") << QStringList{u"tűzfal"_s} << firewall << QString();
        QTest::newRow("capitals with accents") << QStringList{u"TŰZFAL"_s} << firewall << QString();
        QTest::newRow("no accents") << QStringList{u"TUZFAL"_s} << firewall << QString();
        QTest::newRow("mixed") << QStringList{u"TűZfal"_s} << firewall << QString();
        QTest::newRow("„ alone") << QStringList{u"„"_s, u"-n"_s, u"4"_s}
                                 << QStringList{u"Backdoor"_s, u"Breakpoint"_s, u"Brute force"_s, u"Bug"_s}
                                 << u"4 of 19; --all for every one"_s;
        QTest::newRow("two words, each anywhere")
            << QStringList{u"hard"_s, u"DISK"_s} << QStringList{u"HDD"_s} << QString();
        QTest::newRow("terms holding the word before descriptions")
            << QStringList{u"port"_s, u"-n"_s, u"5"_s}
            << QStringList{u"Port"_s, u"COM port"_s, u"DisplayPort"_s, u"AGP"_s, u"Cluster"_s}
            << u"5 of 20; --all for every one"_s;
        QTest::newRow("a word after --") << QStringList{u"--"_s, u"-ROM"_s} << QStringList{u"CD-ROM"_s, u"ISO 9660"_s}
                                         << QString();
    }

    void hits()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, terms);
        QFETCH(QString, note);
        const TRun run = Run(QStringLiteral(TARVOLIN_LOOKUP), arguments);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, note.isEmpty() ? QString() : u"tarvolin-lookup: "_s + note + u'\n');
        QCOMPARE(TermLines(run.out), terms);
        // Without a terminal or COLUMNS the text is wrapped to 80 columns, indented under its term.
        for (const QString &line : run.out.split(u'\n')) {
            QVERIFY2(line.size() <= 80, qPrintable(line));
            QVERIFY2(!line.contains(QRegularExpression(u"[\u00f5\u00fb\u00d5\u00db\u0084\u0094\u0092\u0096]"_s)),
                     qPrintable(line));
        }
        QVERIFY(run.out.endsWith(u'\n'));
    }

    // When nothing matches: the nearest terms, or nothing at all, on standard error.
    void nothingOrNearMisses_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("a letter too many")
            << QStringList{u"wiifi"_s} << u"nothing found; nearest: Wi-Fi, Wi-Fi 6, Wiki"_s;
        QTest::newRow("a doubled letter") << QStringList{u"emaill"_s} << u"nothing found; nearest: E-mail"_s;
        QTest::newRow("two words") << QStringList{u"wii"_s, u"FI"_s} << u"nothing found; nearest: Wi-Fi"_s;
        QTest::newRow("at most -n of them")
            << QStringList{u"-n"_s, u"1"_s, u"wiifi"_s} << u"nothing found; nearest: Wi-Fi"_s;
        QTest::newRow("_ is a character, not a wildcard") << QStringList{u"_"_s} << u"nothing found"_s;
        QTest::newRow("% is a character, not a wildcard") << QStringList{u"%"_s} << u"nothing found"_s;
        QTest::newRow("no hit, not even a near one") << QStringList{u"xyzzy"_s} << u"nothing found"_s;
        QTest::newRow("no hit for both words") << QStringList{u"cpu"_s, u"xyzzy"_s} << u"nothing found"_s;
        // The engine's old limits are gone with the SQL: such words are looked up like any.
        QTest::newRow("1000 words") << (QStringList(999, u"cpu"_s) << u"xyzzy"_s) << u"nothing found"_s;
        QTest::newRow("a word of 60,000 bytes") << QStringList{QString(30000, u'ő'), u"cpu"_s} << u"nothing found"_s;
    }

    void nothingOrNearMisses()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const TRun run = Run(QStringLiteral(TARVOLIN_LOOKUP), arguments);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err, u"tarvolin-lookup: "_s + message + u'\n');
    }

    void allAndTheWholeDescription()
    {
        const TRun run = Run(QStringLiteral(TARVOLIN_LOOKUP), {u"--all"_s, u"cpu"_s});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString()); // every hit shown: no note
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

    // The terminal's width, also when the output is piped (into a pager) and only
    // standard error and input are the terminal.
    void wrapsToTheTerminalsWidth_data()
    {
        QTest::addColumn<QString>("pipe");
        QTest::newRow("to the terminal") << QString();
        QTest::newRow("piped") << u" | cat"_s;
    }

    void wrapsToTheTerminalsWidth()
    {
        QFETCH(QString, pipe);
        const QString script = QStandardPaths::findExecutable(u"script"_s);
        if (script.isEmpty())
            QSKIP("script(1) is missing: no terminal to run in");
        const QString command = u"stty cols 50 && "_s + QStringLiteral(TARVOLIN_LOOKUP) + u" -n 2 cpu"_s + pipe;
        const TRun run = Run(script, {u"-qec"_s, command, u"/dev/null"_s});
        QCOMPARE(run.exitCode, 0);
        QStringList lines = run.out.split(u"\r\n"_s, Qt::SkipEmptyParts);
        // The terminal shows the note from standard error too.
        QVERIFY(lines.removeOne(u"tarvolin-lookup: 2 of 20; --all for every one"_s));
        QCOMPARE(TermLines(lines.join(u'\n')), (QStringList{u"CPU"_s, u"CPU foglalat"_s}));
        int widest = 0;
        for (const QString &line : lines)
            widest = qMax(widest, int(line.size()));
        QVERIFY2(widest <= 50 && widest > 40, qPrintable(QString::number(widest)));
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no word") << QStringList() << u"give the word or words to look up (see --help)"_s;
        QTest::newRow("only options") << QStringList{u"-n"_s, u"2"_s}
                                      << u"give the word or words to look up (see --help)"_s;
        QTest::newRow("-n without a number") << QStringList{u"cpu"_s, u"-n"_s} << u"-n needs a number (see --help)"_s;
        const QString bad = u"-n needs a whole number above 0 in digits, not '%1' (see --help)"_s;
        for (const QString &count : {u"0"_s, u"x"_s, u" +5"_s, u"+5"_s, u"5x"_s, u"5 "_s, u" 5"_s, u"-5"_s, u"0x10"_s})
            QTest::addRow("-n '%s'", qPrintable(count)) << QStringList{u"-n"_s, count, u"cpu"_s} << bad.arg(count);
        QTest::newRow("-n5x, joined") << QStringList{u"-n5x"_s, u"cpu"_s} << bad.arg(u"5x"_s);
        QTest::newRow("-n past the largest int")
            << QStringList{u"-n"_s, u"2147483648"_s, u"cpu"_s}
            << u"-n 2147483648 is too large; --all prints every entry (see --help)"_s;
        QTest::newRow("-n far past it") << QStringList{
            u"-n"_s, u"99999999999999999999999"_s,
            u"cpu"_s} << u"-n 99999999999999999999999 is too large; --all prints every entry (see --help)"_s;
        QTest::newRow("unknown option") << QStringList{u"--colour"_s, u"cpu"_s}
                                        << u"unknown option '--colour' (see --help)"_s;
        QTest::newRow("empty word") << QStringList{u""_s} << u"an empty word is no word; give a word (see --help)"_s;
    }

    void failures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const TRun run = Run(QStringLiteral(TARVOLIN_LOOKUP), arguments);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err, u"tarvolin-lookup: "_s + message + u'\n');
    }

    void largestCountIsTaken()
    {
        const TRun run = Run(QStringLiteral(TARVOLIN_LOOKUP), {u"-n"_s, u"2147483647"_s, u"cpu"_s});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(TermLines(run.out).size(), 20);
        QCOMPARE(run.err, QString());
    }

    // Hungarian under a Hungarian locale, as the window's own texts are; English otherwise.
    void messagesFollowTheLocale_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QStringList hu{u"LANG=hu_HU.UTF-8"_s};
        QTest::newRow("nothing found") << hu << QStringList{u"xyzzy"_s} << 1 << u"nincs találat"_s;
        QTest::newRow("near misses") << hu << QStringList{u"wiifi"_s} << 1
                                     << u"nincs találat; a legközelebbiek: Wi-Fi, Wi-Fi 6, Wiki"_s;
        QTest::newRow("the note") << hu << QStringList{u"-n"_s, u"2"_s, u"cpu"_s} << 0
                                  << u"20 találatból 2; mindet a --all írja ki"_s;
        QTest::newRow("a bad count")
            << hu << QStringList{u"-n"_s, u" +5"_s, u"cpu"_s} << 2
            << u"a -n után 0-nál nagyobb egész szám kell számjegyekkel, nem ' +5' (lásd: --help)"_s;
        QTest::newRow("no word") << hu << QStringList() << 2
                                 << u"adja meg a keresendő szót vagy szavakat (lásd: --help)"_s;
        QTest::newRow("LC_ALL over LANG") << QStringList{u"LANG=en_GB.UTF-8"_s, u"LC_ALL=hu_HU.UTF-8"_s}
                                          << QStringList{u"xyzzy"_s} << 1 << u"nincs találat"_s;
        QTest::newRow("LC_MESSAGES over LANG") << QStringList{u"LANG=hu_HU.UTF-8"_s, u"LC_MESSAGES=en_US.UTF-8"_s}
                                               << QStringList{u"xyzzy"_s} << 1 << u"nothing found"_s;
        QTest::newRow("LANGUAGE's first choice") << QStringList{u"LANG=en_US.UTF-8"_s, u"LANGUAGE=hu:en"_s}
                                                 << QStringList{u"xyzzy"_s} << 1 << u"nincs találat"_s;
        QTest::newRow("LANGUAGE under C")
            << QStringList{u"LANG=C"_s, u"LANGUAGE=hu"_s} << QStringList{u"xyzzy"_s} << 1 << u"nothing found"_s;
        QTest::newRow("not Hungarian: hr")
            << QStringList{u"LANG=hr_HR.UTF-8"_s} << QStringList{u"xyzzy"_s} << 1 << u"nothing found"_s;
        QTest::newRow("not Hungarian: hsb")
            << QStringList{u"LANG=hsb_DE.UTF-8"_s} << QStringList{u"xyzzy"_s} << 1 << u"nothing found"_s;
    }

    void messagesFollowTheLocale()
    {
        QFETCH(QStringList, settings);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const TRun run = Run(QStringLiteral(TARVOLIN_LOOKUP), arguments, settings);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.err, u"tarvolin-lookup: "_s + message + u'\n');
    }

    void hungarianHelp()
    {
        const TRun run = Run(QStringLiteral(TARVOLIN_LOOKUP), {u"--help"_s}, {u"LANG=hu_HU.UTF-8"_s});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.startsWith(u"Használat: tarvolin-lookup [-n N | --all] SZÓ...\n"_s));
        QVERIFY(run.out.contains(u"csak a memória szab határt"_s));
    }

    // COLUMNS sets the width, piped too; a word that fits a line is never broken,
    // and a tab-separated list breaks between its items.
    void wrapsToColumns_data()
    {
        QTest::addColumn<QString>("columns");
        QTest::addColumn<int>("width");
        QTest::newRow("40") << u"40"_s << 40;
        QTest::newRow("120") << u"120"_s << 120;
        QTest::newRow("narrower than the indent and a short line") << u"10"_s << 24;
        QTest::newRow("not a number") << u"wide"_s << 80;
        QTest::newRow("a sign") << u"+40"_s << 80;
        QTest::newRow("zero") << u"0"_s << 80;
        QTest::newRow("empty") << QString() << 80;
    }

    void wrapsToColumns()
    {
        QFETCH(QString, columns);
        QFETCH(int, width);
        const QStringList words{u"-n"_s, u"2"_s, u"cpu"_s};
        const TRun run = Run(QStringLiteral(TARVOLIN_LOOKUP), words, {u"COLUMNS="_s + columns});
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = run.out.split(u'\n');
        int widest = 0;
        for (const QString &line : lines)
            widest = qMax(widest, int(line.size()));
        QVERIFY2(widest <= width && widest > width - 12, qPrintable(QString::number(widest)));
        // The same words as on lines too long to wrap: none was cut.
        const TRun unwrapped = Run(QStringLiteral(TARVOLIN_LOOKUP), words, {u"COLUMNS=10000"_s});
        static const QRegularExpression blanks(u"\\s+"_s);
        QCOMPARE(run.out.split(blanks, Qt::SkipEmptyParts), unwrapped.out.split(blanks, Qt::SkipEmptyParts));
        // The sockets of CPU foglalat are a tab-separated list: no item is split.
        for (const QString &line : lines)
            QVERIFY2(!QRegularExpression(u"(Socket|Slot|LGA|Super|Super Socket)$"_s).match(line).hasMatch(),
                     qPrintable(line));
        QVERIFY(run.out.contains(u"Super Socket 7"_s) && run.out.contains(u"Socket AM5"_s));
    }

    // Out of memory: a message and exit 2, never an abort. Where the limit falls
    // depends on the system's libraries, so the command runs under ever smaller
    // limits, from ample until it cannot even be loaded; then once more in fine
    // steps over the last thousand kilobytes above that, where the program starts
    // with so little room that even the C++ runtime's own reserve for exceptions
    // is missing.
    void outOfMemory()
    {
#ifdef TARVOLIN_SANITIZED
        QSKIP("the sanitizers' runtime cannot start under an address-space limit");
#endif
        const QStringList words(50000, u"szó"_s);
        enum Outcome { Ran, OutOfMemory, NotLoaded, Failed };
        const auto runUnder = [&](int limit) {
            const TRun run = Run(u"/bin/sh"_s, QStringList{u"-c"_s, u"ulimit -v %1 && exec \"$0\" \"$@\""_s.arg(limit),
                                                           QStringLiteral(TARVOLIN_LOOKUP)}
                                                   + words);
            const QString what = u"under %1 kB: exit %2, %3"_s.arg(limit).arg(run.exitCode).arg(run.err);
            if (run.exitCode < 0) {
                qWarning("the command was killed by a signal or did not end: %s", qPrintable(what));
                return Failed;
            }
            if (run.exitCode == 0)
                return Ran; // room enough
            if (run.err == u"tarvolin-lookup: out of memory\n"_s && run.exitCode == 2 && run.out.isEmpty())
                return OutOfMemory;
            // Too little to load the program at all: the dynamic loader's own word and
            // its exit status, before any of the program has run.
            if (run.exitCode == 127
                && (run.err.contains(u": error while loading shared libraries: "_s)
                    || run.err == u"cannot allocate TLS data structures for initial thread\n"_s))
                return NotLoaded;
            qWarning("%s", qPrintable(what));
            return Failed;
        };
        bool toldOutOfMemory = false;
        int notLoaded = 0;
        for (int limit = 24000; limit >= 4000 && !notLoaded; limit -= 1000) {
            switch (runUnder(limit)) {
            case Ran:
                break;
            case OutOfMemory:
                toldOutOfMemory = true;
                break;
            case NotLoaded:
                notLoaded = limit;
                break;
            case Failed:
                QFAIL("neither run nor out of memory nor too little to load");
            }
        }
        QVERIFY2(notLoaded, "even 4000 kB were enough to load the command");
        QVERIFY2(toldOutOfMemory, "no limit left the command short of memory after it had started");
        for (int limit = notLoaded + 1000; limit > notLoaded; limit -= 10) {
            const Outcome outcome = runUnder(limit);
            QVERIFY2(outcome != Failed, "neither run nor out of memory nor too little to load");
            if (outcome == NotLoaded)
                break;
        }
    }

    // The memory running out at any allocation, from the C++ runtime's own at the
    // start to the last message: from there on every allocation fails. Each run
    // ends as it would have, or says it ran out of memory and exits 2, never on a
    // signal; what it had written by then is all it would have written. Each of the
    // first allocations is tried, then every seventh, until the run needs no more.
    void outOfMemoryAtEachAllocation_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addRow("usage error") << QStringList{u"cpu"_s, u"-n"_s, u"x"_s};
        QTest::addRow("version") << QStringList{u"--version"_s};
        QTest::addRow("found") << QStringList{u"cpu"_s};
        QTest::addRow("near misses") << QStringList{u"wifi"_s};
    }

    void outOfMemoryAtEachAllocation()
    {
#ifdef TARVOLIN_SANITIZED
        QSKIP("the sanitizers' runtime makes the allocations itself");
#endif
        QFETCH(QStringList, arguments);
        const TRun normal = Run(QStringLiteral(TARVOLIN_LOOKUP), arguments);
        QVERIFY(normal.exitCode >= 0);
        int outOfMemory = 0;
        for (int nth = 1;; nth += nth < 64 ? 1 : 7) {
            QVERIFY2(nth < 10000, "the run never ended as it does with memory enough");
            const TRun run = Run(QStringLiteral(TARVOLIN_LOOKUP), arguments,
                                 {u"LD_PRELOAD="_s + QStringLiteral(TARVOLIN_ALLOC_SHIM),
                                  u"TARVOLIN_FAIL_ALLOC="_s + QString::number(nth)});
            const QString what =
                u"allocations failing from number %1 on: exit %2, %3"_s.arg(nth).arg(run.exitCode).arg(run.err);
            QVERIFY2(run.exitCode >= 0, qPrintable(u"killed by a signal or never ended, "_s + what));
            if (run.exitCode == normal.exitCode && run.err == normal.err && run.out == normal.out)
                break; // it needed no more
            QVERIFY2(run.exitCode == 2 && run.err == u"tarvolin-lookup: out of memory\n"_s, qPrintable(what));
            QVERIFY2(run.out.isEmpty() || run.out == normal.out, qPrintable(what));
            ++outOfMemory;
        }
        QVERIFY(outOfMemory > 0);
    }

    // --help and --version to a full or closed standard output say so on standard error.
    void helpToAFullOrClosedOutput_data()
    {
        QTest::addColumn<QString>("redirection");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("reason");
        for (const QString &option : {u"--help"_s, u"--version"_s}) {
            QTest::addRow("%s to /dev/full", qPrintable(option))
                << u">/dev/full"_s << option << u"No space left on device"_s;
            QTest::addRow("%s to a closed output", qPrintable(option))
                << u">&-"_s << option << u"Bad file descriptor"_s;
        }
    }

    void helpToAFullOrClosedOutput()
    {
        QFETCH(QString, redirection);
        QFETCH(QString, option);
        QFETCH(QString, reason);
        const TRun run = Run(
            u"/bin/sh"_s, {u"-c"_s, u"exec \"$0\" %1 %2"_s.arg(option, redirection), QStringLiteral(TARVOLIN_LOOKUP)});
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.err, u"tarvolin-lookup: cannot write to standard output: "_s + reason + u'\n');
    }

    void helpAndVersion()
    {
        const TRun help = Run(QStringLiteral(TARVOLIN_LOOKUP), {u"--help"_s});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.startsWith(u"Usage: tarvolin-lookup [-n N | --all] WORD...\n"_s));
        // The limits, in the program's words: none but the memory.
        QVERIFY(help.out.contains(u"Any number of words of any length may be given; only the memory bounds them."_s));
        QCOMPARE(help.err, QString());
        const TRun version = Run(QStringLiteral(TARVOLIN_LOOKUP), {u"--version"_s});
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.out, u"tarvolin-lookup (Tarvolin) "_s + QStringLiteral(TARVOLIN_VERSION) + u'\n');
    }
};

QTEST_GUILESS_MAIN(TestLookup)
#include "tst_lookup.moc"
