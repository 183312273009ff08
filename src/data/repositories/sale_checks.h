#pragma once

// What a sale needs from the members who make and approve it: the discount a member may give
// and how often it was given today, the owner's approval of a discount beyond that, and who
// may put a customer over their credit limit. Run inside the sale's transaction, so that a
// screen that skipped or raced its own gate cannot book what the rules refuse.
// Beside them the booking rules that sales, table rounds and table settlements share: the
// time they are stamped with, the known-products check, the order line of a sale line, the payment row of a sale's
// payment and the debt of a sale on credit.

#include "core/format/datetime.h"
#include "core/sale/discount_policy.h"
#include "data/db/app_database.h"
#include "data/db/generated/order_tables.g.h"
#include "data/db/generated/store_tables.g.h"

#include <QString>

#include <optional>
#include <vector>

namespace tarlex {

class RepoContext;
class StepUpApprovals;
struct SaleDraft;
struct SaleLineDraft;
struct SalePaymentDraft;

// The member's effective policy; a member without row (or deactivated) may give nothing.
DiscountPolicy memberDiscountPolicy(AppDatabase& database, const QString& userId);

// The member's sales of the store day of `nowMs` with a discount beyond the coupon's, neither
// voided nor still open, counted at their sale time (settled, else created); the creation
// time is bounded to the 31 days before the day as well.
int64_t discountedSalesOfStoreDay(AppDatabase& database, const StoreRow& store, int64_t nowMs, const QString& userId);
// The same in a given zone (for a device whose store row is not there yet).
int64_t discountedSalesOfStoreDay(AppDatabase& database, const ZoneSetting& zone, int64_t nowMs, const QString& userId);

// Throws OrderException "discountNotApproved" when the manual discount of the draft (its
// discount beyond the coupon's) goes beyond the cashier's policy and no active owner approved
// it on this device just now (a grant of `approvals` redeemed for the approver: a bare id in
// the draft approves nothing), and "creditLimitExceeded" when the debt takes the customer over
// a positive limit in the store's currency and the cashier is no active owner or manager. The
// draft's cashier is the member signed in (the booking puts it there).
void checkSaleApprovals(
    AppDatabase& database, const StoreRow& store, const SaleDraft& draft, int64_t nowMs, StepUpApprovals* approvals);

// The clock's `now`, but never before the opening of the shift `shiftId` (when there is one), so
// that a clock set back books nothing of a shift before it opened.
QDateTime stampInShift(AppDatabase& database, const QDateTime& now, const std::optional<QString>& shiftId);
// The time a sale or a table round is stamped with: `stampInShift`, and never before the latest
// order of the store that the device `deviceId` booked (null: the orders without a device), so
// that a clock set back keeps the sales in the order of their invoice numbers. Run inside the
// booking's transaction.
QDateTime saleStamp(AppDatabase& database, const QDateTime& now, const QString& storeId,
    const std::optional<QString>& shiftId, const std::optional<QString>& deviceId);

// One booked line as the totals check reads it: price, quantity (thousandths of the sold
// unit), its own discount and its tax.
struct BookedLine {
    int64_t unitPriceMinor = 0;
    int64_t quantityMilli = 0;
    int64_t discountMinor = 0;
    int64_t taxMinor = 0;
};
// The figures a draft states for the whole sale.
struct BookedAmounts {
    int64_t subtotalMinor = 0;
    int64_t discountMinor = 0;
    int64_t codeDiscountMinor = 0;
    int64_t taxMinor = 0;
    int64_t serviceFeeMinor = 0;
    int64_t serviceTaxMinor = 0;
    int64_t totalMinor = 0;
};
// Refuses (ArgumentError) figures that the lines do not give as the cart totals compute them:
// the subtotal is the lines' gross sum, the discount holds at least the line and code
// discounts and at most the subtotal, the tax is the lines' tax and the service tax, and the
// total is what is left after the discount plus the fee (and the tax, when prices are net).
// So a lowered total is always a discount, which the cashier's policy sees.
void requireTotalsOfLines(const std::vector<BookedLine>& lines, const BookedAmounts& amounts, bool taxInclusive);

// Throws UnknownProductsException naming the products of `lines` that `storeId` does not
// have (another store's, or none at all), so that no line of a sale or a table round points
// at a product the store cannot count stock for.
void requireKnownProducts(Database& db, const std::vector<SaleLineDraft>& lines, const QString& storeId);

// The order line of a sale line, as a sale and a table round both write it: its amounts, tax,
// cost, pack (named only for packs of two or more) and promotion, at `sortOrder`.
OrderItemsCompanion orderItemOf(const SaleLineDraft& line, const QString& orderId, int64_t sortOrder);
// The payment row of a sale's payment under `id`, as a sale and a settled table bill both
// write it: the tender, its change and rate, and no reference.
OrderPaymentsCompanion orderPaymentOf(const SalePaymentDraft& payment, const QString& id, const QString& orderId);

// The customer's debt of a sale on credit, as a sale and a settled table bill both book it.
struct SaleDebt {
    QString orderId;
    QString storeId;
    QString customerId;
    QString currencyCode;
    int64_t amountMinor = 0;
    std::optional<int64_t> rateMicros;
    std::optional<QString> cashierId;
};
// Writes the debt as a "CHARGE" entry of the customer's ledger that refers to the order,
// with its outbox mark.
void bookSaleDebt(RepoContext& context, const SaleDebt& debt, const QDateTime& at);

} // namespace tarlex
