// Stores for start-up tests: a glossary given as bytes, one whose working copy
// vanishes between writing and checking it, and one failing at a chosen step.
#pragma once

#include "GlossaryStore.h"
#include "TestGlossary.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>
#include <unistd.h>

inline TResourceLoader Bytes(const QByteArray &bytes)
{
    return [bytes] { return std::optional<QByteArray>(bytes); };
}

// Removes the working copy right after it is written.
class TVanishingStore : public TGlossaryStore {
public:
    using TGlossaryStore::TGlossaryStore;

protected:
    void WorkingCopyReady(const QByteArray &path) override { ::unlink(path.constData()); }
};

// Prepares, in the current directory `directory`, a store whose Open fails at the
// step `failure` names: resource, removed, procfs, vanish, garbage or notable.
inline void MakeFailingStore(const QString &failure, const QByteArray &fixture, const QString &directory,
                             std::unique_ptr<TGlossaryStore> &store)
{
    if (failure == u"resource") {
        store = std::make_unique<TGlossaryStore>([] { return EmbeddedGlossary(QStringLiteral("Resource_2")); });
    } else if (failure == u"removed") {
        const QString gone = QDir(directory).filePath(QStringLiteral("gone"));
        QVERIFY(QDir().mkdir(gone));
        QVERIFY(QDir::setCurrent(gone));
        QVERIFY(::rmdir(QFile::encodeName(gone).constData()) == 0);
        store = std::make_unique<TGlossaryStore>(Bytes(fixture));
    } else if (failure == u"procfs") {
        QVERIFY(QDir::setCurrent(QStringLiteral("/proc"))); // not even root can create files here
        store = std::make_unique<TGlossaryStore>(Bytes(fixture));
    } else if (failure == u"vanish") {
        store = std::make_unique<TVanishingStore>(Bytes(fixture));
    } else if (failure == u"garbage") {
        store = std::make_unique<TGlossaryStore>(Bytes(QByteArray(131072, 'x')));
    } else {
        QCOMPARE(failure, QStringLiteral("notable"));
        TTestDatabase empty({});
        TSqlConnection connection;
        connection.Open(empty.Path());
        connection.Exec(QStringLiteral("DROP TABLE tbl_Data"));
        connection.Close();
        store = std::make_unique<TGlossaryStore>(Bytes(empty.Bytes()));
    }
}
