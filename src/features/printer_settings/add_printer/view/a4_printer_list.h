#pragma once

// The A4 step of the add printer flow: the print dialog, the printers installed in the system
// (desktop platforms), an AirPrint pick (iOS) and the IPP printers that answer on port 631 of
// the local network, or one typed in by address.

#include "platform/printing/network_printer.h"
#include "platform/printing/printer_registry.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace tarlex::printing {
class PrintBackend;
}

namespace tarlex::printer_settings {

struct A4ListParts {
    printing::PrinterPlatform platform = printing::PrinterPlatform::linux;
    std::shared_ptr<printing::PrinterRegistry> registry;
    std::shared_ptr<printing::PrintBackend> backend; // for the AirPrint pick
    printing::HostScanner scan; // hosts answering on port 631
    std::function<void(printing::TransportPtr)> onPick;
    std::function<void()> onManual;
};

class A4PrinterList final : public QWidget {
    // No meta-object: moc cannot read the printing headers (their `linux` member), and these
    // widgets declare no signals.
    Q_DISABLE_COPY_MOVE(A4PrinterList)

public:
    explicit A4PrinterList(A4ListParts parts, QWidget* parent = nullptr);
    ~A4PrinterList() override;

    const QStringList& hosts() const { return m_hosts; }
    bool scanning() const { return m_scanning; }
    const printing::TransportList& systemPrinters() const { return m_systemPrinters; }
    void scan();

private:
    bool desktop() const;
    bool network() const;
    void loadSystemPrinters(std::size_t from);
    void pickAirPrint();
    void rebuild();
    void buildSystem(QVBoxLayout* column, QWidget* body);
    void buildNetwork(QVBoxLayout* column, QWidget* body);
    void pick(printing::TransportPtr transport);

    A4ListParts m_parts;
    QStringList m_hosts;
    bool m_scanning = false;
    int m_scanGeneration = 0;
    printing::TransportList m_systemPrinters;
    std::unique_ptr<QObject> m_scanHandle;
    std::unique_ptr<QObject> m_loadContext;
    QWidget* m_body = nullptr;
};

} // namespace tarlex::printer_settings
