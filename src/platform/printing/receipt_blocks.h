#pragma once

#include "core/receipt/receipt_doc.h"
#include "platform/printing/print_blocks.h"
#include "platform/printing/print_labels.h"

#include <optional>

namespace tarlex::printing {

// The blocks of a sale receipt in printing order; every word in the labels' language.
// `bottomMm` is blank space at the end (none on a thermal roll, whose feed is the printer's).
PrintBlocks receiptBlocks(
    const ReceiptDoc& doc, const PrintLabels& labels, const std::optional<PrintLogo>& logo, double bottomMm);

// One pair per tax rate: the tax of each rate, labelled with its rate and base.
PrintBlocks taxLines(const ReceiptTax& tax, const QString& currencyCode, const PrintLabels& labels, double delta = 0);

// A quantity as printed on a receipt: an integer when whole, else its shortest decimal text.
QString receiptQuantityText(double quantity);

} // namespace tarlex::printing
