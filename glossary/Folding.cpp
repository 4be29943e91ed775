// SPDX-License-Identifier: GPL-3.0-or-later
#include "Folding.h"

#include "Utf8.h"

#include <algorithm>

namespace Folding {

namespace {

const TFoldPair *Find(char32_t c)
{
    const TFoldPair *end = kFoldPairs + kFoldPairCount;
    const TFoldPair *at =
        std::lower_bound(kFoldPairs, end, c, [](const TFoldPair &pair, char32_t key) { return pair.from < key; });
    return at != end && at->from == c ? at : nullptr;
}

constexpr char32_t AsciiLower(char32_t c)
{
    return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
}

// ASCII, most of the glossary, goes byte by byte; the rest through the table.
template <char32_t (*Map)(char32_t)> std::string Mapped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) {
            const char c = text[i++];
            out += c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        }
        if (i == text.size())
            break;
        // The run up to the next ASCII byte, decoded at once.
        std::size_t end = i;
        while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80)
            ++end;
        std::u32string points;
        for (const char32_t c : Utf8::Decode(text.substr(i, end - i)))
            if (const char32_t mapped = Map(c); mapped != 0)
                points += mapped;
        out += Utf8::Encode(points);
        i = end;
    }
    return out;
}

} // namespace

char32_t Fold(char32_t c)
{
    if (c < 0x80)
        return AsciiLower(c);
    const TFoldPair *pair = Find(c);
    return pair ? pair->folded : c;
}

char32_t FoldCase(char32_t c)
{
    if (c < 0x80)
        return AsciiLower(c);
    const TFoldPair *pair = Find(c);
    return pair ? pair->caseFolded : c;
}

std::string Folded(std::string_view text)
{
    return Mapped<Fold>(text);
}

std::string CaseFolded(std::string_view text)
{
    return Mapped<FoldCase>(text);
}

} // namespace Folding
