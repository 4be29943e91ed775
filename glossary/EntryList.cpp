#include "EntryList.h"

#include "GlossaryError.h"
#include "IBusyIndicator.h"
#include "IEntryListObserver.h"
#include "SqlConnection.h"

#include <algorithm>

// Frames one database operation for the busy indicator, also when it throws.
class TEntryList::TBusyScope {
public:
    explicit TBusyScope(IBusyIndicator *indicator) : m_indicator(indicator)
    {
        if (m_indicator)
            m_indicator->BusyBegin();
    }
    ~TBusyScope()
    {
        if (m_indicator)
            m_indicator->BusyEnd();
    }
    // A copy would call BusyEnd a second time for a single BusyBegin.
    TBusyScope(const TBusyScope &) = delete;
    TBusyScope &operator=(const TBusyScope &) = delete;

private:
    IBusyIndicator *m_indicator;
};

TEntryList::TEntryList(TSqlConnection &connection) : m_connection(connection)
{
}

// Defined here because the header only forward-declares TSqlStatement, and destroying m_cursor
// needs the complete type.
TEntryList::~TEntryList() = default;

template <typename F> void TEntryList::Notify(F &&call)
{
    // A copy, so an observer may unregister itself from inside a notification.
    const auto observers = m_observers;
    for (IEntryListObserver *observer : observers)
        call(*observer);
}

// Adding the same observer twice has no effect, so it hears each notification once. The list
// doesn't own its observers.
void TEntryList::AddObserver(IEntryListObserver *observer)
{
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void TEntryList::RemoveObserver(IEntryListObserver *observer)
{
    std::erase(m_observers, observer);
}

void TEntryList::RequireActive(const char *operation) const
{
    if (!Active())
        throw TGlossaryError(
            QStringLiteral("A lista zárva van: %1 nem hajtható végre").arg(QLatin1StringView(operation)));
}

void TEntryList::BindParameters(TSqlStatement &statement) const
{
    // SQL parameters count from 1, the list from 0.
    for (int i = 0; i < m_query.parameters.size(); ++i)
        statement.Bind(i + 1, m_query.parameters[i]);
}

// The state turns to dsBrowse only after both statements have succeeded. If either throws, the
// list stays inactive with no rows, and Open can be called again.
void TEntryList::Open()
{
    if (Active())
        throw TGlossaryError(QStringLiteral("A lista már nyitva van"));
    try {
        // Running the query and counting its rows are two database operations, and the
        // busy indicator hears of each on its own: Begin and End around the first batch,
        // then again around the count.
        {
            TBusyScope busy(m_busy);
            m_cursor = std::make_unique<TSqlStatement>(m_connection, m_query.select);
            BindParameters(*m_cursor);
            ReadBatch();
        }
        TBusyScope busy(m_busy);
        TSqlStatement count(m_connection, m_query.count);
        BindParameters(count);
        m_recordCount = count.Step() ? int(count.Int64(0)) : 0;
    } catch (...) {
        m_cursor.reset();
        m_rows.clear();
        m_recordCount = 0;
        throw;
    }
    m_state = TDataSetState::dsBrowse;
    m_index = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    Notify([](IEntryListObserver &o) { o.ActiveChanged(); });
    Notify([](IEntryListObserver &o) { o.DataSetChanged(); });
}

// Drops an unfinished edit without writing it or sending UpdateData. m_query stays, so a later
// Open runs the same statement again.
void TEntryList::Close()
{
    if (!Active())
        return;
    m_cursor.reset();
    m_rows.clear();
    m_pending.reset();
    m_modified = false;
    m_state = TDataSetState::dsInactive;
    m_index = -1;
    m_bof = m_eof = true;
    m_recordCount = 0;
    Notify([](IEntryListObserver &o) { o.ActiveChanged(); });
}

// A search or a reset leaves editing as a move does: typed text is written, not
// dropped, and a write that fails stops it with the text still pending.
void TEntryList::ShowAll()
{
    LeaveEdit();
    Close();
    m_query = Statements::List();
    Open();
}

void TEntryList::Search(const QString &term)
{
    LeaveEdit();
    Close();
    m_query = Statements::Search(term);
    Open();
}

bool TEntryList::FetchBatch()
{
    if (!m_cursor)
        return false;
    TBusyScope busy(m_busy);
    return ReadBatch();
}

// Needs an open cursor, and leaves the busy indicator to its caller, because Open already holds a
// scope around it. Returns whether rows were added: 120 rows arrive as 50, 50 and 20, and the
// third call releases the cursor. With exactly 100 rows it takes a third call, which adds nothing
// and returns false, to find the end.
bool TEntryList::ReadBatch()
{
    const std::size_t before = m_rows.size();
    for (int i = 0; i < kBatchSize; ++i) {
        if (!m_cursor->Step()) {
            m_cursor.reset(); // done: release the statement and its sorter
            break;
        }
        namespace Column = Statements::Column;
        m_rows.push_back({m_cursor->Text(Column::KIF), m_cursor->Text(Column::LEIRAS),
                          m_cursor->IsNull(Column::AZ) ? std::nullopt : std::optional(m_cursor->Int64(Column::AZ))});
    }
    return m_rows.size() > before;
}

void TEntryList::FetchAll()
{
    while (FetchBatch()) {
    }
}

// Reads whole batches, so it may fetch more than asked: with 50 rows read, a request for 51 brings
// in up to 100. False means the result has fewer rows than count.
bool TEntryList::EnsureFetched(int count)
{
    while (int(m_rows.size()) < count && FetchBatch()) {
    }
    return int(m_rows.size()) >= count;
}

int TEntryList::RecNo() const
{
    if (m_state == TDataSetState::dsInsert)
        return -1;
    return m_index + 1;
}

std::optional<TGlossaryEntry> TEntryList::Current() const
{
    if (Editing())
        return m_pending;
    if (!Active() || m_index < 0)
        return std::nullopt;
    return m_rows[std::size_t(m_index)];
}

// A new entry is only made when the list is empty, so during dsInsert number 1 is the pending
// entry and no other exists. During dsEdit the current number gives the pending copy, so callers
// see the unsaved text.
std::optional<TGlossaryEntry> TEntryList::Entry(int recNo)
{
    if (!Active() || recNo < 1)
        return std::nullopt;
    if (m_state == TDataSetState::dsInsert)
        return recNo == 1 ? m_pending : std::nullopt;
    if (!EnsureFetched(recNo))
        return std::nullopt;
    if (m_state == TDataSetState::dsEdit && recNo == m_index + 1)
        return m_pending;
    return m_rows[std::size_t(recNo - 1)];
}

void TEntryList::LeaveEdit()
{
    if (!Editing())
        return;
    // Comes before the test of m_modified, because an observer may answer by calling
    // SetDescription, which sets that flag and so decides between Post and Cancel.
    Notify([](IEntryListObserver &o) { o.UpdateData(); });
    if (m_modified)
        Post();
    else
        Cancel();
}

void TEntryList::First()
{
    RequireActive("First");
    LeaveEdit();
    m_index = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    Notify([](IEntryListObserver &o) { o.DataSetChanged(); });
}

void TEntryList::Last()
{
    RequireActive("Last");
    LeaveEdit();
    // Reads all remaining rows, since the last position is known only when the cursor has run out.
    FetchAll();
    m_index = int(m_rows.size()) - 1;
    m_eof = true;
    m_bof = m_rows.empty();
    Notify([](IEntryListObserver &o) { o.DataSetChanged(); });
}

// Returns the signed number of rows really moved. With 3 rows and the first one current, MoveBy(5)
// moves 2, sets m_eof and returns 2. MoveBy(2) lands on the same row but leaves m_eof false: the
// flag is set by trying to pass the end, not by reaching the last row.
int TEntryList::MoveBy(int distance)
{
    RequireActive("MoveBy");
    LeaveEdit();
    if (distance == 0 || (distance > 0 && m_eof) || (distance < 0 && m_bof))
        return 0;
    m_bof = m_eof = false;
    int moved = 0;
    if (distance > 0) {
        for (; moved < distance; ++moved) {
            // The next row has index m_index + 1, so m_index + 2 rows must have been read.
            if (!EnsureFetched(m_index + 2)) {
                m_eof = true;
                break;
            }
            ++m_index;
        }
    } else {
        for (; moved > distance; --moved) {
            if (m_index <= 0) {
                m_bof = true;
                break;
            }
            --m_index;
        }
    }
    Notify([moved](IEntryListObserver &o) { o.DataSetScrolled(moved); });
    return moved;
}

// Numbers out of range are clamped: 0 goes to the first entry, and 500 in a list of 120 goes to
// entry 120. Asking for the current number sends no notification.
void TEntryList::SetRecNo(int recNo)
{
    RequireActive("RecNo");
    LeaveEdit();
    if (recNo == RecNo() || m_rows.empty())
        return;
    const int target = std::max(recNo, 1);
    EnsureFetched(target);
    m_index = std::min(target, int(m_rows.size())) - 1;
    m_bof = m_eof = false;
    Notify([](IEntryListObserver &o) { o.DataSetChanged(); });
}

bool TEntryList::Locate(std::int64_t az)
{
    RequireActive("Locate");
    for (int row = 0; EnsureFetched(row + 1); ++row) {
        if (m_rows[std::size_t(row)].AZ == az) {
            SetRecNo(row + 1);
            return true;
        }
    }
    return false;
}

bool TEntryList::Contains(std::int64_t az)
{
    TBusyScope busy(m_busy);
    TSqlStatement select(m_connection, Statements::kSelectEntry);
    select.Bind(1, az);
    return select.Step();
}

void TEntryList::Edit()
{
    RequireActive("Edit");
    if (Editing())
        return;
    m_modified = false;
    if (m_index >= 0) {
        // A copy, so the row in m_rows keeps its old text until Post and Cancel has nothing to
        // restore there.
        m_pending = m_rows[std::size_t(m_index)];
        m_state = TDataSetState::dsEdit;
        Notify([](IEntryListObserver &o) { o.EditingChanged(); });
        Notify([](IEntryListObserver &o) { o.RecordChanged(TEntryField::None); });
        return;
    }
    // An empty result: the edit makes a new entry, the list's only one.
    m_pending = TGlossaryEntry{};
    m_state = TDataSetState::dsInsert;
    m_bof = m_eof = false;
    Notify([](IEntryListObserver &o) { o.EditingChanged(); });
    Notify([](IEntryListObserver &o) { o.DataSetChanged(); });
}

void TEntryList::SetDescription(const QString &text)
{
    if (!Editing())
        throw TGlossaryError(QStringLiteral("A lista nincs szerkesztés alatt"));
    m_pending->LEIRAS = text;
    m_modified = true;
    Notify([](IEntryListObserver &o) { o.RecordChanged(TEntryField::LEIRAS); });
}

void TEntryList::WritePending()
{
    if (m_state == TDataSetState::dsEdit) {
        if (!m_modified || !m_pending->AZ)
            return;
        TBusyScope busy(m_busy);
        TSqlStatement update(m_connection, Statements::kUpdateDescription);
        update.Bind(1, m_pending->LEIRAS);
        update.Bind(2, *m_pending->AZ);
        update.Step();
        return;
    }
    TBusyScope busy(m_busy);
    // Only the values that were set: the term of a new entry stays NULL.
    TSqlStatement insert(m_connection, m_modified ? Statements::kInsertDescription : Statements::kInsertEmpty);
    if (m_modified)
        insert.Bind(1, m_pending->LEIRAS);
    insert.Step();
    // Taken right after the insert, so that a later edit of this row has an AZ to bind in its
    // update.
    m_pending->AZ = m_connection.LastInsertRowId();
}

void TEntryList::Post()
{
    if (!Editing())
        return;
    Notify([](IEntryListObserver &o) { o.UpdateData(); });
    // Written before any field changes: if the statement throws, the list is still editing and
    // m_pending keeps the text for another Post or a Cancel.
    WritePending();
    if (m_state == TDataSetState::dsEdit) {
        m_rows[std::size_t(m_index)] = *m_pending;
    } else {
        m_rows.push_back(*m_pending);
        m_index = int(m_rows.size()) - 1;
    }
    m_pending.reset();
    m_modified = false;
    m_state = TDataSetState::dsBrowse;
    Notify([](IEntryListObserver &o) { o.EditingChanged(); });
    Notify([](IEntryListObserver &o) { o.DataSetChanged(); });
}

void TEntryList::Cancel()
{
    if (!Editing())
        return;
    DropPending();
    Notify([](IEntryListObserver &o) { o.EditingChanged(); });
    Notify([](IEntryListObserver &o) { o.DataSetChanged(); });
}

void TEntryList::DropPending()
{
    // Edit cleared both flags when it began the new entry, so the empty list's position and flags
    // are put back. After dsEdit the position simply stays.
    if (m_state == TDataSetState::dsInsert) {
        m_index = -1;
        m_bof = m_eof = true;
    }
    m_pending.reset();
    m_modified = false;
    m_state = TDataSetState::dsBrowse;
}
