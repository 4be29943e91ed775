// SPDX-License-Identifier: GPL-3.0-or-later
// The file a run writes its glossary to, next to whatever the user keeps in the
// same directory. The directory is held open and every call works relative to it,
// so the copy stays in the very directory the run was started in, whatever later
// happens to its name; names are the system's own bytes.
#pragma once

#include <QByteArray>

#include <sys/stat.h>

class TWorkingCopy {
public:
    TWorkingCopy() = default;
    ~TWorkingCopy(); // releases the file, never deletes it
    TWorkingCopy(const TWorkingCopy &) = delete;
    TWorkingCopy &operator=(const TWorkingCopy &) = delete;

    // Removes the copies that killed runs left in the directory open as
    // `directory` (which this keeps a descriptor of its own for), whole or cut
    // short, then creates the first of "Data.db", "Data-1.db", ... whose name and
    // side-file names are all free, and writes `bytes` to it. `shownDirectory` is
    // the directory's name for Path(). False when no file could be made or not all
    // bytes written; a file made but not filled is removed again as Remove does.
    // The file is locked until Remove.
    bool Create(int directory, const QByteArray &shownDirectory, QByteArrayView bytes);

    // Deletes the file, but only while its name still names the very file Create
    // made; a file someone put there since stays. False when the file still stands
    // after it: it could not be deleted, or not be told apart from another.
    bool Remove();

    // For a signal handler that ends the process at once: does what Remove does
    // for the first copy of the process still in use, with nothing but calls safe
    // in a signal handler. The caller ends the process right after.
    static void RemoveAtOnce() noexcept;

    // For display: the directory's name as given to Create, and the file's name
    // in it. Empty until Create has made a file.
    const QByteArray &Path() const { return m_path; }
    // The file's name in the directory ("Data.db", "Data-1.db", ...).
    const QByteArray &Name() const { return m_name; }
    // The descriptor of the directory the file is in; -1 until Create.
    int Directory() const { return m_directory; }

    // Names of the engine's side files, as suffixes of a database's name.
    static constexpr const char *kSideSuffixes[] = {"-journal", "-wal", "-shm"};

private:
    void ReleaseFile(); // closes the file and forgets it, deleting nothing
    void Release();     // the same, and closes the directory

    QByteArray m_path;
    QByteArray m_name;
    int m_directory = -1;
    // Held open while the run lives: its lock tells other runs the file is in use,
    // and an open file's inode cannot be reused by a file made in its place.
    int m_fd = -1;
    struct stat m_identity {};
    bool m_identified = false;
    bool m_armed = false; // the copy RemoveAtOnce deletes
};
