#include "AppIdentity.h"

#include <QApplication>
#include <QIcon>
#include <QString>

namespace AppIdentity {

QString DesktopId()
{
    return QStringLiteral(TARVOLIN_APP_ID);
}

void Install()
{
    QGuiApplication::setDesktopFileName(DesktopId());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tarvolin.png")));
}

} // namespace AppIdentity
