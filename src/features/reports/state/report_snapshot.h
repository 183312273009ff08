#pragma once

// Every figure of one report range in the store's primary currency, summed from the sold
// orders of the range one order at a time (ReportTally), so that a year of sales is read
// once, row by row, and never held whole. Orders in another currency are only counted apart.

#include "core/back_office/reports.h"
#include "core/back_office/shift.h"
#include "core/money/currency.h"
#include "core/reports/report_range.h"
#include "core/sale/coupon.h"
#include "data/repositories/order_models.h"
#include "data/repositories/report_models.h"
#include "data/repositories/report_tallies.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace tarlex {
class Database;
}

namespace tarlex::reports {

// Why the profit figures are hidden.
enum class ProfitNote { none, ownerOnly, costNotOnDevice, noCostRecorded };

struct TopRow {
    std::optional<QString> productId; // none for sales without a product
    LocalizedText nameI18n;
    double quantity = 0;
    int64_t revenueMinor = 0;
    std::optional<int64_t> profitMinor; // none while profit is hidden

    friend bool operator==(const TopRow&, const TopRow&) = default;
};

struct ReportSnapshot {
    ReportRange range;
    QString currencyCode;
    std::optional<QString> secondaryCurrencyCode;
    std::optional<RateContext> rate;
    int64_t orderCount = 0;
    int64_t revenueMinor = 0;
    int64_t avgTicketMinor = 0;
    std::optional<ProfitSummary> profit; // present only while profitNote is none
    ProfitNote profitNote = ProfitNote::none;
    std::vector<DayBucket> byDay;
    std::vector<HourBucket> byHour;
    std::vector<PaymentShare> payments;
    std::vector<TopRow> products;
    int64_t otherCurrencyOrders = 0;
    int64_t taxMinor = 0;
    std::vector<TaxRateTotal> taxByRate;
    int64_t serviceMinor = 0;
    int64_t discountMinor = 0;
    int64_t promoDiscountMinor = 0;
    int64_t codeDiscountMinor = 0;
    std::vector<CouponUsageRow> coupons;

    // The revenue in the second currency; none without one or without a rate converting it.
    std::optional<int64_t> revenueSecondaryMinor() const;
    // The first ten product rows.
    std::vector<TopRow> top() const;

    friend bool operator==(const ReportSnapshot&, const ReportSnapshot&) = default;
};

SoldOrder toSoldOrder(const OrderDetail& detail, bool withCost);
ShiftOrder toShiftOrder(const OrderDetail& detail);
std::vector<ShiftPayment> toShiftPayments(const OrderDetail& detail);
TaxCollected taxCollected(const std::vector<OrderDetail>& orders);
// Net cash per currency, then every other method; largest converted amount first, those
// that cannot be converted last.
std::vector<PaymentShare> paymentShares(
    const std::vector<OrderDetail>& orders, const QString& primaryCode, const std::optional<RateContext>& rate);

// What a snapshot is computed for, besides the orders.
struct ReportSettings {
    bool mayReadProfit = false;
    bool costOnDevice = true;
    QString primaryCode {};
    ReportRange range {};
    std::optional<RateContext> rate {};
    std::optional<QString> secondaryCode {};
    std::optional<QString> timeZone {};

    friend bool operator==(const ReportSettings&, const ReportSettings&) = default;
};

// The figures of a snapshot, summed one order at a time in sale order (every currency; the
// primary one is picked out here), or a span at a time from the sales summary.
class ReportTally {
public:
    explicit ReportTally(ReportSettings settings);

    void add(const SoldOrderFacts& order, const SoldNames& names);
    // A span after everything added so far, summed already; its day and hour figures come
    // apart (addSoldTimes).
    void addPart(const SalesPart& part);
    // `orders` valid orders of `currencyCode` sold at `soldAtMs` (all in one store-local
    // quarter hour) totalling these amounts, for the day and hour buckets of a summed span.
    void addSoldTimes(
        int64_t soldAtMs, const QString& currencyCode, int64_t orders, int64_t totalMinor, int64_t taxMinor);
    // The coupon codes of the orders added, in every currency, each once.
    std::vector<QString> codeIds() const { return m_part.codeIds(); }
    ReportSnapshot finish(const QHash<QString, CouponUsageCode>& couponCodes) &&;

private:
    ReportSettings m_settings;
    SalesPart m_part;
    HourTally m_hours;
    DayTally m_days;
};

// The snapshot of the sold orders of [fromMs, toMs), read row by row on `db` (any connection
// to the file, a worker's too) with their coupon codes.
ReportSnapshot readReportSnapshot(Database& db, const ReportSettings& settings, int64_t fromMs, int64_t toMs);

// The facts of a loaded order, for the tally.
SoldOrderFacts soldOrderFacts(const OrderDetail& detail);

struct ReportSnapshotInput {
    bool mayReadProfit = false;
    bool costOnDevice = true;
    QHash<QString, CouponUsageCode> couponCodes {};
    std::vector<OrderDetail> orders {}; // every currency
    QString primaryCode {};
    ReportRange range {};
    std::optional<RateContext> rate {};
    std::optional<QString> secondaryCode {};
    std::optional<QString> timeZone {};
};

ReportSnapshot buildReportSnapshot(const ReportSnapshotInput& input);

} // namespace tarlex::reports
