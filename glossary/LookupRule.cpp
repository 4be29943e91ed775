// SPDX-License-Identifier: GPL-3.0-or-later
#include "LookupRule.h"

#include "Folding.h"
#include "Utf8.h"

#include <algorithm>

namespace Lookup {

namespace {

bool Holds(std::string_view text, const std::string &word)
{
    return text.find(word) != std::string_view::npos;
}

// Punctuation, symbols and blanks beyond ASCII: what a near miss leaves out besides
// ASCII's own. Letters and digits of every script stay.
bool IsPunctuation(char32_t c)
{
    return (c >= 0x80 && c <= 0xBF) || c == 0xD7 || c == 0xF7 || (c >= 0x2000 && c <= 0x2BFF)
           || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFE10 && c <= 0xFE6F) || (c >= 0xFF00 && c <= 0xFF0F)
           || (c >= 0xFF1A && c <= 0xFF20) || c == 0xFEFF || c == 0xFFFD;
}

// The edits a word of `letters` letters and digits allows.
std::size_t Budget(std::size_t letters)
{
    return letters >= 5 ? 2 : letters >= 3 ? 1 : 0;
}

} // namespace

TWords FoldWords(const std::vector<std::string> &words)
{
    TWords folded;
    for (const std::string &word : words) {
        // A word of combining marks alone folds to nothing, and is no word either.
        std::string base = Folding::Folded(word);
        if (base.empty())
            continue;
        folded.phrase += (folded.folded.empty() ? "" : " ") + base;
        folded.folded.push_back(std::move(base));
        folded.typed.push_back(Folding::CaseFolded(word));
    }
    return folded;
}

std::optional<int> Tier(const TWords &words, const TFoldedEntry &folded)
{
    if (words.Empty())
        return std::nullopt;
    bool inTerm = false;
    for (const std::string &word : words.folded) {
        const bool here = Holds(folded.term, word);
        if (!here && !Holds(folded.description, word))
            return std::nullopt;
        inTerm = inTerm || here;
    }
    if (folded.term == words.phrase)
        return 0;
    if (folded.term.starts_with(words.phrase))
        return 1;
    return inTerm ? 2 : 3;
}

bool AccentsAsTyped(const TWords &words, const TFoldedEntry &caseFolded)
{
    return std::all_of(words.typed.begin(), words.typed.end(), [&](const std::string &word) {
        return Holds(caseFolded.term, word) || Holds(caseFolded.description, word);
    });
}

std::u32string Key(std::string_view folded)
{
    std::u32string key;
    for (const char32_t c : Utf8::Decode(folded)) {
        const bool ascii = c < 0x80;
        if (ascii ? (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z')
                  : !IsPunctuation(c))
            key += c;
    }
    return key;
}

TNearWords NearWords(const TWords &words)
{
    TNearWords near;
    for (const std::string &word : words.folded) {
        const std::u32string key = Key(word);
        near.key += key;
        near.budget += Budget(key.size());
    }
    return near;
}

std::optional<std::size_t> Distance(const TNearWords &words, const TFoldedEntry &entry)
{
    const std::u32string &a = words.key;
    const std::u32string b = Key(entry.term);
    const std::size_t budget = words.budget;
    if (a.empty() || (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > budget)
        return std::nullopt;
    // Levenshtein's distance, row by row, given up once a whole row exceeds the budget.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        std::size_t least = row[0];
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
            least = std::min(least, row[j]);
        }
        if (least > budget)
            return std::nullopt;
    }
    return row.back() <= budget ? std::optional(row.back()) : std::nullopt;
}

std::string FirstSentence(std::string_view shown)
{
    // "pl. a" or "stb. és" go on: only what looks like the start of a new sentence ends one.
    const std::u32string text = Utf8::Decode(shown);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c != U'.' && c != U'!' && c != U'?')
            continue;
        if (i + 1 == text.size())
            break;
        if (i + 2 < text.size() && text[i + 1] == U' ') {
            const char32_t next = text[i + 2];
            // A capital is a letter that its case folding changes.
            const bool capital = Folding::FoldCase(next) != next;
            if (capital || (next >= U'0' && next <= U'9') || next == U'„' || next == U'"')
                return Utf8::Encode(text.substr(0, i + 1));
        }
    }
    return std::string(shown);
}

} // namespace Lookup
