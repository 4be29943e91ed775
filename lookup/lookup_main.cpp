// SPDX-License-Identifier: GPL-3.0-or-later
// tarvolin-lookup: the entries matching the words on the command line, printed
// from the glossary the executable carries. It writes no file and needs no display.
// It links no Qt: loading Qt's libraries alone takes longer than the look-up, so it
// reads the bytes with the engine's Qt-free part and handles its text as UTF-8.
#include "GlossaryImage.h"
#include "ImageLookup.h"
#include "StoredCodes.h"
#include "Utf8.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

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
    std::vector<std::string> words; // UTF-8
    int limit = kDefaultLimit;      // negative: all
    bool help = false;
    bool version = false;
};

// What was wrong with the command line, for the one line on standard error.
struct UsageError {
    std::string message;
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A whole number above 0 in decimal digits, blanks around it allowed; no "+".
std::optional<int> PositiveNumber(std::string_view text)
{
    if (text.starts_with('+'))
        return std::nullopt;
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    if (text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    long long value = 0;
    for (const char c : text) {
        value = value * 10 + (c - '0');
        if (value > 0x7FFFFFFF)
            return std::nullopt;
    }
    return value > 0 ? std::optional(int(value)) : std::nullopt;
}

// An argument as text: bytes that are no UTF-8 become U+FFFD.
std::string Argument(const char *argument)
{
    return Utf8::Encode(Utf8::Decode(argument));
}

Options Parse(int argc, char **argv)
{
    Options options;
    bool onlyWords = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = Argument(argv[i]);
        if (onlyWords || !argument.starts_with('-') || argument == "-") {
            if (argument.empty())
                throw UsageError{"an empty word finds every entry; give a word"};
            options.words.push_back(argument);
        } else if (argument == "--") {
            onlyWords = true;
        } else if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "--all") {
            options.limit = -1;
        } else if (argument.starts_with("-n")) {
            std::string value = argument.substr(2);
            if (value.empty()) {
                if (++i == argc)
                    throw UsageError{"-n needs a number"};
                value = Argument(argv[i]);
            }
            const std::optional<int> limit = PositiveNumber(value);
            if (!limit)
                throw UsageError{"-n needs a whole number above 0, not '" + value + "'"};
            options.limit = *limit;
        } else {
            throw UsageError{"unknown option '" + argument + "'"};
        }
    }
    if (options.words.empty() && !options.help && !options.version)
        throw UsageError{"give the word or words to look up"};
    return options;
}

// The terminal's width, or 80 when standard output is no terminal.
int Width()
{
    winsize size{};
    if (::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return std::max(int(size.ws_col), kIndent + 20);
    return 80;
}

// The text indented and broken at blanks so that no line is wider than `width`,
// each character taken as one column; a word longer than a whole line is cut.
// A tab stays a gap up to the next tab stop.
std::u32string Wrapped(const std::u32string &text, int width)
{
    const std::u32string indent(kIndent, U' ');
    std::u32string out = indent;
    int column = kIndent;
    std::u32string gap; // the blanks waiting to stand before the next word
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == U' ' || text[i] == U'\t') {
            const int at = column + int(gap.size());
            gap += text[i] == U' ' ? std::u32string(1, U' ') : std::u32string(kTabStop - at % kTabStop, U' ');
            ++i;
            continue;
        }
        if (text[i] == U'\n') {
            out += U'\n' + indent;
            column = kIndent;
            gap.clear();
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && text[end] != U' ' && text[end] != U'\t' && text[end] != U'\n')
            ++end;
        std::u32string word = text.substr(i, end - i);
        i = end;
        if (column > kIndent && column + gap.size() + word.size() > std::size_t(width)) {
            out += U'\n' + indent;
            column = kIndent;
        } else {
            out += gap;
            column += int(gap.size());
        }
        gap.clear();
        while (column + word.size() > std::size_t(width)) {
            const std::size_t room = std::size_t(width - column);
            out += word.substr(0, room) + U'\n' + indent;
            word.erase(0, room);
            column = kIndent;
        }
        out += word;
        column += int(word.size());
    }
    return out + U'\n';
}

int Fail(const std::string &message)
{
    std::fprintf(stderr, "%s: %s\n", kName, message.c_str());
    return Trouble;
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    try {
        options = Parse(argc, argv);
    } catch (const UsageError &error) {
        std::fprintf(stderr, "%s: %s (see --help)\n", kName, error.message.c_str());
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

    if (GlossaryImageSize() == 0)
        return Fail("the glossary is missing from the program");
    std::vector<TFoundEntry> hits;
    try {
        TImageLookup lookup(tarvolin_glossary_image, GlossaryImageSize());
        hits = lookup.Find(options.words, options.limit);
    } catch (const TLookupError &error) {
        return Fail(error.what());
    }
    if (hits.empty()) {
        std::fprintf(stderr, "%s: nothing found\n", kName);
        return NothingFound;
    }

    const int width = Width();
    std::string out;
    for (const TFoundEntry &hit : hits) {
        if (!out.empty())
            out += '\n';
        out += StoredCodes::ShownUtf8(hit.KIF) + '\n'
               + Utf8::Encode(Wrapped(Utf8::Decode(StoredCodes::ShownUtf8(hit.LEIRAS)), width));
    }
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0)
        return Fail("cannot write the entries");
    return Found;
}
