#include "ScreenCursor.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QPixmap>

#include <iterator>

namespace {

TCursor g_cursor = crDefault;

QPixmap DrawSqlWait(qreal ratio)
{
    // 32 x 32: an hourglass in the upper part, "SQL" beneath it; drawn at the
    // screen's pixel ratio so that it stays sharp on a high-density screen.
    QPixmap pixmap(QSize(32, 32) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect topBar(6, 1, 13, 2);
    const QRect bottomBar(6, 18, 13, 2);
    const QPolygon glass{{8, 3}, {16, 3}, {16, 6}, {13, 10}, {16, 14}, {16, 17}, {8, 17}, {8, 14}, {11, 10}, {8, 6}};
    // A white rim around the whole shape, so that it reads on dark backgrounds too.
    p.fillRect(topBar.adjusted(-1, -1, 1, 1), Qt::white);
    p.fillRect(bottomBar.adjusted(-1, -1, 1, 1), Qt::white);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::white);
    p.drawPolygon(glass);
    // Frame bars and glass.
    p.fillRect(topBar, Qt::black);
    p.fillRect(bottomBar, Qt::black);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(0xF4, 0xF8, 0xFF));
    p.drawPolygon(glass);
    // Sand: a little left above, a heap below, and the thin stream between.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xC0, 0x90, 0x20));
    p.drawPolygon(QPolygon{{10, 6}, {14, 6}, {12, 9}});
    p.drawPolygon(QPolygon{{9, 16}, {15, 16}, {12, 12}});
    p.fillRect(QRect(12, 9, 1, 4), QColor(0xC0, 0x90, 0x20));
    // The letters, white-outlined like the glass. Drawn as pixels rather than
    // with a font, so that the cursor looks the same everywhere and its first
    // showing loads no typeface.
    static constexpr const char *kLetters[] = {
        // S      Q       L
        ".### .###. #   ", "#    #   # #   ", "#    #   # #   ", " ##  #   # #   ",
        "   # # # # #   ", "   # #  #  #   ", "###   ## # ####",
    };
    const QPoint origin(5, 22);
    for (const QColor &colour : {QColor(Qt::white), QColor(Qt::black)}) {
        const int rim = colour == Qt::white ? 1 : 0;
        for (int row = 0; row < int(std::size(kLetters)); ++row)
            for (int column = 0; kLetters[row][column] != '\0'; ++column)
                if (kLetters[row][column] == '#')
                    p.fillRect(QRect(origin + QPoint(column - rim, row - rim), QSize(1 + 2 * rim, 1 + 2 * rim)),
                               colour);
    }
    return pixmap;
}

} // namespace

namespace Screen {

TCursor Cursor()
{
    return g_cursor;
}

void SetCursor(TCursor cursor)
{
    if (cursor == g_cursor)
        return;
    if (g_cursor != crDefault)
        QApplication::restoreOverrideCursor();
    g_cursor = cursor;
    if (cursor == crSQLWait)
        QApplication::setOverrideCursor(SqlWaitCursor());
}

QCursor SqlWaitCursor()
{
    static const QPixmap pixmap = DrawSqlWait(qApp ? qApp->devicePixelRatio() : 1.0);
    return QCursor(pixmap, 12, 10);
}

} // namespace Screen
