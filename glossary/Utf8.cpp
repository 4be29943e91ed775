// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utf8.h"

namespace Utf8 {

// Turns UTF-8 into code points and back, in one pass each way and with no shared state. Decode
// takes the length, first bits and smallest allowed value from the lead byte, then checks the
// whole sequence before accepting it.
std::u32string Decode(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t c = 0;
        char32_t least = 0; // below this the sequence is overlong
        if (lead < 0x80) {
            out += char32_t(lead);
            ++i;
            continue;
        }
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
        // Length is still 0 for a lead of 0x80 to 0xC1 or above 0xF4; the bounds test keeps the
        // loop from reading past the end.
        bool ok = length > 0 && i + length <= text.size();
        for (int k = 1; ok && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            ok = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        if (ok && c >= least && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF)) {
            out += c;
            i += length;
        } else {
            out += U'\uFFFD';
            // Only one byte is skipped, so a valid character right after a cut sequence survives:
            // E2 82 41 gives U+FFFD, U+FFFD, 'A'.
            ++i;
        }
    }
    return out;
}

std::string Encode(std::u32string_view text)
{
    std::string out;
    // A lower bound, exact for ASCII only; longer characters make the string grow.
    out.reserve(text.size());
    for (const char32_t c : text) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // U+0151 becomes C5 91: 0x151 >> 6 is 5, and the low six bits are 0x11.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace Utf8
