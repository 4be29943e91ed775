#include "Statements.h"

namespace Statements {

TListQuery List()
{
    return {kListQuery, QStringLiteral("SELECT COUNT(*) FROM tbl_Data"), std::nullopt};
}

TListQuery Search(const QString &term)
{
    // One parameter serves both LIKE operands; the engine's own LIKE (ASCII case
    // folding, % and _ as wildcards, no escape) decides the matches.
    static const QString filter = QStringLiteral(" FROM tbl_Data WHERE KIF like ?1 or LEIRAS like ?1");
    return {QString(QStringLiteral("Select *") + filter + QStringLiteral(" order by KIF")),
            QString(QStringLiteral("SELECT COUNT(*)") + filter), QString(QLatin1Char('%') + term + QLatin1Char('%'))};
}

} // namespace Statements
