#pragma once

// The store context of the customer and expense screens, and what the customer detail
// screen shows of one customer, built from rows the providers hand in.

#include "core/money/currency.h"
#include "data/customers/debt_book.h"
#include "data/repositories/currency_repository.h"
#include "data/repositories/store_repository.h"

#include <QHash>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace tarlex {

struct CustomersEnv {
    StoreRow store;
    std::vector<QString> currencies; // the primary first, then the store's others in its order
    std::vector<QString> pricedCurrencies; // codes the store has product prices in
    std::map<QString, LocalizedText> currencyNames; // of the store currencies with a row
    std::optional<RateContext> rate; // first other currency -> primary, when a rate is set

    const QString& timeZone() const { return store.timezone; }
    const QString& primaryCode() const { return store.primaryCurrencyCode; }
    // The localized name for the language, else the code.
    QString currencyLabel(const QString& code, const QString& languageCode) const;
    // Where one customer's debt can be booked or shown: the primary currency; each other
    // store currency that has prices, a balance or is the limit currency; every other
    // currency with a balance, in the order of the balances; the limit currency.
    std::vector<QString> debtCurrencies(
        const Balances& balances = {}, const std::optional<QString>& limitCurrency = std::nullopt) const;

    friend bool operator==(const CustomersEnv&, const CustomersEnv&) = default;
};

// Without a store there is no environment. A rate row of 0 is no rate.
std::optional<CustomersEnv> buildCustomersEnv(const std::optional<StoreRow>& store,
    const std::vector<StoreCurrencyInfo>& currencies, const std::optional<ExchangeRateRow>& rate,
    std::vector<QString> pricedCurrencies);

struct CustomerDetailData {
    CustomersEnv env;
    CustomerRow customer;
    OrderedBalances balances; // non-zero, in display order
    AgingBuckets aging; // open charges in the primary currency
    std::optional<CreditCheck> credit;
    CustomerStanding standing = CustomerStanding::settled;
    QHash<QString, QString> memberNames; // user id -> name, inactive members included

    int64_t openIn(const QString& currencyCode) const;
    friend bool operator==(const CustomerDetailData&, const CustomerDetailData&) = default;
};

// None for a missing or deleted customer. `openCharges` are the customer's prepared open
// charges in the primary currency.
std::optional<CustomerDetailData> buildCustomerDetail(const CustomersEnv& env,
    const std::optional<CustomerWithBalance>& customer, const std::vector<LedgerEntry>& openCharges, int64_t nowMs,
    QHash<QString, QString> memberNames);

// Status id -> row; none gives an empty map.
std::map<QString, CustomerStatusRow> statusesById(const std::optional<std::vector<CustomerStatusRow>>& statuses);

} // namespace tarlex
