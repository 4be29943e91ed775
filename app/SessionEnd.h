// Everything outside the program that tells it to end: SIGTERM, SIGHUP and
// SIGINT, the session manager's commit at logout and the platform's quit
// request. Each becomes one Qt signal on the user-interface thread, so that the
// main window can end without its exit question and still delete the working
// copy. A signal the event loop does not act on within two seconds, and a
// second signal, end the process from the signal handler instead, just as
// cleanly. Only one instance may exist: the signal handlers are process-wide.
#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

class TSessionEnd : public QObject {
    Q_OBJECT

public:
    explicit TSessionEnd(QObject *parent = nullptr);
    ~TSessionEnd() override;
    TSessionEnd(const TSessionEnd &) = delete;
    TSessionEnd &operator=(const TSessionEnd &) = delete;

    // False when signals cannot reach the event loop; they then end the process
    // at once, the working copy deleted, with exit code 0.
    bool WatchesSignals() const { return m_notifier != nullptr; }

Q_SIGNALS:
    // The program is to end now. Emitted on the user-interface thread, possibly
    // more than once (a signal after a logout); the receiver ends only once.
    void Requested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ReadSignals();

    std::unique_ptr<QSocketNotifier> m_notifier;
};
