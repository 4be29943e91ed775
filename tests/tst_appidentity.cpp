// The program's identity on the desktop: the desktop file name it gives, which must
// name the desktop entry the build installs, and the icon its windows show.
#include "AppIdentity.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

class TestAppIdentity : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppIdentity::Install(); }

    void DesktopFileNameNamesTheInstalledEntry()
    {
        const QFileInfo entry(QStringLiteral(TARVOLIN_DESKTOP_FILE));
        QVERIFY2(entry.exists(), qPrintable(entry.filePath()));
        QCOMPARE(QGuiApplication::desktopFileName() + u".desktop"_s, entry.fileName());

        QFile file(entry.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.contains(u"\nIcon="_s + QGuiApplication::desktopFileName() + u'\n'));
    }

    // One picture of 256 x 171 pixels, every pixel opaque, a picture indeed, and
    // pixel for pixel the one rendered from the drawing (it is stored raw).
    void WindowIconIsTheOpaqueWidePicture()
    {
        const QIcon icon = QApplication::windowIcon();
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(256, 171)});

        const QImage image = icon.pixmap(QSize(256, 171)).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(256, 171));
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qAlpha(pixel) != 255)
                    QFAIL(qPrintable(u"pixel (%1, %2) has alpha %3"_s.arg(x).arg(y).arg(qAlpha(pixel))));
                colours.insert(pixel);
            }
        }
        QVERIFY2(colours.size() > 16, "the icon is nearly one flat colour");
        QCOMPARE(image, QImage(QStringLiteral(TARVOLIN_WINDOW_ICON_PNG)).convertToFormat(QImage::Format_ARGB32));
    }
};

QTEST_MAIN(TestAppIdentity)
#include "tst_appidentity.moc"
