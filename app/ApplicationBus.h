// SPDX-License-Identifier: GPL-3.0-or-later
// The running program as the desktop's application on the session bus: it owns the
// name of its application id and answers org.freedesktop.Application, so that a
// launch from the menu, a search result or KRunner reaches this window instead of
// starting a second run. Its two actions, "show-entry" (an entry's id) and "search"
// (a text), act as the user would: through the search page and the entry list.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <optional>

class QWidget;
class TForm1;

class TApplicationBus : public QObject, protected QDBusContext {
    Q_OBJECT

public:
    static const QString kName;
    static const QString kPath;

    // A refused call: the D-Bus error's name and message.
    struct TRefusal {
        QString name;
        QString message;
    };

    // Registers once the window's first paint has been handed to the screen, so that
    // the start does not wait on the bus; the desktop's first call waits for the name.
    explicit TApplicationBus(TForm1 &form1, QObject *parent = nullptr);

    // The object, then the name. False without a session bus, or when another run
    // holds the name: this run then goes on without it.
    bool Register();
    bool Registered() const { return m_registered; }

    // What the desktop's calls do. While the detail window or a message box is open,
    // that window is raised and the action dropped: the list never changes under it.
    void Activate();
    std::optional<TRefusal> ActivateAction(const QString &name, const QVariantList &parameter);

    // The entry's id as the desktop's search gives it: decimal digits, no sign, no
    // leading zero, within 64 bits.
    static std::optional<std::int64_t> ParseId(const QString &text);

Q_SIGNALS:
    void registered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TApplicationAdaptor;
    // Answers the call being delivered with that error.
    void Refuse(const TRefusal &refusal);
    // The window that takes input now raised and activated; false when it is a modal one.
    bool RaiseWindow();
    // The first paint's or the fallback's, whichever comes first.
    void RegisterAfterPaint();
    void ShowEntry(std::int64_t az);
    void Search(const QString &text);

    TForm1 &m_form1;
    bool m_painted = false;
    bool m_registered = false;
};

// org.freedesktop.Application, as GLib's applications and the desktops call it.
class TApplicationAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit TApplicationAdaptor(TApplicationBus *bus);

public Q_SLOTS:
    void Activate(const QVariantMap &platform_data);
    void Open(const QStringList &uris, const QVariantMap &platform_data);
    void ActivateAction(const QString &action_name, const QVariantList &parameter, const QVariantMap &platform_data);

private:
    TApplicationBus *m_bus;
};
