// Writes the glossary database file: the engine's table, then one row per entry in
// source order, so the ids run from 1 and the leaves fill in id order.
#pragma once

#include "GlossarySource.h"

#include <QString>

// Replaces `path` with a fresh database holding `entries`; throws std::runtime_error.
void BuildGlossaryDatabase(const QList<TSourceEntry> &entries, const QString &path);
