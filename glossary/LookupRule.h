// SPDX-License-Identifier: GPL-3.0-or-later
// The one rule of the look-ups, for the terminal command and the desktop search
// alike: which entries a person's words find and in what order, and the near misses
// offered when none does. Built without Qt, since the command carries none. Text is
// UTF-8; stored text is taken as shown, its stored codes turned into letters first.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Lookup {

// An entry's text as the rule compares it: folded (Folding.h), or in its case
// folding alone, accents kept, for the accents' tie-break.
struct TFoldedEntry {
    std::string_view term;
    std::string_view description;
};

// The words as the rule compares them. Empty words, and those that fold to
// nothing, are no words.
struct TWords {
    std::vector<std::string> typed; // case folded only, accents as typed
    std::vector<std::string> folded;
    std::string phrase; // the folded words joined by single blanks
    bool Empty() const { return folded.empty(); }
};
TWords FoldWords(const std::vector<std::string> &words);

// How well a hit fits. Tier 0: the term is the phrase; 1: the term begins with it;
// 2: the term holds at least one word; 3: only the description holds some. Hits
// come by tier, then those whose words match with their accents as typed, then in
// term order, so that "tűzfal" finds Tűzfal before an entry holding only "tuzfal".
struct TRank {
    int tier = 3;
    bool accentsDiffer = false;
    bool operator<(const TRank &other) const
    {
        return tier != other.tier ? tier < other.tier : accentsDiffer < other.accentsDiffer;
    }
};
// The tier when every word occurs in the folded term or description (a hit).
std::optional<int> Tier(const TWords &words, const TFoldedEntry &folded);
// Whether every word, accents as typed, occurs in the case-folded entry.
bool AccentsAsTyped(const TWords &words, const TFoldedEntry &caseFolded);

// Near misses, for words that find nothing: a term is near when it lies within a few
// edits (insert, delete or change one letter) of the words, both taken folded with
// only their letters and digits, so "wifi" is Wi-Fi and "email" E-mail. Each word
// allows two edits, a word of three or four letters one, a shorter one none.
struct TNearWords {
    std::u32string key;
    std::size_t budget = 0;
};
TNearWords NearWords(const TWords &words);
// The edits from the words to the term, when within their budget.
std::optional<std::size_t> Distance(const TNearWords &words, const TFoldedEntry &entry);

// The letters and digits of folded text: what a near miss compares.
std::u32string Key(std::string_view folded);

// What a hit shows of its description (shown text): the first sentence, up to the
// first ".", "!" or "?" that ends the text or is followed by a blank and a capital
// letter, a digit or a quote mark; the whole text when there is none.
std::string FirstSentence(std::string_view shown);

} // namespace Lookup
