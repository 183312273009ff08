/*
 * Prints through the system's spooler and lists its queues, using the lp and lpstat tools by way
 * of a CommandRunner. Discovery runs lpstat twice, for the printers and then for their devices;
 * parseLpstat joins the two listings by queue name, and cupsConnection decides from the device URI
 * which queues become transports. A transport hands its job to lp on standard input and translates
 * the tool's outcome into a PrinterException or success.
 */
#include "platform/printing/cups_printers.h"

#include "platform/printing/printer_failure.h"

#include <QPointer>
#include <QRegularExpression>

#include <utility>

namespace tarlex::printing {

namespace {

const QString kLpstat = QStringLiteral("/usr/bin/lpstat");
const QString kLp = QStringLiteral("/usr/bin/lp");

} // namespace

std::vector<CupsQueue> parseLpstat(const QString& printerListing, const QString& deviceListing)
{
    static const QRegularExpression deviceLine(QStringLiteral(R"(^device for\s+([^:]+):\s*(\S+))"));
    static const QRegularExpression printerLine(QStringLiteral(R"(^printer\s+(\S+)\s+(.*)$)"));
    // Names in the order first seen; a later line for a name replaces its URI.
    QStringList deviceNames;
    QHash<QString, QString> devices;
    for (const QString& raw : deviceListing.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = deviceLine.match(raw.trimmed());
        if (!match.hasMatch()) {
            continue;
        }
        const QString name = match.captured(1).trimmed();
        if (!devices.contains(name)) {
            deviceNames.push_back(name);
        }
        devices.insert(name, match.captured(2).trimmed());
    }
    std::vector<CupsQueue> queues;
    QSet<QString> listed;
    for (const QString& raw : printerListing.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = printerLine.match(raw.trimmed());
        if (!match.hasMatch()) {
            continue;
        }
        const QString name = match.captured(1);
        // A printer without a device line gets an empty URI, which cupsConnection does not
        // recognise, so discover leaves it out.
        queues.push_back({ name, devices.value(name) });
        listed.insert(name);
    }
    for (const QString& name : deviceNames) {
        if (!listed.contains(name)) {
            queues.push_back({ name, devices.value(name) });
        }
    }
    return queues;
}

std::optional<PrinterConnection> cupsConnection(const QString& deviceUri)
{
    const QString uri = deviceUri.toLower();
    if (uri.startsWith(QLatin1String("usb:"))) {
        return PrinterConnection::usb;
    }
    if (uri.startsWith(QLatin1String("bluetooth:")) || uri.startsWith(QLatin1String("bt:"))) {
        return PrinterConnection::bluetooth;
    }
    if (uri.startsWith(QLatin1String("serial:"))) {
        return PrinterConnection::serial;
    }
    if (uri.startsWith(QLatin1String("socket:"))) {
        return PrinterConnection::network;
    }
    return std::nullopt;
}

CupsPrinterTransport::CupsPrinterTransport(
    QString queue, std::shared_ptr<CommandRunner> runner, std::optional<QString> label, PrinterConnection connection)
    : m_queue(std::move(queue))
    , m_runner(std::move(runner))
    , m_label(std::move(label))
    , m_connection(connection)
{
}

QString CupsPrinterTransport::label() const
{
    if (m_label) {
        return *m_label;
    }
    // Works on a copy, because lp needs the queue name with its underscores: "Bon_Theke" is shown
    // as "Bon Theke" but printed to as "Bon_Theke".
    QString label = m_queue;
    return label.replace(QLatin1Char('_'), QLatin1Char(' '));
}

void CupsPrinterTransport::write(const QByteArray& bytes, PrintDone done, QObject* context) const
{
    // The option raw has the spooler pass the bytes on without converting them, which printer
    // commands need. The job travels on standard input, so no temporary file is involved.
    m_runner->run(
        kLp,
        { QStringLiteral("-d"), m_queue, QStringLiteral("-o"), QStringLiteral("raw"), QStringLiteral("-t"),
            QStringLiteral("TARLEX") },
        bytes,
        [done = std::move(done)](const CommandResult& result, std::exception_ptr error) {
            if (!done) {
                return;
            }
            // The tool did not run to a usable end: it failed to start, ran past its limit or
            // wrote unreadable output. The exit code means nothing in this case.
            if (error) {
                done(std::make_exception_ptr(PrinterException(printerFailureOf(error), errorText(error))));
                return;
            }
            // Success means that the spooler took the job; the paper may come out later.
            if (result.exitCode == 0) {
                done(nullptr);
                return;
            }
            // lp's exit code does not tell a missing queue from a refused job, so its English
            // message decides. Exit code 1 with "lp: The printer or class does not exist." becomes
            // notFound with the text "lp 1: lp: The printer or class does not exist."; other
            // messages become rejected.
            const QString stderrLower = result.stderrText.toLower();
            const bool unknownQueue = stderrLower.contains(QLatin1String("does not exist"))
                || stderrLower.contains(QLatin1String("unknown destination"))
                || stderrLower.contains(QLatin1String("not found"));
            done(std::make_exception_ptr(
                PrinterException(unknownQueue ? PrinterFailureKind::notFound : PrinterFailureKind::rejected,
                    QStringLiteral("lp ") + QString::number(result.exitCode) + QStringLiteral(": ")
                        + result.stderrText.trimmed())));
        },
        context);
}

CupsPrinterDiscovery::CupsPrinterDiscovery(std::shared_ptr<CommandRunner> runner)
    : m_runner(std::move(runner))
{
}

void CupsPrinterDiscovery::discover(DiscoverDone done, QObject* context)
{
    // An lpstat that cannot be run, times out or writes malformed output counts as unsupported:
    // this way of printing is not to be had here.
    auto fail = [done](std::exception_ptr error) {
        done({}, std::make_exception_ptr(PrinterException(PrinterFailureKind::unsupported, errorText(error))));
    };
    // Copied out of the member, so that the callbacks do not depend on this discovery still
    // existing; the transports they create share the same runner.
    std::shared_ptr<CommandRunner> runner = m_runner;
    // The second command needs the context as its owner, and the context may be gone by the time
    // the first one answers; a plain pointer would not show that.
    QPointer<QObject> guard(context);
    // One after the other: the device listing only once the printer listing is in.
    runner->run(
        kLpstat, { QStringLiteral("-p") }, std::nullopt,
        [runner, done, fail, guard](const CommandResult& printers, std::exception_ptr error) {
            if (error) {
                fail(error);
                return;
            }
            // Nobody is left to report to, so the search stops before the second command.
            if (!guard) {
                return;
            }
            runner->run(
                kLpstat, { QStringLiteral("-v") }, std::nullopt,
                [runner, done, fail, printers](const CommandResult& devices, std::exception_ptr error) {
                    if (error) {
                        fail(error);
                        return;
                    }
                    TransportList transports;
                    // The exit codes of both commands play no part: what was printed decides, and
                    // a listing without queues gives an empty list, not an error.
                    for (const CupsQueue& queue : parseLpstat(printers.stdoutText, devices.stdoutText)) {
                        if (const std::optional<PrinterConnection> connection = cupsConnection(queue.device)) {
                            transports.push_back(std::make_shared<const CupsPrinterTransport>(
                                queue.name, runner, std::nullopt, *connection));
                        }
                    }
                    done(std::move(transports), nullptr);
                },
                guard.data());
        },
        context);
}

// "cups:Kasse" gives the queue Kasse; "cups:" alone or another prefix gives null. An empty label
// is passed on as none, so that label() derives one from the queue name.
TransportPtr CupsPrinterDiscovery::restore(const QString& id, const QString& label) const
{
    const QString prefix = QStringLiteral("cups:");
    if (!id.startsWith(prefix) || id.size() <= prefix.size()) {
        return nullptr;
    }
    // The device is not known without asking the spooler; restoring does no I/O.
    return std::make_shared<const CupsPrinterTransport>(id.mid(prefix.size()), m_runner,
        label.isEmpty() ? std::nullopt : std::optional<QString>(label), PrinterConnection::usb);
}

} // namespace tarlex::printing
