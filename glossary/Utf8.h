// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8 to code points and back, for the parts of the engine that run without Qt.
#pragma once

#include <string>
#include <string_view>

namespace Utf8 {

// The code points of `text`; each byte that starts no well-formed sequence (a stray
// continuation byte, a cut, overlong or surrogate sequence) becomes U+FFFD, as Qt
// reads such bytes, so no malformed byte reaches the engine.
std::u32string Decode(std::string_view text);
std::string Encode(std::u32string_view text);

// The code point at `i`, U+FFFD for a byte that starts no well-formed sequence;
// moves `i` past what it read.
char32_t DecodeOne(std::string_view text, std::size_t &i);
// `c` in UTF-8 written at `at` (room for four bytes), returning the end.
char *Put(char *at, char32_t c);

} // namespace Utf8
