/*
 * Sends raw bytes to printers through the Windows spooler or a COM port, and finds and restores
 * such printers. A transport's write copies its name, API pointer and bytes into a job, which
 * runWinJob hands to the runner; spoolRawJob or writeSerialJob then makes the blocking calls in
 * order and returns an exception value, or none on success. Discovery uses the runner in the same
 * way: the work step fills a shared list and the completion step filters it into transports.
 * Transports keep no open handle between jobs, so each write opens and closes its printer or port
 * itself.
 */
#include "platform/printing/windows_printers.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tarlex::printing {

namespace {

// Each chunk is one writeFile call and so has the write time-out to itself; a long receipt sent in
// one call would have to finish within a single time-out.
constexpr qsizetype kSerialChunk = 4096;

// Holds the codes that mean the same for both kinds of call; nullopt leaves the choice to the
// caller. Code 5 is absent because the spooler and the serial port read it differently.
std::optional<PrinterFailureKind> winSharedKind(std::uint32_t error)
{
    switch (error) {
    case 2: // file not found
    case 3: // path not found
    case 21: // not ready
    case 31: // general failure
    case 1167: // device not connected
    case 1168: // not found
    case 1801: // invalid printer name
        return PrinterFailureKind::notFound;
    case 32: // sharing violation
    case 170: // busy
        return PrinterFailureKind::busy;
    case 50: // not supported
        return PrinterFailureKind::unsupported;
    case 121: // semaphore time-out
    case 1460: // time-out
        return PrinterFailureKind::timeout;
    default:
        break;
    }
    return std::nullopt;
}

QString winCode(std::uint32_t error)
{
    return QString::number(error);
}

// Ends what a spooler job started, in reverse, whichever way the job leaves.
class SpoolJobCloser {
public:
    SpoolJobCloser(Win32PrintApi& api, std::uint64_t handle)
        : m_api(api)
        , m_handle(handle)
    {
    }
    // The flags record how far the job got, so only what was started is ended: a failed
    // startDocRaw leads to closePrinter alone, a failed startPage to endDoc and then closePrinter.
    ~SpoolJobCloser()
    {
        if (m_page) {
            m_api.endPage(m_handle);
        }
        if (m_doc) {
            m_api.endDoc(m_handle);
        }
        m_api.closePrinter(m_handle);
    }
    // A copy would end the job and close the same handle a second time.
    SpoolJobCloser(const SpoolJobCloser&) = delete;
    SpoolJobCloser& operator=(const SpoolJobCloser&) = delete;

    void docStarted() { m_doc = true; }
    void pageStarted() { m_page = true; }

private:
    // Borrowed: the closer must not outlive the API object, which the job's lambda keeps alive
    // through its shared pointer.
    Win32PrintApi& m_api;
    std::uint64_t m_handle;
    bool m_doc = false;
    bool m_page = false;
};

// Closes the port on every way out of the scope. Create it only after a successful openPort, since
// it closes its handle without a test.
class SerialPortCloser {
public:
    SerialPortCloser(Win32PrintApi& api, std::uint64_t handle)
        : m_api(api)
        , m_handle(handle)
    {
    }
    ~SerialPortCloser() { m_api.closeHandle(m_handle); }
    SerialPortCloser(const SerialPortCloser&) = delete;
    SerialPortCloser& operator=(const SerialPortCloser&) = delete;

private:
    Win32PrintApi& m_api;
    std::uint64_t m_handle;
};

// A job's result crosses from the worker as a value; anything the calls throw becomes one.
std::optional<PrinterException> winJobGuarded(const std::function<std::optional<PrinterException>()>& job)
{
    try {
        return job();
    } catch (...) {
        return asPrinterException(std::current_exception(), PrinterFailureKind::rejected);
    }
}

// Gives done a null exception_ptr on success. Both lambdas own the result, because it must outlive
// this call: the first writes it and the second reads it, so the runner has to finish the first
// before it starts the second.
void runWinJob(const std::shared_ptr<PrintWorkRunner>& runner, std::function<std::optional<PrinterException>()> job,
    PrintDone done, QObject* context)
{
    auto result = std::make_shared<std::optional<PrinterException>>();
    runner->run([job = std::move(job), result] { *result = winJobGuarded(job); },
        [result, done = std::move(done)] {
            if (done) {
                // One star reaches the optional, two the exception inside it.
                done(*result ? std::make_exception_ptr(**result) : nullptr);
            }
        },
        context);
}

} // namespace

// Decides code 5 itself, then asks the shared table; an unlisted code becomes rejected. So 1801
// gives notFound and 5 gives permissionDenied.
PrinterFailureKind spoolerFailureKind(std::uint32_t error)
{
    if (error == 5) { // access denied: no rights on this printer
        return PrinterFailureKind::permissionDenied;
    }
    return winSharedKind(error).value_or(PrinterFailureKind::rejected);
}

// Differs from spoolerFailureKind only at code 5, which means busy here.
PrinterFailureKind serialFailureKind(std::uint32_t error)
{
    if (error == 5) { // access denied: another program holds the port
        return PrinterFailureKind::busy;
    }
    return winSharedKind(error).value_or(PrinterFailureKind::rejected);
}

QString firstSpoolerPort(const QString& ports)
{
    // "USB001, LPT1" gives "USB001"; text without a comma comes back whole, and empty text stays
    // empty.
    return ports.section(QLatin1Char(','), 0, 0).trimmed();
}

std::optional<PrinterConnection> spoolerConnection(const WinSpoolPrinter& printer)
{
    // Driver and name are searched together, since either may carry the word: a driver "Microsoft
    // Print to PDF" rules the printer out whatever its name or port.
    const QString both = (printer.driver + QLatin1Char(' ') + printer.name).toLower();
    for (const char* word : { "pdf", "xps", "onenote", "fax", "send to" }) {
        if (both.contains(QLatin1String(word))) {
            return std::nullopt;
        }
    }
    // Only the first port decides, so "COM3:,USB001" counts as serial. Upper case makes the prefix
    // tests ignore the spelling of the port.
    const QString port = firstSpoolerPort(printer.port).toUpper();
    // TMUSB needs its own entry because the test looks at the start of the text, where "TMUSB001"
    // does not match USB.
    for (const char* prefix : { "USB", "TMUSB", "ESDPRT", "DOT4", "LPT" }) {
        if (port.startsWith(QLatin1String(prefix))) {
            return PrinterConnection::usb;
        }
    }
    if (port.startsWith(QLatin1String("BTH"))) {
        return PrinterConnection::bluetooth;
    }
    if (port.startsWith(QLatin1String("COM"))) {
        return PrinterConnection::serial;
    }
    return std::nullopt;
}

bool isPlainComPortName(const QString& port)
{
    if (port.isEmpty() || port.size() > 64) {
        return false;
    }
    // Compares code units instead of asking QChar for letters and digits, which would also accept
    // those outside ASCII.
    return std::all_of(port.begin(), port.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'_'
            || u == u'-';
    });
}

int comPortNumber(const QString& port)
{
    // Gathers digits from anywhere in the name: "COM12" gives 12. The conversion fails both
    // without digits and when the number does not fit an int; either way the result is 0, so such
    // a port sorts first.
    QString digits;
    for (QChar c : port) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits.append(c);
        }
    }
    bool ok = false;
    const int number = digits.toInt(&ok);
    return ok ? number : 0;
}

std::optional<PrinterException> spoolRawJob(Win32PrintApi& api, const QString& printerName, const QByteArray& bytes)
{
    const WinCall opened = api.openPrinter(printerName);
    if (!opened.succeeded()) {
        return PrinterException(
            spoolerFailureKind(opened.error), QStringLiteral("OpenPrinter ") + winCode(opened.error));
    }
    // Declared only after the open succeeded, as there is no handle to close before that. From
    // here on each return closes the printer.
    SpoolJobCloser closer(api, *opened.value);
    const WinCall doc = api.startDocRaw(*opened.value);
    if (!doc.succeeded()) {
        return PrinterException(spoolerFailureKind(doc.error), QStringLiteral("StartDocPrinter ") + winCode(doc.error));
    }
    // Told only after success, so that the closer never ends a document that did not start; the
    // same holds for the page below.
    closer.docStarted();
    const WinCall page = api.startPage(*opened.value);
    if (!page.succeeded()) {
        return PrinterException(
            spoolerFailureKind(page.error), QStringLiteral("StartPagePrinter ") + winCode(page.error));
    }
    closer.pageStarted();
    // The spooler may take fewer bytes than offered, so the loop offers the rest again from this
    // position. With 10000 bytes and a first count of 4096, the next call gets the remaining 5904.
    qsizetype offset = 0;
    while (offset < bytes.size()) {
        const WinCall written = api.writePrinter(*opened.value, bytes.mid(offset));
        if (written.succeeded() && *written.value > 0) {
            // A count beyond what was handed over would skip bytes: take at most the rest.
            offset += static_cast<qsizetype>(std::min<std::uint64_t>(*written.value, bytes.size() - offset));
            continue;
        }
        // A call that succeeds but takes 0 bytes also ends the job, or the loop would never
        // advance. It carries no error to map, so its kind is set here.
        const PrinterFailureKind kind
            = written.succeeded() ? PrinterFailureKind::rejected : spoolerFailureKind(written.error);
        return PrinterException(kind,
            QStringLiteral("WritePrinter ") + winCode(written.error) + QStringLiteral(" nach ")
                + QString::number(offset) + QLatin1Char('/') + QString::number(bytes.size()));
    }
    return std::nullopt;
}

std::optional<PrinterException> writeSerialJob(Win32PrintApi& api, const QString& port, const QByteArray& bytes)
{
    // Checked here as well as in discovery and restore, because a transport can also be
    // constructed directly with any text.
    if (!isPlainComPortName(port)) {
        return PrinterException(PrinterFailureKind::notFound, QStringLiteral("kein COM-Anschluss: ") + port);
    }
    const WinCall opened = api.openPort(port);
    if (!opened.succeeded()) {
        return PrinterException(serialFailureKind(opened.error),
            QStringLiteral("CreateFile ") + port + QLatin1Char(' ') + winCode(opened.error));
    }
    SerialPortCloser closer(api, *opened.value);
    // The line settings stay as Windows has them for the port.
    api.setWriteTimeout(*opened.value, Win32PrintApi::kSerialWriteTimeoutMs);
    // 10000 bytes make chunks of 4096, 4096 and 1808, since mid stops at the end of the data. A
    // short write ends the job, so offset is always the count of bytes already written.
    for (qsizetype offset = 0; offset < bytes.size(); offset += kSerialChunk) {
        const QByteArray chunk = bytes.mid(offset, kSerialChunk);
        const WinCall written = api.writeFile(*opened.value, chunk);
        if (!written.succeeded()) {
            return PrinterException(serialFailureKind(written.error),
                QStringLiteral("WriteFile ") + port + QLatin1Char(' ') + winCode(written.error));
        }
        // A short count comes with a successful call and so needs its own test. If the second
        // chunk of a 10000-byte job stops after 1000 bytes, the message ends in 5096/10000.
        if (*written.value < static_cast<std::uint64_t>(chunk.size())) {
            // The port's write time-out ran out with part of the chunk still waiting.
            return PrinterException(PrinterFailureKind::timeout,
                QStringLiteral("WriteFile ") + port + QLatin1Char(' ')
                    + QString::number(static_cast<std::uint64_t>(offset) + *written.value) + QLatin1Char('/')
                    + QString::number(bytes.size()));
        }
    }
    return std::nullopt;
}

WindowsSpoolerTransport::WindowsSpoolerTransport(QString printerName, std::shared_ptr<Win32PrintApi> api,
    std::optional<QString> detail, std::shared_ptr<PrintWorkRunner> runner, PrinterConnection connection)
    : m_name(std::move(printerName))
    , m_api(std::move(api))
    , m_detail(std::move(detail))
    , m_runner(std::move(runner))
    , m_connection(connection)
{
}

void WindowsSpoolerTransport::write(const QByteArray& bytes, PrintDone done, QObject* context) const
{
    // The job holds its own copies, so the transport may be destroyed while the job is still
    // waiting or running.
    runWinJob(
        m_runner, [api = m_api, name = m_name, bytes] { return spoolRawJob(*api, name, bytes); }, std::move(done),
        context);
}

WindowsSerialTransport::WindowsSerialTransport(QString port, std::shared_ptr<Win32PrintApi> api, bool bluetooth,
    std::optional<QString> savedLabel, std::shared_ptr<PrintWorkRunner> runner)
    : m_port(std::move(port))
    , m_api(std::move(api))
    , m_bluetooth(bluetooth)
    , m_savedLabel(std::move(savedLabel))
    , m_runner(std::move(runner))
{
}

std::optional<QString> WindowsSerialTransport::detail() const
{
    // A label "Kitchen" on COM3 gives the detail COM3. When the label is COM3 itself, or none is
    // saved, label() already returns the port and the detail stays empty.
    if (m_savedLabel && *m_savedLabel != m_port) {
        return m_port;
    }
    return std::nullopt;
}

void WindowsSerialTransport::write(const QByteArray& bytes, PrintDone done, QObject* context) const
{
    runWinJob(
        m_runner, [api = m_api, port = m_port, bytes] { return writeSerialJob(*api, port, bytes); }, std::move(done),
        context);
}

WindowsSpoolerDiscovery::WindowsSpoolerDiscovery(
    std::shared_ptr<Win32PrintApi> api, std::shared_ptr<PrintWorkRunner> runner)
    : m_api(std::move(api))
    , m_runner(std::move(runner))
{
}

void WindowsSpoolerDiscovery::discover(DiscoverDone done, QObject* context)
{
    // Owned by both lambdas, because discover may return before either has run.
    auto printers = std::make_shared<std::vector<WinSpoolPrinter>>();
    m_runner->run(
        [api = m_api, printers] {
            // A failed listing turns into an empty one, so done gets an empty list and a null
            // error.
            try {
                *printers = api->enumPrinters();
            } catch (...) {
                printers->clear();
            }
        },
        [api = m_api, runner = m_runner, printers, done] {
            TransportList found;
            for (const WinSpoolPrinter& printer : *printers) {
                // Printers without a local link are skipped; for the others the first port becomes
                // the detail.
                if (const std::optional<PrinterConnection> connection = spoolerConnection(printer)) {
                    found.push_back(std::make_shared<const WindowsSpoolerTransport>(
                        printer.name, api, firstSpoolerPort(printer.port), runner, *connection));
                }
            }
            if (done) {
                done(std::move(found), nullptr);
            }
        },
        context);
}

TransportPtr WindowsSpoolerDiscovery::restore(const QString& id, const QString&) const
{
    const QString prefix = QStringLiteral("win-spool:");
    // An id with nothing after the prefix names no printer. Whether the named printer still exists
    // is not asked here; a missing one shows up when a job tries to open it.
    if (!id.startsWith(prefix) || id.size() == prefix.size()) {
        return nullptr;
    }
    // The id carries only the name, so there is no port to give as detail or to derive a link
    // from, and the connection is set to usb.
    return std::make_shared<const WindowsSpoolerTransport>(
        id.mid(prefix.size()), m_api, std::nullopt, m_runner, PrinterConnection::usb);
}

WindowsSerialDiscovery::WindowsSerialDiscovery(
    std::shared_ptr<Win32PrintApi> api, std::shared_ptr<PrintWorkRunner> runner)
    : m_api(std::move(api))
    , m_runner(std::move(runner))
{
}

void WindowsSerialDiscovery::discover(DiscoverDone done, QObject* context)
{
    auto ports = std::make_shared<std::vector<WinSerialPort>>();
    m_runner->run(
        [api = m_api, ports] {
            try {
                *ports = api->serialPorts();
            } catch (...) {
                ports->clear();
            }
        },
        [api = m_api, runner = m_runner, ports, done] {
            // Sorting by number puts COM10 after COM9, which text order would reverse. The stable
            // sort keeps ports with equal numbers in the order the API listed them.
            std::stable_sort(ports->begin(), ports->end(), [](const WinSerialPort& a, const WinSerialPort& b) {
                return comPortNumber(a.port) < comPortNumber(b.port);
            });
            TransportList found;
            for (const WinSerialPort& port : *ports) {
                // writeSerialJob would refuse such a name, so listing it would offer a printer
                // that cannot print.
                if (!isPlainComPortName(port.port)) {
                    continue;
                }
                // The device path tells the links apart, not the port name: a path with
                // "BthModem0" contains "bth" in lower case and counts as Bluetooth.
                const QString device = port.device.toLower();
                const bool bluetooth
                    = device.contains(QLatin1String("bth")) || device.contains(QLatin1String("bluetooth"));
                found.push_back(
                    std::make_shared<const WindowsSerialTransport>(port.port, api, bluetooth, std::nullopt, runner));
            }
            if (done) {
                done(std::move(found), nullptr);
            }
        },
        context);
}

TransportPtr WindowsSerialDiscovery::restore(const QString& id, const QString& label) const
{
    const QString prefix = QStringLiteral("win-com:");
    // The name check also refuses an empty port, so the bare prefix gives nullptr without a test
    // of its own.
    if (!id.startsWith(prefix) || !isPlainComPortName(id.mid(prefix.size()))) {
        return nullptr;
    }
    // An empty saved label names nothing: the port is the label then.
    return std::make_shared<const WindowsSerialTransport>(
        id.mid(prefix.size()), m_api, false, label.isEmpty() ? std::nullopt : std::optional<QString>(label), m_runner);
}

} // namespace tarlex::printing
