// SPDX-License-Identifier: GPL-3.0-or-later
// The two ways to fold for the look-up, timed in one process: in C++ over the rows
// as the engine hands them over (TImageLookup, what both programs use), and as an
// SQL function the engine calls on every row of a statement. Each way once as the terminal command
// pays for it (open, read, fold, one word) and once warm, as the provider answers.
//   bench_fold [repetitions]
#include "Folding.h"
#include "GlossaryImage.h"
#include "ImageLookup.h"
#include "StoredCodes.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

double Median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

double Ms(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void FoldFunction(sqlite3_context *context, int, sqlite3_value **values)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(values[0]));
    static std::string room;
    const std::string_view folded =
        Folding::FoldStored(std::string_view(text, std::size_t(sqlite3_value_bytes(values[0]))), room);
    sqlite3_result_text64(context, folded.data(), folded.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// The one-word look-up ranked as the rule ranks it, with the folding in SQL.
constexpr char kSql[] = "SELECT KIF, LEIRAS, AZ FROM (SELECT KIF, LEIRAS, AZ, fold(KIF) AS k, fold(LEIRAS) AS d "
                        "FROM tbl_Data) WHERE instr(k, ?1) > 0 OR instr(d, ?1) > 0 ORDER BY CASE WHEN k = ?1 THEN 0 "
                        "WHEN instr(k, ?1) = 1 THEN 1 WHEN instr(k, ?1) > 0 THEN 2 ELSE 3 END, KIF, AZ LIMIT ?2";

struct TSqlLookup {
    sqlite3 *db = OpenImageDatabase(tarvolin_glossary_image, GlossaryImageSize());
    sqlite3_stmt *statement = nullptr;
    TSqlLookup()
    {
        sqlite3_create_function_v2(db, "fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &FoldFunction, nullptr,
                                   nullptr, nullptr);
        sqlite3_prepare_v2(db, kSql, -1, &statement, nullptr);
    }
    ~TSqlLookup()
    {
        sqlite3_finalize(statement);
        sqlite3_close_v2(db);
    }
    std::size_t Find(const std::string &word, int limit)
    {
        sqlite3_reset(statement);
        const std::string folded = Folding::Folded(word);
        sqlite3_bind_text64(statement, 1, folded.data(), folded.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        sqlite3_bind_int(statement, 2, limit);
        std::size_t hits = 0;
        while (sqlite3_step(statement) == SQLITE_ROW)
            ++hits;
        return hits;
    }
};

} // namespace

int main(int argc, char **argv)
{
    const int repetitions = argc > 1 ? std::max(3, std::atoi(argv[1])) : 200;
    std::size_t sink = 0;
    std::vector<double> cppCold, sqlCold;
    for (int i = 0; i < repetitions; ++i) {
        cppCold.push_back(Ms([&] {
            const TImageLookup lookup(tarvolin_glossary_image, GlossaryImageSize());
            sink += lookup.Find({"cpu"}, 10).hits.size();
        }));
        sqlCold.push_back(Ms([&] {
            TSqlLookup lookup;
            sink += lookup.Find("cpu", 10);
        }));
    }
    std::printf("as the command: open, fold, look up 'cpu' (median of %d)\n", repetitions);
    std::printf("  C++ over the rows     %7.3f ms\n  SQL function          %7.3f ms\n", Median(cppCold),
                Median(sqlCold));
    const TImageLookup lookup(tarvolin_glossary_image, GlossaryImageSize());
    TSqlLookup sql;
    for (const char *word : {"cpu", "tűzfal", "a"}) {
        std::vector<double> cpp, inSql;
        for (int i = 0; i < repetitions; ++i) {
            cpp.push_back(Ms([&] { sink += lookup.Find({word}).hits.size(); }));
            inSql.push_back(Ms([&] { sink += sql.Find(word, -1); }));
        }
        std::printf("warm, as the provider: '%s'\n  C++ over the rows     %7.3f ms\n  SQL function          %7.3f ms\n",
                    word, Median(cpp), Median(inSql));
    }
    return sink == 0 ? 1 : 0;
}
