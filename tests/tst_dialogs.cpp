// SPDX-License-Identifier: GPL-3.0-or-later
// The message boxes' width as shown: wide enough for the window manager to show
// the whole title beside the title bar's icon and buttons, even when the text and
// the one button would make the box narrower.
#include "Dialogs.h"

#include <QApplication>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

class TestDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void titleFits_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("message, short") << 0 << u"Hiba!"_s;
        QTest::newRow("error, short") << 1 << u"Nem"_s;
        QTest::newRow("question, short") << 2 << u"?"_s;
        QTest::newRow("message, long") << 0 << QString(u"A munkapéldány nem írható. "_s).repeated(6);
    }

    void titleFits()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        int width = 0;
        int needed = 0;
        QString title;
        Dialogs::TBoxScript script;
        script.onScreen = true;
        script.onBox = [&](QMessageBox &box) {
            QTimer::singleShot(0, &box, [&] {
                width = box.width();
                title = box.windowTitle();
                // The title in bold beside an icon and three buttons, each about as
                // wide as the bar is high.
                QFont bold = box.font();
                bold.setBold(true);
                const QFontMetrics metrics(bold);
                const int bar = qMax(metrics.height() + 8, box.style()->pixelMetric(QStyle::PM_TitleBarHeight));
                needed = metrics.horizontalAdvance(title) + 4 * bar;
                QTest::keyClick(&box, Qt::Key_Escape);
            });
        };
        switch (kind) {
        case 0:
            Dialogs::ShowMessage(nullptr, text);
            break;
        case 1:
            Dialogs::ShowError(nullptr, text);
            break;
        default:
            Dialogs::AskYesNo(nullptr, u"Figyelem:"_s, text);
            break;
        }
        QVERIFY(!title.isEmpty());
        QVERIFY2(width >= needed, qPrintable(u"\"%1\": %2 px wide, needs %3"_s.arg(title).arg(width).arg(needed)));
        qInfo("\"%s\": %d px wide, the title with the bar's icon and buttons %d px", qPrintable(title), width, needed);
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
