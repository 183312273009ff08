#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace tarlex {

// Invoice numbers of orders: the store's prefix, "-" and the device code when the device
// has one, "-" and a running number of at least six digits ("INV-K2-000042").
QString formatInvoiceNumber(const QString& prefix, const std::optional<QString>& deviceCode, int64_t running);

} // namespace tarlex
