/*
 * Reduces whatever a printer transport throws to one failure kind plus a readable detail.
 * printerFailureOf() trusts the exception's type first and falls back to searching its text for
 * known words. asPrinterException() builds on that and wraps the result in a PrinterException, the
 * form in which kind and detail travel together.
 */
#include "platform/printing/printer_failure.h"

#include "platform/printing/raw_send.h"

#include <array>
#include <utility>
#include <vector>

namespace tarlex::printing {

QString printerFailureKindName(PrinterFailureKind kind)
{
    // Without a default branch the compiler can warn when a new kind has no name here. `unknown`
    // shares the ending with values outside the enum.
    switch (kind) {
    case PrinterFailureKind::unsupported:
        return QStringLiteral("unsupported");
    case PrinterFailureKind::permissionDenied:
        return QStringLiteral("permissionDenied");
    case PrinterFailureKind::adapterOff:
        return QStringLiteral("adapterOff");
    case PrinterFailureKind::locationOff:
        return QStringLiteral("locationOff");
    case PrinterFailureKind::notFound:
        return QStringLiteral("notFound");
    case PrinterFailureKind::busy:
        return QStringLiteral("busy");
    case PrinterFailureKind::timeout:
        return QStringLiteral("timeout");
    case PrinterFailureKind::rejected:
        return QStringLiteral("rejected");
    case PrinterFailureKind::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

namespace {

// Gives "PrinterException(busy: port open)" with a detail and "PrinterException(busy)" without
// one.
QString printerExceptionText(PrinterFailureKind kind, const std::optional<QString>& detail)
{
    QString text = QStringLiteral("PrinterException(") + printerFailureKindName(kind);
    if (detail) {
        text += QStringLiteral(": ") + *detail;
    }
    return text + QLatin1Char(')');
}

// One row of the table in printerFailureOfText(). The words must be lower case, because they are
// compared with lowered text.
struct FailureWords {
    PrinterFailureKind kind;
    std::vector<const char*> words;
};

} // namespace

// The base class is initialized before the members, so the text is built from `detail` before it
// is moved away.
PrinterException::PrinterException(PrinterFailureKind kind, std::optional<QString> detail)
    : TarlexError(printerExceptionText(kind, detail))
    , m_kind(kind)
    , m_detail(std::move(detail))
{
}

PrinterException::PrinterException(PrinterFailureKind kind, std::optional<QString> detail, QString text)
    : TarlexError(std::move(text))
    , m_kind(kind)
    , m_detail(std::move(detail))
{
}

PrinterFailureKind printerFailureOfText(const QString& text)
{
    // First row that matches wins: a text naming both a permission and a time-out is a
    // permission problem, which the user can fix.
    static const std::array<FailureWords, 7> rows { {
        { PrinterFailureKind::permissionDenied, { "permission", "not authorized", "unauthorized", "denied" } },
        { PrinterFailureKind::adapterOff,
            { "must be turned on", "adapter is off", "adapterisoff", "bluetooth is off", "bluetooth off", "turned off",
                "powered off" } },
        { PrinterFailureKind::locationOff, { "location" } },
        { PrinterFailureKind::timeout, { "timeout", "timed out" } },
        { PrinterFailureKind::busy, { "busy", "in use" } },
        { PrinterFailureKind::notFound,
            { "not found", "no such", "refused", "unreachable", "disconnected", "not connected", "does not exist" } },
        { PrinterFailureKind::unsupported, { "unsupported", "not supported" } },
    } };
    const QString lower = text.toLower();
    for (const FailureWords& row : rows) {
        for (const char* word : row.words) {
            // Words match anywhere in the text: "Connection refused" gives notFound, and
            // "Permission denied after timeout" gives permissionDenied because that row comes
            // first.
            if (lower.contains(QLatin1String(word))) {
                return row.kind;
            }
        }
    }
    return PrinterFailureKind::unknown;
}

PrinterFailureKind printerFailureOf(const std::exception_ptr& error)
{
    // A null pointer must not be rethrown, so it is answered before the try.
    if (!error) {
        return PrinterFailureKind::unknown;
    }
    try {
        std::rethrow_exception(error);
    } catch (const PrinterException& e) {
        return e.kind();
    } catch (const PrinterTimeoutError&) {
        return PrinterFailureKind::timeout;
    } catch (const RawSendError& e) {
        // A send error that did not time out leaves the handler without returning and is judged by
        // its text below, like any unlisted type.
        if (e.timedOut()) {
            return PrinterFailureKind::timeout;
        }
    } catch (const PrinterUnsupportedError&) {
        return PrinterFailureKind::unsupported;
    } catch (...) {
    }
    return printerFailureOfText(errorText(error));
}

// `error` must hold an exception, as it is rethrown at once. One that is already a
// PrinterException comes back as it is, even with kind unknown; `unknownAs` applies only to other
// errors.
PrinterException asPrinterException(const std::exception_ptr& error, PrinterFailureKind unknownAs)
{
    try {
        std::rethrow_exception(error);
    } catch (const PrinterException& e) {
        return e;
    } catch (...) {
    }
    PrinterFailureKind kind = printerFailureOf(error);
    // The caller's context fills the gap: with `unknownAs` set to notFound, an error whose text
    // matches no row becomes notFound and keeps its own text as detail.
    if (kind == PrinterFailureKind::unknown) {
        kind = unknownAs;
    }
    return PrinterException(kind, errorText(error));
}

} // namespace tarlex::printing
