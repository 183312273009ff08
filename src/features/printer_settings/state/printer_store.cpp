/*
 * Collects the store data that previews and test prints need, and registers the known currencies
 * on the way. storeReceiptWidthMm reads the same provider and takes one field from it.
 */
#include "features/printer_settings/state/printer_store.h"

#include "core/money/currency.h"
#include "core/state/provider_container.h"
#include "data/providers/currency_repository_provider.h"
#include "data/providers/store_repository_provider.h"

#include <exception>
namespace tarlex {

const state::Provider<std::optional<PrinterStoreInfo>> printerStoreProvider(
    [](state::Ref& ref) -> std::optional<PrinterStoreInfo> {
        std::shared_ptr<StoreRepository> stores = ref.watch(storeRepositoryProvider);
        std::shared_ptr<CurrencyRepository> currencies = ref.watch(currencyRepositoryProvider);
        std::optional<StoreRow> store = stores->currentStore();
        if (!store)
            return std::nullopt;
        // Runs before the info is returned, so that a preview can already format amounts in these
        // currencies. Rows whose minor units are negative or above the limit are skipped, which
        // also keeps the cast to int in range.
        for (const CurrencyRow& row : currencies->currencies()) {
            if (row.minorUnits >= 0 && row.minorUnits <= kMaxRowCurrencyMinorUnits)
                registerRowCurrency(
                    Currency { row.code, static_cast<int>(row.minorUnits), row.roundingStepMinor, row.symbol });
        }
        PrinterStoreInfo info { *store, std::nullopt, std::nullopt };
        for (const StoreCurrencyInfo& currency : currencies->storeCurrencies()) {
            const QString& code = currency.storeCurrency.currencyCode;
            if (code == store->primaryCurrencyCode)
                continue;
            // Code and rate are set together, so a reader finds both or neither.
            if (const std::optional<ExchangeRateRow> rate = currencies->currentRate(code, store->primaryCurrencyCode)) {
                info.secondCurrency = code;
                info.rateMicros = rate->rateMicros;
            }
            break;
        }
        return info;
    },
    { .name = "printerStoreProvider", .autoDispose = true });

std::optional<int64_t> storeReceiptWidthMm(state::ProviderContainer& container)
{
    // Reading the provider queries the repositories and may throw. A missing width must not stop a
    // printer from being added, so a failed read gives the same none as a missing store.
    try {
        if (const std::optional<PrinterStoreInfo> store = container.read(printerStoreProvider))
            return store->store.receiptWidthMm;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

} // namespace tarlex
