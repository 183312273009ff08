/*
 * Finds USB and Bluetooth printers on Android, turns them into transports that can print, and
 * rebuilds transports from their ids. A scan asks one question after another through the channel:
 * the Bluetooth state, the USB list, then permission and bonded devices where needed. An
 * AndroidPrinterException on the way becomes an empty list or an issue, while another error ends
 * the scan. AndroidScanShare lets callers that arrive during a scan wait for its result, and the
 * two sources each take their half of it. With a channel that has no native side the scan still
 * succeeds, finding nothing, with the issue `unsupported` and canUseUsb false.
 */
#include "platform/printing/android_printers.h"

#include <QDebug>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace tarlex::printing {

namespace {

// The prefixes are part of the printer ids: they decide which source restores an id and how the
// rest of it is read, so changing one makes existing ids unreadable.
const QString kAndroidUsbPrefix = QStringLiteral("android-usb:");
const QString kAndroidBtPrefix = QStringLiteral("android-bt:");

// The native error of a failure, when it is one.
std::optional<AndroidPrinterError> androidErrorOf(const std::exception_ptr& error)
{
    // rethrow_exception must not be given a null pointer, and callers pass one for success.
    if (!error) {
        return std::nullopt;
    }
    try {
        std::rethrow_exception(error);
    } catch (const AndroidPrinterException& e) {
        return e.error();
    } catch (...) {
    }
    return std::nullopt;
}

bool isAndroidAddress(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5}$"));
    return pattern.match(text).hasMatch();
}

// Reads one half of a USB id: "04B8" gives 1208, while "10000" (65536) is above 0xFFFF and gives
// nullopt.
std::optional<int> androidHexId(const QString& text)
{
    if (text.isEmpty()) {
        return std::nullopt;
    }
    bool ok = false;
    const int value = text.toInt(&ok, 16);
    // toInt accepts a sign and a "0x" prefix; the id form has bare digits only.
    const bool bare = std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
    });
    if (!ok || !bare || value < 0 || value > 0xFFFF) {
        return std::nullopt;
    }
    return value;
}

// The Bluetooth half of a scan: either transports, or the issue that explains why there are none.
struct AndroidBluetoothPart {
    TransportList transports;
    std::optional<AndroidBluetoothIssue> issue;
};

// Checks support, then the adapter, then permission, and lists the bonded devices only when all
// three hold. For a missing or switched-off adapter `done` runs before this function returns;
// otherwise it runs from a later answer.
void androidBluetoothPart(const AndroidChannelPtr& channel, const AndroidBluetoothState& state,
    std::function<void(AndroidBluetoothPart, std::exception_ptr)> done, QObject* context)
{
    if (!state.supported) {
        done({ {}, AndroidBluetoothIssue::unsupported }, nullptr);
        return;
    }
    if (!state.enabled) {
        done({ {}, AndroidBluetoothIssue::off }, nullptr);
        return;
    }
    // A lambda because it is needed in two places: at once when permission is already granted, or
    // after the request has been granted.
    auto listBonded = [channel, done, context] {
        channel->bondedBluetoothPrinters(
            [channel, done](std::vector<BondedBluetoothDevice> devices, std::exception_ptr error) {
                if (error) {
                    // Only native errors can be expressed as an issue. Others are passed on as
                    // errors, which ends the whole scan, including its USB half.
                    const std::optional<AndroidPrinterError> native = androidErrorOf(error);
                    if (!native) {
                        done({}, error);
                        return;
                    }
                    // The issue for native errors without one of their own, such as timeout or
                    // ioError.
                    AndroidBluetoothIssue issue = AndroidBluetoothIssue::noneBonded;
                    if (*native == AndroidPrinterError::bluetoothOff) {
                        issue = AndroidBluetoothIssue::off;
                    } else if (*native == AndroidPrinterError::noPermission) {
                        issue = AndroidBluetoothIssue::permissionDenied;
                    } else if (*native == AndroidPrinterError::unsupported) {
                        issue = AndroidBluetoothIssue::unsupported;
                    }
                    done({ {}, issue }, nullptr);
                    return;
                }
                AndroidBluetoothPart part;
                for (const BondedBluetoothDevice& device : sortBondedPrinters(std::move(devices))) {
                    part.transports.push_back(
                        std::make_shared<const AndroidBluetoothPrinterTransport>(device.address, device.name, channel));
                }
                // Bonded devices may exist and still all be sorted out as non-printers, so the
                // test looks at the transports, not at the device list.
                if (part.transports.empty()) {
                    part.issue = AndroidBluetoothIssue::noneBonded;
                }
                done(std::move(part), nullptr);
            },
            context);
    };
    if (state.permissionGranted) {
        listBonded();
        return;
    }
    channel->requestBluetoothPermission(
        [done, listBonded](BluetoothPermissionResult result, std::exception_ptr error) {
            if (error) {
                if (!androidErrorOf(error)) {
                    done({}, error);
                    return;
                }
                // A permission request that fails natively is treated like a refusal and ends as
                // permissionDenied below.
                result = BluetoothPermissionResult::denied;
            }
            if (result == BluetoothPermissionResult::blocked) {
                done({ {}, AndroidBluetoothIssue::permissionBlocked }, nullptr);
            } else if (result != BluetoothPermissionResult::granted) {
                done({ {}, AndroidBluetoothIssue::permissionDenied }, nullptr);
            } else {
                listBonded();
            }
        },
        context);
}

} // namespace

// The device id sits behind a shared pointer so that write(), which is const, can update it from a
// callback that may outlive this transport.
AndroidUsbPrinterTransport::AndroidUsbPrinterTransport(
    int vendorId, int productId, std::optional<int> deviceId, QString label, AndroidChannelPtr channel)
    : m_vendorId(vendorId)
    , m_productId(productId)
    , m_deviceId(std::make_shared<std::optional<int>>(deviceId))
    , m_label(std::move(label))
    , m_channel(std::move(channel))
{
}

// The device id is left out, so the id names a model: two printers with vendor 1208 and product
// 514 both get "android-usb:04B8:0202".
QString AndroidUsbPrinterTransport::idFor(int vendorId, int productId)
{
    return kAndroidUsbPrefix + usbIdHex(vendorId) + QLatin1Char(':') + usbIdHex(productId);
}

// Lists the USB devices anew for each print, picks the one to use, asks for permission if it is
// missing, and then prints. `done` gets the first error on that path or the result of printUsb.
void AndroidUsbPrinterTransport::write(const QByteArray& bytes, PrintDone done, QObject* context) const
{
    // The callbacks work on these copies and not on members, so the transport may be destroyed
    // while a print is under way.
    const AndroidChannelPtr channel = m_channel;
    const int vendor = m_vendorId;
    const int product = m_productId;
    const QString id = this->id();
    const std::shared_ptr<std::optional<int>> remembered = m_deviceId;
    channel->usbPrinters(
        [=](std::vector<UsbPrinterDevice> devices, std::exception_ptr error) {
            if (error) {
                done(error);
                return;
            }
            std::vector<UsbPrinterDevice> model;
            std::copy_if(devices.begin(), devices.end(), std::back_inserter(model),
                [&](const UsbPrinterDevice& d) { return d.vendorId == vendor && d.productId == product; });
            if (model.empty()) {
                done(std::make_exception_ptr(AndroidPrinterException(AndroidPrinterError::notFound,
                    QStringLiteral("USB-Drucker ") + id + QStringLiteral(" nicht eingesteckt"))));
                return;
            }
            // Among devices of the same model the one used last is preferred. If 1002 is
            // remembered but only 1003 and 1004 are listed, 1003 is taken, being first, and is
            // remembered for the next print.
            auto chosen = std::find_if(model.begin(), model.end(),
                [&](const UsbPrinterDevice& d) { return remembered->has_value() && d.deviceId == **remembered; });
            // Copied out of `model`, which is gone by the time the permission answer arrives.
            const UsbPrinterDevice device = chosen != model.end() ? *chosen : model.front();
            *remembered = device.deviceId;
            // Shared by both branches: run at once with permission, or after the user has granted
            // it.
            auto print = [=] { channel->printUsb(device.deviceId, bytes, done, context); };
            if (device.hasPermission) {
                print();
                return;
            }
            channel->requestUsbPermission(
                device.deviceId,
                [=](bool granted, std::exception_ptr error) {
                    if (error) {
                        done(error);
                    } else if (!granted) {
                        done(std::make_exception_ptr(AndroidPrinterException(
                            AndroidPrinterError::noPermission, QStringLiteral("USB-Zugriff abgelehnt"))));
                    } else {
                        print();
                    }
                },
                context);
        },
        context);
}

// The address gets the form parseBondedPrinters produces, so a restored transport and a discovered
// one agree.
AndroidBluetoothPrinterTransport::AndroidBluetoothPrinterTransport(
    QString address, QString label, AndroidChannelPtr channel)
    : m_address(address.trimmed().toUpper())
    , m_label(std::move(label))
    , m_channel(std::move(channel))
{
}

// Prints first and asks for permission only when the print fails for lack of it, then tries
// exactly once more. A second failure goes straight to `done`, so a repeated refusal cannot loop.
void AndroidBluetoothPrinterTransport::write(const QByteArray& bytes, PrintDone done, QObject* context) const
{
    const AndroidChannelPtr channel = m_channel;
    const QString address = m_address;
    channel->printBluetooth(
        address, bytes,
        [=](std::exception_ptr first) {
            // Success also leaves here: a null error gives nullopt, which differs from
            // noPermission, and `done` receives the null.
            if (androidErrorOf(first) != AndroidPrinterError::noPermission) {
                done(first);
                return;
            }
            channel->requestBluetoothPermission(
                [=](BluetoothPermissionResult result, std::exception_ptr error) {
                    // If permission is not obtained, the first print's error is reported, because
                    // that is the failure the caller asked about.
                    if (error || result != BluetoothPermissionResult::granted) {
                        done(first);
                        return;
                    }
                    channel->printBluetooth(address, bytes, done, context);
                },
                context);
        },
        context);
}

// AndroidBluetoothSource::discover passes these names on as exception messages, where they tell a
// refused permission from a blocked one.
QString androidBluetoothIssueName(AndroidBluetoothIssue issue)
{
    switch (issue) {
    case AndroidBluetoothIssue::off:
        return QStringLiteral("off");
    case AndroidBluetoothIssue::permissionDenied:
        return QStringLiteral("permissionDenied");
    case AndroidBluetoothIssue::permissionBlocked:
        return QStringLiteral("permissionBlocked");
    case AndroidBluetoothIssue::unsupported:
        return QStringLiteral("unsupported");
    case AndroidBluetoothIssue::noneBonded:
        break;
    }
    return QStringLiteral("noneBonded");
}

// The class 0x0600 is enough whatever the name; otherwise a piece of the name decides. Most pieces
// match anywhere, but 58 and 80 only at the start of a word: "58MM" matches and "A58" does not.
bool looksLikeBondedPrinter(const BondedBluetoothDevice& device)
{
    // "inner" finds the built-in printer of Sunmi tills.
    static const QRegularExpression printerName(
        QStringLiteral(R"(print|drucker|pos|receipt|thermal|inner|rpp|mpt|mtp|pt-?\d|xp-|zj-|gp-|hprt|bixolon|)"
                       R"(epson|tm-|star|citizen|sunmi|goojprt|munbyn|rongta|xprinter|gprinter|netum|peripage|)"
                       R"(paperang|\b58|\b80)"),
        QRegularExpression::CaseInsensitiveOption);
    return device.majorClass == 0x0600 || printerName.match(device.name).hasMatch();
}

// Drops devices of kind `le` and those of a listed class, unless the name speaks for a printer.
// With class 0x0500, "POS-58" stays and "Keyboard" goes; a device without a class stays.
std::vector<BondedBluetoothDevice> sortBondedPrinters(std::vector<BondedBluetoothDevice> devices)
{
    static const std::array<int, 7> neverPrinters { 0x0100, 0x0200, 0x0400, 0x0500, 0x0700, 0x0800, 0x0900 };
    std::vector<BondedBluetoothDevice> kept;
    for (BondedBluetoothDevice& device : devices) {
        if (device.kind == BluetoothDeviceKind::le) {
            continue;
        }
        const bool otherClass = device.majorClass
            && std::find(neverPrinters.begin(), neverPrinters.end(), *device.majorClass) != neverPrinters.end();
        if (otherClass && !looksLikeBondedPrinter(device)) {
            continue;
        }
        kept.push_back(std::move(device));
    }
    // Likely printers come first, then names in order regardless of case. The sort is stable, so
    // devices with equal names keep the order in which the channel listed them.
    std::stable_sort(kept.begin(), kept.end(), [](const BondedBluetoothDevice& a, const BondedBluetoothDevice& b) {
        const bool printerA = looksLikeBondedPrinter(a);
        const bool printerB = looksLikeBondedPrinter(b);
        if (printerA != printerB) {
            return printerA;
        }
        return a.name.toLower() < b.name.toLower();
    });
    return kept;
}

AndroidPrinterDiscovery::AndroidPrinterDiscovery(AndroidChannelPtr channel)
    : m_channel(std::move(channel))
{
}

// The steps are nested because each request starts only after the previous answer, and the
// Bluetooth part needs the state read at the beginning. `done` is called once, with a scan or with
// an error.
void AndroidPrinterDiscovery::scan(AndroidScanDone done, QObject* context) const
{
    const AndroidChannelPtr channel = m_channel;
    channel->bluetoothState(
        [=](AndroidBluetoothState state, std::exception_ptr error) {
            if (error) {
                if (!androidErrorOf(error)) {
                    done({}, error);
                    return;
                }
                // The default state says unsupported, so the Bluetooth part ends with that issue,
                // but the USB search still goes ahead.
                state = {};
            }
            channel->usbPrinters(
                [=](std::vector<UsbPrinterDevice> devices, std::exception_ptr error) {
                    if (error) {
                        if (!androidErrorOf(error)) {
                            done({}, error);
                            return;
                        }
                        qDebug().noquote() << QStringLiteral("USB-Drucker suchen: ") + errorText(error);
                        devices.clear();
                    }
                    TransportList usb;
                    for (const UsbPrinterDevice& device : devices) {
                        // The listed device id is handed over, so of two printers of one model
                        // each transport starts with its own.
                        usb.push_back(std::make_shared<const AndroidUsbPrinterTransport>(
                            device.vendorId, device.productId, device.deviceId, device.name, channel));
                    }
                    androidBluetoothPart(
                        channel, state,
                        [=](AndroidBluetoothPart part, std::exception_ptr error) {
                            if (error) {
                                done({}, error);
                                return;
                            }
                            AndroidPrinterScan scan;
                            scan.usb = usb;
                            scan.bluetooth = std::move(part.transports);
                            scan.issue = part.issue;
                            // A listed device proves that USB works even if the state could not be
                            // read and usbHost is therefore false.
                            scan.canUseUsb = state.usbHost || !usb.empty();
                            done(std::move(scan), nullptr);
                        },
                        context);
                },
                context);
        },
        context);
}

AndroidScanShare::AndroidScanShare(AndroidPrinterDiscovery discovery)
    : m_discovery(std::move(discovery))
{
}

// m_waiters is set exactly while a scan is running. A caller that finds it set joins the list, so
// callers at the same time cause one native scan and at most one permission request.
void AndroidScanShare::scan(AndroidScanDone done, QObject* context)
{
    if (m_waiters) {
        m_waiters->push_back({ context, std::move(done) });
        return;
    }
    auto waiters = std::make_shared<std::vector<Waiter>>();
    waiters->push_back({ context, std::move(done) });
    // Set before the scan starts, so that a call arriving before the answer finds the list.
    m_waiters = waiters;
    m_discovery.scan(
        [this, waiters](AndroidPrinterScan scan, std::exception_ptr error) {
            // Whatever comes next starts a new native scan.
            if (m_waiters == waiters) {
                m_waiters.reset();
            }
            // The list is no longer reachable through m_waiters here, so a `done` that calls
            // scan() again starts a new list and does not change the one being walked.
            for (Waiter& waiter : *waiters) {
                // A waiter whose context has become null is passed over; the others still get the
                // same scan or error.
                if (waiter.context && waiter.done) {
                    waiter.done(scan, error);
                }
            }
        },
        m_calls.get());
}

AndroidUsbSource::AndroidUsbSource(std::shared_ptr<AndroidScanShare> share)
    : m_share(std::move(share))
{
}

void AndroidUsbSource::discover(DiscoverDone done, QObject* context)
{
    m_share->scan(
        [done](const AndroidPrinterScan& scan, std::exception_ptr error) {
            if (error) {
                // A usable USB port with nothing plugged in is a success with an empty list; only
                // a device that can use no USB printer at all reports unsupported.
                done({}, error);
            } else if (!scan.usb.empty() || scan.canUseUsb) {
                done(scan.usb, nullptr);
            } else {
                done({},
                    std::make_exception_ptr(
                        PrinterException(PrinterFailureKind::unsupported, QStringLiteral("kein OTG"))));
            }
        },
        context);
}

TransportPtr AndroidUsbSource::restore(const QString& id, const QString& label) const
{
    // The prefix is checked first, because androidPrinterTransportFromId would also accept a
    // Bluetooth id, which belongs to the other source.
    return id.startsWith(kAndroidUsbPrefix) ? androidPrinterTransportFromId(id, label, m_share->channel()) : nullptr;
}

AndroidBluetoothSource::AndroidBluetoothSource(std::shared_ptr<AndroidScanShare> share)
    : m_share(std::move(share))
    , m_issue(std::make_shared<std::optional<AndroidBluetoothIssue>>())
{
}

void AndroidBluetoothSource::discover(DiscoverDone done, QObject* context)
{
    // The callback holds the slot itself, so it can store the issue even if this source is
    // destroyed before the scan ends. A scan that fails leaves the earlier issue in place.
    auto issueSlot = m_issue;
    m_share->scan(
        [done, issueSlot](const AndroidPrinterScan& scan, std::exception_ptr error) {
            if (error) {
                done({}, error);
                return;
            }
            *issueSlot = scan.issue;
            // Found printers outweigh an issue. Without printers, the issue decides between an
            // error and an empty list.
            if (!scan.bluetooth.empty() || !scan.issue) {
                done(scan.bluetooth, nullptr);
                return;
            }
            switch (*scan.issue) {
            case AndroidBluetoothIssue::off:
                done({}, std::make_exception_ptr(PrinterException(PrinterFailureKind::adapterOff)));
                return;
            case AndroidBluetoothIssue::permissionDenied:
            case AndroidBluetoothIssue::permissionBlocked:
                // Denied and blocked share one failure kind, so the name in the message is what
                // tells them apart.
                done({},
                    std::make_exception_ptr(PrinterException(
                        PrinterFailureKind::permissionDenied, androidBluetoothIssueName(*scan.issue))));
                return;
            case AndroidBluetoothIssue::unsupported:
                done({}, std::make_exception_ptr(PrinterException(PrinterFailureKind::unsupported)));
                return;
            // Having no bonded printer is no failure: the caller gets an empty list and can read
            // the cause from the stored issue.
            case AndroidBluetoothIssue::noneBonded:
                break;
            }
            done({}, nullptr);
        },
        context);
}

TransportPtr AndroidBluetoothSource::restore(const QString& id, const QString& label) const
{
    return id.startsWith(kAndroidBtPrefix) ? androidPrinterTransportFromId(id, label, m_share->channel()) : nullptr;
}

void AndroidBluetoothSource::openBluetoothSettings(QObject* context) const
{
    // The outcome is ignored, so the caller is not told whether the settings were opened.
    m_share->channel()->openBluetoothSettings([](std::exception_ptr) {}, context);
}

void AndroidBluetoothSource::openAppSettings(QObject* context) const
{
    m_share->channel()->openAppSettings([](std::exception_ptr) {}, context);
}

// Returns null for an unknown prefix or a malformed rest. "android-usb:04B8:0202" gives vendor
// 1208 and product 514; "android-usb:04B8" has one part and gives null.
TransportPtr androidPrinterTransportFromId(const QString& id, const QString& label, AndroidChannelPtr channel)
{
    if (id.startsWith(kAndroidBtPrefix)) {
        const QString rest = id.mid(kAndroidBtPrefix.size());
        if (!isAndroidAddress(rest)) {
            return nullptr;
        }
        return std::make_shared<const AndroidBluetoothPrinterTransport>(rest.toUpper(), label, std::move(channel));
    }
    if (id.startsWith(kAndroidUsbPrefix)) {
        const QStringList parts = id.mid(kAndroidUsbPrefix.size()).split(QLatin1Char(':'));
        if (parts.size() != 2) {
            return nullptr;
        }
        const std::optional<int> vendor = androidHexId(parts[0]);
        const std::optional<int> product = androidHexId(parts[1]);
        if (!vendor || !product) {
            return nullptr;
        }
        // An id holds no device id, so the first print takes the first listed device of the model
        // and remembers it.
        return std::make_shared<const AndroidUsbPrinterTransport>(
            *vendor, *product, std::nullopt, label, std::move(channel));
    }
    return nullptr;
}

PrinterFailureKind failureKindOf(const std::exception_ptr& error)
{
    // A native failure is a printer exception of its error's kind already.
    return printerFailureOf(error);
}

} // namespace tarlex::printing
