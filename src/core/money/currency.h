#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex {

// A currency: its three-letter code, the digits of its minor unit (one major unit is
// 10^minorUnits minor units), the cash rounding step in minor units (1 = none) and its
// own symbol.
struct Currency {
    QString code;
    int minorUnits = 0;
    int64_t roundingStepMinor = 1;
    QString symbol;

    friend bool operator==(const Currency&, const Currency&) = default;
    // "Currency(IQD, 0, 250)"
    QString toString() const;
};

size_t qHash(const Currency& currency, size_t seed = 0) noexcept;

// The built-in currencies, in their fixed order (IQD, USD, EUR, TRY, AED, SAR, JOD, EGP).
const std::vector<Currency>& builtInCurrencies();

// The built-in currency of the code, else one registered at run time, else nothing.
// Codes are compared exactly (case-sensitive).
std::optional<Currency> tryGetCurrency(const QString& code);

// As tryGetCurrency; an unknown code raises ArgumentError("code", code,
// "Unbekannte Waehrung: <code>").
Currency getCurrency(const QString& code);

// Every currency the program knows now: the built-in ones in their order, then the registered
// ones by code.
std::vector<Currency> knownCurrencies();

// Registers a store currency for the life of the process, replacing an earlier
// registration of its code. Built-in currencies can never be redefined: registering one
// of their codes does nothing.
void registerCurrency(const Currency& currency);

// The most minor digits a currency read from a stored or synced row may have: ten to that
// power times an amount of input size stays far inside int64.
inline constexpr int kMaxRowCurrencyMinorUnits = 4;

// Registers a currency read from a currency row (a store's own, often pulled from the cloud
// service) unless the table or the registry knows its code already; a row with fewer than 0 or
// more than 4 minor digits is not registered, so its code stays unknown and counts two digits
// wherever unknown codes do. True when it was registered.
bool registerRowCurrency(const Currency& currency);

// How a cash amount is brought to a multiple of the cash step. The order matters to the
// payment rules.
enum class CashRoundingMode { up, down, nearest };

// "up", "down", "nearest": the stored form.
QString cashRoundingModeName(CashRoundingMode mode);
// "CashRoundingMode.up"
QString toString(CashRoundingMode mode);
// The mode whose name equals the text exactly; any other (or absent) text gives fallback.
CashRoundingMode cashRoundingModeOf(
    const std::optional<QString>& text, CashRoundingMode fallback = CashRoundingMode::up);

// One exchange rate: one unit of the base currency is rateMicros / 1,000,000 units of the
// quote currency. A missing rate is no RateContext at all.
struct RateContext {
    QString baseCode;
    QString quoteCode;
    int64_t rateMicros = 0;

    friend bool operator==(const RateContext&, const RateContext&) = default;
};

// One stored price of a product in one currency.
struct StoredPrice {
    QString currencyCode;
    int64_t amountMinor = 0;
    std::optional<int64_t> costMinor;

    friend bool operator==(const StoredPrice&, const StoredPrice&) = default;
};

// A product's price chosen for a wanted currency.
struct ResolvedPrice {
    int64_t amountMinor = 0;
    int64_t costMinor = 0; // 0 when unknown
    QString sourceCurrency;
    bool converted = false;

    friend bool operator==(const ResolvedPrice&, const ResolvedPrice&) = default;
};

} // namespace tarlex
