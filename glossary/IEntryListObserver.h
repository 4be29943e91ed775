// What a view implements to follow the one entry list. Called synchronously, in
// registration order, from inside the list operation that caused it; a view
// overrides only what it follows. The names are those of the dataset events the
// program was first written against; Bof and Eof (EntryList.h) are the flags that
// a step found no entry before the first or after the last.
#pragma once

#include "GlossaryEntry.h"

class IEntryListObserver {
public:
    virtual ~IEntryListObserver() = default;

    // The list was opened or closed: a new statement's rows, or none.
    virtual void ActiveChanged() {}
    // The rows or the position changed as a whole: opened, First, Last, RecNo set, a post or a cancel.
    virtual void DataSetChanged() {}
    // The position moved by a step of MoveBy (the distance it went, 0 when it found no further entry).
    virtual void DataSetScrolled(int) {}
    // The list began or left an edit of the current entry, or of a new one.
    virtual void EditingChanged() {}
    // A value of the current entry was set (None: an edit began and the entry holds what it did).
    virtual void RecordChanged(TEntryField) {}
    // The list is about to leave editing: hand over unsent input now.
    virtual void UpdateData() {}
};
