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

bool SearchFits(const QString &term)
{
    // The stored form is never longer than the term as typed, so the typed pattern decides.
    return term.toUtf8().size() + 2 <= kLikePatternLimit;
}

} // namespace Statements
