// Every fact the delivered glossary promises, checked on the database file the
// build embeds. All violations are collected and reported together, with the
// terms concerned, so the authors can fix a whole round at once.
#include "GlossaryStore.h"
#include "SqlConnection.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// Checks the glossary database embedded in the executable against fixed facts about its file
// layout, schema, rows, wording, sort order and search results. The bytes are fetched once and
// also written to a temporary file, so that tests can read raw pages from memory and run SQL on
// the copy. Each query opens its own connection to that copy. Checks go through Fact, which notes
// a violation and lets the test run on; the list is emptied before each test and turned into a
// single failure after it.
struct TStoredRow {
    // The fields take columns 0 to 2 of whichever query ran. They are named after tbl_Data, but
    // the schema test puts a table's name, its SQL text and its root page here.
    QString kif;
    QString leiras;
    qint64 az = 0;
    bool kifNull = false;
    bool leirasNull = false;
};

// SQLite numbers pages from 1, so page n starts at (n - 1) * kPageSize; page 4 starts at 12288.
constexpr int kPageSize = 4096;

// Reads `size` bytes, most significant first; 0x10 0x00 gives 4096. At most four bytes fit the
// result, and the caller must keep offset + size inside the array. The quint8 cast keeps bytes
// from 0x80 up from being sign-extended.
quint32 BigEndian(const QByteArray &bytes, qsizetype offset, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(bytes[offset + i]);
    return value;
}

// Reads one SQLite varint at `offset`, advancing it.
quint64 Varint(const QByteArray &page, qsizetype &offset)
{
    quint64 value = 0;
    // A varint has at most nine bytes. The first eight carry seven bits each, and their top bit
    // says that another byte follows; the ninth gives all eight bits, which makes 64. For example,
    // 0x81 0x00 is (1 << 7) | 0 = 128.
    for (int i = 0; i < 9; ++i) {
        const quint8 byte = quint8(page[offset++]);
        if (i == 8)
            return (value << 8) | byte;
        value = (value << 7) | (byte & 0x7F);
        if (!(byte & 0x80))
            break;
    }
    return value;
}

// Joins terms for a message and cuts the list after 40, marking the cut with an ellipsis, so that
// one broad mistake doesn't flood the report.
QString Names(const QStringList &terms)
{
    return terms.size() <= 40 ? terms.join(QStringLiteral(", "))
                              : terms.mid(0, 40).join(QStringLiteral(", ")) + QStringLiteral(", …");
}

bool HasAny(const QString &text, QStringView characters)
{
    for (QChar c : characters)
        if (text.contains(c))
            return true;
    return false;
}

} // namespace

class TestGlossaryContent : public QObject {
    Q_OBJECT

private:
    // The embedded file as raw bytes, set once in initTestCase and read by fileLayout.
    QByteArray m_bytes;
    // Holds the copy that SQL runs on; the directory is removed when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_path;
    QStringList m_violations;

    // Unlike QVERIFY, this doesn't leave the calling test, so a caller must guard any later read
    // that depends on the fact. The message is built even when the fact holds, so its arguments
    // must be valid in both cases.
    void Fact(bool holds, const QString &what)
    {
        if (!holds)
            m_violations << what;
    }

    // The query must yield three columns, the third an integer, since columns 0 to 2 are read
    // whatever the SQL says.
    QList<TStoredRow> Rows(const QString &sql)
    {
        TSqlConnection connection;
        connection.Open(m_path);
        TSqlStatement select(connection, sql);
        QList<TStoredRow> rows;
        while (select.Step())
            rows.append({select.Text(0), select.Text(1), select.Int64(2), select.IsNull(0), select.IsNull(1)});
        return rows;
    }

    // Returns the first column of the first row, or -1 when there is no row, a value that no
    // expected count equals.
    int Count(const QString &sql)
    {
        TSqlConnection connection;
        connection.Open(m_path);
        TSqlStatement select(connection, sql);
        return select.Step() ? int(select.Int64(0)) : -1;
    }

private Q_SLOTS:
    // Qt Test runs this before the other tests and skips them if it fails, so they can rely on
    // m_bytes and m_path. The local QFile closes on return, which flushes the copy before a
    // connection opens it.
    void initTestCase()
    {
        const auto resource = EmbeddedGlossary();
        QVERIFY2(resource, "the executable carries no Resource_1");
        m_bytes = *resource;
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("glossary.db"));
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(m_bytes), m_bytes.size());
    }

    void init() { m_violations.clear(); }

    // Runs after each test and turns the collected violations into one failure, with a line for
    // each.
    void cleanup()
    {
        if (!m_violations.isEmpty())
            QFAIL(qPrintable(QStringLiteral("\n  - ") + m_violations.join(QStringLiteral("\n  - "))));
    }

    void fileLayout()
    {
        // Report how full the leaves are before anything else: it is what the authors tune.
        qsizetype contentBytes = 0;
        // Sizes are taken in UTF-8 because that is how the file stores text: û is one QChar but
        // two bytes.
        for (const TStoredRow &row : Rows(QStringLiteral("SELECT KIF, LEIRAS, AZ FROM tbl_Data")))
            contentBytes += row.kif.toUtf8().size() + row.leiras.toUtf8().size();
        const int pages = int(m_bytes.size() / kPageSize);
        int leaves = 0;
        // Data leaves are sought from page 4 on, as pages 1 to 3 are expected to hold the header
        // with the schema, the root of tbl_Data and sqlite_sequence. A first byte of 0x0D marks a
        // table leaf.
        for (int page = 4; page <= pages; ++page)
            leaves += quint8(m_bytes[qsizetype(page - 1) * kPageSize]) == 0x0D ? 1 : 0;
        qInfo("terms and descriptions: %lld bytes of UTF-8 in %d leaf pages (%d pages in all)", qlonglong(contentBytes),
              leaves, pages);

        // 131072 bytes are 32 pages of 4096; the page count in the header is checked against the
        // same figure below.
        Fact(m_bytes.size() == 131072, QStringLiteral("file size %1, not 131072").arg(m_bytes.size()));
        // The magic includes its closing NUL, so the length is given explicitly; a view built from
        // the bare literal would stop before it.
        Fact(m_bytes.startsWith(QByteArrayView("SQLite format 3\0", 16)), QStringLiteral("no SQLite magic"));
        // The database header takes 100 bytes, and the fields read next would lie past the end of
        // a shorter file.
        if (m_bytes.size() < 100)
            return;
        Fact(BigEndian(m_bytes, 16, 2) == kPageSize, QStringLiteral("page size is not 4096"));
        Fact(m_bytes[18] == 1 && m_bytes[19] == 1, QStringLiteral("not a rollback-journal file"));
        Fact(BigEndian(m_bytes, 28, 4) == 32,
             QStringLiteral("header page count %1, not 32").arg(BigEndian(m_bytes, 28, 4)));
        Fact(BigEndian(m_bytes, 36, 4) == 0, QStringLiteral("free pages present"));
        Fact(BigEndian(m_bytes, 56, 4) == 1, QStringLiteral("encoding is not UTF-8"));
        Fact(BigEndian(m_bytes, 60, 4) == 0, QStringLiteral("user version is not 0"));
        // The code below reads pages 2 and 3 and expects at least one leaf after them.
        if (pages < 4)
            return;

        // Page 2: the interior root of tbl_Data whose children are pages 4.. in order.
        const QByteArray root = m_bytes.mid(kPageSize, kPageSize);
        Fact(quint8(root[0]) == 0x05, QStringLiteral("page 2 is not an interior table page"));
        QList<quint32> children;
        const int cells = int(BigEndian(root, 3, 2));
        // An interior page has a 12-byte header followed by two-byte cell offsets, and each cell
        // begins with the four-byte number of its left child. The last child isn't in a cell but
        // at offset 8 of the header, so n cells give n + 1 children: 29 leaves, pages 4 to 32,
        // need 28 cells.
        for (int i = 0; i < cells; ++i)
            children << BigEndian(root, BigEndian(root, 12 + 2 * i, 2), 4);
        children << BigEndian(root, 8, 4);
        QList<quint32> expected;
        for (quint32 page = 4; page <= quint32(pages); ++page)
            expected << page;
        Fact(children == expected, QStringLiteral("the leaves of tbl_Data are not pages 4 to %1 in order").arg(pages));
        Fact(quint8(m_bytes[2 * kPageSize]) == 0x0D, QStringLiteral("page 3 is not the sqlite_sequence leaf"));

        // No overflow: every cell's payload fits the page (at most U - 35 bytes).
        for (int page = 4; page <= pages; ++page) {
            const QByteArray leaf = m_bytes.mid(qsizetype(page - 1) * kPageSize, kPageSize);
            Fact(quint8(leaf[0]) == 0x0D, QStringLiteral("page %1 is not a table leaf").arg(page));
            const int leafCells = int(BigEndian(leaf, 3, 2));
            for (int i = 0; i < leafCells; ++i) {
                // A leaf header is 8 bytes long, so the cell offsets start there rather than at
                // 12. The variable isn't const because Varint moves it on.
                qsizetype offset = BigEndian(leaf, 8 + 2 * i, 2);
                const quint64 payload = Varint(leaf, offset);
                // With 4096 usable bytes the limit is 4061; a longer payload would spill into
                // overflow pages.
                Fact(payload <= quint64(kPageSize - 35), QStringLiteral("a row on page %1 overflows").arg(page));
            }
        }
        TSqlConnection connection;
        connection.Open(m_path);
        TSqlStatement check(connection, QStringLiteral("PRAGMA integrity_check"));
        Fact(check.Step() && check.Text(0) == u"ok", QStringLiteral("integrity check fails"));
    }

    void schema()
    {
        // Rows is reused here with other columns: name lands in kif, sql in leiras and rootpage in
        // az. Sorting by rowid fixes which entry is expected first.
        const auto master = Rows(QStringLiteral("SELECT name, sql, rootpage FROM sqlite_master ORDER BY rowid"));
        Fact(master.size() == 2, QStringLiteral("the schema holds %1 entries, not 2").arg(master.size()));
        if (master.size() == 2) {
            Fact(master[0].kif == u"tbl_Data" && master[0].az == 2, QStringLiteral("tbl_Data is not rooted at page 2"));
            // SQLite keeps the text of the statement, so tabs, line breaks and quotes must match
            // too, not just the columns.
            Fact(master[0].leiras
                     == u"CREATE TABLE \"tbl_Data\" (\n\t\"KIF\"\tVARCHAR(40),\n\t\"LEIRAS\"\tTEXT,\n\t\"AZ\"\tINTEGER "
                        u"PRIMARY KEY AUTOINCREMENT\n)",
                 QStringLiteral("the statement text of tbl_Data differs"));
            Fact(master[1].kif == u"sqlite_sequence" && master[1].az == 3,
                 QStringLiteral("sqlite_sequence is not rooted at page 3"));
        }
        // AUTOINCREMENT records the highest id handed out. A value of 726 beside 726 rows means
        // that no higher id was used and then deleted. A missing entry gives -1 and fails as well.
        Fact(Count(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'tbl_Data'")) == 726,
             QStringLiteral("sqlite_sequence does not hold 726"));
    }

    void rowsAndIds()
    {
        const auto rows = Rows(QStringLiteral("SELECT KIF, LEIRAS, AZ FROM tbl_Data"));
        Fact(rows.size() == 726, QStringLiteral("%1 rows, not 726").arg(rows.size()));
        QStringList gaps, nulls;
        for (int i = 0; i < rows.size(); ++i) {
            // Ids must run from 1 without a gap, so index 0 holds id 1. One missing id shifts
            // everything after it: without id 5, id 6 sits at index 4 and is listed along with all
            // later ids.
            if (rows[i].az != i + 1)
                gaps << QString::number(rows[i].az);
            if (rows[i].kifNull || rows[i].leirasNull || rows[i].kif.isEmpty() || rows[i].leiras.isEmpty())
                nulls << QString::number(rows[i].az);
        }
        Fact(gaps.isEmpty(), QStringLiteral("ids out of sequence: ") + Names(gaps));
        Fact(nulls.isEmpty(), QStringLiteral("NULL or empty values at ids: ") + Names(nulls));
        const auto ordered = Rows(QStringLiteral("SELECT KIF, LEIRAS, AZ FROM tbl_Data ORDER BY KIF"));
        // Ids must not simply follow the sorted terms, so at least one position has to differ
        // between the two lists.
        bool same = true;
        for (int i = 0; i < rows.size() && i < ordered.size(); ++i)
            same = same && rows[i].az == ordered[i].az;
        Fact(!same, QStringLiteral("id order equals term order"));
    }

    void terms()
    {
        const auto rows = Rows(QStringLiteral("SELECT KIF, LEIRAS, AZ FROM tbl_Data"));
        // The pattern admits û but not õ, and it counts characters. The byte check below is
        // stricter for accented terms: 16 characters with one accent take 17 bytes and are
        // refused.
        static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9 &()+,\\-./áéíóüû]{2,16}$"));
        QStringList bad, spaced, accented;
        int longest = 0;
        // Maps each lower-cased term to its ids in table order. It serves the duplicate check, the
        // EMS check and the search for required terms.
        QHash<QString, QList<qint64>> seen;
        for (const TStoredRow &row : rows) {
            if (!allowed.match(row.kif).hasMatch() || row.kif.toUtf8().size() > 16)
                bad << row.kif;
            if (row.kif.startsWith(u' ') || row.kif.endsWith(u' ') || row.kif.contains(u"  "))
                spaced << row.kif;
            if (HasAny(row.kif, u"õûÕÛ") && row.kif != u"Tûzfal")
                accented << row.kif;
            longest = std::max(longest, int(row.kif.size()));
            seen[row.kif.toLower()] << row.az;
        }
        Fact(bad.isEmpty(), QStringLiteral("terms with a bad length or character: ") + Names(bad));
        Fact(spaced.isEmpty(), QStringLiteral("terms with stray blanks: ") + Names(spaced));
        Fact(accented.isEmpty(), QStringLiteral("terms other than Tûzfal with õ/û: ") + Names(accented));
        // The longest term must reach the limit exactly, as "Active Directory" does with 16
        // characters.
        Fact(longest == 16, QStringLiteral("the longest term has %1 characters, not 16").arg(longest));
        QStringList repeated;
        // EMS is the one term allowed to repeat; its ids are checked separately below.
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            if (it.value().size() > 1 && it.key() != u"ems")
                repeated << it.key();
        Fact(repeated.isEmpty(), QStringLiteral("terms repeated (ignoring case): ") + Names(repeated));
        Fact(seen.value(QStringLiteral("ems")) == (QList<qint64>{225, 226, 227}),
             QStringLiteral("EMS does not stand exactly at ids 225, 226, 227"));
        // Comparison with = is case-sensitive here, so an entry spelled "Ems" would be counted
        // above but not in this query. The set then drops equal descriptions, leaving three only
        // if they all differ.
        const auto ems = Rows(QStringLiteral("SELECT KIF, LEIRAS, AZ FROM tbl_Data WHERE KIF = 'EMS'"));
        QSet<QString> emsDescriptions;
        for (const auto &row : ems)
            emsDescriptions.insert(row.leiras);
        Fact(emsDescriptions.size() == 3, QStringLiteral("the three EMS entries do not have three descriptions"));

        QStringList missing;
        // Lookup is by lower-cased key, so this proves that a term is present but not how its
        // capitals are written. The forms with a space and with a hyphen are separate keys, and
        // both are required.
        for (const char16_t *term :
             {u".htaccess",       u"1000BASE-T",      u"100BASE-T",   u"10BASE-T",         u"10BASE2",
              u"AZERTY",          u"Accelerátor",     u"ZFS",         u"Zen-Coding",       u"ePUB",
              u"eSATA",           u"eSATAp",          u"iCOMP",       u"Active Directory", u"ActiveX",
              u"Hyper Threading", u"Hyper-Threading", u"X Window",    u"DVD+RW",           u"DVD-R",
              u"Coprocessor",     u"Címbusz",         u"Type C",      u"Tûzfal",           u"Drag & Drop",
              u"Drag & Plot",     u"Plug & Play",     u"CPU foglalat"})
            if (!seen.contains(QString::fromUtf16(term).toLower()))
                missing << QString::fromUtf16(term);
        Fact(missing.isEmpty(), QStringLiteral("required terms missing: ") + Names(missing));
    }

    void termOrder()
    {
        QStringList order;
        QList<qint64> ids;
        // The KIF column names no collation, so SQLite compares bytes: '.' is 0x2E, digits start
        // at 0x30, capitals at 0x41 and small letters at 0x61. The checks below all rest on that
        // order.
        for (const auto &row : Rows(QStringLiteral("SELECT KIF, LEIRAS, AZ FROM tbl_Data ORDER BY KIF"))) {
            order << row.kif;
            ids << row.az;
        }
        // The checks below take the first term and the last four by position, so a nearly empty
        // table has to stop here.
        if (order.size() < 8)
            return Fact(false, QStringLiteral("too few rows to check the order"));
        Fact(order.first() == u".htaccess", QStringLiteral("the first term is ") + order.first());
        int digits = 0;
        for (const QString &term : order)
            digits += term.front().isDigit() ? 1 : 0;
        QStringList afterFirst;
        // Every term that starts with a digit must sit right behind the first term. With 4 such
        // terms, positions 1 to 4 are examined, and any other term found there is listed.
        for (int i = 1; i <= digits; ++i)
            if (!order[i].front().isDigit())
                afterFirst << order[i];
        Fact(digits > 0 && afterFirst.isEmpty(),
             QStringLiteral("the digit terms do not follow .htaccess: ") + Names(afterFirst));
        // Small initials sort after capitals, so these four close the list. Within them P comes
        // before S, and "eSATA" comes before the longer "eSATAp".
        Fact(order.mid(order.size() - 4) == (QStringList{u"ePUB"_s, u"eSATA"_s, u"eSATAp"_s, u"iCOMP"_s}),
             QStringLiteral("the last four terms are ") + Names(order.mid(order.size() - 4)));
        // If no term starts with X, find_if returns the end and firstX equals the size, which the
        // next check tests before indexing.
        const qsizetype firstX =
            std::find_if(order.cbegin(), order.cend(), [](const QString &t) { return t.startsWith(u'X'); })
            - order.cbegin();
        Fact(firstX < order.size() && order[firstX] == u"X Window", QStringLiteral("X Window is not the first X term"));
        // The three terms are equal to ORDER BY KIF, which has no second key, so this checks that
        // ties come out in ascending id order.
        const qsizetype ems = order.indexOf(u"EMS"_s);
        Fact(ems >= 0 && ems + 2 < order.size() && order[ems + 1] == u"EMS" && order[ems + 2] == u"EMS"
                 && ids[ems] == 225 && ids[ems + 1] == 226 && ids[ems + 2] == 227,
             QStringLiteral("the three EMS entries are not adjacent in ascending id order"));
    }

    void descriptions()
    {
        const auto rows = Rows(QStringLiteral("SELECT KIF, LEIRAS, AZ FROM tbl_Data"));
        QStringList badLength, tooLong, lineBreaks, tabbed, wide, apostrophes, controls;
        int at1065 = 0, nbsp = 0, doubleSpace = 0, oTilde = 0, quotes = 0, maxLength = 0;
        for (const TStoredRow &row : rows) {
            const QString &d = row.leiras;
            maxLength = std::max(maxLength, int(d.size()));
            // Length is limited twice, in characters here and in UTF-8 bytes below, because each
            // accented letter adds a byte.
            if (d.size() < 6 || d.size() > 1065)
                badLength << row.kif;
            if (d.toUtf8().size() > 1159)
                tooLong << row.kif;
            at1065 += d.size() == 1065 ? 1 : 0;
            if (d.contains(u'\r') || d.contains(u'\n'))
                lineBreaks << row.kif;
            const int tabs = int(d.count(u'\t'));
            // Tabs belong in "CPU foglalat" alone, and exactly 20 of them. The first half catches
            // tabs in another entry or none in this one; the second catches another count, so 19
            // tabs are listed as "CPU foglalat (19)".
            if ((row.kif == u"CPU foglalat") != (tabs > 0) || (tabs > 0 && tabs != 20))
                tabbed << QStringLiteral("%1 (%2)").arg(row.kif).arg(tabs);
            // These four counters count descriptions, not occurrences: an entry with five no-break
            // spaces adds 1. A no-break space also doesn't count as one of the two plain spaces
            // sought next.
            nbsp += d.contains(QChar(0xA0)) ? 1 : 0;
            doubleSpace += d.contains(u"  ") ? 1 : 0;
            oTilde += HasAny(d, u"õûÕÛ") ? 1 : 0;
            quotes += HasAny(d, u"\u0084\u0094\u0092") ? 1 : 0;
            for (const QString &text : {row.kif, d}) {
                if (text.contains(u'\''))
                    apostrophes << row.kif;
                for (QChar c : text) {
                    // Characters up to U+00FF are accepted, except control codes. Of those, tab
                    // and the four codes U+0084, U+0092, U+0094 and U+0096, which stand for quotes
                    // and the dash, are let through.
                    if (c.unicode() > 0xFF)
                        wide << row.kif;
                    else if ((c.unicode() < 0x20 && c != u'\t')
                             || (c.unicode() >= 0x7F && c.unicode() < 0xA0
                                 && !HasAny(QString(c), u"\u0084\u0094\u0092\u0096")))
                        controls << row.kif;
                }
            }
        }
        // A term is added once for each offending character, so three bad characters would list it
        // three times.
        wide.removeDuplicates();
        controls.removeDuplicates();
        Fact(badLength.isEmpty(), QStringLiteral("descriptions outside 6..1065 characters: ") + Names(badLength));
        Fact(tooLong.isEmpty(), QStringLiteral("descriptions over 1159 bytes: ") + Names(tooLong));
        // The longest length is added to the message so that a miss shows how far the text is from
        // 1065.
        Fact(at1065 == 1,
             QStringLiteral("%1 descriptions have 1065 characters, not 1 (longest: %2)").arg(at1065).arg(maxLength));
        Fact(lineBreaks.isEmpty(), QStringLiteral("descriptions with line breaks: ") + Names(lineBreaks));
        Fact(tabbed.isEmpty(), QStringLiteral("tabs wrong in: ") + Names(tabbed));
        Fact(nbsp == 33, QStringLiteral("%1 descriptions hold a no-break space, not 33").arg(nbsp));
        Fact(doubleSpace == 3, QStringLiteral("%1 descriptions hold two spaces in a row, not 3").arg(doubleSpace));
        Fact(oTilde == 383, QStringLiteral("%1 descriptions hold õ/û/Õ/Û, not 383").arg(oTilde));
        Fact(quotes == 19, QStringLiteral("%1 descriptions hold U+0084/U+0094/U+0092, not 19").arg(quotes));
        Fact(wide.isEmpty(), QStringLiteral("characters above U+00FF in: ") + Names(wide));
        Fact(controls.isEmpty(), QStringLiteral("other control characters in: ") + Names(controls));
        Fact(apostrophes.isEmpty(), QStringLiteral("ASCII apostrophes in: ") + Names(apostrophes));
    }

    void searches()
    {
        // Both %1 markers are filled by the single arg call. The pattern is pasted into an SQL
        // literal, so an apostrophe in it must be doubled. A row that matches in both columns
        // counts once.
        const auto count = [this](const char *pattern) {
            return Count(QStringLiteral("SELECT COUNT(*) FROM tbl_Data WHERE KIF LIKE '%1' OR LEIRAS LIKE '%1'")
                             .arg(QLatin1StringView(pattern)));
        };
        // LIKE ignores case for ASCII letters, so "CPU" is matched too.
        const int cpu = count("%cpu%");
        Fact(cpu == 20, QStringLiteral("'%cpu%' matches %1 entries, not 20").arg(cpu));
        // Three of the four are the required terms "Drag & Drop", "Drag & Plot" and "Plug & Play",
        // which leaves room for one more entry.
        const int amp = count("%&%");
        Fact(amp == 4, QStringLiteral("'%&%' matches %1 entries, not 4").arg(amp));
        // The doubled apostrophe reaches SQLite as one. Zero matches agrees with the apostrophe
        // check in descriptions().
        const int apostrophe = count("%''%");
        Fact(apostrophe == 0, QStringLiteral("the apostrophe matches %1 entries").arg(apostrophe));
    }
};

QTEST_GUILESS_MAIN(TestGlossaryContent)
#include "tst_glossarycontent.moc"
