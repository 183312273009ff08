#include "services/print_service/print_service_providers.h"

#include "data/images/image_path.h"
#include "data/images/product_image_providers.h"
#include "data/providers/customer_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/order_repository_provider.h"
#include "data/providers/payroll_repository_provider.h"
#include "data/providers/shift_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/providers/table_bill_repository_provider.h"
#include "data/sync/media_path.h"
#include "platform/printing/printer_settings.h"
#include "platform/printing/printing_providers.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QTimeZone>

namespace tarlex {

namespace {

// A logo is small; a file that claims more pixels than this is not decoded.
constexpr int kLogoAllocationLimitMb = 64;

} // namespace

LoadLogo imageFolderLogo(const QString& folder)
{
    return [folder](const QString& name) -> std::optional<QImage> {
        const QString root = QFileInfo(folder).canonicalFilePath();
        if (root.isEmpty() || name.isEmpty())
            return std::nullopt;
        QString candidate;
        // The store row names its logo by an image path value, whose bytes the image store
        // keeps under the value's cache name; a plain name inside the folder still reads.
        const QString cached = QDir(root).filePath(cacheFileName(name));
        if (QFileInfo(cached).isFile()) {
            candidate = cached;
        } else if (QDir::isAbsolutePath(name)) {
            candidate = name;
        } else {
            const std::optional<QString> relative = pulledMediaPath(name);
            if (!relative)
                return std::nullopt;
            candidate = QDir(root).filePath(*relative);
        }
        // Resolved with every link followed, so that nothing outside the folder is opened.
        const QString file = QFileInfo(candidate).canonicalFilePath();
        if (file.isEmpty() || !file.startsWith(root + QLatin1Char('/')) || !QFileInfo(file).isFile())
            return std::nullopt;
        QImageReader reader(file);
        reader.setAllocationLimit(kLogoAllocationLimitMb);
        QImage image = reader.read();
        if (image.isNull())
            return std::nullopt;
        return image;
    };
}

const state::Provider<QString> printImageFolderProvider(
    [](state::Ref& ref) { return ref.watch(productImageFolderProvider); }, { .name = "printImageFolderProvider" });

const state::Provider<std::shared_ptr<TarlexPrintService>> tarlexPrintServiceProvider(
    [](state::Ref& ref) {
        std::shared_ptr<KvRepository> kv = ref.watch(kvRepositoryProvider);
        auto loader = std::make_shared<PrintDataLoader>(ref.watch(appDatabaseProvider),
            ref.watch(storeRepositoryProvider), ref.watch(orderRepositoryProvider),
            ref.watch(customerRepositoryProvider), ref.watch(tableBillRepositoryProvider),
            ref.watch(shiftRepositoryProvider), ref.watch(payrollRepositoryProvider));
        std::shared_ptr<AppClock> clock = ref.watch(appClockProvider);
        TarlexPrintService::Parts parts;
        parts.loadSettings = [kv] { return printing::PrinterSettings::fromJson(kv->printerSettings().get()); };
        parts.loader = std::move(loader);
        parts.loadLogo = imageFolderLogo(ref.watch(printImageFolderProvider));
        parts.backend = ref.watch(printing::printBackendProvider);
        parts.registry = ref.watch(printing::printerRegistryProvider);
        if (clock)
            parts.now = [clock] { return QDateTime::fromMSecsSinceEpoch(clock->nowMillis(), QTimeZone::utc()); };
        return std::make_shared<TarlexPrintService>(std::move(parts));
    },
    { .name = "tarlexPrintServiceProvider" });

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
