// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppStyle.h"

#include "DeferredIcon.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

QIcon TAppStyle::standardIcon(StandardPixmap which, const QStyleOption *option, const QWidget *widget) const
{
    if (which != SP_ToolBarHorizontalExtensionButton && which != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(which, option, widget);
    // No option is kept: the bar passes none, and it would not outlive this call.
    return DeferredIcon([style = QPointer<const QStyle>(baseStyle()), which, widget = QPointer<const QWidget>(widget)] {
        return style ? style->standardIcon(which, nullptr, widget) : QIcon();
    });
}

namespace AppStyle {

void Install()
{
    // The proxy takes the current style as its base, and the application the proxy.
    QApplication::setStyle(new TAppStyle(QApplication::style()));
}

} // namespace AppStyle
