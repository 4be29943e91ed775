// SPDX-License-Identifier: GPL-3.0-or-later
// tarvolin-lookup: the entries matching the words on the command line, printed
// from the glossary the executable carries. It writes no file and needs no display.
#include "GlossaryError.h"
#include "GlossaryLookup.h"
#include "GlossaryStore.h"
#include "StoredText.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr char kName[] = "tarvolin-lookup";
constexpr int kDefaultLimit = 10;
constexpr int kIndent = 4;
constexpr int kTabStop = 8;

enum ExitCode { Found = 0, NothingFound = 1, Trouble = 2 };

const char kHelp[] = "Usage: tarvolin-lookup [-n N | --all] WORD...\n"
                     "Look up information technology terms in the Tarvolin glossary.\n"
                     "\n"
                     "Prints the entries whose term or description contains every WORD, best\n"
                     "first: the term itself, then terms beginning with the words, then terms\n"
                     "holding one of them, then entries where only the description does.\n"
                     "Case is ignored for A to Z only; % and _ in a word match any run of\n"
                     "characters and any one character.\n"
                     "\n"
                     "  -n N        print at most N entries (default 10)\n"
                     "  --all       print every entry found\n"
                     "  --help      show this help and exit\n"
                     "  --version   show the version and exit\n"
                     "  --          what follows is a word, even when it begins with -\n"
                     "\n"
                     "Exit status: 0 when an entry was found, 1 when none, 2 on a usage error\n"
                     "or when the glossary cannot be read.\n";

struct Options {
    QStringList words;
    int limit = kDefaultLimit; // negative: all
    bool help = false;
    bool version = false;
};

// What was wrong with the command line, for the one line on standard error.
struct UsageError {
    QString message;
};

std::optional<int> PositiveNumber(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value > 0 && !text.startsWith(u'+') ? std::optional(value) : std::nullopt;
}

Options Parse(int argc, char **argv)
{
    Options options;
    bool onlyWords = false;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (onlyWords || !argument.startsWith(u'-') || argument == u"-") {
            if (argument.isEmpty())
                throw UsageError{QStringLiteral("an empty word finds every entry; give a word")};
            options.words << argument;
        } else if (argument == u"--") {
            onlyWords = true;
        } else if (argument == u"--help" || argument == u"-h") {
            options.help = true;
        } else if (argument == u"--version") {
            options.version = true;
        } else if (argument == u"--all") {
            options.limit = -1;
        } else if (argument.startsWith(u"-n")) {
            QString value = argument.mid(2);
            if (value.isEmpty()) {
                if (++i == argc)
                    throw UsageError{QStringLiteral("-n needs a number")};
                value = QString::fromLocal8Bit(argv[i]);
            }
            const std::optional<int> limit = PositiveNumber(value);
            if (!limit)
                throw UsageError{QStringLiteral("-n needs a whole number above 0, not '%1'").arg(value)};
            options.limit = *limit;
        } else {
            throw UsageError{QStringLiteral("unknown option '%1'").arg(argument)};
        }
    }
    if (options.words.isEmpty() && !options.help && !options.version)
        throw UsageError{QStringLiteral("give the word or words to look up")};
    return options;
}

// The terminal's width, or 80 when standard output is no terminal.
int Width()
{
    winsize size{};
    if (::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return qMax(int(size.ws_col), kIndent + 20);
    return 80;
}

// The text indented and broken at blanks so that no line is wider than `width`;
// a word longer than a whole line is cut. A tab stays a gap up to the next tab stop.
QString Wrapped(const QString &text, int width)
{
    const QString indent(kIndent, u' ');
    QString out = indent;
    int column = kIndent;
    QString gap; // the blanks waiting to stand before the next word
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == u' ' || text[i] == u'\t') {
            const int at = column + int(gap.size());
            gap += text[i] == u' ' ? QString(1, u' ') : QString(kTabStop - at % kTabStop, u' ');
            ++i;
            continue;
        }
        if (text[i] == u'\n') {
            out += u'\n' + indent;
            column = kIndent;
            gap.clear();
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && text[end] != u' ' && text[end] != u'\t' && text[end] != u'\n')
            ++end;
        QString word = text.mid(i, end - i);
        i = end;
        if (column > kIndent && column + gap.size() + word.size() > width) {
            out += u'\n' + indent;
            column = kIndent;
        } else {
            out += gap;
            column += int(gap.size());
        }
        gap.clear();
        while (column + word.size() > width) {
            const qsizetype room = width - column;
            out += word.left(room) + u'\n' + indent;
            word.remove(0, room);
            column = kIndent;
        }
        out += word;
        column += int(word.size());
    }
    return out + u'\n';
}

int Fail(const QString &message)
{
    std::fprintf(stderr, "%s: %s\n", kName, message.toLocal8Bit().constData());
    return Trouble;
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    try {
        options = Parse(argc, argv);
    } catch (const UsageError &error) {
        std::fprintf(stderr, "%s: %s (see --help)\n", kName, error.message.toLocal8Bit().constData());
        return Trouble;
    }
    if (options.help) {
        std::fputs(kHelp, stdout);
        return std::fflush(stdout) == 0 ? Found : Trouble;
    }
    if (options.version) {
        std::printf("%s (Tarvolin) %s\n", kName, TARVOLIN_VERSION);
        return std::fflush(stdout) == 0 ? Found : Trouble;
    }

    const std::optional<QByteArray> image = EmbeddedGlossary();
    if (!image)
        return Fail(QStringLiteral("the glossary is missing from the program"));
    std::vector<TGlossaryEntry> hits;
    try {
        TGlossaryLookup lookup(*image);
        hits = lookup.Find(options.words, options.limit);
    } catch (const TGlossaryError &error) {
        return Fail(error.message());
    }
    if (hits.empty()) {
        std::fprintf(stderr, "%s: nothing found\n", kName);
        return NothingFound;
    }

    const int width = Width();
    QString out;
    for (const TGlossaryEntry &hit : hits) {
        if (!out.isEmpty())
            out += u'\n';
        out += StoredText::Shown(hit.KIF) + u'\n' + Wrapped(StoredText::Shown(hit.LEIRAS), width);
    }
    const QByteArray bytes = out.toLocal8Bit();
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size())
        || std::fflush(stdout) != 0)
        return Fail(QStringLiteral("cannot write the entries"));
    return Found;
}
