// The about page: the product's name and the maker's contact block as ten
// centred lines; the e-mail, web and app-store lines open their links.
#pragma once

#include <QWidget>

class QAccessibleInterface;
class QLabel;

class TAboutPage : public QWidget {
    Q_OBJECT

public:
    explicit TAboutPage(QWidget *parent = nullptr);

    void Label5Click();
    void Label6Click();
    void Label7Click();
    void Label8Click();
    void Label9Click();
    // Runs the click handler of a link line, as a click or a screen reader's
    // press does; false for a line that is no link.
    bool ClickLink(const QLabel *line);

    // For QAccessible::installFactory: the link lines as links whose press opens them.
    static QAccessibleInterface *LinkAccessibleFactory(const QString &className, QObject *object);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLabel *Label4;
    QLabel *Label5;
    QLabel *Label6;
    QLabel *Label7;
    QLabel *Label8;
    QLabel *Label9;
    QLabel *Label13;
    QLabel *m_pressed = nullptr; // the link line the left button went down on
    bool m_linesFitted = false;
};
