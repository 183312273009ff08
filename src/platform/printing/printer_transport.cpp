/*
 * Translates between printer ids, enum values and their stored texts, and implements the PDF ways
 * out as transports. A PDF choice writes itself as an id, and parse turns that id back into an
 * equivalent choice; IPP ids pass through parseIppId, parseHostPortId and parsePrinterPort on the
 * way. Text that does not fit gives nullopt or a null pointer, not an exception. Raw bytes sent to
 * a PDF choice are refused through reportLater, which defers the answer to the context's event
 * loop.
 */
#include "platform/printing/printer_transport.h"

#include "platform/printing/printer_failure.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <array>

namespace tarlex::printing {

namespace {

// printerConnectionFromName searches this list, so a connection added to the enum but not here
// would get a name that cannot be read back.
constexpr std::array<PrinterConnection, 6> kConnections { PrinterConnection::system, PrinterConnection::network,
    PrinterConnection::usb, PrinterConnection::bluetooth, PrinterConnection::ble, PrinterConnection::serial };

} // namespace

QString printerConnectionName(PrinterConnection connection)
{
    switch (connection) {
    case PrinterConnection::system:
        return QStringLiteral("system");
    case PrinterConnection::network:
        return QStringLiteral("network");
    case PrinterConnection::usb:
        return QStringLiteral("usb");
    case PrinterConnection::bluetooth:
        return QStringLiteral("bluetooth");
    case PrinterConnection::ble:
        return QStringLiteral("ble");
    // The last case leaves the switch instead of returning, so there is a return for every path
    // without a default label, which would silence the compiler's hint about an unhandled
    // enumerator.
    case PrinterConnection::serial:
        break;
    }
    return QStringLiteral("serial");
}

std::optional<PrinterConnection> printerConnectionFromName(const QString& name)
{
    for (PrinterConnection connection : kConnections) {
        if (printerConnectionName(connection) == name) {
            return connection;
        }
    }
    return std::nullopt;
}

PrinterGroup printerGroupOf(PrinterConnection connection)
{
    switch (connection) {
    case PrinterConnection::usb:
    // Serial links are listed with USB here, whereas the overload for source kinds puts
    // windowsSerial under bluetooth; the two mappings are not interchangeable.
    case PrinterConnection::serial:
        return PrinterGroup::usb;
    case PrinterConnection::bluetooth:
        return PrinterGroup::bluetooth;
    case PrinterConnection::ble:
        return PrinterGroup::ble;
    case PrinterConnection::network:
        return PrinterGroup::network;
    case PrinterConnection::system:
        break;
    }
    return PrinterGroup::system;
}

PrinterGroup printerGroupOf(PrinterSourceKind kind)
{
    switch (kind) {
    case PrinterSourceKind::androidUsb:
    case PrinterSourceKind::windowsSpooler:
    case PrinterSourceKind::cups:
        return PrinterGroup::usb;
    case PrinterSourceKind::androidBluetooth:
    case PrinterSourceKind::windowsSerial:
        return PrinterGroup::bluetooth;
    case PrinterSourceKind::ble:
        return PrinterGroup::ble;
    case PrinterSourceKind::network:
        return PrinterGroup::network;
    case PrinterSourceKind::system:
        break;
    }
    return PrinterGroup::system;
}

PrinterPlatform currentPrinterPlatform()
{
#if defined(Q_OS_MACOS)
    return PrinterPlatform::macos;
#elif defined(Q_OS_WIN)
    return PrinterPlatform::windows;
#elif defined(Q_OS_ANDROID)
    return PrinterPlatform::android;
#elif defined(Q_OS_IOS)
    return PrinterPlatform::ios;
#else
    return PrinterPlatform::linux;
#endif
}

std::optional<int> parsePrinterPort(const QString& text)
{
    // The largest port has five digits. The limit also keeps the sum below from overflowing: it
    // reaches 99999 at most before the range check.
    if (text.isEmpty() || text.size() > 5) {
        return std::nullopt;
    }
    int port = 0;
    for (QChar c : text) {
        // Compares with the ASCII digits, so a sign, a space or a digit of another script is
        // refused. Leading zeros pass: "0631" adds up to 631.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
        port = port * 10 + (c.unicode() - u'0');
    }
    if (port < 1 || port > 65535) {
        return std::nullopt;
    }
    return port;
}

std::optional<std::pair<QString, int>> parseHostPortId(const QString& id, const QString& prefix)
{
    if (!id.startsWith(prefix)) {
        return std::nullopt;
    }
    const QString rest = id.mid(prefix.size());
    // Splitting at the last colon keeps a host that contains colons whole: "fe80::1:9100" gives
    // "fe80::1" and 9100. With no colon the index is -1 and with an empty host it is 0, so one
    // test refuses both.
    const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0) {
        return std::nullopt;
    }
    const std::optional<int> port = parsePrinterPort(rest.mid(colon + 1));
    if (!port) {
        return std::nullopt;
    }
    return std::make_pair(rest.left(colon), *port);
}

void reportLater(QObject* context, PrintDone done, std::exception_ptr error)
{
    QMetaObject::invokeMethod(
        context,
        [done = std::move(done), error]() {
            // Calling an empty std::function would throw, so a caller without interest in the
            // result may pass none.
            if (done) {
                done(error);
            }
        },
        Qt::QueuedConnection);
}

PdfPrinterChoice::PdfPrinterChoice(
    PdfOutput output, QString label, std::optional<QString> url, std::optional<QString> host, int port)
    : m_output(output)
    , m_label(std::move(label))
    , m_url(std::move(url))
    , m_host(std::move(host))
    , m_port(port)
{
}

std::shared_ptr<const PdfPrinterChoice> PdfPrinterChoice::dialog()
{
    // Made on the first call and then shared by all callers. Neither id nor detail reads the port
    // for this output.
    static const auto choice
        = std::make_shared<const PdfPrinterChoice>(PdfOutput::dialog, QString(), std::nullopt, std::nullopt, 631);
    return choice;
}

std::shared_ptr<const PdfPrinterChoice> PdfPrinterChoice::share()
{
    static const auto choice
        = std::make_shared<const PdfPrinterChoice>(PdfOutput::share, QString(), std::nullopt, std::nullopt, 631);
    return choice;
}

std::shared_ptr<const PdfPrinterChoice> PdfPrinterChoice::systemPrinter(QString url, QString label)
{
    return std::make_shared<const PdfPrinterChoice>(
        PdfOutput::systemPrinter, std::move(label), std::move(url), std::nullopt, kDefaultIppPort);
}

std::shared_ptr<const PdfPrinterChoice> PdfPrinterChoice::ipp(QString host, int port, QString label)
{
    return std::make_shared<const PdfPrinterChoice>(
        PdfOutput::ipp, std::move(label), std::nullopt, std::move(host), port);
}

std::optional<std::pair<QString, int>> PdfPrinterChoice::parseIppId(const QString& id)
{
    return parseHostPortId(id, QStringLiteral("pdf:ipp:"));
}

QString PdfPrinterChoice::ippId(const QString& host, int port)
{
    return QStringLiteral("pdf:ipp:") + host + QLatin1Char(':') + QString::number(port);
}

QString PdfPrinterChoice::ippUrl(const QString& host, int port)
{
    return QStringLiteral("ipp://") + host + QLatin1Char(':') + QString::number(port) + QStringLiteral("/ipp/print");
}

std::shared_ptr<const PdfPrinterChoice> PdfPrinterChoice::parse(const QString& id, const QString& label)
{
    if (id == QLatin1String("pdf:dialog")) {
        return dialog();
    }
    if (id == QLatin1String("pdf:share")) {
        return share();
    }
    if (const auto hostPort = parseIppId(id)) {
        // An IPP printer without a label shows its host instead; a system printer below keeps an
        // empty label as it is.
        return ipp(hostPort->first, hostPort->second, label.isEmpty() ? hostPort->first : label);
    }
    const QString printerPrefix = QStringLiteral("pdf:printer:");
    // The size test refuses the bare prefix, which would name a system printer with an empty url.
    if (id.startsWith(printerPrefix) && id.size() > printerPrefix.size()) {
        return systemPrinter(id.mid(printerPrefix.size()), label);
    }
    return nullptr;
}

QString PdfPrinterChoice::id() const
{
    switch (m_output) {
    case PdfOutput::dialog:
        return QStringLiteral("pdf:dialog");
    case PdfOutput::systemPrinter:
        return QStringLiteral("pdf:printer:") + m_url.value_or(QString());
    case PdfOutput::share:
        return QStringLiteral("pdf:share");
    case PdfOutput::ipp:
        break;
    }
    // The port is written even when it is the default, because parseIppId refuses an id without
    // one.
    return ippId(m_host.value_or(QString()), m_port);
}

PrinterConnection PdfPrinterChoice::connection() const
{
    return m_output == PdfOutput::ipp ? PrinterConnection::network : PrinterConnection::system;
}

std::optional<QString> PdfPrinterChoice::detail() const
{
    if (m_output != PdfOutput::ipp) {
        return std::nullopt;
    }
    const QString host = m_host.value_or(QString());
    // The default port is left out of the shown text: port 631 gives just the host, port 8631
    // gives the host followed by ":8631".
    return m_port == kDefaultIppPort ? host : host + QLatin1Char(':') + QString::number(m_port);
}

void PdfPrinterChoice::write(const QByteArray&, PrintDone done, QObject* context) const
{
    // The failure goes through done, not out as an exception, so the caller needs only one path
    // for errors.
    reportLater(context, std::move(done),
        std::make_exception_ptr(
            PrinterException(PrinterFailureKind::unsupported, QStringLiteral("PDF-Weg nimmt keine ESC/POS-Bytes"))));
}

} // namespace tarlex::printing
