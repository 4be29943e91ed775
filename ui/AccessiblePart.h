// SPDX-License-Identifier: GPL-3.0-or-later
// What every painted part of a widget is to a screen reader, the parts having no
// object of their own (the browse grid's title and cells, the status bar's panels,
// the tabs of the tab list): a child of its owner's interface, in its owner's
// window, read-only, with no children.
#pragma once

#include <QAccessible>
#include <QPointer>
#include <QWidget>
#include <QWindow>

template <typename TOwner> class TAccessiblePart : public QAccessibleInterface {
public:
    explicit TAccessiblePart(TOwner *owner) : m_owner(owner) {}

    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_owner ? m_owner->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_owner ? QAccessible::queryAccessibleInterface(m_owner.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override {}

protected:
    QPointer<TOwner> m_owner;
};
