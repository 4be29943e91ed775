// SPDX-License-Identifier: GPL-3.0-or-later
// How the look-ups compare letters: every letter in its Unicode case folding, and a
// letter with diacritics as its base letter (ő ö ó Ő → o), so that what a person
// types with or without accents, in any case, finds the text. Works on the text a
// person sees (the stored codes turned into letters first) and carries no Qt.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Folding {

// A character beyond ASCII that folds: what it folds to (0: nothing, as a combining
// mark does) and its case folding alone. Made from Qt's Unicode data at build time
// (tools/fold_table.cpp), in code-point order.
struct TFoldPair {
    char32_t from;
    char32_t folded;
    char32_t caseFolded;
};
extern const TFoldPair kFoldPairs[];
extern const std::size_t kFoldPairCount;
// Every character below U+0250 (ASCII and Latin), folding or not, by its number.
inline constexpr char32_t kLatinEnd = 0x250;
extern const TFoldPair kLatinFolds[kLatinEnd];

// The character folded; 0 when it folds to nothing.
char32_t Fold(char32_t c);
// The character in its case folding alone, accents kept.
char32_t FoldCase(char32_t c);

// UTF-8 text folded, character by character; bytes that are no UTF-8 become U+FFFD.
std::string Folded(std::string_view text);
std::string CaseFolded(std::string_view text);
// The same for stored text, read as shown: its stored codes turned into letters
// (StoredCodes.h) on the way. A look-up folds every row, so these write into `room`,
// grown when needed and used again by the next call: the view lasts until then.
std::string_view FoldStored(std::string_view stored, std::string &room);
std::string_view CaseFoldStored(std::string_view stored, std::string &room);

} // namespace Folding
