// SPDX-License-Identifier: GPL-3.0-or-later
// The glossary keeps ő ű Ő Ű, „ ” ’ and – the way it always has, as Central European
// Windows bytes taken as code points; every other character is kept as written.
// The builder stores text this way and the search looks for what a user types;
// the views turn the codes back into letters, since that is what a person reads.
// The one mapping, without Qt: StoredText.h applies it to QString, the functions
// below to UTF-8 for the look-ups.
#pragma once

#include <string>
#include <string_view>

namespace StoredCodes {

// The eight letters and the codes the glossary keeps for them, one pair each.
struct TStoredPair {
    char16_t letter;
    char16_t code;
};
inline constexpr TStoredPair kPairs[] = {{u'ő', 0xF5}, {u'Ő', 0xD5}, {u'ű', 0xFB}, {u'Ű', 0xDB},
                                         {u'„', 0x84}, {u'”', 0x94}, {u'’', 0x92}, {u'–', 0x96}};

// The code the glossary keeps for `c`: `c` itself unless it is one of the eight.
constexpr char16_t Code(char16_t c)
{
    for (const TStoredPair &pair : kPairs)
        if (c == pair.letter)
            return pair.code;
    return c;
}

// What a person sees for stored text: the eight codes turned back into their letters.
constexpr char16_t Letter(char16_t c)
{
    for (const TStoredPair &pair : kPairs)
        if (c == pair.code)
            return pair.letter;
    return c;
}

static_assert(Code(u'ű') == 0xFB && Letter(0xFB) == u'ű' && Code(u'a') == u'a' && Letter(u'a') == u'a');

// UTF-8 text with every character in its stored code, and stored UTF-8 text with
// the codes turned back into letters; bytes that are no UTF-8 become U+FFFD.
std::string CodesOfUtf8(std::string_view text);
std::string ShownUtf8(std::string_view text);

} // namespace StoredCodes
