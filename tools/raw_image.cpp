// Build step: turns a picture into the raw pixels the program shows without decoding.
//   tarvolin-rawimage PICTURE OUTPUT
// OUTPUT holds the width and the height as 32-bit numbers, then the rows of
// 32-bit premultiplied ARGB pixels, all in this machine's byte order.
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <cstdint>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PICTURE OUTPUT\n", argv[0]);
        return 2;
    }
    QImageReader reader(QFile::decodeName(argv[1]));
    const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        std::fprintf(stderr, "%s: cannot read: %s\n", argv[1], qPrintable(reader.errorString()));
        return 1;
    }
    QFile output(QFile::decodeName(argv[2]));
    const std::uint32_t size[2] = {std::uint32_t(image.width()), std::uint32_t(image.height())};
    bool written = output.open(QIODevice::WriteOnly | QIODevice::Truncate)
                   && output.write(reinterpret_cast<const char *>(size), sizeof size) == qint64(sizeof size);
    for (int y = 0; written && y < image.height(); ++y)
        written = output.write(reinterpret_cast<const char *>(image.constScanLine(y)), qint64(image.width()) * 4)
                  == qint64(image.width()) * 4;
    if (!written || !output.flush()) {
        std::fprintf(stderr, "%s: cannot write: %s\n", argv[2], qPrintable(output.errorString()));
        return 1;
    }
    return 0;
}
