#include "Statements.h"

#include "StoredText.h"

namespace Statements {

TListQuery List()
{
    return {kListQuery, QStringLiteral("SELECT COUNT(*) FROM tbl_Data"), {}};
}

TListQuery Search(const QString &term)
{
    // The engine's own LIKE (ASCII case folding, % and _ as wildcards, no escape)
    // decides the matches; one parameter serves both operands of a pattern.
    static const QString typedFilter = QStringLiteral(" FROM tbl_Data WHERE KIF like ?1 or LEIRAS like ?1");
    // The term as typed stays first, so the engine checks its length before the
    // stored form's: a stored code is never longer in UTF-8 than the character it
    // replaces, and the length limit falls exactly where it always did.
    static const QString bothFilter = typedFilter + QStringLiteral(" or KIF like ?2 or LEIRAS like ?2");

    const QString typed = QLatin1Char('%') + term + QLatin1Char('%');
    const QString stored = QLatin1Char('%') + StoredText::Of(term) + QLatin1Char('%');
    const bool same = stored == typed;
    const QString &filter = same ? typedFilter : bothFilter;
    return {QString(QStringLiteral("Select *") + filter + QStringLiteral(" order by KIF")),
            QString(QStringLiteral("SELECT COUNT(*)") + filter),
            same ? QStringList{typed} : QStringList{typed, stored}};
}

TLookupQuery Lookup(const QStringList &words)
{
    // Every value is a bound parameter, so quotes and comment markers in a word are
    // data. "%" and "_" in a word stay LIKE's wildcards and there is no escape, as
    // in the search tab: a word finds there what it finds here. Each pattern is
    // tried as typed and, when that differs, in the stored codes, the way Search
    // tries its term; the typed form comes first for the same length check.
    QStringList patterns;
    // ?1 is the bound on the number of hits, so the patterns' numbers start at 2.
    const auto add = [&patterns](const QString &pattern) -> QStringList {
        QStringList parameters;
        for (const QString &form : {pattern, StoredText::Of(pattern)}) {
            if (parameters.isEmpty() || form != pattern) {
                patterns << form;
                parameters << QStringLiteral("?") + QString::number(patterns.size() + 1);
            }
        }
        return parameters;
    };
    const auto like = [](const QString &column, const QStringList &parameters) -> QString {
        QStringList tests;
        for (const QString &parameter : parameters)
            tests << column + QStringLiteral(" like ") + parameter;
        return tests.join(QStringLiteral(" or "));
    };
    const QString phrase = words.join(QLatin1Char(' '));
    const QString exact = like(QStringLiteral("KIF"), add(phrase));
    const QString prefix = like(QStringLiteral("KIF"), add(phrase + QLatin1Char('%')));
    QStringList inTerm;
    QStringList filters;
    for (const QString &word : words) {
        const QStringList parameters = add(QLatin1Char('%') + word + QLatin1Char('%'));
        inTerm << like(QStringLiteral("KIF"), parameters);
        filters << QStringLiteral("(") + inTerm.last() + QStringLiteral(" or ")
                       + like(QStringLiteral("LEIRAS"), parameters) + QStringLiteral(")");
    }
    const QString filter = QStringLiteral(" FROM tbl_Data WHERE ") + filters.join(QStringLiteral(" and "));
    const QString tier = QStringLiteral("case when ") + exact + QStringLiteral(" then 0 when ") + prefix
                         + QStringLiteral(" then 1 when ") + inTerm.join(QStringLiteral(" or "))
                         + QStringLiteral(" then 2 else 3 end");
    return {QString(QStringLiteral("Select KIF, LEIRAS, AZ, ") + tier + filter
                    + QStringLiteral(" order by 4, KIF, AZ limit ?1")),
            patterns};
}

} // namespace Statements
