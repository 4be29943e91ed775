// SPDX-License-Identifier: GPL-3.0-or-later
// Roles a screen reader is told for Qt's plain containers: the windows' bevelled
// panels and rules (plain frames) and the tab control's page stack are only
// drawing or layout, so they are fillers that it passes over, not "frame" or
// "layered pane" spoken before every control inside them.
#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace AccessibleRoles {

QAccessibleInterface *Factory(const QString &className, QObject *object);

} // namespace AccessibleRoles
