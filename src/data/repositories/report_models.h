#pragma once

// The records the sales reports read and show: a sold order with the columns the figures read,
// its lines and payments and the names of its lines (as ReportRepository hands them over),
// and the payment shares and taxes per rate that a report shows.

#include "core/i18n_field.h"

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tarlex {

// A line of a sold order with the columns the report figures read.
struct SoldLineFacts {
    std::optional<QString> productId;
    int64_t quantityMilli = 0;
    int64_t subtotalMinor = 0;
    std::optional<int64_t> costMinorSnapshot;
    int64_t taxMinor = 0;
    int64_t taxBp = 0;
    int64_t packQty = 1;
    int64_t promoDiscountMinor = 0;
};

struct SoldPaymentFacts {
    QString methodKey;
    QString currencyCode;
    int64_t amountMinor = 0;
    int64_t changeMinor = 0;
    std::optional<QString> changeCurrencyCode;
};

// A sold order with the columns the report figures read, its lines in their order and its
// payments. The product names are read only when asked for (SoldNames), since a figure
// needs the name of a product's first line alone.
struct SoldOrderFacts {
    int64_t soldAtMs = 0; // the sale time (soldAt)
    std::optional<QDateTime> voidedAt;
    QString currencyCode;
    int64_t totalMinor = 0;
    int64_t subtotalMinor = 0;
    int64_t discountMinor = 0;
    int64_t taxMinor = 0;
    int64_t taxBp = 0;
    int64_t serviceFeeMinor = 0;
    int64_t serviceTaxBp = 0;
    int64_t serviceTaxMinor = 0;
    int64_t codeDiscountMinor = 0;
    std::optional<QString> promotionCodeId;
    std::optional<QString> couponCode;
    std::vector<SoldLineFacts> lines;
    std::vector<SoldPaymentFacts> payments;
};

// The stored product name of a line of the order being visited, by its index.
class SoldNames {
public:
    virtual ~SoldNames() = default;
    virtual LocalizedText nameOf(size_t line) const = 0;
    // The name's text as the line stores it, where the names come from the database.
    virtual std::optional<QString> storedText(size_t line) const
    {
        (void)line;
        return std::nullopt;
    }
};

using SoldOrderVisitor = std::function<void(const SoldOrderFacts&, const SoldNames&)>;

} // namespace tarlex

namespace tarlex::reports {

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

struct TaxCollected {
    std::vector<TaxRateTotal> byRate; // rates ascending
    int64_t totalMinor = 0; // the orders' own tax, which the rates may not add up to
};

} // namespace tarlex::reports
