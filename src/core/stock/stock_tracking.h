#pragma once

#include <QString>

namespace tarlex {

// Whether a stock movement of this type switches stock tracking on for its product:
// every type but "SALE" and "RETURN".
bool tracksStock(const QString& typeKey);

} // namespace tarlex
