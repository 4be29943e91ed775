#include "ButtonPicture.h"

#include "DeferredIcon.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPushButton>

QIcon ButtonPicture(const QString &path)
{
    // Named, not guessed: guessing would load every image-format plugin to ask it.
    QImage strip = QImage(path, "XPM").convertToFormat(QImage::Format_ARGB32);
    if (strip.isNull())
        return QIcon();
    const QRgb transparent = strip.pixel(0, strip.height() - 1);
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < strip.width(); ++x)
            if (strip.pixel(x, y) == transparent)
                strip.setPixel(x, y, qRgba(0, 0, 0, 0));
    const int cell = strip.height();
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(strip.copy(0, 0, cell, cell)), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(strip.copy(cell, 0, cell, cell)), QIcon::Disabled);
    return icon;
}

QPushButton *MakePictureButton(QWidget *parent, const char *name, const QString &text, const QString &path,
                               const QRect &geometry)
{
    // Read when the button is first drawn: a page or window not yet shown reads none.
    auto *button = new QPushButton(DeferredIcon([path] { return ButtonPicture(path); }), text, parent);
    button->setObjectName(QLatin1StringView(name));
    button->setIconSize(QSize(16, 16));
    button->setGeometry(geometry);
    return button;
}
