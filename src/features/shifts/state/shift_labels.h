#pragma once

// The small display rules that orders and shifts share wherever they are shown: which status
// badge an order wears, the text of a payment method, the compact times in the store's zone,
// how long a shift has been open, and which parts a drawer line breaks into.

#include "core/back_office/shift.h"
#include "core/format/datetime.h"
#include "data/db/generated/order_tables.g.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

namespace tarlex {
class AppLocalizations;
}

namespace tarlex::shifts {

enum class OrderBadgeKind { openBill, voided, paid, partial, debt, other };

// The first rule that holds: an open table bill (even with a void time), voided, paid,
// partly paid, on credit, anything else.
OrderBadgeKind orderBadgeKind(const OrderRow& order);

// The method's label, with " · " and the code when the payment's currency is not the primary.
QString methodText(
    const AppLocalizations& texts, const QString& methodKey, const QString& currencyCode, const QString& primaryCode);

// "DD.MM · HH:MM" in the store's zone (a left-to-right mark and MM.DD in right-to-left locales).
QString shortDayTime(const QDateTime& instant, const QString& localeTag, const ZoneSetting& zone);
// The time alone on the store day of `now`, else shortDayTime.
QString listTime(const QDateTime& instant, const QDateTime& now, const QString& localeTag, const ZoneSetting& zone);

// Whole minutes from opening to now, clamped to 0 .. 99999, as hours ":" two-digit minutes.
QString openDurationText(const QDateTime& openedAt, const QDateTime& now);

// The parts under a drawer line's expected amount, in their order; amounts carry the sign
// they move the drawer by.
enum class DrawerPart { start, cashIn, changeGiven, debtPayments, refunds, expenses, customerCashOut };
struct DrawerPartAmount {
    DrawerPart part;
    int64_t amountMinor = 0;
    friend bool operator==(const DrawerPartAmount&, const DrawerPartAmount&) = default;
};
// The start always; cash taken and change when above 0; the others when not 0, expenses
// only while the store's expenses switch is on (the expected amount has them either way).
std::vector<DrawerPartAmount> drawerLineParts(const CashExpectation& line, bool expensesOn);

// Text of a number in a right-to-left sentence, kept left to right between isolates.
QString ltrIsolated(const QString& text);

} // namespace tarlex::shifts
