/*
 * Translates errors of the platform's Bluetooth LE central into the printer failures that the rest
 * of the printing code handles. A platform error carries a code and the platform's own text; the
 * code decides the failure kind where it can, and the text is consulted where it cannot. Errors
 * arrive as exception pointers, so the functions rethrow them locally to find their type and hand
 * back a plain result.
 */
#include "platform/printing/platform_ble_api.h"

#include "platform/printing/printer_failure.h"

#include <utility>

namespace tarlex::printing {

// The names become the prefix of the error message, so changing one changes the text that is shown
// or logged. The switch has no default, which lets the compiler warn when a new code is left out;
// `other` and any value outside the list end at the last return.
QString bleErrorCodeName(BleErrorCode code)
{
    switch (code) {
    case BleErrorCode::bluetoothNotAvailable:
        return QStringLiteral("bluetoothNotAvailable");
    case BleErrorCode::notSupported:
        return QStringLiteral("notSupported");
    case BleErrorCode::notImplemented:
        return QStringLiteral("notImplemented");
    case BleErrorCode::operationNotSupported:
        return QStringLiteral("operationNotSupported");
    case BleErrorCode::webBluetoothDisabled:
        return QStringLiteral("webBluetoothDisabled");
    case BleErrorCode::bluetoothNotEnabled:
        return QStringLiteral("bluetoothNotEnabled");
    case BleErrorCode::bluetoothNotAllowed:
        return QStringLiteral("bluetoothNotAllowed");
    case BleErrorCode::unauthorized:
        return QStringLiteral("unauthorized");
    case BleErrorCode::accessDenied:
        return QStringLiteral("accessDenied");
    case BleErrorCode::connectionTimeout:
        return QStringLiteral("connectionTimeout");
    case BleErrorCode::operationTimeout:
        return QStringLiteral("operationTimeout");
    case BleErrorCode::deviceNotFound:
        return QStringLiteral("deviceNotFound");
    case BleErrorCode::deviceDisconnected:
        return QStringLiteral("deviceDisconnected");
    case BleErrorCode::connectionFailed:
        return QStringLiteral("connectionFailed");
    case BleErrorCode::connectionRejected:
        return QStringLiteral("connectionRejected");
    case BleErrorCode::connectionTerminated:
        return QStringLiteral("connectionTerminated");
    case BleErrorCode::connectionLimitExceeded:
        return QStringLiteral("connectionLimitExceeded");
    case BleErrorCode::connectionInProgress:
        return QStringLiteral("connectionInProgress");
    case BleErrorCode::operationInProgress:
        return QStringLiteral("operationInProgress");
    case BleErrorCode::writeRequestBusy:
        return QStringLiteral("writeRequestBusy");
    case BleErrorCode::serviceNotFound:
        return QStringLiteral("serviceNotFound");
    case BleErrorCode::characteristicNotFound:
        return QStringLiteral("characteristicNotFound");
    case BleErrorCode::writeFailed:
        return QStringLiteral("writeFailed");
    case BleErrorCode::writeNotPermitted:
        return QStringLiteral("writeNotPermitted");
    case BleErrorCode::writeModeUnsupported:
        return QStringLiteral("writeModeUnsupported");
    case BleErrorCode::other:
        break;
    }
    return QStringLiteral("other");
}

// The message joins code and text, as in "writeFailed: " followed by the platform's words. The
// base is initialised first and only reads the text; the move into the member comes last, so the
// message is complete before the parameter is emptied.
BlePlatformError::BlePlatformError(BleErrorCode code, QString platformMessage)
    : TarlexError(bleErrorCodeName(code) + QStringLiteral(": ") + platformMessage)
    , m_code(code)
    , m_platformMessage(std::move(platformMessage))
{
}

namespace {

// Groups the codes by failure kind. No value means that the code says nothing useful and the
// caller must judge by the text; a new code without a case here is treated the same way.
std::optional<PrinterFailureKind> bleCodeKind(BleErrorCode code)
{
    switch (code) {
    case BleErrorCode::bluetoothNotAvailable:
    case BleErrorCode::notSupported:
    case BleErrorCode::notImplemented:
    case BleErrorCode::operationNotSupported:
    case BleErrorCode::webBluetoothDisabled:
        // Missing hardware, a missing facility and a disabled one all end in the same kind, so
        // `notImplemented` can no longer be told from `notSupported` after the mapping.
        return PrinterFailureKind::unsupported;
    case BleErrorCode::bluetoothNotEnabled:
        return PrinterFailureKind::adapterOff;
    case BleErrorCode::bluetoothNotAllowed:
    case BleErrorCode::unauthorized:
    case BleErrorCode::accessDenied:
        return PrinterFailureKind::permissionDenied;
    case BleErrorCode::connectionTimeout:
    case BleErrorCode::operationTimeout:
        return PrinterFailureKind::timeout;
    // Every way of not reaching or of losing the device counts as not found, a refused connection
    // and an exhausted connection limit included. Timeouts are kept apart above.
    case BleErrorCode::deviceNotFound:
    case BleErrorCode::deviceDisconnected:
    case BleErrorCode::connectionFailed:
    case BleErrorCode::connectionRejected:
    case BleErrorCode::connectionTerminated:
    case BleErrorCode::connectionLimitExceeded:
        return PrinterFailureKind::notFound;
    case BleErrorCode::connectionInProgress:
    case BleErrorCode::operationInProgress:
    case BleErrorCode::writeRequestBusy:
        return PrinterFailureKind::busy;
    // Here the device was reached but does not offer the service or characteristic, or does not
    // take the write.
    case BleErrorCode::serviceNotFound:
    case BleErrorCode::characteristicNotFound:
    case BleErrorCode::writeFailed:
    case BleErrorCode::writeNotPermitted:
    case BleErrorCode::writeModeUnsupported:
        return PrinterFailureKind::rejected;
    case BleErrorCode::other:
        break;
    }
    return std::nullopt;
}

} // namespace

// `error` must hold an exception, since rethrowing a null pointer is undefined.
PrinterException bleFailure(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const PrinterException& e) {
        // An error that is already a printer failure keeps its kind and message, so passing
        // through this guard twice does no harm.
        return e;
    } catch (const BlePlatformError& e) {
        // The text lookup gets only the platform's words, without the code prefix, so the name of
        // the code cannot influence the match. It is evaluated even when the code has a kind, but
        // its result is then discarded.
        const PrinterFailureKind kind = bleCodeKind(e.code()).value_or(printerFailureOfText(e.platformMessage()));
        return PrinterException(kind, e.message());
    } catch (...) {
    }
    // Reached for every other exception type: the empty handler above only ends the rethrow, and
    // the original pointer is then classified by the general functions.
    return PrinterException(printerFailureOf(error), errorText(error));
}

// Ask this of the original error, before `bleFailure` maps it: the mapped failure holds a kind in
// place of the code. Like there, the pointer must not be null.
bool isBleNotImplemented(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const BlePlatformError& e) {
        return e.code() == BleErrorCode::notImplemented;
    } catch (...) {
    }
    // Any other exception is swallowed here and simply answers false, so a caller can test an
    // error without a handler of its own.
    return false;
}

} // namespace tarlex::printing
