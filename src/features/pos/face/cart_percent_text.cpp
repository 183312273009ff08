/*
 * Turns basis points into percent by dividing by 100, then formats for the locale: 1250 gives
 * 12.5.
 */
#include "features/pos/face/cart_percent_text.h"

#include "core/format/number.h"

namespace tarlex::pos {

QString cartPercentText(int64_t bp, const QString& localeTag)
{
    DecimalFormat format;
    format.grouping = false;
    format.maxFractionDigits = 2;
    return formatDecimal(static_cast<double>(bp) / 100.0, localeTag, format);
}

} // namespace tarlex::pos
