// SPDX-License-Identifier: GPL-3.0-or-later
// The one statement of the look-up, for the terminal command and the desktop search
// alike; built without Qt, since the command carries no Qt. Text is UTF-8.
#pragma once

#include <string>
#include <vector>

namespace Statements {

// An entry is a hit when every word matches its term or its description, each
// word matched as the search tab matches its term (see Search in Statements.h).
// Columns KIF, LEIRAS, AZ, then the hit's tier: 0 the term is the words joined by
// single blanks, 1 the term begins with them, 2 the term holds at least one of the
// words, 3 only the description matches. Hits come by tier, each tier in term
// order like the list; the integer ?1 bounds their number (-1: no bound).
// `words` must not be empty.
struct TLookupQuery {
    std::string select;
    std::vector<std::string> patterns; // bound as ?2, ?3, ... in this order
};
TLookupQuery Lookup(const std::vector<std::string> &words);

} // namespace Statements
