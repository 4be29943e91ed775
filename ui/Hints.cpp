/*
 * Stores the whole hint as a dynamic property on the object itself, so widgets and menu actions
 * are handled alike and the text goes when its object does.
 */
#include "Hints.h"

#include <QObject>
#include <QWidget>

namespace {
constexpr char kHintProperty[] = "tarvolinHint";
}

namespace Hints {

void SetHint(QObject *target, const QString &hint, bool showTooltip)
{
    target->setProperty(kHintProperty, hint);
    if (auto *widget = qobject_cast<QWidget *>(target))
        widget->setToolTip(showTooltip ? ShortPart(hint) : QString());
}

QString HintOf(const QObject *target)
{
    return target ? target->property(kHintProperty).toString() : QString();
}

QString NearestHint(const QObject *target)
{
    for (const QObject *o = target; o; o = o->parent()) {
        const QString hint = HintOf(o);
        if (!hint.isEmpty())
            return hint;
        // The window's own hint has been tried by now; its parents' hints don't count.
        if (const auto *widget = qobject_cast<const QWidget *>(o); widget && widget->isWindow())
            break;
    }
    return QString();
}

QString ShortPart(const QString &hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    // The first bar splits: "a|b|c" gives "a" here and "b|c" in LongPart. Without one, both return
    // everything.
    return bar < 0 ? hint : hint.left(bar);
}

QString LongPart(const QString &hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

} // namespace Hints
