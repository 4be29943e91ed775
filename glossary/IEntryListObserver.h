// What a view implements to follow the one entry list. Called synchronously, in
// registration order, from inside the list operation that caused it.
#pragma once

#include "GlossaryEntry.h"

class IEntryListObserver {
public:
    virtual ~IEntryListObserver() = default;

    virtual void ActiveChanged() = 0;
    virtual void DataSetChanged() = 0;
    virtual void DataSetScrolled(int distance) = 0;
    virtual void EditingChanged() = 0;
    virtual void RecordChanged(TEntryField field) = 0;
    // The list is about to leave editing: hand over unsent input now.
    virtual void UpdateData() = 0;
};
