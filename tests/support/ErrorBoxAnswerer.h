// Answers every standard error box that shows while it lives, remembering the texts.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

class TErrorBoxAnswerer {
public:
    TErrorBoxAnswerer()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                if (box && box->isVisible() && box->objectName() == u"ErrorBox") {
                    texts << box->text();
                    box->accept();
                }
            }
        });
        m_timer.start();
    }
    QStringList texts;

private:
    QTimer m_timer;
};
