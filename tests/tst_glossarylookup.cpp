// SPDX-License-Identifier: GPL-3.0-or-later
// The look-up behind the terminal command and the desktop search: the embedded
// glossary read in place without a file, the same matches as the search tab, and
// the hits ranked by how well the term fits.
#include "EntryList.h"
#include "GlossaryError.h"
#include "GlossaryImage.h"
#include "GlossaryLookup.h"
#include "GlossaryStore.h"
#include "ImageLookup.h"
#include "StoredCodes.h"
#include "StoredText.h"
#include "support/ScratchDirectory.h"
#include "support/SearchReference.h"
#include "support/TestGlossary.h"

#include <QDir>
#include <QTest>

#include <algorithm>
#include <set>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

QStringList Terms(const std::vector<TGlossaryEntry> &entries)
{
    QStringList terms;
    for (const TGlossaryEntry &entry : entries)
        terms << entry.KIF;
    return terms;
}

bool Holds(const QString &text, const QString &word)
{
    return AsciiLower(text).contains(AsciiLower(word)) || AsciiLower(text).contains(AsciiLower(InStoredCodes(word)));
}

// Every entry of the image, read with plain SQL.
std::vector<TGlossaryEntry> AllEntries(const QByteArray &image)
{
    TSqlConnection connection;
    connection.OpenImage(image);
    TSqlStatement statement(connection, QStringLiteral("SELECT KIF, LEIRAS, AZ FROM tbl_Data"));
    std::vector<TGlossaryEntry> entries;
    while (statement.Step())
        entries.push_back({statement.Text(0), statement.Text(1), statement.Int64(2)});
    return entries;
}

// The ranking written again from its rules, for words without "%" or "_".
QStringList ReferenceTerms(const QByteArray &image, const QStringList &words)
{
    const QString phrase = AsciiLower(words.join(u' '));
    const QString storedPhrase = InStoredCodes(phrase);
    std::vector<std::tuple<int, QByteArray, std::int64_t, QString>> hits;
    for (const TGlossaryEntry &entry : AllEntries(image)) {
        const bool all = std::all_of(words.begin(), words.end(), [&](const QString &word) {
            return Holds(entry.KIF, word) || Holds(entry.LEIRAS, word);
        });
        if (!all)
            continue;
        const QString term = AsciiLower(entry.KIF);
        int tier = 3;
        if (term == phrase || term == storedPhrase)
            tier = 0;
        else if (term.startsWith(phrase) || term.startsWith(storedPhrase))
            tier = 1;
        else if (std::any_of(words.begin(), words.end(), [&](const QString &word) { return Holds(entry.KIF, word); }))
            tier = 2;
        hits.emplace_back(tier, entry.KIF.toUtf8(), *entry.AZ, entry.KIF);
    }
    std::sort(hits.begin(), hits.end());
    QStringList terms;
    for (const auto &hit : hits)
        terms << std::get<3>(hit);
    return terms;
}

} // namespace

class TestGlossaryLookup : public QObject {
    Q_OBJECT

private:
    QByteArray m_image = EmbeddedGlossary().value_or(QByteArray());

private Q_SLOTS:
    void initTestCase() { QVERIFY2(!m_image.isEmpty(), "the glossary is not embedded"); }

    void readsTheImageInPlaceWithoutAFile()
    {
        TScratchDirectory dir;
        QVERIFY(dir.IsCurrent());
        const QByteArray before(m_image.constData(), m_image.size()); // a deep copy
        {
            TGlossaryLookup lookup(m_image);
            QCOMPARE(lookup.Find({QStringLiteral("a")}).size(), std::size_t(726));
            TSqlConnection connection;
            connection.OpenImage(m_image);
            QVERIFY_THROWS_EXCEPTION(TGlossaryError, connection.Exec(QStringLiteral("UPDATE tbl_Data SET KIF = 'x'")));
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        QVERIFY(m_image == before);
    }

    void refusesBytesThatAreNoGlossary_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray(4096, 'x');
        QTest::newRow("cut after the header") << m_image.left(100);
    }

    void refusesBytesThatAreNoGlossary()
    {
        QFETCH(QByteArray, image);
        QVERIFY_THROWS_EXCEPTION(TGlossaryError, TGlossaryLookup lookup(image); lookup.Find({QStringLiteral("a")}));
        const auto *bytes = reinterpret_cast<const unsigned char *>(image.constData());
        QVERIFY_THROWS_EXCEPTION(TLookupError, TImageLookup lookup(bytes, std::size_t(image.size()));
                                 lookup.Find({"a"}));
    }

    // The terminal command's copy of the glossary, carried without Qt, is the window's.
    void theCommandCarriesTheSameBytes()
    {
        QCOMPARE(QByteArrayView(tarvolin_glossary_image, qsizetype(GlossaryImageSize())), QByteArrayView(m_image));
    }

    // The terminal command looks up without Qt, through the same query: the same
    // entries in the same order as the desktop search, text and all.
    void theCommandFindsWhatTheProviderFinds_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<int>("limit");
        QTest::newRow("cpu") << QStringList{u"cpu"_s} << 10;
        QTest::newRow("tűzfal") << QStringList{u"tűzfal"_s} << -1;
        QTest::newRow("„ and ’") << QStringList{u"„"_s, u"’"_s} << -1;
        QTest::newRow("Ő, capital") << QStringList{u"Ő"_s} << -1;
        QTest::newRow("two words") << QStringList{u"hard"_s, u"disk"_s} << -1;
        QTest::newRow("words with blanks and quotes") << QStringList{u"O'Neil"_s, u"'; --"_s} << -1;
        QTest::newRow("wildcards") << QStringList{u"c%u"_s, u"_"_s} << 30;
        QTest::newRow("equal terms") << QStringList{u"ems"_s} << -1;
        QTest::newRow("every entry") << QStringList{u"a"_s} << -1;
        QTest::newRow("one") << QStringList{u"hálózat"_s} << 1;
        QTest::newRow("nothing") << QStringList{u"xyzzy"_s} << -1;
    }

    void theCommandFindsWhatTheProviderFinds()
    {
        QFETCH(QStringList, words);
        QFETCH(int, limit);
        TGlossaryLookup lookup(m_image);
        TImageLookup command(tarvolin_glossary_image, GlossaryImageSize());
        std::vector<std::string> utf8;
        for (const QString &word : words)
            utf8.push_back(word.toStdString());
        std::vector<TFoundEntry> expected;
        for (const TGlossaryEntry &entry : lookup.Find(words, limit))
            expected.push_back({entry.KIF.toStdString(), entry.LEIRAS.toStdString(), *entry.AZ});
        QCOMPARE(command.Find(utf8, limit), expected);
    }

    void ranksLikeTheRules_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QStringList>("first"); // the best hits, as the glossary stores them
        QTest::newRow("cpu") << QStringList{u"cpu"_s} << QStringList{u"CPU"_s, u"CPU foglalat"_s, u"ALU"_s};
        QTest::newRow("tűzfal: typed ű finds the stored code")
            << QStringList{u"tűzfal"_s} << QStringList{u"T\u00fbzfal"_s, u"DMZ"_s, u"Kiberbiztonság"_s};
        QTest::newRow("„ alone") << QStringList{u"„"_s} << QStringList{u"Backdoor"_s, u"Breakpoint"_s};
        QTest::newRow("equal terms by id")
            << QStringList{u"ems"_s} << QStringList{u"EMS"_s, u"EMS"_s, u"EMS"_s, u"DOS"_s};
        QTest::newRow("term holding the word")
            << QStringList{u"port"_s} << QStringList{u"Port"_s, u"COM port"_s, u"DisplayPort"_s};
        QTest::newRow("upper case") << QStringList{u"ETHERNET"_s}
                                    << QStringList{u"Ethernet"_s, u"1000BASE-T"_s, u"100BASE-T"_s};
        QTest::newRow("two words") << QStringList{u"hard"_s, u"disk"_s} << QStringList{u"HDD"_s};
        QTest::newRow("two words, one in the term") << QStringList{u"gigabit"_s, u"kábel"_s} << QStringList();
        QTest::newRow("nothing") << QStringList{u"xyzzy"_s} << QStringList();
    }

    void ranksLikeTheRules()
    {
        QFETCH(QStringList, words);
        QFETCH(QStringList, first);
        TGlossaryLookup lookup(m_image);
        const QStringList terms = Terms(lookup.Find(words));
        QCOMPARE(terms, ReferenceTerms(m_image, words));
        QCOMPARE(terms.mid(0, first.size()), first);
        QCOMPARE(Terms(lookup.Find(words, 2)), terms.mid(0, 2));
    }

    void tiersOnASmallGlossary()
    {
        TTestDatabase database({{u"disk"_s, u"Lemez."_s},
                                {u"Hard disk drive"_s, u"Meghajtó."_s},
                                {u"hard disk"_s, u"Kisbetűvel."_s},
                                {u"SSD"_s, u"Nem hard disk."_s},
                                {u"Diskette"_s, u"Nem hard."_s},
                                {u"Hard disk"_s, u"Nagybetűvel."_s}});
        TGlossaryLookup lookup(database.Bytes());
        QCOMPARE(Terms(lookup.Find({u"hard"_s, u"disk"_s})),
                 (QStringList{u"Hard disk"_s, u"hard disk"_s, u"Hard disk drive"_s, u"Diskette"_s, u"SSD"_s}));
        QCOMPARE(Terms(lookup.Find({u"hard disk"_s})),
                 (QStringList{u"Hard disk"_s, u"hard disk"_s, u"Hard disk drive"_s, u"SSD"_s}));
        QCOMPARE(Terms(lookup.Find({})), QStringList());
        QCOMPARE(Terms(lookup.Find({u"disk"_s}, 0)), QStringList());
    }

    // Quotes, comment markers and wildcards in a word: data, matched as the search tab matches them.
    void matchesWhatTheSearchTabFinds_data()
    {
        QTest::addColumn<QString>("word");
        for (const char16_t *word : {u"cpu", u"tűzfal", u"„", u"Ő", u"&", u"_", u"%", u"c%u", u"O'Neil", u"'; --",
                                     u"'); DROP TABLE tbl_Data; --", u"?1", u"ems"})
            QTest::newRow(QString::fromUtf16(word).toUtf8().constData()) << QString::fromUtf16(word);
    }

    void matchesWhatTheSearchTabFinds()
    {
        QFETCH(QString, word);
        TSqlConnection connection;
        connection.OpenImage(m_image);
        TEntryList list(connection);
        list.Search(word);
        std::set<std::int64_t> searched;
        for (int i = 1; list.Entry(i); ++i)
            searched.insert(*list.Entry(i)->AZ);
        TGlossaryLookup lookup(m_image);
        std::set<std::int64_t> found;
        for (const TGlossaryEntry &entry : lookup.Find({word}))
            found.insert(*entry.AZ);
        QCOMPARE(found, searched);
        QCOMPARE(lookup.Find({u"a"_s}).size(), std::size_t(726)); // the table is still whole
    }

    void tooLongAWordFailsWithTheEnginesMessage()
    {
        TGlossaryLookup lookup(m_image);
        try {
            lookup.Find({QString(50001, u'a')});
            QFAIL("a word of 50001 bytes was looked up");
        } catch (const TGlossaryError &error) {
            QCOMPARE(error.message(), u"LIKE or GLOB pattern too complex"_s);
        }
        TImageLookup command(tarvolin_glossary_image, GlossaryImageSize());
        try {
            command.Find({std::string(50001, 'a')});
            QFAIL("the command looked up a word of 50001 bytes");
        } catch (const TLookupError &error) {
            QCOMPARE(error.what(), "LIKE or GLOB pattern too complex");
        }
    }

    void entryById()
    {
        TGlossaryLookup lookup(m_image);
        const TGlossaryEntry cpu = lookup.Find({u"cpu"_s}).front();
        QCOMPARE(lookup.Entry(*cpu.AZ), std::optional(cpu));
        QCOMPARE(lookup.Entry(*cpu.AZ), std::optional(cpu)); // the statement is used again
        QCOMPARE(lookup.Entry(100000), std::nullopt);
    }

    void firstSentence_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("two sentences") << u"Egy mondat. Kettő."_s << u"Egy mondat."_s;
        QTest::newRow("one sentence") << u"Csak egy."_s << u"Csak egy."_s;
        QTest::newRow("no full stop") << u"Vég nélkül"_s << u"Vég nélkül"_s;
        QTest::newRow("abbreviation") << u"Ilyen pl. a lemez. Más."_s << u"Ilyen pl. a lemez."_s;
        QTest::newRow("number") << u"A 3.5 hüvelyk. Más."_s << u"A 3.5 hüvelyk."_s;
        QTest::newRow("next sentence opens with a digit") << u"Gyors lemez. 2019 óta gyártják."_s << u"Gyors lemez."_s;
        QTest::newRow("stored quote after it") << u"Első! \u0084Idézet\u0094."_s << u"Első!"_s;
        QTest::newRow("stored capital after it") << u"Első? \u00d5 is."_s << u"Első?"_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void firstSentence()
    {
        QFETCH(QString, description);
        QFETCH(QString, sentence);
        QCOMPARE(TGlossaryLookup::FirstSentence(description), sentence);
    }

    void shownIsWhatWasTyped()
    {
        const QString typed = u"Őrző űrlap „idézet” és ’ ÁÉÍÓÖÜ áéíóöü"_s;
        QCOMPARE(StoredText::Shown(StoredText::Of(typed)), typed);
        QCOMPARE(StoredText::Shown(u"T\u00fbzfal \u0084x\u0094 \u00f5 \u00d5 \u00db \u0092"_s),
                 u"Tűzfal „x” ő Ő Ű ’"_s);
        // The terminal command's UTF-8 forms give the same text, beyond U+FFFF too.
        const QString mixed = typed + u" \u00f5\u0084 \U0001F600"_s;
        QCOMPARE(QString::fromStdString(StoredCodes::CodesOfUtf8(mixed.toStdString())), StoredText::Of(mixed));
        QCOMPARE(QString::fromStdString(StoredCodes::ShownUtf8(mixed.toStdString())), StoredText::Shown(mixed));
        // Bytes that are no UTF-8 come out as U+FFFD, one for each byte, as Qt reads them.
        for (const char *bytes : {"a\xE2\x82z\xC5\x91", "\xED\xA0\x80\xC0\xAF", "\xF4\x90\x80\x80\xFF"})
            QCOMPARE(QString::fromStdString(StoredCodes::ShownUtf8(bytes)),
                     StoredText::Shown(QString::fromUtf8(bytes)));
    }
};

QTEST_GUILESS_MAIN(TestGlossaryLookup)
#include "tst_glossarylookup.moc"
