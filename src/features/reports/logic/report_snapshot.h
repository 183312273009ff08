#pragma once

// Every figure of one report range in the store's primary currency, computed in memory from
// the sold orders of the range. Orders in another currency are only counted apart.

#include "core/back_office/reports.h"
#include "core/back_office/shift.h"
#include "core/money/currency.h"
#include "core/reports/report_range.h"
#include "core/sale/coupon.h"
#include "data/repositories/order_models.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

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

struct PaymentShare {
    QString methodKey;
    QString currencyCode;
    int64_t amountMinor = 0; // in the share's own currency
    std::optional<int64_t> primaryMinor {}; // converted; none when it cannot be
    std::optional<int64_t> percent {}; // whole percent of the converted total

    friend bool operator==(const PaymentShare&, const PaymentShare&) = default;
};

struct TaxRateTotal {
    int64_t taxBp = 0;
    int64_t taxMinor = 0;

    friend bool operator==(const TaxRateTotal&, const TaxRateTotal&) = default;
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

struct TaxCollected {
    std::vector<TaxRateTotal> byRate; // rates ascending
    int64_t totalMinor = 0; // the orders' own tax, which the rates may not add up to
};

SoldOrder toSoldOrder(const OrderDetail& detail, bool withCost);
ShiftOrder toShiftOrder(const OrderDetail& detail);
std::vector<ShiftPayment> toShiftPayments(const OrderDetail& detail);
TaxCollected taxCollected(const std::vector<OrderDetail>& orders);
// Net cash per currency, then every other method; largest converted amount first, those
// that cannot be converted last.
std::vector<PaymentShare> paymentShares(
    const std::vector<OrderDetail>& orders, const QString& primaryCode, const std::optional<RateContext>& rate);
// The amount in another currency along the rate's own pair; none when it cannot be.
std::optional<int64_t> convertReportAmount(
    int64_t amountMinor, const QString& fromCode, const QString& toCode, const std::optional<RateContext>& rate);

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
