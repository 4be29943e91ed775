// The fixed windows at the device pixel ratio this run has (QT_SCALE_FACTOR:
// CTest runs it at 1, 1.25, 1.5 and 2, and once on two screens of ratios 2 and
// 1, the windows dragged to the second one; and where the desktop's ratio would
// not fit the screen, at the one the program draws at instead), with Tahoma and with DejaVu Sans
// standing in for it: the windows keep their sizes, and no label, button,
// term box or status panel needs more room for its text than it has - neither
// the text's lines nor its ink, such as the marks of accented capitals.
#include "AppFont.h"
#include "AppStyle.h"
#include "EntryList.h"
#include "Form1.h"
#include "Form2.h"
#include "GlossaryStore.h"
#include "Hints.h"
#include "ScreenFit.h"
#include "StatusBar.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString Describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The lines of `text` as word wrap at `width` breaks them.
QStringList Lines(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

// What is wrong with drawing `text` into `room` of `widget` as QPainter::drawText
// does: where its lines do not fit the room, the room cuts them; where they do,
// only the widget's edges can cut the ink - such as the marks of accented
// capitals above the font's ascent. Either way no ink may be cut.
QString Misfit(const QWidget *widget, const QFont &font, const QRect &room, int flags, const QString &text)
{
    const QFontMetrics metrics(font, widget);
    const QRect box = metrics.boundingRect(room, flags, text);
    const QRect clip = room.contains(box) ? widget->rect() : room;
    const QStringList lines = (flags & Qt::TextWordWrap) ? Lines(text, font, room.width()) : QStringList{text};
    QRect ink;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        const int free = box.width() - metrics.horizontalAdvance(line);
        const int left = box.left() + ((flags & Qt::AlignHCenter) ? free / 2 : (flags & Qt::AlignRight) ? free : 0);
        const int baseline = box.top() + i * metrics.lineSpacing() + metrics.ascent();
        ink |= metrics.tightBoundingRect(line).translated(left, baseline);
    }
    if (!clip.contains(ink))
        return QStringLiteral("\"%1\" inks %2, is cut at %3").arg(text, Describe(ink), Describe(clip));
    return QString();
}

// The ink of a description box's first line against the top of its viewport.
QString FirstLineMisfit(const QPlainTextEdit *box)
{
    const QTextBlock block = box->document()->firstBlock();
    if (!block.layout() || block.layout()->lineCount() == 0)
        return QString();
    const QTextLine line = block.layout()->lineAt(0);
    const QString text = block.text().mid(line.textStart(), line.textLength());
    const QFontMetrics metrics(box->font(), box->viewport());
    const int top = box->cursorRect(QTextCursor(box->document())).top();
    const int inkTop = top + metrics.ascent() + metrics.tightBoundingRect(text).top();
    if (inkTop < 0)
        return QStringLiteral("\"%1\" inks %2 px above the box").arg(text.left(20)).arg(-inkTop);
    return QString();
}

QString Misfit(const QLabel *label)
{
    const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
    return Misfit(label, label->font(), label->contentsRect(), flags, label->text());
}

QString Misfit(const QPushButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    // The picture stands left of the caption, 4 pixels apart, both centred.
    const int picture = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
    const QRect caption = room.adjusted(picture / 2, 0, -picture / 2, 0);
    return Misfit(button, button->font(), caption, Qt::AlignCenter | Qt::TextShowMnemonic, button->text());
}

// `text` drawn black on white in `font` at a device pixel ratio: how much ink it
// leaves per pixel of its line's box (a heavier stroke leaves more), and the widest
// run of blank columns between the ink of a slash and the letter after it.
struct TInkShare {
    double share = 0;
    int gapAfterSlash = 0;
};

TInkShare DrawnInk(const QString &text, const QFont &font, qreal ratio)
{
    const QFontMetrics metrics(font);
    const QSize box(metrics.horizontalAdvance(text) + 4, metrics.height());
    QImage image(box * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(2, metrics.ascent()), text);
    }
    TInkShare result;
    double ink = 0;
    QList<bool> inked(image.width(), false);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int coverage = 255 - qGray(image.pixel(x, y));
            ink += coverage / 255.0;
            inked[x] = inked[x] || coverage > 64;
        }
    result.share = ink / (image.width() * image.height());
    // The slash's columns: where "/" alone, drawn the same way, ends.
    if (text.contains(u'/')) {
        const QString head = text.left(text.indexOf(u'/') + 1);
        const int slashEnd = qCeil((2 + metrics.horizontalAdvance(head) - metrics.rightBearing(u'/')) * ratio);
        int x = qMin(slashEnd, int(inked.size()) - 1);
        while (x > 0 && !inked[x - 1])
            --x; // back to the slash's last inked column
        int gap = 0;
        while (x < inked.size() && !inked[x]) {
            ++gap;
            ++x;
        }
        result.gapAfterSlash = gap;
    }
    return result;
}

} // namespace

class TestTextFit : public QObject {
    Q_OBJECT

private:
    QString m_startDir = QDir::currentPath();
    QTemporaryDir m_dir;
    qreal m_ratio = 1;

    // Where the windows are looked at: the only screen, or on a desk of two
    // screens of different density the one they are dragged to after opening.
    static QScreen *Target()
    {
        const auto screens = QGuiApplication::screens();
        return screens.size() > 1 ? screens.last() : screens.first();
    }

    // The ratio the windows are drawn at where the program fits them to a screen
    // too small for the desktop's (TARVOLIN_TEXTFIT_FITTED), else 0.
    static double Fitted() { return qEnvironmentVariable("TARVOLIN_TEXTFIT_FITTED").toDouble(); }

    struct TWindows {
        TGlossaryStore store;
        TForm1 form1{store};
        TForm2 form2{store.EntryList(), &form1};

        TWindows()
        {
            form1.SetDetailWindow(&form2);
            if (Fitted())
                TScreenFit::Follow(&form1);
            form1.show();
            form2.show();
            if (Target() != QGuiApplication::primaryScreen()) {
                const QPoint corner = Target()->availableGeometry().topLeft();
                form1.move(corner + QPoint(20, 20));
                form2.move(corner + QPoint(60, 60));
            }
        }
        ~TWindows()
        {
            form2.hide();
            form1.Store().Close();
            form1.hide();
        }
    };

    // How many device rows the window's picture shows of the horizontal one-pixel
    // line at `point` of `widget`, in the colour the window has there when it is
    // drawn at ratio 1.
    int LineRows(const QImage &window, QWidget *widget, const QPoint &point) const
    {
        QWidget *top = widget->window();
        const QPoint at = widget->mapTo(top, point);
        QImage atOne(top->size(), QImage::Format_RGB32);
        atOne.fill(Qt::magenta);
        top->render(&atOne);
        const QColor colour = atOne.pixelColor(at);
        const int column = qFloor((at.x() + 0.5) * m_ratio);
        int rows = 0;
        for (int row = qFloor(at.y() * m_ratio) - 2; row <= qCeil((at.y() + 1) * m_ratio) + 1; ++row)
            if (row >= 0 && row < window.height() && window.pixelColor(column, row) == colour)
                ++rows;
        return rows;
    }

    // Every problem of every label, button and term box of `root` as it shows now.
    static QStringList Misfits(QWidget *root)
    {
        QStringList found;
        const auto note = [&found](const QWidget *widget, const QString &problem) {
            if (!problem.isEmpty())
                found << widget->objectName() + QStringLiteral(": ") + problem;
        };
        for (const QLabel *label : root->findChildren<QLabel *>())
            if (label->isVisible() && !label->text().isEmpty())
                note(label, Misfit(label));
        for (const QPushButton *button : root->findChildren<QPushButton *>())
            if (button->isVisible() && !button->text().isEmpty())
                note(button, Misfit(button));
        for (const QLineEdit *edit : root->findChildren<QLineEdit *>())
            if (edit->isVisible() && edit->minimumSizeHint().height() > edit->height())
                note(edit, QStringLiteral("text needs %1 px high, has %2")
                               .arg(edit->minimumSizeHint().height())
                               .arg(edit->height()));
        return found;
    }

private Q_SLOTS:
    void initTestCase_data()
    {
        QTest::addColumn<QString>("family");
        QTest::newRow("Tahoma") << u"Tahoma"_s;
        QTest::newRow("DejaVu Sans") << u"DejaVu Sans"_s;
    }

    void initTestCase()
    {
        QVERIFY(QDir::setCurrent(m_dir.path()));
        // The style the program runs with, which keeps frames whole at fractional ratios.
        if (!dynamic_cast<TAppStyle *>(QApplication::style()))
            AppStyle::Install();
        // The ratio the run was started for must be the one the windows get.
        m_ratio = Target()->devicePixelRatio();
        if (Fitted()) {
            const TWindows w; // drawn at the fitted ratio once shown and framed
            QTRY_COMPARE(Target()->devicePixelRatio(), Fitted());
            m_ratio = Target()->devicePixelRatio();
            QVERIFY(Target()->availableGeometry().contains(w.form1.frameGeometry()));
        } else if (Target() == QGuiApplication::primaryScreen()) {
            const QString factor = qEnvironmentVariable("QT_SCALE_FACTOR", u"1"_s);
            QCOMPARE(m_ratio, factor.toDouble());
        } else {
            QVERIFY(m_ratio != QGuiApplication::primaryScreen()->devicePixelRatio());
        }
        qInfo("device pixel ratio %g on %s", m_ratio, qPrintable(Target()->name()));
    }

    void cleanupTestCase() { QDir::setCurrent(m_startDir); }

    void init()
    {
        QFETCH_GLOBAL(QString, family);
        if (family == u"Tahoma") {
            AppFont::Install();
        } else {
            // As on a machine without Tahoma: the pages fall back to the application's family.
            AppFont::InstallStandIn(family);
            if (QFontDatabase::hasFamily(u"Tahoma"_s))
                QSKIP("Tahoma is installed system-wide and cannot be hidden");
        }
        if (QFontInfo(QFont(family)).family() != family)
            QSKIP(qPrintable(family + u" is not installed"_s));
    }

    // Bold draws a heavier stroke than regular, at every size the windows use it,
    // and no wider gap after a slash ("A/D", "/találat/:") than a pixel of rounding.
    void boldIsHeavier_data()
    {
        QTest::addColumn<int>("pixelSize");
        for (const int size : {11, 15, 16})
            QTest::addRow("%d px", size) << size;
    }
    void boldIsHeavier()
    {
        QFETCH(int, pixelSize);
        for (const QString &text : {u"A/D átalakító"_s, u"Keresés eredménye /találat/:"_s}) {
            const TInkShare regular = DrawnInk(text, AppFont::Tahoma(pixelSize), m_ratio);
            const TInkShare bold = DrawnInk(text, AppFont::Tahoma(pixelSize, true), m_ratio);
            const QString figures = u"\"%1\": ink share regular %2, bold %3; blank columns after the slash "
                                    u"regular %4, bold %5"_s.arg(text)
                                        .arg(regular.share, 0, 'f', 3)
                                        .arg(bold.share, 0, 'f', 3)
                                        .arg(regular.gapAfterSlash)
                                        .arg(bold.gapAfterSlash);
            qInfo("%s", qPrintable(figures));
            QVERIFY2(bold.share >= 1.15 * regular.share, qPrintable(figures));
            QVERIFY2(bold.gapAfterSlash <= regular.gapAfterSlash + 1, qPrintable(figures));
        }
    }

    // The frames of the grid and the description boxes, the grid's lines and the
    // detail box's bevel are whole: at a fractional ratio the frames one device
    // pixel thick (as the style draws them at 2), the grid's lines and the detail
    // box's bevel as many as the ratio rounded; at a whole ratio the frames and the
    // grid's lines present, as the style draws them; and the grid's lines all alike.
    void linesAreWhole()
    {
        TWindows w;
        const bool fractional = !qFuzzyCompare(m_ratio, qreal(qRound(m_ratio)));
        const int whole = qMax(1, qRound(m_ratio));
        const int frameLine = 1;
        const QImage main = w.form1.grab().toImage();
        const QImage detail = w.form2.grab().toImage();
        QStringList uneven;
        const auto check = [&](const QString &what, const QImage &window, QWidget *widget, const QPoint &point,
                               int thick) {
            const int rows = LineRows(window, widget, point);
            if (fractional ? rows != thick : rows < 1)
                uneven << u"%1: %2 device rows"_s.arg(what).arg(rows);
            return rows;
        };
        auto *grid = w.form1.findChild<QTableView *>(u"DBGrid1"_s);
        auto *memo = w.form1.findChild<QPlainTextEdit *>(u"DBMemo1"_s);
        check(u"the grid's top frame line"_s, main, grid, {grid->width() / 2, 0}, frameLine);
        check(u"the grid's bottom frame line"_s, main, grid, {grid->width() / 2, grid->height() - 1}, frameLine);
        check(u"the description's top frame line"_s, main, memo, {memo->width() / 2, 0}, frameLine);
        check(u"the description's bottom frame line"_s, main, memo, {memo->width() / 2, memo->height() - 1}, frameLine);
        const int rows = grid->model()->rowCount();
        QVERIFY(rows > 10);
        QSet<int> thicknesses;
        for (int row = 0; row < rows - 1; ++row) {
            const int y = grid->rowViewportPosition(row) + grid->rowHeight(row) - 1;
            thicknesses << check(u"the grid's line under row %1"_s.arg(row), main, grid->viewport(),
                                 {grid->columnWidth(0) / 2, y}, whole);
        }
        if (thicknesses.size() != 1) {
            QStringList seen;
            for (const int thickness : thicknesses)
                seen << QString::number(thickness);
            uneven << u"the grid's lines are %1 device rows thick"_s.arg(seen.join(u", "_s));
        }
        auto *panel = w.form2.findChild<QWidget *>(u"Panel2"_s);
        QVERIFY(panel);
        // At a whole ratio the bevel is Qt's own shade panel, drawn in the colours of that ratio.
        if (fractional) {
            check(u"the detail box's top line"_s, detail, panel, {panel->width() / 2, 0}, whole);
            check(u"the detail box's bottom line"_s, detail, panel, {panel->width() / 2, panel->height() - 1}, whole);
        }
        QVERIFY2(uneven.isEmpty(), qPrintable(uneven.join(u"\n"_s)));
    }

    void windowsKeepTheirSize()
    {
        TWindows w;
        const int menu = w.form1.menuBar()->height();
        QCOMPARE(w.form1.size(), QSize(TForm1::kClientWidth, menu + TForm1::kClientHeight));
        QCOMPARE(w.form1.centralWidget()->geometry(), QRect(0, menu, 702, 530));
        QCOMPARE(w.form1.statusBar()->geometry(), QRect(0, menu + 530, 702, 19));
        QCOMPARE(w.form1.findChild<QWidget *>(u"PageControl1"_s)->geometry(), QRect(8, 8, 681, 514));
        QCOMPARE(w.form2.size(), QSize(TForm2::kClientWidth, TForm2::kClientHeight));
        QCOMPARE(w.form1.screen(), Target());
        QCOMPARE(w.form1.devicePixelRatioF(), m_ratio);
        QCOMPARE(w.form2.devicePixelRatioF(), m_ratio);
    }

    void everyTextHasRoom()
    {
        TWindows w;
        QStringList misfits;
        auto *pages = w.form1.findChild<QTabWidget *>(u"PageControl1"_s);
        for (int page = 0; page < pages->count(); ++page) {
            pages->setCurrentIndex(page);
            misfits << Misfits(&w.form1);
        }
        misfits << Misfits(&w.form2);

        // The hint panel holds every hint and the exit prompt, the clock panel a wide time.
        auto *bar = w.form1.findChild<TStatusBar *>(u"StatusBar1"_s);
        QStringList hints = {u"Program használatásan befejezése ?"_s};
        for (QObject *root : {static_cast<QObject *>(&w.form1), static_cast<QObject *>(&w.form2)})
            for (const QObject *object : root->findChildren<QObject *>())
                if (!Hints::HintOf(object).isEmpty())
                    hints << Hints::LongPart(Hints::HintOf(object));
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        for (const QString &hint : hints)
            if (const QString problem = Misfit(bar, bar->font(), bar->TextRect(TForm1::kHintPanel), flags, hint);
                !problem.isEmpty())
                misfits << u"hint panel: "_s + problem;
        const QString clock = TForm1::ClockText(QDateTime(QDate(2026, 12, 28), QTime(23, 58, 58)), QLocale());
        if (const QString problem = Misfit(bar, bar->font(), bar->TextRect(TForm1::kClockPanel),
                                           Qt::AlignCenter | Qt::TextSingleLine, clock);
            !problem.isEmpty())
            misfits << u"clock panel: "_s + problem;

        QVERIFY2(hints.size() > 8, "the hints were not found");
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(u"\n")));
    }

    // Every description in both description boxes breaks its lines at blanks
    // ("10 Mbit/s" and "RJ45-csatlakozó" stay whole), and inside a word only where
    // the word alone is wider than a line; no line is wider than the box; and End
    // on a line leaves the caret where the screen reader is told that line.
    void descriptionsBreakAtSpaces()
    {
        TWindows w;
        TEntryList &list = w.form1.EntryList();
        QStringList misfits;
        int breaks = 0;
        list.First();
        do {
            for (QPlainTextEdit *box :
                 {w.form1.findChild<QPlainTextEdit *>(u"DBMemo1"_s), w.form2.findChild<QPlainTextEdit *>(u"Memo1"_s)}) {
                QAccessibleTextInterface *told = QAccessible::queryAccessibleInterface(box)->textInterface();
                QVERIFY(told);
                const QTextCursor kept = box->textCursor();
                const qreal room = box->viewport()->width() - 2 * box->document()->documentMargin();
                for (QTextBlock block = box->document()->firstBlock(); block.isValid(); block = block.next()) {
                    const QString text = block.text();
                    const QTextLayout *layout = block.layout();
                    for (int i = 0; i < layout->lineCount(); ++i) {
                        const QTextLine line = layout->lineAt(i);
                        const QString shown = text.mid(line.textStart(), line.textLength());
                        if (line.naturalTextWidth() > room + 0.5)
                            misfits << u"%1: \"%2\" is %3 px wide in %4"_s.arg(box->objectName(), shown)
                                           .arg(line.naturalTextWidth())
                                           .arg(room);
                        if (i == layout->lineCount() - 1)
                            continue;
                        ++breaks;
                        const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
                        if (!blank(shown.back()) && std::any_of(shown.begin(), shown.end(), blank))
                            misfits << u"%1: \"%2\" | \"%3\""_s.arg(
                                box->objectName(), shown,
                                text.mid(line.textStart() + line.textLength()).section(u' ', 0, 0));
                        // End from the line's start, as a screen reader then reads it: the caret
                        // on the blank the line breaks at, after the line's last character, and
                        // the line at the caret the one drawn - not the next line's first letter.
                        QTextCursor start(block);
                        start.setPosition(block.position() + line.textStart());
                        box->setTextCursor(start);
                        QTest::keyClick(box, Qt::Key_End);
                        const int caret = told->cursorPosition();
                        int from = 0;
                        int to = 0;
                        const QString atCaret = told->textAtOffset(caret, QAccessible::CharBoundary, &from, &to);
                        const QString lineAtCaret = told->textAtOffset(caret, QAccessible::LineBoundary, &from, &to);
                        const QString before = told->textAtOffset(caret - 1, QAccessible::CharBoundary, &from, &to);
                        // Qt leaves the break's blank out of the line it tells; GTK keeps it in.
                        const bool sameLine = !lineAtCaret.isEmpty() && shown.startsWith(lineAtCaret)
                                              && shown.mid(lineAtCaret.size()).trimmed().isEmpty();
                        if (!sameLine || atCaret != shown.right(1) || before != shown.chopped(1).right(1))
                            misfits << box->objectName() + u": End on \""_s + shown + u"\" tells the line \""_s
                                           + lineAtCaret + u"\", the character \""_s + atCaret + u"\" after \""_s
                                           + before + u"\""_s;
                    }
                }
                box->setTextCursor(kept);
            }
            list.Next();
        } while (!list.Eof());
        qInfo("%d line breaks looked at", breaks);
        QVERIFY(breaks > 1000);
        QVERIFY2(misfits.isEmpty(),
                 qPrintable(QString::number(misfits.size()) + u" problems:\n"_s + misfits.join(u"\n")));
    }

    // Every entry of the glossary in the detail window's fixed term label, and
    // the first line of its description in both description boxes, where the
    // box's top edge would cut the marks of a leading accented capital.
    void everyEntryHasRoom()
    {
        TWindows w;
        auto *memo = w.form1.findChild<QPlainTextEdit *>(u"DBMemo1"_s);
        QVERIFY(memo);
        TEntryList &list = w.form1.EntryList();
        QVERIFY(list.RecordCount() > 0);
        QStringList misfits;
        list.First();
        do {
            if (const QString problem = Misfit(w.form2.findChild<QLabel *>(u"Label1"_s)); !problem.isEmpty())
                misfits << problem;
            for (const QPlainTextEdit *box : {memo, w.form2.findChild<QPlainTextEdit *>(u"Memo1"_s)})
                if (const QString problem = FirstLineMisfit(box); !problem.isEmpty())
                    misfits << box->objectName() + u": "_s + problem;
            list.Next();
        } while (!list.Eof());
        QVERIFY2(misfits.isEmpty(),
                 qPrintable(QString::number(misfits.size()) + u" problems:\n"_s + misfits.join(u"\n")));
    }
};

QTEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
