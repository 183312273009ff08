#include "features/printer_settings/add_printer/flow/printer_candidate_flow.h"

#include "features/printer_settings/state/printer_visuals.h"
#include "l10n/gen/app_localizations.h"
#include "platform/printing/network_printer.h"
#include "platform/printing/printer_registry.h"

#include <QTimer>

#include <utility>

namespace tarlex::printer_settings {

using namespace tarlex::printing;

PrinterCandidateFlow::PrinterCandidateFlow(CandidateParts parts)
    : m_parts(std::move(parts))
    , m_printer(SavedPrinter::fromTransport(*m_parts.transport, m_parts.type))
{
}

PrinterCandidateFlow::~PrinterCandidateFlow()
{
    *m_alive = false;
}

PaperSize PrinterCandidateFlow::paper() const
{
    return m_printer.effectivePaper(m_parts.storeReceiptWidthMm.value_or(0));
}

void PrinterCandidateFlow::setPaper(PaperSize paper)
{
    SavedPrinter::Changes changes;
    changes.paper = paper;
    m_printer = m_printer.copyWith(changes);
    changed();
}

std::optional<QString> PrinterCandidateFlow::networkHost() const
{
    if (const auto* network = dynamic_cast<const NetworkPrinterTransport*>(m_parts.transport.get())) {
        return network->host();
    }
    return std::nullopt;
}

bool PrinterCandidateFlow::questionApplies() const
{
    return ownTest() && m_printer.type != PrinterType::a4 && networkHost().has_value()
        && m_outcome == PrintOutcome::printed;
}

void PrinterCandidateFlow::answerCameOut(bool cameOut)
{
    m_cameOut = cameOut;
    changed();
}

void PrinterCandidateFlow::printTest()
{
    if (!testEnabled()) {
        return;
    }
    m_test = CandidateTest::printing;
    changed();
    std::weak_ptr<bool> alive = m_alive;
    if (!ownTest()) {
        m_parts.hooks->onTest(
            m_printer, m_parts.transport, [this, alive](PickTestResult result, std::exception_ptr error) {
                if (alive.expired()) {
                    return;
                }
                // A hook that fails shows its failure like a failed print.
                tested(error ? PrintResult::failedWith(printerFailureOf(error))
                             : PrintResult { result.outcome, result.failure, false, {} });
            });
        return;
    }
    m_parts.testPrint(m_printer, m_parts.transport, [this, alive](PrintResult result) {
        if (!alive.expired()) {
            tested(result);
        }
    });
}

void PrinterCandidateFlow::tested(const PrintResult& result)
{
    m_outcome = result.outcome;
    m_failure = result.failure;
    m_dialogFallback = ownTest() && result.usedDialogFallback;
    m_cameOut.reset();
    m_test = result.outcome == PrintOutcome::failed ? CandidateTest::failed : CandidateTest::sent;
    changed();
}

void PrinterCandidateFlow::save()
{
    if (!saveEnabled()) {
        return;
    }
    m_saving = true;
    m_saveFailed = false;
    changed();
    m_parts.registry->remember({ m_parts.transport });
    std::weak_ptr<bool> alive = m_alive;
    if (m_parts.hooks) {
        m_parts.hooks->onSave(m_printer, [this, alive](std::exception_ptr error) {
            if (!alive.expired()) {
                saveDone(error);
            }
        });
        return;
    }
    std::exception_ptr error;
    try {
        m_parts.store(m_printer);
    } catch (...) {
        error = std::current_exception();
    }
    // Answered on the next turn, as the hooks' save is, so that the sheet never closes inside
    // the button's own press.
    QTimer::singleShot(0, [this, alive, error] {
        if (!alive.expired()) {
            saveDone(error);
        }
    });
}

void PrinterCandidateFlow::saveDone(std::exception_ptr error)
{
    m_saving = false;
    if (error) {
        qDebug().noquote() << QStringLiteral("Drucker speichern: ") + errorText(error);
        m_saveFailed = true;
        changed();
        return;
    }
    changed();
    if (onSaved) {
        onSaved(m_printer);
    }
}

void PrinterCandidateFlow::changed()
{
    if (onChanged) {
        onChanged();
    }
}

QString PrinterCandidateFlow::sentText(const AppLocalizations& l) const
{
    if (m_outcome == PrintOutcome::cancelled) {
        return l.printingOutcomeCancelled();
    }
    if (questionApplies()) {
        return l.printingTestAskQuestion();
    }
    if (m_parts.hooks && m_parts.hooks->sentText) {
        return *m_parts.hooks->sentText;
    }
    return l.printingTestSent();
}

QString PrinterCandidateFlow::failedText(const AppLocalizations& l) const
{
    QString text = printing::failureText(l, m_failure);
    if (m_printer.kind == PrinterKind::ipp) {
        text += QLatin1Char(' ') + l.printingA4NetworkFail();
    }
    return text;
}

QString PrinterCandidateFlow::hintText(const AppLocalizations& l) const
{
    if (m_parts.hooks && m_parts.hooks->testHint) {
        return *m_parts.hooks->testHint;
    }
    return m_printer.type == PrinterType::a4 ? l.printingA4CandidateHint() : l.printingCandidateHint();
}

QString PrinterCandidateFlow::testLabel(const AppLocalizations& l) const
{
    if (m_parts.hooks && m_parts.hooks->testLabel) {
        return *m_parts.hooks->testLabel;
    }
    return l.printingTestPrint();
}

QString PrinterCandidateFlow::saveLabel(const AppLocalizations& l) const
{
    if (m_parts.hooks && m_parts.hooks->saveLabel) {
        return *m_parts.hooks->saveLabel;
    }
    return m_printer.type == PrinterType::a4 ? l.printingSaveAsA4() : l.printingSaveAsReceipt();
}

} // namespace tarlex::printer_settings
