// SPDX-License-Identifier: GPL-3.0-or-later
// Icons whose pictures are made when first drawn: nothing is made before, the
// pictures are those of the icon made, and the style defers only the menu bar's
// overflow pictures.
#include "AppStyle.h"
#include "DeferredIcon.h"

#include <QApplication>
#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Two sizes, each with its own disabled look, so that a wrong size or mode shows.
QIcon TwoSizes()
{
    QIcon icon;
    for (const int side : {16, 32}) {
        QPixmap normal(side, side);
        normal.fill(side == 16 ? Qt::red : Qt::green);
        QPixmap disabled(side, side);
        disabled.fill(Qt::gray);
        icon.addPixmap(normal, QIcon::Normal);
        // Gray serves both sizes, so a disabled picture differs from a normal one by colour, while
        // the two disabled sizes differ by their dimensions alone.
        icon.addPixmap(disabled, QIcon::Disabled);
    }
    return icon;
}

} // namespace

class TestDeferredIcon : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void madeOnceWhenFirstDrawn()
    {
        int made = 0;
        const QIcon deferred = DeferredIcon([&made] {
            ++made;
            return TwoSizes();
        });
        // The copy is taken while nothing has been made, so drawing through it and then asking the
        // first handle shows that the two share one result.
        QIcon copy = deferred;
        QVERIFY(!deferred.isNull()); // asked before anything is made, as layouts ask
        QCOMPARE(made, 0);

        QPixmap canvas(16, 16);
        canvas.fill(Qt::white);
        {
            QPainter painter(&canvas);
            copy.paint(&painter, canvas.rect());
        }
        QCOMPARE(made, 1);
        // The canvas began white, so red in its middle means that the 16-pixel picture really was
        // painted and that the green 32-pixel one was not chosen.
        QCOMPARE(canvas.toImage().pixelColor(8, 8), QColor(Qt::red));
        QCOMPARE(deferred.pixmap(32).toImage().pixelColor(4, 4), QColor(Qt::green));
        QCOMPARE(made, 1); // copies share the one icon made
    }

    void picturesAreThoseOfTheIconMade_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("mode");
        QTest::newRow("16, normal") << 16 << 1.0 << int(QIcon::Normal);
        QTest::newRow("16, disabled") << 16 << 1.0 << int(QIcon::Disabled);
        // Sixteen at ratio 2 asks for 32 device pixels, which brings the green picture into play
        // although the nominal size is 16.
        QTest::newRow("16 at ratio 2") << 16 << 2.0 << int(QIcon::Normal);
        QTest::newRow("24, between the sizes") << 24 << 1.0 << int(QIcon::Normal);
    }

    void picturesAreThoseOfTheIconMade()
    {
        QFETCH(int, side);
        QFETCH(qreal, ratio);
        QFETCH(int, mode);
        const QIcon made = TwoSizes();
        const QIcon deferred = DeferredIcon(TwoSizes);
        const QSize size(side, side);
        const auto iconMode = QIcon::Mode(mode);
        const QPixmap expected = made.pixmap(size, ratio, iconMode);
        const QPixmap actual = deferred.pixmap(size, ratio, iconMode);
        QCOMPARE(actual.devicePixelRatio(), expected.devicePixelRatio());
        QCOMPARE(actual.toImage(), expected.toImage());
        QCOMPARE(deferred.actualSize(size, iconMode), made.actualSize(size, iconMode));
        QCOMPARE(deferred.availableSizes(iconMode), made.availableSizes(iconMode));
    }

    void nullOnceAnEmptyIconIsMade()
    {
        const QIcon deferred = DeferredIcon([] { return QIcon(); });
        QVERIFY(!deferred.isNull());
        // Asking for a picture runs the maker, so isNull is expected to turn true after this call
        // and not before it.
        QVERIFY(deferred.pixmap(16).isNull());
        QVERIFY(deferred.isNull());
    }

    void styleDefersOnlyTheOverflowPictures()
    {
        auto *style = new TAppStyle(QApplication::style());
        QApplication::setStyle(style);
        QStyle *base = style->baseStyle();

        QMenuBar bar;
        const auto *overflow = bar.findChild<QToolButton *>(u"qt_menubar_ext_button"_s);
        QVERIFY(overflow);
        const QIcon own = base->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, &bar);
        QCOMPARE(overflow->icon().pixmap(16).toImage(), own.pixmap(16).toImage());
        // At ratio 2 the style's picture for twice the pixels, not a smaller one scaled up.
        const QPixmap sharp = overflow->icon().pixmap(QSize(16, 16), 2.0);
        QCOMPARE(sharp.devicePixelRatio(), 2.0);
        QCOMPARE(sharp.toImage(), own.pixmap(QSize(16, 16), 2.0).toImage());

        const QIcon question = style->standardIcon(QStyle::SP_MessageBoxQuestion);
        QCOMPARE(question.pixmap(32).toImage(), base->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32).toImage());
    }
};

QTEST_MAIN(TestDeferredIcon)
#include "tst_deferredicon.moc"
