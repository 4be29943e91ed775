// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchProvider.h"

#include "LookupRule.h"
#include "StoredCodes.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <set>

// Turns D-Bus calls from two desktop searches into look-ups over one glossary image, and the hits
// into the records each desktop expects. The two adaptors keep nothing but a pointer to the
// provider, which holds the image, the look-up over it and the idle timer. An entry travels as its
// AZ in decimal: Ids and Matches hand it out, Metas parses it back, and Activate passes it on as
// text. Each adaptor slot restarts the timer, mostly through the provider method it forwards to,
// and the timeout quits the application.
const QString TSearchProvider::kIcon = QStringLiteral(TARVOLIN_APP_ID);

QDBusArgument &operator<<(QDBusArgument &argument, const TRemoteMatch &match)
{
    argument.beginStructure();
    // The order and types of the fields are the wire signature, sssida{sv}: int gives i, double
    // gives d. Reordering them, or widening a type, changes what KRunner receives.
    argument << match.id << match.text << match.iconName << match.type << match.relevance << match.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, TRemoteMatch &match)
{
    argument.beginStructure();
    // Must read in the order the writer above uses. Registering the type with Qt needs both
    // operators.
    argument >> match.id >> match.text >> match.iconName >> match.type >> match.relevance >> match.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const TRemoteAction &action)
{
    argument.beginStructure();
    argument << action.id << action.text << action.iconName;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, TRemoteAction &action)
{
    argument.beginStructure();
    argument >> action.id >> action.text >> action.iconName;
    argument.endStructure();
    return argument;
}

namespace {

// A look-up that fails (the memory ran out) answers nothing; the desktop shows no
// error of a provider, so a line goes to the journal.
TImageLookup::TResult Find(const TImageLookup &lookup, const QStringList &words, int limit)
{
    try {
        std::vector<std::string> utf8;
        // The conversion stays inside the try, since copying the words can itself run out of
        // memory.
        for (const QString &word : words)
            utf8.push_back(word.toStdString());
        return lookup.Find(utf8, limit);
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "tarvolin-search-provider: out of memory for a look-up of %lld words\n",
                     static_cast<long long>(words.size()));
    } catch (const TLookupError &error) {
        std::fprintf(stderr, "tarvolin-search-provider: the look-up failed: %s\n", error.what());
    }
    // With no hits, the loops in Ids and Matches run zero times, so a failure reaches the desktop
    // as an empty list.
    return {};
}

QString Shown(const std::string &stored)
{
    return QString::fromStdString(StoredCodes::ShownUtf8(stored));
}

QString ShownFirstSentence(const std::string &storedDescription)
{
    // Decoded first, then cut, so the sentence end is sought in the shown text and not in the
    // stored codes.
    return QString::fromStdString(Lookup::FirstSentence(StoredCodes::ShownUtf8(storedDescription)));
}

// An id as we hand them out: decimal digits, nothing else, that fit an AZ.
std::optional<std::int64_t> ParseId(const QString &id)
{
    // Eighteen digits stay below the 64-bit limit of about 9.2e18, so toLongLong cannot overflow;
    // nineteen could. The range check admits ASCII digits only, where QChar::isDigit would take
    // those of other scripts too.
    if (id.isEmpty() || id.size() > 18
        || !std::all_of(id.begin(), id.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    return id.toLongLong();
}

} // namespace

// The look-up gets a pointer into m_image, so m_image must be declared before m_lookup and its
// bytes must not be changed or detached while the provider lives. The application object must
// exist already, as the timer is connected to it.
TSearchProvider::TSearchProvider(const QByteArray &image, std::chrono::milliseconds idle, QObject *parent)
    : QObject(parent), m_image(image),
      m_lookup(reinterpret_cast<const unsigned char *>(m_image.constData()), std::size_t(m_image.size()))
{
    // Qt can marshal these types only once they are registered, and a list needs its own
    // registration besides that of its element.
    qDBusRegisterMetaType<QList<QVariantMap>>();
    qDBusRegisterMetaType<TRemoteMatch>();
    qDBusRegisterMetaType<QList<TRemoteMatch>>();
    qDBusRegisterMetaType<TRemoteAction>();
    qDBusRegisterMetaType<QList<TRemoteAction>>();
    m_idle.setSingleShot(true);
    m_idle.setInterval(idle);
    connect(&m_idle, &QTimer::timeout, QCoreApplication::instance(), &QCoreApplication::quit);
    // Started here too, so a service that nobody ever calls also leaves.
    m_idle.start();
    // The adaptors become children of this object, which deletes them; Qt finds them there when
    // the object is exported with its adaptors.
    new TShellSearchAdaptor(this);
    new TRunnerAdaptor(this);
}

QStringList TSearchProvider::Ids(const QStringList &words)
{
    Touch();
    QStringList ids;
    // The -1 lifts the limit. Binding to a member of the returned temporary keeps the whole result
    // alive for the loop.
    for (const TFoundEntry &entry : Find(m_lookup, words, -1).hits)
        ids << QString::number(entry.AZ);
    return ids;
}

QStringList TSearchProvider::Narrowed(const QStringList &previous, const QStringList &words)
{
    // Searches all entries again and intersects, so the new ranking wins over the old order:
    // previous 5, 9 and fresh ids 9, 7, 5 give 9, 5.
    const std::set<QString> before(previous.begin(), previous.end());
    const QStringList ids = Ids(words);
    QStringList kept = ids;
    kept.removeIf([&before](const QString &id) { return !before.contains(id); });
    return kept.isEmpty() ? ids : kept;
}

QList<QVariantMap> TSearchProvider::Metas(const QStringList &ids)
{
    Touch();
    QList<QVariantMap> metas;
    for (const QString &id : ids) {
        const std::optional<std::int64_t> az = ParseId(id);
        std::optional<TFoundEntry> entry;
        // Caught for each id, so one failed look-up drops that entry alone and the answer may be
        // shorter than the request.
        try {
            entry = az ? m_lookup.Entry(*az) : std::nullopt;
        } catch (const TLookupError &error) {
            std::fprintf(stderr, "tarvolin-search-provider: the look-up failed: %s\n", error.what());
        }
        if (!entry)
            continue; // an id of ours never is; a stale one is left out
        metas.append({{QStringLiteral("id"), id},
                      {QStringLiteral("name"), Shown(entry->KIF)},
                      {QStringLiteral("description"), ShownFirstSentence(entry->LEIRAS)},
                      {QStringLiteral("gicon"), kIcon}});
    }
    return metas;
}

QList<TRemoteMatch> TSearchProvider::Matches(const QString &query)
{
    Touch();
    // KRunner hands over the line as typed; the words are what blanks separate.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Without skipping empty parts, " tcp  ip " would yield empty words at both ends; this way it
    // gives tcp and ip.
    const QStringList words = query.split(blanks, Qt::SkipEmptyParts);
    const TImageLookup::TResult found = Find(m_lookup, words, kRunnerMatches);
    QList<TRemoteMatch> matches;
    // Counted by index because tiers runs parallel to hits and the relevance depends on the
    // position: the first gets 1.0, the fourth 0.97, and the twentieth, the last allowed, 0.81.
    for (std::size_t i = 0; i < found.hits.size(); ++i) {
        const TFoundEntry &hit = found.hits[i];
        // KRunner's ExactMatch (100) for the term itself, PossibleMatch (30) otherwise,
        // near misses included; the relevance keeps the look-up's order.
        const bool exact = found.tiers[i] == 0;
        matches.append({QString::number(hit.AZ),
                        Shown(hit.KIF),
                        kIcon,
                        exact ? 100 : 30,
                        1.0 - double(i) / 100.0,
                        {{QStringLiteral("subtext"), ShownFirstSentence(hit.LEIRAS)}}});
    }
    return matches;
}

void TSearchProvider::Activate(const QString &action, const QString &parameter)
{
    Touch();
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral(TARVOLIN_APP_ID), QStringLiteral(TARVOLIN_APP_OBJECT_PATH),
                                       QStringLiteral("org.freedesktop.Application"), QStringLiteral("ActivateAction"));
    call << action << QVariantList{parameter} << QVariantMap(); // the parameter as av: [<'594'>]
    // The answer comes when the program has done it, or D-Bus gives up starting it;
    // the desktop is answered at once, and a failure goes to the journal.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    // The action is captured by value, because the reference is gone by the time the reply
    // arrives.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [action](QDBusPendingCallWatcher *done) {
        if (done->isError())
            std::fprintf(stderr, "tarvolin-search-provider: %s: %s\n", qPrintable(action),
                         qPrintable(done->error().message()));
        // Deleted later, not at once, since the watcher is still emitting this signal.
        done->deleteLater();
    });
}

TShellSearchAdaptor::TShellSearchAdaptor(TSearchProvider *provider)
    : QDBusAbstractAdaptor(provider), m_provider(provider)
{
}

QStringList TShellSearchAdaptor::GetInitialResultSet(const QStringList &terms)
{
    return m_provider->Ids(terms);
}

QStringList TShellSearchAdaptor::GetSubsearchResultSet(const QStringList &previous_results, const QStringList &terms)
{
    return m_provider->Narrowed(previous_results, terms);
}

QList<QVariantMap> TShellSearchAdaptor::GetResultMetas(const QStringList &identifiers)
{
    return m_provider->Metas(identifiers);
}

void TShellSearchAdaptor::ActivateResult(const QString &identifier, const QStringList &, uint)
{
    // The terms and the timestamp are not used; the id alone names the entry.
    m_provider->Activate(QStringLiteral("show-entry"), identifier);
}

void TShellSearchAdaptor::LaunchSearch(const QStringList &terms, uint)
{
    // The action takes a single string, so the terms tcp and ip go as "tcp ip".
    m_provider->Activate(QStringLiteral("search"), terms.join(u' '));
}

TRunnerAdaptor::TRunnerAdaptor(TSearchProvider *provider) : QDBusAbstractAdaptor(provider), m_provider(provider)
{
}

QList<TRemoteAction> TRunnerAdaptor::Actions()
{
    // Calls no provider method that restarts the timer, so it does so itself.
    m_provider->Touch();
    return {}; // a match has one thing to do, which Run does
}

QList<TRemoteMatch> TRunnerAdaptor::Match(const QString &query)
{
    return m_provider->Matches(query);
}

// The action id is ignored, as Actions offers none to choose from.
void TRunnerAdaptor::Run(const QString &matchId, const QString &)
{
    m_provider->Activate(QStringLiteral("show-entry"), matchId);
}
