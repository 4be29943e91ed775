// Told by the entry list around each of its database operations, also failing ones.
#pragma once

class IBusyIndicator {
public:
    virtual ~IBusyIndicator() = default;

    virtual void BusyBegin() = 0;
    virtual void BusyEnd() = 0;
};
