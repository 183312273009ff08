#pragma once

// Raw ESC/POS jobs on Windows: through a printer installed in the spooler (USB, LPT or a
// Bluetooth printer port) or straight to a COM port (a serial printer, or a Bluetooth printer
// that Windows offers as a virtual COM port). Every Windows call runs on a worker.

#include "platform/printing/print_work_runner.h"
#include "platform/printing/printer_failure.h"
#include "platform/printing/printer_transport.h"
#include "platform/printing/win32_print_api.h"

#include <QString>

#include <memory>
#include <optional>

namespace tarlex::printing {

// The kind a Windows error code stands for, by the kind of call it came from.
PrinterFailureKind spoolerFailureKind(std::uint32_t error);
PrinterFailureKind serialFailureKind(std::uint32_t error);

// The text before the first ",", trimmed.
QString firstSpoolerPort(const QString& ports);
// The link of an installed printer; none for virtual printers (PDF, XPS, OneNote, fax) and for
// ports that are not a local link (network, file).
std::optional<PrinterConnection> spoolerConnection(const WinSpoolPrinter& printer);
// A port name that opens a port and nothing else: letters, digits, "_" and "-". The port is
// opened as "\\.\" + name, so a name with a separator or a colon would reach a file or another
// device (an id from a restored backup is text like any other).
bool isPlainComPortName(const QString& port);
// The digits of a port name as a number; 0 when there are none.
int comPortNumber(const QString& port);

// A whole spooler job: open, document, page, every byte, then page, document and printer
// closed on every path. None on success, else the exception to raise.
std::optional<PrinterException> spoolRawJob(Win32PrintApi& api, const QString& printerName, const QByteArray& bytes);
// A whole serial job in 4096-byte chunks under the port's 8-second write time-out; the port
// is closed on every path. A name that is not a plain port name is not opened (notFound).
std::optional<PrinterException> writeSerialJob(Win32PrintApi& api, const QString& port, const QByteArray& bytes);

class WindowsSpoolerTransport final : public PrinterTransport {
public:
    WindowsSpoolerTransport(QString printerName, std::shared_ptr<Win32PrintApi> api, std::optional<QString> detail,
        std::shared_ptr<PrintWorkRunner> runner, PrinterConnection connection);

    QString id() const override { return QStringLiteral("win-spool:") + m_name; }
    QString label() const override { return m_name; }
    PrinterConnection connection() const override { return m_connection; }
    std::optional<QString> detail() const override { return m_detail; }
    void write(const QByteArray& bytes, PrintDone done, QObject* context) const override;

private:
    QString m_name;
    std::shared_ptr<Win32PrintApi> m_api;
    std::optional<QString> m_detail;
    std::shared_ptr<PrintWorkRunner> m_runner;
    PrinterConnection m_connection;
};

class WindowsSerialTransport final : public PrinterTransport {
public:
    WindowsSerialTransport(QString port, std::shared_ptr<Win32PrintApi> api, bool bluetooth,
        std::optional<QString> savedLabel, std::shared_ptr<PrintWorkRunner> runner);

    QString id() const override { return QStringLiteral("win-com:") + m_port; }
    QString label() const override { return m_savedLabel.value_or(m_port); }
    PrinterConnection connection() const override
    {
        return m_bluetooth ? PrinterConnection::bluetooth : PrinterConnection::serial;
    }
    // The port, when a saved label names the printer otherwise.
    std::optional<QString> detail() const override;
    void write(const QByteArray& bytes, PrintDone done, QObject* context) const override;

private:
    QString m_port;
    std::shared_ptr<Win32PrintApi> m_api;
    bool m_bluetooth;
    std::optional<QString> m_savedLabel;
    std::shared_ptr<PrintWorkRunner> m_runner;
};

class WindowsSpoolerDiscovery final : public PrinterRestorer {
public:
    WindowsSpoolerDiscovery(std::shared_ptr<Win32PrintApi> api, std::shared_ptr<PrintWorkRunner> runner);
    // The installed printers with a local link, in the spooler's order; never fails.
    void discover(DiscoverDone done, QObject* context) override;
    // The saved label is not used: the spooler's name is the label.
    TransportPtr restore(const QString& id, const QString& label) const override;

private:
    std::shared_ptr<Win32PrintApi> m_api;
    std::shared_ptr<PrintWorkRunner> m_runner;
};

class WindowsSerialDiscovery final : public PrinterRestorer {
public:
    WindowsSerialDiscovery(std::shared_ptr<Win32PrintApi> api, std::shared_ptr<PrintWorkRunner> runner);
    // The ports in the order of their numbers, plain port names only; never fails.
    void discover(DiscoverDone done, QObject* context) override;
    // None for an id whose port is not a plain port name.
    TransportPtr restore(const QString& id, const QString& label) const override;

private:
    std::shared_ptr<Win32PrintApi> m_api;
    std::shared_ptr<PrintWorkRunner> m_runner;
};

} // namespace tarlex::printing
