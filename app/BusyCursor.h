// The entry list's busy indicator: shows crSQLWait at once and returns to the
// default cursor at the first tick of a 50 ms timer at least 50 ms after the end.
#pragma once

#include "IBusyIndicator.h"

#include <QObject>
#include <QTimer>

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
