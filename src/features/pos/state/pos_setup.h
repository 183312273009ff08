#pragma once

// Where and with what the till sells: the store row, the trade's profile, the sale currency,
// the optional second currency with its newest rate, and the device's terminal and device
// ids. Every money figure of the till (totals, tax, service fee, cash rounding, the second
// currency, the cash currencies, credit) is derived from this one value.

#include "core/money/currency.h"
#include "core/profiles/business_profiles.h"
#include "data/db/generated/store_tables.g.h"
#include "features/pos/state/pos_cart.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex::pos {

// How old the exchange rate in force is, in this order.
enum class RateAge { fresh, stale, old };

struct PosSetup {
    StoreRow store;
    // The built-in profile of the store's business type (never null).
    const BusinessProfile* profile = &profileFor(std::nullopt);
    // The sale currency: every cart amount is in its minor units.
    QString currency;
    // The first active non-primary currency of the store, other than the sale currency.
    std::optional<QString> secondary;
    // The newest rate with `secondary` as base and `currency` as quote.
    std::optional<ExchangeRateRow> rate;
    std::optional<QString> terminalId;
    std::optional<QString> deviceId;

    // The store's tax and service-fee settings for cart totals.
    PosTax tax() const;
    // The stored mode; any text but "up", "down" or "nearest" (exactly) reads as up.
    CashRoundingMode cashRoundingMode() const;
    // Sales on credit need both the switch and customers (a debt needs a customer).
    bool creditEnabled() const;
    std::optional<RateContext> rateContext() const;
    // The amount (minor units of `currency`) in minor units of `secondary`; none without a
    // second currency, without a rate or with a rate of 0. A result that does not fit int64
    // raises a RangeError.
    std::optional<int64_t> secondaryOf(int64_t amountMinor) const;
    // The sale currency, then the second one when it has a rate.
    std::vector<QString> cashCurrencies() const;
    // Fresh without a rate, or up to a day old (a rate dated later counts as fresh); stale
    // beyond a day and up to three days; old beyond three days.
    RateAge rateAge(const QDateTime& at) const;

    friend bool operator==(const PosSetup&, const PosSetup&) = default;
};

// The rate's age class at `at` for a rate that began at `effectiveFrom`.
RateAge rateAgeOf(const QDateTime& effectiveFrom, const QDateTime& at);

} // namespace tarlex::pos
