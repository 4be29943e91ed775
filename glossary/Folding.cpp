// SPDX-License-Identifier: GPL-3.0-or-later
#include "Folding.h"

#include "StoredCodes.h"
#include "Utf8.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace Folding {

namespace {

const TFoldPair *Find(char32_t c)
{
    const TFoldPair *end = kFoldPairs + kFoldPairCount;
    const TFoldPair *at =
        std::lower_bound(kFoldPairs, end, c, [](const TFoldPair &pair, char32_t key) { return pair.from < key; });
    return at != end && at->from == c ? at : nullptr;
}

// Eight ASCII bytes at once, A to Z made small: a byte's top bit, free in ASCII,
// says whether it is at least 'A' and whether it is above 'Z'.
std::uint64_t AsciiLower8(std::uint64_t bytes)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    const std::uint64_t atLeastA = bytes + kOnes * (0x80 - 'A');
    const std::uint64_t aboveZ = bytes + kOnes * (0x7F - 'Z');
    return bytes | ((atLeastA & ~aboveZ & kOnes * 0x80) >> 2);
}

// ASCII goes eight bytes at a time without the stored codes, so none may be ASCII.
static_assert(std::all_of(std::begin(StoredCodes::kPairs), std::end(StoredCodes::kPairs),
                          [](const StoredCodes::TStoredPair &pair) { return pair.code >= 0x80; }));

char32_t Shown(char32_t c)
{
    // The stored codes are all below U+10000.
    return c <= 0xFFFF ? StoredCodes::Letter(char16_t(c)) : c;
}

char32_t Same(char32_t c)
{
    return c;
}

// ASCII, most of the glossary, eight bytes at a time; the rest through the tables.
// No byte comes out as more than three (a stray byte becomes U+FFFD).
template <char32_t (*Map)(char32_t), char32_t (*Read)(char32_t)>
std::string_view Mapped(std::string_view text, std::string &room)
{
    // What each character below U+0250 comes out as, looked up rather than worked out.
    static const std::array<char32_t, kLatinEnd> latin = [] {
        std::array<char32_t, kLatinEnd> table{};
        for (char32_t c = 0; c < kLatinEnd; ++c)
            table[c] = Map(Read(c));
        return table;
    }();
    if (room.size() < 3 * text.size())
        room.resize(3 * text.size());
    char *at = room.data();
    std::size_t i = 0;
    while (i < text.size()) {
        if (i + 8 <= text.size()) {
            // The ASCII bytes before the first other one, eight written and as many
            // kept: the room has space for the rest, since no output so far exceeds
            // three bytes for each input byte.
            std::uint64_t eight;
            std::memcpy(&eight, text.data() + i, 8);
            const std::uint64_t high = eight & 0x8080808080808080;
            const std::uint64_t lowered = AsciiLower8(eight & ~high);
            std::memcpy(at, &lowered, 8);
            const std::size_t ascii = high == 0 ? 8 : std::size_t(std::countr_zero(high)) / 8;
            at += ascii;
            i += ascii;
            if (ascii == 8)
                continue;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (c < 0x80) {
            *at++ = char(latin[c]);
            ++i;
        } else if (c >= 0xC2 && c < 0xC9 && (next & 0xC0) == 0x80) {
            // Two bytes below U+0250, where the glossary's letters and stored codes are.
            if (const char32_t mapped = latin[((c & 0x1F) << 6) | (next & 0x3F)]; mapped != 0)
                at = Utf8::Put(at, mapped);
            i += 2;
        } else if (const char32_t mapped = Map(Read(Utf8::DecodeOne(text, i))); mapped != 0) {
            at = Utf8::Put(at, mapped);
        }
    }
    return std::string_view(room.data(), std::size_t(at - room.data()));
}

} // namespace

char32_t Fold(char32_t c)
{
    if (c < kLatinEnd)
        return kLatinFolds[c].folded;
    const TFoldPair *pair = Find(c);
    return pair ? pair->folded : c;
}

char32_t FoldCase(char32_t c)
{
    if (c < kLatinEnd)
        return kLatinFolds[c].caseFolded;
    const TFoldPair *pair = Find(c);
    return pair ? pair->caseFolded : c;
}

std::string Folded(std::string_view text)
{
    std::string room;
    return std::string(Mapped<Fold, Same>(text, room));
}

std::string CaseFolded(std::string_view text)
{
    std::string room;
    return std::string(Mapped<FoldCase, Same>(text, room));
}

std::string_view FoldStored(std::string_view stored, std::string &room)
{
    return Mapped<Fold, Shown>(stored, room);
}

std::string_view CaseFoldStored(std::string_view stored, std::string &room)
{
    return Mapped<FoldCase, Shown>(stored, room);
}

} // namespace Folding
