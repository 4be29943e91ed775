// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the look-up's folding table: for every character beyond ASCII that folds to
// another, the one it folds to (0: none) and its case folding alone. Qt's Unicode data gives the case folding and the
// decompositions, so the terminal command, which carries no Qt, matches letters as Qt knows them.
//   tarvolin-foldtable OUTPUT.cpp
#include <QChar>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdio>

namespace {

// The blocks of combining diacritical marks: on their own they fold to nothing, so
// that a word typed decomposed (o and a double acute) finds the letter too.
bool IsDiacritic(char32_t c)
{
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF)
           || (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

// The letter under its diacritics: a canonical decomposition into one character and
// combining marks, followed down (ǘ is ü and an acute, ü is u and a diaeresis).
char32_t Base(char32_t c)
{
    for (;;) {
        if (QChar::decompositionTag(c) != QChar::Canonical)
            return c;
        const QList<uint> parts = QChar::decomposition(c).toUcs4();
        if (parts.size() < 2
            || !std::all_of(parts.begin() + 1, parts.end(), [](uint mark) { return IsDiacritic(char32_t(mark)); }))
            return c;
        c = char32_t(parts.front());
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarvolin-foldtable OUTPUT.cpp\n");
        return 2;
    }
    QByteArray out = "// Made by tarvolin-foldtable from Qt " QT_VERSION_STR "'s Unicode data; do not edit.\n"
                     "#include \"Folding.h\"\n\nnamespace Folding {\n\n"
                     "const TFoldPair kFoldPairs[] = {\n";
    std::size_t count = 0;
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const char32_t caseFolded = QChar::toCaseFolded(c);
        const char32_t folded = IsDiacritic(c) ? 0 : QChar::toCaseFolded(Base(caseFolded));
        if (folded == c && caseFolded == c)
            continue;
        out += "    {0x" + QByteArray::number(uint(c), 16) + ", 0x" + QByteArray::number(uint(folded), 16) + ", 0x"
               + QByteArray::number(uint(caseFolded), 16) + "},\n";
        ++count;
    }
    out += "};\nconst std::size_t kFoldPairCount = " + QByteArray::number(qulonglong(count)) + ";\n\n";
    // The same for every character below U+0250, by its number: the glossary's letters.
    out += "const TFoldPair kLatinFolds[kLatinEnd] = {\n";
    for (char32_t c = 0; c < 0x250; ++c) {
        const char32_t caseFolded = QChar::toCaseFolded(c);
        const char32_t folded = IsDiacritic(c) ? 0 : QChar::toCaseFolded(Base(caseFolded));
        out += "    {0x" + QByteArray::number(uint(c), 16) + ", 0x" + QByteArray::number(uint(folded), 16) + ", 0x"
               + QByteArray::number(uint(caseFolded), 16) + "},\n";
    }
    out += "};\n\n}\n";
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.flush()) {
        std::fprintf(stderr, "tarvolin-foldtable: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
