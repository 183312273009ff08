#pragma once

// Drawing the invoice number of a new order (formatInvoiceNumber gives its form). The
// running number lives in the key-value entry "invoiceSeq", the device code in
// "deviceCode".

#include "data/db/database.h"

#include <QString>

namespace tarlex {

// In one transaction (joining the caller's): counts on from "invoiceSeq" (0 when it is
// missing or no non-negative number) until the number is used by no stored order,
// stores the number found in "invoiceSeq" and gives the invoice number.
QString drawInvoiceNumber(Database& db, const QString& invoicePrefix);

} // namespace tarlex
