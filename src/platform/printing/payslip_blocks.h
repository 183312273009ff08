#pragma once

#include "platform/printing/print_blocks.h"
#include "platform/printing/print_labels.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex::printing {

// One advance, bonus or penalty that a payout settled.
struct PayslipEntry {
    QString typeKey; // "advance", "bonus" or "penalty"
    std::optional<QString> reason;
    QDateTime createdAt;
    int64_t amountMinor = 0;
};

// A salary payout; every amount is in `currencyCode`.
struct PayslipData {
    QString storeName;
    QString timeZone = QStringLiteral("Asia/Baghdad");
    QString employeeName;
    QString jobTitle; // a job key
    QString monthYear; // "YYYY-MM"
    QDateTime paidAt;
    std::optional<QString> paidByName;
    QString currencyCode;
    int64_t baseMinor = 0;
    int64_t bonusesMinor = 0;
    int64_t advancesMinor = 0;
    int64_t penaltiesMinor = 0;
    int64_t netMinor = 0;
    std::vector<PayslipEntry> entries;
};

// The slip of a salary payout: its figures, its entries (a ruled table on a sheet, pairs on
// a roll) and the lines for the employee's and the owner's signatures, one under the other.
PrintBlocks payslipBlocks(const PayslipData& data, const PrintLabels& labels, bool roll);

} // namespace tarlex::printing
