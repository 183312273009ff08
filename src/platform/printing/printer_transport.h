#pragma once

// Every printer the system can reach is a transport: a stable text id and a way to write
// bytes to it. Printer sources find transports and turn a saved printer's id back into one.

#include <QByteArray>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QObject;

namespace tarlex::printing {

// The physical link of a printer, stored with a saved printer under the member's name.
enum class PrinterConnection { system, network, usb, bluetooth, ble, serial };
QString printerConnectionName(PrinterConnection connection);
// Exact member name; none for any other text.
std::optional<PrinterConnection> printerConnectionFromName(const QString& name);

// The groups printers are listed in.
enum class PrinterGroup { usb, bluetooth, ble, network, system };
PrinterGroup printerGroupOf(PrinterConnection connection);

enum class PrinterSourceKind {
    androidUsb,
    androidBluetooth,
    windowsSpooler,
    windowsSerial,
    cups,
    ble,
    network,
    system
};
PrinterGroup printerGroupOf(PrinterSourceKind kind);

enum class PrinterPlatform { android, ios, windows, macos, linux, web };
// The platform this build runs on.
PrinterPlatform currentPrinterPlatform();

// Null when the job was handed over, else the failure (a PrinterException from transports).
using PrintDone = std::function<void(std::exception_ptr error)>;

// A printer reachable by bytes. Transports are immutable values shared by pointer. `write`
// reports once through `done` on the calling thread's event loop; the work lives as a child
// of `context`, and destroying the context drops it without a report.
class PrinterTransport {
public:
    virtual ~PrinterTransport() = default;
    virtual QString id() const = 0;
    virtual QString label() const = 0;
    virtual PrinterConnection connection() const = 0;
    virtual void write(const QByteArray& bytes, PrintDone done, QObject* context) const = 0;
    // The second line shown to the user; none for transports that have none.
    virtual std::optional<QString> detail() const { return std::nullopt; }
};

using TransportPtr = std::shared_ptr<const PrinterTransport>;
using TransportList = std::vector<TransportPtr>;

// What a listing found, or why it failed (a PrinterException).
using DiscoverDone = std::function<void(TransportList transports, std::exception_ptr error)>;

// A source of printers of one kind.
class PrinterRestorer {
public:
    virtual ~PrinterRestorer() = default;
    virtual void discover(DiscoverDone done, QObject* context) = 0;
    // The transport for an id of this source's kind, made without any I/O; none for another
    // kind or a malformed id. The label is the saved printer's.
    virtual TransportPtr restore(const QString& id, const QString& label) const = 0;
};

struct PrinterSource {
    PrinterSourceKind kind;
    std::shared_ptr<PrinterRestorer> restorer;
};

enum class PdfOutput { dialog, systemPrinter, share, ipp };

// The PDF ways out: the print dialog, a named system printer, the share sheet and an IPP
// printer. They print PDF documents, never raw bytes.
class PdfPrinterChoice final : public PrinterTransport {
public:
    static constexpr int kDefaultIppPort = 631;

    static std::shared_ptr<const PdfPrinterChoice> dialog();
    static std::shared_ptr<const PdfPrinterChoice> share();
    static std::shared_ptr<const PdfPrinterChoice> systemPrinter(QString url, QString label);
    static std::shared_ptr<const PdfPrinterChoice> ipp(QString host, int port, QString label);

    // The choice an id names; none for an id of another kind or a malformed one.
    static std::shared_ptr<const PdfPrinterChoice> parse(const QString& id, const QString& label);
    static std::optional<std::pair<QString, int>> parseIppId(const QString& id);
    static QString ippId(const QString& host, int port);
    static QString ippUrl(const QString& host, int port);

    PdfOutput output() const { return m_output; }
    const std::optional<QString>& url() const { return m_url; }
    const std::optional<QString>& host() const { return m_host; }
    int port() const { return m_port; }

    QString id() const override;
    QString label() const override { return m_label; }
    PrinterConnection connection() const override;
    std::optional<QString> detail() const override;
    // Always fails with unsupported: these choices take PDF documents.
    void write(const QByteArray& bytes, PrintDone done, QObject* context) const override;

    PdfPrinterChoice(
        PdfOutput output, QString label, std::optional<QString> url, std::optional<QString> host, int port);

private:
    PdfOutput m_output;
    QString m_label;
    std::optional<QString> m_url;
    std::optional<QString> m_host;
    int m_port;
};

// A port written as decimal digits only, 1 to 65535; none for anything else.
std::optional<int> parsePrinterPort(const QString& text);
// "<prefix><host>:<port>" split at the last ":", which must not be the first character of the
// rest; none when the prefix, the host or the port is missing or the port is out of range.
std::optional<std::pair<QString, int>> parseHostPortId(const QString& id, const QString& prefix);

// Reports `done(error)` on the next event-loop turn, bound to the context, so that a transport
// that fails at once still never reports inside its caller's call.
void reportLater(QObject* context, PrintDone done, std::exception_ptr error);

} // namespace tarlex::printing
