/*
 * Joins prefix, device code and running number with dashes; six digits is a minimum width, so 42
 * becomes 000042 and 1234567 stays whole.
 */
#include "core/sale/invoice_number.h"

namespace tarlex {

QString formatInvoiceNumber(const QString& prefix, const std::optional<QString>& deviceCode, int64_t running)
{
    QString number = QString::number(running);
    if (number.size() < 6)
        number = QString(6 - number.size(), QLatin1Char('0')) + number;
    QString out = prefix;
    if (deviceCode && !deviceCode->isEmpty())
        out += QLatin1Char('-') + *deviceCode;
    return out + QLatin1Char('-') + number;
}

} // namespace tarlex
