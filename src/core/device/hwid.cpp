/*
 * Reduces a hardware id to at most 16 hexadecimal digits and writes a full set in groups of four.
 */
#include "core/device/hwid.h"

#include "core/js_string.h"

namespace tarlex {

QString normalizeHwid(const QString& hwid)
{
    QString out;
    for (const QChar ch : upperCaseLikeJs(hwid)) {
        const char16_t c = ch.unicode();
        // T, R, X and the dashes are not hexadecimal digits, so an already formatted id normalises
        // to the same 16 digits.
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')) {
            out.append(ch);
            if (out.size() == 16)
                break;
        }
    }
    return out;
}

QString formatHwid(const QString& hwid)
{
    const QString n = normalizeHwid(hwid);
    if (n.size() != 16)
        return hwid;
    return QStringLiteral("TRX-") + n.mid(0, 4) + QLatin1Char('-') + n.mid(4, 4) + QLatin1Char('-') + n.mid(8, 4)
        + QLatin1Char('-') + n.mid(12, 4);
}

} // namespace tarlex
