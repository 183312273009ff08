/*
 * Compares the key exactly, so an empty or unknown one also counts as tracking.
 */
#include "core/stock/stock_tracking.h"

namespace tarlex {

bool tracksStock(const QString& typeKey)
{
    return typeKey != QLatin1String("SALE") && typeKey != QLatin1String("RETURN");
}

} // namespace tarlex
