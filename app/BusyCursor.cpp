/*
 * Delays the default cursor's return, so that closely spaced work keeps one wait cursor.
 */
#include "BusyCursor.h"

#include "ScreenCursor.h"

TBusyCursor::TBusyCursor(QObject *parent) : QObject(parent)
{
    m_restore.setInterval(kRestoreMs);
    m_restore.setSingleShot(true);
    connect(&m_restore, &QTimer::timeout, this, [] { Screen::SetCursor(crDefault); });
}

void TBusyCursor::BusyBegin()
{
    // A restore still pending would fire mid-work.
    m_restore.stop();
    Screen::SetCursor(crSQLWait);
}

void TBusyCursor::BusyEnd()
{
    m_restore.start();
}
