/*
 * Splits a scale barcode by position: "2012340056789" gives item code "01234" and value 567, and
 * the last two digits are ignored.
 */
#include "core/pos/weight_barcode.h"

namespace tarlex {

QString toString(const WeightBarcode& code)
{
    return QStringLiteral("WeightBarcode(") + code.itemCode + QStringLiteral(", ") + QString::number(code.value)
        + QLatin1Char(')');
}

std::optional<WeightBarcode> parseWeightBarcode(const QString& code)
{
    if (code.size() != 13 || code[0] != QLatin1Char('2'))
        return std::nullopt;
    for (const QChar c : code) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    // toInt cannot fail here: five ASCII digits always fit an int.
    return WeightBarcode { code.mid(1, 5), code.mid(6, 5).toInt() };
}

} // namespace tarlex
