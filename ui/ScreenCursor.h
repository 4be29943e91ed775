// The screen cursor as the program sets it: the default, or the busy cursor
// crSQLWait (an hourglass over the letters SQL) while the database works.
#pragma once

class QCursor;

enum TCursor { crDefault = 0, crSQLWait = -17 };

namespace Screen {

TCursor Cursor();
// Applies to every window of the program, as an application-wide override.
void SetCursor(TCursor cursor);
// The program's own drawing of crSQLWait.
QCursor SqlWaitCursor();

} // namespace Screen

// The busy cursor for a user action's database work: crSQLWait from its
// construction, crDefault at its end, also when an error ends the action early.
class TSqlWaitCursor {
public:
    TSqlWaitCursor() { Screen::SetCursor(crSQLWait); }
    ~TSqlWaitCursor() { Screen::SetCursor(crDefault); }
    TSqlWaitCursor(const TSqlWaitCursor &) = delete;
    TSqlWaitCursor &operator=(const TSqlWaitCursor &) = delete;
};
