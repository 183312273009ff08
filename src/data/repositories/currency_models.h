#pragma once

// The records of the store's currencies beyond their rows: a store currency with its currency,
// what still uses a currency, and the refusal to switch off a currency in use.

#include "core/errors.h"
#include "data/repositories/store_models.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tarlex {

struct StoreCurrencyInfo {
    StoreCurrencyRow storeCurrency;
    std::optional<CurrencyRow> currency; // none when the store names a code without a row

    friend bool operator==(const StoreCurrencyInfo&, const StoreCurrencyInfo&) = default;
};

struct CurrencyUsage {
    int64_t products = 0; // active, live products priced in the currency
    int64_t creditLimits = 0; // live customers with a credit limit above 0 in it
    int64_t openBalances = 0; // customers whose ledger in it does not sum to 0

    friend bool operator==(const CurrencyUsage&, const CurrencyUsage&) = default;
    // "CurrencyUsage(products: 1, creditLimits: 0, openBalances: 0)"
    QString toString() const;
};

class CurrencyInUseException : public TarlexError {
public:
    CurrencyInUseException(QString code, CurrencyUsage usage);
    const QString& code() const noexcept { return m_code; }
    const CurrencyUsage& usage() const noexcept { return m_usage; }

private:
    QString m_code;
    CurrencyUsage m_usage;
};

} // namespace tarlex
