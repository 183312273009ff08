#pragma once

// Invoice numbers of orders: the store's prefix, "-" and the device code when the device
// has one, "-" and a running number of at least six digits ("INV-K2-000042"). The
// running number lives in the key-value entry "invoiceSeq", the device code in
// "deviceCode".

#include "data/db/database.h"

#include <QString>

#include <optional>

namespace tarlex {

QString formatInvoiceNumber(const QString& prefix, const std::optional<QString>& deviceCode, int64_t running);

// In one transaction (joining the caller's): counts on from "invoiceSeq" (0 when it is
// missing or no non-negative number) until the number is used by no stored order,
// stores the number found in "invoiceSeq" and gives the invoice number.
QString drawInvoiceNumber(Database& db, const QString& invoicePrefix);

} // namespace tarlex
