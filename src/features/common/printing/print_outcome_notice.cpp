/*
 * Turns the result of a print job into a sentence and a notice with follow-up actions, and gathers
 * the store data that printer screens use. showPrintOutcome chooses the colour and the actions
 * from the outcome and takes its text from printOutcomeMessage. printerStoreProvider builds its
 * value from the store and currency repositories, and registers the currency rows on the way.
 * storeReceiptWidthMm reads that provider once and turns a failed read into none.
 */
#include "features/common/printing/print_outcome_notice.h"

#include "core/catalog/stock_text.h"
#include "core/money/currency.h"
#include "core/state/provider_container.h"
#include "data/providers/currency_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "features/common/printing/printer_visuals.h"
#include "ui/catalogue.h"
#include "ui/controls/notices.h"

#include <QDir>
#include <QWidget>

namespace tarlex {

QString printOutcomeMessage(const AppLocalizations& l, const PrintResult& result)
{
    // Every outcome but failed returns inside the switch; failed breaks out to the failure text at
    // the end.
    switch (result.outcome) {
    case PrintOutcome::printed:
        // A file chosen in the print dialog is named, so that it can be found again.
        if (!result.file.isEmpty())
            return l.printingOutcomeSavedTo(isolateLtr(QDir::toNativeSeparators(result.file)));
        return l.printingOutcomePrinted();
    case PrintOutcome::shared:
        return l.printingOutcomeShared();
    case PrintOutcome::cancelled:
        return l.printingOutcomeCancelled();
    case PrintOutcome::noPrinter:
        return l.printingOutcomeNoPrinter();
    case PrintOutcome::failed:
        break;
    }
    return printing::failureText(l, result.failure);
}

void showPrintOutcome(const QWidget* context, const PrintResult& result, const PrintOutcomeNoticeOptions& options)
{
    const std::optional<ui::Notices> notices = ui::Notices::maybeOf(context);
    if (!notices)
        return;
    const AppLocalizations l = ui::catalogueOf(context);
    // A failure keeps this starting kind, as its case below only breaks.
    ui::NoticeKind kind = ui::NoticeKind::error;
    switch (result.outcome) {
    case PrintOutcome::printed:
    case PrintOutcome::shared:
        kind = ui::NoticeKind::success;
        break;
    case PrintOutcome::cancelled:
        kind = ui::NoticeKind::info;
        break;
    case PrintOutcome::noPrinter:
        kind = ui::NoticeKind::warning;
        break;
    case PrintOutcome::failed:
        break;
    }
    std::vector<ui::NoticeAction> actions;
    const bool problem = result.outcome == PrintOutcome::failed || result.outcome == PrintOutcome::noPrinter;
    // A cancelled print with offerWhenCancelled can lead to another printer or the system dialog
    // but gets no retry, because the retry tests problem alone.
    const bool offered = problem || (options.offerWhenCancelled && result.outcome == PrintOutcome::cancelled);
    // An empty std::function tests false, so a caller leaves an action out by not setting it. The
    // order of these blocks is the order in which the actions are handed to the notice.
    if (problem && options.onRetry)
        actions.push_back({ l.partnerCardRetry(), options.onRetry });
    if (offered && options.chooseOtherPrinter)
        actions.push_back({ l.printingChooseOther(), options.chooseOtherPrinter });
    if (offered && options.systemDialog)
        actions.push_back({ l.printingSystemDialog(), options.systemDialog });
    notices->show(printOutcomeMessage(l, result), kind, std::move(actions));
}

const state::Provider<std::optional<PrinterStoreInfo>> printerStoreProvider(
    [](state::Ref& ref) -> std::optional<PrinterStoreInfo> {
        std::shared_ptr<StoreRepository> stores = ref.watch(storeRepositoryProvider);
        std::shared_ptr<CurrencyRepository> currencies = ref.watch(currencyRepositoryProvider);
        std::optional<StoreRow> store = stores->currentStore();
        if (!store)
            return std::nullopt;
        // Registering is a side effect of building this value, so it does not happen here while
        // there is no store.
        for (const CurrencyRow& row : currencies->currencies()) {
            // A row outside the range is passed over without stopping the others, and the cast to
            // int runs only after the check.
            if (row.minorUnits >= 0 && row.minorUnits <= kMaxRowCurrencyMinorUnits)
                registerRowCurrency(
                    Currency { row.code, static_cast<int>(row.minorUnits), row.roundingStepMinor, row.symbol });
        }
        PrinterStoreInfo info { *store, std::nullopt, std::nullopt };
        for (const StoreCurrencyInfo& currency : currencies->storeCurrencies()) {
            const QString& code = currency.storeCurrency.currencyCode;
            if (code == store->primaryCurrencyCode)
                continue;
            // The code and its rate are set together, so a reader finds both or neither. A rate of
            // 1310.5 is held as 1310500000.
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
    // The repositories are queried while the provider builds its value, so an exception from them
    // can surface in this read.
    try {
        if (const std::optional<PrinterStoreInfo> store = container.read(printerStoreProvider))
            return store->store.receiptWidthMm;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

} // namespace tarlex
