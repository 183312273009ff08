/*
 * Turns stored keys, instants and amounts into what the shift and order views show. The functions
 * keep no state and take the current time, the zone and the locale as arguments, so a caller
 * should pass the same `now` to all rows of one list.
 */
#include "features/shifts/state/shift_labels.h"

#include "l10n/gen/app_localizations.h"
#include "l10n/labels.h"

#include <algorithm>

namespace tarlex::shifts {

// The void time is tested before the remaining keys, so a voided order whose status still says
// "paid" shows as voided. An unknown key ends as `other`.
OrderBadgeKind orderBadgeKind(const OrderRow& order)
{
    const QString& status = order.paymentStatusKey;
    if (status == QStringLiteral("open"))
        return OrderBadgeKind::openBill;
    if (order.voidedAt)
        return OrderBadgeKind::voided;
    if (status == QStringLiteral("paid"))
        return OrderBadgeKind::paid;
    if (status == QStringLiteral("partial"))
        return OrderBadgeKind::partial;
    if (status == QStringLiteral("debt"))
        return OrderBadgeKind::debt;
    return OrderBadgeKind::other;
}

QString methodText(
    const AppLocalizations& texts, const QString& methodKey, const QString& currencyCode, const QString& primaryCode)
{
    const QString label = paymentMethodLabel(texts, methodKey);
    if (currencyCode == primaryCode)
        return label;
    return label + QStringLiteral(" · ") + currencyCode;
}

QString shortDayTime(const QDateTime& instant, const QString& localeTag, const ZoneSetting& zone)
{
    return formatDayShort(QVariant(instant), localeTag, zone) + QStringLiteral(" · ")
        + formatTime(QVariant(instant), zone);
}

// Days are compared by the store's day key, not by elapsed time: two instants minutes apart on
// either side of a day change get the long form.
QString listTime(const QDateTime& instant, const QDateTime& now, const QString& localeTag, const ZoneSetting& zone)
{
    if (storeDayKey(instant, zone) == storeDayKey(now, zone))
        return formatTime(QVariant(instant), zone);
    return shortDayTime(instant, localeTag, zone);
}

// An opening time in the future gives 0:00. 65 minutes give "1:05", and the upper limit of 99999
// reads "1666:39".
QString openDurationText(const QDateTime& openedAt, const QDateTime& now)
{
    const int64_t ms = now.toMSecsSinceEpoch() - openedAt.toMSecsSinceEpoch();
    const int64_t minutes = std::clamp<int64_t>(ms / 60000, 0, 99999);
    return QString::number(minutes / 60) + QLatin1Char(':')
        + QStringLiteral("%1").arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// An opening of 1000, cash in of 5000, change of 300 and refunds of 200 give 1000, 5000, -300 and
// -200, together 5500. With expenses hidden, the listed parts no longer add up to an expected
// amount that includes them.
std::vector<DrawerPartAmount> drawerLineParts(const CashExpectation& line, bool expensesOn)
{
    std::vector<DrawerPartAmount> parts { { DrawerPart::start, line.openingMinor } };
    if (line.cashInMinor > 0)
        parts.push_back({ DrawerPart::cashIn, line.cashInMinor });
    if (line.changeGivenMinor > 0)
        parts.push_back({ DrawerPart::changeGiven, -line.changeGivenMinor });
    if (line.debtPaymentsMinor != 0)
        parts.push_back({ DrawerPart::debtPayments, line.debtPaymentsMinor });
    if (line.refundsMinor != 0)
        parts.push_back({ DrawerPart::refunds, -line.refundsMinor });
    if (line.expensesMinor != 0 && expensesOn)
        parts.push_back({ DrawerPart::expenses, -line.expensesMinor });
    if (line.cashOutMinor != 0)
        parts.push_back({ DrawerPart::customerCashOut, -line.cashOutMinor });
    return parts;
}

// U+2066 opens a left-to-right isolate and U+2069 closes it. Both stay in the string, so use the
// result for display, not for comparing or parsing.
QString ltrIsolated(const QString& text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

} // namespace tarlex::shifts
