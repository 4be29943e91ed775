// Follows the pointer and the highlighted menu item in every window of the
// program and reports the long part of the hint found there, but only when that
// text changes, so that text written into the hint panel directly stays until then.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

class THintTracker : public QObject {
    Q_OBJECT

public:
    using TShowHint = std::function<void(const QString &longHint)>;

    // Watches the whole application from now on.
    explicit THintTracker(TShowHint show, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetHint(const QString &hint);
    void Watch(QMenu *menu);
    void Watch(QMenuBar *bar);
    void ActionHovered(QAction *action);
    void MenuMoved(QWidget *menu, QPoint pos);
    void MenuClosed();

    TShowHint m_show;
    QString m_hint;
};
