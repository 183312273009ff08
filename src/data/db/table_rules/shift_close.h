#pragma once

// Closing a cashier shift at the table level: the shift row becomes "closed" and each
// currency's closing figures are written without touching the opening cash.

#include "data/db/database.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace tarlex {

// What the closing stores for one currency: the one count type of the closing, from the
// close flow through the repository to the table.
struct ShiftCloseCount {
    QString currencyCode;
    int64_t expectedMinor = 0;
    int64_t countedMinor = 0;
    int64_t varianceMinor = 0; // counted - expected

    friend bool operator==(const ShiftCloseCount&, const ShiftCloseCount&) = default;
};

// Counted minus expected; throws RangeError when it does not fit int64.
int64_t shiftVariance(int64_t countedMinor, int64_t expectedMinor);

// In one transaction: sets `closed_at`, `status_key` "closed" and, when given, `notes` on
// the shift if it is still "open", then writes each count as an insert that, for a row
// of the same shift and currency, updates only the expected, counted and variance
// amounts, the variance recomputed from them (a currency without an opening row gets one
// with opening 0). Returns false and writes nothing when no open shift has that id.
bool closeShift(Database& db, const QString& shiftId, const QDateTime& closedAt, const std::optional<QString>& notes,
    const std::vector<ShiftCloseCount>& counts);

// Only the count upsert, for callers that close the row themselves.
void writeShiftClosingCounts(Database& db, const QString& shiftId, const std::vector<ShiftCloseCount>& counts);

} // namespace tarlex
