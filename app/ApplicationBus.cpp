// SPDX-License-Identifier: GPL-3.0-or-later
#include "ApplicationBus.h"

#include "Dialogs.h"
#include "EntryList.h"
#include "Form1.h"
#include "SearchPage.h"
#include "Statements.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>

const QString TApplicationBus::kName = QStringLiteral(TARVOLIN_APP_ID);
const QString TApplicationBus::kPath = QStringLiteral(TARVOLIN_APP_OBJECT_PATH);

namespace {

// Should no paint ever come (a window that starts minimised), the name is still taken.
constexpr int kRegisterAnywayMs = 2000;

const QString kInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");

TApplicationBus::TRefusal Refused(const QString &message)
{
    return {kInvalidArgs, message};
}

// The one parameter of an action, when it is a string.
std::optional<QString> TextParameter(const QVariantList &parameter)
{
    if (parameter.size() != 1 || parameter.front().metaType() != QMetaType::fromType<QString>())
        return std::nullopt;
    return parameter.front().toString();
}

// Text that could have been typed into the term box: no control characters.
bool Typable(const QString &text)
{
    return std::none_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

void Bring(QWidget *window)
{
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

} // namespace

TApplicationBus::TApplicationBus(TForm1 &form1, QObject *parent) : QObject(parent), m_form1(form1)
{
    new TApplicationAdaptor(this);
    m_form1.installEventFilter(this);
    QTimer::singleShot(kRegisterAnywayMs, this, [this] { RegisterAfterPaint(); });
}

bool TApplicationBus::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::Paint)
        // The turn after the paint: by then it has been handed to the screen.
        QTimer::singleShot(0, this, &TApplicationBus::RegisterAfterPaint);
    return false;
}

void TApplicationBus::RegisterAfterPaint()
{
    if (m_painted)
        return;
    m_painted = true;
    m_form1.removeEventFilter(this);
    Register();
}

bool TApplicationBus::Register()
{
    if (m_registered || m_form1.Terminated())
        return m_registered;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // The object before the name: whoever sees the name may call at once.
    if (!bus.registerObject(kPath, this, QDBusConnection::ExportAdaptors))
        return false;
    if (!bus.registerService(kName)) {
        bus.unregisterObject(kPath);
        return false; // another run has it: this one runs on its own, as from a shell
    }
    m_registered = true;
    Q_EMIT registered();
    return true;
}

void TApplicationBus::Refuse(const TRefusal &refusal)
{
    // The call's context is the object's, not its adaptor's.
    if (calledFromDBus())
        sendErrorReply(refusal.name, refusal.message);
}

std::optional<std::int64_t> TApplicationBus::ParseId(const QString &text)
{
    if (text.isEmpty() || text.size() > 19 || (text.size() > 1 && text.front() == u'0'))
        return std::nullopt;
    if (!std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt; // beyond 64 bits
    return value;
}

bool TApplicationBus::RaiseWindow()
{
    if (QWidget *modal = QApplication::activeModalWidget()) {
        Bring(modal);
        return false;
    }
    Bring(&m_form1);
    return true;
}

void TApplicationBus::Activate()
{
    if (!m_form1.Terminated())
        RaiseWindow();
}

std::optional<TApplicationBus::TRefusal> TApplicationBus::ActivateAction(const QString &name,
                                                                         const QVariantList &parameter)
{
    // Everything is checked before anything changes: a refused call changes nothing.
    if (name == u"show-entry") {
        const std::optional<QString> text = TextParameter(parameter);
        if (!text)
            return Refused(QStringLiteral("show-entry takes one string, the entry's id"));
        const std::optional<std::int64_t> az = ParseId(*text);
        if (!az)
            return Refused(QStringLiteral("show-entry: not an entry's id"));
        if (!m_form1.Terminated())
            ShowEntry(*az);
        return std::nullopt;
    }
    if (name == u"search") {
        const std::optional<QString> text = TextParameter(parameter);
        if (!text)
            return Refused(QStringLiteral("search takes one string, the text to search for"));
        if (!Typable(*text))
            return Refused(QStringLiteral("search: the text holds control characters"));
        if (!Statements::SearchFits(*text))
            return Refused(QStringLiteral("search: the text is longer than a search takes"));
        if (!m_form1.Terminated())
            Search(*text);
        return std::nullopt;
    }
    return TRefusal{QStringLiteral("org.freedesktop.DBus.Error.NotSupported"),
                    QStringLiteral("no action named %1").arg(name.left(64))};
}

void TApplicationBus::ShowEntry(std::int64_t az)
{
    if (!RaiseWindow())
        return; // the detail window or a question is open: its list stays as it is
    Dialogs::Guarded(&m_form1, [this, az] {
        TEntryList &list = m_form1.EntryList();
        if (!list.Active() || !list.Locate(az)) {
            if (!list.Contains(az))
                return; // no such entry: the window raised, nothing else
            // Not in the search's hits: the whole glossary first, as the reset button does.
            m_form1.SearchPage().BitBtn2Click();
            if (!list.Active() || !list.Locate(az))
                return; // the reset failed and has said so
        }
        m_form1.Lexikon1Click();
    });
}

void TApplicationBus::Search(const QString &text)
{
    if (!RaiseWindow())
        return;
    m_form1.SearchPage().Search(text);
}

TApplicationAdaptor::TApplicationAdaptor(TApplicationBus *bus) : QDBusAbstractAdaptor(bus), m_bus(bus)
{
}

void TApplicationAdaptor::Activate(const QVariantMap &)
{
    m_bus->Activate();
}

void TApplicationAdaptor::Open(const QStringList &uris, const QVariantMap &)
{
    if (!uris.isEmpty()) {
        m_bus->Refuse(
            {QStringLiteral("org.freedesktop.DBus.Error.NotSupported"), QStringLiteral("Tarvolin opens no files")});
        return;
    }
    m_bus->Activate();
}

void TApplicationAdaptor::ActivateAction(const QString &action_name, const QVariantList &parameter, const QVariantMap &)
{
    if (const auto refusal = m_bus->ActivateAction(action_name, parameter))
        m_bus->Refuse(*refusal);
}
