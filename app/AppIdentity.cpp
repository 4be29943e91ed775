#include "AppIdentity.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QResource>
#include <QString>

#include <cstdint>
#include <cstring>

namespace {

// The window icon as the build stored it: width and height, then premultiplied
// ARGB rows, ready to show without decoding a picture.
QImage WindowIcon()
{
    const QResource resource(QStringLiteral(":/icons/tarvolin.argb"));
    std::uint32_t size[2] = {0, 0};
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression
        || resource.size() < qint64(sizeof size))
        return QImage();
    std::memcpy(size, resource.data(), sizeof size);
    const qint64 bytes = qint64(size[0]) * qint64(size[1]) * 4;
    if (size[0] == 0 || size[1] == 0 || resource.size() != qint64(sizeof size) + bytes)
        return QImage();
    QImage image{int(size[0]), int(size[1]), QImage::Format_ARGB32_Premultiplied};
    // Copied, not wrapped: the resource's bytes carry no promise of alignment.
    std::memcpy(image.bits(), resource.data() + sizeof size, std::size_t(bytes));
    return image;
}

} // namespace

namespace AppIdentity {

QString DesktopId()
{
    return QStringLiteral(TARVOLIN_APP_ID);
}

void Install()
{
    QGuiApplication::setDesktopFileName(DesktopId());
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(WindowIcon())));
}

} // namespace AppIdentity
