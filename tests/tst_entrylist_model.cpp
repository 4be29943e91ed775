// Long random runs of list operations compared step by step with a plain reference:
// a vector of rows, a position and two flags, following the list's rules directly.
// A failure reports the seed and a shortened operation sequence that still fails.
#include "GlossaryError.h"
#include "support/SearchReference.h"
#include "support/TestGlossary.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Describe() turns a value into an index of its name table, so the order here and the order there
// must stay in step; a new operation also needs a case in TModel::Apply and in Run.
enum class TOp { Next, Prior, MoveBy, First, Last, RecNo, Edit, SetDescription, Post, Cancel, Search, ShowAll };

struct TStep {
    // The defaults let a step without an argument be written as {TOp::Next}; number is read for
    // MoveBy and RecNo, text for SetDescription and Search.
    TStep(TOp o, int n = 0, QString t = {}) : op(o), number(n), text(std::move(t)) {}
    TOp op;
    int number;
    QString text;
};

QString Describe(const TStep &s)
{
    static const char *const names[] = {"Next", "Prior",          "MoveBy", "First",  "Last",   "RecNo",
                                        "Edit", "SetDescription", "Post",   "Cancel", "Search", "ShowAll"};
    QString out = QString::fromLatin1(names[int(s.op)]);
    if (s.op == TOp::MoveBy || s.op == TOp::RecNo)
        out += QStringLiteral("(%1)").arg(s.number);
    if (s.op == TOp::SetDescription || s.op == TOp::Search)
        out += QStringLiteral("(\"%1\")").arg(s.text);
    return out;
}

// An empty optional stands for a NULL column, which sorts and matches differently from an empty
// string. An az of 0 marks a row that has not been stored yet.
struct TModelRow {
    std::optional<QString> kif, leiras;
    qint64 az = 0;
};

bool AsciiContains(const std::optional<QString> &text, const QString &term)
{
    // The terms used here hold no wildcard.
    return text && AsciiLower(*text).contains(AsciiLower(term));
}

// The reference: what the list must do, written from its rules, with every row in memory.
class TModel {
public:
    // The stored contents. Reload() builds rows from it by filter and sort, and Post() writes to
    // both, so an edit outlives the next search.
    std::vector<TModelRow> table;
    std::vector<TModelRow> rows;
    std::optional<QString> filter;
    // index counts from 0, with -1 for no current row. count is set in Reload() alone: after a new
    // row is posted into an empty list, rows holds one row while count is still 0.
    int index = -1, count = 0;
    // The two flags can't be worked out from index. With two rows, Next from the first lands on
    // the last with eof still false; a second Next stays there, sets eof and logs "Scrolled 0".
    bool bof = false, eof = false, modified = false;
    TDataSetState state = TDataSetState::dsInactive;
    // The working copy of the row being edited, present just while Editing() is true. Changes
    // reach rows and table in Post(), so Cancel() only has to drop it.
    std::optional<TModelRow> pending;
    QStringList log;

    void Reload()
    {
        if (state != TDataSetState::dsInactive)
            log << u"Active"_s;
        rows.clear();
        for (const TModelRow &row : table)
            if (!filter || AsciiContains(row.kif, *filter) || AsciiContains(row.leiras, *filter)
                || AsciiContains(row.kif, InStoredCodes(*filter)) || AsciiContains(row.leiras, InStoredCodes(*filter)))
                rows.push_back(row);
        std::stable_sort(rows.begin(), rows.end(), [](const TModelRow &a, const TModelRow &b) {
            if (a.kif.has_value() != b.kif.has_value())
                return !a.kif.has_value(); // NULL sorts first
            return a.kif && a.kif->toUtf8() < b.kif->toUtf8();
        });
        count = int(rows.size());
        index = rows.empty() ? -1 : 0;
        bof = true;
        eof = rows.empty();
        state = TDataSetState::dsBrowse;
        pending.reset();
        modified = false;
        log << u"Active"_s << u"Changed"_s;
    }

    bool Editing() const { return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert; }

    void Post()
    {
        if (!Editing())
            return;
        log << u"UpdateData"_s;
        if (state == TDataSetState::dsEdit) {
            for (TModelRow &row : table)
                if (row.az == pending->az)
                    row = *pending;
            rows[std::size_t(index)] = *pending;
        } else {
            pending->az = table.back().az + 1;
            table.push_back(*pending);
            rows.push_back(*pending);
            index = int(rows.size()) - 1;
        }
        pending.reset();
        modified = false;
        state = TDataSetState::dsBrowse;
        log << u"Editing"_s << u"Changed"_s;
    }

    void Cancel()
    {
        if (!Editing())
            return;
        if (state == TDataSetState::dsInsert) {
            index = -1;
            bof = eof = true;
        }
        pending.reset();
        modified = false;
        state = TDataSetState::dsBrowse;
        log << u"Editing"_s << u"Changed"_s;
    }

    void LeaveEdit()
    {
        if (!Editing())
            return;
        log << u"UpdateData"_s;
        modified ? Post() : Cancel();
    }

    // Returns false when the list must refuse the call.
    bool Apply(const TStep &s)
    {
        switch (s.op) {
        case TOp::Next:
        case TOp::Prior:
        case TOp::MoveBy: {
            const int d = s.op == TOp::Next ? 1 : s.op == TOp::Prior ? -1 : s.number;
            LeaveEdit();
            if (d == 0 || (d > 0 && eof) || (d < 0 && bof))
                return true;
            bof = eof = false;
            int moved = 0;
            while (moved != d) {
                const int target = index + (d > 0 ? 1 : -1);
                if (target < 0 || target >= int(rows.size())) {
                    (d > 0 ? eof : bof) = true;
                    break;
                }
                index = target;
                moved += d > 0 ? 1 : -1;
            }
            log << QStringLiteral("Scrolled %1").arg(moved);
            return true;
        }
        case TOp::First:
            LeaveEdit();
            index = rows.empty() ? -1 : 0;
            bof = true;
            eof = rows.empty();
            log << u"Changed"_s;
            return true;
        case TOp::Last:
            LeaveEdit();
            index = int(rows.size()) - 1;
            eof = true;
            bof = rows.empty();
            log << u"Changed"_s;
            return true;
        case TOp::RecNo:
            LeaveEdit();
            if (s.number == index + 1 || rows.empty())
                return true;
            index = std::clamp(s.number, 1, int(rows.size())) - 1;
            bof = eof = false;
            log << u"Changed"_s;
            return true;
        case TOp::Edit:
            if (Editing())
                return true;
            modified = false;
            if (index >= 0) {
                pending = rows[std::size_t(index)];
                state = TDataSetState::dsEdit;
                log << u"Editing"_s << u"Record"_s;
            } else {
                pending = TModelRow{};
                state = TDataSetState::dsInsert;
                bof = eof = false;
                log << u"Editing"_s << u"Changed"_s;
            }
            return true;
        case TOp::SetDescription:
            if (!Editing())
                return false;
            pending->leiras = s.text;
            modified = true;
            log << u"Record LEIRAS"_s;
            return true;
        case TOp::Post:
            Post();
            return true;
        case TOp::Cancel:
            Cancel();
            return true;
        case TOp::Search:
            LeaveEdit();
            filter = s.text;
            Reload();
            return true;
        case TOp::ShowAll:
            LeaveEdit();
            filter.reset();
            Reload();
            return true;
        }
        return true;
    }

    std::optional<TGlossaryEntry> Current() const
    {
        // While editing, the entry shown is the working copy, so unposted changes are visible.
        // NULL columns come out as empty strings, and a row without an id has no id in the entry.
        const std::optional<TModelRow> row = Editing()    ? pending
                                             : index >= 0 ? std::optional(rows[std::size_t(index)])
                                                          : std::nullopt;
        if (!row)
            return std::nullopt;
        return TGlossaryEntry{row->kif.value_or(QString()), row->leiras.value_or(QString()),
                              row->az ? std::optional<std::int64_t>(row->az) : std::nullopt};
    }

    // An insert has no number yet and reports -1, which differs from the 0 of a list without a
    // current row.
    int RecNo() const { return state == TDataSetState::dsInsert ? -1 : index + 1; }
};

QList<TRow> Rows()
{
    // 130 rows: three batches, repeated terms (ties go by id), ASCII/accented case
    // pairs, and ő ű „ ” in the codes the glossary stores them in.
    QList<TRow> rows;
    for (int i = 0; i < 130; ++i) {
        const int key = (i * 47) % 130;
        const QString term = key % 13 == 0   ? u"Ismételt"_s
                             : key % 11 == 0 ? QStringLiteral("Tûzfal %1").arg(key)
                                             : QStringLiteral("T%1").arg(key, 3, 10, QLatin1Char('0'));
        QString description = QStringLiteral("%1 leírás %2").arg(key % 2 ? u"Alma"_s : u"ÁLMOS"_s).arg(key);
        if (key % 5 == 0)
            description += QStringLiteral(" keresõ \u0084idézet\u0094");
        rows.append({term, description});
    }
    return rows;
}

TStep RandomStep(QRandomGenerator &random)
{
    static const QStringList terms{u""_s,      u"t01"_s,      u"alma"_s,   u"álmos"_s, u"Ismételt"_s,
                                   u"nincs"_s, u"leírás 1"_s, u"új"_s,     u"ő"_s,     u"kereső"_s,
                                   u"„"_s,     u"idézet”"_s,  u"tűzfal"_s, u"TŰZFAL"_s};
    const int roll = int(random.bounded(100));
    if (roll < 18)
        return {TOp::Next};
    if (roll < 32)
        return {TOp::Prior};
    if (roll < 40)
        return {TOp::MoveBy, int(random.bounded(-70, 71))};
    if (roll < 44)
        return {TOp::First};
    if (roll < 48)
        return {TOp::Last};
    if (roll < 55)
        return {TOp::RecNo, int(random.bounded(-2, 140))};
    if (roll < 66)
        return {TOp::Edit};
    if (roll < 78)
        // Some descriptions as a user types them, with ő rather than its stored code.
        return {TOp::SetDescription, 0,
                QStringLiteral("%1 %2").arg(random.bounded(2) ? u"új"_s : u"újító ő"_s).arg(random.bounded(1000))};
    if (roll < 82)
        return {TOp::Post};
    if (roll < 86)
        return {TOp::Cancel};
    if (roll < 96)
        return {TOp::Search, 0, terms[int(random.bounded(terms.size()))]};
    return {TOp::ShowAll};
}

// Runs the steps on a fresh list and model; returns the first mismatch, empty when none.
QString Run(const QList<TStep> &steps)
{
    static const QList<TRow> rows = Rows(); // the same for every run: made once
    TListFixture f(rows);
    TModel model;
    for (int i = 0; i < rows.size(); ++i)
        model.table.push_back({rows[i].term, rows[i].description, i + 1});
    f.list->ShowAll();
    model.Reload();
    f.recorder.Take();
    model.log.clear();

    for (qsizetype i = 0; i < steps.size(); ++i) {
        const TStep &s = steps[i];
        bool refused = false;
        try {
            switch (s.op) {
            case TOp::Next:
                f.list->Next();
                break;
            case TOp::Prior:
                f.list->Prior();
                break;
            case TOp::MoveBy:
                f.list->MoveBy(s.number);
                break;
            case TOp::First:
                f.list->First();
                break;
            case TOp::Last:
                f.list->Last();
                break;
            case TOp::RecNo:
                f.list->SetRecNo(s.number);
                break;
            case TOp::Edit:
                f.list->Edit();
                break;
            case TOp::SetDescription:
                f.list->SetDescription(s.text);
                break;
            case TOp::Post:
                f.list->Post();
                break;
            case TOp::Cancel:
                f.list->Cancel();
                break;
            case TOp::Search:
                f.list->Search(s.text);
                break;
            case TOp::ShowAll:
                f.list->ShowAll();
                break;
            }
        } catch (const TGlossaryError &) {
            refused = true;
        }
        const bool allowed = model.Apply(s);
        const QStringList log = f.recorder.Take();
        QStringList notifications = log;
        notifications.removeAll(u"Begin"_s);
        notifications.removeAll(u"End"_s);
        const QString where = QStringLiteral("step %1 %2: ").arg(i).arg(Describe(s));
        if (refused == allowed)
            return where + (refused ? u"refused"_s : u"not refused"_s);
        if (log.count(u"Begin"_s) != log.count(u"End"_s))
            return where + u"busy calls unbalanced"_s;
        if (notifications != model.log)
            return where + u"notified "_s + notifications.join(u',') + u" expected "_s + model.log.join(u',');
        model.log.clear();
        if (f.list->RecNo() != model.RecNo() || f.list->Bof() != model.bof || f.list->Eof() != model.eof
            || f.list->RecordCount() != model.count || f.list->State() != model.state
            || f.list->Modified() != model.modified)
            return where
                   + QStringLiteral("recno %1/%2 bof %3/%4 eof %5/%6 count %7/%8")
                         .arg(f.list->RecNo())
                         .arg(model.RecNo())
                         .arg(f.list->Bof())
                         .arg(model.bof)
                         .arg(f.list->Eof())
                         .arg(model.eof)
                         .arg(f.list->RecordCount())
                         .arg(model.count);
        if (f.list->Current() != model.Current())
            return where + u"current entry differs"_s;
    }
    return QString();
}

} // namespace

class TestEntryListModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void randomRunsMatchTheReference()
    {
        // TARVOLIN_MODEL_SEED replays one seed; otherwise a fixed range runs every time.
        const QByteArray given = qgetenv("TARVOLIN_MODEL_SEED");
        const quint32 firstSeed = given.isEmpty() ? 1 : given.toUInt();
        const quint32 seeds = given.isEmpty() ? 60 : 1;
        constexpr int kSteps = 250;
        for (quint32 seed = firstSeed; seed < firstSeed + seeds; ++seed) {
            QRandomGenerator random(seed);
            QList<TStep> steps;
            for (int i = 0; i < kSteps; ++i)
                steps << RandomStep(random);
            QString failure = Run(steps);
            if (failure.isEmpty())
                continue;
            // Shorten: drop steps one at a time while the run still fails.
            for (bool shrunk = true; shrunk;) {
                shrunk = false;
                for (qsizetype i = steps.size() - 1; i >= 0; --i) {
                    QList<TStep> fewer = steps;
                    fewer.remove(i);
                    if (const QString again = Run(fewer); !again.isEmpty()) {
                        steps = fewer;
                        failure = again;
                        shrunk = true;
                    }
                }
            }
            QStringList described;
            for (const TStep &s : steps)
                described << Describe(s);
            QFAIL(qPrintable(QStringLiteral("seed %1: %2\n  shortest sequence: %3")
                                 .arg(seed)
                                 .arg(failure, described.join(u", "_s))));
        }
    }
};

// Needs no GUI application: the list is tested without widgets.
QTEST_GUILESS_MAIN(TestEntryListModel)
#include "tst_entrylist_model.moc"
