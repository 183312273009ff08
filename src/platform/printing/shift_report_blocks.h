#pragma once

#include "core/back_office/shift.h"
#include "platform/printing/print_blocks.h"
#include "platform/printing/print_labels.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex::printing {

// The drawer figures of one currency. Counted amount and variance exist once the shift is
// closed; expenses and cash-outs are what left the drawer, so that the lines above the
// expected amount account for it.
struct ShiftCountLine {
    QString currencyCode;
    int64_t openingMinor = 0;
    int64_t expectedMinor = 0;
    std::optional<int64_t> countedMinor;
    std::optional<int64_t> varianceMinor;
    int64_t expensesMinor = 0;
    int64_t cashOutsMinor = 0; // cash paid out to customers

    friend bool operator==(const ShiftCountLine&, const ShiftCountLine&) = default;
};

struct ShiftReportData {
    QString storeName;
    QString cashierName; // "—" when the member is unknown
    QDateTime openedAt;
    std::optional<QDateTime> closedAt; // none while the shift is open
    QString timeZone = QStringLiteral("Asia/Baghdad");
    QString currencyCode; // the store's primary currency
    ShiftSummary summary; // of the shift's orders
    std::vector<ShiftCountLine> counts;
    std::optional<QString> notes;
    int64_t taxMinor = 0; // of the valid orders in the primary currency
};

// Who worked when, receipts and sales, takings by method, the till count per currency and
// the two signature lines.
PrintBlocks shiftReportBlocks(const ShiftReportData& data, const PrintLabels& labels);

} // namespace tarlex::printing
