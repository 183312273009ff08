/*
 * Gathers the store's currencies, their names, a usable rate and one customer's figures into plain
 * value structs. buildCustomersEnv comes first: buildCustomerDetail copies its result and takes
 * the primary code, the rate and the currency order from it when it applies the debt book's rules
 * to the balances. The credit check must exist before the standing, which depends on it.
 */
#include "data/customers/customers_env.h"

#include "core/i18n_field.h"

#include <algorithm>

namespace tarlex {

QString CustomersEnv::currencyLabel(const QString& code, const QString& languageCode) const
{
    const auto found = currencyNames.find(code);
    if (found == currencyNames.end())
        return code;
    const QString picked = pickI18n(found->second, languageCode);
    return picked.isEmpty() ? code : picked;
}

std::vector<QString> CustomersEnv::debtCurrencies(
    const Balances& balances, const std::optional<QString>& limitCurrency) const
{
    std::vector<QString> out;
    // Keeps a code at its first position, so the order of the passes below is the order of the
    // result. With primary EUR, store currencies EUR, USD, TRY, nothing priced, balances GBP 500
    // and USD 0 and limit currency TRY, the result is EUR, TRY, GBP.
    auto add = [&out](const QString& code) {
        if (std::find(out.begin(), out.end(), code) == out.end())
            out.push_back(code);
    };
    add(primaryCode());
    auto owes = [&balances](const QString& code) {
        const auto found = balances.find(code);
        return found != balances.end() && found->second != 0;
    };
    for (const QString& code : currencies) {
        const bool priced = std::find(pricedCurrencies.begin(), pricedCurrencies.end(), code) != pricedCurrencies.end();
        if (priced || owes(code) || limitCurrency == code)
            add(code);
    }
    for (const auto& [code, amount] : balances) {
        if (amount != 0)
            add(code);
    }
    if (limitCurrency)
        add(*limitCurrency);
    return out;
}

std::optional<CustomersEnv> buildCustomersEnv(const std::optional<StoreRow>& store,
    const std::vector<StoreCurrencyInfo>& currencies, const std::optional<ExchangeRateRow>& rate,
    std::vector<QString> pricedCurrencies)
{
    if (!store)
        return std::nullopt;
    CustomersEnv env;
    env.store = *store;
    env.currencies.push_back(store->primaryCurrencyCode);
    for (const StoreCurrencyInfo& info : currencies) {
        const QString& code = info.storeCurrency.currencyCode;
        // The primary code already stands first, so it is skipped here, as is a repeated code. Its
        // name is still recorded below, outside this condition.
        if (code != store->primaryCurrencyCode
            && std::find(env.currencies.begin(), env.currencies.end(), code) == env.currencies.end())
            env.currencies.push_back(code);
        if (info.currency)
            env.currencyNames[code] = info.currency->nameI18n;
    }
    // A negative rate is dropped like a zero one, so a rate that is set is above zero.
    if (rate && rate->rateMicros > 0)
        env.rate = RateContext { rate->baseCode, rate->quoteCode, rate->rateMicros };
    env.pricedCurrencies = std::move(pricedCurrencies);
    return env;
}

int64_t CustomerDetailData::openIn(const QString& currencyCode) const
{
    for (const auto& [code, amount] : balances) {
        if (code == currencyCode)
            return amount;
    }
    // Zero balances were filtered out when the detail was built, so 0 covers both a settled
    // currency and an unknown one.
    return 0;
}

std::optional<CustomerDetailData> buildCustomerDetail(const CustomersEnv& env,
    const std::optional<CustomerWithBalance>& customer, const std::vector<LedgerEntry>& openCharges, int64_t nowMs,
    QHash<QString, QString> memberNames)
{
    if (!customer || customer->customer.deletedAt)
        return std::nullopt;
    CustomerDetailData detail;
    detail.env = env;
    detail.customer = customer->customer;
    detail.credit = creditOf(customer->customer, customer->balances, env.primaryCode(), env.rate);
    detail.balances = nonZeroBalances(customer->balances, env.primaryCode(), env.currencies);
    detail.aging = agingBuckets(openCharges, env.primaryCode(), nowMs);
    detail.standing = standingOf(customer->balances, detail.credit);
    detail.memberNames = std::move(memberNames);
    return detail;
}

std::map<QString, CustomerStatusRow> statusesById(const std::optional<std::vector<CustomerStatusRow>>& statuses)
{
    std::map<QString, CustomerStatusRow> out;
    if (statuses) {
        // emplace leaves an existing key alone: of two rows with the same id, the first stays.
        for (const CustomerStatusRow& status : *statuses)
            out.emplace(status.id, status);
    }
    return out;
}

} // namespace tarlex
