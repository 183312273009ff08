#pragma once

#include "core/customers/ledger.h"
#include "platform/printing/print_blocks.h"
#include "platform/printing/print_labels.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex::printing {

// One currency of a statement: its entries with the balance after each, and what is due.
struct StatementSection {
    QString currencyCode;
    std::vector<LedgerRow> entries;
    int64_t balanceMinor = 0;

    friend bool operator==(const StatementSection&, const StatementSection&) = default;
};

// A customer's debt ledger as printed on the day of printing.
struct StatementData {
    QString storeName;
    QString customerName;
    std::optional<QString> customerPhone;
    QDateTime asOf; // the instant of printing
    QString timeZone = QStringLiteral("Asia/Baghdad");
    QString currencyCode; // the store's primary currency
    std::vector<LedgerEntry> entries;

    // The primary currency first, then the others by code; a customer without entries gets
    // one empty section in the primary currency.
    std::vector<StatementSection> sections() const;
};

// The sheet form is a ruled table whose header repeats on every page; the roll form lists
// each entry as two pairs.
PrintBlocks statementBlocks(const StatementData& data, const PrintLabels& labels, bool roll);

} // namespace tarlex::printing
