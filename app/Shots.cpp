// Draws the program's real windows offscreen and saves them as PNG pictures, at
// scale 1 and 2: the main window on each page, with its menu open, and the
// detail window. Usage: tarvolin-shots [directory], by default shots/ beside it.
#include "AppFont.h"
#include "DetailWindow.h"
#include "EntryList.h"
#include "Form1.h"
#include "GlossaryStore.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

void Settle(int ms = 0)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The widget as a screen of that scale would show it.
QImage Grab(QWidget *widget, qreal scale)
{
    QPixmap pixmap(widget->size() * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(widget->palette().window().color());
    widget->render(&pixmap);
    QImage image = pixmap.toImage();
    image.setDevicePixelRatio(1); // a picture of device pixels from here on
    return image;
}

// The window with an open popup drawn over it where the popup stands.
QImage GrabWithPopup(QWidget *window, QWidget *popup, qreal scale)
{
    QImage image = Grab(window, scale);
    const QPoint at = popup->mapToGlobal(QPoint()) - window->mapToGlobal(QPoint());
    const QImage over = Grab(popup, scale);
    QImage canvas(QSize(qMax(image.width(), int((at.x() + popup->width()) * scale)),
                        qMax(image.height(), int((at.y() + popup->height()) * scale))),
                  QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.drawImage(0, 0, image);
    painter.drawImage(QPointF(at) * scale, over);
    return canvas;
}

bool Save(const QImage &image, const QDir &dir, const QString &name, qreal scale)
{
    const QString path = dir.filePath(QStringLiteral("%1@%2x.png").arg(name).arg(scale));
    const bool saved = image.save(path);
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(QDir::toNativeSeparators(path)));
    return saved;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppFont::Install();

    const QStringList args = QApplication::arguments();
    const QDir out(args.size() > 1 ? args.at(1) : QApplication::applicationDirPath() + QStringLiteral("/shots"));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(out.path()));
        return 1;
    }
    // The working copy goes to a directory of its own, removed afterwards.
    QTemporaryDir work;
    if (!work.isValid() || !QDir::setCurrent(work.path()))
        return 1;

    TForm1 form1;
    TForm2 form2(form1.EntryList(), &form1);
    form1.SetDetailWindow(&form2);
    form1.show();
    if (form1.Terminated())
        return 1;
    Settle(1100); // the clock's first tick

    bool ok = true;
    auto *pages = form1.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    const QStringList pageNames = {QStringLiteral("main-lexikon"), QStringLiteral("main-kereses"),
                                   QStringLiteral("main-bemutatkozas")};
    for (const qreal scale : {1.0, 2.0}) {
        for (int page = 0; page < pageNames.size(); ++page) {
            pages->setCurrentIndex(page);
            Settle();
            ok = Save(Grab(&form1, scale), out, pageNames.at(page), scale) && ok;
        }
    }

    // The menu open with its last item highlighted, and that item's hint below.
    pages->setCurrentIndex(0);
    auto *menu = form1.findChild<QMenu *>(QStringLiteral("Lehetsgek1"));
    form1.menuBar()->setActiveAction(menu->menuAction());
    Settle(50);
    menu->setActiveAction(form1.findChild<QAction *>(QStringLiteral("Kilps1")));
    Settle(50);
    for (const qreal scale : {1.0, 2.0})
        ok = Save(GrabWithPopup(&form1, menu, scale), out, QStringLiteral("main-menu"), scale) && ok;
    menu->hide();
    Settle();

    form1.EntryList().First();
    form2.show();
    Settle(50);
    for (const qreal scale : {1.0, 2.0})
        ok = Save(Grab(&form2, scale), out, QStringLiteral("detail"), scale) && ok;
    form2.hide();

    form1.Store().Close();
    return ok ? 0 : 1;
}
