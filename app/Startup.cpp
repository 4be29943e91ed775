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
#include <QLocale>

#include <csignal>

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
}

void TStartup::Look()
{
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
