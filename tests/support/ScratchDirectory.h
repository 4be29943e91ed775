// A fresh temporary directory made the current one while it lives, since the
// program writes its working copy there; the previous one comes back after.
#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

class TScratchDirectory {
public:
    TScratchDirectory() { m_current = m_dir.isValid() && QDir::setCurrent(m_dir.path()); }
    ~TScratchDirectory() { QDir::setCurrent(m_previous); } // before the directory goes

    TScratchDirectory(const TScratchDirectory &) = delete;
    TScratchDirectory &operator=(const TScratchDirectory &) = delete;

    // Whether it was made and became the current directory.
    bool IsCurrent() const { return m_current; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    const QString m_previous = QDir::currentPath();
    QTemporaryDir m_dir;
    bool m_current = false;
};
