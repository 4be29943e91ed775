// SPDX-License-Identifier: GPL-3.0-or-later
#include "LookupQuery.h"

#include "StoredCodes.h"

namespace Statements {

namespace {

std::string Joined(const std::vector<std::string> &parts, const char *separator)
{
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i == 0 ? "" : separator) + parts[i];
    return out;
}

} // namespace

TLookupQuery Lookup(const std::vector<std::string> &words)
{
    // Every value is a bound parameter, so quotes and comment markers in a word are
    // data. "%" and "_" in a word stay LIKE's wildcards and there is no escape, as
    // in the search tab: a word finds there what it finds here. Each pattern is
    // tried as typed and, when that differs, in the stored codes, the way Search
    // tries its term; the typed form comes first for the same length check.
    TLookupQuery query;
    std::vector<std::string> &patterns = query.patterns;
    // ?1 is the bound on the number of hits, so the patterns' numbers start at 2.
    const auto add = [&patterns](const std::string &pattern) {
        std::vector<std::string> parameters;
        for (const std::string &form : {pattern, StoredCodes::CodesOfUtf8(pattern)}) {
            if (parameters.empty() || form != pattern) {
                patterns.push_back(form);
                parameters.push_back("?" + std::to_string(patterns.size() + 1));
            }
        }
        return parameters;
    };
    const auto like = [](const std::string &column, const std::vector<std::string> &parameters) {
        std::vector<std::string> tests;
        for (const std::string &parameter : parameters)
            tests.push_back(column + " like " + parameter);
        return Joined(tests, " or ");
    };
    const std::string phrase = Joined(words, " ");
    const std::string exact = like("KIF", add(phrase));
    const std::string prefix = like("KIF", add(phrase + '%'));
    std::vector<std::string> inTerm;
    std::vector<std::string> filters;
    for (const std::string &word : words) {
        const std::vector<std::string> parameters = add('%' + word + '%');
        inTerm.push_back(like("KIF", parameters));
        filters.push_back("(" + inTerm.back() + " or " + like("LEIRAS", parameters) + ")");
    }
    const std::string filter = " FROM tbl_Data WHERE " + Joined(filters, " and ");
    const std::string tier = "case when " + exact + " then 0 when " + prefix + " then 1 when " + Joined(inTerm, " or ")
                             + " then 2 else 3 end";
    query.select = "Select KIF, LEIRAS, AZ, " + tier + filter + " order by 4, KIF, AZ limit ?1";
    return query;
}

} // namespace Statements
