#include "data/repositories/report_repository.h"
#include "data/repositories/repo_support.h"

#include "data/db/converters.h"
#include "data/db/table_access.h"
#include "data/repositories/order_loader.h"

#include <QSet>

#include <algorithm>
#include <deque>

namespace tarlex {

namespace {

int64_t integerAt(const std::vector<ResultRow>& rows)
{
    const auto* value = std::get_if<int64_t>(&rows.at(0).values().at(0));
    return value ? *value : 0;
}

std::optional<QString> optionalText(const Statement& s, int column)
{
    if (s.isNull(column))
        return std::nullopt;
    return s.text(column);
}

// The few distinct texts of a column (currency codes, method keys) made once each.
class RepeatedTexts {
public:
    const QString& of(const Statement& s, int column)
    {
        QString text = s.text(column);
        for (const QString& known : m_known) {
            if (known == text)
                return known;
        }
        m_known.push_back(std::move(text));
        return m_known.back();
    }

private:
    std::deque<QString> m_known;
};

// The names of the lines of the order being visited, decoded only when asked for.
class StoredNames final : public SoldNames {
public:
    std::vector<QString> texts;

    LocalizedText nameOf(size_t line) const override { return I18nConverter::fromSql(texts.at(line)); }
    std::optional<QString> storedText(size_t line) const override { return texts.at(line); }
};

// The sold orders of the range (those of salesInRange) in sale order, ties by row; each of
// the three reads walks them in that same order, so that lines and payments arrive grouped
// by order, in the order the order loader gives them. The unary plus keeps the planner off
// the index of voided orders: nearly every order is not voided, and that index would read
// them all and sort them, where the sale-time index reads the range alone, in order.
#define TARLEX_SOLD_ORDERS                                                                                             \
    " WHERE COALESCE(o.\"settled_at\", o.\"created_at\") >= ?1 AND COALESCE(o.\"settled_at\", o.\"created_at\") < ?2"  \
    " AND o.\"payment_status_key\" <> 'open' AND +o.\"voided_at\" IS NULL"                                             \
    " ORDER BY COALESCE(o.\"settled_at\", o.\"created_at\") ASC, o.rowid ASC"

const char* const kSoldOrdersSql
    = "SELECT o.rowid, COALESCE(o.\"settled_at\", o.\"created_at\"), o.\"currency_code\", o.\"total_minor\","
      " o.\"subtotal_minor\", o.\"discount_minor\", o.\"tax_minor\", o.\"tax_bp\", o.\"service_fee_minor\","
      " o.\"service_tax_bp\", o.\"service_tax_minor\", o.\"code_discount_minor\", o.\"promotion_code_id\","
      " o.\"coupon_code\", o.\"voided_at\" FROM \"orders\" AS o" TARLEX_SOLD_ORDERS;
// CROSS JOIN keeps the orders outside, so that the lines come by sale time from the index;
// the lines of one order come by row, as the index on their order gives them without a sort,
// and are put in their sort order per order (visitSalesInRange).
const char* const kSoldLinesSql
    = "SELECT o.rowid, i.\"product_id\", i.\"product_name_i18n\", i.\"quantity_milli\", i.\"subtotal_minor\","
      " i.\"cost_minor_snapshot\", i.\"tax_minor\", i.\"tax_bp\", i.\"pack_qty\", i.\"promo_discount_minor\","
      " i.\"sort_order\""
      " FROM \"orders\" AS o CROSS JOIN \"order_items\" AS i ON i.\"order_id\" = o.\"id\"" TARLEX_SOLD_ORDERS
      ", i.rowid ASC";
const char* const kSoldPaymentsSql
    = "SELECT o.rowid, p.\"method_key\", p.\"currency_code\", p.\"amount_minor\", p.\"change_minor\","
      " p.\"change_currency_code\""
      " FROM \"orders\" AS o CROSS JOIN \"order_payments\" AS p ON p.\"order_id\" = o.\"id\"" TARLEX_SOLD_ORDERS
      ", p.rowid ASC";
#undef TARLEX_SOLD_ORDERS

// The lines of one order (and their names), which came by row, in their sort order, rows of
// the same sort order keeping theirs.
void bySortOrder(std::vector<SoldLineFacts>& lines, std::vector<QString>& names, const std::vector<int64_t>& sortOrders)
{
    std::vector<size_t> by(lines.size());
    for (size_t i = 0; i < by.size(); ++i)
        by[i] = i;
    std::stable_sort(by.begin(), by.end(), [&sortOrders](size_t a, size_t b) { return sortOrders[a] < sortOrders[b]; });
    std::vector<SoldLineFacts> sortedLines;
    std::vector<QString> sortedNames;
    for (const size_t i : by) {
        sortedLines.push_back(std::move(lines[i]));
        sortedNames.push_back(std::move(names[i]));
    }
    lines = std::move(sortedLines);
    names = std::move(sortedNames);
}

} // namespace

std::vector<QString> soldRangeStatements()
{
    return { QString::fromUtf8(kSoldOrdersSql), QString::fromUtf8(kSoldLinesSql), QString::fromUtf8(kSoldPaymentsSql) };
}

void visitSalesInRange(Database& db, int64_t fromMs, int64_t toMs, const SoldOrderVisitor& visit)
{
    static const QString ordersSql = QString::fromUtf8(kSoldOrdersSql);
    static const QString linesSql = QString::fromUtf8(kSoldLinesSql);
    static const QString paymentsSql = QString::fromUtf8(kSoldPaymentsSql);
    Statement orders = db.prepare(ordersSql);
    orders.bind(1, fromMs).bind(2, toMs);
    // The first step opens the read that the other two join while it is under way, so
    // that all three see the same committed state.
    if (!orders.step())
        return;
    Statement lines = db.prepare(linesSql);
    lines.bind(1, fromMs).bind(2, toMs);
    Statement payments = db.prepare(paymentsSql);
    payments.bind(1, fromMs).bind(2, toMs);
    bool lineAhead = lines.step();
    bool paymentAhead = payments.step();

    RepeatedTexts currencies;
    RepeatedTexts methods;
    SoldOrderFacts order;
    StoredNames names;
    std::vector<int64_t> sortOrders;
    do {
        const int64_t row = orders.integer(0);
        order.soldAtMs = orders.integer(1);
        order.currencyCode = currencies.of(orders, 2);
        order.totalMinor = orders.integer(3);
        order.subtotalMinor = orders.integer(4);
        order.discountMinor = orders.integer(5);
        order.taxMinor = orders.integer(6);
        order.taxBp = orders.integer(7);
        order.serviceFeeMinor = orders.integer(8);
        order.serviceTaxBp = orders.integer(9);
        order.serviceTaxMinor = orders.integer(10);
        order.codeDiscountMinor = orders.integer(11);
        order.promotionCodeId = optionalText(orders, 12);
        order.couponCode = optionalText(orders, 13);
        order.voidedAt = orders.isNull(14) ? std::nullopt
                                           : std::optional<QDateTime>(UtcMillisConverter::fromSql(orders.integer(14)));
        order.lines.clear();
        names.texts.clear();
        sortOrders.clear();
        for (; lineAhead && lines.integer(0) == row; lineAhead = lines.step()) {
            sortOrders.push_back(lines.integer(10));
            SoldLineFacts& line = order.lines.emplace_back();
            line.productId = optionalText(lines, 1);
            names.texts.push_back(lines.text(2));
            line.quantityMilli = lines.integer(3);
            line.subtotalMinor = lines.integer(4);
            line.costMinorSnapshot = lines.isNull(5) ? std::nullopt : std::optional<int64_t>(lines.integer(5));
            line.taxMinor = lines.integer(6);
            line.taxBp = lines.integer(7);
            line.packQty = lines.integer(8);
            line.promoDiscountMinor = lines.integer(9);
        }
        if (!std::is_sorted(sortOrders.begin(), sortOrders.end()))
            bySortOrder(order.lines, names.texts, sortOrders);
        order.payments.clear();
        for (; paymentAhead && payments.integer(0) == row; paymentAhead = payments.step()) {
            SoldPaymentFacts& payment = order.payments.emplace_back();
            payment.methodKey = methods.of(payments, 1);
            payment.currencyCode = currencies.of(payments, 2);
            payment.amountMinor = payments.integer(3);
            payment.changeMinor = payments.integer(4);
            payment.changeCurrencyCode
                = payments.isNull(5) ? std::nullopt : std::optional<QString>(currencies.of(payments, 5));
        }
        visit(order, names);
    } while (orders.step());
}

QHash<QString, CouponUsageCode> couponCodesIn(Database& db, const std::vector<QString>& codeIds)
{
    QHash<QString, CouponUsageCode> out;
    std::vector<QString> ids;
    QSet<QString> seen;
    for (const QString& id : codeIds) {
        if (!seen.contains(id)) {
            seen.insert(id);
            ids.push_back(id);
        }
    }
    if (ids.empty())
        return out;
    const PromotionCodesTable promotionCodes;
    const PromotionsTable promotions;
    for (const std::vector<QString>& slice : chunked(ids)) {
        const std::vector<SqlValue> args(slice.begin(), slice.end());
        const auto codes
            = selectRows(db, promotionCodes, QStringLiteral("WHERE \"id\" IN ") + sqlPlaceholders(slice.size()), args);
        for (const PromotionCodeRow& code : codes) {
            const auto promotion = selectRows(db, promotions, QStringLiteral("WHERE \"id\" = ?"), { code.promotionId });
            CouponUsageCode usage;
            usage.singleUse = code.singleUse;
            usage.usedCount = couponUsedCount(db, code);
            usage.usageLimit = promotion.empty() ? std::nullopt : promotion.front().usageLimit;
            out.insert(code.id, usage);
        }
    }
    return out;
}

int64_t couponUsedCount(Database& db, const PromotionCodeRow& code)
{
    // The codes that share the count, with their stored counts summed in SQL.
    static const QString codesOfPromotion
        = QStringLiteral("SELECT COALESCE(SUM(\"used_count\"), 0) FROM \"promotion_codes\" WHERE \"promotion_id\" = ?");
    static const QString ordersOfPromotion
        = QStringLiteral("SELECT COUNT(*) FROM \"orders\" WHERE \"voided_at\" IS NULL AND \"promotion_code_id\" IN"
                         " (SELECT \"id\" FROM \"promotion_codes\" WHERE \"promotion_id\" = ?)");
    static const QString ordersOfCode
        = QStringLiteral("SELECT COUNT(*) FROM \"orders\" WHERE \"voided_at\" IS NULL AND \"promotion_code_id\" = ?");
    if (code.singleUse)
        return std::max(code.usedCount, integerAt(db.select(ordersOfCode, { code.id })));
    const int64_t stored = integerAt(db.select(codesOfPromotion, { code.promotionId }));
    return std::max(stored, integerAt(db.select(ordersOfPromotion, { code.promotionId })));
}

ReportRepository::ReportRepository(AppDatabase& database)
    : m_app(database)
{
}

QString ReportRepository::soldAt(const QString& table)
{
    return QStringLiteral("COALESCE(\"%1\".\"settled_at\", \"%1\".\"created_at\")").arg(table);
}

std::vector<OrderDetail> ReportRepository::salesInRange(const QDateTime& from, const QDateTime& to)
{
    static const QString tail
        = QStringLiteral("WHERE %1 >= ? AND %1 < ? AND \"payment_status_key\" <> 'open' AND \"voided_at\" IS NULL"
                         " ORDER BY %1 ASC, \"orders\".rowid ASC")
              .arg(soldAt(QStringLiteral("orders")));
    return loadOrderDetails(m_app, tail, { msOf(from), msOf(to) });
}

TableSet ReportRepository::salesTables() const
{
    return TableSet { m_app.orders().tableName(), m_app.orderItems().tableName(), m_app.orderPayments().tableName() };
}

Watch<std::vector<OrderDetail>> ReportRepository::watchSalesInRange(
    const QDateTime& from, const QDateTime& to, WatchListener<std::vector<OrderDetail>> listener)
{
    return std::make_unique<WatchedQuery<std::vector<OrderDetail>>>(
        m_app.db(), salesTables(), [this, from, to] { return salesInRange(from, to); }, std::move(listener));
}

QHash<QString, CouponUsageCode> ReportRepository::couponCodesFor(const std::vector<QString>& codeIds)
{
    return couponCodesIn(m_app.db(), codeIds);
}

} // namespace tarlex
