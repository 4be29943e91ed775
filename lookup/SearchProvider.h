// SPDX-License-Identifier: GPL-3.0-or-later
// The glossary in the desktop's own search: GNOME Shell's search provider and a
// KRunner runner over one look-up, on one object of the session bus. A chosen result
// is shown by the program, which D-Bus starts when it does not run; after a while
// with no call the service leaves.
#pragma once

#include "ImageLookup.h"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QObject>
#include <QTimer>
#include <QVariantMap>

#include <chrono>

// KRunner's match: id, text, icon name, type, relevance, properties (a(sssida{sv})).
struct TRemoteMatch {
    QString id;
    QString text;
    QString iconName;
    int type = 0;
    double relevance = 0;
    QVariantMap properties;
};
// KRunner's action: id, text, icon name (a(sss)).
struct TRemoteAction {
    QString id;
    QString text;
    QString iconName;
};
Q_DECLARE_METATYPE(TRemoteMatch)
Q_DECLARE_METATYPE(TRemoteAction)
QDBusArgument &operator<<(QDBusArgument &argument, const TRemoteMatch &match);
const QDBusArgument &operator>>(const QDBusArgument &argument, TRemoteMatch &match);
QDBusArgument &operator<<(QDBusArgument &argument, const TRemoteAction &action);
const QDBusArgument &operator>>(const QDBusArgument &argument, TRemoteAction &action);

class TSearchProvider : public QObject {
    Q_OBJECT

public:
    // The program's icon, named by the application's id.
    static const QString kIcon;
    // How many matches KRunner gets at most: its list shows no more.
    static constexpr int kRunnerMatches = 20;

    // `idle` is how long the service waits for the next call before it leaves the event loop.
    TSearchProvider(const QByteArray &image, std::chrono::milliseconds idle, QObject *parent = nullptr);

    // The ids of the hits, best first, each the entry's AZ in decimal; when nothing
    // matches, those of the near misses. Empty words are no words.
    QStringList Ids(const QStringList &words);
    // The hits among `previous`; a fresh search when it holds none of them (GNOME Shell
    // asks with an empty list after it cancelled the call before).
    QStringList Narrowed(const QStringList &previous, const QStringList &words);
    // Ids are decimal digits only: " 12", "12 " or "+5" name no entry.
    QList<QVariantMap> Metas(const QStringList &ids);
    QList<TRemoteMatch> Matches(const QString &query);
    // Asks the program for one of its actions over the bus (org.freedesktop.Application);
    // D-Bus starts it, through its launcher, when it does not run. Never waits for it.
    void Activate(const QString &action, const QString &parameter);
    // Every call puts off leaving.
    void Touch() { m_idle.start(); }

private:
    QByteArray m_image;    // what the look-up reads in place
    TImageLookup m_lookup; // answers in UTF-8; the conversions to Qt's strings are here
    QTimer m_idle;
};

// org.gnome.Shell.SearchProvider2, as GNOME Shell calls it.
class TShellSearchAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Shell.SearchProvider2")

public:
    explicit TShellSearchAdaptor(TSearchProvider *provider);

public Q_SLOTS:
    QStringList GetInitialResultSet(const QStringList &terms);
    QStringList GetSubsearchResultSet(const QStringList &previous_results, const QStringList &terms);
    QList<QVariantMap> GetResultMetas(const QStringList &identifiers);
    void ActivateResult(const QString &identifier, const QStringList &terms, uint timestamp);
    void LaunchSearch(const QStringList &terms, uint timestamp);

private:
    TSearchProvider *m_provider;
};

// org.kde.krunner1, as KRunner calls a D-Bus runner.
class TRunnerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.krunner1")

public:
    explicit TRunnerAdaptor(TSearchProvider *provider);

public Q_SLOTS:
    QList<TRemoteAction> Actions();
    QList<TRemoteMatch> Match(const QString &query);
    void Run(const QString &matchId, const QString &actionId);

private:
    TSearchProvider *m_provider;
};
