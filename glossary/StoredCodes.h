// SPDX-License-Identifier: GPL-3.0-or-later
// The glossary keeps ő ű Ő Ű and „ ” ’ the way it always has, as Central European
// Windows bytes taken as code points; every other character is kept as written.
// The builder stores text this way and the search looks for what a user types;
// the views turn the codes back into letters, since that is what a person reads.
// The one mapping, without Qt: StoredText.h applies it to QString, the functions
// below to UTF-8 for the terminal command.
#pragma once

#include <string>
#include <string_view>

namespace StoredText {

// The code the glossary keeps for `c`: `c` itself unless it is one of the seven.
constexpr char16_t Code(char16_t c)
{
    switch (c) {
    case u'ő':
        return 0xF5;
    case u'Ő':
        return 0xD5;
    case u'ű':
        return 0xFB;
    case u'Ű':
        return 0xDB;
    case u'„':
        return 0x84;
    case u'”':
        return 0x94;
    case u'’':
        return 0x92;
    default:
        return c;
    }
}

// What a person sees for stored text: the seven codes turned back into their letters.
constexpr char16_t Letter(char16_t c)
{
    switch (c) {
    case 0xF5:
        return u'ő';
    case 0xD5:
        return u'Ő';
    case 0xFB:
        return u'ű';
    case 0xDB:
        return u'Ű';
    case 0x84:
        return u'„';
    case 0x94:
        return u'”';
    case 0x92:
        return u'’';
    default:
        return c;
    }
}

// UTF-8 text with every character in its stored code, and stored UTF-8 text with
// the codes turned back into letters; bytes that are no UTF-8 become U+FFFD.
std::string CodesOfUtf8(std::string_view text);
std::string ShownUtf8(std::string_view text);

} // namespace StoredText
