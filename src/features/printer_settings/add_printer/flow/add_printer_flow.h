#pragma once

// The add printer flow as a small state machine of five steps: the kind of printer, the
// discovered devices (or the A4 choices), a typed network address, and the candidate that is
// tested and saved. The discovery runs from the moment the flow opens until it closes, so the
// device list fills while the user still chooses the kind.

#include "features/printer_settings/add_printer/flow/printer_candidate_flow.h"
#include "features/printer_settings/add_printer/flow/printer_pick_hooks.h"
#include "features/printer_settings/add_printer/state/printer_discovery_controller.h"

#include <functional>
#include <memory>
#include <optional>

namespace tarlex::printer_settings {

enum class AddPrinterStep { type, list, a4, manualIp, candidate };

struct AddPrinterFlowParts {
    std::shared_ptr<printing::PrinterRegistry> registry;
    std::shared_ptr<printing::PrintScheduler> scheduler; // bounds the discovery runs
    std::optional<int> storeReceiptWidthMm;
    CandidateTestPrint testPrint;
    CandidateStore store;
    std::optional<PrinterPickHooks> hooks;
    WatchOf watchOf = registryWatchOf;
};

class AddPrinterFlow final {
public:
    explicit AddPrinterFlow(AddPrinterFlowParts parts);
    ~AddPrinterFlow();
    AddPrinterFlow(const AddPrinterFlow&) = delete;
    AddPrinterFlow& operator=(const AddPrinterFlow&) = delete;

    AddPrinterStep step() const { return m_step; }
    printing::PrinterType type() const { return m_type; }
    bool hasHooks() const { return m_parts.hooks.has_value(); }
    const PrinterPickHooks* hooks() const { return m_parts.hooks ? &*m_parts.hooks : nullptr; }
    PrinterDiscoveryController& discovery() { return *m_discovery; }
    const std::shared_ptr<printing::PrinterRegistry>& registry() const { return m_parts.registry; }
    std::optional<int> storeReceiptWidthMm() const { return m_parts.storeReceiptWidthMm; }
    // The candidate of the last step; a new one for every transport picked. Its view may keep
    // a dropped candidate a little longer, which then reaches the flow no more.
    PrinterCandidateFlow* candidate() { return m_candidate.get(); }
    std::shared_ptr<PrinterCandidateFlow> candidateShared() const { return m_candidate; }
    // The port the address step proposes: 631 for an A4 printer, else 9100.
    int manualPort() const;

    void chooseType(printing::PrinterType type);
    void pick(printing::TransportPtr transport);
    void showManual();
    // From the device list or the A4 list back to the kind.
    void backToType();
    // From the address step or the candidate back to the list of the chosen kind.
    void back();
    // A typed address; false (and nothing changes) when it is no valid host and port, or a
    // receipt printer's address on a platform without a network source.
    bool manual(const QString& host, int port);
    void switchToA4(const QString& host);

    // Every change of step or candidate.
    std::function<void()> onChanged;
    // The candidate was saved: the sheet closes with the printer.
    std::function<void(const printing::SavedPrinter& printer)> onSaved;

private:
    void setCandidate(printing::TransportPtr transport);
    void dropCandidate();
    void changed();

    AddPrinterFlowParts m_parts;
    std::unique_ptr<PrinterDiscoveryController> m_discovery;
    AddPrinterStep m_step;
    printing::PrinterType m_type = printing::PrinterType::receipt;
    std::shared_ptr<PrinterCandidateFlow> m_candidate;
};

} // namespace tarlex::printer_settings
