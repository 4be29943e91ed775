// SPDX-License-Identifier: GPL-3.0-or-later
// The look-up behind the terminal command and the desktop search: the embedded
// glossary read in place without a file, letters folded as a table written out by
// hand says, the hits ranked by how well the term fits, and near misses.
#include "Folding.h"
#include "GlossaryImage.h"
#include "GlossaryStore.h"
#include "ImageLookup.h"
#include "StoredText.h"
#include "support/ScratchDirectory.h"
#include "support/TestGlossary.h"

#include <QDir>
#include <QTest>

#include <algorithm>
#include <sqlite3.h>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

std::vector<std::string> Utf8(const QStringList &words)
{
    std::vector<std::string> utf8;
    for (const QString &word : words)
        utf8.push_back(word.toStdString());
    return utf8;
}

// KIF holds the stored form of a term, so it goes through StoredText::Shown before it is compared
// with terms as typed. The order of the hits is kept, which lets one list comparison check the
// ranking as well.
QStringList Terms(const std::vector<TFoundEntry> &entries)
{
    QStringList terms;
    for (const TFoundEntry &entry : entries)
        terms << StoredText::Shown(QString::fromStdString(entry.KIF));
    return terms;
}

// Only the hits survive here: total, tiers and the nearMisses flag are dropped, so near misses
// look like ordinary matches in this list. The default limit of -1 returns every hit, while 0
// returns none.
QStringList Terms(const TImageLookup &lookup, const QStringList &words, int limit = -1)
{
    return Terms(lookup.Find(Utf8(words), limit).hits);
}

// Folding again, the way Qt's strings do it: decomposed, without the combining
// marks, case folded.
QString ReferenceFold(const QString &text)
{
    QString out;
    // Form D splits ő into o and U+030B, and the mark is then left out. Letters without a
    // canonical decomposition, such as ø, ł and đ, pass through whole. The loop sees UTF-16 units;
    // surrogate halves are not marks, so characters beyond U+FFFF stay intact.
    for (const QChar c : text.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out.toCaseFolded();
}

struct TShownRow {
    QString term;
    QString description;
    std::int64_t id;
};

// Every entry of the image as shown, read with the bare SQLite C API.
std::vector<TShownRow> AllEntries(const QByteArray &image)
{
    std::vector<TShownRow> rows;
    sqlite3 *db = nullptr;
    // SQLite works on the buffer handed to it, and data() detaches this copy from the caller's
    // image. Without SQLITE_DESERIALIZE_FREEONCLOSE the buffer stays owned by the QByteArray, so
    // it has to live until the connection is closed.
    QByteArray copy = image;
    sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_deserialize(db, "main", reinterpret_cast<unsigned char *>(copy.data()), copy.size(), copy.size(),
                        SQLITE_DESERIALIZE_READONLY);
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(db, "SELECT KIF, LEIRAS, AZ FROM tbl_Data", -1, &select, nullptr);
    // SQLite's column pointers hold only until the next step, so each text is copied into a
    // QString at once.
    const auto text = [select](int column) {
        return StoredText::Shown(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(select, column)),
                                                   sqlite3_column_bytes(select, column)));
    };
    while (sqlite3_step(select) == SQLITE_ROW)
        rows.push_back({text(0), text(1), sqlite3_column_int64(select, 2)});
    // The statement has to go first: sqlite3_close refuses to close a connection that still has an
    // unfinalized statement.
    sqlite3_finalize(select);
    sqlite3_close(db);
    return rows;
}

// The ranking written again from its rules, on the reference folding.
QStringList ReferenceTerms(const QByteArray &image, const QStringList &words)
{
    QStringList folded;
    for (const QString &word : words)
        folded << ReferenceFold(word);
    // Words are joined with one space, so "hard" and "disk" are ranked as the phrase "hard disk",
    // although a row needs only to hold the two words separately to be a hit.
    const QString phrase = folded.join(u' ');
    std::vector<std::tuple<int, bool, QByteArray, std::int64_t, QString>> hits;
    for (const TShownRow &row : AllEntries(image)) {
        const QString term = ReferenceFold(row.term);
        const QString description = ReferenceFold(row.description);
        const auto holds = [&](const QString &word) { return term.contains(word) || description.contains(word); };
        // Each word may be found in the term or in the description, not necessarily all in the
        // same one. An empty list of words would let every row through here, so the tests for
        // empty input write their expected lists by hand.
        if (!std::all_of(folded.begin(), folded.end(), holds))
            continue;
        // Tier 3 is what remains when no word is in the term and the description alone matched.
        // The checks run from best to worst and the first that fits wins: equal to the phrase,
        // starting with it, then holding at least one of the words.
        int tier = 3;
        if (term == phrase)
            tier = 0;
        else if (term.startsWith(phrase))
            tier = 1;
        else if (std::any_of(folded.begin(), folded.end(), [&](const QString &word) { return term.contains(word); }))
            tier = 2;
        // This compares with case folded but accents kept, and is true as soon as one word is
        // found only by dropping accents. Since false sorts before true, "tuzfal" puts Tuzfal
        // ahead of Tűzfal, and "tűzfal" does the opposite.
        const bool accentsDiffer = !std::all_of(words.begin(), words.end(), [&](const QString &word) {
            return row.term.toCaseFolded().contains(word.toCaseFolded())
                   || row.description.toCaseFolded().contains(word.toCaseFolded());
        });
        // The order of the tuple is the order of the ranking: tier, accents, the bytes of the
        // stored term, then the id for equal terms. Bytes put capitals first, so "Hard disk" (H is
        // 0x48) precedes "hard disk" (h is 0x68). The shown term comes last because it is only
        // carried along for the result.
        hits.emplace_back(tier, accentsDiffer, StoredText::Of(row.term).toUtf8(), row.id, row.term);
    }
    std::sort(hits.begin(), hits.end());
    QStringList terms;
    for (const auto &hit : hits)
        terms << std::get<4>(hit);
    return terms;
}

} // namespace

// The fixture holds the glossary twice: m_image feeds the reference ranking and m_lookup searches
// the command's copy. Comparing their results makes sense only while both have the same bytes,
// which theCommandCarriesTheSameBytes checks.
class TestGlossaryLookup : public QObject {
    Q_OBJECT

private:
    // A missing resource becomes an empty array here, so it is reported by initTestCase with a
    // message.
    QByteArray m_image = EmbeddedGlossary().value_or(QByteArray());
    const TImageLookup m_lookup{tarvolin_glossary_image, GlossaryImageSize()};

private Q_SLOTS:
    // When initTestCase fails, Qt Test skips the remaining test functions, so they may rely on
    // m_image having content.
    void initTestCase() { QVERIFY2(!m_image.isEmpty(), "the glossary is not embedded"); }

    // The rule's folding, written out: every letter's case, diacritics to the base
    // letter, every other character as it is.
    void folding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::newRow("ASCII") << u"ABCxyz019 Wi-Fi"_s << u"abcxyz019 wi-fi"_s;
        QTest::newRow("Hungarian capitals") << u"ÁÉÍÓÖŐÚÜŰ"_s << u"aeiooouuu"_s;
        QTest::newRow("Hungarian small letters") << u"áéíóöőúüű"_s << u"aeiooouuu"_s;
        QTest::newRow("words") << u"TŰZFAL HÁTTÉRTÁR Átviteli"_s << u"tuzfal hattertar atviteli"_s;
        QTest::newRow("other Latin") << u"ÇÑÅŠŽČĘ çñåšžčę"_s << u"cnaszce cnaszce"_s;
        QTest::newRow("no diacritic, a letter of its own") << u"ØŁĐ øłđ"_s << u"øłđ øłđ"_s;
        // Ǘ decomposes in full to U, diaeresis and acute, so both marks have to go, not just the
        // outer one.
        QTest::newRow("two diacritics") << u"Ǘ ǘ Ấ"_s << u"u u a"_s;
        QTest::newRow("typed decomposed") << u"To\u030Bzfal u\u0308"_s << u"tozfal u"_s;
        QTest::newRow("Greek") << u"ΣΑΣ ς Ά"_s << u"σασ σ α"_s;
        QTest::newRow("Cyrillic") << u"ЖЁ"_s << u"же"_s;
        // Folding maps one letter to one letter: ẞ becomes ß, not "ss". The micro and ohm signs
        // become the ordinary Greek letters μ and ω.
        QTest::newRow("sharp s, micro, ohm") << u"ß ẞ µ Ω"_s << u"ß ß μ ω"_s;
        QTest::newRow("dotted capital I") << u"İ"_s << u"i"_s;
        QTest::newRow("titlecase digraph") << u"ǅ"_s << u"ǆ"_s;
        // Only canonical decompositions count. Full-width letters change case but stay full width,
        // just as the ligature ﬁ in the last row is not split into f and i.
        QTest::newRow("full width") << u"ＡＢ"_s << u"ａｂ"_s;
        QTest::newRow("beyond U+FFFF") << u"\U00010400 \U0001F600"_s << u"\U00010428 \U0001F600"_s;
        QTest::newRow("wildcards and marks are plain") << u"% _ „ ” ’ – & ﬁ"_s << u"% _ „ ” ’ – & ﬁ"_s;
    }

    void folding()
    {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(QString::fromStdString(Folding::Folded(text.toStdString())), folded);
    }

    // Every stored code folds as its letter does, through the one mapping.
    void storedCodesFoldAsTheirLetters()
    {
        // Each letter in a word of its own: ő and Ő fold alike.
        const auto word = [](const StoredCodes::TStoredPair &pair, const QString &letter) {
            // The code makes each word unique, and the x on both sides and the letter after the
            // digits keep one word from being found inside another, as 24 would be inside 245.
            return u"x%1%2x"_s.arg(int(pair.code)).arg(letter);
        };
        QList<TRow> rows;
        // The word stands only in the description, so the term that comes back tells which code
        // was matched.
        for (const StoredCodes::TStoredPair &pair : StoredCodes::kPairs)
            rows.append(
                {u"Kód %1"_s.arg(int(pair.code)), u"Egy %1 szó."_s.arg(word(pair, QString(QChar(pair.letter))))});
        TTestDatabase database(rows);
        // The look-up below gets a bare pointer into these bytes, so they are declared before it
        // and outlive it.
        const QByteArray bytes = database.Bytes();
        const TImageLookup lookup(reinterpret_cast<const unsigned char *>(bytes.constData()),
                                  std::size_t(bytes.size()));
        for (const StoredCodes::TStoredPair &pair : StoredCodes::kPairs) {
            const QString letter(QChar(pair.letter));
            const QStringList term{u"Kód %1"_s.arg(int(pair.code))};
            QCOMPARE(Terms(lookup, {word(pair, letter.toUpper())}), term);
            QCOMPARE(Terms(lookup, {word(pair, letter.toLower())}), term);
            // The letter's folded form is typed here, so for ő the search is for a plain o between
            // the code and the x.
            QCOMPARE(Terms(lookup, {word(pair, ReferenceFold(letter))}), term);
        }
    }

    void readsTheImageInPlaceWithoutAFile()
    {
        TScratchDirectory dir;
        // With the scratch directory as the current one, a file created under a relative name
        // would show up in the listing below.
        QVERIFY(dir.IsCurrent());
        // Plain assignment would only share the buffer, and the final comparison would then
        // compare the image with itself.
        const QByteArray before(m_image.constData(), m_image.size()); // a deep copy
        {
            // The inner block destroys the look-up before the directory is listed, so files left
            // by closing it would be noticed too.
            const TImageLookup lookup(reinterpret_cast<const unsigned char *>(m_image.constData()),
                                      std::size_t(m_image.size()));
            QCOMPARE(lookup.Find({"a"}).hits.size(), std::size_t(726));
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        QVERIFY(m_image == before);
    }

    void refusesBytesThatAreNoGlossary_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray(4096, 'x');
        // An SQLite header is 100 bytes long, so this row has the right beginning but no content
        // after it.
        QTest::newRow("cut after the header") << m_image.left(100);
    }

    void refusesBytesThatAreNoGlossary()
    {
        QFETCH(QByteArray, image);
        const auto *bytes = reinterpret_cast<const unsigned char *>(image.constData());
        // The refusal has to come from the constructor, before any search is made.
        QVERIFY_THROWS_EXCEPTION(TLookupError, TImageLookup lookup(bytes, std::size_t(image.size())));
    }

    // The terminal command's copy of the glossary, carried without Qt, is the window's.
    void theCommandCarriesTheSameBytes()
    {
        QCOMPARE(QByteArrayView(tarvolin_glossary_image, qsizetype(GlossaryImageSize())), QByteArrayView(m_image));
    }

    void ranksLikeTheRules_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QStringList>("first"); // the best hits
        QTest::newRow("cpu") << QStringList{u"cpu"_s} << QStringList{u"CPU"_s, u"CPU foglalat"_s, u"ALU"_s};
        QTest::newRow("tűzfal") << QStringList{u"tűzfal"_s} << QStringList{u"Tűzfal"_s, u"DMZ"_s, u"Kiberbiztonság"_s};
        QTest::newRow("TŰZFAL") << QStringList{u"TŰZFAL"_s} << QStringList{u"Tűzfal"_s, u"DMZ"_s, u"Kiberbiztonság"_s};
        QTest::newRow("TUZFAL") << QStringList{u"TUZFAL"_s} << QStringList{u"Tűzfal"_s, u"DMZ"_s, u"Kiberbiztonság"_s};
        QTest::newRow("ÁTVITELI as átviteli") << QStringList{u"ÁTVITELI"_s} << QStringList();
        QTest::newRow("hattertar") << QStringList{u"hattertar"_s} << QStringList();
        QTest::newRow("„ alone") << QStringList{u"„"_s} << QStringList{u"Backdoor"_s, u"Breakpoint"_s};
        QTest::newRow("equal terms by id")
            << QStringList{u"ems"_s} << QStringList{u"EMS"_s, u"EMS"_s, u"EMS"_s, u"DOS"_s};
        QTest::newRow("term holding the word")
            << QStringList{u"port"_s} << QStringList{u"Port"_s, u"COM port"_s, u"DisplayPort"_s};
        // HDD contains neither "hard" nor "disk", so it is a tier 3 hit. It can lead only because
        // no entry that matches both words has one of them in its term.
        QTest::newRow("two words") << QStringList{u"hard"_s, u"DISK"_s} << QStringList{u"HDD"_s};
        QTest::newRow("mixed accents") << QStringList{u"halozat"_s, u"VÉDELMI"_s} << QStringList();
        QTest::newRow("quotes are data") << QStringList{u"O'Neil"_s, u"'; --"_s} << QStringList();
    }

    void ranksLikeTheRules()
    {
        QFETCH(QStringList, words);
        QFETCH(QStringList, first);
        // Near misses would appear in this list as well, so where the reference finds nothing, the
        // comparison also requires that none are offered.
        const QStringList terms = Terms(m_lookup, words);
        QCOMPARE(terms, ReferenceTerms(m_image, words));
        // An empty "first" compares two empty lists, which leaves such rows to the reference
        // ranking alone.
        QCOMPARE(terms.mid(0, first.size()), first);
        const TImageLookup::TResult two = m_lookup.Find(Utf8(words), 2);
        QCOMPARE(Terms(two.hits), terms.mid(0, 2));
        // The limit cuts the hits but not the count: with a limit of 2, total still gives the
        // number of all matches.
        QCOMPARE(two.total, std::size_t(terms.size()));
    }

    // Every letter's case and accents: the same entries however it is typed.
    void capitalsAndAccentsFindTheSame_data()
    {
        QTest::addColumn<QStringList>("forms");
        QTest::newRow("átviteli") << QStringList{u"átviteli"_s, u"ÁTVITELI"_s, u"atviteli"_s, u"ÁtViTeLi"_s};
        QTest::newRow("tűzfal") << QStringList{u"tűzfal"_s, u"TŰZFAL"_s, u"TUZFAL"_s, u"tuzfal"_s, u"TűZFAL"_s};
        QTest::newRow("háttértár") << QStringList{u"háttértár"_s, u"HÁTTÉRTÁR"_s, u"hattertar"_s};
    }

    void capitalsAndAccentsFindTheSame()
    {
        QFETCH(QStringList, forms);
        const QStringList first = Terms(m_lookup, {forms.front()});
        // Without this check, forms that all find nothing would agree with each other and pass.
        QVERIFY(!first.isEmpty());
        QCOMPARE(first, ReferenceTerms(m_image, {forms.front()}));
        // The order is compared too. That holds while accents rank the hits alike for every form;
        // a glossary with both Tuzfal and Tűzfal would order them by what was typed, as
        // tiersOnASmallGlossary shows.
        for (const QString &form : forms)
            QCOMPARE(Terms(m_lookup, {form}), first);
    }

    // "%" and "_" are characters like any other, not LIKE's wildcards.
    void wildcardsArePlainCharacters_data()
    {
        QTest::addColumn<QString>("word");
        // As LIKE patterns, "c%u" and "c_u" would both match CPU. "?1" is how SQLite writes a
        // numbered parameter.
        for (const char16_t *word : {u"_", u"%", u"c%u", u"c_u", u"&", u"?1"})
            QTest::newRow(QString::fromUtf16(word).toUtf8().constData()) << QString::fromUtf16(word);
    }

    void wildcardsArePlainCharacters()
    {
        QFETCH(QString, word);
        const TImageLookup::TResult found = m_lookup.Find(Utf8({word}));
        QVERIFY(!found.nearMisses);
        QCOMPARE(Terms(found.hits), ReferenceTerms(m_image, {word}));
        // The word "a" alone finds 726 entries, so a "%" that matched everything would reach at
        // least that number.
        QVERIFY(found.total < 726);
    }

    void tiersOnASmallGlossary()
    {
        TTestDatabase database({{u"disk"_s, u"Lemez."_s},
                                {u"Hard disk drive"_s, u"Meghajtó."_s},
                                {u"hard disk"_s, u"Kisbetűvel."_s},
                                {u"SSD"_s, u"Nem hard disk."_s},
                                {u"Diskette"_s, u"Nem hard."_s},
                                {u"Hard disk"_s, u"Nagybetűvel."_s},
                                {u"Tuzfal"_s, u"Ékezet nélkül."_s},
                                {u"Tűzfal"_s, u"Ékezettel."_s}});
        const QByteArray bytes = database.Bytes();
        const TImageLookup lookup(reinterpret_cast<const unsigned char *>(bytes.constData()),
                                  std::size_t(bytes.size()));
        // "disk" is missing because its row lacks "hard". The two exact terms are tier 0 in byte
        // order, "Hard disk drive" is tier 1, "Diskette" is tier 2 with "hard" in its description,
        // and "SSD" is tier 3.
        QCOMPARE(Terms(lookup, {u"hard"_s, u"disk"_s}),
                 (QStringList{u"Hard disk"_s, u"hard disk"_s, u"Hard disk drive"_s, u"Diskette"_s, u"SSD"_s}));
        // One word with a space in it has to be found in one piece, so "Diskette", which matched
        // the two words separately, drops out.
        QCOMPARE(Terms(lookup, {u"hard disk"_s}),
                 (QStringList{u"Hard disk"_s, u"hard disk"_s, u"Hard disk drive"_s, u"SSD"_s}));
        // The accents as typed come first within a tier; the term order would put Tuzfal first.
        QCOMPARE(Terms(lookup, {u"tűzfal"_s}), (QStringList{u"Tűzfal"_s, u"Tuzfal"_s}));
        QCOMPARE(Terms(lookup, {u"TŰZFAL"_s}), (QStringList{u"Tűzfal"_s, u"Tuzfal"_s}));
        QCOMPARE(Terms(lookup, {u"tuzfal"_s}), (QStringList{u"Tuzfal"_s, u"Tűzfal"_s}));
        // No words means no hits, not the whole glossary.
        QCOMPARE(Terms(lookup, {}), QStringList());
        QCOMPARE(Terms(lookup, {u""_s}), QStringList());
        QCOMPARE(Terms(lookup, {u"\u0301"_s}), QStringList()); // a lone accent folds to nothing
        // An empty word beside a real one is ignored and does not empty the result.
        QCOMPARE(Terms(lookup, {u""_s, u"ssd"_s}), QStringList{u"SSD"_s});
        QCOMPARE(Terms(lookup, {u"disk"_s}, 0), QStringList());
    }

    void nearMisses_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QStringList>("first"); // nearest first; empty: none at all
        QTest::newRow("a letter too many") << QStringList{u"wiifi"_s} << QStringList{u"Wi-Fi"_s};
        QTest::newRow("a doubled letter") << QStringList{u"emaill"_s} << QStringList{u"E-mail"_s};
        QTest::newRow("a typo") << QStringList{u"etehrnet"_s} << QStringList{u"Ethernet"_s};
        QTest::newRow("two words") << QStringList{u"WII"_s, u"fi"_s} << QStringList{u"Wi-Fi"_s};
        QTest::newRow("nothing near") << QStringList{u"xyzzy"_s} << QStringList();
        QTest::newRow("no letters") << QStringList{u"_"_s} << QStringList();
        QTest::newRow("a long word") << QStringList{QString(50001, u'a')} << QStringList();
    }

    void nearMisses()
    {
        QFETCH(QStringList, words);
        QFETCH(QStringList, first);
        const TImageLookup::TResult found = m_lookup.Find(Utf8(words));
        // The flag is set only when there is something to offer; with nothing near, it stays false
        // and the hits are empty.
        QCOMPARE(found.nearMisses, !first.isEmpty());
        QCOMPARE(Terms(found.hits).mid(0, first.size()), first);
        // Every near miss carries the one special tier, so a caller can tell it from a ranked
        // match.
        for (const int tier : found.tiers)
            QCOMPARE(tier, TImageLookup::kNearMissTier);
        // This guards the test data: if an entry containing one of these words were added, the row
        // would no longer be testing near misses.
        QCOMPARE(ReferenceTerms(m_image, words), QStringList()); // offered only where nothing matches
    }

    // The engine's old limits (999 words, patterns of 50,000 bytes) are gone: the
    // rule runs in C++ over the rows, bounded by the memory alone.
    void anyNumberOfWordsOfAnyLength()
    {
        // Repeating a word changes nothing: 5000 times "a" finds the same 726 entries as a single
        // "a".
        QCOMPARE(m_lookup.Find(std::vector<std::string>(5000, "a")).total, std::size_t(726));
        QCOMPARE(m_lookup.Find({std::string(100000, 'a')}).total, std::size_t(0));
        std::string ő;
        // Each ő is two bytes in UTF-8, so this is 60,000 bytes as typed but only 30,000 once
        // folded to plain o.
        for (int i = 0; i < 30000; ++i)
            ő += "ő";
        QCOMPARE(m_lookup.Find({ő}).total, std::size_t(0));
    }

    void entryById()
    {
        const TFoundEntry cpu = m_lookup.Find({"cpu"}).hits.front();
        QCOMPARE(m_lookup.Entry(cpu.AZ), std::optional(cpu));
        // An unknown id gives an empty optional rather than an exception.
        QCOMPARE(m_lookup.Entry(100000), std::nullopt);
    }

    void firstSentence_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("two sentences") << u"Egy mondat. Kettő."_s << u"Egy mondat."_s;
        QTest::newRow("one sentence") << u"Csak egy."_s << u"Csak egy."_s;
        QTest::newRow("no full stop") << u"Vég nélkül"_s << u"Vég nélkül"_s;
        // Taken together, the rows want a sentence to end at a mark followed by a space and then a
        // capital or an opening quote. The lower-case "a" after "pl." keeps the sentence going,
        // and in "3.5" no space follows the point.
        QTest::newRow("abbreviation") << u"Ilyen pl. a lemez. Más."_s << u"Ilyen pl. a lemez."_s;
        QTest::newRow("number") << u"A 3.5 hüvelyk. Más."_s << u"A 3.5 hüvelyk."_s;
        QTest::newRow("quote after it") << u"Első! „Idézet”."_s << u"Első!"_s;
        // Ő takes two bytes in UTF-8, so recognising the capital needs more than a look at one
        // ASCII byte.
        QTest::newRow("capital with accent after it") << u"Első? Ő is."_s << u"Első?"_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void firstSentence()
    {
        QFETCH(QString, description);
        QFETCH(QString, sentence);
        QCOMPARE(QString::fromStdString(Lookup::FirstSentence(description.toStdString())), sentence);
    }

    void shownIsWhatWasTyped()
    {
        const QString typed = u"Őrző űrlap „idézet” és ’ ÁÉÍÓÖÜ áéíóöü"_s;
        QCOMPARE(StoredText::Shown(StoredText::Of(typed)), typed);
        // Here the input is already in stored codes: U+00FB stands for ű, U+0084 for „ and U+0092
        // for ’. Plain ASCII such as "T" and "zfal" is the same in both forms.
        QCOMPARE(StoredText::Shown(u"T\u00fbzfal \u0084x\u0094 \u00f5 \u00d5 \u00db \u0092"_s),
                 u"Tűzfal „x” ő Ő Ű ’"_s);
        // The terminal command's UTF-8 forms give the same text, beyond U+FFFF too.
        const QString mixed = typed + u" \u00f5\u0084 \U0001F600"_s;
        // The mixed text holds shown letters and stored codes side by side, so each conversion
        // also meets characters that are already in its target form.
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
