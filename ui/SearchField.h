// SPDX-License-Identifier: GPL-3.0-or-later
// The search page's term box (Edit1): a plain line edit, except for what a screen
// reader is told of its text.
#pragma once

#include <QLineEdit>

class QAccessibleInterface;

class TSearchField : public QLineEdit {
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

    // For QAccessible::installFactory: the box's accessible text.
    static QAccessibleInterface *AccessibleFactory(const QString &className, QObject *object);
};
