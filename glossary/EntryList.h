// The one list of glossary entries every view shows: the rows of the statement
// behind it, read on demand, one current position, the edit of the current
// entry's description, and the observers that follow it.
#pragma once

#include "GlossaryEntry.h"
#include "Statements.h"

#include <memory>
#include <vector>

class IBusyIndicator;
class IEntryListObserver;
class TSqlConnection;
class TSqlStatement;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

class TEntryList {
public:
    static constexpr int kBatchSize = 50;

    explicit TEntryList(TSqlConnection &connection);
    ~TEntryList();
    TEntryList(const TEntryList &) = delete;
    TEntryList &operator=(const TEntryList &) = delete;

    void Open();
    // Drops a pending edit unwritten: for the end of the run.
    void Close();
    // Both leave editing first as a move does (pending input written, or the error
    // of that write thrown and nothing else done), then replace the statement.
    void ShowAll();
    void Search(const QString &term);

    bool Active() const { return m_state != TDataSetState::dsInactive; }
    TDataSetState State() const { return m_state; }
    const QString &QueryText() const { return m_query.select; }
    int RecordCount() const { return m_recordCount; }

    void First();
    void Last();
    int MoveBy(int distance);
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    // 1-based; -1 while a new entry is being made, 0 with no current entry.
    int RecNo() const;
    void SetRecNo(int recNo);
    // Makes the entry with that id the current one, as a move does; false, and
    // nothing moved, when the current list does not hold it.
    bool Locate(std::int64_t az);
    // Whether the glossary holds an entry with that id, whatever the list shows.
    bool Contains(std::int64_t az);
    // At the first entry by opening or First, or a step back found none before it; also on an empty list.
    bool Bof() const { return m_bof; }
    // At the last entry by Last, or a step on found none after it; also on an empty list.
    bool Eof() const { return m_eof; }

    std::optional<TGlossaryEntry> Current() const;
    // Reads further rows when needed; none beyond the last entry.
    std::optional<TGlossaryEntry> Entry(int recNo);
    // How many rows have been read from the statement so far.
    int FetchedCount() const { return int(m_rows.size()); }

    void Edit();
    void SetDescription(const QString &text);
    bool Modified() const { return m_modified; }
    void Post();
    void Cancel();

    void AddObserver(IEntryListObserver *observer);
    void RemoveObserver(IEntryListObserver *observer);
    void SetBusyIndicator(IBusyIndicator *indicator) { m_busy = indicator; }

private:
    class TBusyScope;

    bool Editing() const { return m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert; }
    void RequireActive(const char *operation) const;
    void LeaveEdit();
    void BindParameters(TSqlStatement &statement) const;
    bool FetchBatch();
    bool ReadBatch();
    void FetchAll();
    bool EnsureFetched(int count);
    void WritePending();
    void DropPending();

    template <typename F> void Notify(F &&call);

    TSqlConnection &m_connection;
    TListQuery m_query = Statements::List();
    std::unique_ptr<TSqlStatement> m_cursor; // open while rows remain unread
    std::vector<TGlossaryEntry> m_rows;
    TDataSetState m_state = TDataSetState::dsInactive;
    int m_index = -1; // 0-based current row
    bool m_bof = false;
    bool m_eof = false;
    int m_recordCount = 0;
    std::optional<TGlossaryEntry> m_pending;
    bool m_modified = false;
    std::vector<IEntryListObserver *> m_observers;
    IBusyIndicator *m_busy = nullptr;
};
