// SPDX-License-Identifier: GPL-3.0-or-later
#include "TabBarAccessible.h"

#include "AccessiblePart.h"

#include <QAccessibleWidget>
#include <QTabBar>

#include <vector>

namespace {

// A caption without its access-key marks: "&&" is an ampersand, a lone "&" marks the key.
QString WithoutAccessKey(const QString &caption)
{
    QString text;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&' && ++i >= caption.size())
            break;
        text += caption.at(i);
    }
    return text;
}

// One tab, named by its caption, selected while its page is on show; pressing it shows the page.
class TTabAccessible : public TAccessiblePart<QTabBar>, public QAccessibleActionInterface {
public:
    TTabAccessible(QTabBar *bar, int index) : TAccessiblePart(bar), m_index(index) {}

    int Index() const { return m_index; }

    bool isValid() const override { return m_owner && m_index < m_owner->count(); }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return WithoutAccessKey(m_owner->tabText(m_index));
        if (t == QAccessible::Description)
            return m_owner->tabToolTip(m_index);
        return {};
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect tab = m_owner->tabRect(m_index);
        return QRect(m_owner->mapToGlobal(tab.topLeft()), tab.size());
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        state.selected = m_index == m_owner->currentIndex();
        state.focused = state.selected && m_owner->hasFocus();
        state.disabled = !m_owner->isTabEnabled(m_index);
        state.invisible = !m_owner->isVisible() || !m_owner->isTabVisible(m_index);
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction() && isValid() && m_owner->isTabEnabled(m_index))
            m_owner->setCurrentIndex(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    int m_index;
};

// Orca 48 takes the focus coming to a tab list as its selected tab's, found through
// the selection interface (Qt 6.5 on), as Qt's own tab list offers it. Without it the
// list itself held Orca's focus, and the news of its losing it, as Tab went on into
// the grid, came too late to stand in for the grid's own: Orca dropped the grid's
// focus event for the later one of its losing it to the cell, and never said the table.
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
class TTabListBase : public QAccessibleWidget, public QAccessibleSelectionInterface {
public:
    using QAccessibleWidget::QAccessibleWidget;

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::SelectionInterface)
            return static_cast<QAccessibleSelectionInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The tab on show is the one selected.
    int selectedItemCount() const override { return Bar()->currentIndex() >= 0 ? 1 : 0; }
    QList<QAccessibleInterface *> selectedItems() const override
    {
        QAccessibleInterface *tab = child(Bar()->currentIndex());
        return tab ? QList<QAccessibleInterface *>{tab} : QList<QAccessibleInterface *>{};
    }
    // Selecting a tab shows its page, as pressing it does. One page is always on show:
    // none is unselected, none cleared, never two selected.
    bool select(QAccessibleInterface *item) override
    {
        const int index = indexOfChild(item);
        if (index < 0 || !Bar()->isTabEnabled(index))
            return false;
        Bar()->setCurrentIndex(index);
        return true;
    }
    bool unselect(QAccessibleInterface *) override { return false; }
    bool selectAll() override { return false; }
    bool clear() override { return false; }

private:
    QTabBar *Bar() const { return static_cast<QTabBar *>(widget()); }
};
#else
using TTabListBase = QAccessibleWidget;
#endif

// The list: its children are the tabs, in the order the bar's own events count them.
class TTabBarAccessible : public TTabListBase {
public:
    explicit TTabBarAccessible(QTabBar *bar) : TTabListBase(bar, QAccessible::PageTabList) {}

    ~TTabBarAccessible() override
    {
        for (const QAccessible::Id id : m_tabs)
            QAccessible::deleteAccessibleInterface(id);
    }

    // Named by the tab on show, as Qt names its own tab list, so that the focus coming to
    // the bar says which page is up ("Lexikon page tab list").
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && Bar()->currentIndex() >= 0)
            return WithoutAccessKey(Bar()->tabText(Bar()->currentIndex()));
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return Bar()->count(); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        while (int(m_tabs.size()) <= index)
            m_tabs.push_back(QAccessible::registerAccessibleInterface(new TTabAccessible(Bar(), int(m_tabs.size()))));
        return QAccessible::accessibleInterface(m_tabs.at(std::size_t(index)));
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto *tab = dynamic_cast<const TTabAccessible *>(child);
        return tab && tab->parent() == this ? tab->Index() : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        return child(Bar()->tabAt(Bar()->mapFromGlobal(QPoint(x, y))));
    }
    QAccessibleInterface *focusChild() const override
    {
        return Bar()->hasFocus() ? child(Bar()->currentIndex()) : nullptr;
    }

private:
    QTabBar *Bar() const { return static_cast<QTabBar *>(widget()); }

    mutable std::vector<QAccessible::Id> m_tabs;
};

} // namespace

QAccessibleInterface *TabBarAccessible::Factory(const QString &className, QObject *object)
{
    if (className == QLatin1StringView("QTabBar") && object && object->isWidgetType())
        return new TTabBarAccessible(static_cast<QTabBar *>(object));
    return nullptr;
}
