// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibleRoles.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace AccessibleRoles {

QAccessibleInterface *Factory(const QString &className, QObject *object)
{
    // The static_cast below checks nothing, so null and non-widgets must leave here.
    if (!object || !object->isWidgetType())
        return nullptr;
    // Exact names: "QLabel" fails, though QLabel derives from QFrame.
    if (className == QLatin1StringView("QFrame") || className == QLatin1StringView("QStackedWidget"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Client);
    // Null lets Qt ask the next factory.
    return nullptr;
}

} // namespace AccessibleRoles
