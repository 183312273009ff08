/*
 * Carries the program's printer requests to a method channel and turns the loosely typed answers
 * into records. Each request of AndroidPrinterChannel goes through call(), which hands it to the
 * channel's invoke and translates errors; the answer then passes through a parse function or a
 * plain type check, or is dropped where only success matters. The parse functions do not report
 * failure: an unexpected type becomes a default, a missing value or a dropped entry. Results come
 * through `done` from the event loop, not inside the request, so `context` must be alive when the
 * request is made.
 */
#include "platform/printing/android_printer_channel.h"

#include <QMetaObject>
#include <QMetaType>
#include <QVariantList>

#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace tarlex::printing {

// The base is initialised before the members, so the text is put together while `code` and
// `message` still hold their values; only then are they moved. Code "timeout" with message "no
// answer" reads "PlatformException(timeout, no answer)".
PlatformChannelError::PlatformChannelError(QString code, QString message)
    : TarlexError(QStringLiteral("PlatformException(") + code + QStringLiteral(", ") + message + QLatin1Char(')'))
    , m_code(std::move(code))
    , m_message(std::move(message))
{
}

namespace {

class MissingPrinterChannel final : public PrinterMethodChannel {
public:
    explicit MissingPrinterChannel(QString name)
        : m_name(std::move(name))
    {
    }
    QString name() const override { return m_name; }
    void invoke(const QString& method, const QVariantMap&, std::function<void(QVariant, std::exception_ptr)> done,
        QObject* context) override
    {
        // Built here and captured by value, because this channel may be gone by the time the
        // queued call runs.
        const QString text
            = QStringLiteral("No implementation found for method ") + method + QStringLiteral(" on channel ") + m_name;
        // Queued so that `done` does not run inside invoke, as the interface promises. Qt drops
        // the queued call when `context` is destroyed first.
        QMetaObject::invokeMethod(
            context, [done, text] { done({}, std::make_exception_ptr(MissingPluginError(text))); },
            Qt::QueuedConnection);
    }

private:
    QString m_name;
};

// The values parseAndroidPrinterError can return by matching a code. An enum value added without
// an entry here would be read back as ioError.
constexpr std::array<AndroidPrinterError, 7> kAndroidPrinterErrors { AndroidPrinterError::noPermission,
    AndroidPrinterError::notPaired, AndroidPrinterError::notFound, AndroidPrinterError::ioError,
    AndroidPrinterError::timeout, AndroidPrinterError::bluetoothOff, AndroidPrinterError::unsupported };

// Without a message the text is "AndroidPrinterException(timeout)". A message that is present but
// empty still adds the colon, since only its presence is tested.
QString androidExceptionText(AndroidPrinterError error, const std::optional<QString>& message)
{
    QString text = QStringLiteral("AndroidPrinterException(") + androidPrinterErrorWireCode(error);
    if (message) {
        text += QStringLiteral(": ") + *message;
    }
    return text + QLatin1Char(')');
}

// Only a real boolean counts. Without the type check QVariant would also convert the number 1 or
// the text "true" to true.
bool channelFlag(const QVariantMap& map, const char* key)
{
    const QVariant value = map.value(QString::fromLatin1(key));
    return value.typeId() == QMetaType::Bool && value.toBool();
}

// An absent key gives an invalid QVariant, whose type is not QString, so it ends as nullopt just
// like a value of another type. An empty string is a present text.
std::optional<QString> channelText(const QVariantMap& map, const char* key)
{
    const QVariant value = map.value(QString::fromLatin1(key));
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString();
}

// Any number, truncated; anything else (or a number no int holds) is missing.
std::optional<int> channelInt(const QVariantMap& map, const char* key)
{
    const QVariant value = map.value(QString::fromLatin1(key));
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        break;
    default:
        return std::nullopt;
    }
    // The range is checked as a double before any cast, since casting an out-of-range double to
    // int is undefined. A double holds each 32-bit int exactly, so the limits compare without
    // rounding.
    const double number = value.toDouble();
    if (!std::isfinite(number) || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    // Fractions are cut toward zero: 7.9 becomes 7 and -7.9 becomes -7. Whole-number types skip
    // this and are read as integers.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        return static_cast<int>(std::trunc(number));
    }
    return static_cast<int>(value.toLongLong());
}

// A failed call delivers an invalid QVariant, which is no list and so gives no maps. Entries that
// are not maps are skipped, and the others keep their order.
std::vector<QVariantMap> channelMaps(const QVariant& result)
{
    std::vector<QVariantMap> maps;
    if (result.typeId() != QMetaType::QVariantList) {
        return maps;
    }
    for (const QVariant& entry : result.toList()) {
        if (entry.typeId() == QMetaType::QVariantMap) {
            maps.push_back(entry.toMap());
        }
    }
    return maps;
}

} // namespace

std::shared_ptr<PrinterMethodChannel> missingPrinterChannel(const QString& name)
{
    return std::make_shared<MissingPrinterChannel>(name);
}

// The one place where the codes are spelled; parseAndroidPrinterError searches through it, so both
// directions change together. `unsupported` leaves the switch by break and shares the return after
// it.
QString androidPrinterErrorWireCode(AndroidPrinterError error)
{
    switch (error) {
    case AndroidPrinterError::noPermission:
        return QStringLiteral("no_permission");
    case AndroidPrinterError::notPaired:
        return QStringLiteral("not_paired");
    case AndroidPrinterError::notFound:
        return QStringLiteral("not_found");
    case AndroidPrinterError::ioError:
        return QStringLiteral("io_error");
    case AndroidPrinterError::timeout:
        return QStringLiteral("timeout");
    case AndroidPrinterError::bluetoothOff:
        return QStringLiteral("bluetooth_off");
    case AndroidPrinterError::unsupported:
        break;
    }
    return QStringLiteral("unsupported");
}

// The code must match exactly, case included: "not_paired" gives notPaired, while "NOT_PAIRED"
// gives ioError and from there the kind notFound.
AndroidPrinterError parseAndroidPrinterError(const QString& code)
{
    for (AndroidPrinterError error : kAndroidPrinterErrors) {
        if (androidPrinterErrorWireCode(error) == code) {
            return error;
        }
    }
    return AndroidPrinterError::ioError;
}

// Several native errors share the kind notFound. Code that must tell a device that is not paired
// from an I/O error has to ask AndroidPrinterException::error() instead.
PrinterFailureKind androidPrinterErrorKind(AndroidPrinterError error)
{
    switch (error) {
    case AndroidPrinterError::noPermission:
        return PrinterFailureKind::permissionDenied;
    case AndroidPrinterError::notPaired:
    case AndroidPrinterError::notFound:
    case AndroidPrinterError::ioError:
        return PrinterFailureKind::notFound;
    case AndroidPrinterError::timeout:
        return PrinterFailureKind::timeout;
    case AndroidPrinterError::bluetoothOff:
        return PrinterFailureKind::adapterOff;
    case AndroidPrinterError::unsupported:
        break;
    }
    return PrinterFailureKind::unsupported;
}

// `message` goes both to the base and into the text form, so it is passed without a move; moving
// it in one argument could leave the other an emptied string.
AndroidPrinterException::AndroidPrinterException(AndroidPrinterError error, std::optional<QString> message)
    : PrinterException(androidPrinterErrorKind(error), message, androidExceptionText(error, message))
    , m_error(error)
{
}

// Pads but does not cut: 1208 becomes "04B8", and a value above 0xFFFF keeps its fifth digit.
QString usbIdHex(int value)
{
    return QString::number(value, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

AndroidBluetoothState parseBluetoothState(const QVariant& result)
{
    if (result.typeId() != QMetaType::QVariantMap) {
        return {};
    }
    const QVariantMap map = result.toMap();
    AndroidBluetoothState state;
    state.supported = channelFlag(map, "supported");
    state.enabled = channelFlag(map, "enabled");
    // A missing permission text is nullopt, which does not equal "granted", so it counts as not
    // granted.
    state.permissionGranted = channelText(map, "permission") == QStringLiteral("granted");
    state.usbHost = channelFlag(map, "usbHost");
    return state;
}

// Whatever is not exactly "granted" or "blocked" reads as denied, including the invalid value that
// comes with a failed call.
BluetoothPermissionResult parseBluetoothPermission(const QVariant& result)
{
    if (result.typeId() == QMetaType::QString) {
        if (result.toString() == QLatin1String("granted")) {
            return BluetoothPermissionResult::granted;
        }
        if (result.toString() == QLatin1String("blocked")) {
            return BluetoothPermissionResult::blocked;
        }
    }
    return BluetoothPermissionResult::denied;
}

std::vector<BondedBluetoothDevice> parseBondedPrinters(const QVariant& result)
{
    std::vector<BondedBluetoothDevice> devices;
    for (const QVariantMap& map : channelMaps(result)) {
        BondedBluetoothDevice device;
        device.address = channelText(map, "address").value_or(QString()).trimmed().toUpper();
        // The address is what printBluetooth needs to reach the device, so an entry without one is
        // of no use and is left out.
        if (device.address.isEmpty()) {
            continue;
        }
        device.name = channelText(map, "name").value_or(QString()).trimmed();
        if (device.name.isEmpty()) {
            device.name = device.address;
        }
        // An absent or unfamiliar type leaves the kind at `unknown`, and the device stays in the
        // list.
        const QString type = channelText(map, "type").value_or(QString());
        if (type == QLatin1String("classic")) {
            device.kind = BluetoothDeviceKind::classic;
        } else if (type == QLatin1String("le")) {
            device.kind = BluetoothDeviceKind::le;
        } else if (type == QLatin1String("dual")) {
            device.kind = BluetoothDeviceKind::dual;
        }
        device.majorClass = channelInt(map, "majorClass");
        devices.push_back(std::move(device));
    }
    return devices;
}

// Unlike a bonded device, an entry without ids is kept, with device id -1 and vendor and product
// 0. Vendor 1208 and product 514 without a name are shown as "USB 04B8:0202".
std::vector<UsbPrinterDevice> parseUsbPrinters(const QVariant& result)
{
    std::vector<UsbPrinterDevice> devices;
    for (const QVariantMap& map : channelMaps(result)) {
        UsbPrinterDevice device;
        device.deviceId = channelInt(map, "deviceId").value_or(-1);
        device.vendorId = channelInt(map, "vendorId").value_or(0);
        device.productId = channelInt(map, "productId").value_or(0);
        device.name = channelText(map, "name").value_or(QString()).trimmed();
        if (device.name.isEmpty()) {
            device.name
                = QStringLiteral("USB ") + usbIdHex(device.vendorId) + QLatin1Char(':') + usbIdHex(device.productId);
        }
        device.hasPermission = channelFlag(map, "hasPermission");
        devices.push_back(std::move(device));
    }
    return devices;
}

AndroidPrinterChannel::AndroidPrinterChannel(std::shared_ptr<PrinterMethodChannel> channel)
    : m_channel(std::move(channel))
{
}

// Wraps `done` so that callers see native failures as AndroidPrinterException. A
// PlatformChannelError with code "timeout" arrives as AndroidPrinterError::timeout with the
// channel's message kept.
void AndroidPrinterChannel::call(const QString& method, const QVariantMap& arguments,
    std::function<void(QVariant, std::exception_ptr)> done, QObject* context) const
{
    auto mapped = [done](QVariant result, std::exception_ptr error) {
        if (!error) {
            done(std::move(result), nullptr);
            return;
        }
        // An exception_ptr does not reveal its type, so it is rethrown and caught here to choose
        // the translation.
        try {
            std::rethrow_exception(error);
        } catch (const PlatformChannelError& e) {
            done({},
                std::make_exception_ptr(
                    AndroidPrinterException(parseAndroidPrinterError(e.code()), e.channelMessage())));
        } catch (const MissingPluginError& e) {
            done({}, std::make_exception_ptr(AndroidPrinterException(AndroidPrinterError::unsupported, e.message())));
        } catch (...) {
            done({}, error);
        }
    };
    try {
        // `mapped` is copied rather than moved, because the catch branch needs it if invoke
        // throws.
        m_channel->invoke(method, arguments, mapped, context);
    } catch (...) {
        // An exception thrown by invoke itself takes the same translation and is queued too, so
        // callers have one way to learn of a failure and `done` does not run inside this call.
        const std::exception_ptr error = std::current_exception();
        QMetaObject::invokeMethod(
            context, [mapped, error] { mapped({}, error); }, Qt::QueuedConnection);
    }
}

void AndroidPrinterChannel::bluetoothState(
    std::function<void(AndroidBluetoothState, std::exception_ptr)> done, QObject* context) const
{
    // The parser runs after a failure too and then yields a default record beside the error, so
    // callers must test the error before using the value. The other list and state requests do the
    // same.
    call(
        QStringLiteral("bluetoothState"), {},
        [done](const QVariant& result, std::exception_ptr error) { done(parseBluetoothState(result), error); },
        context);
}

void AndroidPrinterChannel::requestBluetoothPermission(
    std::function<void(BluetoothPermissionResult, std::exception_ptr)> done, QObject* context) const
{
    call(
        QStringLiteral("requestBluetoothPermission"), { { QStringLiteral("scan"), false } },
        [done](const QVariant& result, std::exception_ptr error) { done(parseBluetoothPermission(result), error); },
        context);
}

void AndroidPrinterChannel::bondedBluetoothPrinters(
    std::function<void(std::vector<BondedBluetoothDevice>, std::exception_ptr)> done, QObject* context) const
{
    call(
        QStringLiteral("bondedBluetoothPrinters"), {},
        [done](const QVariant& result, std::exception_ptr error) { done(parseBondedPrinters(result), error); },
        context);
}

void AndroidPrinterChannel::usbPrinters(
    std::function<void(std::vector<UsbPrinterDevice>, std::exception_ptr)> done, QObject* context) const
{
    call(
        QStringLiteral("usbPrinters"), {},
        [done](const QVariant& result, std::exception_ptr error) { done(parseUsbPrinters(result), error); }, context);
}

void AndroidPrinterChannel::requestUsbPermission(
    int deviceId, std::function<void(bool, std::exception_ptr)> done, QObject* context) const
{
    call(
        QStringLiteral("requestUsbPermission"), { { QStringLiteral("deviceId"), deviceId } },
        [done](const QVariant& result, std::exception_ptr error) {
            // An answer that is not a boolean counts as a refusal, not as an error.
            done(result.typeId() == QMetaType::Bool && result.toBool(), error);
        },
        context);
}

void AndroidPrinterChannel::printBluetooth(
    const QString& address, const QByteArray& bytes, AndroidStepDone done, QObject* context) const
{
    // The address is put into the same form parseBondedPrinters gives it, so one typed in lower
    // case or with blanks reaches the channel unchanged in meaning.
    call(
        QStringLiteral("printBluetooth"),
        { { QStringLiteral("address"), address.trimmed().toUpper() }, { QStringLiteral("bytes"), bytes } },
        [done](const QVariant&, std::exception_ptr error) { done(error); }, context);
}

void AndroidPrinterChannel::printUsb(
    int deviceId, const QByteArray& bytes, AndroidStepDone done, QObject* context) const
{
    // The answer's value is ignored; a null error alone means that the print call succeeded.
    call(
        QStringLiteral("printUsb"), { { QStringLiteral("deviceId"), deviceId }, { QStringLiteral("bytes"), bytes } },
        [done](const QVariant&, std::exception_ptr error) { done(error); }, context);
}

void AndroidPrinterChannel::openBluetoothSettings(AndroidStepDone done, QObject* context) const
{
    call(
        QStringLiteral("openBluetoothSettings"), {}, [done](const QVariant&, std::exception_ptr error) { done(error); },
        context);
}

void AndroidPrinterChannel::openAppSettings(AndroidStepDone done, QObject* context) const
{
    call(
        QStringLiteral("openAppSettings"), {}, [done](const QVariant&, std::exception_ptr error) { done(error); },
        context);
}

} // namespace tarlex::printing
