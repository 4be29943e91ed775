// Hints have the form "short|long": the short part is the tooltip where tooltips
// are switched on, the long part is what the main window's hint panel shows.
#pragma once

#include <QString>

class QObject;

namespace Hints {

// Gives a widget or a menu action its hint; the tooltip shows only when asked for.
void SetHint(QObject *target, const QString &hint, bool showTooltip = false);
QString HintOf(const QObject *target);
// The hint text of the nearest object, going up from `target`, that has one.
QString NearestHint(const QObject *target);

QString ShortPart(const QString &hint);
QString LongPart(const QString &hint);

} // namespace Hints
