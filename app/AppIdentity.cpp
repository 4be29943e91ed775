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
    // Read where they lie in the executable, which outlives every window; copied
    // only if they miss the pixel alignment that the resource does not promise.
    const uchar *pixels = resource.data() + sizeof size;
    const QImage wrapped(pixels, int(size[0]), int(size[1]), QImage::Format_ARGB32_Premultiplied);
    if (reinterpret_cast<std::uintptr_t>(pixels) % alignof(std::uint32_t) == 0)
        return wrapped;
    return wrapped.copy();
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
