// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlossaryLookup.h"

#include "LookupQuery.h"
#include "Statements.h"

namespace {

// The look-up's query (shared with the terminal command, so built in UTF-8) in the
// strings the statement takes.
struct TQtLookupQuery {
    QString select;
    QStringList patterns;
};

TQtLookupQuery QtLookup(const QStringList &words)
{
    std::vector<std::string> utf8;
    for (const QString &word : words)
        utf8.push_back(word.toStdString());
    const Statements::TLookupQuery query = Statements::Lookup(utf8);
    TQtLookupQuery converted{QString::fromStdString(query.select), {}};
    for (const std::string &pattern : query.patterns)
        converted.patterns << QString::fromStdString(pattern);
    return converted;
}

} // namespace

TGlossaryLookup::TGlossaryLookup(const QByteArray &image)
{
    m_connection.OpenImage(image);
}

TGlossaryLookup::~TGlossaryLookup() = default;

std::vector<TGlossaryEntry> TGlossaryLookup::Find(const QStringList &words, int limit)
{
    std::vector<TGlossaryEntry> hits;
    if (words.isEmpty() || limit == 0)
        return hits;
    // Statements differ only by the number of words; a person looks up with a few.
    const TQtLookupQuery query = QtLookup(words);
    TSqlStatement statement(m_connection, query.select);
    statement.Bind(1, std::int64_t(limit < 0 ? -1 : limit));
    for (qsizetype i = 0; i < query.patterns.size(); ++i)
        statement.Bind(int(i) + 2, query.patterns[i]);
    namespace Column = Statements::Column;
    while (statement.Step())
        hits.push_back({statement.Text(Column::KIF), statement.Text(Column::LEIRAS), statement.Int64(Column::AZ)});
    return hits;
}

std::optional<TGlossaryEntry> TGlossaryLookup::Entry(std::int64_t id)
{
    // Prepared when first needed: the terminal command never asks.
    if (!m_entry)
        m_entry = std::make_unique<TSqlStatement>(m_connection, Statements::kSelectEntry);
    m_entry->Reset();
    m_entry->Bind(1, id);
    if (!m_entry->Step())
        return std::nullopt;
    namespace Column = Statements::Column;
    TGlossaryEntry entry{m_entry->Text(Column::KIF), m_entry->Text(Column::LEIRAS), m_entry->Int64(Column::AZ)};
    m_entry->Reset(); // releases the read at once
    return entry;
}

QString TGlossaryLookup::FirstSentence(const QString &description)
{
    // "pl. a" or "stb. és" go on: only what looks like the start of a new sentence ends one.
    for (qsizetype i = 0; i < description.size(); ++i) {
        const QChar c = description[i];
        if (c != u'.' && c != u'!' && c != u'?')
            continue;
        if (i + 1 == description.size())
            return description;
        if (i + 2 < description.size() && description[i + 1] == u' ') {
            const QChar next = description[i + 2];
            if (next.isUpper() || next.isDigit() || next == QChar(0x84) || next == u'„' || next == u'"')
                return description.left(i + 1);
        }
    }
    return description;
}
