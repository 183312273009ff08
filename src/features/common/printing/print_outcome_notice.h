#pragma once

// How every screen that prints tells the user how the print went, and the store data the
// printer screens preview and test-print with.

#include "core/state/provider.h"
#include "data/db/generated/store_tables.g.h"
#include "l10n/gen/app_localizations.h"
#include "services/print_service/print_outcome.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex {

// The text of a job's result; a failure names its own kind (printing::failureText).
QString printOutcomeMessage(const AppLocalizations& l, const PrintResult& result);

struct PrintOutcomeNoticeOptions {
    std::function<void()> onRetry {}; // offered for a failure or a missing printer
    // Offered with the retry when the screen can open the printer settings and the member
    // holds "device.manage"; the caller decides both.
    std::function<void()> chooseOtherPrinter {};
    // Prints this one document through the system's print dialog instead.
    std::function<void()> systemDialog {};
    // The actions also follow a cancelled print (a receipt that nothing printed yet).
    bool offerWhenCancelled = false;
};

// Shows the result as a notice in the window of `context`: success for printed and shared,
// information for cancelled, a warning for no printer, an error for a failure. Nothing is
// shown outside a window.
void showPrintOutcome(const QWidget* context, const PrintResult& result, const PrintOutcomeNoticeOptions& options = {});

struct PrinterStoreInfo {
    StoreRow store;
    std::optional<QString> secondCurrency; // the first other store currency with a current rate
    std::optional<int64_t> rateMicros; // one unit of it in the primary currency, × 10^6

    friend bool operator==(const PrinterStoreInfo&, const PrinterStoreInfo&) = default;
};

// The current store for previews and test prints, none without a store. Store currencies
// the currency table does not know are registered, so that their amounts print.
extern const state::Provider<std::optional<PrinterStoreInfo>> printerStoreProvider;

// The store's receipt width for a printer being added; none without a store or when the store
// cannot be read now, and the sheet then offers the usual widths.
std::optional<int64_t> storeReceiptWidthMm(state::ProviderContainer& container);

} // namespace tarlex
