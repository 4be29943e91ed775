// SPDX-License-Identifier: GPL-3.0-or-later
// The file a run writes its glossary to, next to whatever the user keeps in the
// same directory. Everything here works on the system's own bytes for names, so
// a directory whose name is not valid UTF-8 is the directory used.
#pragma once

#include <QByteArray>

#include <sys/stat.h>

class TWorkingCopy {
public:
    TWorkingCopy() = default;
    ~TWorkingCopy(); // releases the file, never deletes it
    TWorkingCopy(const TWorkingCopy &) = delete;
    TWorkingCopy &operator=(const TWorkingCopy &) = delete;

    // Removes the copies that killed runs left in `directory`, whole or cut short,
    // then creates the first of "Data.db", "Data-1.db", ... whose name and
    // side-file names are all free, and writes `bytes` to it. False when no file
    // could be made or not all bytes written; a file made but not filled is
    // removed again as Remove does. The file is locked until Remove.
    bool Create(const QByteArray &directory, QByteArrayView bytes);

    // Deletes the file, but only while its path still names the very file Create
    // made; a file someone put there since stays.
    void Remove();

    // For a signal handler that ends the process at once: does what Remove does
    // for the first copy of the process still in use, with nothing but calls safe
    // in a signal handler. The caller ends the process right after.
    static void RemoveAtOnce() noexcept;

    // Empty until Create has made a file.
    const QByteArray &Path() const { return m_path; }

    // Names of the engine's side files, as suffixes of a database's path.
    static constexpr const char *kSideSuffixes[] = {"-journal", "-wal", "-shm"};

private:
    void Release(); // closes the file and forgets it, deleting nothing

    QByteArray m_path;
    // Held open while the run lives: its lock tells other runs the file is in use,
    // and an open file's inode cannot be reused by a file made in its place.
    int m_fd = -1;
    struct stat m_identity {};
    bool m_identified = false;
    bool m_armed = false; // the copy RemoveAtOnce deletes
};
