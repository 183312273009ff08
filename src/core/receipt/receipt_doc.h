#pragma once

#include "core/catalog/pack.h"
#include "core/i18n_field.h"
#include "core/pos/fulfillment.h"
#include "core/receipt/receipt_input.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex {

// A finished, printer-independent receipt: the print engine and the order detail only
// read it.

struct ReceiptStore {
    QString name;
    std::optional<QString> latinName;
    std::optional<QString> phone;
    std::optional<QString> address;
    std::optional<QString> vatNumber; // only on a receipt with tax

    bool operator==(const ReceiptStore&) const = default;
};

struct ReceiptMeta {
    QString invoiceNumber;
    bool demo = false;
    QString createdAtIso; // UTC; shown in the store's zone
    QString timezone;
    std::optional<QString> cashierName;
    std::optional<QString> terminalName;
    bool copy = false;
    std::optional<QString> voidedAtIso;
    std::optional<QString> voidReason;

    bool operator==(const ReceiptMeta&) const = default;
};

struct ReceiptLineItem {
    LocalizedText nameI18n;
    double quantity = 0;
    int64_t unitPriceMinor = 0;
    int64_t subtotalMinor = 0;
    int64_t discountMinor = 0;
    int64_t promoDiscountMinor = 0; // never negative
    std::optional<Pack> pack;
    std::optional<QString> unitKey;
    std::optional<QString> unitName;

    bool operator==(const ReceiptLineItem&) const = default;
};

enum class ReceiptItemsLayout { columns, stacked };

struct ReceiptSecondaryTotal {
    QString currencyCode;
    int64_t totalMinor = 0;
    int64_t rateMicros = 0;

    bool operator==(const ReceiptSecondaryTotal&) const = default;
};
size_t qHash(const ReceiptSecondaryTotal& total, size_t seed = 0) noexcept;

struct ReceiptService {
    int64_t feeBp = 0;
    int64_t feeMinor = 0;

    bool operator==(const ReceiptService&) const = default;
};

struct ReceiptRounding {
    int64_t deltaMinor = 0; // what cash rounding adds to the total (negative: rounded down)
    int64_t payableMinor = 0; // the amount payable in cash

    bool operator==(const ReceiptRounding&) const = default;
};

struct ReceiptCoupon {
    QString code; // empty when the order kept none
    int64_t discountMinor = 0;

    bool operator==(const ReceiptCoupon&) const = default;
};

struct ReceiptTotals {
    QString currencyCode;
    int64_t subtotalMinor = 0;
    int64_t discountMinor = 0; // without the coupon part
    int64_t totalMinor = 0;
    std::optional<ReceiptSecondaryTotal> secondary;
    std::optional<ReceiptService> service;
    std::optional<ReceiptRounding> rounding;
    std::optional<ReceiptCoupon> coupon;

    bool operator==(const ReceiptTotals&) const = default;
};

struct ReceiptTaxRate {
    int64_t rateBp = 0;
    int64_t netMinor = 0;
    int64_t taxMinor = 0;

    bool operator==(const ReceiptTaxRate&) const = default;
};

struct ReceiptTax {
    bool inclusive = false;
    std::vector<ReceiptTaxRate> rates; // ascending by rate

    bool operator==(const ReceiptTax&) const = default;
};

struct ReceiptPaymentLine {
    QString methodKey;
    QString currencyCode;
    int64_t amountMinor = 0;

    bool operator==(const ReceiptPaymentLine&) const = default;
};

struct ReceiptChange {
    QString currencyCode;
    int64_t amountMinor = 0;

    bool operator==(const ReceiptChange&) const = default;
};

struct ReceiptDue {
    QString currencyCode;
    int64_t amountMinor = 0;

    bool operator==(const ReceiptDue&) const = default;
};

struct ReceiptDoc {
    QString locale;
    ReceiptStore store;
    ReceiptMeta meta;
    std::vector<ReceiptLineItem> lines;
    ReceiptItemsLayout layout = ReceiptItemsLayout::columns;
    ReceiptTotals totals;
    std::optional<ReceiptTax> tax;
    std::vector<ReceiptPaymentLine> payments;
    std::optional<ReceiptChange> change;
    std::optional<ReceiptDue> due;
    std::optional<ReceiptCustomer> customer;
    std::optional<Fulfillment> fulfillment;
    std::vector<QString> footerLines;

    bool operator==(const ReceiptDoc&) const = default;
};

// Text forms for logs.
QString toString(const ReceiptSecondaryTotal& total); // "ReceiptSecondaryTotal(USD, 2000, 1310000000)"
QString toString(const ReceiptTaxRate& rate); // "ReceiptTaxRate(1500 bp: 10000 → 1500)"
QString toString(const ReceiptDue& due); // "ReceiptDue(IQD, 5000)"

} // namespace tarlex
