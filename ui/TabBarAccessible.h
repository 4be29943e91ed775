// SPDX-License-Identifier: GPL-3.0-or-later
// The tab control's tab list as a screen reader meets it: its tabs and nothing
// else. Qt 6.4 counts the bar's two scroll arrows among the tabs, hidden as they
// are, so a screen reader said "3 of 5" for the last of three tabs.
#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace TabBarAccessible {

// For QAccessible::installFactory: the accessible tab list of a QTabBar.
QAccessibleInterface *Factory(const QString &className, QObject *object);

} // namespace TabBarAccessible
