// The about page: its ten lines, the link each link line hands over (caught by
// URL handlers registered for the test), and clicks where the boxes overlap.
#include "AboutPage.h"
#include "AppFont.h"
#include "Hints.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Compared in lines() with both the hint and the tooltip of a link line: Label5 must carry this
// one, the other link lines kWebHint, and plain lines an empty string.
const QString kMailHint = QStringLiteral("E-mail küldése a készítőnek !");
const QString kWebHint = QStringLiteral("Cím behívása Internet programba !");

} // namespace

// Each test row runs against a page of its own, built by init() and destroyed by cleanup(). A
// click makes the page open a URL, the handlers registered in initTestCase() route it to Open(),
// and the test compares what `opened` then holds with ExpectedLink(), which derives the link from
// the visible texts.
class TestAbout : public QObject {
    Q_OBJECT

public:
    // Emptied by init(), so its size is the number of links opened by the current test row alone.
    QList<QUrl> opened;

public Q_SLOTS:
    // Called by its name, the string "Open" given to setUrlHandler, so it must stay a slot taking
    // one QUrl, and a rename has to change that string too.
    void Open(const QUrl &url) { opened.append(url); }

private:
    std::unique_ptr<TAboutPage> m_page;

    // Null when the page has no label of that name. Text() dereferences the result unchecked, so
    // it may only be given names that exist.
    QLabel *Line(const QString &name) { return m_page->findChild<QLabel *>(name); }
    QString Text(const char *name) { return Line(QLatin1StringView(name))->text(); }

    // The link a line should hand over, worked out from what the page shows.
    QString ExpectedLink(const QString &name)
    {
        if (name == u"Label5")
            return u"mailto:"_s + Text("Label5").mid(QStringLiteral("E-mail: ").size());
        if (name == u"Label9") {
            // Label9 shows only a caption, so its link is built from the maker line instead:
            // "Készítette: A B." loses its prefix and full stop, and the space turns into a plus,
            // giving "A+B" as the id.
            QString maker = Text("Label2").mid(QStringLiteral("Készítette: ").size());
            maker.chop(1); // the full stop
            return u"https://play.google.com/store/apps/developer?id="_s + maker.replace(u' ', u'+');
        }
        if (name.isEmpty())
            return QString();
        // The web lines show their address in full, so the text itself is the link.
        return Line(name)->text();
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppFont::Install();
        // These are the schemes the link lines use: mailto for Label5, http for Label6 to Label8,
        // https for Label9. A scheme left out here would go to the desktop's own mail program or
        // browser.
        for (const char *scheme : {"mailto", "http", "https"})
            QDesktopServices::setUrlHandler(QLatin1StringView(scheme), this, "Open");
    }

    void cleanupTestCase()
    {
        // The handlers point at this object, so they must be gone before it is destroyed.
        for (const char *scheme : {"mailto", "http", "https"})
            QDesktopServices::unsetUrlHandler(QLatin1StringView(scheme));
    }

    void init()
    {
        opened.clear();
        m_page = std::make_unique<TAboutPage>();
        // The expected boxes are absolute; at this size they all lie inside the page, the lowest
        // ending at row 462.
        m_page->resize(673, 488);
        m_page->show();
        // clicks() sends its events through the page's native window, which exists only once the
        // page has been shown.
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    }

    void cleanup()
    {
        m_page.reset();
        // The list includes hidden windows, so a top-level widget left behind by the page fails
        // here too.
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // Every box is 39 high, so neighbours closer than that overlap: the telephone's covers rows
    // 192 to 230, while the e-mail's starts at 218.
    void lines_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("link");

        QTest::newRow("name") << u"Label1"_s << 32 << 32 << true << false << false;
        QTest::newRow("maker") << u"Label2"_s << 96 << 24 << true << true << false;
        QTest::newRow("address") << u"Label3"_s << 160 << 21 << false << false << false;
        QTest::newRow("telephone") << u"Label4"_s << 192 << 21 << false << false << false;
        QTest::newRow("e-mail") << u"Label5"_s << 218 << 21 << false << false << true;
        QTest::newRow("web 1") << u"Label6"_s << 274 << 21 << false << false << true;
        QTest::newRow("web 2") << u"Label7"_s << 308 << 21 << false << false << true;
        QTest::newRow("web 3") << u"Label8"_s << 342 << 21 << false << false << true;
        QTest::newRow("app store") << u"Label9"_s << 376 << 21 << false << false << true;
        QTest::newRow("closing") << u"Label13"_s << 424 << 21 << false << true << false;
    }

    void lines()
    {
        QFETCH(QString, name);
        QFETCH(int, top);
        QFETCH(int, pixelSize);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(bool, link);

        const QLabel *line = Line(name);
        QVERIFY(line);
        QCOMPARE(line->geometry(), QRect(12, top, 646, 39));
        QCOMPARE(line->alignment(), Qt::AlignHCenter | Qt::AlignTop);
        QCOMPARE(line->font().pixelSize(), pixelSize);
        QCOMPARE(line->font().bold(), bold);
        QCOMPARE(line->font().italic(), italic);
        QCOMPARE(line->font().underline(), link);
        // A filled background would paint over the line beneath wherever two boxes overlap.
        QVERIFY(!line->autoFillBackground());
        QCOMPARE(line->cursor().shape(), link ? Qt::PointingHandCursor : Qt::ArrowCursor);
        const QString hint = link ? (name == u"Label5" ? kMailHint : kWebHint) : QString();
        QCOMPARE(Hints::HintOf(line), hint);
        QCOMPARE(line->toolTip(), hint);
        // The single line fits its box: nothing is cut at the sides or the bottom.
        const QFontMetrics metrics(line->font());
        QVERIFY2(metrics.horizontalAdvance(line->text()) <= line->width(), qPrintable(line->text()));
        QVERIFY(metrics.height() <= line->height());
    }

    void fixedTexts()
    {
        QCOMPARE(Text("Label1"), u"Tarvolin"_s);
        // ExpectedLink() strips this prefix, the full stop and the e-mail prefix by length alone,
        // so these checks keep it from cutting the wrong characters.
        QVERIFY(Text("Label2").startsWith(u"Készítette: "));
        QVERIFY(Text("Label2").endsWith(u'.'));
        QVERIFY(Text("Label4").startsWith(u"Tel.: "));
        QVERIFY(Text("Label4").endsWith(u'.'));
        QVERIFY(Text("Label5").startsWith(u"E-mail: "));
        QCOMPARE(Text("Label9"), u"Android alkalmazások - Google Play "_s);
        for (const char *web : {"Label6", "Label7", "Label8"}) {
            const QUrl url(Text(web));
            QCOMPARE(url.scheme(), u"http"_s);
            QVERIFY2(url.host().endsWith(u".example"), qPrintable(url.host())); // reserved, reaches nobody
            QCOMPARE(url.path(), u"/"_s);
        }
        // A mailto URL has no host; the address is its path.
        QVERIFY(QUrl(ExpectedLink(u"Label5"_s)).path().endsWith(u".example"));
        // Accented letters of the developer name stay as they are.
        QVERIFY(ExpectedLink(u"Label9"_s).contains(u'Ö'));
        QCOMPARE(Line(u"Label3"_s)->palette().color(QPalette::WindowText), QColor(0, 128, 128));
        QCOMPARE(Line(u"Label13"_s)->palette().color(QPalette::WindowText), QColor(128, 0, 128));
        // The system's hot-track and menu-highlight colours, which read on the light palette as they are.
        const auto drawn = [](const QLabel *line) { return line->palette().color(line->foregroundRole()); };
        QCOMPARE(drawn(Line(u"Label1"_s)), Line(u"Label1"_s)->palette().color(QPalette::Link));
        QCOMPARE(drawn(Line(u"Label2"_s)), Line(u"Label2"_s)->palette().color(QPalette::Highlight));
    }

    // The points sit on the edges of the boxes, which span columns 12 to 657. Where two overlap,
    // the lower line takes the click: web 1 reaches row 312, but from row 308 on web 2 owns it.
    void clicks_data()
    {
        QTest::addColumn<QPoint>("at");     // in the page
        QTest::addColumn<QString>("owner"); // the line that takes the click, empty for none

        QTest::newRow("product name") << QPoint(335, 40) << QString();
        QTest::newRow("maker") << QPoint(335, 100) << QString();
        QTest::newRow("address") << QPoint(335, 170) << QString();
        QTest::newRow("telephone above the overlap") << QPoint(335, 217) << QString();
        QTest::newRow("e-mail over the telephone, first row") << QPoint(335, 218) << u"Label5"_s;
        QTest::newRow("e-mail over the telephone, last row") << QPoint(335, 230) << u"Label5"_s;
        QTest::newRow("e-mail far left") << QPoint(12, 240) << u"Label5"_s;
        QTest::newRow("e-mail far right") << QPoint(657, 256) << u"Label5"_s;
        QTest::newRow("left of the boxes") << QPoint(11, 240) << QString();
        QTest::newRow("right of the boxes") << QPoint(658, 240) << QString();
        QTest::newRow("between e-mail and web 1") << QPoint(335, 260) << QString();
        QTest::newRow("web 1") << QPoint(335, 290) << u"Label6"_s;
        QTest::newRow("web 1, last row of its own") << QPoint(335, 307) << u"Label6"_s;
        QTest::newRow("web 2 over web 1") << QPoint(335, 308) << u"Label7"_s;
        QTest::newRow("web 2 over web 1, last row") << QPoint(30, 312) << u"Label7"_s;
        QTest::newRow("web 3 over web 2") << QPoint(600, 342) << u"Label8"_s;
        QTest::newRow("web 3 over web 2, last row") << QPoint(335, 346) << u"Label8"_s;
        QTest::newRow("web 3, below the overlap") << QPoint(335, 347) << u"Label8"_s;
        QTest::newRow("app store over web 3") << QPoint(335, 376) << u"Label9"_s;
        QTest::newRow("app store over web 3, last row") << QPoint(640, 380) << u"Label9"_s;
        QTest::newRow("app store, bottom row") << QPoint(335, 414) << u"Label9"_s;
        QTest::newRow("below the app store") << QPoint(335, 415) << QString();
        QTest::newRow("closing line") << QPoint(335, 430) << QString();
    }

    void clicks()
    {
        QFETCH(QPoint, at);
        QFETCH(QString, owner);

        // Through the window, so the click lands on whatever lies topmost there.
        QTest::mouseClick(m_page->windowHandle(), Qt::LeftButton, {}, at);
        if (owner.isEmpty()) {
            QVERIFY(opened.isEmpty());
        } else {
            // Exactly one, so the line hidden under an overlap must not open its link as well. A
            // failed comparison returns, which keeps the index below in range.
            QCOMPARE(opened.size(), 1);
            QCOMPARE(opened[0].toString(), ExpectedLink(owner));
        }

        // The cursor and the hint belong to the same line as the click.
        const QWidget *under = m_page->childAt(at);
        // Outside every label childAt() gives null, and the page's own cursor counts.
        const Qt::CursorShape shape = under ? under->cursor().shape() : m_page->cursor().shape();
        QCOMPARE(shape, owner.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
        QCOMPARE(Hints::NearestHint(under ? under : m_page.get()).isEmpty(), owner.isEmpty());
        if (!owner.isEmpty())
            QCOMPARE(under, Line(owner));
    }

    void repeatedClicksOpenAgain()
    {
        QLabel *mail = Line(u"Label5"_s);
        // Label coordinates: row 20 of the box is row 238 of the page, clear of the telephone's
        // box.
        QTest::mouseClick(mail, Qt::LeftButton, {}, QPoint(5, 20));
        QTest::mouseClick(mail, Qt::LeftButton, {}, QPoint(5, 20));
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened[0], opened[1]);
        // Other buttons open nothing; a press that ends outside the line is no click.
        QTest::mouseClick(mail, Qt::RightButton, {}, QPoint(5, 20));
        QTest::mousePress(mail, Qt::LeftButton, {}, QPoint(5, 20));
        // Row 60 is beyond the 39 rows of the label, though the release is still delivered to it.
        QTest::mouseRelease(mail, Qt::LeftButton, {}, QPoint(5, 60));
        QCOMPARE(opened.size(), 2);
    }
};

// Supplies main() with the QApplication that widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TestAbout)
#include "tst_about.moc"
