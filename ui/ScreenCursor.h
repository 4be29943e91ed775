// The screen cursor as the program sets it: the default, or the busy cursor
// crSQLWait (an hourglass over the letters SQL) while the database works.
#pragma once

#include "IBusyIndicator.h"

#include <QObject>
#include <QTimer>

class QCursor;

enum TCursor { crDefault = 0, crSQLWait = -17 };

namespace Screen {

TCursor Cursor();
// Applies to every window of the program, as an application-wide override.
void SetCursor(TCursor cursor);
// The program's own drawing of crSQLWait.
QCursor SqlWaitCursor();

} // namespace Screen

// The entry list's busy indicator: shows crSQLWait at once and returns to the
// default cursor at the first tick of a 50 ms timer at least 50 ms after the end.
class TBusyCursor : public QObject, public IBusyIndicator {
    Q_OBJECT

public:
    static constexpr int kRestoreMs = 50;

    explicit TBusyCursor(QObject *parent = nullptr);

    void BusyBegin() override;
    void BusyEnd() override;

private:
    QTimer m_restore;
};
