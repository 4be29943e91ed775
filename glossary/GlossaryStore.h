// Owns the run-time side of the glossary: the working copy written from the
// embedded database, the connection to it, and the entry list over it.
#pragma once

#include "EntryList.h"
#include "SqlConnection.h"
#include "WorkingCopy.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Finds the embedded database; none when it is missing.
using TResourceLoader = std::function<std::optional<QByteArray>()>;

// The database compiled into the executable under `name`, without a copy.
std::optional<QByteArray> EmbeddedGlossary(const QString &name = QStringLiteral("Resource_1"));

namespace StoreMessages {
inline const QString kResource = QStringLiteral("Hiba történt - 1 !");
inline const QString kWrite = QStringLiteral("Hiba történt - 2 !");
inline const QString kMissing = QStringLiteral("Nem található az adatállomány !");
inline const QString kConnect = QStringLiteral("Adatállomány nem nyitható meg !");
inline const QString kQuery = QStringLiteral("Lekérdezés nem hajtható végre !");
// At exit, followed by the path of the copy that stays.
inline const QString kStays = QStringLiteral("Az adatállomány nem törölhető, megmaradt !");
} // namespace StoreMessages

class TGlossaryStore {
public:
    explicit TGlossaryStore(TResourceLoader loader = [] { return EmbeddedGlossary(); });
    virtual ~TGlossaryStore();
    TGlossaryStore(const TGlossaryStore &) = delete;
    TGlossaryStore &operator=(const TGlossaryStore &) = delete;

    // Runs the start-up steps; stops at the first failure and returns its message.
    [[nodiscard]] std::optional<QString> Open();
    // Closes the list and the connection, then deletes the working copy this run
    // wrote. The copy's path, as its directory is named now, when it could not be
    // deleted and stays.
    std::optional<QString> Close();

    TEntryList &EntryList() { return m_entryList; }
    // For display: the names as text. The store itself works on the system's bytes.
    QString v_prdir() const;
    QString WorkingCopyPath() const;
    const QByteArray &NativeWorkingCopyPath() const { return m_workingCopy.Path(); }
    bool Connected() const { return FDConnection1.IsOpen(); }
    const TSqlConnection &Connection() const { return FDConnection1; }

protected:
    // Called between writing the working copy and checking it; a seam for tests.
    virtual void WorkingCopyReady(const QByteArray &nativePath);

private:
    void Connect();

    TResourceLoader m_loader;
    QByteArray m_prdir;         // as getcwd gives it: for display only, not necessarily valid UTF-8
    TWorkingCopy m_workingCopy; // outlives the connection, whose file it is
    TSqlConnection FDConnection1;
    TEntryList m_entryList{FDConnection1};
};
