// SPDX-License-Identifier: GPL-3.0-or-later
// The windows' fixed colours on the desktop's palette, measured from drawn pixels:
// exactly as designed on a light palette; on a dark one (Breeze Dark's colours)
// the grid's and the description's blue, the about page's teal and purple and the
// navigator's arrows in their own hue at 4.5:1 or more against what they are drawn
// on, greyed arrows weaker than enabled ones; and a palette changed while the
// windows are up is followed both ways. The about page's two large lines in the
// system's hot-track and menu-highlight colours reach 3:1 on the desktop's palette
// (run under a desktop theme too: Adwaita dark through Qt's GTK 3 theme, a dark
// qt6ct scheme) and on Breeze Dark's, keeping the system's colour where it reads.
#include "AboutPage.h"
#include "AppFont.h"
#include "BrowsePage.h"
#include "DBNavigator.h"
#include "DescriptionMemo.h"
#include "EntryGrid.h"
#include "ThemeColours.h"
#include "support/TestGlossary.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QPalette BreezeDark()
{
    QPalette palette;
    const QColor window(0x20, 0x23, 0x26), button(0x29, 0x2c, 0x30), base(0x14, 0x16, 0x18), text(0xfc, 0xfc, 0xfc);
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Button, button);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::AlternateBase, QColor(0x1d, 0x1f, 0x22));
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
        palette.setColor(group, QPalette::HighlightedText, text);
        palette.setColor(group, QPalette::Link, QColor(0x1d, 0x99, 0xf3));
        palette.setColor(group, QPalette::Light, QColor(0x40, 0x46, 0x4c));
        palette.setColor(group, QPalette::Midlight, QColor(0x36, 0x3b, 0x40));
        palette.setColor(group, QPalette::Mid, QColor(0x22, 0x25, 0x28));
        palette.setColor(group, QPalette::Dark, QColor(0x15, 0x17, 0x19));
        palette.setColor(group, QPalette::Shadow, QColor(0x0f, 0x10, 0x11));
    }
    palette.setColor(QPalette::Disabled, QPalette::Window, QColor(0x1e, 0x21, 0x24));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x6e, 0x70, 0x72));
    palette.setColor(QPalette::Disabled, QPalette::Button, QColor(0x27, 0x2a, 0x2e));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x72, 0x74, 0x77));
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(0x13, 0x15, 0x17));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x65, 0x67, 0x68));
    palette.setColor(QPalette::Disabled, QPalette::Shadow, QColor(0x0f, 0x10, 0x11));
    return palette;
}

// What a region of a drawing shows: its background (its most frequent colour, or
// the colour at `backgroundAt`) and the pixel that stands out most against it (the
// ink where the stroke covers a whole pixel); and the least contrast of the pixels
// that the stroke covers nearly whole (97 parts in 100 of the way from the
// background to the ink), as the edges of strokes often are.
struct TInk {
    QColor background;
    QColor ink;
    double contrast = 1;
    double nearlyWhole = 21;
};

TInk Measure(const QImage &picture, QPoint backgroundAt = {-1, -1})
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    TInk result;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            result.background = QColor(it.key());
        }
    if (image.rect().contains(backgroundAt))
        result.background = image.pixelColor(backgroundAt);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double contrast = ThemeColours::Contrast(QColor(it.key()), result.background);
        if (contrast > result.contrast) {
            result.contrast = contrast;
            result.ink = QColor(it.key());
        }
    }
    // How far a pixel lies from the background towards the ink, along the channel in which they differ most.
    const QRgb ink = result.ink.rgb(), ground = result.background.rgb();
    using TChannel = int (*)(QRgb);
    TChannel channel = qRed;
    for (const TChannel other : {TChannel(qGreen), TChannel(qBlue)})
        if (qAbs(other(ink) - other(ground)) > qAbs(channel(ink) - channel(ground)))
            channel = other;
    const int span = channel(ink) - channel(ground);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (span != 0 && 100 * (channel(it.key()) - channel(ground)) >= 97 * span)
            result.nearlyWhole = qMin(result.nearlyWhole, ThemeColours::Contrast(QColor(it.key()), result.background));
    return result;
}

QImage Grab(QWidget *widget, const QRect &area = QRect())
{
    return widget->grab(area.isNull() ? widget->rect() : area).toImage();
}

// The about page on a tab, as the main window shows it: styles draw the tab's
// ground their own way.
struct TAboutOnTab {
    QTabWidget tabs;
    TAboutPage *page = new TAboutPage;
    TAboutOnTab()
    {
        tabs.addTab(page, u"Bemutatkozás"_s);
        tabs.resize(690, 520);
        tabs.show();
    }
};

// A fixed colour as drawn: exactly itself on a light palette; on a dark one of the
// same hue and readable against its background.
void CheckDrawn(const char *what, const TInk &drawn, const QColor &fixed, bool dark)
{
    const QByteArray where = QByteArray(what) + ": ink " + drawn.ink.name().toLatin1() + " on "
                             + drawn.background.name().toLatin1() + ", " + QByteArray::number(drawn.contrast, 'f', 2)
                             + ":1, nearly whole pixels " + QByteArray::number(drawn.nearlyWhole, 'f', 2) + ":1";
    qInfo("%s", where.constData());
    if (!dark) {
        QVERIFY2(drawn.ink == fixed, where.constData());
        return;
    }
    QVERIFY2(drawn.contrast >= ThemeColours::kReadable, where.constData());
    QVERIFY2(drawn.nearlyWhole >= ThemeColours::kReadable, where.constData());
    if (fixed.hslSaturation() == 0) {
        QVERIFY2(drawn.ink.hslSaturation() <= 8, where.constData());
    } else {
        const int turn = qAbs(drawn.ink.hslHue() - fixed.hslHue());
        QVERIFY2(qMin(turn, 360 - turn) <= 6, where.constData());
    }
}

} // namespace

class TestThemeColours : public QObject {
    Q_OBJECT

private:
    QPalette m_desktop; // as the platform theme gave it
    QPalette m_light;

    // Sets the palette the row asks for: "light", "dark", or one after the other
    // with the windows up in between (a call per stage).
    static bool DarkAt(const QString &order, qsizetype stage) { return order.split(u' ').value(stage) == u"dark"; }
    static void Apply(bool dark, const QPalette &light)
    {
        QApplication::setPalette(dark ? BreezeDark() : light);
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppFont::Install();
        m_desktop = QApplication::palette();
        // Run under a dark desktop theme, the test must be given that theme's palette.
        if (qEnvironmentVariableIsSet("TARVOLIN_DARK_THEME"))
            QVERIFY2(ThemeColours::IsDark(m_desktop), "the desktop theme's palette is not a dark one");
        m_light =
            ThemeColours::IsDark(m_desktop) ? QPalette(QColor(0xef, 0xef, 0xef)) : m_desktop; // Fusion's light grey
        QVERIFY(!ThemeColours::IsDark(m_light));
        QVERIFY(ThemeColours::IsDark(BreezeDark()));
    }

    void cleanup() { QApplication::setPalette(m_light); }

    void luminanceAndContrast()
    {
        // WCAG's own figures: white on black 21:1, pure blue 8.59:1 on white.
        QCOMPARE(qRound(ThemeColours::Contrast(Qt::white, Qt::black) * 100), 2100);
        QCOMPARE(qRound(ThemeColours::Contrast(Qt::blue, Qt::white) * 100), 859);
        // A colour lightened for a dark ground keeps its hue and reaches the contrast, just.
        const QColor ground(0x14, 0x16, 0x18);
        const QColor blue = ThemeColours::OnPalette(Qt::blue, BreezeDark(), ground);
        QCOMPARE(blue.hslHue(), 240);
        QVERIFY(ThemeColours::Contrast(blue, ground) >= 4.5);
        QVERIFY(ThemeColours::Contrast(blue.darker(105), ground) < 4.5);
        QCOMPARE(ThemeColours::OnPalette(Qt::blue, m_light, ground), QColor(Qt::blue));
    }

    void palettes_data()
    {
        QTest::addColumn<QString>("order");
        QTest::newRow("light") << u"light"_s;
        QTest::newRow("dark") << u"dark"_s;
        QTest::newRow("light, then dark while shown") << u"light dark"_s;
        QTest::newRow("dark, then light while shown") << u"dark light"_s;
    }

    void browsePage_data() { palettes_data(); }
    void browsePage()
    {
        QFETCH(QString, order);
        Apply(DarkAt(order, 0), m_light);
        TListFixture data({{u"Alaplap"_s, u"A számítógép fő áramköri lapja."_s},
                           {u"Bájt"_s, u"Nyolc bitből álló egység."_s},
                           {u"Cache"_s, u"Gyorsítótár."_s}});
        data.list->ShowAll();
        TBrowsePage page(*data.list);
        page.resize(673, 486);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto *grid = page.findChild<TEntryGrid *>(u"DBGrid1"_s);
        auto *memo = page.findChild<TDescriptionMemo *>(u"DBMemo1"_s);
        const bool dark = DarkAt(order, order.count(u' '));
        if (order.contains(u' '))
            Apply(dark, m_light);
        // A row that is not the current one, which may be drawn selected.
        const QRect row = grid->visualRect(grid->model()->index(1, 0));
        CheckDrawn("grid row", Measure(Grab(grid->viewport(), row)), Qt::blue, dark);
        CheckDrawn("description", Measure(Grab(memo->viewport())), Qt::blue, dark);
    }

    void aboutPage_data() { palettes_data(); }
    void aboutPage()
    {
        QFETCH(QString, order);
        Apply(DarkAt(order, 0), m_light);
        TAboutOnTab shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.tabs));
        QTabWidget &tabs = shown.tabs;
        TAboutPage &page = *shown.page;
        const bool dark = DarkAt(order, order.count(u' '));
        if (order.contains(u' '))
            Apply(dark, m_light);
        const QColor teal(0, 128, 128), purple(128, 0, 128);
        for (const char *name : {"Label3", "Label4", "Label5", "Label6", "Label7", "Label8", "Label9", "Label13"}) {
            const auto *line = page.findChild<QLabel *>(QLatin1StringView(name));
            QVERIFY(line);
            const QRect area(line->mapTo(&tabs, QPoint()), line->size());
            CheckDrawn(name, Measure(Grab(&tabs, area)), name == QByteArray("Label13") ? purple : teal, dark);
        }
    }

    void largeLines_data()
    {
        QTest::addColumn<QString>("palette");
        QTest::newRow("desktop") << u"desktop"_s;
        QTest::newRow("Breeze Dark") << u"Breeze Dark"_s;
    }

    void largeLines()
    {
        QFETCH(QString, palette);
        QApplication::setPalette(palette == u"desktop" ? m_desktop : BreezeDark());
        const QString theme = palette == u"desktop" ? qEnvironmentVariable("QT_QPA_PLATFORMTHEME", u"none"_s) : palette;
        TAboutOnTab shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.tabs));
        QTabWidget &tabs = shown.tabs;
        const TAboutPage *about = shown.page;
        const struct {
            const char *name;
            QPalette::ColorRole role;
        } lines[] = {{"Label1", QPalette::Link}, {"Label2", QPalette::Highlight}};
        for (const auto &line : lines) {
            const auto *label = about->findChild<QLabel *>(QLatin1StringView(line.name));
            QVERIFY(label);
            const TInk drawn = Measure(Grab(&tabs, QRect(label->mapTo(&tabs, QPoint()), label->size())));
            const QColor system = QApplication::palette().color(QPalette::Active, line.role);
            const double before = ThemeColours::Contrast(system, drawn.background);
            const QByteArray where = theme.toLatin1() + " " + line.name + ": system colour " + system.name().toLatin1()
                                     + " (" + QByteArray::number(before, 'f', 2) + ":1), drawn "
                                     + drawn.ink.name().toLatin1() + " on " + drawn.background.name().toLatin1() + ", "
                                     + QByteArray::number(drawn.contrast, 'f', 2) + ":1";
            qInfo("%s", where.constData());
            QVERIFY2(drawn.contrast >= ThemeColours::kReadableLarge, where.constData());
            if (before >= ThemeColours::kReadableLarge) {
                QVERIFY2(drawn.ink == system, where.constData()); // kept exactly where it reads
            } else {
                const int turn = qAbs(drawn.ink.hslHue() - system.hslHue());
                QVERIFY2(qMin(turn, 360 - turn) <= 6, where.constData());
            }
        }
    }

    void navigator_data() { palettes_data(); }
    void navigator()
    {
        QFETCH(QString, order);
        Apply(DarkAt(order, 0), m_light);
        TListFixture data({{u"Alaplap"_s, u"Egy"_s}, {u"Bájt"_s, u"Kettő"_s}});
        data.list->ShowAll(); // at the first entry: first and prior greyed, next and last enabled
        TDBNavigator navigator(*data.list);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        const bool dark = DarkAt(order, order.count(u' '));
        if (order.contains(u' '))
            Apply(dark, m_light);
        const auto buttons = navigator.findChildren<QPushButton *>();
        QCOMPARE(buttons.size(), 4);
        double weakestEnabled = 21, strongestGreyed = 1;
        for (QPushButton *button : buttons) {
            // The picture's 16 x 16 cell in the button's middle, clear of its edges; the
            // face may be shaded, so its colour is read beside the arrow's tip.
            const QRect cell(button->width() / 2 - 8, button->height() / 2 - 8, 16, 16);
            const TInk drawn = Measure(button->grab(cell).toImage(), {1, 7});
            const QByteArray what = button->objectName().toLatin1() + (button->isEnabled() ? " enabled" : " greyed");
            CheckDrawn(what.constData(), drawn, button->isEnabled() ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80),
                       dark);
            if (button->isEnabled())
                weakestEnabled = qMin(weakestEnabled, drawn.contrast);
            else
                strongestGreyed = qMax(strongestGreyed, drawn.contrast);
        }
        // A greyed arrow stands out clearly less than an enabled one.
        QVERIFY2(weakestEnabled >= 1.4 * strongestGreyed,
                 qPrintable(u"enabled %1:1, greyed %2:1"_s.arg(weakestEnabled).arg(strongestGreyed)));
    }
};

QTEST_MAIN(TestThemeColours)
#include "tst_themecolours.moc"
