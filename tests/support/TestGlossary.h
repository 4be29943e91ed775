// Small glossaries for tests: built through the real builder into a temporary
// directory, plus an observer and a busy indicator that record what they hear,
// and walks through a list.
#pragma once

#include "DatabaseBuilder.h"
#include "EntryList.h"
#include "IBusyIndicator.h"
#include "IEntryListObserver.h"
#include "SqlConnection.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

struct TRow {
    QString term;
    QString description;
};

// A database file holding `rows` in the given id order.
class TTestDatabase {
public:
    explicit TTestDatabase(const QList<TRow> &rows)
    {
        QList<TSourceEntry> entries;
        for (const TRow &row : rows)
            entries.append({row.term, row.description, 0});
        m_path = m_dir.filePath(QStringLiteral("fixture.db"));
        BuildGlossaryDatabase(entries, m_path);
    }

    const QString &Path() const { return m_path; }
    QByteArray Bytes() const
    {
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// `count` entries whose terms sort in a different order than their ids.
inline QList<TRow> NumberedRows(int count)
{
    QList<TRow> rows;
    for (int i = 0; i < count; ++i) {
        const int key = (i * 37) % count; // a permutation when gcd(37, count) == 1
        rows.append({QStringLiteral("T%1").arg(key, 5, 10, QLatin1Char('0')), QStringLiteral("Leírás %1").arg(key)});
    }
    return rows;
}

// Runs a comma-separated walk: N next, P prior, F first, L last, M<d> MoveBy, R<n> RecNo.
inline void Walk(TEntryList &list, const QString &ops)
{
    for (const QString &op : ops.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QChar kind = op.front();
        const int argument = op.mid(1).toInt();
        if (kind == u'N')
            list.Next();
        else if (kind == u'P')
            list.Prior();
        else if (kind == u'F')
            list.First();
        else if (kind == u'L')
            list.Last();
        else if (kind == u'M')
            list.MoveBy(argument);
        else if (kind == u'R')
            list.SetRecNo(argument);
        else
            QFAIL("unknown step");
    }
}

// Records every notification and busy call, in order, in one shared log.
class TRecorder : public IEntryListObserver, public IBusyIndicator {
public:
    QStringList log;
    // When set, UpdateData hands this text over, as an edited view would.
    std::optional<QString> handOver;
    TEntryList *list = nullptr;

    void ActiveChanged() override { log << QStringLiteral("Active"); }
    void DataSetChanged() override { log << QStringLiteral("Changed"); }
    void DataSetScrolled(int distance) override { log << QStringLiteral("Scrolled %1").arg(distance); }
    void EditingChanged() override { log << QStringLiteral("Editing"); }
    void RecordChanged(TEntryField field) override
    {
        log << (field == TEntryField::LEIRAS ? QStringLiteral("Record LEIRAS") : QStringLiteral("Record"));
    }
    void UpdateData() override
    {
        log << QStringLiteral("UpdateData");
        if (handOver && list) {
            const QString text = *handOver;
            handOver.reset();
            list->SetDescription(text);
        }
    }
    void BusyBegin() override { log << QStringLiteral("Begin"); }
    void BusyEnd() override { log << QStringLiteral("End"); }

    QStringList Take() { return std::exchange(log, {}); }
    QStringList TakeNotifications()
    {
        QStringList out;
        for (const QString &entry : std::exchange(log, {}))
            if (entry != QLatin1StringView("Begin") && entry != QLatin1StringView("End"))
                out << entry;
        return out;
    }
};

// A connection and a list over a fresh test database, the recorder attached.
struct TListFixture {
    explicit TListFixture(const QList<TRow> &rows) : database(rows)
    {
        connection.Open(database.Path());
        connection.Exec(QStringLiteral("PRAGMA journal_mode = Off"));
        list = std::make_unique<TEntryList>(connection);
        recorder.list = list.get();
        list->AddObserver(&recorder);
        list->SetBusyIndicator(&recorder);
    }

    QString StoredDescription(std::int64_t az)
    {
        TSqlStatement select(connection, QStringLiteral("SELECT LEIRAS FROM tbl_Data WHERE AZ = ?1"));
        select.Bind(1, az);
        return select.Step() ? select.Text(0) : QString();
    }

    TTestDatabase database;
    TSqlConnection connection;
    std::unique_ptr<TEntryList> list;
    TRecorder recorder;
};
