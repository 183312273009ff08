#pragma once

// The one print service of the state container's root, and the role seams that callers
// read it through: every provider answers the same instance, so all are rebuilt together.

#include "core/state/provider.h"
#include "services/images/store_logo_reader.h"
#include "services/print_service/tarlex_print_service.h"

#include <QString>

#include <memory>

namespace tarlex {

// The folder the store logo and product images live in; a logo is read only from inside it.
extern const state::Provider<QString> printImageFolderProvider;

extern const state::Provider<std::shared_ptr<TarlexPrintService>> tarlexPrintServiceProvider;
extern const state::Provider<std::shared_ptr<PrintService>> printServiceProvider;
extern const state::Provider<std::shared_ptr<SaleReceiptPrinter>> saleReceiptPrinterProvider;
extern const state::Provider<std::shared_ptr<KitchenTicketPrinter>> kitchenTicketPrinterProvider;
extern const state::Provider<std::shared_ptr<StationTicketPrinter>> stationTicketPrinterProvider;
extern const state::Provider<std::shared_ptr<PayslipPrinter>> payslipPrinterProvider;

// Reads the logo named by the store row through the one logo reader (readStoreLogo): only from
// inside `folder`, only a known picture type of bounded size, decoded within the limits.
LoadLogo imageFolderLogo(const QString& folder, StoreLogoLimits limits = {});

} // namespace tarlex
