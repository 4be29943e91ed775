// SPDX-License-Identifier: GPL-3.0-or-later
#include "Startup.h"

#include "AccessibleFactories.h"
#include "AppFont.h"
#include "AppIdentity.h"
#include "AppStyle.h"
#include "QtTranslation.h"
#include "StatusBar.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QList>
#include <QLocale>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace {

// Qt's messages while the application object connects to the display.
struct THeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
QtMessageHandler g_previousHandler = nullptr;
QList<THeldMessage> g_held;

void Pass(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (g_previousHandler)
        g_previousHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, text)));
}

// Without a display Qt explains in several English lines which platform plugins
// it tried, then aborts. Said instead in one line, and ended as a failed start.
void WhileConnecting(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg) {
        std::fputs("tarvolin: nincs képernyő, amelyen az ablak megjelenhetne (nem érhető el grafikus "
                   "munkamenet; DISPLAY vagy WAYLAND_DISPLAY kell)\n",
                   stderr);
        std::fflush(stderr);
        ::_exit(1); // nothing is written yet; nothing of Qt's half-made state is to be torn down
    }
    // The platform plugin's reasons come before its fatal message: held until it is known whether one comes.
    if (context.category && std::strncmp(context.category, "qt.qpa", 6) == 0) {
        g_held.append({type, context.category, text});
        return;
    }
    Pass(type, context, text);
}

} // namespace

TStartup::TStartup()
{
    // A reader gone from a pipe (`tarvolin | head`) must not kill the program
    // and leave its working copy behind; a failed write is reported instead.
    std::signal(SIGPIPE, SIG_IGN);
    // Nor may a file-size limit (ulimit -f): the write that exceeds it fails with
    // EFBIG like any other, and the start removes the copy it could not fill.
    std::signal(SIGXFSZ, SIG_IGN);
    // The fixed client area lies below a menu bar inside the window, where a
    // desktop's global menu would not leave it. Said before any bar exists, this
    // also spares the start-up the search for a global menu service.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    g_previousHandler = qInstallMessageHandler(WhileConnecting);
}

void TStartup::Look()
{
    // Connected: what the platform plugin said goes out as it would have.
    qInstallMessageHandler(g_previousHandler);
    for (const THeldMessage &message : std::exchange(g_held, {})) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        Pass(message.type, context, message.text);
    }
    AppStyle::Install();
    AppIdentity::Install(); // desktop file name and window icon
    // The standard buttons (Yes, No, OK) in the desktop's language, as the system's own boxes have them.
    QtTranslation::Install(QLocale::system());
    Accessibility();
}

void TStartup::Accessibility()
{
    AccessibleFactories::Install();
    QAccessible::installFactory(TStatusBar::AccessibleFactory);
}

void TStartup::Fonts(const QString &standIn)
{
    m_fontWarmUp.Wait();
    if (standIn.isEmpty())
        AppFont::Install();
    else
        AppFont::InstallStandIn(standIn);
}
