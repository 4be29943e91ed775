// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoredCodes.h"

#include "Utf8.h"

namespace StoredCodes {

namespace {

// The eight are all below U+10000, so a wider character is never one of them.
template <char16_t (*Map)(char16_t)> std::string Mapped(std::string_view text)
{
    std::u32string points = Utf8::Decode(text);
    for (char32_t &c : points)
        if (c <= 0xFFFF)
            c = Map(char16_t(c));
    return Utf8::Encode(points);
}

} // namespace

std::string CodesOfUtf8(std::string_view text)
{
    return Mapped<Code>(text);
}

std::string ShownUtf8(std::string_view text)
{
    return Mapped<Letter>(text);
}

} // namespace StoredCodes
