// The build-time glossary builder: the source format, its errors, and the file it writes.
#include "DatabaseBuilder.h"
#include "GlossarySource.h"
#include "SqlConnection.h"
#include "Statements.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Feeds small hand-written sources to the glossary parser, the database builder and the
// command-line tool, and checks what comes out. Malformed sources must raise TSourceError with the
// right line and message, while a good one must yield text in the glossary's own character
// encoding. The builder test skips the parser, passes ready entries and examines the written file
// both as raw bytes and through SQL. The last test runs the tool as a separate process and checks
// its exit code and error text.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestGlossaryBuilder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void malformedSourceNamesTheLine_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");
        QTest::newRow("no term line") << QByteArray("# c\nTerm\nLeírás\n") << 2 << "expected \"= Term\"";
        QTest::newRow("description missing at the end") << QByteArray("= A\n") << 2 << "is missing";
        QTest::newRow("description missing") << QByteArray("= A\n\n= B\nx\n") << 2 << "is missing";
        QTest::newRow("two-line description") << QByteArray("= A\negy\nkettő\n") << 3 << "must be one line";
        QTest::newRow("literal tab") << QByteArray("= A\nx\ty\n") << 2 << "U+0009";
        // Non-ASCII characters are spelled as UTF-8 bytes. A hex escape swallows every hex digit
        // after it, so the next letter must lie outside a to f, as y does.
        QTest::newRow("literal no-break space") << QByteArray("= A\nx\xC2\xA0y\n") << 2 << "U+00A0";
        QTest::newRow("literal control quote") << QByteArray("= A\nx\xC2\x84y\n") << 2 << "U+0084";
        QTest::newRow("em dash") << QByteArray("= A\nx \xE2\x80\x94 y\n") << 2 << "U+2014";
        QTest::newRow("unknown escape") << QByteArray("= A\nx \\n y\n") << 2 << "unknown escape";
        QTest::newRow("blank after the term") << QByteArray("= A \nx\n") << 1 << "blanks at an end";
        QTest::newRow("blank after the description") << QByteArray("= A\nx \n") << 2 << "blanks at an end";
        QTest::newRow("carriage return") << QByteArray("= A\r\nx\n") << 1 << "carriage return";
    }

    void malformedSourceNamesTheLine()
    {
        QFETCH(QByteArray, source);
        try {
            ParseGlossarySource(source);
            QFAIL("the source must be refused");
        } catch (const TSourceError &error) {
            QTEST(error.line(), "line");
            QFETCH(QString, message);
            QVERIFY2(QString::fromUtf8(error.what()).contains(message), error.what());
        }
    }

    void storesTheGlossarysOwnEncoding()
    {
        const auto entries = ParseGlossarySource(
            "# megjegyzés\n\n= Tűzfal\n„Idéző” és ’ ő Ő ű Ű – é\\tx\\~y\\\\z\n\n= B\n#nem megjegyzés\n");
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].term, u"T\u00fbzfal"_s);
        // The replace call turns the one ő left in the expected literal, in "Idéző", into õ.
        QCOMPARE(entries[0].description,
                 u"\u0084Idéző\u0094 és \u0092 \u00f5 \u00d5 \u00fb \u00db \u0096 é\tx\u00a0y\\z"_s.replace(
                     u"ő"_s, u"\u00f5"_s));
        QCOMPARE(entries[0].line, 3);
        QCOMPARE(entries[1].description, u"#nem megjegyzés"_s);
    }

    void writesAStableRollbackJournalFile()
    {
        QTemporaryDir dir;
        // Béta stands before Alfa so that ids by source order can be told from ids by alphabet.
        const QList<TSourceEntry> entries{{u"Béta"_s, u"második"_s, 1}, {u"Alfa"_s, u"első"_s, 4}};
        const QString first = dir.filePath(u"a.db"_s), second = dir.filePath(u"b.db"_s);
        BuildGlossaryDatabase(entries, first);
        BuildGlossaryDatabase(entries, second);
        const QByteArray bytes = ReadFile(first);
        QCOMPARE(ReadFile(second), bytes); // the same source gives the same bytes
        QCOMPARE(bytes.size() % 4096, 0);
        // The page size is stored big-endian: bytes 0x10 0x00 give 16 << 8 | 0 = 4096.
        QCOMPARE(quint8(bytes[16]) << 8 | quint8(bytes[17]), 4096);
        QCOMPARE(int(bytes[18]), 1);
        QCOMPARE(int(bytes[19]), 1);
        QCOMPARE(int(bytes[59]), 1);                                                          // UTF-8
        QCOMPARE(QByteArrayView(bytes).sliced(32, 8), QByteArrayView("\0\0\0\0\0\0\0\0", 8)); // no free pages

        TSqlConnection connection;
        connection.Open(first);
        TSqlStatement schema(connection, u"SELECT sql FROM sqlite_master WHERE name = 'tbl_Data'"_s);
        QVERIFY(schema.Step());
        QCOMPARE(schema.Text(0), QString::fromUtf8(Statements::kCreateTable));
        // With no ORDER BY, the rows are expected in table order, which is id order.
        TSqlStatement rows(connection, u"SELECT KIF, LEIRAS, AZ FROM tbl_Data"_s);
        QVERIFY(rows.Step());
        QCOMPARE(rows.Text(0), u"Béta"_s);
        QCOMPARE(rows.Int64(2), 1);
        QVERIFY(rows.Step());
        QCOMPARE(rows.Text(0), u"Alfa"_s);
        QCOMPARE(rows.Int64(2), 2);
        TSqlStatement sequence(connection, u"SELECT seq FROM sqlite_sequence"_s);
        QVERIFY(sequence.Step());
        QCOMPARE(sequence.Int64(0), 2);
    }

    void toolReportsFileAndLine()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(u"hibas.txt"_s);
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("= A\njó\n\n= B\nrossz\nsor\n");
        file.close();
        QProcess tool;
        tool.start(QStringLiteral(TARVOLIN_DBBUILD), {source, dir.filePath(u"out.db"_s)});
        QVERIFY(tool.waitForFinished());
        QCOMPARE(tool.exitCode(), 1);
        const QString error = QString::fromUtf8(tool.readAllStandardError());
        QVERIFY2(error.startsWith(source + u":6: "_s), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestGlossaryBuilder)
#include "tst_glossarybuilder.moc"
