// The program's message boxes: the exit question, the plain start-up message and
// the standard error box, all titled with the application title.
#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>

#include <exception>
#include <functional>

class QWidget;

namespace Dialogs {

// The executable's name up to its first period, first letter capital, the rest small.
QString ApplicationTitle();

// The error text with a full stop appended when its last character is above ".".
QString WithFullStop(const QString &text);

// Yes and No, Yes the default, no icon, modal for the whole application.
bool AskYesNo(QWidget *parent, const QString &caption, const QString &text);
// One OK button, no icon.
void ShowMessage(QWidget *parent, const QString &text);
// The standard error box: error icon, one OK button.
void ShowError(QWidget *parent, const QString &text);
// The standard error box for an error that escaped an event handler.
void ShowException(QWidget *parent, const std::exception &error);

// The least width a box needs for the window manager to show its whole title.
int TitleRoom(const QMessageBox &box);

// Runs an event handler's body; an error escaping it goes to the standard error
// box and the program carries on (exceptions must not cross Qt's event loop).
template <typename F> void Guarded(QWidget *parent, F &&body)
{
    try {
        body();
    } catch (const std::exception &error) {
        ShowException(parent, error);
    }
}

// The seam for tests: while a script lives, every box above is recorded as it
// comes and answered without being shown - with the next queued answer, or else
// with the button Enter would press - unless it is to be answered on screen.
class TBoxScript {
public:
    struct TBox {
        QString name; // QuestionBox, MessageBox or ErrorBox
        QString title;
        QString text;
    };

    TBoxScript();
    ~TBoxScript();
    TBoxScript(const TBoxScript &) = delete;
    TBoxScript &operator=(const TBoxScript &) = delete;

    // The answer of the next box.
    void Queue(QMessageBox::StandardButton answer) { m_queue.append(answer); }

    // Boxes with no queued answer show and wait for one on screen.
    bool onScreen = false;
    // Runs as each box comes, before it is answered or shown.
    std::function<void(QMessageBox &box)> onBox;
    QList<TBox> boxes;

private:
    friend int Run(QMessageBox &box);
    int Answer(QMessageBox &box);

    QList<QMessageBox::StandardButton> m_queue;
    TBoxScript *m_outer;
};

} // namespace Dialogs
