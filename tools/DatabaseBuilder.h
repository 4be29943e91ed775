// Writes the glossary database file: the fixed schema, then one row per entry in
// source order, so the ids run from 1 and the leaves fill in id order.
#pragma once

#include "GlossarySource.h"

#include <QString>

// The statement text of the glossary table, byte for byte as the file keeps it.
extern const char *const kCreateTblData;

// Replaces `path` with a fresh database holding `entries`; throws std::runtime_error.
void BuildGlossaryDatabase(const QList<TSourceEntry> &entries, const QString &path);
