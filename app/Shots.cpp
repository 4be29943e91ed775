// Draws the program's real windows offscreen and saves them as PNG pictures at
// the device pixel ratios of common screens, 1, 1.25, 1.5 and 2: the main
// window on each page, with its menu open, and the detail window. Each ratio
// runs in a process of its own under QT_SCALE_FACTOR, so that fonts and
// geometry are those a screen of that density gives.
//
//   tarvolin-shots [directory] [--font FAMILY]   every ratio, by default into shots/ beside it
//   tarvolin-shots --ratio R [directory] [--font FAMILY]   one ratio
//
// --font hides the registered Tahoma and draws with FAMILY instead, as a
// machine without Tahoma would (for instance "DejaVu Sans").
#include "EntryList.h"
#include "Form1.h"
#include "Form2.h"
#include "GlossaryStore.h"
#include "Startup.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFontInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

const char *const kRatios[] = {"1", "1.25", "1.5", "2"};

struct TOptions {
    QString directory;
    std::optional<std::string> ratio;
    QString font;
};

// Read before any application object exists: the ratio must be in place first.
TOptions ParseArguments(int argc, char **argv)
{
    TOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--ratio") == 0 && i + 1 < argc)
            options.ratio = argv[++i];
        else if (std::strcmp(argv[i], "--font") == 0 && i + 1 < argc)
            options.font = QString::fromLocal8Bit(argv[++i]);
        else
            options.directory = QString::fromLocal8Bit(argv[i]);
    }
    return options;
}

// Runs this tool once per ratio.
int EveryRatio(int argc, char **argv, const TOptions &options)
{
    QCoreApplication app(argc, argv);
    const QString directory = options.directory.isEmpty()
                                  ? QCoreApplication::applicationDirPath() + QStringLiteral("/shots")
                                  : options.directory;
    int failures = 0;
    for (const char *ratio : kRatios) {
        QStringList arguments = {QStringLiteral("--ratio"), QString::fromLatin1(ratio), directory};
        if (!options.font.isEmpty())
            arguments << QStringLiteral("--font") << options.font;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), arguments);
        if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            std::fprintf(stderr, "ratio %s FAILED\n", ratio);
            ++failures;
        }
    }
    return failures ? 1 : 0;
}

void Settle(int ms = 0)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The widget in device pixels, as its screen shows it.
QImage Grab(QWidget *widget)
{
    const qreal ratio = widget->devicePixelRatioF();
    QPixmap pixmap(widget->size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(widget->palette().window().color());
    widget->render(&pixmap);
    QImage image = pixmap.toImage();
    image.setDevicePixelRatio(1); // a picture of device pixels from here on
    return image;
}

// The window with an open popup drawn over it where the popup stands.
QImage GrabWithPopup(QWidget *window, QWidget *popup)
{
    const qreal ratio = window->devicePixelRatioF();
    QImage image = Grab(window);
    const QPoint at = popup->mapToGlobal(QPoint()) - window->mapToGlobal(QPoint());
    const QImage over = Grab(popup);
    QImage canvas(QSize(qMax(image.width(), int((at.x() + popup->width()) * ratio)),
                        qMax(image.height(), int((at.y() + popup->height()) * ratio))),
                  QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.drawImage(0, 0, image);
    painter.drawImage(QPointF(at) * ratio, over);
    return canvas;
}

bool Save(const QImage &image, const QDir &dir, const QString &name, const QString &ratio)
{
    const QString path = dir.filePath(QStringLiteral("%1@%2x.png").arg(name, ratio));
    const bool saved = image.save(path);
    std::printf("%s %s (%dx%d)\n", saved ? "wrote" : "FAILED", qPrintable(QDir::toNativeSeparators(path)),
                image.width(), image.height());
    return saved;
}

int OneRatio(int argc, char **argv, const TOptions &options)
{
    const std::string ratio = *options.ratio;
    qputenv("QT_SCALE_FACTOR", QByteArray::fromStdString(ratio));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TStartup startup;
    QApplication app(argc, argv);
    startup.Look();
    startup.Fonts(options.font);
    if (!options.font.isEmpty())
        std::printf("font %s\n", qPrintable(QFontInfo(QApplication::font()).family()));

    const QDir out(options.directory.isEmpty() ? QApplication::applicationDirPath() + QStringLiteral("/shots")
                                               : options.directory);
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(out.path()));
        return 1;
    }
    // The working copy goes to a directory of its own, removed afterwards.
    QTemporaryDir work;
    if (!work.isValid() || !QDir::setCurrent(work.path()))
        return 1;

    TGlossaryStore store;
    TForm1 form1(store);
    TForm2 form2(store.EntryList(), &form1);
    form1.SetDetailWindow(&form2);
    form1.show();
    if (form1.Terminated())
        return 1;
    if (std::abs(form1.devicePixelRatioF() - std::stod(ratio)) > 1e-6) {
        std::fprintf(stderr, "device pixel ratio %g, not %s\n", form1.devicePixelRatioF(), ratio.c_str());
        return 1;
    }
    Settle(1100); // the clock's first tick

    const QString name = QString::fromStdString(ratio);
    bool ok = true;
    auto *pages = form1.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    const QStringList pageNames = {QStringLiteral("main-lexikon"), QStringLiteral("main-kereses"),
                                   QStringLiteral("main-bemutatkozas")};
    for (int page = 0; page < pageNames.size(); ++page) {
        pages->setCurrentIndex(page);
        Settle();
        ok = Save(Grab(&form1), out, pageNames.at(page), name) && ok;
    }

    // The menu open with its last item highlighted, and that item's hint below.
    pages->setCurrentIndex(0);
    auto *menu = form1.findChild<QMenu *>(QStringLiteral("Lehetsgek1"));
    form1.menuBar()->setActiveAction(menu->menuAction());
    Settle(50);
    menu->setActiveAction(form1.findChild<QAction *>(QStringLiteral("Kilps1")));
    Settle(50);
    ok = Save(GrabWithPopup(&form1, menu), out, QStringLiteral("main-menu"), name) && ok;
    menu->hide();
    Settle();

    store.EntryList().First();
    form2.show();
    Settle(50);
    ok = Save(Grab(&form2), out, QStringLiteral("detail"), name) && ok;
    form2.hide();

    store.Close();
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    const TOptions options = ParseArguments(argc, argv);
    return options.ratio ? OneRatio(argc, argv, options) : EveryRatio(argc, argv, options);
}
