#pragma once

// The candidate step: the printer's icon, title and subtitle, its paper, the test with its
// outcome (and the came-out question for receipt printers on the raw port), and the test and
// save buttons. It shows the candidate flow and forwards every press to it.

#include "platform/printing/printer_transport.h"

#include <QWidget>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace tarlex::ui {
class AppButton;
}

namespace tarlex::printer_settings {

class PrinterCandidateFlow;

class PrinterCandidateView final : public QWidget {
    // No meta-object: moc cannot read the printing headers (their `linux` member), and these
    // widgets declare no signals.
    Q_DISABLE_COPY_MOVE(PrinterCandidateView)

public:
    PrinterCandidateView(std::shared_ptr<PrinterCandidateFlow> flow, printing::PrinterPlatform platform,
        std::function<void()> onBack, std::function<void(const QString& host)> onSwitchToA4, QWidget* parent = nullptr);
    ~PrinterCandidateView() override;

    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildHeader(QVBoxLayout* column);
    QWidget* buildPaper();
    QWidget* buildTestBlock();
    void addSentBlock(QVBoxLayout* column, QWidget* block);
    QWidget* buildButtons();

    // Kept while the view lives, also when the flow has moved on to another step.
    std::shared_ptr<PrinterCandidateFlow> m_keep;
    PrinterCandidateFlow& m_flow;
    printing::PrinterPlatform m_platform;
    std::function<void()> m_onBack;
    std::function<void(const QString&)> m_onSwitchToA4;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_dynamic = nullptr;
    bool m_compact = false;
};

} // namespace tarlex::printer_settings
