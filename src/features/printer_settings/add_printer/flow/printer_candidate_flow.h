#pragma once

// The last step of the add printer flow: the candidate printer that is tested, given its
// paper and saved. The record that will be saved is made from the transport once; only the
// paper choice changes it.

#include "features/printer_settings/add_printer/flow/printer_pick_hooks.h"
#include "platform/printing/printer_registry.h"
#include "platform/printing/printer_settings.h"
#include "services/print_service/print_service.h"

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace tarlex {
class AppLocalizations;
}

namespace tarlex::printer_settings {

enum class CandidateTest { idle, printing, sent, failed };

// The test page on a printer that need not be saved yet, through the given transport.
using CandidateTestPrint = std::function<void(
    const printing::SavedPrinter& printer, printing::TransportPtr transport, PrintResultDone done)>;
// Stores the printer as the receipt printer (replacing one with the same id in place); throws
// when the store fails.
using CandidateStore = std::function<void(const printing::SavedPrinter& printer)>;

struct CandidateParts {
    printing::TransportPtr transport;
    printing::PrinterType type = printing::PrinterType::receipt;
    std::optional<int> storeReceiptWidthMm;
    std::shared_ptr<printing::PrinterRegistry> registry;
    CandidateTestPrint testPrint;
    CandidateStore store;
    const PrinterPickHooks* hooks = nullptr; // owned by the caller for the life of the sheet
};

class PrinterCandidateFlow final {
public:
    explicit PrinterCandidateFlow(CandidateParts parts);
    ~PrinterCandidateFlow();
    PrinterCandidateFlow(const PrinterCandidateFlow&) = delete;
    PrinterCandidateFlow& operator=(const PrinterCandidateFlow&) = delete;

    const printing::TransportPtr& transport() const { return m_parts.transport; }
    const printing::SavedPrinter& printer() const { return m_printer; }
    bool hasHooks() const { return m_parts.hooks != nullptr; }
    // The flow's own test page, paper and follow-up questions: without hooks, or with hooks that
    // bring no test of their own.
    bool ownTest() const { return m_parts.hooks == nullptr || !m_parts.hooks->onTest; }
    CandidateTest test() const { return m_test; }
    std::optional<bool> cameOut() const { return m_cameOut; }
    bool dialogFallback() const { return m_dialogFallback; }
    std::optional<printing::PrinterFailureKind> failure() const { return m_failure; }
    std::optional<PrintOutcome> outcome() const { return m_outcome; }
    bool saving() const { return m_saving; }
    // The last save failed; cleared by the next save.
    bool saveFailed() const { return m_saveFailed; }

    // The paper the picker shows: the printer's own, else the store's roll.
    printing::PaperSize paper() const;
    void setPaper(printing::PaperSize paper);
    // The host of a raw network candidate, for the switch to an A4 printer; none otherwise.
    std::optional<QString> networkHost() const;

    // The flow's own test, not an A4 printer, a raw network candidate whose test printed: did the
    // page come out right? (An office printer on the raw port prints pages of symbols.)
    bool questionApplies() const;
    void answerCameOut(bool cameOut);

    bool testEnabled() const { return !m_saving && m_test != CandidateTest::printing; }
    bool testBusy() const { return m_test == CandidateTest::printing; }
    bool saveEnabled() const { return m_test != CandidateTest::printing && !m_saving; }
    bool saveBusy() const { return m_saving; }

    void printTest();
    // Stores the printer, then hands it to `onSaved`; a failed store ends the busy state,
    // keeps the candidate and shows the failure.
    void save();

    // What the view shows of the test, from the catalogue.
    QString sentText(const AppLocalizations& l) const;
    QString failedText(const AppLocalizations& l) const;
    QString hintText(const AppLocalizations& l) const;
    QString testLabel(const AppLocalizations& l) const;
    QString saveLabel(const AppLocalizations& l) const;

    std::function<void()> onChanged;
    std::function<void(const printing::SavedPrinter& printer)> onSaved;

private:
    void tested(const PrintResult& result);
    void saveDone(std::exception_ptr error);
    void changed();

    CandidateParts m_parts;
    printing::SavedPrinter m_printer;
    CandidateTest m_test = CandidateTest::idle;
    std::optional<bool> m_cameOut;
    bool m_dialogFallback = false;
    std::optional<printing::PrinterFailureKind> m_failure;
    std::optional<PrintOutcome> m_outcome;
    bool m_saving = false;
    bool m_saveFailed = false;
    // Reports that arrive after the candidate went change nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tarlex::printer_settings
