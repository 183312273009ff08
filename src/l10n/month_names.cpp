#include "l10n/month_names.h"

#include <QRegularExpression>

namespace tarlex::month_detail {

std::optional<MonthKey> parseMonthKey(const QString& text)
{
    // Anchored: a plain "$" would also accept a key followed by a line break. \d is ASCII.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("(\\d{4})-(0[1-9]|1[0-2])")));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return MonthKey { m.captured(1), m.captured(2).toInt() };
}

} // namespace tarlex::month_detail
