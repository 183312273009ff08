/*
 * Derives the till's money rules from the stored setup, computing them afresh on each call, so no
 * derived figure has to be refreshed when a setup is replaced.
 */
#include "features/pos/state/pos_setup.h"

#include "core/money/product_price.h"
#include "core/sale/cart.h"
#include "features/pos/state/pos_cart.h"

namespace tarlex::pos {

namespace {

constexpr int64_t kDayMs = 86'400'000;

} // namespace

PosTax PosSetup::tax() const
{
    const bool tables = profile->modules.tables;
    PosTax tax;
    tax.enabled = store.taxEnabled;
    // While tax is off the stored rate is ignored: a defaultTaxBp of 1500 gives rateBp 0 and
    // serviceTaxBp 0, yet the service fee itself is still worked out.
    tax.rateBp = store.taxEnabled ? store.defaultTaxBp : 0;
    tax.inclusive = store.taxInclusive;
    tax.serviceFeeBp = effectiveServiceFeeBp(tables, store.serviceFeeBp, store.serviceFeeEnabled, store.serviceFeeMode);
    // The fee is taxed at the store's rate, and not at all while tax is off.
    tax.serviceTaxBp = store.taxEnabled && store.defaultTaxBp > 0 ? store.defaultTaxBp : 0;
    tax.serviceFeeFixedMinor = effectiveServiceFeeFixedMinor(
        tables, store.serviceFeeEnabled, store.serviceFeeFixedMinor, store.serviceFeeMode);
    return tax;
}

CashRoundingMode PosSetup::cashRoundingMode() const
{
    return cashRoundingModeOf(store.cashRoundingMode);
}

bool PosSetup::creditEnabled() const
{
    return store.creditSalesEnabled && store.customersEnabled;
}

std::optional<RateContext> PosSetup::rateContext() const
{
    if (!rate)
        return std::nullopt;
    return RateContext { rate->baseCode, rate->quoteCode, rate->rateMicros };
}

std::optional<int64_t> PosSetup::secondaryOf(int64_t amountMinor) const
{
    if (!secondary)
        return std::nullopt;
    // Converts against the rate's direction, from its quote (the sale currency) to its base (the
    // second one).
    return convertBetween(amountMinor, currency, *secondary, rateContext());
}

std::vector<QString> PosSetup::cashCurrencies() const
{
    std::vector<QString> codes { currency };
    if (secondary && rate)
        codes.push_back(*secondary);
    return codes;
}

RateAge PosSetup::rateAge(const QDateTime& at) const
{
    if (!rate)
        return RateAge::fresh;
    return rateAgeOf(rate->effectiveFrom, at);
}

RateAge rateAgeOf(const QDateTime& effectiveFrom, const QDateTime& at)
{
    const int64_t ageMs = effectiveFrom.msecsTo(at);
    // The larger limit is tested first, or an old rate would stop at stale. Both limits are
    // exclusive: 259,200,000 ms (three days) is still stale, one more is old. A later start gives
    // a negative age, hence fresh.
    if (ageMs > 3 * kDayMs)
        return RateAge::old;
    if (ageMs > kDayMs)
        return RateAge::stale;
    return RateAge::fresh;
}

} // namespace tarlex::pos
