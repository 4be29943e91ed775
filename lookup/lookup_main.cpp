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
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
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
constexpr int kNarrowest = kIndent + 20;

enum ExitCode { Found = 0, NothingFound = 1, Trouble = 2 };

// The messages in English and in Hungarian, as the window's own Qt texts follow the
// locale; %s stands for what each names.
struct TText {
    const char *english;
    const char *hungarian;
};

constexpr TText kHelp = {"Usage: tarvolin-lookup [-n N | --all] WORD...\n"
                         "Look up information technology terms in the Tarvolin glossary.\n"
                         "\n"
                         "Prints the entries whose term or description contains every WORD, best\n"
                         "first: the term itself, then terms beginning with the words, then terms\n"
                         "holding one of them, then entries where only the description does.\n"
                         "Case and accents are ignored (TUZFAL finds Tűzfal), and an entry with the\n"
                         "accents as typed comes first. Every character is taken as itself; % and _\n"
                         "are no wildcards. When nothing matches, the terms within a few typing\n"
                         "errors of the words are named instead (wifi: Wi-Fi).\n"
                         "Any number of words of any length may be given; only the memory bounds them.\n"
                         "The text is wrapped to COLUMNS when set, else to the terminal's width (also\n"
                         "when piped into a pager), else to 80 columns.\n"
                         "\n"
                         "  -n N        print at most N entries (default 10)\n"
                         "  --all       print every entry found\n"
                         "  --help      show this help and exit\n"
                         "  --version   show the version and exit\n"
                         "  --          what follows is a word, even when it begins with -\n"
                         "\n"
                         "Exit status: 0 when an entry was found, 1 when none, 2 on a usage error,\n"
                         "when the glossary cannot be read or the memory runs out.\n",
                         "Használat: tarvolin-lookup [-n N | --all] SZÓ...\n"
                         "Informatikai szakkifejezések keresése a Tarvolin fogalomtárában.\n"
                         "\n"
                         "Kiírja azokat a tételeket, amelyeknek a fogalmában vagy magyarázatában\n"
                         "minden SZÓ szerepel, elöl a legjobbakat: magát a fogalmat, aztán az ezekkel\n"
                         "a szavakkal kezdődő fogalmakat, aztán az egyiket tartalmazókat, végül azokat,\n"
                         "amelyeknél csak a magyarázat illeszkedik.\n"
                         "A kis- és nagybetű és az ékezet nem számít (a TUZFAL megtalálja a Tűzfalat),\n"
                         "de elöl áll az a tétel, amelyben úgy szerepel, ahogy beírta. Minden karakter\n"
                         "önmagát jelenti; a % és az _ nem helyettesítő jel. Ha semmi sem illeszkedik,\n"
                         "a szavaktól néhány elütésnyire levő fogalmakat nevezi meg (wifi: Wi-Fi).\n"
                         "Akárhány, akármilyen hosszú szó megadható; csak a memória szab határt.\n"
                         "A szöveget a COLUMNS szélességére tördeli, ha meg van adva, különben a\n"
                         "terminál szélességére (lapozóba vezetve is), különben 80 oszlopra.\n"
                         "\n"
                         "  -n N        legfeljebb N tételt ír ki (alapértéke 10)\n"
                         "  --all       minden talált tételt kiír\n"
                         "  --help      kiírja ezt a súgót, és kilép\n"
                         "  --version   kiírja a változatot, és kilép\n"
                         "  --          az utána következő szó akkor is szó, ha - jellel kezdődik\n"
                         "\n"
                         "Kilépési állapot: 0, ha talált tételt, 1, ha nem, 2 hibás parancssornál,\n"
                         "olvashatatlan fogalomtárnál vagy ha elfogyott a memória.\n"};
constexpr TText kSeeHelp = {"%s (see --help)", "%s (lásd: --help)"};
constexpr TText kNoWords = {"give the word or words to look up", "adja meg a keresendő szót vagy szavakat"};
constexpr TText kEmptyWord = {"an empty word is no word; give a word", "az üres szó nem szó; adjon meg egy szót"};
constexpr TText kNoNumber = {"-n needs a number", "a -n után szám kell"};
constexpr TText kBadNumber = {"-n needs a whole number above 0 in digits, not '%s'",
                              "a -n után 0-nál nagyobb egész szám kell számjegyekkel, nem '%s'"};
constexpr TText kHugeNumber = {"-n %s is too large; --all prints every entry",
                               "a -n %s túl nagy; minden tételt a --all ír ki"};
constexpr TText kUnknown = {"unknown option '%s'", "ismeretlen kapcsoló: '%s'"};
constexpr TText kNothing = {"nothing found", "nincs találat"};
constexpr TText kNearest = {"nothing found; nearest: %s", "nincs találat; a legközelebbiek: %s"};
constexpr TText kSome = {"%s of %s; --all for every one", "%s találatból %s; mindet a --all írja ki"};
constexpr TText kMissing = {"the glossary is missing from the program", "a fogalomtár hiányzik a programból"};
constexpr TText kUnreadable = {"cannot read the glossary: %s", "a fogalomtár nem olvasható: %s"};
constexpr TText kNoMemory = {"out of memory", "elfogyott a memória"};
constexpr TText kCannotWrite = {"cannot write to standard output: %s", "a szabványos kimenet nem írható: %s"};

// Hungarian under a Hungarian locale, as gettext and Qt choose the language of
// messages: LC_ALL, else LC_MESSAGES, else LANG; then LANGUAGE's first choice,
// unless the locale is C. It allocates nothing: it runs before main, where a
// failing allocation could be told of no better than by an abort.
bool IsHungarian()
{
    std::string_view locale;
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char *value = std::getenv(name); value && *value) {
            locale = value;
            break;
        }
    }
    const bool plain = locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C.");
    if (const char *language = std::getenv("LANGUAGE"); !plain && language && *language)
        locale = std::string_view(language).substr(0, std::string_view(language).find(':'));
    return locale.starts_with("hu") && (locale.size() == 2 || std::strchr("_.@", locale[2]) != nullptr);
}

const bool kHungarian = IsHungarian();

const char *Say(const TText &text)
{
    return kHungarian ? text.hungarian : text.english;
}

// The message with its %s filled in, in turn.
std::string Say(const TText &text, const std::vector<std::string> &what)
{
    std::string_view pattern = Say(text);
    std::string out;
    for (const std::string &part : what) {
        const std::size_t at = pattern.find("%s");
        out += std::string(pattern.substr(0, at)) + part;
        pattern.remove_prefix(at + 2);
    }
    return out + std::string(pattern);
}

std::string Say(const TText &text, const std::string &what)
{
    return Say(text, std::vector<std::string>{what});
}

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

bool AllDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number in decimal digits and nothing else: no blanks, no sign; nullopt
// past INT_MAX.
std::optional<int> Number(std::string_view digits)
{
    long long value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
        if (value > INT_MAX)
            return std::nullopt;
    }
    return int(value);
}

// An argument as text: bytes that are no UTF-8 become U+FFFD.
std::string Argument(const char *argument)
{
    return Utf8::Encode(Utf8::Decode(argument));
}

int Limit(const std::string &value)
{
    if (!AllDigits(value))
        throw UsageError{Say(kBadNumber, value)};
    const std::optional<int> limit = Number(value);
    if (!limit)
        throw UsageError{Say(kHugeNumber, value)};
    if (*limit == 0)
        throw UsageError{Say(kBadNumber, value)};
    return *limit;
}

Options Parse(int argc, char **argv)
{
    Options options;
    bool onlyWords = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = Argument(argv[i]);
        if (onlyWords || !argument.starts_with('-') || argument == "-") {
            if (argument.empty())
                throw UsageError{Say(kEmptyWord)};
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
                    throw UsageError{Say(kNoNumber)};
                value = Argument(argv[i]);
            }
            options.limit = Limit(value);
        } else {
            throw UsageError{Say(kUnknown, argument)};
        }
    }
    if (options.words.empty() && !options.help && !options.version)
        throw UsageError{Say(kNoWords)};
    return options;
}

// COLUMNS when it is a width in digits, piped or not; else the width of the
// terminal on standard output, or, when that is piped (into less, say), on
// standard error or input; else 80. Never narrower than the indent and a short line.
int Width()
{
    if (const char *columns = std::getenv("COLUMNS"); columns && AllDigits(columns)) {
        if (const std::optional<int> width = Number(columns); width && *width > 0)
            return std::max(*width, kNarrowest);
    }
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO, STDIN_FILENO}) {
        winsize size{};
        if (::isatty(fd) && ::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
            return std::max(int(size.ws_col), kNarrowest);
    }
    return 80;
}

// What stands between two pieces of a paragraph.
enum class Gap { None, Blanks, Tab };

struct TPiece {
    std::u32string text;
    Gap gap = Gap::None;
    std::size_t blanks = 0; // for Gap::Blanks
};

// A tab's gap: up to the next tab stop, but at least two columns, so that the
// items of a list never stand a mere blank apart.
std::size_t TabGap(std::size_t column)
{
    const std::size_t gap = kTabStop - column % kTabStop;
    return gap < 2 ? gap + kTabStop : gap;
}

// The words of `text`, each after the blanks before it; the first after the gap
// `before` (of `blanks` blanks, for Gap::Blanks).
void AppendWords(std::vector<TPiece> &pieces, std::u32string_view text, Gap before, std::size_t blanksBefore = 0)
{
    std::size_t i = 0;
    std::size_t blanks = 0;
    bool first = true;
    while (i < text.size()) {
        if (text[i] == U' ') {
            ++blanks;
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && text[end] != U' ')
            ++end;
        const Gap gap = first ? before : Gap::Blanks;
        pieces.push_back({std::u32string(text.substr(i, end - i)), gap, first ? blanksBefore : blanks});
        first = false;
        blanks = 0;
        i = end;
    }
}

// A paragraph in the pieces it breaks between: its words, and in a tab-separated
// list the items, each kept whole when it fits a line. A list's first item stands
// after the colon that introduces it, or is the last word before the first tab.
std::vector<TPiece> Pieces(const std::u32string &paragraph)
{
    std::vector<TPiece> pieces;
    std::vector<std::u32string_view> items;
    std::u32string_view rest = paragraph;
    for (std::size_t tab; (tab = rest.find(U'\t')) != std::u32string_view::npos; rest.remove_prefix(tab + 1))
        items.push_back(rest.substr(0, tab));
    items.push_back(rest);
    if (items.size() == 1) {
        AppendWords(pieces, paragraph, Gap::None);
        return pieces;
    }
    // The lead: broken at blanks up to the list's first item.
    std::u32string_view lead = items.front();
    std::size_t firstItem = lead.rfind(U": ");
    firstItem = firstItem == std::u32string_view::npos ? lead.rfind(U' ') : firstItem + 1;
    firstItem = firstItem == std::u32string_view::npos ? 0 : firstItem + 1;
    AppendWords(pieces, lead.substr(0, firstItem), Gap::None);
    items.front() = lead.substr(firstItem);
    for (std::size_t k = 0; k < items.size(); ++k) {
        const Gap gap = k == 0 ? (pieces.empty() ? Gap::None : Gap::Blanks) : Gap::Tab;
        pieces.push_back({std::u32string(items[k]), gap, 1});
    }
    return pieces;
}

// The text indented and broken so that no line is wider than `width`, each
// character taken as one column: between words, and in a tab-separated list between
// items; a tab stays a gap up to the next tab stop. Only a word or item longer than
// a whole line is broken, an item at its blanks, a word where the line ends.
std::u32string Wrapped(const std::u32string &text, int width)
{
    const std::u32string indent(kIndent, U' ');
    const std::size_t room = std::size_t(width - kIndent);
    std::u32string out;
    std::u32string_view rest = text;
    for (bool more = true; more;) {
        const std::size_t end = rest.find(U'\n');
        more = end != std::u32string_view::npos;
        const std::u32string paragraph(rest.substr(0, more ? end : rest.size()));
        rest.remove_prefix(more ? end + 1 : rest.size());
        std::vector<TPiece> pieces;
        for (TPiece &piece : Pieces(paragraph)) {
            // An item too long for any line goes word by word after all.
            if (piece.text.size() > room && piece.text.find(U' ') != std::u32string::npos)
                AppendWords(pieces, piece.text, piece.gap, piece.blanks);
            else
                pieces.push_back(std::move(piece));
        }
        out += indent;
        std::size_t column = kIndent;
        bool lineStart = true;
        for (TPiece &piece : pieces) {
            std::size_t gap = 0;
            if (!lineStart)
                gap = piece.gap == Gap::Tab ? TabGap(column) : piece.gap == Gap::Blanks ? piece.blanks : 0;
            if (!lineStart && column + gap + piece.text.size() > std::size_t(width)) {
                out += U'\n' + indent;
                column = kIndent;
            } else {
                out.append(gap, U' ');
                column += gap;
            }
            std::u32string_view word = piece.text;
            while (column + word.size() > std::size_t(width)) {
                const std::size_t fits = std::size_t(width) - column;
                out += std::u32string(word.substr(0, fits)) + U'\n' + indent;
                word.remove_prefix(fits);
                column = kIndent;
            }
            out += word;
            column += word.size();
            lineStart = false;
        }
        out += U'\n';
    }
    return out;
}

void Tell(const std::string &message)
{
    std::fprintf(stderr, "%s: %s\n", kName, message.c_str());
}

int Fail(const std::string &message)
{
    Tell(message);
    return Trouble;
}

// Writes all of `text` to standard output; false, with errno, when it could not.
bool Write(const std::string &text)
{
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0
           && !std::ferror(stdout);
}

int Run(int argc, char **argv)
{
    Options options;
    try {
        options = Parse(argc, argv);
    } catch (const UsageError &error) {
        return Fail(Say(kSeeHelp, error.message));
    }
    if (options.help || options.version) {
        const std::string text =
            options.help ? std::string(Say(kHelp)) : std::string(kName) + " (Tarvolin) " + TARVOLIN_VERSION + "\n";
        return Write(text) ? Found : Fail(Say(kCannotWrite, std::strerror(errno)));
    }

    if (GlossaryImageSize() == 0)
        return Fail(Say(kMissing));
    TImageLookup::TResult found;
    try {
        const TImageLookup lookup(tarvolin_glossary_image, GlossaryImageSize());
        found = lookup.Find(options.words, options.limit);
    } catch (const TLookupError &error) {
        return Fail(Say(kUnreadable, error.what()));
    }
    if (found.hits.empty()) {
        Tell(Say(kNothing));
        return NothingFound;
    }
    if (found.nearMisses) {
        std::string terms;
        for (const TFoundEntry &hit : found.hits)
            terms += (terms.empty() ? "" : ", ") + StoredCodes::ShownUtf8(hit.KIF);
        Tell(Say(kNearest, terms));
        return NothingFound;
    }

    const int width = Width();
    std::string out;
    for (const TFoundEntry &hit : found.hits) {
        if (!out.empty())
            out += '\n';
        out += StoredCodes::ShownUtf8(hit.KIF) + '\n'
               + Utf8::Encode(Wrapped(Utf8::Decode(StoredCodes::ShownUtf8(hit.LEIRAS)), width));
    }
    if (!Write(out))
        return Fail(Say(kCannotWrite, std::strerror(errno)));
    if (found.hits.size() < found.total) {
        const std::string shown = std::to_string(found.hits.size());
        const std::string total = std::to_string(found.total);
        Tell(kHungarian ? Say(kSome, {total, shown}) : Say(kSome, {shown, total}));
    }
    return Found;
}

// Out of memory, told without asking for any: the line is put together on the
// stack, write(2) takes it as it is, and _exit flushes nothing (whatever went to
// standard output went with its own flush).
[[noreturn]] void OutOfMemory() noexcept
{
    char line[128];
    std::size_t size = 0;
    for (const std::string_view part :
         {std::string_view(kName), std::string_view(": "), std::string_view(Say(kNoMemory)), std::string_view("\n")}) {
        std::memcpy(line + size, part.data(), part.size());
        size += part.size();
    }
    for (std::size_t done = 0; done < size;) {
        const ssize_t written = ::write(STDERR_FILENO, line + done, size - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        done += std::size_t(written);
    }
    ::_exit(Trouble);
}

std::terminate_handler g_terminate = nullptr;

// The C++ runtime ends the program with no exception in flight when it has no
// memory left for the object of one being thrown: its own reserve for that is
// taken at the start, and is missing when the memory was short even then. Every
// other end (an exception nobody catches, one leaving a noexcept function) goes to
// the runtime's own handler, which names it.
[[noreturn]] void Terminate() noexcept
{
    if (!std::current_exception())
        OutOfMemory();
    g_terminate();
    std::abort();
}

} // namespace

int main(int argc, char **argv)
{
    // Words past what the memory holds: a message, not an abort, wherever the memory
    // runs out. A failed allocation ends the program at once, so no exception need
    // be made when there is no room for one.
    std::set_new_handler(OutOfMemory);
    g_terminate = std::set_terminate(Terminate);
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc &) {
        OutOfMemory();
    }
}
