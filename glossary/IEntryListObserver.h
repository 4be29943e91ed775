// What a view implements to follow the one entry list. Called synchronously, in
// registration order, from inside the list operation that caused it; a view
// overrides only what it follows.
#pragma once

#include "GlossaryEntry.h"

class IEntryListObserver {
public:
    virtual ~IEntryListObserver() = default;

    virtual void ActiveChanged() {}
    virtual void DataSetChanged() {}
    virtual void DataSetScrolled(int) {}
    virtual void EditingChanged() {}
    virtual void RecordChanged(TEntryField) {}
    // The list is about to leave editing: hand over unsent input now.
    virtual void UpdateData() {}
};
