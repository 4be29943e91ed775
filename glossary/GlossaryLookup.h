// SPDX-License-Identifier: GPL-3.0-or-later
// A look-up in the glossary the executable carries, read in place and never
// written: the desktop search answers through it. The terminal command, which
// carries no Qt, runs the same query through TImageLookup.
#pragma once

#include "GlossaryEntry.h"
#include "SqlConnection.h"

#include <QByteArray>
#include <QStringList>

#include <memory>
#include <vector>

class TSqlStatement;

class TGlossaryLookup {
public:
    // Opens the database image read-only in memory; throws TGlossaryError when the
    // bytes are no glossary. Bytes the array only points at must outlive this object.
    explicit TGlossaryLookup(const QByteArray &image);
    ~TGlossaryLookup();
    TGlossaryLookup(const TGlossaryLookup &) = delete;
    TGlossaryLookup &operator=(const TGlossaryLookup &) = delete;

    // The entries matching every word, best first (see Statements::Lookup in LookupQuery.h), at most
    // `limit` of them (a negative limit: all). No word at all finds nothing.
    // Terms and descriptions come as stored; StoredText::Shown turns them into
    // what a person reads. Throws TGlossaryError with the engine's message.
    std::vector<TGlossaryEntry> Find(const QStringList &words, int limit = -1);
    // The entry with the id, if there is one.
    std::optional<TGlossaryEntry> Entry(std::int64_t id);

    // The description's first sentence: up to the first ".", "!" or "?" that ends
    // the text or is followed by a blank and a capital letter, a digit or a quote
    // mark; the whole text when there is none.
    static QString FirstSentence(const QString &description);

private:
    TSqlConnection m_connection;
    std::unique_ptr<TSqlStatement> m_entry; // kept: the provider asks for many metas
};
