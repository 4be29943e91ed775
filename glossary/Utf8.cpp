// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utf8.h"

namespace Utf8 {

// `i` must be below `text.size()`, as the lead byte is read unchecked; every path moves it at
// least one byte, which ends the loop in Decode.
char32_t DecodeOne(std::string_view text, std::size_t &i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    std::size_t length = 0;
    char32_t c = 0;
    char32_t least = 0; // below this the sequence is overlong
    // C0 and C1 could only start overlong forms; like stray continuation bytes and F5 upwards,
    // they leave `length` at 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        least = 0x10000;
    }
    bool ok = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; ok && k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        ok = (next & 0xC0) == 0x80;
        c = (c << 6) | (next & 0x3F);
    }
    // E0 80 80 gives 0, below 0x800, and ED A0 80 gives the surrogate 0xD800: both are refused.
    if (ok && c >= least && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF)) {
        i += length;
        return c;
    }
    // Only the lead is skipped, so E2 82 41 yields two U+FFFD and then 'A'.
    ++i;
    return U'\uFFFD';
}

// The range of `c` is not checked: U+0151 becomes C5 91, but a surrogate would come out as three
// bytes.
char *Put(char *at, char32_t c)
{
    if (c < 0x80) {
        *at++ = char(c);
    } else if (c < 0x800) {
        *at++ = char(0xC0 | (c >> 6));
        *at++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *at++ = char(0xE0 | (c >> 12));
        *at++ = char(0x80 | ((c >> 6) & 0x3F));
        *at++ = char(0x80 | (c & 0x3F));
    } else {
        *at++ = char(0xF0 | (c >> 18));
        *at++ = char(0x80 | ((c >> 12) & 0x3F));
        *at++ = char(0x80 | ((c >> 6) & 0x3F));
        *at++ = char(0x80 | (c & 0x3F));
    }
    return at;
}

std::u32string Decode(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size())
        out += DecodeOne(text, i);
    return out;
}

std::string Encode(std::u32string_view text)
{
    std::string out(text.size() * 4, '\0'); // room for the longest form of each
    char *at = out.data();
    for (const char32_t c : text)
        at = Put(at, c);
    // Cuts off the room that shorter forms left unused.
    out.resize(std::size_t(at - out.data()));
    return out;
}

} // namespace Utf8
