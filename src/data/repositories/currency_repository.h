#pragma once

// The store's currencies and exchange rates. Every read and write keeps to the current store:
// a second store's rows in the file are never listed, switched or closed from here.

#include "data/repositories/currency_models.h"
#include "data/repositories/repo_support.h"
#include "data/repositories/store_access.h"

#include <optional>
#include <vector>

namespace tarlex {

class CurrencyRepository {
public:
    explicit CurrencyRepository(
        AppDatabase& database, AppClock* clock = nullptr, const SessionActor* session = nullptr);

    std::vector<CurrencyRow> currencies();
    std::optional<CurrencyRow> currency(const QString& code);
    // Needs "store.settings.write".
    void upsertCurrency(const CurrenciesCompanion& currency, const std::optional<Actor>& actingFor = std::nullopt);
    // Active and primary currencies, the primary first.
    std::vector<StoreCurrencyInfo> storeCurrencies();
    Watch<std::vector<StoreCurrencyInfo>> watchStoreCurrencies(
        WatchListener<std::vector<StoreCurrencyInfo>> listener, bool includeInactive = false);
    // Replaces the whole set of the current store; every row must be of it. Needs
    // "store.settings.write".
    void setStoreCurrencies(const QString& storeId, const std::vector<StoreCurrencyRow>& rows,
        const std::optional<Actor>& actingFor = std::nullopt);
    // Switches a secondary currency on or off; false when it already had that state.
    // Needs "store.settings.write".
    bool setStoreCurrencyActive(const QString& code, bool active, const std::optional<CurrenciesCompanion>& currencyRow,
        bool cloud, const std::optional<Actor>& actingFor = std::nullopt);
    CurrencyUsage currencyUsage(const QString& code);
    // Active secondary currencies with at least one live product priced above 0 in them.
    std::vector<QString> pricedCurrencies(const QString& primaryCode);
    Watch<std::vector<QString>> watchPricedCurrencies(
        const QString& primaryCode, WatchListener<std::vector<QString>> listener);
    // Closes the pair's open rate of the current store and opens a new one, set by the member
    // signed in, who must be active (every role records rates at the till); a `userId` other
    // than that member is refused. The store's own set-up (SetupAuthority) records `userId`.
    ExchangeRateRow setRate(const QString& baseCode, const QString& quoteCode, int64_t rateMicros,
        const std::optional<QString>& userId, const std::optional<Actor>& actingFor = std::nullopt);
    // The newest rate of the pair that has begun.
    std::optional<ExchangeRateRow> currentRate(const QString& baseCode, const QString& quoteCode);
    // The newest rate of the pair, begun or not.
    Watch<std::optional<ExchangeRateRow>> watchCurrentRate(
        const QString& baseCode, const QString& quoteCode, WatchListener<std::optional<ExchangeRateRow>> listener);

private:
    std::vector<StoreCurrencyInfo> storeCurrencyQuery(bool includeInactive);
    std::optional<ExchangeRateRow> rateQuery(
        const QString& baseCode, const QString& quoteCode, const std::optional<int64_t>& beganBy);

    RepoContext m_ctx;
    AppDatabase& m_app;
};

} // namespace tarlex
