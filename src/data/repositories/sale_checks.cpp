/*
 * Decides inside the booking transaction whether a drafted sale may be written, and builds the
 * rows and time stamp it is written with. The checks read members, customers, the ledger and
 * earlier orders from the same database and refuse by throwing, so a caller that lets the
 * exception pass books nothing. The discount check and the credit check share one entry point,
 * while the totals check works on the figures alone. Debt booked here is part of the balance that
 * the credit check of the customer's next sale adds up.
 */
#include "data/repositories/sale_checks.h"

#include "core/format/datetime.h"
#include "core/ids.h"
#include "core/money/checked_math.h"
#include "core/sale/cart.h"
#include "data/db/generated/shift_tables.g.h"
#include "data/db/table_access.h"
#include "data/repositories/order_models.h"
#include "data/repositories/repo_support.h"
#include "data/repositories/step_up_approvals.h"

#include <QTimeZone>

#include <algorithm>
#include <iterator>
#include <set>

namespace tarlex {

namespace {

// Reaches back from the start of the day. A bill created 10 days ago and settled today is still
// counted today, one created 40 days ago is not.
constexpr int64_t kCreationLookbackMs = 31LL * 24 * 60 * 60 * 1000;

// Reads the first column of the first row. No row, a NULL or a value of another type all give 0,
// so a caller can't tell them from a real 0.
int64_t singleInteger(Database& db, const QString& sql, const std::vector<SqlValue>& args)
{
    const std::vector<ResultRow> rows = db.select(sql, args);
    if (rows.empty() || rows.front().values().empty())
        return 0;
    const SqlValue& value = rows.front().values().front();
    return std::holds_alternative<int64_t>(value) ? std::get<int64_t>(value) : 0;
}

// An active owner who confirmed on this device just now: with the PIN when the owner has one,
// with the tap of an owner who signs in without one. The grant is redeemed, so it approves one
// sale.
bool approvedByOwner(AppDatabase& database, const std::optional<QString>& userId, StepUpApprovals* approvals)
{
    if (!userId || userId->isEmpty())
        return false;
    const std::optional<MemberRow> member = activeMember(database, *userId);
    if (!member || member->roleKey != QStringLiteral("OWNER"))
        return false;
    // An owner with neither a PIN nor the mark for signing in without one can't approve. This is
    // settled before the redeem below, so such a refusal uses up no grant.
    const bool hasPin = member->pinHash && !member->pinHash->isEmpty();
    if (!hasPin && !member->withoutPin)
        return false;
    const std::optional<StepUpApprovals::Proof> proof
        = approvals ? approvals->redeem(*userId, StepUpApprovals::kDiscountGrantLifetime) : std::nullopt;
    // A tap is enough only for a member who needs no PIN. Where one is needed, a grant proven in
    // another way is refused although it has been redeemed by now.
    return proof && (!approverNeedsPin(*member) || *proof == StepUpApprovals::Proof::pin);
}

void checkManualDiscount(
    AppDatabase& database, const StoreRow& store, const SaleDraft& draft, int64_t nowMs, StepUpApprovals* approvals)
{
    // The code's share counts only when the draft names a code. A discount of 1500 with a code
    // share of 500 leaves 1000 as manual; without a code id the whole 1500 is manual and has to
    // pass the policy.
    const int64_t codeDiscount = draft.promotionCodeId ? draft.codeDiscountMinor : 0;
    const int64_t manual = draft.discountMinor - codeDiscount;
    if (manual < 1)
        return;
    const DiscountPolicy policy = memberDiscountPolicy(database, draft.cashierId);
    // The orders are counted only for a policy with a daily maximum; otherwise the count can't
    // matter and the query is spared.
    const int64_t usedToday = policy.maxPerDay ? discountedSalesOfStoreDay(database, store, nowMs, draft.cashierId) : 0;
    if (tarlex::checkDiscount(manual, policy, draft.subtotalMinor, usedToday).ok())
        return;
    // Beyond the cashier's own rule only an owner approves, as the approval sheet offers.
    if (!approvedByOwner(database, draft.discountApprovedByUserId, approvals))
        throw OrderException(QStringLiteral("discountNotApproved"));
}

// Compares the customer's balance plus the new debt with the limit. It has to run before
// bookSaleDebt writes this sale's entry, or the same debt would be counted twice.
void checkCreditLimit(AppDatabase& database, const StoreRow& store, const SaleDraft& draft)
{
    // A sale without debt or without a customer leaves the ledger alone, so there is nothing to
    // compare.
    if (draft.debtMinor < 1 || !draft.customerId)
        return;
    const std::vector<CustomerRow> customers = selectRows(database.db(), database.customers(),
        QStringLiteral("WHERE \"id\" = ? AND \"deleted_at\" IS NULL LIMIT 1"), { *draft.customerId });
    // The query leaves out deleted customers, so a draft that still names one ends here too.
    if (customers.empty())
        throw StateError(QStringLiteral("Unbekannter Kunde ") + *draft.customerId);
    const CustomerRow& customer = customers.front();
    // A limit of 0 is no limit; a limit or a sale in another currency than the store's is not
    // compared.
    if (customer.creditLimitMinor < 1)
        return;
    // A limit without a currency is read as one in the store's currency.
    const QString base = store.primaryCurrencyCode;
    if ((customer.creditLimitCurrency && *customer.creditLimitCurrency != base) || draft.currencyCode != base)
        return;
    // Charges are stored positive and payments negative, so the plain sum is what the customer
    // owes. Entries in other currencies are left out, not converted.
    const int64_t balance = singleInteger(database.db(),
        QStringLiteral("SELECT COALESCE(tarlex_sum(\"amount_minor\"), 0) FROM \"customer_ledger_entries\" "
                       "WHERE \"customer_id\" = ? AND \"currency_code\" = ?"),
        { customer.id, base });
    // In 128 bits: a balance read from rows beyond what the program writes stands at the end of
    // the 64-bit range.
    if (Int128(balance) + draft.debtMinor <= customer.creditLimitMinor)
        return;
    // Reached only when the limit is exceeded. With a limit of 10000 and a balance of 8000, a debt
    // of 2000 still passes for everyone, while 2001 needs an active owner or manager as cashier.
    const std::optional<MemberRow> cashier = activeMember(database, draft.cashierId);
    if (!cashier || (cashier->roleKey != QStringLiteral("OWNER") && cashier->roleKey != QStringLiteral("MANAGER")))
        throw OrderException(QStringLiteral("creditLimitExceeded"));
}

} // namespace

DiscountPolicy memberDiscountPolicy(AppDatabase& database, const QString& userId)
{
    const std::optional<MemberRow> member = activeMember(database, userId);
    if (!member)
        return DiscountPolicy { .allowed = false, .maxPercentBp = 0, .maxPerDay = 0 };
    return effectiveDiscountPolicy(member->roleKey, member->discountPolicy);
}

int64_t discountedSalesOfStoreDay(AppDatabase& database, const StoreRow& store, int64_t nowMs, const QString& userId)
{
    return discountedSalesOfStoreDay(database, ZoneSetting(store.timezone), nowMs, userId);
}

// The day is a calendar day in the given zone, from its start up to but not including its end, so
// a sale at midnight belongs to one day only.
int64_t discountedSalesOfStoreDay(AppDatabase& database, const ZoneSetting& zone, int64_t nowMs, const QString& userId)
{
    const QString day = storeDayKey(nowMs, zone);
    const int64_t start = startOfStoreDayMs(day, zone);
    const int64_t end = endOfStoreDayMs(day, zone);
    // A sale with nothing but a coupon has equal discounts and isn't counted. A bill opened at
    // 23:50 and settled at 00:10 counts for the new day, because the settling time goes before the
    // creation time.
    return singleInteger(database.db(),
        QStringLiteral(
            "SELECT COUNT(*) FROM \"orders\" WHERE \"cashier_id\" = ? AND \"created_at\" >= ? "
            "AND \"created_at\" < ? AND \"discount_minor\" > \"code_discount_minor\" "
            "AND \"voided_at\" IS NULL AND \"payment_status_key\" <> 'open' "
            "AND COALESCE(\"settled_at\", \"created_at\") >= ? AND COALESCE(\"settled_at\", \"created_at\") < ?"),
        { userId, start - kCreationLookbackMs, end, start, end });
}

// The discount comes first, so a draft that breaks both rules is refused with
// "discountNotApproved".
void checkSaleApprovals(
    AppDatabase& database, const StoreRow& store, const SaleDraft& draft, int64_t nowMs, StepUpApprovals* approvals)
{
    checkManualDiscount(database, store, draft, nowMs, approvals);
    checkCreditLimit(database, store, draft);
}

// An id without a shift row changes nothing: the clock's time is returned as it is.
QDateTime stampInShift(AppDatabase& database, const QDateTime& now, const std::optional<QString>& shiftId)
{
    if (!shiftId)
        return now;
    const std::vector<ShiftRow> shift
        = selectRows(database.db(), database.cashierShifts(), QStringLiteral("WHERE \"id\" = ? LIMIT 1"), { *shiftId });
    return shift.empty() ? now : std::max(now, shift.front().openedAt);
}

QDateTime saleStamp(AppDatabase& database, const QDateTime& now, const QString& storeId,
    const std::optional<QString>& shiftId, const std::optional<QString>& deviceId)
{
    QDateTime stamp = stampInShift(database, now, shiftId);
    // The device's own newest order (perf_orders_device_created), so that the orders other
    // devices pulled in with their own clocks neither move this device's stamps nor are walked.
    const std::vector<ResultRow> last = database.db().select(
        QStringLiteral("SELECT \"created_at\" FROM \"orders\" WHERE \"store_id\" = ? AND \"origin_device_id\" IS ? "
                       "ORDER BY \"created_at\" DESC LIMIT 1"),
        { storeId, deviceId ? SqlValue(*deviceId) : SqlValue() });
    // The device's first order in the store has nothing to follow. Later ones may share a stamp
    // but never go back: with the last order at 12:05 and the clock at 12:00, the new one gets
    // 12:05.
    if (!last.empty()) {
        if (const int64_t* at = std::get_if<int64_t>(&last.front().values().at(0)))
            stamp = std::max(stamp, QDateTime::fromMSecsSinceEpoch(*at, QTimeZone::utc()));
    }
    return stamp;
}

// Recomputes the sale from its lines and throws at the first figure that differs. The sums use
// checked additions, so an overflow can't wrap round into a figure that happens to match.
void requireTotalsOfLines(const std::vector<BookedLine>& lines, const BookedAmounts& amounts, bool taxInclusive)
{
    const auto refuse = [](const char* name, int64_t value, int64_t expected) {
        throw ArgumentError(QString::fromLatin1(name), QString::number(value),
            QStringLiteral("passt nicht zu den Zeilen (erwartet ") + QString::number(expected) + QLatin1Char(')'));
    };
    int64_t gross = 0;
    int64_t lineDiscounts = 0;
    int64_t lineTaxes = 0;
    for (const BookedLine& booked : lines) {
        CartLine line;
        line.unitPriceMinor = booked.unitPriceMinor;
        // Thousandths become the cart's own quantity, 1500 being 1.5, so that lineGross rounds
        // here just as it does for the cart.
        line.quantity = static_cast<double>(booked.quantityMilli) / 1000.0;
        const int64_t lineAmount = lineGross(line);
        gross = checkedAdd(gross, lineAmount);
        // A line's discount counts up to the line's own amount: 500 on a line of 300 adds 300 to
        // the least discount.
        lineDiscounts = checkedAdd(lineDiscounts, std::min(booked.discountMinor, lineAmount));
        lineTaxes = checkedAdd(lineTaxes, booked.taxMinor);
    }
    if (amounts.subtotalMinor != gross)
        refuse("subtotalMinor", amounts.subtotalMinor, gross);
    // This is a lower bound and not an equality, because a discount on the whole sale comes on top
    // of the line and code discounts.
    const int64_t leastDiscount = checkedAdd(lineDiscounts, amounts.codeDiscountMinor);
    if (amounts.discountMinor < leastDiscount)
        refuse("discountMinor", amounts.discountMinor, leastDiscount);
    if (amounts.discountMinor > gross)
        refuse("discountMinor", amounts.discountMinor, gross);
    const int64_t tax = checkedAdd(lineTaxes, amounts.serviceTaxMinor);
    if (amounts.taxMinor != tax)
        refuse("taxMinor", amounts.taxMinor, tax);
    // With a gross of 10000, a discount of 1000, a fee of 500 and a tax of 1805, the total is 9500
    // when prices include tax and 11305 when they are net.
    int64_t total = checkedAdd(gross - amounts.discountMinor, amounts.serviceFeeMinor);
    if (!taxInclusive)
        total = checkedAdd(total, tax);
    if (amounts.totalMinor != total)
        refuse("totalMinor", amounts.totalMinor, total);
}

void requireKnownProducts(Database& db, const std::vector<SaleLineDraft>& lines, const QString& storeId)
{
    // A product sold on several lines is looked up and reported once. Lines without a product id
    // are skipped.
    std::set<QString> wanted;
    for (const SaleLineDraft& line : lines) {
        if (line.productId)
            wanted.insert(*line.productId);
    }
    if (wanted.empty())
        return;
    const std::vector<SqlValue> ids(wanted.begin(), wanted.end());
    std::set<QString> found;
    // By id alone: with the store in the condition SQLite may walk the store's whole catalogue
    // through a store index instead of looking the few ids up.
    for (const std::vector<SqlValue>& slice : chunked(ids)) {
        for (const ResultRow& row :
            db.select(QStringLiteral("SELECT \"id\", \"store_id\" FROM \"products\" WHERE \"id\" IN ")
                    + sqlPlaceholders(slice.size()),
                slice)) {
            // A product of another store is read but not taken as found, so it is reported like
            // one that doesn't exist.
            if (row.values().at(1) == SqlValue(storeId))
                found.insert(std::get<QString>(row.values().front()));
        }
    }
    std::vector<QString> missing;
    // set_difference needs both ranges sorted in the same order, which the two sets provide.
    std::set_difference(wanted.begin(), wanted.end(), found.begin(), found.end(), std::back_inserter(missing));
    if (!missing.empty())
        throw UnknownProductsException(std::move(missing));
}

OrderItemsCompanion orderItemOf(const SaleLineDraft& line, const QString& orderId, int64_t sortOrder)
{
    OrderItemsCompanion item
        = OrderItemsCompanion::insert(line.id, orderId, line.quantityMilli, line.unitPriceMinor, line.subtotalMinor);
    item.productId = line.productId;
    item.variantId = std::optional<QString>();
    item.lotId = std::optional<QString>();
    item.productNameI18n = line.productNameI18n;
    item.discountMinor = line.discountMinor;
    item.discountBp = 0;
    item.taxMinor = line.taxMinor;
    item.taxBp = line.taxBp;
    item.costMinorSnapshot = line.costMinor;
    item.sortOrder = sortOrder;
    item.packQty = line.packQty;
    // A quantity below 2 is stored as it came, but its pack name and label are dropped.
    const bool pack = line.packQty >= 2;
    item.packNameKey = pack ? line.packNameKey : std::nullopt;
    item.packLabel = pack ? line.packLabel : std::nullopt;
    item.promotionId = line.promotionId;
    item.promoDiscountMinor = line.promoDiscountMinor;
    return item;
}

OrderPaymentsCompanion orderPaymentOf(const SalePaymentDraft& payment, const QString& id, const QString& orderId)
{
    OrderPaymentsCompanion row
        = OrderPaymentsCompanion::insert(id, orderId, payment.methodKey, payment.currencyCode, payment.amountMinor);
    row.tenderedMinor = payment.tenderedMinor;
    row.changeMinor = payment.changeMinor;
    row.changeCurrencyCode = payment.changeCurrencyCode;
    row.rateMicros = payment.rateMicros;
    row.reference = std::optional<QString>();
    return row;
}

// The amount is written as given, and a positive one raises the balance. Entry and outbox mark
// carry the same time, and both belong in the booking's transaction so that neither is kept
// without the other.
void bookSaleDebt(RepoContext& context, const SaleDebt& debt, const QDateTime& at)
{
    AppDatabase& app = context.app();
    const QString id = newId(context.clock());
    CustomerLedgerEntriesCompanion row = CustomerLedgerEntriesCompanion::insert(
        id, debt.storeId, debt.customerId, QStringLiteral("CHARGE"), debt.currencyCode, debt.amountMinor, at);
    row.rateMicros = debt.rateMicros;
    row.methodKey = std::optional<QString>();
    row.refType = std::optional<QString>(QStringLiteral("order"));
    row.refId = std::optional<QString>(debt.orderId);
    row.userId = debt.cashierId;
    row.note = std::optional<QString>();
    insert(app.db(), app.customerLedgerEntries(), row);
    context.mark(SyncKind::customerLedgerEntries, id, at);
}

} // namespace tarlex
