/*
 * Wires the print service to the repositories, the clock, the logo folder and the printing
 * platform. One provider gathers these into the service's parts and builds it; the providers after
 * it hand out that service under one role each, so a caller sees only the interface it needs. The
 * settings can be read in two ways, through the repository or on a given connection, and both must
 * keep to the same stored field.
 */
#include "services/print_service/print_service_providers.h"

#include "data/db/table_access.h"
#include "data/images/product_image_providers.h"
#include "data/providers/currency_repository_provider.h"
#include "data/providers/customer_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/employee_repository_provider.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/order_repository_provider.h"
#include "data/providers/payroll_repository_provider.h"
#include "data/providers/shift_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/providers/table_bill_repository_provider.h"
#include "data/repositories/device_preferences.h"
#include "data/repositories/kv_repository.h"
#include "platform/printing/printer_settings.h"
#include "platform/printing/printing_providers.h"
#include "services/images/store_logo_reader.h"

#include <QTimeZone>

namespace tarlex {

LoadLogo imageFolderLogo(const QString& folder, StoreLogoLimits limits)
{
    // Folder and limits are captured by copy, because the reader runs later, on a thread of its
    // own, when the caller's reference may be gone.
    return [folder, limits](const QString& name) { return readStoreLogo(folder, name, limits); };
}

const state::Provider<QString> printImageFolderProvider(
    [](state::Ref& ref) { return ref.watch(productImageFolderProvider); }, { .name = "printImageFolderProvider" });

const state::Provider<std::shared_ptr<TarlexPrintService>> tarlexPrintServiceProvider(
    [](state::Ref& ref) {
        std::shared_ptr<KvRepository> kv = ref.watch(kvRepositoryProvider);
        auto loader = std::make_shared<PrintDataLoader>(ref.watch(appDatabaseProvider),
            ref.watch(storeRepositoryProvider), ref.watch(currencyRepositoryProvider),
            ref.watch(orderRepositoryProvider), ref.watch(customerRepositoryProvider),
            ref.watch(tableBillRepositoryProvider), ref.watch(shiftRepositoryProvider),
            ref.watch(payrollRepositoryProvider), ref.watch(employeeRepositoryProvider));
        std::shared_ptr<AppClock> clock = ref.watch(appClockProvider);
        TarlexPrintService::Parts parts;
        // Reads the preference at each call, so a changed setting counts for the next job. The
        // captured pointer keeps the repository alive as long as the function exists.
        parts.loadSettings
            = [kv] { return printing::PrinterSettings::fromJson(kv->preferences().printerSettings().get()); };
        // The same key and codec as loadSettings, read on the connection handed in.
        parts.readSettings = [kv](Database& db, const SchemaTables& tables) {
            // Key and decoding both come from the field itself, so this query cannot drift from
            // the preference that loadSettings reads.
            const KvJson& field = kv->preferences().printerSettings();
            const std::vector<KvRow> rows
                = selectRows(db, tables.kvEntries(), QStringLiteral("WHERE \"key\" = ?"), { field.key() });
            // With no row saved, fromJson gets none instead of a decoded value; front() is reached
            // only when a row exists.
            return printing::PrinterSettings::fromJson(rows.empty() ? std::nullopt : field.decode(rows.front().value));
        };
        parts.loader = std::move(loader);
        parts.loadLogo = imageFolderLogo(ref.watch(printImageFolderProvider), ref.watch(storeLogoLimitsProvider));
        parts.backend = ref.watch(printing::printBackendProvider);
        parts.registry = ref.watch(printing::printerRegistryProvider);
        // Without a clock the service keeps its own default for the time. With one, its
        // milliseconds are taken as UTC: 1000 is one second past midnight on 1 January 1970.
        if (clock)
            parts.now = [clock] { return QDateTime::fromMSecsSinceEpoch(clock->nowMillis(), QTimeZone::utc()); };
        return std::make_shared<TarlexPrintService>(std::move(parts));
    },
    { .name = "tarlexPrintServiceProvider" });

// Converting the shared pointer to the role's base shares ownership of the same object instead of
// building a second service; the providers below do likewise.
const state::Provider<std::shared_ptr<PrintService>> printServiceProvider(
    [](state::Ref& ref) -> std::shared_ptr<PrintService> { return ref.watch(tarlexPrintServiceProvider); },
    { .name = "printServiceProvider" });

const state::Provider<std::shared_ptr<SaleReceiptPrinter>> saleReceiptPrinterProvider(
    [](state::Ref& ref) -> std::shared_ptr<SaleReceiptPrinter> { return ref.watch(tarlexPrintServiceProvider); },
    { .name = "saleReceiptPrinterProvider" });

const state::Provider<std::shared_ptr<KitchenTicketPrinter>> kitchenTicketPrinterProvider(
    [](state::Ref& ref) -> std::shared_ptr<KitchenTicketPrinter> { return ref.watch(tarlexPrintServiceProvider); },
    { .name = "kitchenTicketPrinterProvider" });

const state::Provider<std::shared_ptr<StationTicketPrinter>> stationTicketPrinterProvider(
    [](state::Ref& ref) -> std::shared_ptr<StationTicketPrinter> { return ref.watch(tarlexPrintServiceProvider); },
    { .name = "stationTicketPrinterProvider" });

const state::Provider<std::shared_ptr<PayslipPrinter>> payslipPrinterProvider(
    [](state::Ref& ref) -> std::shared_ptr<PayslipPrinter> { return ref.watch(tarlexPrintServiceProvider); },
    { .name = "payslipPrinterProvider" });

} // namespace tarlex
