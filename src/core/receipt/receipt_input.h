#pragma once

#include "core/i18n_field.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tarlex {

// What the callers load from the order, store, member, customer and terminal rows to build
// a receipt. Money is in minor units of the currency named beside it, rates of tax and
// service in basis points, exchange rates in millionths.

struct ReceiptStoreInput {
    QString name;
    std::optional<QString> phone;
    std::optional<QString> address;
    std::optional<QString> vatNumber;
    QString timezone;
    int paperMm = 80;
    std::optional<LocalizedText> headerI18n;
    std::optional<LocalizedText> footerI18n;
};

struct ReceiptOrderInput {
    QString invoiceNumber;
    QString createdAtIso; // UTC, ISO-8601
    QString currencyCode;
    int64_t subtotalMinor = 0;
    int64_t discountMinor = 0;
    int64_t taxMinor = 0;
    int64_t taxBp = 0;
    int64_t totalMinor = 0;
    int64_t roundingMinor = 0;
    std::optional<QString> secondaryCurrencyCode;
    std::optional<int64_t> secondaryTotalMinor;
    std::optional<int64_t> rateMicros;
    std::optional<QString> voidedAtIso;
    std::optional<QString> voidReason;
    std::optional<QString> receiptNotes;
    QString paymentStatusKey;
    std::optional<QString> vatNumber; // frozen into the order when it was booked
    int64_t serviceFeeBp = 0;
    int64_t serviceFeeMinor = 0;
    int64_t serviceTaxBp = 0;
    int64_t serviceTaxMinor = 0;
    std::optional<nlohmann::ordered_json> fulfillment; // as Fulfillment::toJson wrote it
    std::optional<QString> couponCode;
    std::optional<int64_t> codeDiscountMinor;
};

struct ReceiptItemInput {
    LocalizedText nameI18n;
    double quantity = 0; // stored thousandths / 1000
    int64_t unitPriceMinor = 0;
    int64_t subtotalMinor = 0; // after the line's own discounts
    int64_t discountMinor = 0;
    int64_t sortOrder = 0;
    std::optional<int64_t> taxBp;
    std::optional<int64_t> taxMinor;
    std::optional<QString> priceCurrency; // the product's foreign price currency
    std::optional<int64_t> packQty;
    std::optional<QString> packNameKey;
    std::optional<QString> packLabel;
    int64_t promoDiscountMinor = 0;
    std::optional<QString> unitKey;
    std::optional<QString> unitName;
};

struct ReceiptPaymentInput {
    QString methodKey; // "cash", "card", "debt", ...
    QString currencyCode;
    int64_t amountMinor = 0;
    int64_t tenderedMinor = 0; // carried along, not read
    int64_t changeMinor = 0;
    std::optional<QString> changeCurrencyCode;
    std::optional<int64_t> rateMicros;
};

struct ReceiptCashierInput {
    QString name;
};

struct ReceiptCustomer {
    QString name;

    bool operator==(const ReceiptCustomer&) const = default;
};

// Minor-unit digits of a currency code.
using MinorDigitsOf = std::function<int(const QString& currencyCode)>;

struct BuildReceiptInput {
    QString locale;
    bool copy = false;
    bool demo = false;
    ReceiptStoreInput store;
    ReceiptOrderInput order;
    std::vector<ReceiptItemInput> items;
    std::vector<ReceiptPaymentInput> payments;
    MinorDigitsOf minorDigitsOf;
    std::optional<ReceiptCashierInput> cashier;
    std::optional<QString> terminalName;
    std::optional<ReceiptCustomer> customer;
};

} // namespace tarlex
