// The statements behind the entry list. The search term never becomes SQL text:
// it travels in bound parameters, so quotes, comment markers or NULs in it are
// data, and the count is built from the same filter rather than cut from the text.
#pragma once

#include <QString>
#include <QStringList>

struct TListQuery {
    QString select;         // what the list runs; also shown as its QueryText
    QString count;          // the same filter, counted
    QStringList parameters; // bound as ?1, ?2, ... in this order
};

namespace Statements {

// The glossary table, byte for byte as the database file keeps its statement.
inline constexpr char kCreateTable[] = "CREATE TABLE \"tbl_Data\" (\n"
                                       "\t\"KIF\"\tVARCHAR(40),\n"
                                       "\t\"LEIRAS\"\tTEXT,\n"
                                       "\t\"AZ\"\tINTEGER PRIMARY KEY AUTOINCREMENT\n"
                                       ")";
// Where "Select *" puts each column: the order of the statement above.
namespace Column {
inline constexpr int KIF = 0;
inline constexpr int LEIRAS = 1;
inline constexpr int AZ = 2;
} // namespace Column

inline const QString kListQuery = QStringLiteral("Select * from tbl_Data order by KIF");

TListQuery List();
// The term is used exactly as typed: not trimmed, not case-folded, possibly empty.
// An entry matches the term as typed or, when the term holds ő ű Ő Ű „ ” ’ or –,
// also the term with them in the glossary's stored codes.
TListQuery Search(const QString &term);
// The longest LIKE pattern the engine takes, in UTF-8 bytes; a longer one fails the search.
inline constexpr int kLikePatternLimit = 50000;
// Whether the engine takes the search for `term`: its pattern within that limit.
bool SearchFits(const QString &term);

// The look-up of the terminal command and the desktop search, which matches by
// other rules, is in LookupRule.h and ImageLookup.h.

// One entry by its id, for a desktop's request to show it.
inline const QString kSelectEntry = QStringLiteral("Select KIF, LEIRAS, AZ from tbl_Data where AZ = ?1");

inline const QString kUpdateDescription = QStringLiteral("UPDATE tbl_Data SET LEIRAS = ?1 WHERE AZ = ?2");
inline const QString kInsertDescription = QStringLiteral("INSERT INTO tbl_Data (LEIRAS) VALUES (?1)");
inline const QString kInsertEmpty = QStringLiteral("INSERT INTO tbl_Data DEFAULT VALUES");
// The builder's: one entry of the source, its id the next in line.
inline const QString kInsertEntry = QStringLiteral("INSERT INTO tbl_Data (KIF, LEIRAS) VALUES (?1, ?2)");

} // namespace Statements
