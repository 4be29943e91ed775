// Stores for start-up tests: a glossary given as bytes, and one whose working
// copy vanishes between writing and checking it.
#pragma once

#include "GlossaryStore.h"

#include <QFile>

inline TResourceLoader Bytes(const QByteArray &bytes)
{
    return [bytes] { return std::optional<QByteArray>(bytes); };
}

// Removes the working copy right after it is written.
class TVanishingStore : public TGlossaryStore {
public:
    using TGlossaryStore::TGlossaryStore;

protected:
    void WorkingCopyReady(const QString &path) override { QFile::remove(path); }
};
