#include "HintTracker.h"

#include "Hints.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>

THintTracker::THintTracker(TShowHint show, QObject *parent) : QObject(parent), m_show(std::move(show))
{
    qApp->installEventFilter(this);
    // Menus made before now were polished unseen.
    const auto widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        if (auto *menu = qobject_cast<QMenu *>(widget))
            Watch(menu);
        else if (auto *bar = qobject_cast<QMenuBar *>(widget))
            Watch(bar);
    }
}

void THintTracker::SetHint(const QString &hint)
{
    if (hint == m_hint)
        return;
    m_hint = hint;
    m_show(Hints::LongPart(hint));
}

void THintTracker::Watch(QMenu *menu)
{
    // A highlight moved by the keyboard reaches us only through this signal.
    connect(menu, &QMenu::hovered, this, &THintTracker::ActionHovered, Qt::UniqueConnection);
}

void THintTracker::Watch(QMenuBar *bar)
{
    connect(bar, &QMenuBar::hovered, this, &THintTracker::ActionHovered, Qt::UniqueConnection);
}

void THintTracker::ActionHovered(QAction *action)
{
    SetHint(Hints::HintOf(action));
}

void THintTracker::MenuMoved(QWidget *menu, QPoint pos)
{
    QAction *active = nullptr;
    if (auto *popup = qobject_cast<QMenu *>(menu)) {
        active = popup->activeAction();
        // Over a separator or the margin nothing is highlighted: no hint. Outside,
        // the highlight stays where it was.
        if (!active && !popup->rect().contains(pos))
            return;
    } else if (auto *bar = qobject_cast<QMenuBar *>(menu)) {
        active = bar->activeAction();
        if (!active) {
            SetHint(Hints::NearestHint(bar));
            return;
        }
    }
    SetHint(active ? Hints::HintOf(active) : QString());
}

void THintTracker::MenuClosed()
{
    SetHint(QString());
}

bool THintTracker::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;

    switch (event->type()) {
    case QEvent::Polish:
        if (auto *menu = qobject_cast<QMenu *>(widget))
            Watch(menu);
        else if (auto *bar = qobject_cast<QMenuBar *>(widget))
            Watch(bar);
        break;
    case QEvent::MouseMove: {
        // Only the event as the window system gave it, to the widget under the
        // pointer; its copies travelling up to the parents are not spontaneous.
        if (!event->spontaneous())
            break;
        const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
        if (qobject_cast<QMenu *>(widget) || qobject_cast<QMenuBar *>(widget)) {
            // The menu moves its highlight when it handles the event; look after that.
            QPointer<QWidget> guard(widget);
            QMetaObject::invokeMethod(
                this,
                [this, guard, pos] {
                    if (guard)
                        MenuMoved(guard, pos);
                },
                Qt::QueuedConnection);
        } else if (!QApplication::activePopupWidget()) {
            SetHint(Hints::NearestHint(widget));
        }
        break;
    }
    case QEvent::Hide:
        // The menu that the menu bar opened goes away last when a menu closes.
        if (qobject_cast<QMenu *>(widget) && !qobject_cast<QMenu *>(widget->parentWidget()))
            MenuClosed();
        break;
    case QEvent::FocusOut:
        // The menu bar leaves keyboard navigation (Alt, then Esc or a command).
        if (qobject_cast<QMenuBar *>(widget) && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            MenuClosed();
        break;
    case QEvent::Leave:
        // The pointer left a window of the program for the desktop.
        if (event->spontaneous() && widget->isWindow() && !QApplication::activePopupWidget()
            && !qobject_cast<QMenu *>(widget))
            SetHint(QString());
        break;
    default:
        break;
    }
    return false;
}
