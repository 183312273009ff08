/*
 * Builds the A4 choices as one body widget that is replaced as a whole whenever the lists or the
 * scan state change. Two sources feed it: on desktop platforms the registry's system sources are
 * asked one after another, and everywhere but on the web a host scan reports addresses as they
 * answer. Both store their results in members and then call rebuild(). Picked printers leave
 * through pick(), typed addresses through onManual. Answers may arrive after the widget is gone,
 * so the callbacks of both sources check a QPointer first.
 */
#include "features/printer_settings/add_printer/view/a4_printer_list.h"

#include "features/printer_settings/add_printer/view/entry_texts.h"
#include "features/printer_settings/add_printer/view/printer_entry_tile.h"
#include "l10n/gen/app_localizations.h"
#include "platform/printing/print_backend.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace tarlex::printer_settings {

using namespace tarlex::printing;

A4PrinterList::A4PrinterList(A4ListParts parts, QWidget* parent)
    : QWidget(parent)
    , m_parts(std::move(parts))
    , m_loadContext(std::make_unique<QObject>())
{
    setObjectName(QStringLiteral("printer-a4-list"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // rebuild() puts the body into layout(), so the outer layout has to exist by now. This first
    // body already offers the print dialog, before a source has answered.
    rebuild();
    if (desktop()) {
        loadSystemPrinters(0);
    }
    if (network()) {
        scan();
    }
}

A4PrinterList::~A4PrinterList()
{
    // Leaving the step cancels the scan and drops late answers of the system source.
    m_scanHandle.reset();
    m_loadContext.reset();
}

// Only these platforms list the installed printers; iOS gets the AirPrint tile of buildSystem()
// instead.
bool A4PrinterList::desktop() const
{
    return m_parts.platform == PrinterPlatform::windows || m_parts.platform == PrinterPlatform::macos
        || m_parts.platform == PrinterPlatform::linux;
}

// Decides both whether the constructor scans and whether rebuild() adds the network section, so
// that the two agree.
bool A4PrinterList::network() const
{
    return m_parts.platform != PrinterPlatform::web;
}

// Asks one system source at a time: the loop starts the first one at or after `from` and returns,
// and its answer calls this method again with the next index. With three sources of which only
// index 1 is a system one, the call with 0 asks index 1, and its answer continues from 2, finds
// none and ends.
void A4PrinterList::loadSystemPrinters(std::size_t from)
{
    const std::vector<PrinterSource>& sources = m_parts.registry->sources();
    for (std::size_t i = from; i < sources.size(); ++i) {
        if (sources[i].kind != PrinterSourceKind::system) {
            continue;
        }
        QPointer<A4PrinterList> self(this);
        sources[i].restorer->discover(
            [self, i](TransportList found, std::exception_ptr error) {
                if (!self) {
                    return;
                }
                // A failing source leaves the list as it was.
                if (!error) {
                    // The registry is given everything that was found, including what the filter
                    // below leaves out.
                    self->m_parts.registry->remember(found);
                    TransportList printers;
                    for (const TransportPtr& t : found) {
                        // The cast gives null for transports of another type, and the output check
                        // drops PDF choices that are not an installed printer, such as the dialog,
                        // which has its own tile.
                        const auto* choice = dynamic_cast<const PdfPrinterChoice*>(t.get());
                        if (choice && choice->output() == PdfOutput::systemPrinter) {
                            printers.push_back(t);
                        }
                    }
                    self->m_systemPrinters = std::move(printers);
                    self->rebuild();
                }
                // Stands outside the error check, so that a failing source does not keep the ones
                // after it from being asked.
                self->loadSystemPrinters(i + 1);
            },
            m_loadContext.get());
        return;
    }
}

// Starts over: the running scan is cancelled, its hosts are forgotten, and the body is rebuilt in
// its searching state before the new scan begins. Hosts then appear one by one until the end
// callback clears m_scanning.
void A4PrinterList::scan()
{
    m_scanHandle.reset();
    m_hosts.clear();
    m_scanning = true;
    rebuild();
    // Without a scanner the search ends at once, so the section shows its empty note rather than a
    // search that never finishes.
    if (!m_parts.scan) {
        m_scanning = false;
        rebuild();
        return;
    }
    QPointer<A4PrinterList> self(this);
    // Whatever an older scan still reports after its cancel is dropped.
    const int generation = ++m_scanGeneration;
    // A refresh that raises the counter from 1 to 2 makes a late host of the first scan compare 1
    // with 2 and be ignored. `self` is tested first because the counter lives in the widget.
    auto current = [self, generation] { return self && self->m_scanGeneration == generation; };
    m_scanHandle = m_parts.scan(
        [self, current](const QString& host) {
            // A host that answers twice gets one tile; the tiles keep the order of arrival.
            if (current() && !self->m_hosts.contains(host)) {
                self->m_hosts.push_back(host);
                self->rebuild();
            }
        },
        [self, current] {
            if (current()) {
                self->m_scanning = false;
                self->rebuild();
            }
        });
}

void A4PrinterList::pickAirPrint()
{
    if (!m_parts.backend) {
        return;
    }
    QPointer<A4PrinterList> self(this);
    // The chosen name and URL are wrapped as a system printer and take the same way out as a
    // pressed tile. An answer without a printer changes nothing.
    m_parts.backend->pickPrinter(window(), [self](std::optional<SystemPrinter> printer) {
        if (!self || !printer) {
            return;
        }
        self->pick(std::make_shared<PdfPrinterChoice>(
            PdfOutput::systemPrinter, printer->name, printer->url, std::nullopt, PdfPrinterChoice::kDefaultIppPort));
    });
}

void A4PrinterList::pick(TransportPtr transport)
{
    if (m_parts.onPick) {
        m_parts.onPick(std::move(transport));
    }
}

void A4PrinterList::rebuild()
{
    // The old body may hold the very button whose press led here, since refresh calls scan() and
    // that rebuilds. Deleting it on the spot would destroy the button inside its own handler. On
    // the first call there is no body yet.
    if (m_body) {
        ui::retireWidget(m_body);
    }
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    buildSystem(column, m_body);
    if (network()) {
        column->addSpacing(16);
        buildNetwork(column, m_body);
    }
    layout()->addWidget(m_body);
    // Shown at once, not on the next turn, so that the list never stands empty in between.
    m_body->show();
}

void A4PrinterList::buildSystem(QVBoxLayout* column, QWidget* body)
{
    const AppLocalizations l = ui::catalogueOf(this);
    const PrinterPlatform platform = m_parts.platform;
    column->addWidget(makeGroupHeading(entry_texts::connectionIcon(PrinterConnection::system), l.printingGroupSystem(),
        l.printingA4SystemHint(), false, {}, body));
    const auto dialog = std::make_shared<PdfPrinterChoice>(
        PdfOutput::dialog, QString(), std::nullopt, std::nullopt, PdfPrinterChoice::kDefaultIppPort);
    auto* dialogTile = new PrinterEntryTile(
        entry_texts::transportIcon(*dialog), entry_texts::transportTitle(l, *dialog),
        entry_texts::entrySubtitle(l, *dialog, platform), [this, dialog] { pick(dialog); }, body);
    dialogTile->setObjectName(QStringLiteral("a4-dialog"));
    column->addWidget(dialogTile);
    if (platform == PrinterPlatform::ios) {
        // Serves only to look up the icon, hence the empty name and URL; the real printer is known
        // once pickAirPrint() gets its answer.
        const auto sample = PdfPrinterChoice::systemPrinter(QString(), QString());
        auto* airPrint = new PrinterEntryTile(
            entry_texts::transportIcon(*sample), l.printingA4PickAirPrint(), l.printingA4PickAirPrintHint(),
            [this] { pickAirPrint(); }, body);
        airPrint->setObjectName(QStringLiteral("a4-airprint"));
        column->addWidget(airPrint);
    }
    // Each handler holds its own shared pointer, so a tile stays usable when m_systemPrinters is
    // replaced.
    for (const TransportPtr& printer : m_systemPrinters) {
        auto* tile = new PrinterEntryTile(
            entry_texts::transportIcon(*printer), entry_texts::transportTitle(l, *printer),
            l.printingSystemPrinterHint(), [this, printer] { pick(printer); }, body);
        tile->setObjectName(QStringLiteral("a4-system-") + printer->id());
        column->addWidget(tile);
    }
    if (platform == PrinterPlatform::windows) {
        column->addWidget(makeNote(l.printingA4WindowsHint(), false, body));
    }
}

void A4PrinterList::buildNetwork(QVBoxLayout* column, QWidget* body)
{
    const AppLocalizations l = ui::catalogueOf(this);
    column->addWidget(makeGroupHeading(entry_texts::connectionIcon(PrinterConnection::network),
        l.printingGroupNetwork(), l.printingA4NetworkHint(), m_scanning, {}, body));
    for (const QString& host : m_hosts) {
        auto* tile = new PrinterEntryTile(
            entry_texts::a4Icon(), host, l.printingIppHint(),
            [this, host] { pick(PdfPrinterChoice::ipp(host, PdfPrinterChoice::kDefaultIppPort, host)); }, body);
        tile->setObjectName(QStringLiteral("a4-host-") + host);
        column->addWidget(tile);
    }
    // Waits for the end of the scan, since an empty list says nothing while hosts may still
    // answer.
    if (m_hosts.isEmpty() && !m_scanning) {
        column->addWidget(makeNote(l.printingA4EmptyNetwork(), false, body));
    }
    // Present in every state of the scan, so that a printer the scan does not find can still be
    // entered.
    auto* manual = new PrinterEntryTile(
        entry_texts::manualIcon(), l.printingManualIp(), l.printingManualIpHint(),
        [this] {
            if (m_parts.onManual) {
                m_parts.onManual();
            }
        },
        body);
    manual->setObjectName(QStringLiteral("printer-manual-ip"));
    column->addWidget(manual);
    auto* row = new QHBoxLayout;
    // The handler is empty while a scan runs, so a press cannot cancel it and begin again. The end
    // callback rebuilds the body, which brings the handler back.
    auto* refresh = new ui::AppButton(
        { .label = l.printingPrinterRefresh(),
            .onPressed = m_scanning ? std::function<void()> {} : std::function<void()>([this] { scan(); }),
            .variant = ui::AppButtonVariant::tertiary,
            .icon = entry_texts::refreshIcon() },
        body);
    refresh->setObjectName(QStringLiteral("printer-refresh"));
    row->addWidget(refresh);
    row->addStretch(1);
    column->addLayout(row);
}

} // namespace tarlex::printer_settings
