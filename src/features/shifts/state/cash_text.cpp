/*
 * Edits typed cash as text, key by key, and turns it into minor units on request; appendCashKey
 * keeps the text in the form that cashTextToMinor reads.
 */
#include "features/shifts/state/cash_text.h"

#include "core/money/currency.h"
#include "core/money/input.h"

namespace tarlex::shifts {

namespace {

// Compares with '0' to '9' because QChar::isDigit would also accept digits of other scripts.
bool asciiDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

constexpr int kMaxCashDigits = 9;

} // namespace

std::optional<QString> appendCashKey(const QString& text, const QString& key, int decimals)
{
    if (key == QStringLiteral(".") || key == QStringLiteral(",")) {
        if (decimals <= 0 || text.contains(QLatin1Char('.')))
            return std::nullopt;
        // A point typed first becomes "0.", so the whole part is never empty.
        return (text.isEmpty() ? QStringLiteral("0") : text) + QLatin1Char('.');
    }
    if (!asciiDigits(key))
        return std::nullopt;
    const QString joined = text + key;
    const qsizetype point = joined.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? joined : joined.left(point);
    const std::optional<QString> fraction = point < 0 ? std::nullopt : std::optional<QString>(joined.mid(point + 1));
    // The last zero stays: "0" and "5" give "5", "0" and "00" give "0".
    while (whole.size() > 1 && whole.front() == QLatin1Char('0'))
        whole.remove(0, 1);
    if (fraction && fraction->size() > decimals)
        return std::nullopt;
    // Decimals count even before they are typed: with 2 decimals the whole part ends at 7 digits,
    // as 8 + 2 exceeds 9.
    if (whole.size() + decimals > kMaxCashDigits)
        return std::nullopt;
    return fraction ? whole + QLatin1Char('.') + *fraction : whole;
}

QString backspaceCash(const QString& text)
{
    return text.isEmpty() ? text : text.left(text.size() - 1);
}

int64_t cashTextToMinor(const QString& text, const QString& currencyCode)
{
    if (text.isEmpty())
        return 0;
    if (tryGetCurrency(currencyCode))
        return moneyInputToMinor(text, currencyCode);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? text : text.left(point);
    bool ok = false;
    const qlonglong value = whole.toLongLong(&ok);
    // A whole part too large for 64 bits also reads as 0.
    return ok ? value : 0;
}

} // namespace tarlex::shifts
