#include "features/printer_settings/add_printer/flow/add_printer_flow.h"

#include "core/js_string.h"
#include "platform/printing/network_printer.h"

#include <utility>

namespace tarlex::printer_settings {

using namespace tarlex::printing;

AddPrinterFlow::AddPrinterFlow(AddPrinterFlowParts parts)
    : m_parts(std::move(parts))
    , m_discovery(std::make_unique<PrinterDiscoveryController>(m_parts.registry, m_parts.scheduler, m_parts.watchOf))
    , m_step(m_parts.hooks ? AddPrinterStep::list : AddPrinterStep::type)
{
    m_discovery->start();
}

AddPrinterFlow::~AddPrinterFlow()
{
    dropCandidate();
    m_discovery->dispose();
}

void AddPrinterFlow::dropCandidate()
{
    if (m_candidate) {
        m_candidate->onSaved = {};
        m_candidate.reset();
    }
}

int AddPrinterFlow::manualPort() const
{
    return m_type == PrinterType::a4 ? PdfPrinterChoice::kDefaultIppPort : NetworkPrinterTransport::kDefaultPort;
}

void AddPrinterFlow::chooseType(PrinterType type)
{
    m_type = type;
    m_step = type == PrinterType::a4 ? AddPrinterStep::a4 : AddPrinterStep::list;
    changed();
}

void AddPrinterFlow::pick(TransportPtr transport)
{
    if (!transport) {
        return;
    }
    setCandidate(std::move(transport));
    m_step = AddPrinterStep::candidate;
    changed();
}

void AddPrinterFlow::showManual()
{
    m_step = AddPrinterStep::manualIp;
    changed();
}

void AddPrinterFlow::backToType()
{
    if (hasHooks()) {
        return;
    }
    m_step = AddPrinterStep::type;
    changed();
}

void AddPrinterFlow::back()
{
    m_step = m_type == PrinterType::a4 ? AddPrinterStep::a4 : AddPrinterStep::list;
    dropCandidate();
    changed();
}

bool AddPrinterFlow::manual(const QString& host, int port)
{
    // A typed address is a value for the connector only, and only once it passed the check.
    const QString trimmed = jsTrim(host);
    if (!isValidPrinterHost(trimmed) || port < 1 || port > 65535) {
        return false;
    }
    TransportPtr transport;
    if (m_type == PrinterType::a4) {
        transport = PdfPrinterChoice::ipp(trimmed, port, trimmed);
    } else {
        const auto network = std::dynamic_pointer_cast<NetworkPrinterDiscovery>(m_parts.registry->network());
        if (!network) {
            return false;
        }
        transport = network->transportFor(trimmed, port);
    }
    m_parts.registry->remember({ transport });
    pick(std::move(transport));
    return true;
}

void AddPrinterFlow::switchToA4(const QString& host)
{
    const TransportPtr choice = PdfPrinterChoice::ipp(host, PdfPrinterChoice::kDefaultIppPort, host);
    m_parts.registry->remember({ choice });
    m_type = PrinterType::a4;
    setCandidate(choice);
    m_step = AddPrinterStep::candidate;
    changed();
}

void AddPrinterFlow::setCandidate(TransportPtr transport)
{
    dropCandidate();
    CandidateParts parts;
    parts.transport = std::move(transport);
    parts.type = m_type;
    parts.storeReceiptWidthMm = m_parts.storeReceiptWidthMm;
    parts.registry = m_parts.registry;
    parts.testPrint = m_parts.testPrint;
    parts.store = m_parts.store;
    parts.hooks = hooks();
    m_candidate = std::make_shared<PrinterCandidateFlow>(std::move(parts));
    m_candidate->onSaved = [this](const SavedPrinter& printer) {
        if (onSaved) {
            onSaved(printer);
        }
    };
}

void AddPrinterFlow::changed()
{
    if (onChanged) {
        onChanged();
    }
}

} // namespace tarlex::printer_settings
