// Build step: turns the glossary source into the database file the program embeds.
//   tarvolin-dbbuild SOURCE OUTPUT
#include "DatabaseBuilder.h"
#include "GlossarySource.h"

#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCE OUTPUT\n", argv[0]);
        return 2;
    }
    QFile source(QFile::decodeName(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot read: %s\n", argv[1], qPrintable(source.errorString()));
        return 1;
    }
    try {
        BuildGlossaryDatabase(ParseGlossarySource(source.readAll()), QFile::decodeName(argv[2]));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s:%s\n", argv[1], error.what());
        return 1;
    }
    return 0;
}
