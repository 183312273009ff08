#pragma once

// The two sheets of the dated stock line: the assign sheet, which gives part of a product's
// undated stock an expiry day (and lot number), and the entry sheet of one lot, which changes
// its day and number, deletes the entry (the quantity stays, without a date) or writes an
// expired lot off.

#include "core/stock/fefo.h"

#include <QString>

class QWidget;

namespace tarlex {
struct ProductLots;
}

namespace tarlex::stock {

void showAssignLotSheet(QWidget* context, const ProductLots& lots, const QString& unitKey);

// `forceChange` opens the change form even for an expired lot.
void showLotEntrySheet(
    QWidget* context, const QString& storeDay, const Lot& lot, const QString& unitKey, bool forceChange = false);

} // namespace tarlex::stock
