#include "services/print_service/print_job_reader.h"

#include "platform/printing/print_layout.h"
#include "services/print_service/print_delivery.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <thread>
#include <utility>

namespace tarlex {

using namespace printing;

PrintJobReader::PrintJobReader(LoadPrinterSettings loadSettings, ReadPrinterSettings readSettings,
    std::shared_ptr<PrintDataLoader> loader, LoadLogo loadLogo, QObject* context)
    : m_loadSettings(std::move(loadSettings))
    , m_readSettings(std::move(readSettings))
    , m_loader(std::move(loader))
    , m_loadLogo(std::move(loadLogo))
    , m_context(context)
{
}

void PrintJobReader::readLater(
    bool withSettings, PrintJobRead read, std::function<void(std::shared_ptr<const PrintJobReads>)> then)
{
    auto reads = std::make_shared<PrintJobReads>();
    const ReadPrinterSettings readSettings = withSettings ? m_readSettings : ReadPrinterSettings();
    // Without a way to read them on the worker, the settings are those of the moment of the call.
    if (withSettings && !readSettings) {
        try {
            reads->settings = m_loadSettings();
        } catch (...) {
            logPrintFailure(QStringLiteral("Drucken: "), std::current_exception());
            reads->settings = PrinterSettings {};
            reads->settingsError = std::current_exception();
        }
    }
    const quint64 id = m_nextRead++;
    // The worker fills `reads`; it is handed on only after the worker is done with it.
    std::shared_ptr<void> handle = m_loader->readAside(
        [reads, readSettings, read = std::move(read)](Database& db, const SchemaTables& tables) {
            if (readSettings) {
                try {
                    reads->settings = readSettings(db, tables);
                } catch (...) {
                    logPrintFailure(QStringLiteral("Drucken: "), std::current_exception());
                    reads->settings = PrinterSettings {};
                    reads->settingsError = std::current_exception();
                }
            }
            try {
                read(db, tables, *reads);
            } catch (...) {
                reads->receipt = {};
                reads->kitchen = {};
                reads->around = {};
                reads->shift.reset();
                reads->statement.reset();
                reads->payslip.reset();
                reads->error = std::current_exception();
            }
        },
        [this, id, reads, then = std::move(then)](std::exception_ptr error) {
            if (error && !reads->error)
                reads->error = error;
            // Always through the event loop: the read may have answered inside readAside.
            QTimer::singleShot(0, m_context, [this, id, reads, then] {
                m_reads.erase(id);
                then(reads);
            });
        });
    // Kept until its answer is handed on, also when it answered in place (it is let go then).
    m_reads.emplace(id, std::move(handle));
}

void PrintJobReader::logoLater(const SavedPrinter& printer, const std::optional<StoreRow>& store, PaperSize paper,
    std::function<void(std::optional<PrintLogo>)> then)
{
    const QString path = store && store->logoPath ? store->logoPath->trimmed() : QString();
    if (!printer.printLogo || path.isEmpty() || !m_loadLogo) {
        then(std::nullopt);
        return;
    }
    const bool raster = printer.kind == PrinterKind::escPos;
    if (raster)
        paper = paper == PaperSize::roll58 ? PaperSize::roll58 : PaperSize::roll80;
    QPointer<QObject> context(m_context);
    std::thread([load = m_loadLogo, path, paper, raster, context, then = std::move(then)] {
        std::optional<PrintLogo> logo;
        try {
            if (const std::optional<QImage> image = load(path))
                logo = preparePrintLogo(*image, PageSpec::forPaper(paper), raster);
        } catch (...) {
            logPrintFailure(QStringLiteral("Logo: "), std::current_exception());
        }
        // Answered through the application object, which outlives the service; whether the
        // service is still there is asked on the screens' thread.
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [context, then, logo] {
                if (context)
                    then(logo);
            },
            Qt::QueuedConnection);
    }).detach();
}

} // namespace tarlex
