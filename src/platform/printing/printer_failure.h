#pragma once

// Why a printer could not be reached or refused a job, as one closed set of kinds, and the
// exception every transport raises with it.

#include "core/errors.h"

#include <QString>

#include <exception>
#include <optional>

namespace tarlex::printing {

enum class PrinterFailureKind {
    unsupported, // the path cannot do this
    permissionDenied,
    adapterOff, // Bluetooth switched off
    locationOff, // location services needed for a Bluetooth scan are off
    notFound, // printer not reachable
    busy,
    timeout,
    rejected, // the printer or the system refused the job
    unknown,
};

QString printerFailureKindName(PrinterFailureKind kind);

// A failed print or listing. The text form (also the base's message) is
// "PrinterException(<kind>: <message>)", without ": <message>" when there is none.
class PrinterException : public TarlexError {
public:
    explicit PrinterException(PrinterFailureKind kind, std::optional<QString> detail = std::nullopt);

    PrinterFailureKind kind() const noexcept { return m_kind; }
    const std::optional<QString>& detail() const noexcept { return m_detail; }

protected:
    // For the failures of a platform that keep their own text form (the Android channel's).
    PrinterException(PrinterFailureKind kind, std::optional<QString> detail, QString text);

private:
    PrinterFailureKind m_kind;
    std::optional<QString> m_detail;
};

// An awaited step that ran past its time limit (a hung tool, a printer that never answers).
class PrinterTimeoutError : public TarlexError {
public:
    using TarlexError::TarlexError;
};

// An operation this platform or path does not implement.
class PrinterUnsupportedError : public TarlexError {
public:
    using TarlexError::TarlexError;
};

// The kind of any error: a printer exception keeps its own, time-outs and unsupported
// operations are recognised by type, everything else by the words of its text.
PrinterFailureKind printerFailureOf(const std::exception_ptr& error);
// The words rule alone, for a text (lower-cased here).
PrinterFailureKind printerFailureOfText(const QString& text);

// `error` as a printer exception: one passes unchanged, any other becomes one whose kind is
// printerFailureOf (with `unknownAs` instead of unknown) and whose message is the error's text.
PrinterException asPrinterException(const std::exception_ptr& error, PrinterFailureKind unknownAs);

} // namespace tarlex::printing
