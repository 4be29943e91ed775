// SPDX-License-Identifier: GPL-3.0-or-later
// The scale a fixed window is drawn at on a screen: a table of screens, work
// areas, window frames and desktop scales against the scale chosen and where the
// window's frame then lies; and on real (offscreen) screens, the main window and
// a message box and the detail window drawn at that scale, on start and after a move to a denser screen.
#include "Dialogs.h"
#include "Form1.h"
#include "Form2.h"
#include "GlossaryStore.h"
#include "ScreenFit.h"
#include "WindowFit.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <qpa/qplatformscreen.h>
#include <qpa/qplatformwindow.h>

using namespace Qt::StringLiterals;

namespace {

// The main window at 96 DPI: its client area below a 19-pixel menu bar.
const QSize kMainWindow(TForm1::kClientWidth, 19 + TForm1::kClientHeight);
// openbox's frame as measured under Xvfb: a 20-pixel title bar and a 1-pixel border.
const QMargins kOpenbox(1, 20, 1, 1);

} // namespace

class TestWindowFit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt warns where a window's ratio went stale, not told of its screen's new scale,
    // and where a call into its windows finds no such method.
    void init() { QTest::failOnWarning(QRegularExpression(u"device pixel ratio|No such method"_s)); }

    void scale_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<double>("desktop");
        QTest::addColumn<double>("drawn");
        QTest::addColumn<QRect>("placed");
        QTest::addColumn<bool>("inside");

        // 1404 x 1136 at 2: 77 pixels below the screen under openbox. Where the assumed
        // frame (a 24-pixel title bar) gives the same scale as the real one: 1.84375.
        QTest::newRow("1920x1080 at 2, openbox")
            << QRect(0, 0, 1920, 1080) << kOpenbox << 2.0 << 1.84375 << QRect(312, 6, 1296, 1068) << true;
        // A top bar of 54 pixels and a title bar of 74, as a desktop at 2 draws them.
        QTest::newRow("1920x1080 at 2, top bar") << QRect(0, 54, 1920, 1026) << QMargins(0, 74, 0, 0) << 2.0 << 1.65625
                                                 << QRect(378, 59, 1163, 1015) << true;
        QTest::newRow("1366x768 at 1.25, openbox: fits unchanged")
            << QRect(0, 0, 1366, 768) << kOpenbox << 1.25 << 1.25 << QRect(243, 18, 880, 731) << true;
        // A top bar of 34 pixels and a title bar of 46: 26 pixels too many at 1.25.
        QTest::newRow("1366x768 at 1.25, top bar")
            << QRect(0, 34, 1366, 734) << QMargins(0, 46, 0, 0) << 1.25 << 1.1875 << QRect(266, 40, 834, 721) << true;
        // 1055 x 873 with its frame at 1.5.
        QTest::newRow("1366x768 at 1.5, openbox")
            << QRect(0, 0, 1366, 768) << kOpenbox << 1.5 << 1.3125 << QRect(221, 0, 923, 767) << true;
        QTest::newRow("1920x1080 at 1.5, openbox: fits unchanged")
            << QRect(0, 0, 1920, 1080) << kOpenbox << 1.5 << 1.5 << QRect(432, 103, 1055, 873) << true;
        QTest::newRow("3840x2160 at 4, second screen beside the first")
            << QRect(1920, 0, 3840, 2160) << kOpenbox << 4.0 << 3.75 << QRect(1920 + 602, 4, 2635, 2151) << true;
        // Off the twentieths: kept where it fits, the step below it where not.
        QTest::newRow("2560x1440 at 1.33: fits unchanged")
            << QRect(0, 0, 2560, 1440) << kOpenbox << 1.33 << 1.33 << QRect(812, 332, 936, 776) << true;
        QTest::newRow("1366x768 at 1.33, tall frame")
            << QRect(0, 0, 1366, 768) << QMargins(0, 20, 0, 0) << 1.33 << 1.3125 << QRect(222, 1, 921, 766) << true;
        // Never below 1: a screen too small for the window at 1 keeps it at 1, its
        // frame's top-left corner in the work area.
        QTest::newRow("1024x600 at 1.25, panel: stays at 1")
            << QRect(0, 0, 1024, 560) << kOpenbox << 1.25 << 1.0 << QRect(160, 0, 704, 589) << false;
        QTest::newRow("1024x600 at 1, panel: unchanged")
            << QRect(0, 0, 1024, 560) << kOpenbox << 1.0 << 1.0 << QRect(160, 0, 704, 589) << false;
    }

    void scale()
    {
        QFETCH(QRect, area);
        QFETCH(QMargins, frame);
        QFETCH(double, desktop);
        QFETCH(double, drawn);
        QFETCH(QRect, placed);
        QFETCH(bool, inside);

        const double scale = WindowFit::Scale(kMainWindow, frame, area.size(), desktop);
        QCOMPARE(scale, drawn);
        QVERIFY(scale >= std::min(1.0, desktop) && scale <= desktop);
        const QRect at = WindowFit::Frame(kMainWindow, frame, area, scale);
        QCOMPARE(at, placed);
        QCOMPARE(area.contains(at), inside);
        if (scale < desktop) {
            // The largest step that fits: the next one up would not.
            const QRect larger = WindowFit::Frame(kMainWindow, frame, area, scale + WindowFit::kStep);
            QVERIFY2(larger.width() > area.width() || larger.height() > area.height(), "a larger scale fits");
        }
    }

    // Run on two offscreen screens at QT_SCALE_FACTOR=2: one of 1920 x 1080, where
    // the window is drawn at 1.875, and one of twice the density (its dots per inch
    // doubled, as X11 desktops tell it), where 4 fits. The
    // window opens at a fitted scale (so the start-up's message box would too), draws
    // itself again once its frame is known,
    // follows each screen it is moved to, and a message box on a screen is drawn at
    // that screen's scale, its frame inside the work area.
    void followsItsScreen()
    {
        if (QGuiApplication::screens().size() != 2 || qEnvironmentVariable("QT_SCALE_FACTOR") != u"2")
            QSKIP("needs the two offscreen screens of support/two-screens.json at QT_SCALE_FACTOR=2");
        // The offscreen platform frames a window with 2 pixels all round: on the
        // standard screen 1.875 fits then, against 1.84375 with the title bar assumed
        // before the window is shown.
        const QHash<QString, double> fitted = {{u"standard"_s, 1.875}, {u"dense"_s, 4.0}};
        // A widget keeps its ratio in 65536ths.
        const auto near = [](double a, double b) { return std::abs(a - b) < 1.0 / 65536; };
        QTemporaryDir work;
        const QString start = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work.path()));
        {
            TGlossaryStore store;
            TForm1 form1(store);
            TScreenFit::Follow(&form1);
            const QScreen *first = form1.screen();
            QCOMPARE(first->name(), u"standard"_s);
            QCOMPARE(first->devicePixelRatio(), 1.84375);
            form1.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form1));
            QTRY_COMPARE(first->devicePixelRatio(), fitted.value(first->name()));
            QCOMPARE(form1.size(), kMainWindow);
            QVERIFY(first->availableGeometry().contains(form1.frameGeometry()));

            const QList<QScreen *> screens = QGuiApplication::screens();
            for (QScreen *screen : {screens.last(), screens.first()}) {
                form1.move(screen->availableGeometry().topLeft() + QPoint(10, 10));
                QTRY_COMPARE(form1.screen(), screen);
                QCOMPARE(screen->devicePixelRatio(), fitted.value(screen->name()));
                QVERIFY(near(form1.devicePixelRatioF(), screen->devicePixelRatio()));
                // Qt 6.8 gives the widget its old native size at the new scale as the
                // screen changes, until the platform tells the new geometry.
                QTRY_COMPARE(form1.size(), kMainWindow);

                double boxRatio = 0;
                bool boxInside = false;
                Dialogs::TBoxScript script;
                script.onScreen = true;
                script.onBox = [&](QMessageBox &box) {
                    QTimer::singleShot(0, &box, [&] {
                        boxRatio = box.devicePixelRatioF();
                        boxInside = box.screen()->availableGeometry().contains(box.frameGeometry());
                        QTest::keyClick(&box, Qt::Key_Return);
                    });
                };
                Dialogs::AskYesNo(&form1, u"Figyelem:"_s, u"Biztosan be kívánja fejezni a program használatát ?"_s);
                QVERIFY2(near(boxRatio, fitted.value(screen->name())), qPrintable(QString::number(boxRatio)));
                QVERIFY(boxInside);

                // The detail window opens on the screen of the window it is opened from.
                form1.activateWindow();
                QTRY_VERIFY(QApplication::activeWindow() == &form1);
                TForm2 form2(form1.EntryList(), &form1);
                form2.show();
                QVERIFY(QTest::qWaitForWindowExposed(&form2));
                QCOMPARE(form2.screen(), screen);
                QVERIFY(near(form2.devicePixelRatioF(), screen->devicePixelRatio()));
                QVERIFY(screen->availableGeometry().contains(form2.frameGeometry()));
                form2.hide();
            }
            form1.Store().Close();
        }
        QVERIFY(QDir::setCurrent(start));
    }

    // Run on one offscreen screen whose platform counts two device pixels to each of
    // its own (as Wayland's may), at QT_SCALE_FACTOR=2: its 1920 x 1080 hold 3840 x
    // 2160 device pixels, where the window is drawn at 3.75 with the title bar
    // assumed and at 3.78125 once the platform's frame of 2 (4 device pixels) is
    // known, the frame inside the work area. The platform gives its windows no ratio
    // of their own (Qt 6.6 on draws them at half the screen's), so the screen's
    // scale and the window's place in the platform's pixels tell the fit here.
    void platformRatio()
    {
        const QList<QScreen *> screens = QGuiApplication::screens();
        if (screens.size() != 1 || screens.first()->handle()->devicePixelRatio() != 2
            || qEnvironmentVariable("QT_SCALE_FACTOR") != u"2")
            QSKIP("needs the offscreen screen of support/platform-ratio.json at QT_SCALE_FACTOR=2");
        QScreen *screen = screens.first();
        QTemporaryDir work;
        const QString start = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work.path()));
        {
            TGlossaryStore store;
            TForm1 form1(store);
            TScreenFit::Follow(&form1);
            QCOMPARE(screen->devicePixelRatio(), 3.75);
            form1.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form1));
            QTRY_COMPARE(screen->devicePixelRatio(), 3.78125);
            QCOMPARE(form1.size(), kMainWindow);
            const QPlatformWindow *platform = form1.windowHandle()->handle();
            const QRect frame = platform->geometry().marginsAdded(platform->frameMargins());
            QVERIFY2(screen->handle()->availableGeometry().contains(frame),
                     qPrintable(
                         u"frame %1x%2+%3+%4"_s.arg(frame.width()).arg(frame.height()).arg(frame.x()).arg(frame.y())));
            form1.Store().Close();
        }
        QVERIFY(QDir::setCurrent(start));
    }
};

QTEST_MAIN(TestWindowFit)
#include "tst_windowfit.moc"
