#include "features/printer_settings/add_printer/state/manual_address.h"

#include "core/js_string.h"
#include "platform/printing/printer_settings.h"

namespace tarlex::printer_settings {

QString portFieldText(const QString& typed)
{
    QString digits;
    for (QChar c : typed) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9') && digits.size() < 5) {
            digits += c;
        }
    }
    return digits;
}

ManualAddressCheck checkManualAddress(const QString& hostText, const QString& portText)
{
    ManualAddressCheck check;
    const QString host = jsTrim(hostText);
    check.hostInvalid = !printing::isValidPrinterHost(host);
    const QString portTrimmed = jsTrim(portText);
    bool digitsOnly = !portTrimmed.isEmpty() && portTrimmed.size() <= 5;
    int port = 0;
    for (QChar c : portTrimmed) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            digitsOnly = false;
            break;
        }
        port = port * 10 + (c.unicode() - u'0');
    }
    check.portInvalid = !digitsOnly || port < 1 || port > 65535;
    if (!check.hostInvalid && !check.portInvalid) {
        check.address = ManualAddress { host, port };
    }
    return check;
}

} // namespace tarlex::printer_settings
